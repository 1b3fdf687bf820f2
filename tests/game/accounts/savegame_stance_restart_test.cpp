// A crouched or prone savegame loaded in a later run of the program, by keys and clicks on the packed
// sample, each run a child process of its own: the first makes the soldier "recruit", plays, taps the
// pose key down once (crouched) or twice (prone), saves from the in-game menu and quits; the second
// logs him in again (his account read from disk), plays, loads that savegame and quits. After the
// load the player must be in the stance he was saved in, his eye at its height over his feet.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "actors/actor.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "game/player/player_control.h"
#include "game/player/player_foot_control.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotes = "stance_restart.txt";
constexpr int kFirstFrame = 5;
constexpr int kStanceFrames = 300;
constexpr int kFramesAfterLoad = 5;

struct Run {
    ActorPose wanted = ACTOR_POSE_STAND;
    bool saving = false;  // the run that saves; the other loads
    int frames = 0;
    int lastTap = -100;
    int escapeFrame = -100;
    int loadedFrame = -1;
    bool done = false;
    std::vector<std::string> messages;
    std::string notes;
};
Run g_run;

void Note(const std::string& line)
{
    g_run.notes += line + "\n";
    WriteFileBytes(kNotes, g_run.notes);
}

const char* StanceName(s32_t pose)
{
    return pose == ACTOR_POSE_CROUCH ? "crouch" : pose == ACTOR_POSE_PRONE ? "prone" : "stand";
}

// "stance <name>, eye <height over the feet>".
std::string Stance(const Actor* player)
{
    char text[96];
    std::snprintf(text, sizeof text, "stance %s, eye %.1f", StanceName(player->GetActorPose()),
                  static_cast<double>(GameGetPlayerPos()[1] - player->GetPosition().y));
    return text;
}

bool Settled(const Actor* player)
{
    return !player->poseChanging && !g_playerFoot.poseChangeRunning;
}

void PressEscape(int frame)
{
    g_run.escapeFrame = frame;
    PlatformInjectKey(kKeyEscape, true);
}

void Finish(int frame, const std::string& note)
{
    Note(note);
    g_run.done = true;
    PressEscape(frame);
}

bool Heard(const char* text)
{
    const size_t before = g_run.messages.size();
    sample_walk::KeepNewestMessage(g_run.messages);
    return g_run.messages.size() != before && g_run.messages.back().find(text) != std::string::npos;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_run.frames;
    if (frame == g_run.lastTap + 1)
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MODE_DOWN), false);
    if (frame == g_run.escapeFrame + 1)
        PlatformInjectKey(kKeyEscape, false);
    const Actor* player = dynamic_cast<Actor*>(g_frameView.player);
    if (!player || g_run.done || frame < kFirstFrame)
        return;
    if (!g_run.saving) {
        // The in-game menu for the load, then the stance a few frames after it.
        if (frame == kFirstFrame)
            PressEscape(frame);
        else if (g_run.loadedFrame < 0 && Heard("Game loaded"))
            g_run.loadedFrame = frame;
        else if (g_run.loadedFrame >= 0 && frame == g_run.loadedFrame + kFramesAfterLoad)
            Finish(frame, "after the load: " + Stance(player));
        return;
    }
    if (g_run.escapeFrame >= 0 && Heard("Game saved")) {
        Finish(frame, "saved");
    } else if (g_run.escapeFrame < 0 && player->GetActorPose() == g_run.wanted && Settled(player) &&
               frame > g_run.lastTap + 5) {
        Note("at the save: " + Stance(player));
        PressEscape(frame);
    } else if (g_run.escapeFrame < 0 && frame > kFirstFrame + kStanceFrames) {
        Finish(frame, std::string("never ") + StanceName(g_run.wanted));
    } else if (g_run.escapeFrame < 0 && Settled(player) && frame > g_run.lastTap + 2 &&
               player->GetActorPose() != g_run.wanted) {
        g_run.lastTap = frame;
        PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_MODE_DOWN), true);
    }
}

void OnStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
}

// The stance the test wrote into "stance.road" (its pose code); "save" or "load" in "stance.run".
int PlayTheRun()
{
    g_run = Run();
    g_run.wanted = static_cast<ActorPose>(std::stoi(ReadFileBytes("stance.road")));
    g_run.saving = ReadFileBytes("stance.run") == "save";
    gui_test::GuiDriver driver;
    if (g_run.saving) {
        sample_walk::MakeAndLogInRecruit(driver);
        driver.ClickWhen("MAINMENU", "play");
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "save");
    } else {
        sample_walk::LogInAgainAndLoad(driver);
    }
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    Note(sample_walk::DriverLine(driver));
    return exitCode;
}

const bool g_stanceJob = RegisterChildJob("savegame_stance_restart", PlayTheRun);

class SavegameStanceRestart : public TempDirTest {};

TEST_F(SavegameStanceRestart, ALoadInALaterRunGivesBackTheStanceSaved)
{
    const struct {
        ActorPose pose;
        const char* stance;
        float eye;
    } cases[] = {
        {ACTOR_POSE_CROUCH, "crouch", kPlayerEyeCrouch},
        {ACTOR_POSE_PRONE, "prone", kPlayerEyeProne},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stance);
        std::filesystem::remove_all(std::filesystem::path(TempPath()) / "accounts");
        ASSERT_TRUE(WriteFileBytes("stance.road", std::to_string(static_cast<int>(c.pose))));
        const std::string wanted = std::string("stance ") + c.stance;
        for (const char* run : {"save", "load"}) {
            ASSERT_TRUE(WriteFileBytes("stance.run", run));
            std::filesystem::remove(kNotes);
            const ProgramResult result = RunChildJob("savegame_stance_restart", TempPath(),
                                                     {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
            const std::string notes = ReadFileBytes(kNotes);
            ASSERT_TRUE(result.exited) << run << "\n" << ReadFileBytes("stderr.txt") << notes;
            EXPECT_EQ(result.exitCode, 0) << run << "\n" << notes;
            ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << run << "\n" << notes;
            if (std::string(run) == "save") {
                ASSERT_EQ(sample_walk::Line(notes, "at the save").substr(0, wanted.size()), wanted) << notes;
                continue;
            }
            const std::string loaded = sample_walk::Line(notes, "after the load");
            EXPECT_EQ(loaded.substr(0, loaded.find(',')), wanted) << "after the load, wanted the stance saved\n"
                                                                  << notes;
            EXPECT_NEAR(sample_walk::NumberAfter(loaded, "eye"), c.eye, 0.05f)
                << "the eye over the feet after the load\n"
                << notes;
        }
    }
}

}  // namespace
