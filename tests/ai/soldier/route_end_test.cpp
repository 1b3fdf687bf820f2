// The end of a soldier's route at a steady frame: a step that lands on the route's point, or within
// rounding of it, passes the point, so a walk there and back ends and the mission script's list,
// which waits for each move, goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor_motion.h"
#include "actors/ai_entity.h"
#include "ai/msal/mission_script_runner.h"
#include "ai/script_mission_fixture.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "tests/actors/actor_motion_support.h"

namespace {

// The game's longest frame: below ten frames a second every frame lasts exactly this long.
constexpr float kFrameSeconds = 0.1f;
constexpr DWORD kFrameMs = 100;
// The sample soldier's turning speed, with which he faces his point at once at this frame.
constexpr float kSampleRotationSpeed = 4.0f;
// Frames beyond the walk's own steps: the turns and the frames that take leave of each point.
constexpr int kSpareFrames = 20;
// The list's last command, which runs only after both walks ended.
constexpr s32_t kModeAfterTheWalks = 3;

class RouteEnd : public ScriptMission {
protected:
    void SetUp() override
    {
        ScriptMission::SetUp();
        m_savedFrameTime = g_frameView.frameTime;
        g_frameView.frameTime = kFrameSeconds;
        m_body = Body("S", 0.0f);
        motion_test::AddBodyNodes(m_body);
        auto* envelope = new DOEnvelope("S");
        EnvelopeRegister(envelope);
        envelope->Attach(m_body);
        m_body->envelope = envelope;
        AIEntity* entity = m_body->GetAIEntity();
        entity->configuredRotationSpeed = entity->rotationSpeed = kSampleRotationSpeed;
    }
    void TearDown() override
    {
        g_frameView.frameTime = m_savedFrameTime;
        ScriptMission::TearDown();
    }

    Actor* m_body = nullptr;
    float m_savedFrameTime = 0.0f;
};

// A walk from the origin along a direction, then back. A walk of a whole number of steps ends on its
// point; one of a half step more ends half a step past it, and the walk back is a whole number of
// steps that ends on the start.
struct Walk {
    const char* name;
    float speed;  // units a second
    float steps;
    float dx, dz;  // the direction, of length 1
};

TEST_F(RouteEnd, AWalkThereAndBackEndsAndTheListGoesOn)
{
    const Walk walks[] = {
        {"5 steps of 1.7, landing on the point", 17.0f, 5, 0.8f, -0.6f},
        {"9 steps of 1.7, landing on the point", 17.0f, 9, -0.8f, -0.6f},
        {"4 steps of 1.7, within rounding of the point", 17.0f, 4, 0.6f, 0.8f},
        {"5 steps of 2 to (8, -6), landing on the point", 20.0f, 5, 0.8f, -0.6f},
        {"10 steps of 2 to (-16, -12), landing on the point", 20.0f, 10, -0.8f, -0.6f},
        {"5 steps of 4.4, landing on the point", 44.0f, 5, -0.8f, -0.6f},
        {"4 steps of 4.4, within rounding of the point", 44.0f, 4, 0.8f, -0.6f},
        {"7.5 steps of 1.7, the walk back landing within rounding of the start", 17.0f, 7.5f, -0.8f, -0.6f},
        {"5.5 steps of 2, the walk back landing within rounding of the start", 20.0f, 5.5f, 0.8f, -0.6f},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        const float length = walk.speed * kFrameSeconds * walk.steps;
        const float x = length * walk.dx;
        const float z = length * walk.dz;
        MSALUnloadMission();
        m_body->follower->Reset();
        m_body->SetPosition({0.0f, 0.0f, 0.0f});
        m_body->SetHeading(0.0f);
        m_body->walkSpeed = walk.speed;
        m_body->ai->movementMode = 0;
        // Every digit of the point, so that the script's point is the float computed here.
        char text[192];
        std::snprintf(text, sizeof text,
                      "List L { MoveToPt(0,%.9g,1,%.9g) MoveToPt(0,0,1,0) SetMovementMode(%d) } Members { S }\n", x, z,
                      kModeAfterTheWalks);
        LoadScript(text);
        MSALStartAll();
        MSALRunner* runner = MSALFindList("L")->runners.at(0);

        const int frameLimit = 2 * static_cast<int>(std::ceil(walk.steps)) + kSpareFrames;
        int frames = 0;
        for (; frames < frameLimit && runner->command; ++frames) {
            ActorAiMoveStep(m_body);
            PlatformTestClockAdvance(kFrameMs);
        }
        const Vector3 at = m_body->GetPosition();
        Vector3 goal;
        m_body->follower->GetGoal(&goal);
        EXPECT_EQ(runner->command, nullptr) << "the walk to (" << x << ", " << z << ") and back has not ended after "
                                            << frames << " frames: the soldier stands at (" << at.x << ", " << at.z
                                            << "), his point is (" << goal.x << ", " << goal.z << ")";
        EXPECT_EQ(m_body->ai->movementMode, kModeAfterTheWalks) << "the list did not go on after the walk";
        EXPECT_FALSE(m_body->follower->moving);
        EXPECT_LE(std::hypot(at.x, at.z), walk.speed * kFrameSeconds) << "the walk back ended off the start";
    }
}

}  // namespace
