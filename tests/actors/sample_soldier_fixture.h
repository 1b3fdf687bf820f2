// The sample soldier as his definition builds him, his rifle in his hands, alone (not in the world's
// tables), for the tests of how he is drawn: his AI with him, the frame time 50 ms, the test clock
// and the generator fixed, and animation steps that stamp his nodes as a drawn frame does and move
// the clock on with them.
#pragma once
#include <gtest/gtest.h>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "platform/test_clock.h"
#include "support/def_apply.h"
#include "tests/actors/actor_motion_support.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "world/nodes/graph_node.h"

namespace soldier_test {

class SampleSoldierFixture : public weapon_test::WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        m_motion = new motion_test::MotionGuard(0.05f, 900000, 1);
        g_frameView.player = nullptr;
        Renew();
    }
    void TearDown() override
    {
        Drop();
        delete m_motion;
        WeaponFixture::TearDown();
    }
    // A new soldier from the definition in place of the one before, his rifle with him.
    void Renew()
    {
        Drop();
        m_soldier = (new AIInterface())->body;
        ApplyDefFile("object\\actors\\soldier.def", m_soldier);
        ASSERT_NE(m_soldier->classInfo, nullptr);
        ASSERT_NE(m_soldier->weapons[0], nullptr);
    }
    void Drop()
    {
        if (m_soldier) {
            m_soldier->DetachAI();
            delete m_soldier;
        }
        m_soldier = nullptr;
    }
    // An animation step of the frame time, his nodes stamped for drawing in the same tick (the
    // cross-fades are read at that stamp, as the frame draws them), then the clock moved on by it.
    void Step(u32_t ms)
    {
        g_frameView.frameTime = static_cast<float>(ms) * 0.001f;
        ActorAnimationStep(m_soldier);
        m_soldier->StampNodeTimes();
        PlatformTestClockAdvance(ms);
    }
    // Steps of 50 ms until the pose's change has ended (two seconds at most), then on through the
    // cross-fade into the pose's own animations: until it has ended, his torso still hangs where the
    // change's animation held it, as it does for that long in the game.
    void Settle()
    {
        for (int step = 0; step < 40 && (step < 2 || m_soldier->poseChanging); ++step)
            Step(50);
        for (u32_t faded = 0; faded <= GRAPH_NODE_BLEND_MS; faded += 50)
            Step(50);
    }

    // A pose of his (an ACTOR_POSE_ value) and its name, for the cases that go through them.
    struct Pose {
        const char* name;
        s32_t pose;
    };
    // Down from the pose he holds to the one given, each change settled.
    void GoDownTo(const Pose& pose)
    {
        while (m_soldier->pose < pose.pose) {
            ASSERT_TRUE(m_soldier->PoseDown()) << pose.name;
            Settle();
        }
        ASSERT_EQ(m_soldier->pose, pose.pose);
    }

    motion_test::MotionGuard* m_motion = nullptr;
    Actor* m_soldier = nullptr;
};

}  // namespace soldier_test
