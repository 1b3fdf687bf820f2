// The vehicle object: placement from the sample jeep's model, the seat lines of a definition with
// their seat sections, entering and leaving as the player and as a soldier, the axes and the saved
// record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "core/files/byte_io.h"
#include "core/files/def_file.h"
#include "core/frame_view.h"
#include "support/files.h"
#include "tests/actors/vehicles/vehicle_test_support.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"
#include "world/objects/saved_object_state.h"

namespace {

using weapon_test::ApplyLine;

// Fixture for the vehicle object tests. Model gives a vehicle that has the jeep's model but no
// seats, so each case can apply its own capacity, seat and part-switch lines. HullHidden reads
// back what a part switch did to the hull mesh.
class VehicleObject : public vehicle_test::VehicleFixture {
protected:
    // A vehicle with the jeep's model but none of its other lines.
    Vehicle* Model()
    {
        // The vehicle is never added to the world with DynObjectAdd, so whoever calls Model must
        // delete it.
        Vehicle* vehicle = new Vehicle;
        vehicle->name.Assign("model");
        // Walks the sample jeep definition one line at a time and applies only the lines that
        // begin with "anim ". The nodes and meshes that later lines name (body, seats, driver,
        // seat_d, hull) then exist, while capacity, seats and the other settings stay unset.
        const std::string text = ReadFileBytes(actor_test::SampleFolder() + "/object/vehicles/jeep.def");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // The last line may have no newline. Its end is clamped to the text size, and start
            // then becomes size + 1, which ends the loop.
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            // rfind from position 0 can only match at the very start of the line, so this is a
            // prefix test.
            if (line.rfind("anim ", 0) == 0) {
                EXPECT_TRUE(ApplyLine(*vehicle, line)) << line;
            }
            start = end + 1;
        }
        return vehicle;
    }
    // Gives 1 only when the hull dummy of the body node is hidden at all three LODs, and 0
    // otherwise. It does not test the body node or the hull index, so the model must have both.
    static u8_t HullHidden(Vehicle* vehicle)
    {
        GraphNode* body = vehicle->FindChild("body");
        const s32_t hull = AnimMeshFindDummy(body->GetAnimMesh(), "hull");
        const MeshSettings& settings = body->GetMeshSettings()[hull];
        return settings.lodHidden[0] && settings.lodHidden[1] && settings.lodHidden[2];
    }
};

