// The gate guards' relief across restarts, in a child process on the packed sample (its menus driven
// by gui_test::GuiDriver, its mission on the test clock, 200 ms a frame, the player standing still).
// The mission's timeline fires "Relief" 20 s into the mission, and its script then sends the gate
// guard's two flankers to their places a step apart, where they meet, stand a while and walk back to
// their posts. The new mission is watched for a minute after the relief, then restarted; the player
// restarts again 5 s into that run, before the relief, and 25 s into the next, while it is under way;
// the last run is watched for a minute after its relief as well. Every run is to have the relief once,
// 20 s after its own start, and the flankers on their posts until then; in a watched run both reach
// their places, meet there, and stand on their posts again at the end. A run begins at the tick that
// the mission start, or the restart, stamps as its start (the map caption counts from it); the
// flankers' posts are where they stand in its first frame, their places the ends of the first walks
// of their lists in "mission.msal". The child notes what it saw in "relief.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/envelopes/envelope.h"
#include "ai/msal/mission_script_runner.h"
#include "ai/msal/msal_cell.h"
#include "ai/msal/msal_reader.h"
#include "ai/soldier/path_follower.h"
#include "gui/screens/gui.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr DWORD kFrameMs = 200;
constexpr int kRuns = 4;
constexpr DWORD kReliefMs = 20000;
// A watched run goes on a minute after its relief.
constexpr DWORD kWatchedMs = kReliefMs + 60000;
// How long each run goes before the player restarts; the last one is watched this long, then left.
constexpr DWORD kRunMs[kRuns] = {kWatchedMs, 5000, 25000, kWatchedMs};
constexpr bool kWatched[kRuns] = {true, false, false, true};
constexpr int kMostFrames = 1500;
const char* const kFlankers[] = {"guard_w", "guard_e"};
const char* const kLists[] = {"relief_w", "relief_e"};
const char* const kReliefLine = "Relief: the gate guards close up.";
const char* const kMeetingLine = "Synchronized: ";

struct RunNotes {
    DWORD start = 0;
    DWORD length = 0;  // the last frame's time after the start
    Vector3 posts[2];
    Vector3 places[2];
    float driftBefore = 0.0f;   // the farthest a flanker stood from his post up to 19.5 s
    bool movingBefore = false;  // a flanker walking up to 19.5 s
    int reliefs = 0;
    long reliefAt = -1;                   // the time of the first frame that shows the relief's line
    long westOffAt = -1;                  // guard_w first more than a metre from his post
    bool eastWalked = false;              // guard_e walking after the relief
    int meetings = 0;                     // the meeting's lines that name both flankers
    long metAt = -1;                      // the time of the first frame that shows one
    float fromPlace[2] = {-1.0f, -1.0f};  // each one's distance from his place in that frame
    float fromPost[2] = {-1.0f, -1.0f};   // each one's distance from his post in the last frame
    bool walkingAtEnd = false;            // a flanker walking in the last frame
    bool listsOver = false;               // both lists at their ends in the last frame
    bool escaped = false;                 // the in-game menu asked for
};

struct ReliefPlay {
    int frames = 0;
    int runs = 0;
    RunNotes run[kRuns];
    int escapeFrame = -1;
    int reliefLines = 0;   // the relief's lines on console 0 in the frame before
    int meetingLines = 0;  // the meeting's lines on console 0 in the frame before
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

// The lines of the relief's meeting that name both flankers.
int MeetingLines()
{
    int count = 0;
    for (const std::string& line : engine_log::ConsoleLines(0)) {
        const std::size_t at = line.find(kMeetingLine);
        if (at != std::string::npos && line.find(kFlankers[0], at) != std::string::npos &&
            line.find(kFlankers[1], at) != std::string::npos)
            ++count;
    }
    return count;
}

// The end of the first walk of the list: MoveToPt's point relative to its envelope.
Vector3 PlaceOf(const char* list)
{
    const MSALCommandList* commands = MSALFindList(list);
    for (const MSALCommand* move = commands ? commands->first : nullptr; move; move = move->next) {
        if (move->kind != MSAL_METHOD || move->arguments.size() != 4)
            continue;
        auto arguments = move->arguments;
        const Envelope* relative = MSALArg(arguments.data(), 0).AsEnvelope();
        if (!relative)
            break;
        return {relative->GetPosition().x + MSALArg(arguments.data(), 1).AsFloat(), 0.0f,
                relative->GetPosition().z + MSALArg(arguments.data(), 3).AsFloat()};
    }
    return {1e9f, 0.0f, 1e9f};
}

float Metres(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z) / 10.0f;
}

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(3000000);
    sample_walk::PressAtTheLoadWait(road, step);
}

