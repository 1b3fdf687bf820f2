// The sample soldier as his definition builds him, in the poses his animations are held at: the
// aim, whose frame the pitch of his look picks, and the ends of the one-shot animations (the death,
// the jump), which must show whatever the frame time.
// - Aiming, standing, crouched or prone, the drawn barrel points along the pitch of the look, also
//   inside the cross-fade to the raised weapon.
// - With the weapon raised, the rifle stays level on every road that changes the torso's animation
//   in the same step (the crawl, a change of stance, a reload).
// - In the middle of a change between crouched and prone, the torso bends as far as the legs.
// - Every change of stance takes his torso one way from the old pose into the new one, by even
//   steps, to where the new pose holds it when the change ends, his legs kept on the ground;
//   walking backward plays the walk's frames backwards; no frame of a change or of the fade after it
//   draws a box out of its shape.
// - Held in each pose (kneeling also stepping sideways), his legs fold at the knees, each piece as
//   long as standing, feet on the ground; his torso and head lie where the pose has them (lying, at
//   full length ahead of the hip); the points he is aimed at and looks from lie in his drawn torso
//   and head, and his trace box holds his drawn body. Every legs animation of his class keeps each
//   piece of his legs at its size.
// - Killed at 20, 100 or 250 ms a frame, in each of his deaths, he lies as the last frame of his
//   death has him: flat on the ground, the way the hit threw him.
// - At the height of a jump his legs show the jump's last frame at any frame time, and then the
//   landing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_class.h"
#include "actors/actor_motion.h"
#include "actors/anim_entry.h"
#include "actors/anim_name_tables.h"
#include "actors/weapons/weapon.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "support/drawn_rifle.h"
#include "support/world_vectors.h"
#include "tests/actors/sample_soldier_fixture.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/geometry_enum.h"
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

// A part of his body as drawn: its long axis's rise from level (degrees), how far its highest and
// lowest points stand above his feet, and its middle.
struct Part {
    float rise;
    float top;
    float bottom;
    Vector3 middle;
};

