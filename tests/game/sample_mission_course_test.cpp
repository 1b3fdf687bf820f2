// The sample mission's own handlers: the supplies and the gate complete the two objectives and the
// watcher then accomplishes the mission once; the code red countdown ends on its envelope.
#include <gtest/gtest.h>

#include <string>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/script/global_functions.h"
#include "ai/envelopes/handler_fixture.h"
#include "core/console/console.h"
#include "game/mission/code_signal.h"
#include "game/game_state.h"
#include "game/mission/objectives.h"
#include "game/view/player_view.h"
#include "gui/screens/gui.h"
#include "platform/test_clock.h"

namespace {

// Compiles the sample's handlers onto four named envelopes; SetUp keeps the current map name and
// TearDown restores it after clearing envelopes, objectives, code state and the screen request.
class SampleMissionCourse : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        ConStartup();
        RegisterGlobalScriptFunctions();
        m_map = GameCurrentMapName().Text();
        GameCurrentMapName().Assign("map_01");
        ASSERT_TRUE(CompileSampleMission({{"supplies", "hSupplyCrate"},
                                          {"spare", "hSpareCrate"},
                                          {"mission_watch", "hMission"},
                                          {"codered", "hCodeRed"}}));
        // Resets every envelope after compiling, so each test begins from a mission start.
        EnvelopeResetAll();
    }
    void TearDown() override
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        GameCodeReset();
        g_gui.screenRequested = false;
        g_gui.currentScreen = nullptr;
        GameCurrentMapName().Assign(m_map.c_str());
        ConShutdown();
        HandlerTest::TearDown();
    }
    // Counts console lines of buffer 0 that contain the text (not occurrences); empty slots are
    // skipped.
    static s32_t Count(const char* text)
    {
        s32_t n = 0;
        char** lines = ConLines(0);
        for (int i = 0; lines && i < ConLineCapacity(0); ++i)
            n += lines[i] && std::string(lines[i]).find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Only the mission watcher gets the frame event; the crates need none.
    void Frame() { EnvelopeFind("mission_watch")->FireEvent(nullptr, ENVELOPE_EVENT_ON_FRAME); }
    std::string m_map;
};

TEST_F(SampleMissionCourse, TheTwoObjectivesAccomplishTheMissionOnce)
{
    Frame();
    // The spelling matches the mission's own message checked below.
    EXPECT_EQ(Count("acomplished"), 0);
    EnvelopeFind("supplies")->Interact();
    EXPECT_TRUE(ObjectiveGet(0));
    Frame();
    EXPECT_EQ(Count("acomplished"), 0) << "one objective is not enough";
    ObjectiveComplete(1);  // what the gate trigger does for the player
    Frame();
    // A second frame after both objectives are done shows the message is printed once, not every
    // frame.
    Frame();
    EXPECT_EQ(Count("Mission 'map_01' succesfully acomplished!"), 1);
    EXPECT_TRUE(g_gui.screenRequested);
}

TEST_F(SampleMissionCourse, CodeRedAlertsTheOutpostAtTheEndOfItsCountdown)
{
    // From 10000 ms, 70 steps of 100 ms advance the clock by 7000 ms in all, with a code frame
    // after each step.
    PlatformTestClockStart(10000);
    GameCodeCountdown(CODE_SIGNAL_RED, true);
    for (int step = 0; step < 70; ++step) {
        PlatformTestClockAdvance(100);
        GameCodeFrame();
    }
    EXPECT_EQ(Count("Code red: the outpost is alerted."), 1);
    // The alert also clears the red countdown, so it cannot fire again.
    EXPECT_EQ(g_codeCountdowns[CODE_SIGNAL_RED].active, 0u);
    PlatformTestClockStop();
}

}  // namespace
