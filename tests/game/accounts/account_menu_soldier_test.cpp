// Who plays, walked in the menus of one run in a child process on the packed sample, the soldier
// "ann" (password "pw") written before the start:
// - "Soldiers", then "Back" with nothing typed: the list has chosen ann, and nobody is logged in, so
//   the main menu offers no "Play".
// - A wrong password typed and "Log in" refused, then "Back": no "Play" either.
// - "sam" and "nia" made (nia is in force), sam chosen in the list, "Back", "Always run" unticked on
//   the Options screen, then "Play": the mission saved and accomplished. The menus name nia, and
//   the settings, the savegame and the progress are hers; sam's file holds none of them.
// No road writes ann's file. A mission started where none may be is ended at once (the window
// closed), and the driver's steps are then left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/uff_file.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/account_file.h"
#include "game/accounts/accounts.h"
#include "game/accounts/current_account.h"
#include "game/accounts/player_account.h"
#include "game/mission/mission_end.h"
#include "gui/screens/gui_live_values.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kMap = "map_01";

enum class Road { SoldiersBack, WrongPassword, ChosenWhileAnotherInForce };

Road g_road = Road::SoldiersBack;
std::string g_notes;
int g_frames = 0;
bool g_accomplished = false;

// The savegames the current account holds of the sample's mission.
std::size_t CurrentSavegames()
{
    PlayerAccount* account = GetCurrentAccount();
    return account ? account->GetMissionSavegames(kMap).savegames.size() : 0;
}

// As the mission begins: whose it is, whom the menus name, the player's name and the list's choice.
void OnStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
    if (road != MISSION_LOAD || step != 27)
        return;
    char menus[64] = {};
    GuiGetLiveValue("$CURRENTACCOUNT", menus, sizeof menus);
    const PlayerAccount* account = GetCurrentAccount();
    g_notes += std::string("mission as ") + (account ? account->name.Text() : "nobody") + ", menus name " + menus +
               ", player " + MissionPlayerName() + ", chosen " + as_accname.String() + "\n";
}

// The roads without "Play" end a mission that starts all the same. The other opens the in-game menu
// for the save, and accomplishes the mission once the save is made.
void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_frames;
    if (g_road != Road::ChosenWhileAnotherInForce) {
        if (frame == 3)
            PlatformInjectCloseRequest();
        return;
    }
    if (frame == 3 || frame == 4)
        PlatformInjectKey(kKeyEscape, frame == 3);
    if (!g_accomplished && CurrentSavegames() > 0) {
        g_accomplished = true;
        MissionAccomplishCommand(nullptr);
        g_notes += "accomplished\n";
    }
}

int WalkTheRoad()
{
    g_road = static_cast<Road>(std::stoi(ReadFileBytes("road.txt")));
    gui_test::GuiDriver driver;
    switch (g_road) {
        case Road::SoldiersBack:
            driver.ClickWhen("MAINMENU", "soldiers");
            driver.ClickWhen("ROVUDAZURARAZU", "back");
            driver.ClickWhen("MAINMENU", "play");
            driver.ClickWhen("MAINMENU", "quit");
            break;
        case Road::WrongPassword:
            driver.ClickWhen("MAINMENU", "soldiers");
            driver.TypeWhen("ROVUDAZURARAZU", "login_password", "xx");
            driver.ClickWhen("ROVUDAZURARAZU", "login");
            driver.ClickWhen("ROVUDAZURARAZU", "back");
            driver.ClickWhen("MAINMENU", "play");
            driver.ClickWhen("MAINMENU", "quit");
            break;
        case Road::ChosenWhileAnotherInForce:
            sample_walk::MakeSoldier(driver, "sam");
            sample_walk::MakeSoldierFromSetup(driver, "nia");
            // The list holds ann, sam and nia: sam's line is the second, under a third of its height.
            driver.ClickWhen("SETUP", "accounts");
            driver.ClickWhen("ROVUDAZURARAZU", "accounts", 0.3f);
            driver.ClickWhen("ROVUDAZURARAZU", "back");
            driver.ClickWhen("SETUP", "options");
            driver.ClickWhen("OPTIONS", "alwaysrun");
            driver.ClickWhen("OPTIONS", "back");
            driver.ClickWhen("SETUP", "back");
            driver.ClickWhen("MAINMENU", "play");
            driver.ClickWhen("_MAINMENU", "savegames");
            driver.ClickWhen("SAVEGAMES", "save");
            driver.ClickWhen("SUCCESSSCREEN", "quit");
            break;
    }
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    WriteFileBytes("walk.txt", g_notes + sample_walk::DriverLine(driver) + "\n");
    return exitCode;
}

