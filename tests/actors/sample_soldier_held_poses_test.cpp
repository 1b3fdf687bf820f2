// The sample soldier as his definition builds him, in the poses his animations are held at: the
// aim, whose frame the pitch of his look picks, and the ends of the one-shot animations (the death,
// the jump), which must show whatever the frame time.
// - Aiming, standing, crouched or prone, the drawn barrel points along the pitch of the look.
// - Killed at 20, 100 or 250 ms a frame, he lies as the last frame of his death has him.
// - At the height of a jump his legs show the jump's last frame at any frame time, and then the
//   landing plays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "support/drawn_rifle.h"
#include "support/world_vectors.h"
#include "tests/actors/sample_soldier_fixture.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The middle of the box of the node's meshes in one stored frame of its animation, in the world.
Vector3 MiddleOfFrame(GraphNode* node, u32_t frame)
{
    const AnimMesh* mesh = node->GetAnimMesh();
    float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (u32_t i = 0; i < mesh->frames[frame].meshes_c; ++i) {
        const AnimVertexData* vertices = mesh->GetMeshVertices(frame, i);
        if (vertices->count < 4)
            continue;  // a dummy
        box[0] = std::fmin(box[0], vertices->boxMin.x);
        box[1] = std::fmin(box[1], vertices->boxMin.y);
        box[2] = std::fmin(box[2], vertices->boxMin.z);
        box[3] = std::fmax(box[3], vertices->boxMax.x);
        box[4] = std::fmax(box[4], vertices->boxMax.y);
        box[5] = std::fmax(box[5], vertices->boxMax.z);
    }
    D3DXMATRIX world;
    node->UpdateTransform(&world);
    return world_vectors::Apply(world, {(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f},
                                false);
}

// The middle of the node's meshes at a frame of its animation: between the two stored frames the
// frame falls between.
Vector3 MiddleAt(GraphNode* node, float frame)
{
    const AnimMesh* mesh = node->GetAnimMesh();
    const u32_t cycle = mesh->frames_c > 1 ? mesh->frames_c - 1 : 1;
    const float whole = std::floor(frame);
    const u32_t first = static_cast<u32_t>(whole) % cycle;
    const u32_t second = mesh->frames_c > 1 ? first + 1 : first;
    const float t = frame - whole;
    const Vector3 a = MiddleOfFrame(node, first);
    const Vector3 b = MiddleOfFrame(node, second);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The middle of the node's meshes as drawn.
Vector3 DrawnMiddle(GraphNode* node)
{
    return MiddleAt(node, node->GetFrame());
}

// The height of the node's drawn middle above the actor's feet, and that of its animation's last
// stored frame.
struct Heights {
    float drawn;
    float last;
};

Heights HeightsOf(const Actor* actor, GraphNode* node)
{
    const float feet = actor->GetPosition().y;
    const u32_t last = node->GetAnimMesh()->frames_c - 1;
    return {DrawnMiddle(node).y - feet, MiddleOfFrame(node, last).y - feet};
}

class SampleSoldierHeldPoses : public soldier_test::SampleSoldierFixture {};

TEST_F(SampleSoldierHeldPoses, AimingPointsTheDrawnBarrelAlongThePitchOfHisLook)
{
    const Pose poses[] = {{"standing", ACTOR_POSE_STAND}, {"crouched", ACTOR_POSE_CROUCH}, {"prone", ACTOR_POSE_PRONE}};
    // A positive pitch looks down.
    const float pitches[] = {-0.6f, 0.0f, 0.6f};
    const float heading = 2.7f;
    for (const Pose& pose : poses) {
        ASSERT_NO_FATAL_FAILURE(GoDownTo(pose));
        m_soldier->SetHeading(heading);
        for (float pitch : pitches) {
            const std::string what = std::string(pose.name) + ", aiming at pitch " + std::to_string(pitch);
            // He looks first, then raises the weapon and aims as a soldier firing single shots does:
            // every other frame for half a second, longer than the cross-fade to the raised weapon
            // (between his aims the weapon stays raised).
            m_soldier->SetPitch(pitch);
            Step(50);
            for (int step = 0; step < 10; ++step) {
                m_soldier->aiming = step % 2 == 0;
                m_soldier->SetPitch(pitch);
                Step(50);
            }
            drawn_rifle::Rifle rifle;
            ASSERT_TRUE(drawn_rifle::Of(m_soldier, &rifle)) << what;
            const Vector3 barrel = rifle.Barrel();
            const float across = std::hypot(barrel.x, barrel.z);
            const float drawn = std::atan2(barrel.y, across) * kDegreesPerRadian;
            const float wanted = -pitch * kDegreesPerRadian;
            EXPECT_LT(std::fabs(drawn - wanted), 10.0f) << what << ": the drawn barrel rises " << drawn
                                                        << " degrees, wanted " << wanted << " (the aim's, within 10)";
            // Still along his heading: the pitch turns the rifle in the plane he faces.
            const float facing = (barrel.x * -std::sin(heading) + barrel.z * -std::cos(heading)) / across;
            EXPECT_GT(facing, std::cos(10.0f / kDegreesPerRadian))
                << what << ": the drawn barrel points off his heading";
        }
        // The weapon lowered again before the next pose.
        for (int step = 0; step < 60; ++step)
            Step(50);
    }
}

TEST_F(SampleSoldierHeldPoses, KilledAtAnyFrameTimeHeLiesAsHisDeathEnds)
{
    // The death of a hit from the front, standing: the legs fall from standing (their middle 4.5 up)
    // to lying (1.0 up) in 0.45 s; the cross-fade from the standing pose lasts 0.3 s.
    const u32_t frameTimes[] = {20, 100, 250};
    for (u32_t ms : frameTimes) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        Renew();
        for (int step = 0; step < 10; ++step)
            Step(ms);
        m_soldier->die(0, 1.0f);
        for (u32_t elapsed = 0; elapsed < 2000; elapsed += ms)
            Step(ms);
        ASSERT_TRUE(m_soldier->deathDone);
        const Heights legs = HeightsOf(m_soldier, ActorBodyNode(m_soldier));
        const Heights torso = HeightsOf(m_soldier, ActorTorsoNode(m_soldier));
        EXPECT_NEAR(legs.drawn, legs.last, 0.1f)
            << "killed at " << ms << " ms frames his legs' middle stands " << legs.drawn
            << " above the ground; the death's last frame lays it at " << legs.last;
        EXPECT_NEAR(torso.drawn, torso.last, 0.1f)
            << "killed at " << ms << " ms frames his torso's middle stands " << torso.drawn
            << " above the ground; the death's last frame lays it at " << torso.last;
    }
}

TEST_F(SampleSoldierHeldPoses, AtTheHeightOfAJumpHisLegsShowTheJumpsLastFrameThenTheLanding)
{
    // The jump lasts 0.5 s; its animation (0.2 s) has ended by the first step after the 0.3 s
    // cross-fade, read before the jump ends.
    const u32_t frameTimes[] = {20, 50, 100};
    for (u32_t ms : frameTimes) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        Renew();
        for (int step = 0; step < 10; ++step)
            Step(ms);
        m_soldier->Jump();
        ASSERT_TRUE(m_soldier->jumping);
        const u32_t start = GetTickCount();
        while (GetTickCount() - start < 450 && m_soldier->jumping)
            Step(ms);
        ASSERT_TRUE(m_soldier->jumping) << "the jump ended before 450 ms";
        const Heights legs = HeightsOf(m_soldier, ActorBodyNode(m_soldier));
        EXPECT_NEAR(legs.drawn, legs.last, 0.1f)
            << "at " << ms << " ms frames his legs' middle stands " << legs.drawn
            << " above his feet at the height of the jump; its last frame lifts it to " << legs.last;
        // The landing (0.12 s) read once it has run a frame of its own.
        while (m_soldier->jumping || (m_soldier->landing && m_soldier->landFrame < 1.0f))
            Step(ms);
        ASSERT_TRUE(m_soldier->landing) << "the landing ended before its first frame";
        GraphNode* body = ActorBodyNode(m_soldier);
        const float feet = m_soldier->GetPosition().y;
        const float drawn = DrawnMiddle(body).y - feet;
        const float wanted = MiddleAt(body, m_soldier->landFrame).y - feet;
        EXPECT_NEAR(drawn, wanted, 0.1f) << "at " << ms << " ms frames, landing at frame " << m_soldier->landFrame
                                         << ", his legs' middle stands " << drawn
                                         << " above his feet; that frame of the landing has it at " << wanted;
    }
}

}  // namespace
