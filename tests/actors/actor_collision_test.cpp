// Soldiers of the sample class pushing each other apart: the body's sphere test walks the node tree
// of the actor's meshes, and the collision push-out moves one soldier out of the other.
#include <gtest/gtest.h>

#include <cmath>

#include "core/frame_view.h"
#include "tests/actors/actor_motion_support.h"
#include "tests/actors/actor_test_support.h"
#include "actors/actor_motion.h"
#include "actors/anim_name_tables.h"
#include "game/game_state.h"
#include "map/octree/octree.h"
#include "map/registry/world_registry.h"
#include "world/objects/dynamic_object.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

class ActorCollision : public actor_test::ClassFixture {
protected:
    void SetUp() override
    {
        ClassFixture::SetUp();
        // The push-out finds the other bodies through the object grid of a map.
        OctreeCreateRoot({-500, -500, -500}, {500, 500, 500});
        m_info = Load("soldier", "default");
        ASSERT_NE(m_info, nullptr);
        // The idle legs and the torso's pose of each pose: standing, crouched, prone.
        for (int pose = 0; pose < ACTOR_POSES; ++pose) {
            const u8_t legsCell = m_info->legsNames[LEGS_IDLE * ACTOR_POSES + pose];
            const u8_t torsoCell = m_info->torsoNames[TORSO_POSE * ACTOR_POSES + pose];
            ASSERT_NE(legsCell, ANIM_CELL_NONE) << pose;
            ASSERT_NE(torsoCell, ANIM_CELL_NONE) << pose;
            m_legs[pose] = m_info->legsGroups[0].entries[legsCell].animations[0];
            m_torso[pose] = m_info->torsoGroups[0].entries[torsoCell].animations[0];
            ASSERT_NE(m_legs[pose], nullptr) << pose;
            ASSERT_NE(m_torso[pose], nullptr) << pose;
        }
    }

    void TearDown() override
    {
        OctreeDestroy();
        ClassFixture::TearDown();
    }

    // A walking soldier of the class with its legs and torso meshes of the pose, at the point.
    Actor* Soldier(const Vector3& at, int pose = ACTOR_POSE_STAND)
    {
        Actor* actor = new Actor();
        actor->classInfo = m_info;
        // The torso stands on the legs, as an actor's definition links them.
        actor_test::AttachSoldierBody(actor, m_legs[pose], m_torso[pose], true);
        actor->pose = pose;
        actor->SetPosition(at);
        actor->shownMode = ACTOR_MOVE_WALK;
        return actor;
    }

    ActorClassInfo* m_info = nullptr;
    AnimMesh* m_legs[ACTOR_POSES] = {};
    AnimMesh* m_torso[ACTOR_POSES] = {};
};

float Apart(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(ActorCollision, TheBodyPushesASphereOutOfItsMeshes)
{
    Actor* soldier = Soldier({0, 0, 0});
    // A sphere beside the torso is pushed out of its side, one beside the upper legs out of theirs
    // (kept out of reach of their other faces' edges: each face pushes in turn), one above the legs
    // in the torso is lifted off the top of the legs; one far off is left alone and copied to the
    // output.
    struct Case {
        const char* name;
        Vector3 centre, pushed;
    };
    const Case cases[] = {
        {"beside the torso", {5, 13, 0}, {7, 13, 0}},
        {"beside the upper legs", {6.4f, 6.75f, 0}, {6.5f, 6.75f, 0}},
        {"in the torso", {0, 13, 0}, {0, 13.5f, 0}},
    };
    Vector3 out = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(soldier->SphereCollision(c.centre, 4.5f, &out));
        EXPECT_NEAR(out.x, c.pushed.x, 1e-3f);
        EXPECT_NEAR(out.y, c.pushed.y, 1e-3f);
        EXPECT_NEAR(out.z, c.pushed.z, 1e-3f);
    }
    EXPECT_FALSE(soldier->SphereCollision({60, 13, 0}, 4.5f, &out));
    EXPECT_EQ(out.x, 60.0f);
    EXPECT_EQ(out.y, 13.0f);
    EXPECT_EQ(out.z, 0.0f);
    // A body without nodes below its root has nothing to touch.
    Actor bare;
    EXPECT_FALSE(bare.SphereCollision({0, 13, 0}, 4.5f, &out));
    EXPECT_EQ(out.x, 0.0f);
    delete soldier;
}

