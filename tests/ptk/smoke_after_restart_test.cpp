// The hut's smoke column of the sample mission after a savegame is loaded and after a restart, in the
// program itself with the particle plug-in in its "plugins" folder: a soldier made and logged in on the
// account screen plays; the in-game menu (Escape every ten drawn frames) saves, loads the savegame,
// restarts the mission and quits. Both the load and the restart reset the particles; the column
// rises again after each, as it does when the mission starts. The mission runs on the test clock at
// 100 ms a frame; the child notes how many of the column's particles each frame before a menu drew.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/plugins/plugin_api.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "scene/plugin_bridges/particle_host.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/load_wait_answer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeyEscape = 0x01;
// The column's place (mission.def: "pos -2.5 2.6 9", tenths of world units) and its puffs' grey.
constexpr float kColumnX = -25.0f;
constexpr float kColumnZ = 90.0f;
constexpr float kColumnReach = 30.0f;
constexpr int kPuffGrey = 191;

// The column's particles in the records of the frame drawn last.
int ColumnParticles()
{
    int puffs = 0;
    for (s32_t i = 0; i < ParticleInfoCount(); ++i) {
        const auto& info = *static_cast<const ParticleInfo*>(ParticleInfoAt(i));
        const int r = (info.colour >> 16) & 0xFF, g = (info.colour >> 8) & 0xFF, b = info.colour & 0xFF;
        const bool grey = std::abs(r - kPuffGrey) <= 2 && std::abs(g - kPuffGrey) <= 2 && std::abs(b - kPuffGrey) <= 2;
        const bool there = std::hypot(info.position[0] - kColumnX, info.position[2] - kColumnZ) < kColumnReach;
        puffs += grey && there;
    }
    return puffs;
}

int g_frames = 0;
// The column's particles in the frame before each Escape: after the start (and the save), after
// the load, after the restart.
int g_seen[3] = {-1, -1, -1};

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(GetTickCount());
    else
        test_support::g_loadWaitAnswer.OnStep(road, step);
}

void OnFrame(bool present)
{
    if (!present)
        return;
    PlatformTestClockAdvance(100);
    const int frame = ++g_frames;
    for (int i = 0; i < 3; ++i) {
        if (frame == 12 + 10 * i)
            g_seen[i] = ColumnParticles();
    }
    if (frame % 10 == 3)
        PlatformInjectKey(kKeyEscape, true);
    else if (frame % 10 == 4)
        PlatformInjectKey(kKeyEscape, false);
}

int SaveLoadAndRestart()
{
    gui_test::GuiDriver driver;
    driver.ClickWhen("MAINMENU", "soldiers");
    driver.TypeWhen("ROVUDAZURARAZU", "new_name", "smoker");
    driver.TypeWhen("ROVUDAZURARAZU", "new_password", "pw");
    driver.TypeWhen("ROVUDAZURARAZU", "new_repeat", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "create");
    driver.ClickWhen("SETUP", "accounts");
    driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "login");
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "save");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "load1");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "restart");
    driver.ClickWhen("_MAINMENU", "quit");
    GameSetTestHooks({-1, nullptr, OnFrame, nullptr, OnStep});
    char commandLine[] = "";
    const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOW);
    GameSetTestHooks({});
    PlatformTestClockStop();
    std::ostringstream seen;
    seen << (driver.Done() ? "all steps taken" : "steps left " + driver.Error()) << "\n"
         << g_seen[0] << " " << g_seen[1] << " " << g_seen[2] << "\n";
    return WriteFileBytes("seen.txt", seen.str()) ? exitCode : 90;
}

const bool g_smokeJob = RegisterChildJob("ptk_smoke_after_restart", SaveLoadAndRestart);

using PtkSmokeColumn = TempDirTest;

TEST_F(PtkSmokeColumn, RisesAgainAfterALoadAndAfterARestart)
{
    std::string error;
    ASSERT_TRUE(BfsPackFolder(ZINTAR_TEST_DATA_DIR "/../../data/sample", "main.bfs", error)) << error;
    const std::string config = ReadFileBytes(ZINTAR_TEST_DATA_DIR "/../../data/sample/config.def");
    ASSERT_TRUE(WriteFileBytes("config.def", config + "riwidth = 400\nriheight = 300\nrbwindowed = true\n"));
    fs::create_directories("plugins");
    fs::copy_file(fs::path(ZINTAR_BIN_DIR) / "plugins" / "ptk.plg", "plugins/ptk.plg");
    const ProgramResult run =
        RunChildJob("ptk_smoke_after_restart", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    std::istringstream lines(ReadFileBytes("seen.txt"));
    std::string driverLine;
    std::getline(lines, driverLine);
    EXPECT_EQ(driverLine, "all steps taken");
    int started = -1, loaded = -1, restarted = -1;
    lines >> started >> loaded >> restarted;
    EXPECT_GT(started, 0) << "the column at the start";
    EXPECT_GT(loaded, 0) << "the column after the load";
    EXPECT_GT(restarted, 0) << "the column after the restart";
}

}  // namespace
