// The mission's timed events and the events its scripts wait for, across restarts: the game frame on
// the render core's test window drives the timeline on the test clock, the timeline lies in a fresh
// working folder, and the mission's event list holds the one event it fires. Waiters stand for the
// mission script's lists that wait for the event.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/rules/rule_actions.h"
#include "ai/rules/script_events.h"
#include "ai/rules/time_events.h"
#include "core/console/console.h"
#include "core/files/vfs.h"
#include "core/frame_view.h"
#include "game/mission/game_flow.h"
#include "game/mission/game_frame.h"
#include "game/mission/mission_end.h"
#include "game/game_state.h"
#include "game/view/player_view.h"
#include "gui/screens/gui.h"
#include "platform/test_clock.h"
#include "support/render_test_support.h"
#include "support/temp_dir.h"

namespace {

constexpr DWORD kStart = 70000;
constexpr DWORD kFrameMs = 100;

void CountCall(void* target)
{
    ++*static_cast<int*>(target);
}

class RestartTimeline : public render_test::RenderCore {
protected:
    void SetUp() override
    {
        RenderCore::SetUp();
        m_folder = std::make_unique<TempDir>();
        m_folder->Write("mission/outpost/timeline.txt", "TimeEvent { StartTime 20000 Times 1 Event Relief }\n");
        ConStartup();
        m_map = GameCurrentMapName().Text();
        GameCurrentMapName().Assign("outpost");
        PlatformTestClockStart(kStart);
        g_game.frameClock = kStart;
        g_frameView.gameTime = 0.0f;
        g_frameView.screenOpen = false;
        g_gui = GuiState();
        ScriptCreateEventList();
        m_relief = ScriptGlobalEventList()->Add("Relief");
        ASSERT_NE(m_relief, nullptr);
        auto* count = new ActionBlock(1);
        count->Append(new AddIntAction(&m_firings, 1));
        m_relief->SetAction(count);
        TimeEventList::Create();
        ASSERT_TRUE(TimeEventList::Load("mission\\outpost\\timeline.txt"));
    }
    void TearDown() override
    {
        TimeEventList::Destroy();
        ScriptDestroyEventList();
        GameCurrentMapName().Assign(m_map.c_str());
        g_game.frameClock = 0;
        g_frameView.gameTime = 0.0f;
        g_frameView.frameTime = 0.001f;
        g_gui = GuiState();
        ConShutdown();
        PlatformTestClockStop();
        VFSShutdown();
        m_folder.reset();
        RenderCore::TearDown();
    }

    // Frames of 100 ms until the clock stands the time given after the mission's start.
    void RunTo(DWORD missionMs)
    {
        while (GetTickCount() - kStart < missionMs) {
            PlatformTestClockAdvance(kFrameMs);
            GameUpdateFrame(false);
        }
    }

    std::unique_ptr<TempDir> m_folder;
    std::string m_map;
    ScriptEvent* m_relief = nullptr;
    s32_t m_firings = 0;
};

// A restart before the event is due and one after it fired: each run has the event fire once, 20 s
// after its own start, and whatever waits for it from the restart on waits for that firing. A waiter
// of a run before the restart is not called into the next.
TEST_F(RestartTimeline, EachRunFiresTheTimedEventOnce20SecondsAfterItsStart)
{
    int stale = 0, first = 0, second = 0;
    ScriptEventWaiter staleWaiter{CountCall, &stale, 1};
    ScriptEventWaiter firstWaiter{CountCall, &first, 1};
    ScriptEventWaiter secondWaiter{CountCall, &second, 1};

    RunTo(5000);
    m_relief->Subscribe(&staleWaiter);
    RunTo(10000);
    MissionRestartCommand(nullptr);
    EXPECT_EQ(TimeEventList::Instance()->Count(), 1) << "read once more, not added to what was left";
    m_relief->Subscribe(&firstWaiter);
    RunTo(29900);
    EXPECT_EQ(m_firings, 0) << "due 20 s after the restart at 10 s";
    EXPECT_EQ(first, 0);
    RunTo(30000);
    EXPECT_EQ(m_firings, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(stale, 0) << "the waiter of the run before the restart";

    RunTo(35000);
    MissionRestartCommand(nullptr);
    m_relief->Subscribe(&secondWaiter);
    EXPECT_EQ(second, 0) << "the event fired in the run before the restart only";
    RunTo(54900);
    EXPECT_EQ(m_firings, 1);
    RunTo(55000);
    EXPECT_EQ(m_firings, 2);
    EXPECT_EQ(second, 1);
    RunTo(80000);
    EXPECT_EQ(m_firings, 2) << "once in each run";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(stale, 0);
}

}  // namespace