// The helper's Jeep waits for its first Update to place itself. Wheelbase 18 and track 9 come from
// the model, and the contact points land on terrain height 0.
TEST_F(VehicleObject, IsPlacedFromItsModelOnTheFirstUpdate)
{
    Vehicle* jeep = Jeep({100.0f, 30.0f, 50.0f});
    EXPECT_EQ(jeep->GetTypeId(), OBJECT_TYPE_VEHICLE);
    EXPECT_TRUE(jeep->firstUpdatePending);
    jeep->Update();
    EXPECT_FALSE(jeep->firstUpdatePending);
    EXPECT_FLOAT_EQ(jeep->GetWheelbase(), 18.0f);
    EXPECT_FLOAT_EQ(jeep->track, 9.0f);
    // No land: the terrain lies at 0. The front (steered) wheels P0, P1 lie towards -z, P0 and P2 on +x.
    for (const D3DXVECTOR3& p : jeep->points)
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    // The front pair lies at smaller z than the rear pair, which fits the direction of (0, 0, -1)
    // checked below.
    EXPECT_LT(jeep->points[0].z, jeep->points[2].z);
    EXPECT_GT(jeep->points[0].x, jeep->points[1].x);
    EXPECT_FLOAT_EQ(jeep->points[0].x, jeep->points[2].x);
    EXPECT_NEAR(jeep->GetNormalAxis().y, 1.0f, 1e-6f);
    EXPECT_NEAR(jeep->GetDirection().z, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(jeep->GetPosition().y, 0.0f);
    // The centre's x is the midpoint of the two front contact points.
    EXPECT_NEAR(jeep->GetCentre().x, (jeep->points[0].x + jeep->points[1].x) * 0.5f, 1e-4f);
    ASSERT_NE(jeep->steeringWheelNode, nullptr);
    EXPECT_STREQ(jeep->steeringWheelNode->GetName(), "steer");
    // The seats of the sample's seat sections.
    ASSERT_EQ(jeep->seatCount, 2);
    EXPECT_EQ(jeep->seats[0].driver, 1);
    EXPECT_EQ(jeep->seats[1].driver, 0);
    EXPECT_STREQ(jeep->seats[0].actorAnim.Text(), "jeep_driver");
    EXPECT_FLOAT_EQ(jeep->seats[1].stepOut.x, -10.0f);
    delete jeep;
}

// Each case applies its lines to a fresh Model and checks the result of every line and the seat
// count at the end. The section names in the script are the first words after "seat" in the lines.
TEST_F(VehicleObject, SeatLinesFollowTheirRules)
{
    // The script's word table keeps the first spelling of a word for every later one: "Driver" is
    // the only spelling of the word here.
    ASSERT_TRUE(WriteFileBytes("script/seats.scr",
                               "<plain> step_out 1 2 3; actor_anim sit; shadow 1; </plain>\n"
                               "<capital> Driver 1; </capital>\n"
                               "<own> mass 7; shadow 1; </own>\n"
                               "<nested> seat plain seats seat_d driver; </nested>\n"
                               "<recapacity> capacity 5; </recapacity>\n"));
    // results holds one expected ApplyLine result per entry of lines, and seats is the seatCount
    // expected afterwards.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<bool> results;
        s32_t seats;
    };
    const std::string plain = "seat plain seats seat_d driver";
    // Some cases reject the seat line but still keep the seat, such as a missing section or a
    // nested key, because the seat count goes up anyway. "capacity 3" after a seat leaves zero
    // seats, which shows that capacity rebuilds the seat array.
    const Case cases[] = {
        {"a seat before the capacity", {plain}, {false}, 0},
        {"a third seat of two", {"capacity 2", plain, plain, plain}, {true, true, true, false}, 2},
        {"an unknown seat mesh", {"capacity 2", "seat plain seats nomesh driver"}, {true, false}, 0},
        {"an unknown attach node", {"capacity 2", "seat plain seats seat_d nonode"}, {true, false}, 0},
        {"a key with a capital stays a vehicle key",
         {"capacity 2", "seat capital seats seat_d driver"},
         {true, false},
         1},
        {"a missing section keeps the seat", {"capacity 2", "seat nosuch seats seat_d driver"}, {true, false}, 1},
        {"other keys are the vehicle's", {"capacity 2", "seat own seats seat_d driver"}, {true, true}, 1},
        {"no seat inside a seat", {"capacity 2", "seat nested seats seat_d driver"}, {true, false}, 1},
        {"no capacity inside a seat", {"capacity 2", "seat recapacity seats seat_d driver"}, {true, false}, 1},
        {"a part switch before any seat", {"capacity 2", "inhide body hull"}, {true, false}, 0},
        {"a part switch without animated node", {"capacity 2", plain, "inhide nonode hull"}, {true, true, false}, 1},
        {"capacity rebuilds the seats", {"capacity 2", plain, "capacity 3"}, {true, true, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle* vehicle = Model();
        std::vector<bool> results;
        for (const std::string& line : c.lines)
            results.push_back(ApplyLine(*vehicle, line));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(vehicle->seatCount, c.seats);
        // These extra checks find their case by its text, so these strings must match the table
        // word for word.
        if (std::string(c.what) == "a key with a capital stays a vehicle key") {
            EXPECT_EQ(vehicle->seats[0].driver, 0);
        }
        if (std::string(c.what) == "other keys are the vehicle's") {
            EXPECT_FLOAT_EQ(vehicle->GetMass(), 7.0f);
            EXPECT_EQ(vehicle->seats[0].hideShadow, 1);
        }
        if (std::string(c.what) == "no capacity inside a seat") {
            EXPECT_EQ(vehicle->capacity, 2);
        }
        delete vehicle;
    }

    // A plain seat takes its section; a part switch belongs to the last seat defined.
    Vehicle* vehicle = Model();
    // Two plain seats, then a part switch with two mesh names. The switch goes to seat 1, the last
    // seat defined. Its hull entry resolves to an index of 0 or more, and nomesh gives -1 without
    // rejecting the line.
    for (const std::string& line : {std::string("capacity 2"), plain, plain, std::string("inhide body hull nomesh")})
        EXPECT_TRUE(ApplyLine(*vehicle, line)) << line;
    // Taken from the section's "step_out 1 2 3", whose third value is z.
    EXPECT_FLOAT_EQ(vehicle->seats[0].stepOut.z, 3.0f);
    EXPECT_STREQ(vehicle->seats[0].actorAnim.Text(), "sit");
    EXPECT_EQ(vehicle->seats[0].hideShadow, 1);
    EXPECT_EQ(vehicle->seats[0].attachNode, vehicle->FindChild("driver"));
    EXPECT_TRUE(vehicle->seats[0].partSwitches.empty());
    ASSERT_EQ(vehicle->seats[1].partSwitches.size(), 1u);
    const VehiclePartSwitch& partSwitch = *vehicle->seats[1].partSwitches[0];
    EXPECT_EQ(partSwitch.hide, 1);
    ASSERT_EQ(partSwitch.meshes.size(), 2u);
    EXPECT_GE(partSwitch.meshes[0], 0);
    EXPECT_EQ(partSwitch.meshes[1], -1);
    // Keywords are known without regard to case and take their value count.
    EXPECT_TRUE(ApplyLine(*vehicle, "MaxSpeed 12"));
    // Keywords are matched without regard to case, but "maxspeed" takes exactly one value, so two
    // values are rejected.
    EXPECT_FALSE(ApplyLine(*vehicle, "maxspeed 12 13"));
    EXPECT_FALSE(ApplyLine(*vehicle, "nosuchkey 1"));
    // The line is accepted even though its value is not a number, and the force reads 0
    // afterwards.
    EXPECT_TRUE(ApplyLine(*vehicle, "engineforce many"));
    EXPECT_FLOAT_EQ(vehicle->GetMaxSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(vehicle->GetEngineForce(), 0.0f);
    delete vehicle;
}

TEST_F(VehicleObject, EnteringAndLeavingAsSoldierAndAsPlayer)
{
    Vehicle* jeep = Jeep({0.0f, 0.0f, 0.0f});
    DynObjectAdd(jeep);
    // Applied after the Jeep helper built the seats, so the switch goes to the last seat, which is
    // the passenger's.
    ASSERT_TRUE(ApplyLine(*jeep, "inhide body hull"));  // the passenger's seat hides the hull
    jeep->Update();
    Actor* soldier = Soldier({40.0f, 0.0f, 0.0f}, "rider");
    Actor* player = Soldier({-40.0f, 0.0f, 0.0f}, "player");
    g_frameView.player = player;
    // Yaw 1 and pitch 0.5 are set so the test can see whose entry resets the view. A soldier's
    // entry leaves it alone, while the player's entry sets both to 0.
    GameSetYawPitch(1.0f, 0.5f);

    soldier->TakeItem(jeep);
    EXPECT_TRUE(soldier->inVehicle);
    EXPECT_EQ(soldier->vehicle, jeep);
    EXPECT_EQ(soldier->seat, &jeep->seats[0]);
    EXPECT_TRUE(soldier->IsDriver());
    EXPECT_EQ(jeep->seats[0].occupant, soldier);
    EXPECT_EQ(jeep->occupantCount, 1);
    // The hull stays shown while only the driver's seat is taken. It becomes hidden once seat 1,
    // which holds the switch, is taken.
    EXPECT_EQ(HullHidden(jeep), 0);
    EXPECT_FLOAT_EQ(GameGetYaw(), 1.0f);  // only the player's view turns
    // The body hangs on the seat's mesh under the seats node.
    GraphNode* body = soldier->GetRootNode()->GetChild(0);
    EXPECT_EQ(body->GetParent(), jeep->FindChild("seats"));
    // The soldier rides at its seat, 17 below the seat node (which stands at his seated eyes).
    jeep->Update();
    D3DXMATRIX seatWorld;
    jeep->seats[0].attachNode->UpdateTransform(&seatWorld);
    EXPECT_FLOAT_EQ(soldier->GetPosition().x, seatWorld._41);
    EXPECT_FLOAT_EQ(soldier->GetPosition().y, seatWorld._42 - 17.0f);

    // TakeItem gives the first free seat, which is seat 1 because the soldier already holds seat
    // 0.
    player->TakeItem(jeep);  // the driver's seat is taken: the next free one
    EXPECT_EQ(player->seat, &jeep->seats[1]);
    EXPECT_FALSE(player->IsDriver());
    EXPECT_EQ(g_game.playerVehicle, jeep);
    EXPECT_EQ(jeep->occupantCount, 2);
    EXPECT_EQ(HullHidden(jeep), 1);
    EXPECT_FLOAT_EQ(GameGetYaw(), 0.0f);
    EXPECT_FLOAT_EQ(GameGetPitch(), 0.0f);
    const Vector3 playerAt = player->GetPosition();
    jeep->Update();
    // The player's x stays the same across Update: the vehicle does not move a player occupant.
    EXPECT_FLOAT_EQ(player->GetPosition().x, playerAt.x);  // the player is placed by the player control

    // A third actor finds no seat and stays on foot.
    Actor* walker = Soldier({0.0f, 0.0f, 80.0f}, "walker");
    walker->TakeItem(jeep);
    EXPECT_FALSE(walker->inVehicle);
    EXPECT_EQ(walker->vehicle, nullptr);
    EXPECT_EQ(jeep->occupantCount, 2);
    // EnterSeat beyond the capacity keeps the count at the capacity.
    walker->seat = &jeep->seats[1];
    jeep->EnterSeat(walker);
    EXPECT_EQ(jeep->occupantCount, 2);
    EXPECT_EQ(jeep->seats[1].occupant, player);
    // Cleared so the walker holds no pointer into the jeep's seats from here on.
    walker->seat = nullptr;

    player->LeaveVehicle();
    EXPECT_FALSE(player->inVehicle);
    EXPECT_EQ(jeep->seats[1].occupant, nullptr);
    EXPECT_EQ(HullHidden(jeep), 0);
    // Leaving moves the body back under the actor's own root node.
    EXPECT_EQ(player->GetRootNode()->GetChild(0)->GetParent(), player->GetRootNode());

    // A soldier steps out at its seat's step-out point.
    jeep->seats[0].attachNode->UpdateTransform(&seatWorld);
    soldier->LeaveVehicle();
    EXPECT_FLOAT_EQ(soldier->GetPosition().x, seatWorld._41 + 10.0f);
    EXPECT_FLOAT_EQ(soldier->GetPosition().y, seatWorld._42 - 24.0f);
    EXPECT_EQ(jeep->occupantCount, 0);
    EXPECT_EQ(jeep->FindFreeSeat(), &jeep->seats[0]);

    // A moving vehicle or a barred player enters nothing.
    jeep->SetSpeed(1.5f);
    soldier->TakeItem(jeep);
    EXPECT_FALSE(soldier->inVehicle);
    jeep->SetSpeed(0.0f);
    g_game.vehicleBarred = true;
    player->TakeItem(jeep);
    EXPECT_FALSE(player->inVehicle);
}

TEST_F(VehicleObject, TheEnvelopesCurrentSeatRecordChoosesTheSeat)
{
    Vehicle* jeep = Jeep({0.0f, 0.0f, 0.0f});
    DynObjectAdd(jeep);
    DOEnvelope* place = new DOEnvelope("jeep");
    EnvelopeRegister(place);
    place->Attach(jeep);
    // currentSeatRecord picks a record, and that record's seatNumber picks the seat. Record 0 asks
    // for seat 1 and gets it. Record 2 asks for seat 7, and the soldier gets seat 0.
    place->seatRecords.resize(3);
    place->seatRecords[0].seatNumber = 1;
    place->seatRecords[1].seatNumber = 0;
    place->seatRecords[2].seatNumber = 7;
    Actor* soldier = Soldier({40.0f, 0.0f, 0.0f});
    place->currentSeatRecord = 0;
    soldier->TakeItem(jeep);
    EXPECT_EQ(soldier->seat, &jeep->seats[1]);
    soldier->LeaveVehicle();
    place->currentSeatRecord = 2;  // seat 7 does not exist: the first seat
    soldier->TakeItem(jeep);
    EXPECT_EQ(soldier->seat, &jeep->seats[0]);
    soldier->LeaveVehicle();
}

TEST_F(VehicleObject, AxesComeFromTheContactPointsAndFillTheOrientationColumns)
{
    Vehicle vehicle;
    // The front pair (points 0 and 1) is raised 2 units at z = 0, and the rear pair is at y = 0, z
    // = 10. From front to rear the run is (0, -2, 10), whose length is sqrt(104). The normal (0,
    // 10, 2) / sqrt(104) is at right angles to it, since -20 + 20 = 0.
    vehicle.points[0] = {0.0f, 2.0f, 0.0f};
    vehicle.points[1] = {-4.0f, 2.0f, 0.0f};
    vehicle.points[2] = {0.0f, 0.0f, 10.0f};
    vehicle.points[3] = {-4.0f, 0.0f, 10.0f};
    vehicle.ComputeAxes();
    vehicle.BuildOrientation();
    const Vector3 lateral = vehicle.GetLateralAxis();
    const Vector3 normal = vehicle.GetNormalAxis();
    const Vector3 length = vehicle.GetLengthAxis();
    // Lateral points from point 0 (x = 0) toward point 1 (x = -4), which gives -1 in x.
    EXPECT_FLOAT_EQ(lateral.x, -1.0f);
    const float s = 1.0f / std::sqrt(104.0f);
    EXPECT_NEAR(normal.y, 10.0f * s, 1e-6f);
    EXPECT_NEAR(normal.z, 2.0f * s, 1e-6f);
    EXPECT_NEAR(length.y, -2.0f * s, 1e-6f);
    EXPECT_NEAR(length.z, 10.0f * s, 1e-6f);
    // The orientation's columns are the negated lateral axis, the normal and the length axis. The
    // fourth row and column are zero except m[3][3], which is 1.
    const D3DXMATRIX& m = *vehicle.orientation;
    const float columns[3][3] = {
        {-lateral.x, -lateral.y, -lateral.z}, {normal.x, normal.y, normal.z}, {length.x, length.y, length.z}};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            EXPECT_FLOAT_EQ(m.m[r][c], columns[c][r]) << r << "," << c;
        EXPECT_FLOAT_EQ(m.m[3][c], 0.0f);
        EXPECT_FLOAT_EQ(m.m[c][3], 0.0f);
    }
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    // SetDirection normalises its input: (3, 0, 4) has length 5, so x becomes 0.6.
    vehicle.SetDirection(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(vehicle.GetDirection().x, 0.6f);
}

// Appends the float's bit pattern in the byte order of StoreU32, so the bytes can be compared with
// what SaveState writes. memcpy copies the bits without type-punning through a pointer.
void PutFloat(std::vector<u8_t>* bytes, float value)
{
    u32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    u8_t out[4];
    StoreU32(out, bits);
    bytes->insert(bytes->end(), out, out + 4);
}

TEST_F(VehicleObject, TheSavedRecordIsWrittenFieldByField)
{
    Vehicle* jeep = Jeep({0.0f, 0.0f, 0.0f});
    Actor rider;
    rider.name.Assign("rider");
    // Seat 0 is left free and seat 1 is filled, and the record then holds no names.
    jeep->seats[1].occupant = &rider;  // seat 0 free: no names are written
    jeep->occupantCount = 1;
    jeep->speed = 3.5f;
    jeep->steerAngle = -0.25f;
    for (int i = 0; i < 4; ++i)
        jeep->points[i] = {static_cast<float>(i), 1.5f, -static_cast<float>(i)};
    jeep->direction = {0.0f, 0.0f, -1.0f};
    jeep->forwardGear = 0;
    SavedObjectState state;
    // The area is filled with 0xAB so that any byte SaveState skips shows up against the zeros
    // expected.
    std::memset(state.kindArea, 0xAB, sizeof state.kindArea);
    jeep->SaveState(&state);
    // The expected bytes are speed, steer angle, four points of three floats each, and direction,
    // then zeros up to VEHICLE_STATE_OCCUPANTS. Next comes the count 1 in four bytes, then a 0
    // that matches forwardGear, then zeros to the end of the area.
    std::vector<u8_t> expected;
    PutFloat(&expected, 3.5f);
    PutFloat(&expected, -0.25f);
    for (int i = 0; i < 4; ++i) {
        PutFloat(&expected, static_cast<float>(i));
        PutFloat(&expected, 1.5f);
        PutFloat(&expected, -static_cast<float>(i));
    }
    PutFloat(&expected, 0.0f);
    PutFloat(&expected, 0.0f);
    PutFloat(&expected, -1.0f);
    expected.resize(VEHICLE_STATE_OCCUPANTS, 0);
    expected.insert(expected.end(), {1, 0, 0, 0, 0});
    expected.resize(SAVED_OBJECT_KIND_AREA_SIZE, 0);
    EXPECT_EQ(std::vector<u8_t>(state.kindArea, state.kindArea + SAVED_OBJECT_KIND_AREA_SIZE), expected);

    // Loading takes motion and points back and settles them on the ground (at 0 without land).
    Vehicle* other = Jeep({0.0f, 0.0f, 0.0f}, "other");
    // Set by hand to the values the first Update gives the sample jeep, since "other" is never
    // updated.
    other->wheelbase = 18.0f;
    other->track = 9.0f;
    other->LoadState(&state);
    EXPECT_FLOAT_EQ(other->GetSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(other->GetSteerAngle(), -0.25f);
    EXPECT_FALSE(other->IsForwardGear());
    EXPECT_FLOAT_EQ(other->GetDirection().z, -1.0f);
    // The saved point y of 1.5 is settled onto the ground at 0. The occupant count is not restored
    // from the record.
    EXPECT_FLOAT_EQ(other->points[2].y, 0.0f);
    EXPECT_EQ(other->occupantCount, 0);
    // Deleting a vehicle unseats its occupants (see VehicleLifetime), so the link to the
    // stack-held rider is cleared first.
    jeep->seats[1].occupant = nullptr;
    delete other;
    delete jeep;
}

// There are 20 seated riders but only 16 name fields of 16 bytes each. A long name is cut to 15
// characters plus a terminator, and the last field starts at 15 × 16.
TEST_F(VehicleObject, OccupantNamesAreBoundedToSixteenFieldsOfFifteenCharacters)
{
    Vehicle* vehicle = Model();
    ASSERT_TRUE(ApplyLine(*vehicle, "capacity 20"));
    std::vector<Actor> riders(20);
    for (int i = 0; i < 20; ++i) {
        // A seat line with no section is rejected, but it still adds the seat. The step counts as
        // good if seatCount grew by one.
        ASSERT_TRUE(ApplyLine(*vehicle, "seat nosection seats seat_d driver") || vehicle->seatCount == i + 1);
        riders[static_cast<size_t>(i)].name.Assign(i == 1 ? "a_name_much_longer_than_sixteen" : "rider");
        vehicle->seats[i].occupant = &riders[static_cast<size_t>(i)];
    }
    vehicle->occupantCount = 20;
    SavedObjectState state;
    std::memset(state.kindArea, 0xAB, sizeof state.kindArea);
    vehicle->SaveState(&state);
    const u8_t* names = state.kindArea + VEHICLE_STATE_NAMES;
    EXPECT_STREQ(reinterpret_cast<const char*>(names), "rider");
    // Compares all 16 bytes of the field, terminator included.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names + 16), 16), std::string("a_name_much_lon\0", 16));
    EXPECT_STREQ(reinterpret_cast<const char*>(names + 15 * 16), "rider");
    // The count records all 20 occupants, even though only 16 names fit.
    EXPECT_EQ(LoadU32(state.kindArea + VEHICLE_STATE_OCCUPANTS), 20u);
    EXPECT_EQ(state.kindArea[VEHICLE_STATE_GEAR], 1);
    for (int i = 0; i < 20; ++i)
        vehicle->seats[i].occupant = nullptr;
    delete vehicle;
}

}  // namespace

namespace {

// Fixture for the links between a vehicle and its occupant when either side is deleted.
class VehicleLifetime : public vehicle_test::VehicleFixture {};

TEST_F(VehicleLifetime, DeletingEitherSideLeavesNoLinkBehind)
{
    // A vehicle deleted under its passenger leaves him on foot, his body under his own root.
    Vehicle* jeep = Jeep({0.0f, 0.0f, 0.0f});
    jeep->Update();
    Actor* soldier = Soldier({20.0f, 0.0f, 0.0f});
    g_frameView.player = soldier;
    soldier->TakeItem(jeep);
    ASSERT_TRUE(soldier->inVehicle);
    ASSERT_EQ(g_game.playerVehicle, jeep);
    // Deleting the player's vehicle clears g_game.playerVehicle and puts the soldier back on foot,
    // with his body re-parented to his own root.
    delete jeep;
    EXPECT_EQ(g_game.playerVehicle, nullptr);
    // Cleared so that the second half seats him as a soldier, not as the player.
    g_frameView.player = nullptr;
    EXPECT_FALSE(soldier->inVehicle);
    EXPECT_EQ(soldier->vehicle, nullptr);
    EXPECT_EQ(soldier->seat, nullptr);
    EXPECT_EQ(soldier->GetRootNode()->GetChild(0)->GetParent(), soldier->GetRootNode());

    // A passenger deleted in his seat frees it.
    jeep = Jeep({0.0f, 0.0f, 0.0f});
    jeep->Update();
    soldier->TakeItem(jeep);
    ASSERT_EQ(jeep->occupantCount, 1);
    // He is taken out of the world and his AI detached before he is deleted. The delete itself
    // frees his seat and lowers the count.
    DynObjectRemove(soldier);
    soldier->DetachAI();
    delete soldier;
    EXPECT_EQ(jeep->occupantCount, 0);
    EXPECT_EQ(jeep->seats[0].occupant, nullptr);
    // The update runs on the jeep with its seat now empty before the jeep is deleted.
    jeep->Update();
    delete jeep;
}

}  // namespace
