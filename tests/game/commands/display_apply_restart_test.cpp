// "Display modes" -> "Apply" and the start after it, each in a child process on the packed sample
// with the sample's "config.def" beside it, as a new player has them: the first run applies a mode
// the adapter offers and quits; the second, started on the file the first one wrote, has a soldier
// made and logged in, opens the briefing and the Missions list, starts the mission chosen there and
// quits from the in-game menu. What the sample's settings give a start must still be there: the
// Missions list with the sample's mission, the briefing's photos and land map, and the player's
// grenade.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "core/console/console_var.h"
#include "core/winos.h"
#include "game/commands/mission_commands.h"
#include "game/game_test_hooks.h"
#include "gui/lists/gui_list_box.h"
#include "gui/media/gui_map_view.h"
#include "gui/media/gui_slide_show.h"
#include "gui/screens/gui.h"
#include "platform/d3d8_test_hooks.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotes = "restart.txt";

std::string g_notes;
bool g_loadSeen = false;
int g_missionFrames = 0;

void Note(const std::string& line)
{
    g_notes += line + "\n";
    WriteFileBytes(kNotes, g_notes);
}

int ApplyAMode()
{
    const D3DDISPLAYMODE modes[] = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    D3D8TestSetAdapterModes(modes, 2);
    gui_test::GuiDriver driver;
    driver.ClickWhen("MAINMENU", "setup");
    driver.ClickWhen("SETUP", "display");
    driver.ClickWhen("DISPLAY", "modes");
    driver.ClickWhen("DISPLAY", "apply");
    driver.ClickWhen("DISPLAY", "return");
    driver.ClickWhen("SETUP", "back");
    driver.ClickWhen("MAINMENU", "quit");
    char commandLine[] = "";
    const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOW);
    Note(std::string("graph mode: ") + FindCVar("gs_graphmode")->String());
    Note(sample_walk::DriverLine(driver));
    return exitCode;
}

template <typename Control>
Control* ControlOf(const char* screen, const char* name)
{
    GuiScreen* found = GuiFindScreen(screen);
    return found && found != g_gui.errorScreen ? dynamic_cast<Control*>(found->FindControl(name)) : nullptr;
}

// As the mission begins to load, the screens the player has just seen: the Missions list's lines, the
// briefing's photos and the land map its map shows.
void OnMissionStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
    if (road != MISSION_LOAD || g_loadSeen)
        return;
    g_loadSeen = true;
    std::string lines;
    if (const GuiListBox* list = ControlOf<GuiListBox>("QUICKMISSIONS", "missions")) {
        for (u32_t i = 0; i < list->ItemCount(); ++i)
            lines += std::string(i ? "," : "") + list->ItemText(i);
    }
    Note("missions list: " + lines);
    Note("mission: " + std::string(FindCVar("dsmap")->String()));
    const GuiSlideShow* photos = ControlOf<GuiSlideShow>("BRIEFING", "photos");
    Note("briefing photos: " + std::to_string(photos ? photos->ImageCount() : 0));
    const GuiMapView* map = ControlOf<GuiMapView>("BRIEFING", "map");
    // The screen's own picture stands in for a land map the settings do not name: the name is noted.
    Note(std::string("briefing land map: ") + FindCVar("gs_briefinglandmap")->String() +
         (map && map->mapTexture ? ", drawn" : ", none"));
}

// In the mission's third drawn frame: the player's grenade, then Escape for the in-game menu.
void OnMissionFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_missionFrames;
    if (frame == 3) {
        std::string grenade = "none";
        if (const Actor* player = PlayerActor()) {
            for (const Weapon* weapon : player->weapons) {
                if (weapon && weapon->slotType == WEAPON_SLOT_GRENADE)
                    grenade = weapon->name.Text();
            }
        }
        Note("grenade: " + grenade);
        PlatformInjectKey(kKeyEscape, true);
    } else if (frame == 4) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

int StartAgain()
{
    gui_test::GuiDriver driver;
    driver.ClickWhen("MAINMENU", "briefing");
    driver.ClickWhen("BRIEFING", "back");
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "missions");
    driver.ClickWhen("QUICKMISSIONS", "missions");
    driver.ClickWhen("QUICKMISSIONS", "start");
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    Note(sample_walk::DriverLine(driver));
    return exitCode;
}

const bool g_applyJob = RegisterChildJob("display_apply", ApplyAMode);
const bool g_startJob = RegisterChildJob("display_apply_restart", StartAgain);

class DisplayApplyRestart : public TempDirTest {};

TEST_F(DisplayApplyRestart, TheNextStartKeepsTheMissionsTheBriefingAndTheGrenade)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;

    const ProgramResult apply = RunChildJob("display_apply", TempPath(), {{"ALSOFT_DRIVERS", "null"}});
    std::string notes = ReadFileBytes(kNotes);
    ASSERT_TRUE(apply.exited) << ReadFileBytes("stderr.txt") << notes;
    ASSERT_EQ(apply.exitCode, 0) << notes;
    ASSERT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    s32_t mode[3];
    ASSERT_GE(ParseModeText(sample_walk::Line(notes, "graph mode").c_str(), mode), 2) << notes;
    const std::string written = ReadFileBytes("config.def");
    ASSERT_EQ(written.rfind("rbwindowed true\nriwidth " + std::to_string(mode[0]) + "\n", 0), 0u)
        << "the applied mode is what the next start reads\n"
        << written;

    std::filesystem::remove(kNotes);
    const ProgramResult start =
        RunChildJob("display_apply_restart", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
    notes = ReadFileBytes(kNotes);
    ASSERT_TRUE(start.exited) << ReadFileBytes("stderr.txt") << notes;
    EXPECT_EQ(start.exitCode, 0) << notes;
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "missions list"), "map_01") << "the sample's missions, all of them\n" << notes;
    EXPECT_EQ(sample_walk::Line(notes, "mission"), "map_01") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "briefing photos"), "2") << "the two photos the sample names\n" << notes;
    EXPECT_EQ(sample_walk::Line(notes, "briefing land map"), "map_01_land, drawn") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "grenade"), "grenade") << "the sample's carried grenade\n" << notes;
}

}  // namespace