// The node's box meshes at its drawn frame (between the two stored frames it falls between), in the
// world. The long axis is the box's longest edge: the covariance of its corners has it as the
// direction of most spread, found by repeated multiplication.
Part PartOf(const Actor* actor, GraphNode* node)
{
    const AnimMesh* mesh = node->GetAnimMesh();
    const u32_t cycle = mesh->frames_c > 1 ? mesh->frames_c - 1 : 1;
    const float frame = node->GetFrame();
    const float whole = std::floor(frame);
    const u32_t first = static_cast<u32_t>(whole) % cycle;
    const u32_t second = mesh->frames_c > 1 ? first + 1 : first;
    const float t = frame - whole;
    D3DXMATRIX world;
    node->UpdateTransform(&world);
    std::vector<Vector3> points;
    for (u32_t i = 0; i < mesh->frames[first].meshes_c; ++i) {
        const AnimVertexData* a = mesh->GetMeshVertices(first, i);
        const AnimVertexData* b = mesh->GetMeshVertices(second, i);
        if (a->count < 4 || b->count != a->count)
            continue;  // a dummy
        for (u32_t v = 0; v < a->count; ++v) {
            const float* p = &a->positions[v * 3];
            const float* q = &b->positions[v * 3];
            points.push_back(world_vectors::Apply(
                world, {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t}, false));
        }
    }
    const float feet = actor->GetPosition().y;
    Part part{0.0f, -1e30f, 1e30f, {0.0f, 0.0f, 0.0f}};
    for (const Vector3& p : points) {
        part.top = std::fmax(part.top, p.y - feet);
        part.bottom = std::fmin(part.bottom, p.y - feet);
        part.middle = {part.middle.x + p.x, part.middle.y + p.y, part.middle.z + p.z};
    }
    const float n = static_cast<float>(points.size());
    part.middle = {part.middle.x / n, part.middle.y / n, part.middle.z / n};
    float c[3][3] = {};
    for (const Vector3& p : points) {
        const float d[3] = {p.x - part.middle.x, p.y - part.middle.y, p.z - part.middle.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c[i][j] += d[i] * d[j];
    }
    float axis[3] = {0.577f, 0.577f, 0.577f};
    for (int round = 0; round < 100; ++round) {
        float next[3] = {};
        for (int i = 0; i < 3; ++i)
            next[i] = c[i][0] * axis[0] + c[i][1] * axis[1] + c[i][2] * axis[2];
        const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        for (int i = 0; i < 3; ++i)
            axis[i] = next[i] / length;
    }
    part.rise = std::asin(std::fmin(1.0f, std::fabs(axis[1]))) * kDegreesPerRadian;
    return part;
}

// The node's box meshes one by one as a frame draws them, a cross-fade included (the engine's walk of
// the drawn geometry): each one's vertices in the world.
std::vector<std::vector<Vector3>> DrawnBoxesWithFade(Actor* actor, GraphNode* node)
{
    struct Gather {
        GraphNode* node;
        std::vector<std::vector<Vector3>> boxes;
    } gather{node, {}};
    std::vector<u8_t> work(1u << 20);
    GeometryEnumData data;
    data.caller = &gather;
    data.workBuffer = work.data();
    data.workBufferSize = static_cast<u32_t>(work.size());
    actor->EnumNodeGeometry(
        node,
        [](GeometryEnumData* d) {
            auto* into = static_cast<Gather*>(d->caller);
            if (d->node != into->node || d->vertexCount < 4)
                return;  // another node's, or a dummy
            into->boxes.emplace_back();
            for (u32_t v = 0; v < d->vertexCount; ++v)
                into->boxes.back().push_back({d->vertices[v * 3], d->vertices[v * 3 + 1], d->vertices[v * 3 + 2]});
        },
        &data);
    return gather.boxes;
}

// The node's own meshes as a frame draws them, a cross-fade included: their vertices in the world.
std::vector<Vector3> DrawnPointsWithFade(Actor* actor, GraphNode* node)
{
    std::vector<Vector3> points;
    for (const std::vector<Vector3>& box : DrawnBoxesWithFade(actor, node))
        points.insert(points.end(), box.begin(), box.end());
    return points;
}

// A box's longest span: the distance between its farthest corners.
float Span(const std::vector<Vector3>& box)
{
    float widest = 0.0f;
    for (const Vector3& a : box)
        for (const Vector3& b : box)
            widest = std::fmax(widest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    return widest;
}

// A box's three sizes as drawn, smallest first: the spread of its corners along its principal axes
// (each corner lies half a size out along each axis, so the variance along one is a quarter of its
// size squared). A box blended corner by corner with another whose corners lie elsewhere shrinks
// along an axis, down to a flat sheet.
std::array<float, 3> SizesOf(const std::vector<Vector3>& box)
{
    double mean[3] = {};
    for (const Vector3& p : box) {
        mean[0] += p.x;
        mean[1] += p.y;
        mean[2] += p.z;
    }
    const double n = static_cast<double>(box.size());
    for (double& m : mean)
        m /= n;
    double c[3][3] = {};
    for (const Vector3& p : box) {
        const double d[3] = {p.x - mean[0], p.y - mean[1], p.z - mean[2]};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c[i][j] += d[i] * d[j] / n;
    }
    // The eigenvalues of the symmetric covariance in closed form.
    const double q = (c[0][0] + c[1][1] + c[2][2]) / 3.0;
    const double off = c[0][1] * c[0][1] + c[0][2] * c[0][2] + c[1][2] * c[1][2];
    const double p2 =
        (c[0][0] - q) * (c[0][0] - q) + (c[1][1] - q) * (c[1][1] - q) + (c[2][2] - q) * (c[2][2] - q) + 2.0 * off;
    std::array<double, 3> values = {q, q, q};
    if (p2 > 1e-12) {
        const double p = std::sqrt(p2 / 6.0);
        double b[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                b[i][j] = (c[i][j] - (i == j ? q : 0.0)) / p;
        const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                           b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                           b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
        const double phi = std::acos(std::clamp(det * 0.5, -1.0, 1.0)) / 3.0;
        values[0] = q + 2.0 * p * std::cos(phi);
        values[2] = q + 2.0 * p * std::cos(phi + 2.0943951023931953);
        values[1] = 3.0 * q - values[0] - values[2];
    }
    std::array<float, 3> sizes;
    for (int i = 0; i < 3; ++i)
        sizes[i] = static_cast<float>(2.0 * std::sqrt(std::fmax(values[i], 0.0)));
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

std::string SizesText(const std::array<float, 3>& sizes)
{
    return std::to_string(sizes[0]).substr(0, 5) + " x " + std::to_string(sizes[1]).substr(0, 5) + " x " +
           std::to_string(sizes[2]).substr(0, 5);
}

// The middle of the node's own meshes as a frame draws them, a cross-fade included, in the world.
Vector3 DrawnMiddleWithFade(Actor* actor, GraphNode* node)
{
    const std::vector<Vector3> points = DrawnPointsWithFade(actor, node);
    double x = 0.0, y = 0.0, z = 0.0;
    for (const Vector3& p : points) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

// The height of the lowest point of the node's own meshes as a frame draws them above the actor's
// feet.
float DrawnLowestWithFade(Actor* actor, GraphNode* node)
{
    float lowest = 1e30f;
    for (const Vector3& p : DrawnPointsWithFade(actor, node))
        lowest = std::fmin(lowest, p.y);
    return lowest - actor->GetPosition().y;
}

class SampleSoldierHeldPoses : public soldier_test::SampleSoldierFixture {
protected:
    // A change of stance: what it is called, the pose it starts from, and whether it goes down.
    struct StanceChange {
        const char* what;
        Pose from;
        bool down;
    };
    // Each change of stance on its own.
    static inline const StanceChange kEveryChange[] = {
        {"standing to crouched", {"standing", ACTOR_POSE_STAND}, true},
        {"crouched to prone", {"crouched", ACTOR_POSE_CROUCH}, true},
        {"prone to crouched", {"prone", ACTOR_POSE_PRONE}, false},
        {"crouched to standing", {"crouched", ACTOR_POSE_CROUCH}, false},
    };
    // A stretch of heights or places along his facing.
    struct Reach {
        float lo, hi;
        bool Holds(const Reach& seen) const { return seen.lo >= lo && seen.hi <= hi; }
    };
    // A pose he is held in, and where his drawn legs, torso and head may reach in it: above his feet,
    // and ahead of them along his facing (behind is less than 0).
    struct HeldPose {
        const char* what;
        Pose pose;
        int sideStep;  // 0 none; -1 stepping left, +1 right, at every step
        Reach legsHeight, torsoHeight, headHeight;
        Reach legsAhead, torsoAhead, headAhead;
    };
    // Standing, his torso stands 9 to 15 over his feet and his head 15 to 17.5; kneeling, 4 lower.
    // A side step takes the hip up to 1 along his facing (his legs turn sideways). Lying, he is at
    // most the torso's thickness (2.5) high, his legs behind his feet (the hip), the torso ahead
    // of them (6 long), the head ahead of the torso (2.5 long).
    // clang-format off
    static inline const HeldPose kHeldPoses[] = {
        // The heights of the legs, torso and head, then how far ahead each reaches.
        {"standing", {"standing", ACTOR_POSE_STAND}, 0,
         {-0.05f, 9.5f}, {8.5f, 15.5f}, {14.5f, 18.0f}, {-2.0f, 2.0f}, {-2.0f, 2.0f}, {-1.5f, 1.5f}},
        {"crouched", {"crouched", ACTOR_POSE_CROUCH}, 0,
         {-0.05f, 6.0f}, {4.5f, 11.5f}, {10.5f, 14.0f}, {-3.5f, 3.5f}, {-2.0f, 2.0f}, {-1.5f, 1.5f}},
        {"crouched, stepping left", {"crouched", ACTOR_POSE_CROUCH}, -1,
         {-0.05f, 6.0f}, {4.5f, 11.5f}, {10.5f, 14.0f}, {-3.5f, 3.5f}, {-2.5f, 2.5f}, {-2.0f, 2.0f}},
        {"crouched, stepping right", {"crouched", ACTOR_POSE_CROUCH}, 1,
         {-0.05f, 6.0f}, {4.5f, 11.5f}, {10.5f, 14.0f}, {-3.5f, 3.5f}, {-2.5f, 2.5f}, {-2.0f, 2.0f}},
        {"prone", {"prone", ACTOR_POSE_PRONE}, 0,
         {-0.05f, 2.5f}, {-0.05f, 3.0f}, {-0.05f, 3.0f}, {-9.5f, 0.5f}, {-0.5f, 6.5f}, {5.5f, 9.0f}},
    };
    // clang-format on
    // A new soldier held in the pose, settled: down to it, then on past the cross-fade into its own
    // animations (stepping sideways at every step all the while, when the row steps).
    void HoldPose(const HeldPose& row)
    {
        Renew();
        m_soldier->SetHeading(2.7f);
        ASSERT_NO_FATAL_FAILURE(GoDownTo(row.pose));
        if (row.sideStep == 0) {
            Step(GRAPH_NODE_BLEND_MS + 100);
            return;
        }
        for (u32_t held = 0; held <= GRAPH_NODE_BLEND_MS + 100; held += 50) {
            row.sideStep < 0 ? m_soldier->StrafeLeft() : m_soldier->StrafeRight();
            Step(50);
        }
    }
    // A change of stance as frames draw him, from the old pose settled until the new one has settled
    // (through the cross-fade after the change).
    struct PlayedChange {
        std::vector<Vector3> torso;  // his torso's drawn middle before the change, at each step, then the fade's
        std::vector<float> above;    // the same, its height above his feet
        size_t changeEnd = 0;        // the step the change ended at
        float legsLowest = 1e30f;    // the lowest point of his drawn legs above his feet, over every step
        int legsLowestStep = -1;
        // The boxes of his legs, torso and head as the old pose holds them, and the one drawn farthest
        // from its held sizes over every step: its largest size change over the held size.
        std::vector<std::array<float, 3>> heldSizes;
        float worstShape = 0.0f;
        std::string worstShapeSeen;
    };
    void PlayChange(const StanceChange& change, u32_t ms, PlayedChange* played)
    {
        Renew();
        m_soldier->SetHeading(2.7f);
        ASSERT_NO_FATAL_FAILURE(GoDownTo(change.from));
        GraphNode* legs = ActorBodyNode(m_soldier);
        GraphNode* torso = ActorTorsoNode(m_soldier);
        const struct {
            const char* name;
            GraphNode* node;
        } parts[] = {{"legs", legs}, {"torso", torso}, {"head", ActorHeadNode(m_soldier)}};
        const auto read = [&](int step) {
            const float low = DrawnLowestWithFade(m_soldier, legs);
            if (low < played->legsLowest) {
                played->legsLowest = low;
                played->legsLowestStep = step;
            }
            size_t box = 0;
            for (const auto& part : parts) {
                const std::vector<std::vector<Vector3>> boxes = DrawnBoxesWithFade(m_soldier, part.node);
                for (size_t i = 0; i < boxes.size(); ++i, ++box) {
                    const std::array<float, 3> sizes = SizesOf(boxes[i]);
                    if (step < 0)
                        played->heldSizes.push_back(sizes);
                    if (box >= played->heldSizes.size()) {
                        played->worstShape = 1e30f;
                        played->worstShapeSeen = "at step " + std::to_string(step) + " his " + part.name +
                                                 " are drawn with more boxes than the old pose holds";
                        continue;
                    }
                    const std::array<float, 3>& held = played->heldSizes[box];
                    for (int k = 0; k < 3; ++k) {
                        const float grown = std::fabs(sizes[k] - held[k]) / held[k];
                        if (grown <= played->worstShape)
                            continue;
                        played->worstShape = grown;
                        played->worstShapeSeen = "at step " + std::to_string(step) + " box " + std::to_string(i) +
                                                 " of his " + part.name + " is drawn " + SizesText(sizes) +
                                                 " where the old pose holds it " + SizesText(held);
                    }
                }
            }
            played->torso.push_back(DrawnMiddleWithFade(m_soldier, torso));
            played->above.push_back(played->torso.back().y - m_soldier->GetPosition().y);
        };
        read(-1);
        ASSERT_TRUE(change.down ? m_soldier->PoseDown() : m_soldier->PoseUp());
        int step = 0;
        for (; step < 2000 / static_cast<int>(ms) && m_soldier->poseChanging; ++step) {
            Step(ms);
            read(step);
        }
        ASSERT_FALSE(m_soldier->poseChanging) << "the change did not end within 2 s";
        played->changeEnd = played->torso.size() - 1;
        for (u32_t faded = 0; faded <= GRAPH_NODE_BLEND_MS + 2 * ms; faded += ms) {
            Step(ms);
            read(step++);
        }
    }
    // Plays each change of stance on its own at 20, 50 and 100 ms frames, each under a trace that
    // names it, and hands it to the check: check(change, what, played). A fatal failure ends the test.
    template <typename Check>
    void ForEachPlayedChange(Check check)
    {
        const u32_t frameTimes[] = {20, 50, 100};
        for (const auto& change : kEveryChange) {
            for (u32_t ms : frameTimes) {
                const std::string what = std::string(change.what) + " at " + std::to_string(ms) + " ms frames";
                SCOPED_TRACE(what);
                PlayedChange played;
                ASSERT_NO_FATAL_FAILURE(PlayChange(change, ms, &played));
                check(change, what, played);
                if (HasFatalFailure())
                    return;
            }
        }
    }
};

TEST_F(SampleSoldierHeldPoses, AimingPointsTheDrawnBarrelAlongThePitchOfHisLook)
{
    const Pose poses[] = {{"standing", ACTOR_POSE_STAND}, {"crouched", ACTOR_POSE_CROUCH}, {"prone", ACTOR_POSE_PRONE}};
    // A positive pitch looks down. The first of a pose is also read inside the 0.3 s cross-fade from
    // the lowered weapon, 250 ms after the raise: the fade must swing the rifle towards the aim's
    // frame, not towards the first (straight up).
    const float pitches[] = {0.0f, -0.6f, 0.6f};
    constexpr int kInsideTheFadeStep = 5;
    const float heading = 2.7f;
    for (const Pose& pose : poses) {
        ASSERT_NO_FATAL_FAILURE(GoDownTo(pose));
        m_soldier->SetHeading(heading);
        for (float pitch : pitches) {
            const std::string what = std::string(pose.name) + ", aiming at pitch " + std::to_string(pitch);
            const float wanted = -pitch * kDegreesPerRadian;
            const auto readBarrel = [&](const std::string& when) {
                drawn_rifle::Rifle rifle;
                ASSERT_TRUE(drawn_rifle::Of(m_soldier, &rifle)) << what;
                const Vector3 barrel = rifle.Barrel();
                const float across = std::hypot(barrel.x, barrel.z);
                const float drawn = std::atan2(barrel.y, across) * kDegreesPerRadian;
                EXPECT_LT(std::fabs(drawn - wanted), 10.0f)
                    << what << when << ": the drawn barrel rises " << drawn << " degrees, wanted " << wanted
                    << " (the aim's, within 10)";
                // Still along his heading: the pitch turns the rifle in the plane he faces.
                const float facing = (barrel.x * -std::sin(heading) + barrel.z * -std::cos(heading)) / across;
                EXPECT_GT(facing, std::cos(10.0f / kDegreesPerRadian))
                    << what << when << ": the drawn barrel points off his heading";
            };
            // He looks first, then raises the weapon and aims as a soldier firing single shots does:
            // every other frame for half a second, longer than the cross-fade to the raised weapon
            // (between his aims the weapon stays raised).
            m_soldier->SetPitch(pitch);
            Step(50);
            for (int step = 0; step < 10; ++step) {
                m_soldier->aiming = step % 2 == 0;
                m_soldier->SetPitch(pitch);
                Step(50);
                if (pitch == pitches[0] && step == kInsideTheFadeStep)
                    readBarrel(", 250 ms after raising the weapon (inside the cross-fade)");
            }
            readBarrel("");
        }
        // The weapon lowered again before the next pose.
        for (int step = 0; step < 60; ++step)
            Step(50);
    }
}

TEST_F(SampleSoldierHeldPoses, WithHisWeaponRaisedWhileTheTorsoChangesHeHoldsItLevel)
{
    // He looks level and raises his weapon every other step, as a soldier firing single shots on
    // the move does (by the aim, or by a raise alone), along each road on which the torso's
    // animation changes in the same step as the aim: crawling 60 units (the crawl's torso), going
    // down from standing to prone and up again (a change of stance, with and without the torso's
    // interphase), and a reload. At no step may the rifle show a frame of one animation read from
    // another (the aim's first frame points straight up): drawn as the frame draws it, it stays
    // near level throughout.
    enum class Road { CrawlForward, CrawlBack, GoDown, GetUp, Reload };
    struct Case {
        const char* what;
        Road road;
        bool Actor::*raise;
    };
    const Case cases[] = {
        {"crawling 60 units, aiming", Road::CrawlForward, &Actor::aiming},
        {"crawling 60 units, raising the weapon", Road::CrawlForward, &Actor::weaponRaiseRequest},
        {"crawling back 60 units, aiming", Road::CrawlBack, &Actor::aiming},
        {"going down to prone, aiming", Road::GoDown, &Actor::aiming},
        {"getting up from prone, aiming", Road::GetUp, &Actor::aiming},
        {"reloading, raising the weapon", Road::Reload, &Actor::weaponRaiseRequest},
    };
    constexpr float kLevelDegrees = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        if (c.road == Road::CrawlForward || c.road == Road::CrawlBack || c.road == Road::GetUp) {
            ASSERT_NO_FATAL_FAILURE(GoDownTo({"prone", ACTOR_POSE_PRONE}));
        }
        m_soldier->SetHeading(2.7f);
        const Vector3 start = m_soldier->GetPosition();
        float worst = 0.0f;
        int worstStep = -1;
        int step = 0;
        for (; step < 200; ++step) {
            const Vector3 at = m_soldier->GetPosition();
            const bool crawl = c.road == Road::CrawlForward || c.road == Road::CrawlBack;
            if (crawl && std::hypot(at.x - start.x, at.z - start.z) >= 60.0f)
                break;
            if (!crawl && step >= 40)
                break;
            if (c.road == Road::CrawlForward)
                m_soldier->MoveForward();
            else if (c.road == Road::CrawlBack)
                m_soldier->MoveBackward();
            else if (c.road == Road::GoDown && step % 10 == 2)
                m_soldier->PoseDown();
            else if (c.road == Road::GetUp && step % 10 == 2)
                m_soldier->PoseUp();
            else if (c.road == Road::Reload && step == 4) {
                m_soldier->WeaponInHand()->currentWeapon->roundsInGun = 0;  // a spent magazine
                m_soldier->StartReload();
                ASSERT_TRUE(m_soldier->reloading) << "he did not begin to reload";
            }
            m_soldier->*c.raise = step % 2 == 0;
            m_soldier->SetPitch(0.0f);
            Step(50);
            drawn_rifle::Rifle rifle;
            ASSERT_TRUE(drawn_rifle::Of(m_soldier, &rifle)) << "step " << step;
            const Vector3 barrel = rifle.Barrel();
            const float rise = std::atan2(barrel.y, std::hypot(barrel.x, barrel.z)) * kDegreesPerRadian;
            if (std::fabs(rise) > std::fabs(worst)) {
                worst = rise;
                worstStep = step;
            }
        }
        ASSERT_LT(step, 200) << "he did not crawl 60 units";
        if (c.road == Road::GoDown) {
            EXPECT_EQ(m_soldier->pose, ACTOR_POSE_PRONE) << "he did not go down to prone";
        } else if (c.road == Road::GetUp) {
            EXPECT_EQ(m_soldier->pose, ACTOR_POSE_STAND) << "he did not get up";
        }
        EXPECT_LT(std::fabs(worst), kLevelDegrees)
            << c.what << ": at step " << worstStep << " his drawn barrel rises " << worst << " degrees (wanted within "
            << kLevelDegrees << " of level at every step)";
    }
}

TEST_F(SampleSoldierHeldPoses, InTheMiddleOfAChangeOfStanceHisTorsoBendsWithHisLegs)
{
    // Going down from crouched to prone and up again, the torso has an animation of its own for the
    // change, made to go with the legs': read in the middle of the change, at each step, the torso
    // shows the frame of it the legs show of theirs, at every frame time. Left at the frame of the
    // torso's animation before, it would stand crouched on legs already lying (or lie on legs
    // already kneeling).
    const StanceChange changes[] = {
        {"going down from crouched to prone", {"crouched", ACTOR_POSE_CROUCH}, true},
        {"getting up from prone to crouched", {"prone", ACTOR_POSE_PRONE}, false},
    };
    const u32_t frameTimes[] = {20, 50, 100};
    for (const auto& change : changes) {
        for (u32_t ms : frameTimes) {
            const std::string what = std::string(change.what) + " at " + std::to_string(ms) + " ms frames";
            SCOPED_TRACE(what);
            Renew();
            m_soldier->SetHeading(2.7f);
            ASSERT_NO_FATAL_FAILURE(GoDownTo(change.from));
            GraphNode* legs = ActorBodyNode(m_soldier);
            GraphNode* torso = ActorTorsoNode(m_soldier);
            const AnimMesh* torsoBefore = torso->GetAnimMesh();
            ASSERT_TRUE(change.down ? m_soldier->PoseDown() : m_soldier->PoseUp());
            int read = 0;
            for (int step = 0; step < 2000 / static_cast<int>(ms) && m_soldier->poseChanging; ++step) {
                Step(ms);
                if (!m_soldier->poseChanging)
                    break;
                const AnimMesh* shown = torso->GetAnimMesh();
                ASSERT_NE(shown, torsoBefore) << what << ": at step " << step << " his torso shows no change";
                const float frame = legs->GetFrame();
                if (frame < 1.0f || frame > static_cast<float>(shown->frames_c) - 2.0f)
                    continue;  // the change's first and last frames: the middle only
                ++read;
                const float feet = m_soldier->GetPosition().y;
                const Vector3 drawn = DrawnMiddle(torso), wanted = MiddleAt(torso, frame);
                const float off = std::hypot(drawn.x - wanted.x, drawn.y - wanted.y, drawn.z - wanted.z);
                EXPECT_LT(off, 0.1f) << what << ": at step " << step << ", his legs at frame " << frame
                                     << " of the change, his torso's middle stands " << drawn.y - feet
                                     << " above his feet, " << off << " from where that frame of the torso's"
                                     << " change has it (" << wanted.y - feet << " above his feet)";
            }
            EXPECT_FALSE(m_soldier->poseChanging) << what << ": the change did not end within 2 s";
            EXPECT_GT(read, 0) << what << ": no step fell in the middle of the change";
        }
    }
}

TEST_F(SampleSoldierHeldPoses, EveryChangeOfStanceTakesHisTorsoOneWayIntoTheNewPose)
{
    // Each change of stance on its own, from the old pose settled until the new one has settled
    // (through the cross-fade after the change): at every step his torso's drawn middle stands no
    // farther from where the new pose holds it than at the step before. A change played the wrong
    // way round jumps most of the way and sinks back; a change whose end shows its first frame goes
    // down (or up) a second time in the fade from there.
    // Height steps smaller than this are the rounding of the frames' blend, not a move.
    constexpr float kStill = 0.02f;
    ForEachPlayedChange([&](const StanceChange& change, const std::string& what, const PlayedChange& played) {
        const std::vector<float>& heights = played.above;
        const size_t changeEnd = played.changeEnd;
        const float target = heights.back();
        std::string seen;
        for (size_t i = 0; i < heights.size(); ++i)
            seen += (i ? (i == changeEnd + 1 ? " | " : " ") : "") + std::to_string(heights[i]).substr(0, 5);
        ASSERT_GT(change.down ? heights.front() - target : target - heights.front(), 1.0f)
            << what << ": his torso went from " << heights.front() << " to " << target << " above his feet: " << seen;
        for (size_t i = 1; i < heights.size(); ++i) {
            const float before = std::fabs(heights[i - 1] - target), after = std::fabs(heights[i] - target);
            if (after <= before + kStill)
                continue;
            ADD_FAILURE() << what << ": at step " << i - 1 << (i > changeEnd ? " (after the change's end)" : "")
                          << " his torso's middle went from " << heights[i - 1] << " to " << heights[i]
                          << " above his feet, away from the new pose's " << target
                          << " (wanted every step towards it); heights step by step, the change | the fade: " << seen;
            break;  // the first step away tells
        }
    });
}

TEST_F(SampleSoldierHeldPoses, EveryChangeOfStanceKeepsHisLegsOnTheGroundAndEndsInTheNewPoseByEvenSteps)
{
    // Each change of stance on its own, from the old pose settled until the new one has settled
    // (through the cross-fade after the change), as a frame draws him:
    // - his legs stay on the ground: their lowest point never sinks under his feet (legs moved
    //   down whole with the hip go into the land);
    // - his torso goes from where the old pose holds it by even steps: no step of the change is
    //   much larger than the others (a change that starts from a frame away from the old pose
    //   jumps at its first step);
    // - where the change ends his torso stands where the new pose holds it (a change whose motion
    //   ends at another frame leaves the rest to slide in over the cross-fade).
    // The rounding of the turned boxes' corners.
    constexpr float kUnderTheGround = 0.01f;
    // A step of the change at most this many times the middle one.
    constexpr float kEvenSteps = 1.5f;
    constexpr float kWhereTheNewPoseHoldsHim = 0.1f;
    ForEachPlayedChange([&](const StanceChange&, const std::string& what, const PlayedChange& played) {
        const float lowest = played.legsLowest;
        const int lowestStep = played.legsLowestStep;
        const Vector3 ended = played.torso[played.changeEnd], settled = played.torso.back();
        std::vector<float> steps;
        std::string seen = std::to_string(played.above.front()).substr(0, 5);
        for (size_t i = 1; i <= played.changeEnd; ++i) {
            steps.push_back(std::fabs(played.above[i] - played.above[i - 1]));
            seen += " " + std::to_string(played.above[i]).substr(0, 5);
        }
        EXPECT_GT(lowest, -kUnderTheGround)
            << what << ": at step " << lowestStep << " the lowest point of his legs is " << -lowest
            << " under his feet (wanted on or above the ground, within " << kUnderTheGround << ")";
        ASSERT_GE(steps.size(), 2u) << what << ": the change took one step";
        std::vector<float> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        const float middle = sorted[sorted.size() / 2];
        const size_t largest = static_cast<size_t>(std::max_element(steps.begin(), steps.end()) - steps.begin());
        EXPECT_LE(steps[largest], kEvenSteps * middle)
            << what << ": at step " << largest << " his torso moves " << steps[largest]
            << " where the middle step of the change is " << middle << " (wanted at most " << kEvenSteps
            << " times it); his torso above his feet step by step: " << seen;
        const float off = std::hypot(ended.x - settled.x, ended.y - settled.y, ended.z - settled.z);
        EXPECT_LT(off, kWhereTheNewPoseHoldsHim)
            << what << ": where the change ends his torso's middle stands " << played.above[played.changeEnd]
            << " above his feet, " << off << " from where the new pose holds it (" << played.above.back()
            << " above his feet)";
    });
}

TEST_F(SampleSoldierHeldPoses, NoFrameOfAChangeOfStanceOrItsFadeDrawsABoxOutOfItsShape)
{
    // Each change of stance on its own, through the cross-fade after it, as a frame draws him: every
    // box of his legs, torso and head keeps the sizes the old pose holds it at. Frames between two
    // stored ones blend the corners of a turning box and shrink it a little (a few hundredths for
    // the largest turn of a step); a box blended into one laid with other sides is drawn flat.
    constexpr float kSameShape = 0.05f;
    ForEachPlayedChange([&](const StanceChange&, const std::string& what, const PlayedChange& played) {
        EXPECT_LT(played.worstShape, kSameShape)
            << what << ": " << played.worstShapeSeen << " (wanted each size within " << kSameShape * 100.0f
            << "% of the held one; the change ended at step " << played.changeEnd - 1 << ")";
    });
}

TEST_F(SampleSoldierHeldPoses, HeldInEachPoseHisLegsFoldAtTheKneesAndHisTorsoAndHeadLieWhereThePoseHasThem)
{
    // Held in each pose, settled: his legs are the same pieces, each as long as standing (a leg
    // folds at the knee; it does not shrink to a shorter box), and their lowest point lies on the
    // ground (neither in the land nor over it); his legs, torso and head lie where the pose has them.
    // Kneeling, the torso stands on the hip 5 over the ground, also stepping sideways; lying, he lies
    // at full length: the torso ahead of the hip (not over his legs), the head ahead of it, the legs
    // behind.
    constexpr float kSameLength = 0.05f;
    constexpr float kOnTheGround = 0.05f;
    std::vector<float> standing;
    for (const HeldPose& row : kHeldPoses) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(HoldPose(row));
        GraphNode* legs = ActorBodyNode(m_soldier);
        std::vector<float> spans;
        for (const std::vector<Vector3>& box : DrawnBoxesWithFade(m_soldier, legs))
            spans.push_back(Span(box));
        if (standing.empty())
            standing = spans;
        ASSERT_EQ(spans.size(), standing.size())
            << "his legs are " << spans.size() << " pieces " << row.what << ", " << standing.size() << " standing";
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i], standing[i], kSameLength) << "piece " << i << " of his legs spans " << spans[i] << " "
                                                            << row.what << " where standing it spans " << standing[i];
        }
        const float lowest = DrawnLowestWithFade(m_soldier, legs);
        EXPECT_NEAR(lowest, 0.0f, kOnTheGround)
            << "the lowest point of his legs stands " << lowest << " above his feet " << row.what;
        const Vector3 feet = m_soldier->GetPosition();
        const float heading = m_soldier->GetHeading();
        const struct {
            const char* name;
            GraphNode* node;
            Reach height, ahead;
        } parts[] = {{"legs", legs, row.legsHeight, row.legsAhead},
                     {"torso", ActorTorsoNode(m_soldier), row.torsoHeight, row.torsoAhead},
                     {"head", ActorHeadNode(m_soldier), row.headHeight, row.headAhead}};
        for (const auto& part : parts) {
            Reach height{1e30f, -1e30f}, ahead{1e30f, -1e30f};
            for (const Vector3& p : DrawnPointsWithFade(m_soldier, part.node)) {
                const float up = p.y - feet.y;
                const float along = (p.x - feet.x) * -std::sin(heading) + (p.z - feet.z) * -std::cos(heading);
                height = {std::fmin(height.lo, up), std::fmax(height.hi, up)};
                ahead = {std::fmin(ahead.lo, along), std::fmax(ahead.hi, along)};
            }
            EXPECT_TRUE(part.height.Holds(height) && part.ahead.Holds(ahead))
                << row.what << ": his " << part.name << " reach from " << height.lo << " to " << height.hi
                << " above his feet and from " << ahead.lo << " to " << ahead.hi << " ahead of them along his facing"
                << " (wanted within " << part.height.lo << " to " << part.height.hi << " above and " << part.ahead.lo
                << " to " << part.ahead.hi << " ahead)";
        }
    }
}

