// Where the player's squadmate looks, in a child process on the packed sample: `zintar` without
// arguments; the driver makes a soldier, picks the play mode "TACTICAL" (his mate "mate" with him,
// behind the start) and plays map_01 on the test clock from a fixed tick, 100 ms a frame. The mate
// faces the outpost, as the player's start view does: at the start, and 5 seconds in, after his rules
// have turned him at his place (they run every 2.5 s). A body's heading h faces the direction
// (-sin h, -cos h). "quit" typed at the console ends the program; the child notes what it saw in
// "mate.txt".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "platform/test_clock.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kStartTick = 5200000;
constexpr DWORD kFrameMs = 100;
constexpr int kStartFrame = 1;
constexpr int kLaterFrame = 50;  // 5 seconds in
// The outpost's middle, where the gate guard stands (world units).
constexpr float kOutpostX = 0.0f, kOutpostZ = 112.0f;
constexpr float kMostDegreesOff = 30.0f;

struct LookPlay {
    int frame = 0;
    float offAtStart = -1.0f;
    float offLater = -1.0f;
    float headingAtStart = 0.0f;
    float headingLater = 0.0f;
    std::string note;
    bool typed = false;
};
LookPlay g_play;

void OnMissionFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_play.frame;
    PlatformTestClockAdvance(kFrameMs);
    if (g_play.typed)
        return;
    const Actor* mate = sample_walk::SoldierNamed("mate");
    if (!mate) {
        g_play.note = "the mate is missing";
        sample_walk::TypeQuitOnce(g_play.typed);
        return;
    }
    if (frame == kStartFrame) {
        g_play.offAtStart = sample_walk::DegreesOff(mate, kOutpostX, kOutpostZ);
        g_play.headingAtStart = mate->GetHeading();
    } else if (frame == kLaterFrame) {
        g_play.offLater = sample_walk::DegreesOff(mate, kOutpostX, kOutpostZ);
        g_play.headingLater = mate->GetHeading();
        sample_walk::TypeQuitOnce(g_play.typed);
    }
}

void OnMissionStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(kStartTick);
    sample_walk::PressAtTheLoadWait(road, step);
}

int WatchTheMate()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeSoldierAndPlayTactical(driver, "watcher");
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    PlatformTestClockStop();
    char text[512];
    std::snprintf(text, sizeof text,
                  "start tick: %lu\nframes: %d\noff at the start: %.1f\nheading at the start: %.3f\n"
                  "off 5 s in: %.1f\nheading 5 s in: %.3f\nquit: %s\nnote: %s\n",
                  static_cast<unsigned long>(kStartTick), g_play.frame, static_cast<double>(g_play.offAtStart),
                  static_cast<double>(g_play.headingAtStart), static_cast<double>(g_play.offLater),
                  static_cast<double>(g_play.headingLater), g_play.typed ? "typed" : "never", g_play.note.c_str());
    WriteFileBytes("mate.txt", sample_walk::DriverLine(driver) + "\n" + text);
    return exitCode;
}

const bool g_lookJob = RegisterChildJob("squadmate_look", WatchTheMate);

class SampleSquadmateLook : public TempDirTest {};

TEST_F(SampleSquadmateLook, TheMateLooksTowardsTheOutpostAtTheStartAndAfterHisRulesTurnHim)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const std::string notes = sample_walk::RunPlayNotes("squadmate_look", TempPath(), "mate.txt");
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    const float atStart = std::stof(sample_walk::Line(notes, "off at the start"));
    const float later = std::stof(sample_walk::Line(notes, "off 5 s in"));
    EXPECT_GE(atStart, 0.0f) << "never measured\n" << notes;
    EXPECT_LE(atStart, kMostDegreesOff) << "degrees between where the mate looks at the start and the outpost\n"
                                        << notes;
    EXPECT_GE(later, 0.0f) << "never measured\n" << notes;
    EXPECT_LE(later, kMostDegreesOff) << "degrees between where the mate looks 5 s in and the outpost\n" << notes;
}

}  // namespace
