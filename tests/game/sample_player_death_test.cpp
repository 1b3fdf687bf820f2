// The plays' watch over the player's death (sample_walk): a soldier made and logged in plays the
// sample mission in a child process, on the test clock from a fixed tick, and the play kills its
// player itself in the mission's fifth frame. A play that does not expect the death is stopped at
// once, though its driver still waits for the in-game menu: the program leaves from the failure
// screen and the driver line names the frame. A play that expects it goes on to the failure screen
// and leaves by its "Quit". Each child notes in "death.txt" its driver line and how often its frame
// hook was called after the kill.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "game/game_test_hooks.h"
#include "platform/test_clock.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr std::uint32_t kClockStart = 4000000;
constexpr DWORD kFrameMs = 100;
constexpr int kKillFrame = 5;
// Far beyond the kill: a play still running here has not been stopped by it.
constexpr int kMostFrames = 300;

struct DeathPlay {
    int frames = 0;
    int callsAfterTheKill = -1;
    bool quitTyped = false;
};
DeathPlay g_play;

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(kClockStart);
    sample_walk::PressAtTheLoadWait(road, step);
}

void OnFrame(bool present)
{
    if (g_play.callsAfterTheKill >= 0)
        ++g_play.callsAfterTheKill;
    if (!present)
        return;
    const int frame = ++g_play.frames;
    PlatformTestClockAdvance(kFrameMs);
    Actor* player = PlayerActor();
    if (frame == kKillFrame && player) {
        if (AIEntity* entity = player->GetAIEntity())
            entity->health = 0.0f;
        player->die(1, 0.0f);
        g_play.callsAfterTheKill = 0;
    }
    if (frame >= kMostFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

int PlayAndDie(bool expected, const char* nextScreen, const char* nextControl)
{
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen(nextScreen, nextControl);
    if (expected)
        sample_walk::ExpectPlayerDeath();
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    PlatformTestClockStop();
    WriteFileBytes("death.txt", sample_walk::DriverLine(driver) + "\n" +
                                    "calls after the kill: " + std::to_string(g_play.callsAfterTheKill) + "\n");
    return exitCode;
}

// The driver waits for the in-game menu, which the failure screen keeps from coming.
const bool g_unexpectedJob =
    RegisterChildJob("player_death_unexpected", [] { return PlayAndDie(false, "_MAINMENU", "savegames"); });
const bool g_expectedJob =
    RegisterChildJob("player_death_expected", [] { return PlayAndDie(true, "FAILSCREEN", "quit"); });

class SamplePlayerDeath : public TempDirTest {
protected:
    // The job run in the test's folder, the sample prepared; its notes.
    std::string Run(const char* job)
    {
        std::string error;
        EXPECT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        // Well below the time a play left waiting would take to be killed.
        const ProgramResult run = RunChildJob(job, TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(120));
        EXPECT_TRUE(run.exited) << job << " " << ProgramEnding(run) << ": " << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0) << job;
        return ReadFileBytes("death.txt");
    }
};

TEST_F(SamplePlayerDeath, AnUnexpectedDeathStopsThePlayAtOnceNamingItsFrame)
{
    const std::string notes = Run("player_death_unexpected");
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "steps left, player dead at frame 5")
        << "the play was not stopped by the death, or its driver line does not say so\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "calls after the kill"), "0")
        << "the play's frame hook was called after the death was seen\n"
        << notes;
    EXPECT_NE(ReadFileBytes("stdout.txt").find("player dead at frame 5\n"), std::string::npos)
        << "the child's output does not name the death";
}

TEST_F(SamplePlayerDeath, AnExpectedDeathLeavesThePlayToTheFailureScreen)
{
    const std::string notes = Run("player_death_expected");
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken")
        << "the expected death stopped the play: the failure screen and its Quit are the play's own\n"
        << notes;
    EXPECT_GT(sample_walk::Number(notes, "calls after the kill"), 0) << notes;
}

}  // namespace
