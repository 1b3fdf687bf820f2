// The player's control in the sample jeep on flat land: the seat carries the view, the seated player
// is aimed at in his drawn body and framed by the view from outside, getting out below the leaving
// speed at the seat's step-out point and standing on the land from the first frame, the drive keys,
// the driver's view swinging back after free look, and a passenger's shots.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "game/game_state.h"
#include "game/player/player_control.h"
#include "game/view/player_view.h"
#include "game/player/player_foot_control.h"
#include "game/player/vehicle_control.h"
#include "map/terrain/terrain_height.h"
#include "platform/d3dx8_math.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "render/render_cvars.h"
#include "support/keep_var.h"
#include "support/world_vectors.h"
#include "tests/actors/vehicles/vehicle_test_support.h"
#include "tests/game/player/player_weapon_fixture.h"

namespace {

using player_weapon_test::ClearActions;
using player_weapon_test::ResetPlayerSteps;

constexpr Vector3 kJeepAt = {40.0f, 0.0f, -30.0f};

using world_vectors::InsideDrawn;
using world_vectors::MiddleOf;
using world_vectors::Text;

// The point in the picture of the camera as set up last: its place in the picture from -1 to 1
// across and down, and in front of the eye.
bool InPicture(const Vector3& point)
{
    const D3DXMATRIX viewProjection = g_camera.view * g_camera.projection;
    const Vector3 seen = world_vectors::Apply(viewProjection, point, false);
    D3DXVECTOR3 inView;
    const D3DXVECTOR3 at(point.x, point.y, point.z);
    D3DXVec3TransformCoord(&inView, &at, &g_camera.view);
    return inView.z > 0.0f && seen.x >= -1.0f && seen.x <= 1.0f && seen.y >= -1.0f && seen.y <= 1.0f;
}

class VehicleControl : public vehicle_test::FlatLandFixture {
protected:
    void SetUp() override
    {
        FlatLandFixture::SetUp();
        ResetPlayerSteps();
        g_frameView.frameTime = vehicle_test::kFrameTime;
        g_vehicleControl = VehicleControlState();
        m_jeep = Jeep(kJeepAt);
        DynObjectAdd(m_jeep);
        m_jeep->Update();
    }
    void TearDown() override
    {
        g_camera.cameraObject = nullptr;
        ResetPlayerSteps();
        g_vehicleControl = VehicleControlState();
        FlatLandFixture::TearDown();
    }

    // The player takes the first free seat: the driver's, or with a driver seated, the passenger's.
    Actor* SeatPlayer(bool asPassenger)
    {
        if (asPassenger) {
            Actor* driver = Soldier({kJeepAt.x + 5.0f, 0.0f, kJeepAt.z}, "driver");
            driver->TakeItem(m_jeep);
        }
        Actor* player = Soldier({kJeepAt.x + 10.0f, 0.0f, kJeepAt.z}, "player");
        g_frameView.player = player;
        player->TakeItem(m_jeep);
        EXPECT_EQ(g_game.playerVehicle, m_jeep);
        EXPECT_EQ(player->IsDriver(), !asPassenger);
        return player;
    }

    void Frame(std::initializer_list<u8_t> held, std::initializer_list<u8_t> released = {})
    {
        PlatformTestClockAdvance(20);
        ClearActions();
        for (u8_t action : held)
            g_input.actionDown[action] = INPUT_STATE_DOWN;
        for (u8_t action : released)
            g_input.actionReleased[action] = INPUT_STATE_DOWN;
        VehicleControlUpdate();
    }

