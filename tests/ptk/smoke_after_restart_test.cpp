// The mission's particle effects after a savegame is loaded and after a restart, in the program itself
// with the particle plug-in in its "plugins" folder: a soldier made and logged in on the account screen
// plays the sample mission with one more effect beside the hut's smoke column, a short red flare that
// ends within a second. The in-game menu (Escape) saves once the flare is over, loads the savegame,
// restarts the mission and quits. Both the load and the restart reset the particles: the column rises
// again after each as one column, as it does when the mission starts; the flare, over at the save,
// stays over after the load, and burns again after the restart, which puts the mission back to its
// start. The mission and the plug-in's emitters run on the test clock at 100 ms a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/plugins/plugin_api.h"
#include "core/winos.h"
#include "game/game_test_hooks.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "scene/plugin_bridges/particle_effects.h"
#include "scene/plugin_bridges/particle_host.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/load_wait_answer.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tests/ptk/plugin_ticks.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeyEscape = 0x01;
// The column's place (mission.def: "pos -5 3.098 12", tenths of world units: over the hut's roof) and its
// puffs' grey.
constexpr float kColumnX = -50.0f;
constexpr float kColumnZ = 120.0f;
constexpr float kColumnReach = 30.0f;
constexpr int kPuffGrey = 191;
// The frame after each start of the column in which its particles are counted.
constexpr int kCountedAt = 10;

// The flare: a red burst that stops emitting after 300 ms and whose sparks live 400 ms.
const char* const kFlareSet = "name flare\n{\n  link flare 0.0 0.0 0.0 0\n}\n";
const char* const kFlareSystem = "name flare\ntype emit_exec\n{\n  flare { emit_exec 0 0.0 0.0 0.0 }\n}\n";
const char* const kFlareEmitter = R"(Layer flare
{
  emiter_def flare
  {
    Var
    {
      Lifetime = 300.0 PtkLife = 400.0 Freq = 50.0 Quant = 2.0 Vel = 3.0 Dir = (0.0,1.0,0.0)
      MinSiz = 2.0 MaxSiz = 3.0 RGB = (1.0,0.0,0.0) A = 1.0
    }
    Func
    {
    }
  }
  {
    Srcblend = 4 Destblend = 1 PtkType = 0
  }
  Textures
  {
    smoke 0
  }
}
)";
const char* const kFlareObject = "create particle flare\npos 2.5 2.6 9\nset flare\n";

bool Grey(int r, int g, int b)
{
    return std::abs(r - kPuffGrey) <= 2 && std::abs(g - kPuffGrey) <= 2 && std::abs(b - kPuffGrey) <= 2;
}

// The column's and the flare's particles in the records of the frame drawn last.
void CountParticles(int& column, int& flare)
{
    column = 0;
    flare = 0;
    for (s32_t i = 0; i < ParticleInfoCount(); ++i) {
        const auto& info = *static_cast<const ParticleInfo*>(ParticleInfoAt(i));
        const int r = (info.colour >> 16) & 0xFF, g = (info.colour >> 8) & 0xFF, b = info.colour & 0xFF;
        const bool there = std::hypot(info.position[0] - kColumnX, info.position[2] - kColumnZ) < kColumnReach;
        column += Grey(r, g, b) && there;
        flare += r > 250 && g < 5 && b < 5;
    }
}

// What the child saw in each span that began with the column asking for its effect: the mission's
// start, the load, the restart.
struct Span {
    int column = -1;     // the column's particles kCountedAt frames into the span
    int flareMost = 0;   // the most flare particles in any frame of the span
    int flareAtEnd = 0;  // in the last frame before the span's first Escape
};
Span g_spans[3];
int g_span = -1;
int g_spanFrame = 0;
bool g_ticksDriven = false;

void OnStep(MissionRoad road, int step)
{
    // The mission and the plug-in's emitters both run on the test clock from the load's first step.
    if (road == MISSION_LOAD && step == 1) {
        test_support::StartTestClockFromRealTick();
        g_ticksDriven = ptk_test::DrivePluginTicksByTickCount();
    } else {
        test_support::g_loadWaitAnswer.OnStep(road, step);
    }
}

void Tap(int frame, int at)
{
    if (frame == at)
        PlatformInjectKey(kKeyEscape, true);
    else if (frame == at + 1)
        PlatformInjectKey(kKeyEscape, false);
}

