// The weapon in a soldier's hand pushes nobody: the sample soldier as his definition builds him,
// standing and crouched, facing several ways. A body's sphere (the player's sweep, a soldier's
// push-out, radius 4.5) round the drawn muzzle is left where it is, while one before his chest is
// still pushed out of him; a ray down through the barrel still strikes the rifle, as rounds, sight
// and the fire-line check must. The rifle pushes nobody either when it came into his hand by
// another road: dropped and taken again, another weapon taken beside it and the rifle switched back
// to, or his state saved and loaded; nor does the player's own rifle, which its template hangs in
// his hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "ai/soldier/ai_interface.h"
#include "game/mission_objects/object_factory.h"
#include "support/drawn_rifle.h"
#include "support/world_vectors.h"
#include "tests/actors/sample_soldier_fixture.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "world/nodes/graph_node.h"
#include "world/nodes/object_trace.h"
#include "world/objects/saved_object_state.h"

namespace {

using world_vectors::MiddleOf;
using world_vectors::Text;

constexpr float kPi = 3.14159265f;
// The radius of the player's sweeps and of a soldier's push-out.
constexpr float kBodyRadius = 4.5f;

float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class HeldWeaponCollision : public soldier_test::SampleSoldierFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleSoldierFixture::SetUp());
        ASSERT_NE(m_soldier->WeaponNode(m_soldier->WeaponInHand()), nullptr) << "the sample soldier holds no rifle";
    }

    // The end of the drawn rifle in the actor's hand farthest from him on the ground (a soldier's
    // rifle hangs by its grip, the player's by its muzzle), after an animation step; a sphere
    // round it must be left where it is.
    static void ExpectTheFarEndUnpushed(Actor* actor)
    {
        ActorAnimationStep(actor);
        drawn_rifle::Rifle rifle;
        ASSERT_TRUE(drawn_rifle::Of(actor, &rifle)) << "he holds no rifle";
        const Vector3 at = actor->GetPosition();
        const auto reach = [&at](const Vector3& p) { return std::hypot(p.x - at.x, p.z - at.z); };
        const Vector3 end = reach(rifle.muzzle) > reach(rifle.grip) ? rifle.muzzle : rifle.grip;
        // Farther than a body's radius beyond his own: a sphere there meets nothing of him but the rifle.
        ASSERT_GT(reach(end), 6.0f) << "the rifle reaches only " << reach(end) << " units from him";
        Vector3 pushed{};
        actor->SphereCollision(end, kBodyRadius, &pushed);
        EXPECT_LT(Distance(pushed, end), 1e-4f)
            << "a sphere round the far end of the drawn rifle " << Text(end) << " was pushed to " << Text(pushed)
            << ", wanted the rifle in hand to push no body";
    }
};