    Vehicle* m_jeep = nullptr;
};

TEST_F(VehicleControl, TheSeatCarriesTheViewAndTheSeatedPlayerIsAimedAtInHisBody)
{
    Actor* player = SeatPlayer(false);
    Frame({});
    VehicleSeat* seat = player->seat;
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(g_camera.cameraObject, seat->attachNode);
    const float* at = GameGetPlayerPos();
    EXPECT_FLOAT_EQ(GameGetViewPos()[0], at[0]);
    EXPECT_FLOAT_EQ(GameGetViewPos()[2], at[2]);
    // Those who shoot at him aim at his aim points: in his seated torso and head, as drawn.
    ActorAnimationStep(player);
    Vector3 body{}, eye{};
    player->GetAimPoint(&body, ACTOR_AIM_BODY);
    player->GetAimPoint(&eye, ACTOR_AIM_EYE);
    EXPECT_TRUE(InsideDrawn(ActorTorsoNode(player), body))
        << "his body's aim point is " << Text(body) << "; wanted inside his drawn torso, round "
        << Text(MiddleOf(ActorTorsoNode(player)));
    EXPECT_TRUE(InsideDrawn(ActorHeadNode(player), eye))
        << "his eye's aim point is " << Text(eye) << "; wanted inside his drawn head, round "
        << Text(MiddleOf(ActorHeadNode(player)));
    EXPECT_NEAR(at[0], kJeepAt.x, 15.0f);
    EXPECT_NEAR(at[2], kJeepAt.z, 15.0f);
    // "navigation" released toggles the HUD's world markers from the seat as on foot.
    const u8_t shown = g_hudInput.flags.worldMarkersShown;
    Frame({}, {ACTION_NAVIGATION});
    EXPECT_EQ(g_hudInput.flags.worldMarkersShown, shown ? 0 : 1);
    Frame({}, {ACTION_NAVIGATION});
    EXPECT_EQ(g_hudInput.flags.worldMarkersShown, shown);
}

TEST_F(VehicleControl, DropWeaponLeavesOnlyBelowTheLeavingSpeed)
{
    struct Case {
        float speed;
        bool leaves;
    };
    for (const Case& c : {Case{3.0f, false}, Case{2.99f, true}}) {
        SCOPED_TRACE(c.speed);
        Actor* player = SeatPlayer(false);
        const Vector3 stepOut = player->seat->stepOut;
        D3DXMATRIX seatAt;
        player->seat->attachNode->UpdateTransform(&seatAt);
        m_jeep->SetSpeed(c.speed);
        Frame({}, {ACTION_DROP_WEAPON});
        EXPECT_EQ(g_game.playerVehicle == nullptr, c.leaves);
        EXPECT_EQ(player->inVehicle, !c.leaves);
        if (c.leaves) {
            EXPECT_EQ(player->seat, nullptr);
            EXPECT_EQ(player->vehicle, nullptr);
            EXPECT_EQ(g_camera.cameraObject, nullptr);
            EXPECT_EQ(m_jeep->seats[0].occupant, nullptr);
            // His feet where a soldier steps out of that seat (the step-out point under the seat's node,
            // which keeps the unturned jeep's axes), his eye his eye height over them.
            const float* at = GameGetPlayerPos();
            EXPECT_NEAR(at[0], seatAt._41 + stepOut.x, 1e-3f);
            EXPECT_NEAR(at[1], seatAt._42 + stepOut.y + kPlayerEyeStand, 1e-3f);
            EXPECT_NEAR(at[2], seatAt._43 + stepOut.z, 1e-3f);
        } else {
            m_jeep->SetSpeed(0.0f);
            Frame({}, {ACTION_DROP_WEAPON});
            ASSERT_EQ(g_game.playerVehicle, nullptr);
        }
    }
}

// The view from outside orbits a point over the seated player as over one on foot: from above, at
// a slant and level, all round, his seated body and the jeep stand in the picture.
TEST_F(VehicleControl, TheViewFromOutsideFramesTheSeatedPlayerAndTheJeep)
{
    KeepVar keptView(gbthirdperson);
    const CameraState keptCamera = g_camera;
    gbthirdperson.SetBool(true);
    g_camera.viewWidth = 800;
    g_camera.viewHeight = 600;
    g_camera.wrapToWorld = 0;
    for (bool passenger : {false, true}) {
        Actor* player = SeatPlayer(passenger);
        Frame({});
        ActorAnimationStep(player);
        float box[6];
        m_jeep->GetGeometryBounds(box);
        const Vector3 jeep = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
        for (float pitch : {0.0f, 0.785f, 1.5708f}) {
            for (float yaw : {0.0f, 1.5708f, 3.1416f, 4.7124f}) {
                SCOPED_TRACE(std::string(passenger ? "the passenger" : "the driver") + ", orbit pitch " +
                             std::to_string(pitch) + ", yaw " + std::to_string(yaw));
                g_camera.thirdPersonYaw = yaw;
                g_camera.thirdPersonPitch = pitch;
                // As the frame's visibility pass sets the camera up at the viewer.
                const float* eye = GameGetViewPos();
                RenderSetupCamera(eye[0], eye[1], eye[2], GameGetYaw(), GameGetPitch(), 0.0f, GameGetFieldOfView(), 0);
                for (GraphNode* node : {ActorHeadNode(player), ActorTorsoNode(player), ActorBodyNode(player)})
                    EXPECT_TRUE(InPicture(MiddleOf(node)))
                        << "his seated body is drawn round " << Text(MiddleOf(node))
                        << ", out of the picture of the orbit round " << Text(player->GetPosition());
                EXPECT_TRUE(InPicture(jeep)) << "the jeep's middle " << Text(jeep)
                                             << " is out of the picture of the orbit round the seated player";
            }
        }
        m_jeep->SetSpeed(0.0f);
        Frame({}, {ACTION_DROP_WEAPON});
        ASSERT_EQ(g_game.playerVehicle, nullptr);
        for (s32_t i = 0; i < m_jeep->seatCount; ++i) {
            if (Actor* other = m_jeep->seats[i].occupant)
                m_jeep->LeaveSeat(other);
        }
    }
    g_camera = keptCamera;
}

// Out of the jeep by the drop key, his view stands on the land, his eye height over it, from the
// frame he leaves in and in every frame on foot after it.
TEST_F(VehicleControl, LeavingHeStandsOnTheLandFromTheFirstFrame)
{
    for (bool passenger : {false, true}) {
        SCOPED_TRACE(passenger ? "the passenger" : "the driver");
        SeatPlayer(passenger);
        Frame({});
        m_jeep->SetSpeed(0.0f);
        Frame({}, {ACTION_DROP_WEAPON});
        ASSERT_EQ(g_game.playerVehicle, nullptr);
        for (int frame = 0; frame < 6; ++frame) {
            if (frame > 0) {
                PlatformTestClockAdvance(20);
                ClearActions();
                PlayerControlUpdate();
            }
            const float* view = GameGetViewPos();
            const float over = view[1] - MapTerrainHeight(view[0], view[2], nullptr, nullptr);
            EXPECT_GE(over, kPlayerEyeStand - 1.0f)
                << "frame " << frame << " after the drop key: his view stands " << over
                << " over the land; wanted his eye height, " << kPlayerEyeStand << ", or more";
        }
        for (s32_t i = 0; i < m_jeep->seatCount; ++i) {
            if (Actor* other = m_jeep->seats[i].occupant)
                m_jeep->LeaveSeat(other);
        }
    }
}

TEST_F(VehicleControl, DriveKeysWorkTheVehicleAndOpposedKeysGiveNoInput)
{
    SeatPlayer(false);
    m_jeep->driveState = VEHICLE_DRIVE_IDLE;
    const float steer = m_jeep->GetSteerAngle();
    Frame({ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, ACTION_STRAFE_LEFT, ACTION_STRAFE_RIGHT});
    EXPECT_EQ(m_jeep->driveState, VEHICLE_DRIVE_IDLE);
    EXPECT_EQ(m_jeep->GetSteerAngle(), steer);
    EXPECT_EQ(m_jeep->steeringFree, 0);

    Frame({ACTION_MOVE_FORWARD, ACTION_STRAFE_LEFT});
    EXPECT_EQ(m_jeep->driveState & VEHICLE_DRIVE_FORWARD, VEHICLE_DRIVE_FORWARD);
    EXPECT_NE(m_jeep->GetSteerAngle(), steer);
    EXPECT_EQ(m_jeep->steeringFree, 0);

    Frame({ACTION_STRAFE_LEFT});
    EXPECT_EQ(m_jeep->steeringFree, 1);
    m_jeep->gearChangeArmed = 0;
    Frame({}, {ACTION_MOVE_FORWARD});
    EXPECT_EQ(m_jeep->gearChangeArmed, 1);
}

TEST_F(VehicleControl, ReleasingFreeLookSwingsTheViewBackAtHalfARadianASecond)
{
    SeatPlayer(false);
    GameSetYaw(0.3f);
    Frame({ACTION_ZOOM});
    EXPECT_FLOAT_EQ(GameGetYaw(), 0.3f);
    EXPECT_EQ(m_jeep->lookCentring, 0);
    Frame({});
    EXPECT_EQ(m_jeep->lookCentring, 1);
    EXPECT_NEAR(GameGetYaw(), 0.3f - 0.5f * 0.02f, 1e-6f);
    // It stops at straight ahead (within the step's rest below 1e-6) without passing it.
    for (int i = 0; i < 40; ++i) {
        Frame({});
        ASSERT_GE(GameGetYaw(), 0.0f) << i;
    }
    EXPECT_LE(GameGetYaw(), 1e-6f);

    // A seat with a fixed view keeps the view where it is.
    m_jeep->fixedView = 1;
    GameSetYaw(-0.2f);
    Frame({});
    EXPECT_FLOAT_EQ(GameGetYaw(), -0.2f);
    EXPECT_EQ(m_jeep->lookCentring, 0);
}

TEST_F(VehicleControl, APassengerShootsAndTheDriverDoesNot)
{
    for (bool passenger : {true, false}) {
        SCOPED_TRACE(passenger);
        Actor* player = SeatPlayer(passenger);
        Weapon* rifle = player->WeaponInHand();
        ASSERT_NE(rifle, nullptr);
        rifle->fpmFirst = rifle->fpmSecond = 1200.0f;
        const u16_t before = PlayerFiringUnit(rifle)->roundsInGun;
        Frame({ACTION_FIRE});
        EXPECT_EQ(PlayerFiringUnit(rifle)->roundsInGun < before, passenger);
        m_jeep->SetSpeed(0.0f);
        Frame({}, {ACTION_DROP_WEAPON});
        ASSERT_EQ(g_game.playerVehicle, nullptr);
        for (s32_t i = 0; i < m_jeep->seatCount; ++i) {
            if (Actor* other = m_jeep->seats[i].occupant)
                m_jeep->LeaveSeat(other);
        }
    }
}

}  // namespace
