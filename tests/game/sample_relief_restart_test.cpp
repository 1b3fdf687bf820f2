// The gate guards' relief across restarts, in a child process on the packed sample (its menus driven
// by gui_test::GuiDriver, its mission on the test clock, 200 ms a frame). The mission's timeline fires
// "Relief" 20 s into the mission, and its script then sends the gate guard's two flankers to the gate.
// The player restarts from the in-game menu 5 s in, before the relief, and again 25 s into that run,
// after it; the last run is watched for 30 s. Every run is to have the relief once, 20 s after its own
// start, and the flankers on their posts until then. A run begins at the tick that the mission start,
// or the restart, stamps as its start (the map caption counts from it); the flankers' posts are where
// they stand in its first frame. The child notes what it saw in "relief.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/soldier/path_follower.h"
#include "core/console/console.h"
#include "gui/screens/gui.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr DWORD kFrameMs = 200;
constexpr int kRuns = 3;
// How long each run goes before the player restarts; the last one is watched this long, then left.
constexpr DWORD kRunMs[kRuns] = {5000, 25000, 30000};
constexpr DWORD kReliefMs = 20000;
constexpr int kMostFrames = 1200;
const char* const kFlankers[] = {"guard_w", "guard_e"};
const char* const kReliefLine = "Relief: the gate guards close up.";

struct RunNotes {
    DWORD start = 0;
    DWORD length = 0;  // the last frame's time after the start
    Vector3 posts[2];
    float driftBefore = 0.0f;   // the farthest a flanker stood from his post up to 19.5 s
    bool movingBefore = false;  // a flanker walking up to 19.5 s
    int reliefs = 0;
    long reliefAt = -1;       // the time of the first frame that shows the relief's line
    long westOffAt = -1;      // guard_w first more than a metre from his post
    bool eastWalked = false;  // guard_e walking after the relief
    bool escaped = false;     // the in-game menu asked for
};

struct ReliefPlay {
    int frames = 0;
    int runs = 0;
    RunNotes run[kRuns];
    int escapeFrame = -1;
    int reliefLines = 0;  // the relief's lines on console 0 in the frame before
    bool quitTyped = false;
};
ReliefPlay g_play;

Actor* Soldier(const char* name)
{
    DynamicObject* object = DynObjectFind(name);
    return object && object->GetTypeId() == OBJECT_TYPE_ACTOR ? static_cast<Actor*>(object) : nullptr;
}

int ReliefLines()
{
    int count = 0;
    for (const std::string& line : engine_log::ConsoleLines(0)) {
        for (std::size_t at = line.find(kReliefLine); at != std::string::npos; at = line.find(kReliefLine, at + 1))
            ++count;
    }
    return count;
}

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(3000000);
    sample_walk::PressAtTheLoadWait(road, step);
}

// What the last frame left: where the flankers stand and whether the relief's line came.
void Note(RunNotes& run, DWORD since)
{
    run.length = since;
    for (int i = 0; i < 2; ++i) {
        const Actor* actor = Soldier(kFlankers[i]);
        if (!actor)
            continue;
        const Vector3 at = actor->GetPosition();
        const float metres = std::hypot(at.x - run.posts[i].x, at.z - run.posts[i].z) / 10.0f;
        const bool walking = actor->follower && actor->follower->moving;
        if (since < kReliefMs - 500) {
            run.driftBefore = std::max(run.driftBefore, metres);
            run.movingBefore = run.movingBefore || walking;
        }
        if (i == 0 && metres > 1.0f && run.westOffAt < 0)
            run.westOffAt = static_cast<long>(since);
        if (i == 1 && since >= kReliefMs && walking)
            run.eastWalked = true;
    }
    const int lines = ReliefLines();
    if (lines > g_play.reliefLines) {
        run.reliefs += lines - g_play.reliefLines;
        if (run.reliefAt < 0)
            run.reliefAt = static_cast<long>(since);
    }
    g_play.reliefLines = lines;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_play.frames;
    // A new start stamp: the mission started, or was restarted since the last frame.
    if (g_play.runs < kRuns && (g_play.runs == 0 || g_gui.captionStamp != g_play.run[g_play.runs - 1].start)) {
        RunNotes& run = g_play.run[g_play.runs++];
        run.start = g_gui.captionStamp;
        for (int i = 0; i < 2; ++i) {
            if (const Actor* actor = Soldier(kFlankers[i]))
                run.posts[i] = actor->GetPosition();
        }
    }
    const int index = g_play.runs - 1;
    RunNotes& run = g_play.run[index];
    const DWORD since = GetTickCount() - run.start;
    Note(run, since);
    PlatformTestClockAdvance(kFrameMs);
    // The in-game menu for the driver's restart, once in each run but the last.
    if (index < kRuns - 1 && since >= kRunMs[index] && !run.escaped) {
        run.escaped = true;
        g_play.escapeFrame = frame;
    }
    sample_walk::TapKeyAt(kKeyEscape, frame, g_play.escapeFrame);
    if (!g_play.quitTyped && ((index == kRuns - 1 && since >= kRunMs[index]) || frame >= kMostFrames)) {
        g_play.quitTyped = true;
        ConSetCurrent(0);
        PlatformInjectText("quit\r");
    }
}

