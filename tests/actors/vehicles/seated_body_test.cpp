// A sample soldier seated in a sample vehicle is drawn sitting upright in it, facing the way it
// drives: in every seat of the jeep, the boat, the tank and the helicopter, an AI soldier and the
// player alike, the vehicle turned on the ground. His body hangs on the seat's dummy, so it is the
// seat's dummy and his body's fixed first angle together that stand him up. Those who shoot at a
// seated soldier aim at his aim points, so they must lie in his drawn torso and head.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/boat.h"
#include "actors/vehicles/caterpillar.h"
#include "actors/vehicles/helicopter.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "support/drawn_rifle.h"
#include "support/world_vectors.h"
#include "tests/actors/vehicles/vehicle_kinds_support.h"
#include "world/nodes/graph_node.h"

namespace {

// The vehicle's turn about the vertical: a seat laid in the world's axes instead of the vehicle's
// would show.
constexpr float kVehicleHeading = 0.6f;

using world_vectors::Apply;
using world_vectors::Degrees;
using world_vectors::MiddleOf;
using world_vectors::Minus;
using world_vectors::Text;

// The node's origin in the world.
Vector3 OriginOf(GraphNode* node)
{
    D3DXMATRIX world;
    node->UpdateTransform(&world);
    return Apply(world, {0.0f, 0.0f, 0.0f}, false);
}

class SeatedBody : public vehicle_test::VehicleFixture {
protected:
    void SetUp() override
    {
        VehicleFixture::SetUp();
        PlatformTestClockStart(600000);
    }
    void TearDown() override
    {
        VehicleFixture::TearDown();
        PlatformTestClockStop();
    }
    // Every seat of the vehicle filled in turn, the first by the player when asked; each seated body
    // checked once its seated animation is on. The vehicle's front is the way from its rear node to
    // its front node, its up the world's (it stands level).
    void CheckEverySeat(Vehicle* vehicle, const char* frontNode, const char* rearNode, bool playerFirst)
    {
        vehicle->SetRotation({0.0f, kVehicleHeading, 0.0f});
        DynObjectAdd(vehicle);
        GraphNode* front = vehicle->FindChild(frontNode);
        GraphNode* rear = vehicle->FindChild(rearNode);
        ASSERT_NE(front, nullptr);
        ASSERT_NE(rear, nullptr);
        Vector3 ahead = Minus(OriginOf(front), OriginOf(rear));
        ahead.y = 0.0f;
        const Vector3 up = {0.0f, 1.0f, 0.0f};
        ASSERT_GT(vehicle->seatCount, 0);
        std::vector<Actor*> seated;
        for (s32_t s = 0; s < vehicle->seatCount; ++s) {
            const bool player = playerFirst && s == 0;
            SCOPED_TRACE(std::string(vehicle->name.Text()) + ", seat " + std::to_string(s) +
                         (player ? ", the player" : ", a soldier"));
            const Vector3 at = vehicle->GetPosition();
            Actor* soldier = Soldier({at.x + 30.0f, at.y, at.z}, player ? "player" : "soldier");
            if (player)
                g_frameView.player = soldier;
            // He comes from where he stood, facing away from the vehicle.
            soldier->SetHeading(2.5f);
            ActorAnimationStep(soldier);
            soldier->TakeItem(vehicle);
            ASSERT_TRUE(soldier->inVehicle);
            ASSERT_EQ(soldier->seat, &vehicle->seats[s]);
            seated.push_back(soldier);
            for (int step = 0; step < 3; ++step) {
                ActorAnimationStep(soldier);
                PlatformTestClockAdvance(50);
            }
            ActorAnimationStep(soldier);
            // His body's own axes as the soldier meshes are laid: up -z, front -y.
            D3DXMATRIX body;
            ActorBodyNode(soldier)->UpdateTransform(&body);
            const Vector3 bodyUp = Apply(body, {0.0f, 0.0f, -1.0f}, true);
            const Vector3 bodyFront = Apply(body, {0.0f, -1.0f, 0.0f}, true);
            EXPECT_LT(Degrees(bodyUp, up), 10.0f)
                << "his body's up points along " << Text(bodyUp) << ", wanted within 10 degrees of the vehicle's up";
            EXPECT_LT(Degrees(bodyFront, ahead), 10.0f)
                << "his body faces along " << Text(bodyFront) << ", wanted within 10 degrees of the vehicle's front "
                << Text(ahead);
            // As drawn: the head over the seat, the hands before the torso.
            const Vector3 legs = MiddleOf(ActorBodyNode(soldier));
            const Vector3 head = MiddleOf(ActorHeadNode(soldier));
            EXPECT_GT(head.y - legs.y, 6.0f) << "his head is drawn at " << Text(head) << ", his legs at " << Text(legs)
                                             << ": wanted the head 6 units over the legs or more";
            Vector3 hand{};
            ASSERT_TRUE(drawn_rifle::DummyInWorld(ActorTorsoNode(soldier), "xhand_r", &hand));
            const Vector3 reach = Minus(hand, MiddleOf(ActorTorsoNode(soldier)));
            EXPECT_GT((reach.x * ahead.x + reach.z * ahead.z) / std::hypot(ahead.x, ahead.z), 1.0f)
                << "his hand is drawn " << Text(reach) << " from his torso, wanted it before him towards the front";
        }
        for (Actor* soldier : seated)
            soldier->LeaveVehicle();
    }
};

TEST_F(SeatedBody, ASeatedSoldierIsAimedAtInHisDrawnTorsoAndHeadInEverySeatOfTheSampleVehicles)
{
    std::vector<Vehicle*> vehicles = {Jeep({100.0f, 0.0f, 50.0f}),
                                      vehicle_test::SampleKind<Boat>("boat", {-100.0f, 0.0f, 50.0f}),
                                      vehicle_test::SampleKind<Caterpillar>("tank", {100.0f, 0.0f, -150.0f}),
                                      vehicle_test::SampleKind<Helicopter>("heli", {-100.0f, 0.0f, -150.0f})};
    for (Vehicle* vehicle : vehicles) {
        vehicle->SetRotation({0.0f, kVehicleHeading, 0.0f});
        DynObjectAdd(vehicle);
        ASSERT_GT(vehicle->seatCount, 0);
        std::vector<Actor*> seated;
        for (s32_t s = 0; s < vehicle->seatCount; ++s) {
            const Vector3 at = vehicle->GetPosition();
            Actor* soldier = Soldier({at.x + 30.0f, at.y, at.z + 10.0f * s}, "soldier");
            ActorAnimationStep(soldier);
            soldier->TakeItem(vehicle);
            ASSERT_EQ(soldier->seat, &vehicle->seats[s]);
            seated.push_back(soldier);
        }
        // The vehicle places its occupants as its update does; the seated animation poses them.
        for (int step = 0; step < 4; ++step) {
            vehicle->UpdateOccupants();
            for (Actor* soldier : seated)
                ActorAnimationStep(soldier);
            PlatformTestClockAdvance(50);
        }
        for (s32_t s = 0; s < vehicle->seatCount; ++s) {
            SCOPED_TRACE(std::string(vehicle->name.Text()) + ", seat " + std::to_string(s));
            Actor* soldier = seated[static_cast<size_t>(s)];
            Vector3 body{}, eye{};
            soldier->GetAimPoint(&body, ACTOR_AIM_BODY);
            soldier->GetAimPoint(&eye, ACTOR_AIM_EYE);
            EXPECT_TRUE(world_vectors::InsideDrawn(ActorTorsoNode(soldier), body))
                << "his body's aim point is " << Text(body) << "; wanted inside his drawn torso, round "
                << Text(MiddleOf(ActorTorsoNode(soldier)));
            EXPECT_TRUE(world_vectors::InsideDrawn(ActorHeadNode(soldier), eye))
                << "his eye's aim point is " << Text(eye) << "; wanted inside his drawn head, round "
                << Text(MiddleOf(ActorHeadNode(soldier)));
        }
        for (Actor* soldier : seated)
            soldier->LeaveVehicle();
    }
    vehicle_test::RemoveEveryVehicle();
}

TEST_F(SeatedBody, TheSeatedSitUprightFacingTheFrontInEverySeatOfTheSampleVehicles)
{
    for (bool playerFirst : {false, true}) {
        SCOPED_TRACE(playerFirst ? "the player in the first seat" : "soldiers alone");
        CheckEverySeat(Jeep({100.0f, 0.0f, 50.0f}), "front", "rear", playerFirst);
        CheckEverySeat(vehicle_test::SampleKind<Boat>("boat", {-100.0f, 0.0f, 50.0f}), "bow", "stern", playerFirst);
        CheckEverySeat(vehicle_test::SampleKind<Caterpillar>("tank", {100.0f, 0.0f, -150.0f}), "front", "rear",
                       playerFirst);
        CheckEverySeat(vehicle_test::SampleKind<Helicopter>("heli", {-100.0f, 0.0f, -150.0f}), "front", "rear",
                       playerFirst);
        g_frameView.player = nullptr;
        // The vehicles go before the next round's.
        vehicle_test::RemoveEveryVehicle();
    }
}

}  // namespace