TEST_F(HeldWeaponCollision, TheRifleInHandPushesNoBodyYetStillStopsARay)
{
    const Pose poses[] = {{"standing", ACTOR_POSE_STAND}, {"crouched", ACTOR_POSE_CROUCH}};
    const float headings[] = {0.0f, kPi / 2, -2.0f, 2.7f};
    GraphNode* rifleNode = m_soldier->WeaponNode(m_soldier->WeaponInHand());
    float muzzleHeights[2] = {};  // above his feet at heading 0, standing and crouched
    for (const Pose& pose : poses) {
        ASSERT_NO_FATAL_FAILURE(GoDownTo(pose));
        for (float heading : headings) {
            SCOPED_TRACE(std::string(pose.name) + ", heading " + std::to_string(heading));
            m_soldier->SetHeading(heading);
            ActorAnimationStep(m_soldier);
            drawn_rifle::Rifle rifle;
            ASSERT_TRUE(drawn_rifle::Of(m_soldier, &rifle));
            if (heading == 0.0f)
                muzzleHeights[&pose - poses] = rifle.muzzle.y - m_soldier->GetPosition().y;
            const Vector3 facing = {-std::sin(heading), 0.0f, -std::cos(heading)};

            Vector3 pushed{};
            const bool touched = m_soldier->SphereCollision(rifle.muzzle, kBodyRadius, &pushed);
            EXPECT_FALSE(touched) << "a sphere round the drawn muzzle " << Text(rifle.muzzle)
                                  << " touched the soldier, wanted the rifle in hand to touch no body";
            EXPECT_LT(Distance(pushed, rifle.muzzle), 1e-4f)
                << "a sphere round the drawn muzzle " << Text(rifle.muzzle) << " was pushed to " << Text(pushed)
                << ", wanted the rifle in hand to push no body";

            const Vector3 chest = MiddleOf(ActorTorsoNode(m_soldier));
            const Vector3 before = {chest.x + facing.x * 3.0f, chest.y, chest.z + facing.z * 3.0f};
            Vector3 out = before;
            EXPECT_TRUE(m_soldier->SphereCollision(before, kBodyRadius, &out))
                << "a sphere 3 units before his chest " << Text(before) << " did not touch him, wanted his body to";
            EXPECT_GT(Distance(out, before), 0.1f) << "a sphere 3 units before his chest " << Text(before)
                                                   << " was not pushed out of him, wanted his body to push it";

            // Straight down through the barrel, two thirds of the way from the grip to the muzzle.
            const Vector3 barrel = rifle.Barrel();
            const Vector3 above = {rifle.grip.x + barrel.x * 2.0f / 3.0f, rifle.grip.y + barrel.y * 2.0f / 3.0f + 10.0f,
                                   rifle.grip.z + barrel.z * 2.0f / 3.0f};
            ObjectTraceBlock hit{};
            const float distance = m_soldier->TraceRay(above, {0.0f, -1.0f, 0.0f}, &hit);
            EXPECT_LT(distance, 12.0f) << "a ray down through the barrel from " << Text(above)
                                       << " struck nothing, wanted the rifle";
            EXPECT_EQ(hit.objHitNode, rifleNode)
                << "a ray down through the barrel struck " << (hit.objHitNode ? hit.objHitNode->GetName() : "nothing")
                << ", wanted the rifle";
        }
    }
    // The crouched rows hold what they say: the crouch lowers his torso, hand and rifle by the 4 units
    // the legs' dummy that carries the torso drops (9 above the feet standing, 5 crouched).
    EXPECT_NEAR(muzzleHeights[0] - muzzleHeights[1], 4.0f, 0.3f)
        << "the drawn muzzle stands " << muzzleHeights[0] << " above his feet standing and " << muzzleHeights[1]
        << " crouched, wanted the crouch to lower it by 4";
}

TEST_F(HeldWeaponCollision, TheRifleBroughtIntoHisHandByAnyRoadPushesNoBody)
{
    m_soldier->SetHeading(2.7f);
    Weapon* rifle = m_soldier->WeaponInHand();
    ASSERT_NE(rifle, nullptr);
    {
        SCOPED_TRACE("dropped and taken again");
        ASSERT_EQ(m_soldier->DropItem(1), rifle);
        m_soldier->TakeItem(rifle);
        ASSERT_EQ(m_soldier->WeaponInHand(), rifle);
        ExpectTheFarEndUnpushed(m_soldier);
    }
    Weapon* grenade = LoadSample("grenade");
    {
        SCOPED_TRACE("another weapon taken beside it, then the rifle switched back to");
        DynObjectAdd(grenade);
        m_soldier->TakeItem(grenade);
        ASSERT_EQ(m_soldier->WeaponInHand(), grenade);
        ActorAnimationStep(m_soldier);
        // The switch as the player's keys and the AI ask for it: the nodes change hands in the next
        // animation step.
        ASSERT_TRUE(m_soldier->SelectWeaponKind(static_cast<s32_t>(rifle->slotType)));
        ExpectTheFarEndUnpushed(m_soldier);
        ASSERT_EQ(m_soldier->WeaponInHand(), rifle);
    }
    {
        SCOPED_TRACE("his state saved with the rifle in hand and loaded after a switch to the grenade");
        SavedObjectState state;
        m_soldier->SaveState(&state);
        ASSERT_TRUE(m_soldier->SelectWeaponKind(static_cast<s32_t>(grenade->slotType)));
        ActorAnimationStep(m_soldier);
        m_soldier->LoadState(&state);
        ASSERT_EQ(m_soldier->WeaponInHand(), rifle);
        ExpectTheFarEndUnpushed(m_soldier);
    }
    {
        SCOPED_TRACE("the player's own rifle, hung in his hand by its template at the mission start");
        AIInterface* ai = new AIInterface();
        Actor* player = ai->body;
        ApplyDefFile("object\\actors\\player_common.def", player);
        GameAddWeaponToActor("carried_rifle", player, 1);
        player->SetHeading(-2.0f);
        ExpectTheFarEndUnpushed(player);
        player->DetachAI();
        delete player;
    }
}

}  // namespace