std::string Notes(const gui_test::GuiDriver& driver)
{
    std::string text = sample_walk::DriverLine(driver) + "\n" + "runs: " + std::to_string(g_play.runs) + "\n";
    for (int r = 0; r < g_play.runs; ++r) {
        const RunNotes& run = g_play.run[r];
        char lines[512];
        std::snprintf(lines, sizeof lines,
                      "run %d length: %lu\nrun %d reliefs: %d\nrun %d relief at: %ld\nrun %d drift before: %.2f\n"
                      "run %d moving before: %s\nrun %d guard_w off at: %ld\nrun %d guard_e walked: %s\n",
                      r, static_cast<unsigned long>(run.length), r, run.reliefs, r, run.reliefAt, r,
                      static_cast<double>(run.driftBefore), r, run.movingBefore ? "yes" : "no", r, run.westOffAt, r,
                      run.eastWalked ? "yes" : "no");
        text += lines;
    }
    return text;
}

int PlayAndRestartTwice()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    for (int restart = 0; restart < kRuns - 1; ++restart) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "restart");
    }
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    PlatformTestClockStop();
    WriteFileBytes("relief.txt", Notes(driver));
    return exitCode;
}

const bool g_reliefJob = RegisterChildJob("relief_restarted_twice", PlayAndRestartTwice);

class SampleReliefRestart : public TempDirTest {};

TEST_F(SampleReliefRestart, EveryRunHasTheFlankersOnTheirPostsUntilItsOwnReliefAt20Seconds)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult ran =
        RunChildJob("relief_restarted_twice", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
    EXPECT_TRUE(ran.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(ran.exitCode, 0);
    const std::string notes = ReadFileBytes("relief.txt");
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "runs"), "3") << notes;
    // The restarts came where the play has them: the first before the relief, the second after it.
    const long first = std::stol(sample_walk::Line(notes, "run 0 length"));
    const long second = std::stol(sample_walk::Line(notes, "run 1 length"));
    ASSERT_GE(first, 5000) << notes;
    ASSERT_LT(first, 15000) << notes;
    ASSERT_GE(second, 25000) << notes;
    EXPECT_EQ(sample_walk::Line(notes, "run 0 reliefs"), "0") << notes;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        const std::string run = "run " + std::to_string(r) + " ";
        EXPECT_LT(std::stof(sample_walk::Line(notes, run + "drift before")), 0.5f) << notes;
        EXPECT_EQ(sample_walk::Line(notes, run + "moving before"), "no") << notes;
        if (r == 0)
            continue;
        EXPECT_EQ(sample_walk::Line(notes, run + "reliefs"), "1") << notes;
        // Shown in the frame after the one that fired it.
        const long relief = std::stol(sample_walk::Line(notes, run + "relief at"));
        EXPECT_GE(relief, 20000) << notes;
        EXPECT_LE(relief, 20000 + 2 * static_cast<long>(kFrameMs)) << notes;
        const long west = std::stol(sample_walk::Line(notes, run + "guard_w off at"));
        EXPECT_GT(west, 20000) << notes;
        EXPECT_LT(west, 26000) << notes;
        EXPECT_EQ(sample_walk::Line(notes, run + "guard_e walked"), "yes") << notes;
    }
}

}  // namespace
