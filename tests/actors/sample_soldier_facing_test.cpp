// The sample soldier as his definition builds him, drawn where he faces: a body with heading h looks
// and walks along (-sin h, -cos h). After the heading is set and an animation step has run, his
// drawn figure stands upright (the head over the legs, the rifle level and upright) and the rifle in
// his hands points along that direction, standing, crouched and prone; the pitch of his look raises
// and lowers the muzzle; a shot leaves from the drawn muzzle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/weapons/projectile.h"
#include "map/registry/world_registry.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "support/drawn_rifle.h"
#include "support/world_vectors.h"
#include "tests/actors/sample_soldier_fixture.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr float kPi = 3.14159265f;

using world_vectors::Apply;
using world_vectors::Degrees;
using world_vectors::MiddleOf;
using world_vectors::Minus;

// The world place of a node's dummy in its current frame.
Vector3 DummyAt(GraphNode* node, const char* name)
{
    Vector3 place{};
    EXPECT_TRUE(drawn_rifle::DummyInWorld(node, name, &place)) << name;
    return place;
}

class SampleSoldierFacing : public soldier_test::SampleSoldierFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleSoldierFixture::SetUp());
        m_rifle = m_soldier->WeaponNode(m_soldier->weapons[0]);
        ASSERT_NE(m_rifle, nullptr);
    }
    // The drawn barrel: from the grip "x2" to the muzzle "x1" of the rifle's mesh.
    Vector3 Barrel() { return Minus(DummyAt(m_rifle, "x1"), DummyAt(m_rifle, "x2")); }

    GraphNode* m_rifle = nullptr;
};

// The round registered last.
const Projectile* NewestRound()
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = count - 1; i >= 0; --i) {
        if (const Projectile* round = dynamic_cast<const Projectile*>(objects[i]))
            return round;
    }
    return nullptr;
}

TEST_F(SampleSoldierFacing, TheDrawnFigureFacesHisHeadingUpright)
{
    const Pose poses[] = {{"standing", ACTOR_POSE_STAND}, {"crouched", ACTOR_POSE_CROUCH}, {"prone", ACTOR_POSE_PRONE}};
    const float headings[] = {0.0f, kPi / 2, -2.0f, 2.7f};
    for (const Pose& pose : poses) {
        ASSERT_NO_FATAL_FAILURE(GoDownTo(pose));
        for (float heading : headings) {
            SCOPED_TRACE(std::string(pose.name) + ", heading " + std::to_string(heading));
            m_soldier->SetHeading(heading);
            ActorAnimationStep(m_soldier);
            const Vector3 facing = {-std::sin(heading), 0.0f, -std::cos(heading)};
            const Vector3 barrel = Barrel();
            EXPECT_LT(Degrees({barrel.x, 0.0f, barrel.z}, facing), 10.0f)
                << "the rifle points along (" << barrel.x << ", " << barrel.y << ", " << barrel.z << ")";
            EXPECT_LT(std::fabs(barrel.y), 0.2f * std::hypot(barrel.x, barrel.z)) << "the rifle is not level";
            D3DXMATRIX rifleWorld;
            m_rifle->UpdateTransform(&rifleWorld);
            EXPECT_LT(Degrees(Apply(rifleWorld, {0.0f, 1.0f, 0.0f}, true), {0.0f, 1.0f, 0.0f}), 10.0f)
                << "the rifle lies on its side";
            if (pose.pose != ACTOR_POSE_PRONE) {
                // Upright: the head straight over the legs, the hand before the torso.
                const Vector3 legs = MiddleOf(ActorBodyNode(m_soldier));
                const Vector3 head = MiddleOf(ActorHeadNode(m_soldier));
                EXPECT_GT(head.y - legs.y, 6.0f);
                EXPECT_LT(std::hypot(head.x - legs.x, head.z - legs.z), 1.0f);
                const Vector3 hand = Minus(DummyAt(ActorTorsoNode(m_soldier), "xhand_r"), legs);
                EXPECT_GT(hand.x * facing.x + hand.z * facing.z, 0.5f) << "the hand is not before him";
            }
        }
    }
}

TEST_F(SampleSoldierFacing, ThePitchOfHisLookRaisesAndLowersTheMuzzle)
{
    m_soldier->SetHeading(-2.0f);
    ActorAnimationStep(m_soldier);
    // A positive pitch looks down.
    float rise[3] = {};
    const float pitches[3] = {-0.9f, 0.0f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        m_soldier->SetPitch(pitches[i]);
        const Vector3 barrel = Barrel();
        rise[i] = barrel.y / std::hypot(barrel.x, barrel.z);
    }
    EXPECT_GT(rise[0], rise[1] + 0.05f) << "looking up does not raise the muzzle";
    EXPECT_LT(rise[2], rise[1] - 0.05f) << "looking down does not lower the muzzle";
}

TEST_F(SampleSoldierFacing, AShotLeavesFromTheDrawnMuzzle)
{
    for (float heading : {0.0f, 2.7f}) {
        SCOPED_TRACE(heading);
        m_soldier->SetHeading(heading);
        ActorAnimationStep(m_soldier);
        const Vector3 drawn = DummyAt(m_rifle, "x1");
        Weapon* rifle = m_soldier->weapons[0];
        rifle->fpmFirst = 0.0f;
        ASSERT_TRUE(m_soldier->Fire(false, true));
        const Projectile* round = NewestRound();
        ASSERT_NE(round, nullptr);
        const Vector3 from = round->launchPosition;
        EXPECT_LT(std::hypot(from.x - drawn.x, from.z - drawn.z), 0.5f)
            << "the shot left from (" << from.x << ", " << from.z << "), the muzzle is drawn at (" << drawn.x << ", "
            << drawn.z << ")";
        PlatformTestClockAdvance(1000);
    }
}

}  // namespace