TEST_F(SampleSoldierHeldPoses, EveryLegsAnimationOfHisClassKeepsEachPieceOfHisLegsAtItsSize)
{
    // Every legs animation of his class (each pose's moves, the changes of stance, the deaths and the
    // seat), in every stored frame: his legs are the pieces of the standing idle, each of the sizes
    // it has there. A leg bends at the knee; no animation draws it shorter.
    constexpr float kSameSize = 0.05f;
    const ActorClassInfo* info = m_soldier->classInfo;
    ASSERT_FALSE(info->legsGroups.empty());
    const u8_t idle = info->legsNames[LEGS_IDLE * ACTOR_POSES + ACTOR_POSE_STAND];
    ASSERT_LT(idle, info->legsGroups[0].entries.size()) << "no standing idle";
    const AnimMesh* standing = info->legsGroups[0].entries[idle].animations[0];
    ASSERT_NE(standing, nullptr);
    // The box meshes of a stored frame, their sizes in order (the dummies left out).
    const auto piecesOf = [](const AnimMesh* mesh, u32_t frame) {
        std::vector<std::array<float, 3>> pieces;
        for (u32_t i = 0; i < mesh->frames[frame].meshes_c; ++i) {
            const AnimVertexData* vertices = mesh->GetMeshVertices(frame, i);
            if (vertices->count < 4)
                continue;  // a dummy
            std::vector<Vector3> corners;
            for (u32_t v = 0; v < vertices->count; ++v)
                corners.push_back(vertices->Position(v));
            pieces.push_back(SizesOf(corners));
        }
        return pieces;
    };
    const std::vector<std::array<float, 3>> held = piecesOf(standing, 0);
    ASSERT_EQ(held.size(), 2u) << "his standing legs are not an upper and a lower leg";
    std::vector<const AnimMesh*> meshes;
    const auto add = [&](const AnimMesh* mesh) {
        if (mesh && std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
            meshes.push_back(mesh);
    };
    for (const AnimGroup& group : info->legsGroups)
        for (const AnimEntry& entry : group.entries)
            for (u16_t slot = 0; slot < entry.animationCount && slot < MAX_ANIM_ALIASES; ++slot)
                add(entry.animations[slot]);
    for (const DeathGroup& group : info->deathGroups)
        for (const DeathAnim& death : group.anims)
            add(death.legs);
    for (const DriveGroup& group : info->driveGroups)
        for (const DriveAnim& seated : group.anims)
            add(seated.legs);
    EXPECT_GT(meshes.size(), 15u) << "fewer legs animations than his class plays";
    for (const AnimMesh* mesh : meshes) {
        // The first piece of the animation out of its size tells.
        bool sized = true;
        for (u32_t frame = 0; frame < mesh->frames_c && sized; ++frame) {
            const std::vector<std::array<float, 3>> pieces = piecesOf(mesh, frame);
            ASSERT_EQ(pieces.size(), held.size())
                << mesh->name.Text() << ", frame " << frame << ": his legs are " << pieces.size() << " pieces";
            for (size_t i = 0; i < pieces.size() && sized; ++i) {
                float off = 0.0f;
                for (int k = 0; k < 3; ++k)
                    off = std::fmax(off, std::fabs(pieces[i][k] - held[i][k]));
                sized = off < kSameSize;
                EXPECT_TRUE(sized) << mesh->name.Text() << ", frame " << frame << ": piece " << i << " of his legs is "
                                   << SizesText(pieces[i]) << " where standing it is " << SizesText(held[i]);
            }
        }
    }
}

TEST_F(SampleSoldierHeldPoses, HeldInEachPoseHisAimPointsAndTraceBoxAreWhereHisBodyIsDrawn)
{
    // Held in each pose, settled: the point he is aimed at lies in his drawn torso and the point he
    // looks from in his drawn head (a round sent at one that misses the body flies past him), and the
    // box that traces meet him by holds his whole drawn body.
    constexpr float kInside = 0.25f;
    constexpr float kInTheBox = 0.05f;
    for (const HeldPose& row : kHeldPoses) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(HoldPose(row));
        float bounds[6];
        m_soldier->GetGeometryBounds(bounds);
        const struct {
            const char* name;
            GraphNode* node;
            s32_t aim;  // the aim point that lies in it, 0 for none
        } parts[] = {{"legs", ActorBodyNode(m_soldier), 0},
                     {"torso", ActorTorsoNode(m_soldier), ACTOR_AIM_BODY},
                     {"head", ActorHeadNode(m_soldier), ACTOR_AIM_EYE}};
        for (const auto& part : parts) {
            const std::vector<Vector3> points = DrawnPointsWithFade(m_soldier, part.node);
            ASSERT_FALSE(points.empty()) << part.name;
            float drawn[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
            float outside = 0.0f;
            for (const Vector3& p : points) {
                const float c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    drawn[k] = std::fmin(drawn[k], c[k]);
                    drawn[k + 3] = std::fmax(drawn[k + 3], c[k]);
                    outside = std::fmax(outside, std::fmax(bounds[k] - c[k], c[k] - bounds[k + 3]));
                }
            }
            const Vector3 feet = m_soldier->GetPosition();
            EXPECT_LT(outside, kInTheBox)
                << row.what << ": his drawn " << part.name << " reach " << outside << " out of his trace box ("
                << bounds[0] - feet.x << ".." << bounds[3] - feet.x << ", " << bounds[1] - feet.y << ".."
                << bounds[4] - feet.y << ", " << bounds[2] - feet.z << ".." << bounds[5] - feet.z << " about his feet)";
            if (!part.aim)
                continue;
            Vector3 aim;
            m_soldier->GetAimPoint(&aim, part.aim);
            const float c[3] = {aim.x, aim.y, aim.z};
            bool inside = true;
            for (int k = 0; k < 3; ++k)
                inside = inside && c[k] >= drawn[k] - kInside && c[k] <= drawn[k + 3] + kInside;
            EXPECT_TRUE(inside) << row.what << ": his " << (part.aim == ACTOR_AIM_BODY ? "body" : "eye")
                                << " aim point stands at (" << aim.x - feet.x << ", " << aim.y - feet.y << ", "
                                << aim.z - feet.z << ") from his feet, out of his drawn " << part.name << " ("
                                << drawn[0] - feet.x << ".." << drawn[3] - feet.x << ", " << drawn[1] - feet.y << ".."
                                << drawn[4] - feet.y << ", " << drawn[2] - feet.z << ".." << drawn[5] - feet.z << ")";
        }
    }
}