void OnFrame(bool present)
{
    // The first span begins once the mission's objects are there; the next ones when the column,
    // having asked for its effect, has to ask again (the particles were reset).
    static bool columnAsked = false;
    if (const auto* column = dynamic_cast<const ParticleEffectObject*>(DynObjectFind("smoke_column"))) {
        if (g_span < 0 || (columnAsked && !column->Spawned() && g_span < 2)) {
            ++g_span;
            g_spanFrame = 0;
        }
        columnAsked = column->Spawned();
    }
    if (!present)
        return;
    PlatformTestClockAdvance(100);
    if (g_span < 0)
        return;
    const int frame = ++g_spanFrame;
    Span& span = g_spans[g_span];
    int puffs = 0, sparks = 0;
    CountParticles(puffs, sparks);  // the records of the frame before this one
    if (frame == kCountedAt + 1)
        span.column = puffs;
    span.flareMost = std::max(span.flareMost, sparks);
    // At the start: the save, two seconds in (the flare is over), and the load a second later; after
    // the load the restart, and after the restart the quit.
    if (g_span == 0) {
        if (frame == 20)
            span.flareAtEnd = sparks;
        Tap(frame, 20);
        Tap(frame, 30);
    } else {
        Tap(frame, 20);
    }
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
    seen << (driver.Done() ? "all steps taken" : "steps left " + driver.Error()) << "\n";
    seen << (g_ticksDriven ? "plug-in on the test clock" : "plug-in on its own clock") << "\n";
    for (const Span& span : g_spans)
        seen << span.column << " " << span.flareMost << " " << span.flareAtEnd << "\n";
    return WriteFileBytes("seen.txt", seen.str()) ? exitCode : 90;
}

const bool g_smokeJob = RegisterChildJob("ptk_smoke_after_restart", SaveLoadAndRestart);

// The sample, with the flare beside the column, packed into the test's folder.
bool PackSampleWithFlare(std::string& error)
{
    const fs::path sample = TestDataDir() + "/../../data/sample";
    std::error_code failure;
    fs::copy(sample, "sample", fs::copy_options::recursive, failure);
    if (failure) {
        error = failure.message();
        return false;
    }
    const std::string mission = ReadFileBytes("sample/mission/map_01/mission.def");
    const size_t after = mission.find("set smoke_column\n");
    if (after == std::string::npos) {
        error = "no smoke column in the mission";
        return false;
    }
    const size_t at = after + std::string("set smoke_column\n").size();
    const bool written = WriteFileBytes("sample/mission/map_01/mission.def",
                                        mission.substr(0, at) + kFlareObject + mission.substr(at)) &&
                         WriteFileBytes("sample/object/gfx/flare.set", kFlareSet) &&
                         WriteFileBytes("sample/object/gfx/flare.pst", kFlareSystem) &&
                         WriteFileBytes("sample/object/gfx/flare.emt", kFlareEmitter);
    if (!written) {
        error = "the flare's files could not be written";
        return false;
    }
    return BfsPackFolder("sample", "main.bfs", error);
}

using PtkSmokeColumn = TempDirTest;

TEST_F(PtkSmokeColumn, RisesAgainAfterALoadAndAfterARestart)
{
    std::string error;
    ASSERT_TRUE(PackSampleWithFlare(error)) << error;
    const std::string config = ReadFileBytes(TestDataDir() + "/../../data/sample/config.def");
    ASSERT_TRUE(WriteFileBytes("config.def", config + "riwidth = 400\nriheight = 300\nrbwindowed = true\n"));
    fs::create_directories("plugins");
    fs::copy_file(fs::path(TestBinDir()) / "plugins" / "ptk.plg", "plugins/ptk.plg");
    const ProgramResult run =
        RunChildJob("ptk_smoke_after_restart", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string seen = ReadFileBytes("seen.txt");
    std::istringstream lines(seen);
    std::string driverLine, clockLine;
    std::getline(lines, driverLine);
    std::getline(lines, clockLine);
    EXPECT_EQ(driverLine, "all steps taken");
    ASSERT_EQ(clockLine, "plug-in on the test clock");
    Span spans[3];
    for (Span& span : spans)
        lines >> span.column >> span.flareMost >> span.flareAtEnd;
    const Span& started = spans[0];
    const Span& loaded = spans[1];
    const Span& restarted = spans[2];
    // The column: as many puffs a second after the load and after the restart as a second after the
    // start, one column each time: a second column started beside the first would double them. The
    // plug-in emits by the test clock, so the counts are exact; a puff more or less is allowed for a
    // road that starts the column a frame later.
    ASSERT_GE(started.column, 5) << seen;
    EXPECT_NEAR(loaded.column, started.column, 1) << "the column after the load\n" << seen;
    EXPECT_NEAR(restarted.column, started.column, 1) << "the column after the restart\n" << seen;
    // The flare: it burns at the start and is over at the save ...
    ASSERT_GT(started.flareMost, 0) << seen;
    ASSERT_EQ(started.flareAtEnd, 0) << seen;
    // ... so the load leaves it over, and the restart lights it again.
    EXPECT_EQ(loaded.flareMost, 0) << "the flare after the load\n" << seen;
    EXPECT_GT(restarted.flareMost, 0) << "the flare after the restart\n" << seen;
}

}  // namespace