// What the last frame left: where the flankers stand, and whether the relief's and the meeting's
// lines came.
void Note(RunNotes& run, DWORD since)
{
    run.length = since;
    const int meetings = MeetingLines();
    const bool metNow = meetings > g_play.meetingLines;
    if (metNow) {
        run.meetings += meetings - g_play.meetingLines;
        if (run.metAt < 0)
            run.metAt = static_cast<long>(since);
    }
    g_play.meetingLines = meetings;
    run.walkingAtEnd = false;
    run.listsOver = true;
    for (int i = 0; i < 2; ++i) {
        const Actor* actor = Soldier(kFlankers[i]);
        if (!actor) {
            run.listsOver = false;
            continue;
        }
        const Vector3 at = actor->GetPosition();
        const float metres = Metres(at, run.posts[i]);
        const bool walking = actor->follower && actor->follower->moving;
        if (since < kReliefMs - 500) {
            run.driftBefore = std::max(run.driftBefore, metres);
            run.movingBefore = run.movingBefore || walking;
        }
        if (i == 0 && metres > 1.0f && run.westOffAt < 0)
            run.westOffAt = static_cast<long>(since);
        if (i == 1 && since >= kReliefMs && walking)
            run.eastWalked = true;
        if (metNow && run.meetings == 1 && run.fromPlace[i] < 0.0f)
            run.fromPlace[i] = Metres(at, run.places[i]);
        run.fromPost[i] = metres;
        run.walkingAtEnd = run.walkingAtEnd || walking;
        const MSALRunner* runner = actor->envelope ? MSALEnvelopeRunner(actor->envelope) : nullptr;
        run.listsOver = run.listsOver && runner && !runner->command;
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
            run.places[i] = PlaceOf(kLists[i]);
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
    if ((index == kRuns - 1 && since >= kRunMs[index]) || frame >= kMostFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes(const gui_test::GuiDriver& driver)
{
    std::string text = sample_walk::DriverLine(driver) + "\n" + "runs: " + std::to_string(g_play.runs) + "\n";
    for (int r = 0; r < g_play.runs; ++r) {
        const RunNotes& run = g_play.run[r];
        char lines[1024];
        std::snprintf(lines, sizeof lines,
                      "run %d length: %lu\nrun %d reliefs: %d\nrun %d relief at: %ld\nrun %d drift before: %.2f\n"
                      "run %d moving before: %s\nrun %d guard_w off at: %ld\nrun %d guard_e walked: %s\n"
                      "run %d meetings: %d\nrun %d met at: %ld\nrun %d guard_w from his place: %.2f\n"
                      "run %d guard_e from his place: %.2f\nrun %d guard_w from his post at the end: %.2f\n"
                      "run %d guard_e from his post at the end: %.2f\nrun %d walking at the end: %s\n"
                      "run %d lists over: %s\n",
                      r, static_cast<unsigned long>(run.length), r, run.reliefs, r, run.reliefAt, r,
                      static_cast<double>(run.driftBefore), r, run.movingBefore ? "yes" : "no", r, run.westOffAt, r,
                      run.eastWalked ? "yes" : "no", r, run.meetings, r, run.metAt, r,
                      static_cast<double>(run.fromPlace[0]), r, static_cast<double>(run.fromPlace[1]), r,
                      static_cast<double>(run.fromPost[0]), r, static_cast<double>(run.fromPost[1]), r,
                      run.walkingAtEnd ? "yes" : "no", r, run.listsOver ? "yes" : "no");
        text += lines;
    }
    return text;
}

int PlayAndRestartThrice()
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

const bool g_reliefJob = RegisterChildJob("relief_restarted_thrice", PlayAndRestartThrice);

class SampleReliefRestart : public TempDirTest {};

TEST_F(SampleReliefRestart, EveryRunHasItsOwnReliefAt20SecondsAndAWatchedOneEndsWithTheFlankersOnTheirPosts)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult ran =
        RunChildJob("relief_restarted_thrice", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(900));
    EXPECT_TRUE(ran.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(ran.exitCode, 0);
    const std::string notes = ReadFileBytes("relief.txt");
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "runs"), std::to_string(kRuns)) << notes;
    // The restarts came where the play has them: the second before its run's relief, the third
    // after it, and the watched runs went a minute past theirs.
    const long lengths[kRuns] = {
        std::stol(sample_walk::Line(notes, "run 0 length")), std::stol(sample_walk::Line(notes, "run 1 length")),
        std::stol(sample_walk::Line(notes, "run 2 length")), std::stol(sample_walk::Line(notes, "run 3 length"))};
    ASSERT_GE(lengths[1], 5000) << notes;
    ASSERT_LT(lengths[1], 15000) << notes;
    ASSERT_GE(lengths[2], 25000) << notes;
    for (int r : {0, 3})
        ASSERT_GE(lengths[r], static_cast<long>(kWatchedMs)) << notes;
    EXPECT_EQ(sample_walk::Line(notes, "run 1 reliefs"), "0") << notes;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        const std::string run = "run " + std::to_string(r) + " ";
        EXPECT_LT(std::stof(sample_walk::Line(notes, run + "drift before")), 0.5f) << notes;
        EXPECT_EQ(sample_walk::Line(notes, run + "moving before"), "no") << notes;
        if (r == 1)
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
        if (!kWatched[r])
            continue;
        // Both reached their places and met there once, within ten seconds of the relief; a minute
        // after it both stand on their posts again, their lists over.
        EXPECT_EQ(sample_walk::Line(notes, run + "meetings"), "1") << notes;
        const long met = std::stol(sample_walk::Line(notes, run + "met at"));
        EXPECT_GT(met, relief) << notes;
        EXPECT_LT(met, relief + 10000) << notes;
        for (const char* flanker : kFlankers) {
            EXPECT_GE(std::stof(sample_walk::Line(notes, run + flanker + " from his place")), 0.0f) << notes;
            EXPECT_LT(std::stof(sample_walk::Line(notes, run + flanker + " from his place")), 0.5f) << notes;
            EXPECT_LT(std::stof(sample_walk::Line(notes, run + flanker + " from his post at the end")), 0.3f) << notes;
        }
        EXPECT_EQ(sample_walk::Line(notes, run + "walking at the end"), "no") << notes;
        EXPECT_EQ(sample_walk::Line(notes, run + "lists over"), "yes") << notes;
    }
}

}  // namespace