TEST_F(SampleSoldierHeldPoses, WalkingBackwardHisLegsPlayTheWalkBackwards)
{
    // Walking backward plays the walk's frames the other way round: the legs' drawn middle moves up
    // or down the other way from walking forward. Counted over the steps of a second's walk after
    // the cross-fade into it: most steps go the walk's way, a few cross the cycle's wrap.
    const u32_t frameTimes[] = {20, 50, 100};
    for (u32_t ms : frameTimes) {
        // Steps up less steps down.
        const auto risesLessFalls = [&](bool backward) {
            Renew();
            m_soldier->SetHeading(2.7f);
            GraphNode* legs = ActorBodyNode(m_soldier);
            const auto height = [&] { return DrawnMiddleWithFade(m_soldier, legs).y - m_soldier->GetPosition().y; };
            int balance = 0;
            float last = 0.0f;
            for (u32_t walked = 0; walked < 1500; walked += ms) {
                backward ? m_soldier->MoveBackward() : m_soldier->MoveForward();
                Step(ms);
                const float now = height();
                if (walked > 500 && now != last)
                    balance += now > last ? 1 : -1;
                last = now;
            }
            return balance;
        };
        const int forward = risesLessFalls(false);
        const int backward = risesLessFalls(true);
        ASSERT_NE(forward, 0) << ms << " ms frames: walking forward his legs' middle goes up as often as down";
        EXPECT_LT(forward * backward, 0) << ms << " ms frames: walking forward his legs' middle goes up " << forward
                                         << " steps more than down, walking backward " << backward
                                         << " (wanted the other way round: the walk's"
                                         << " frames backwards)";
    }
}