// The first soldier's sphere (radius 4.5, 13 units up: in the torso, which stands 9 to 15 units up
// and 2.5 to either side) is pushed out of the second soldier's body, then the second's out of the
// first's. A sphere that overlaps the other body from outside ends 2.5 + 4.5 = 7 units from it, a
// little more when an edge of the torso's faces pushes it aside (along z as well as x and y).
// Soldiers at one point: the first steps a sphere radius to its right (+x at heading 0), where its
// sphere overlaps the other torso from outside, and is pushed clear to 7 as well.
TEST_F(ActorCollision, SoldiersOverlappingArePushedApart)
{
    motion_test::MotionGuard guard(0.02f, 1000, 1);
    g_frameView.player = nullptr;
    struct Case {
        const char* name;
        float gap;           // the second soldier's distance along x from the first
        bool otherCollides;  // false: the second soldier is a corpse
        float firstX, firstY;
        float secondY = 0.0f;
        bool secondStill = false;  // the second soldier stands still (his own push-out is not run)
        int secondPose = ACTOR_POSE_STAND;
        float firstYWithin = 1e-3f;  // how far the first's height may end from firstY
    };
    const Case cases[] = {
        {"overlapping by 4", 3.0f, true, -4.0f, -1.0f},
        {"overlapping by 2", 5.0f, true, -2.0f, -1.0f},
        {"overlapping by a half", 6.5f, true, -0.5f, -1.0f},
        {"out of reach", 8.0f, true, 0.0f, 0.0f},
        {"far apart", 40.0f, true, 0.0f, 0.0f},
        {"at one point", 0.0f, true, 7.0f, 0.0f},
        {"over a corpse", 3.0f, false, 0.0f, 0.0f},
        // The second soldier, standing still, with his body 9 units lower, below the sphere (as a
        // crouched torso mostly is): his mesh is not met, and the first is held 4.5 off his centre on
        // the ground.
        {"over a body below the sphere", 3.0f, true, -1.5f, 0.0f, -9.0f, true},
        // Bodies whose heights do not meet, both walking: one on the floor 2.5 m below (the first's
        // sphere is clear of the other's head), one 2.5 m above (the other's sphere is clear of the
        // first's head). Neither keeps the other off.
        {"over a body on the floor below", 3.0f, true, 0.0f, 0.0f, -25.0f},
        {"under a body on the floor above", 3.0f, true, 0.0f, 0.0f, 25.0f},
        // Bodies at the first's own level, lying or crouching still: a prone one (5 units high,
        // wholly below the sphere, his mesh not met) and a crouched one (14 high: his head lifts the
        // sphere by up to 3) hold him 4.5 off their centres on the ground.
        {"beside a prone body", 3.0f, true, -1.5f, 0.0f, 0.0f, true, ACTOR_POSE_PRONE},
        {"beside a crouched body", 3.0f, true, -1.5f, 1.5f, 0.0f, true, ACTOR_POSE_CROUCH, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor* first = Soldier({0, 0, 0});
        Actor* second = Soldier({c.gap, c.secondY, 0}, c.secondPose);
        second->isCollidable = c.otherCollides;
        if (c.secondStill)
            second->shownMode = ACTOR_MOVE_IDLE;
        ASSERT_TRUE(DynObjectAdd(first));
        ASSERT_TRUE(DynObjectAdd(second));
        ActorCollide(first);
        ActorCollide(second);
        const Vector3 a = first->GetPosition();
        const Vector3 b = second->GetPosition();
        const bool pushed = c.firstX != 0.0f;
        if (pushed) {
            // Held off by the overlap, up to an edge's slant.
            EXPECT_NEAR(a.x, c.firstX, 0.3f);
            EXPECT_LT(std::fabs(a.z), 3.0f);
        } else {
            EXPECT_EQ(a.x, 0.0f) << "the first soldier was pushed aside";
            EXPECT_EQ(a.z, 0.0f) << "the first soldier was pushed aside";
        }
        // Pushes off the edges also move the sphere up or down a little (-1 marks such a case).
        if (c.firstY >= 0.0f)
            EXPECT_NEAR(a.y, c.firstY, c.firstYWithin);
        else
            EXPECT_NEAR(a.y, 0.0f, 1.5f);
        if (c.gap > 0.0f && c.otherCollides) {
            // The second soldier, now clear of the first, stays.
            EXPECT_EQ(b.x, c.gap) << "the second soldier was pushed aside";
            EXPECT_EQ(b.z, 0.0f) << "the second soldier was pushed aside";
            EXPECT_EQ(b.y, c.secondY);
        }
        // A body whose torso the sphere meets pushes it clear of the torso; any other is kept off.
        const bool torsoMet = c.secondY == 0.0f && c.secondPose == ACTOR_POSE_STAND;
        if (pushed && !torsoMet) {
            EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), 4.5f, 1e-3f) << "not held off the other body";
        } else if (pushed) {
            EXPECT_GE(Apart(a, b), 7.0f - 1e-3f) << "the first sphere is not clear of the other torso";
            EXPECT_LE(Apart(a, b), 7.3f) << "the first soldier was pushed farther than the overlap needs";
        }
        DynObjectRemove(first);
        DynObjectRemove(second);
        delete first;
        delete second;
    }
}

}  // namespace
