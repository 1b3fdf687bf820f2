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
//   walking backward plays the walk's frames backwards.
// - Kneeling or lying, his legs fold at the knees, each piece as long as standing, feet on the ground.
// - Killed at 20, 100 or 250 ms a frame, in each of his deaths, he lies as the last frame of his
//   death has him: flat on the ground, the way the hit threw him.
// - At the height of a jump his legs show the jump's last frame at any frame time, and then the
//   landing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_motion.h"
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
    // A change of stance as frames draw him, from the old pose settled until the new one has settled
    // (through the cross-fade after the change).
    struct PlayedChange {
        std::vector<Vector3> torso;  // his torso's drawn middle before the change, at each step, then the fade's
        std::vector<float> above;    // the same, its height above his feet
        size_t changeEnd = 0;        // the step the change ended at
        float legsLowest = 1e30f;    // the lowest point of his drawn legs above his feet, over every step
        int legsLowestStep = -1;
    };
    void PlayChange(const StanceChange& change, u32_t ms, PlayedChange* played)
    {
        Renew();
        m_soldier->SetHeading(2.7f);
        ASSERT_NO_FATAL_FAILURE(GoDownTo(change.from));
        GraphNode* legs = ActorBodyNode(m_soldier);
        GraphNode* torso = ActorTorsoNode(m_soldier);
        const auto read = [&](int step) {
            const float low = DrawnLowestWithFade(m_soldier, legs);
            if (low < played->legsLowest) {
                played->legsLowest = low;
                played->legsLowestStep = step;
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

TEST_F(SampleSoldierHeldPoses, KneelingOrLyingHisLegsFoldAtTheKneesWithTheirFeetOnTheGround)
{
    // Held in each stance, settled: his legs are the same pieces, each as long as standing (a leg
    // folds at the knee; it does not shrink to a shorter box), and their lowest point lies on the
    // ground (neither in the land nor over it).
    constexpr float kSameLength = 0.05f;
    constexpr float kOnTheGround = 0.05f;
    const Pose poses[] = {{"standing", ACTOR_POSE_STAND}, {"crouched", ACTOR_POSE_CROUCH}, {"prone", ACTOR_POSE_PRONE}};
    std::vector<float> standing;
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        Renew();
        m_soldier->SetHeading(2.7f);
        ASSERT_NO_FATAL_FAILURE(GoDownTo(pose));
        Step(GRAPH_NODE_BLEND_MS + 100);
        GraphNode* legs = ActorBodyNode(m_soldier);
        std::vector<float> spans;
        for (const std::vector<Vector3>& box : DrawnBoxesWithFade(m_soldier, legs))
            spans.push_back(Span(box));
        if (standing.empty())
            standing = spans;
        ASSERT_EQ(spans.size(), standing.size())
            << "his legs are " << spans.size() << " pieces " << pose.name << ", " << standing.size() << " standing";
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i], standing[i], kSameLength) << "piece " << i << " of his legs spans " << spans[i] << " "
                                                            << pose.name << " where standing it spans " << standing[i];
        }
        const float lowest = DrawnLowestWithFade(m_soldier, legs);
        EXPECT_NEAR(lowest, 0.0f, kOnTheGround)
            << "the lowest point of his legs stands " << lowest << " above his feet " << pose.name;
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