TEST_F(SampleSoldierHeldPoses, KilledAtAnyFrameTimeHeLiesAsHisDeathEnds)
{
    // Each death of his class, by the pose he dies in and where the hit came from (the angle of
    // die: 0 to 180 degrees from the front). A hit from the front throws him on his back, one from
    // behind on his face; the others may fall either way.
    struct Death {
        const char* what;
        Pose pose;
        s32_t set;
        float angle;
        float side;  // +1: he lies ahead of where he stood, -1: behind, 0: either
    };
    const Death deaths[] = {
        {"shot from the front, standing", {"standing", ACTOR_POSE_STAND}, 0, 1.0f, -1.0f},
        {"shot from behind, standing", {"standing", ACTOR_POSE_STAND}, 0, 4.0f, 1.0f},
        {"shot, crouched", {"crouched", ACTOR_POSE_CROUCH}, 0, 1.0f, 0.0f},
        {"shot, prone", {"prone", ACTOR_POSE_PRONE}, 0, 1.0f, 0.0f},
        {"fallen, standing", {"standing", ACTOR_POSE_STAND}, 1, 0.0f, 0.0f},
    };
    // A lying man is no higher than this above the ground (his torso is 2.5 thick).
    constexpr float kLyingHeight = 3.0f;
    constexpr float kLevelDegrees = 20.0f;
    // The cross-fade from the pose he fell from lasts 0.3 s; the deaths run 0.3 s to 0.7 s.
    const u32_t frameTimes[] = {20, 100, 250};
    const float heading = 2.7f;
    for (const Death& death : deaths) {
        for (u32_t ms : frameTimes) {
            const std::string what = std::string(death.what) + ", killed at " + std::to_string(ms) + " ms frames";
            SCOPED_TRACE(what);
            Renew();
            m_soldier->SetHeading(heading);
            ASSERT_NO_FATAL_FAILURE(GoDownTo(death.pose));
            for (int step = 0; step < 10; ++step)
                Step(ms);
            const Vector3 stood = m_soldier->GetPosition();
            m_soldier->die(death.set, death.angle);
            for (u32_t elapsed = 0; elapsed < 2000; elapsed += ms)
                Step(ms);
            ASSERT_TRUE(m_soldier->deathDone);
            const Heights legs = HeightsOf(m_soldier, ActorBodyNode(m_soldier));
            const Heights torso = HeightsOf(m_soldier, ActorTorsoNode(m_soldier));
            EXPECT_NEAR(legs.drawn, legs.last, 0.1f)
                << what << ": his legs' middle stands " << legs.drawn
                << " above the ground; the death's last frame lays it at " << legs.last;
            EXPECT_NEAR(torso.drawn, torso.last, 0.1f)
                << what << ": his torso's middle stands " << torso.drawn
                << " above the ground; the death's last frame lays it at " << torso.last;
            const struct {
                const char* name;
                GraphNode* node;
            } parts[] = {{"legs", ActorBodyNode(m_soldier)},
                         {"torso", ActorTorsoNode(m_soldier)},
                         {"head", ActorHeadNode(m_soldier)}};
            for (const auto& named : parts) {
                ASSERT_TRUE(named.node && named.node->GetAnimMesh()) << named.name;
                const Part part = PartOf(m_soldier, named.node);
                EXPECT_LT(part.rise, kLevelDegrees)
                    << what << ": the long axis of his " << named.name << " rises " << part.rise
                    << " degrees from level (wanted under " << kLevelDegrees << ": lying)";
                EXPECT_LT(part.top, kLyingHeight) << what << ": the top of his " << named.name << " stands " << part.top
                                                  << " above the ground (a lying man, under " << kLyingHeight << ")";
                EXPECT_GT(part.bottom, -1.0f) << what << ": the bottom of his " << named.name << " lies "
                                              << -part.bottom << " below the ground (wanted on it, under 1)";
            }
            if (death.side != 0.0f) {
                // Where his torso lies from where he stood, along the way he faced.
                const Vector3 middle = PartOf(m_soldier, ActorTorsoNode(m_soldier)).middle;
                const float ahead =
                    (middle.x - stood.x) * -std::sin(heading) + (middle.z - stood.z) * -std::cos(heading);
                EXPECT_GT(ahead * death.side, 5.0f)
                    << what << ": his torso lies " << ahead << " ahead of where he stood (wanted "
                    << (death.side > 0.0f ? "ahead" : "behind") << " by more than 5)";
            }
        }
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