const bool g_walkJob = RegisterChildJob("account_menu_soldier", WalkTheRoad);

// The soldier's file as the game writes it, with a password.
void WriteSoldier(const char* name)
{
    PlayerAccount account;
    account.name.Assign(name);
    account.playerName.Assign(name);
    account.password.Assign("pw");
    account.SetDefaultKeys();
    ASSERT_TRUE(AccountSave(account)) << name;
}

// What the file holds: a stored setting by its name, "savegames" (of the sample's mission in the
// first play mode) or "completed" (the missions of that mode, each followed by a blank).
std::string Stored(const char* account, const std::string& what)
{
    UffFile file((std::string("accounts/") + account + ".acc").c_str());
    PlayerAccount read;
    if (!AccountReadFile(read, file))
        return "(unreadable)";
    const AccountModeProgress& progress = read.modes[0];
    if (what == "savegames") {
        for (const MissionSavegames& record : progress.savegames) {
            if (std::string(record.mission.Text()) == kMap)
                return std::to_string(record.savegames.size());
        }
        return "0";
    }
    if (what == "completed") {
        std::string missions;
        for (const EngineString& mission : progress.completedMissions)
            missions += std::string(mission.Text()) + " ";
        return missions;
    }
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        if (read.optionNames[i].Text() == what)
            return read.optionValues[i].Text();
    }
    return "(no such setting)";
}

class AccountMenuSoldier : public TempDirTest {};

TEST_F(AccountMenuSoldier, OnlyTheSoldierMadeOrLoggedInWithHisPasswordPlays)
{
    struct Wanted {
        const char* account;
        const char* what;
        const char* value;
    };
    const struct {
        const char* name;
        Road road;
        const char* notes;
        std::vector<Wanted> stored;
    } roads[] = {
        {"Soldiers, then Back", Road::SoldiersBack, "driver: all steps taken\n", {}},
        {"a wrong password, then Back", Road::WrongPassword, "driver: all steps taken\n", {}},
        {"sam chosen in the list while nia is in force",
         Road::ChosenWhileAnotherInForce,
         "mission as nia, menus name nia, player nia, chosen sam\naccomplished\ndriver: all steps taken\n",
         {{"nia", "gbalwaysrun", "false"},
          {"nia", "savegames", "1"},
          {"nia", "completed", "map_01 "},
          {"sam", "gbalwaysrun", "true"},
          {"sam", "savegames", "0"},
          {"sam", "completed", ""}}},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all("accounts");
        ASSERT_NO_FATAL_FAILURE(WriteSoldier("ann"));
        const auto annWritten = std::filesystem::last_write_time("accounts/ann.acc");
        ASSERT_TRUE(WriteFileBytes("road.txt", std::to_string(static_cast<int>(road.road))));
        const ProgramResult run =
            RunChildJob("account_menu_soldier", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
        ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(ReadFileBytes("walk.txt"), road.notes) << "the mission played, if any, and the driver's steps";
        EXPECT_TRUE(std::filesystem::last_write_time("accounts/ann.acc") == annWritten) << "ann's file written again";
        for (const Wanted& wanted : road.stored)
            EXPECT_EQ(Stored(wanted.account, wanted.what), wanted.value) << wanted.account << "'s " << wanted.what;
    }
}

}  // namespace
