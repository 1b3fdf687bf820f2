// An account's stored settings over the program's starts and ways out, in a child process on the
// packed sample: two accounts are written beforehand, both in the play mode "TACTICAL" with settings
// of their own ("ivo" with the password "pw", "ada" with none); then the program starts with or
// without "-a", "-m" and "-p" and leaves through the in-game menu's "Quit", its "Leave" and then the
// main menu's "Quit", or the window closed. Each account file must then read back what was stored:
// no road writes over an account settings that were never its own.
// - A start with "-m" logs the "-a" account in as the menus' log-in does, password checked: "ada"
//   plays her own mode (her squadmate with her); "ivo", whose password the command line cannot
//   give, is not logged in and the mission is played without an account.
// - "-a" without "-m", and "-m" without "-a" (the account "developer", which is not there), log
//   nobody in.
// - The player is called as the start names him, after the name given with "-a" (or "developer"),
//   whether an account logged in, refused, or none has that name; the rifle he takes says so, and so
//   does every message of his drive in the jeep, taken and left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "core/console/console_var.h"
#include "core/frame_view.h"
#include "core/files/uff_file.h"
#include "core/winos.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/account_file.h"
#include "game/accounts/current_account.h"
#include "game/accounts/campaign_chronology.h"
#include "game/accounts/player_account.h"
#include "game/game_test_hooks.h"
#include "game/player/vehicle_control.h"
#include "map/registry/world_registry.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/keep_var.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"
#include "tests/game/use_click.h"
#include "world/objects/dynamic_object.h"

namespace {

constexpr int kKeyEscape = 0x01;

// The settings each account was left with: its play mode and a few others, none at its start value.
struct Setting {
    const char* name;
    const char* ivo;
    const char* ada;
};
constexpr Setting kSettings[] = {
    {"as_spmod", "TACTICAL", "TACTICAL"}, {"gi_mousesensitivity", "80", "35"}, {"si_musicvolume", "30", "90"},
    {"as_tqmod", "MEDIUM", "LOW"},        {"gbalwaysrun", "false", "false"},   {"rbshadows", "false", "true"},
};

// How the program is left once it runs: the mission's frame at which it begins.
enum class WayOut { InGameQuit, LeaveThenMainMenuQuit, WindowClosed, MainMenuQuit };
constexpr int kLeaveAtFrame = 5;

struct RoadRun {
    WayOut out = WayOut::InGameQuit;
    int frames = 0;
    std::string account;   // the current account in the mission's first frame, "" for none
    std::string player;    // the player's name then
    std::string message;   // the message console's line of the rifle taken in the second frame
    std::string messages;  // every line of the message console after the jeep was taken and left
    int mode = -1;         // the play mode in force then
    bool mate = false;     // the squadmate in the mission
};
RoadRun g_run;

// The rifle placed in the mission, lying with its envelope and no owner; null when there is none.
Weapon* PlacedRifle()
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i) {
        if (auto* weapon = dynamic_cast<Weapon*>(objects[i]); weapon && weapon->envelope && !weapon->owner)
            return weapon;
    }
    return nullptr;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    ++g_run.frames;
    if (g_run.frames == 1) {
        const PlayerAccount* current = GetCurrentAccount();
        g_run.account = current ? current->name.Text() : "";
        g_run.player = g_frameView.player ? g_frameView.player->name.Text() : "(no player)";
        g_run.mode = SinglePlayerMode();
        g_run.mate = sample_walk::SoldierNamed("mate") != nullptr;
    }
    // The player puts his rifle down and takes the one placed in the mission by the use click: the
    // message console says who took it.
    if (g_run.frames == 2) {
        auto* player = dynamic_cast<Actor*>(g_frameView.player);
        Weapon* placed = PlacedRifle();
        if (player && placed) {
            player->DropItem(1);
            UseClickOn(placed->envelope);
            const std::vector<std::string> lines = engine_log::ConsoleLines(4);
            g_run.message = lines.empty() ? "(no message)" : lines.back().substr(0, lines.back().find('\n'));
        } else {
            g_run.message = player ? "(no rifle placed)" : "(no player)";
        }
    }
    // Then he takes the jeep by the use click and leaves it by the drop key: each says who did.
    if (g_run.frames == 3) {
        if (auto* jeep = dynamic_cast<Vehicle*>(DynObjectFind("jeep")); jeep && jeep->envelope)
            UseClickOn(jeep->envelope);
    }
    if (g_run.frames == 4) {
        g_input.actionReleased[ACTION_DROP_WEAPON] = INPUT_STATE_DOWN;
        VehicleControlUpdate();
        g_input.actionReleased[ACTION_DROP_WEAPON] = 0;
        g_run.messages = " | ";
        for (const std::string& line : engine_log::ConsoleLines(4))
            g_run.messages += line.substr(0, line.find('\n')) + " | ";
    }
    if (g_run.out == WayOut::WindowClosed) {
        if (g_run.frames == kLeaveAtFrame)
            PlatformInjectCloseRequest();
    } else if (g_run.frames == kLeaveAtFrame) {
        PlatformInjectKey(kKeyEscape, true);
    } else if (g_run.frames == kLeaveAtFrame + 1) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

// The road the test wrote into "road.txt": the way out's number on the first line, the command line
// on the second.
int RunTheRoad()
{
    const std::string road = ReadFileBytes("road.txt");
    const std::size_t end = road.find('\n');
    g_run = RoadRun();
    g_run.out = static_cast<WayOut>(std::stoi(road.substr(0, end)));
    std::string commandLine = road.substr(end + 1);
    gui_test::GuiDriver driver;
    switch (g_run.out) {
        case WayOut::InGameQuit:
            driver.ClickWhen("_MAINMENU", "quit");
            break;
        case WayOut::LeaveThenMainMenuQuit:
            driver.ClickWhen("_MAINMENU", "leave");
            driver.ClickWhen("MAINMENU", "quit");
            break;
        case WayOut::MainMenuQuit:
            driver.ClickWhen("MAINMENU", "quit");
            break;
        case WayOut::WindowClosed:
            break;
    }
    GameSetTestHooks({-1, nullptr, OnFrame});
    const int exitCode = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOW);
    GameSetTestHooks({});
    WriteFileBytes("run.txt", "frames: " + std::to_string(g_run.frames) + "\naccount: " + g_run.account + "\nplayer: " +
                                  g_run.player + "\nmessage: " + g_run.message + "\nmessages: " + g_run.messages +
                                  "\nmode: " + std::to_string(g_run.mode) + "\nmate: " + (g_run.mate ? "yes" : "no") +
                                  "\n" + sample_walk::DriverLine(driver) + "\n");
    return exitCode;
}

const bool g_roadJob = RegisterChildJob("account_start_road", RunTheRoad);

// The account written as the game writes it, with the settings of the table: the variables hold them
// while it is written, so that the file holds them whichever of the two it takes them from.
void WriteAccount(const char* name, const char* password, bool ivo)
{
    KeepAllVars kept;
    PlayerAccount account;
    account.name.Assign(name);
    account.playerName.Assign(name);
    account.password.Assign(password);
    account.SetDefaultKeys();
    for (const Setting& setting : kSettings) {
        const char* value = ivo ? setting.ivo : setting.ada;
        for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
            if (std::string(account.optionNames[i].Text()) == setting.name)
                account.optionValues[i].Assign(value);
        }
        if (ConsoleVar* cvar = FindCVar(setting.name))
            cvar->SetFromText(value);
    }
    const s32_t mode = SinglePlayerMode();
    SetSinglePlayerMode(1);
    ASSERT_TRUE(AccountSave(account)) << name;
    SetSinglePlayerMode(mode);
}

// The stored value of the setting in the account's file; "(unreadable)" when the file is not one.
std::string StoredSetting(const char* account, const char* setting)
{
    UffFile file((std::string("accounts/") + account + ".acc").c_str());
    PlayerAccount read;
    if (!AccountReadFile(read, file))
        return "(unreadable)";
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        if (std::string(read.optionNames[i].Text()) == setting)
            return read.optionValues[i].Text();
    }
    return "(no such setting)";
}

class AccountStartRoads : public TempDirTest {};

TEST_F(AccountStartRoads, EveryStartAndWayOutKeepsTheSettingsEachAccountWasLeftWith)
{
    struct Road {
        const char* commandLine;
        WayOut out;
        const char* name;
        const char* loggedIn;  // the account of the mission, "" for none
        const char* player;    // the player's name in the mission
        int mode;              // the play mode in force in the mission (-1: no mission)
    };
    const Road roads[] = {
        {"-a ivo -m map_01", WayOut::InGameQuit, "-a ivo -m, the in-game Quit", "", "ivo", 0},
        {"-a ivo -m map_01 -p 2.7 0 13.7", WayOut::WindowClosed, "-a ivo -m -p, the window closed", "", "ivo", 0},
        {"-a ada -m map_01", WayOut::InGameQuit, "-a ada -m, the in-game Quit", "ada", "ada", 1},
        {"-a ada -m map_01 -p 2.7 0 13.7", WayOut::WindowClosed, "-a ada -m -p, the window closed", "ada", "ada", 1},
        {"-a ada -m map_01", WayOut::LeaveThenMainMenuQuit, "-a ada -m, Leave and the main menu's Quit", "ada", "ada",
         1},
        {"-m map_01", WayOut::InGameQuit, "-m without -a, the in-game Quit", "", "developer", 0},
        {"-a nobody -m map_01", WayOut::InGameQuit, "-a with no account -m, the in-game Quit", "", "nobody", 0},
        {"-a nobody -m map_01 -p 2.7 0 13.7", WayOut::WindowClosed, "-a with no account -m -p, the window closed", "",
         "nobody", 0},
        {"-a ivo", WayOut::MainMenuQuit, "-a without -m, the main menu's Quit", "", "", -1},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(WriteAccount("ivo", "pw", true));
        ASSERT_NO_FATAL_FAILURE(WriteAccount("ada", "", false));
        ASSERT_TRUE(WriteFileBytes("road.txt", std::to_string(static_cast<int>(road.out)) + "\n" + road.commandLine));
        const ProgramResult run =
            RunChildJob("account_start_road", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(400));
        const std::string notes = ReadFileBytes("run.txt");
        ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(notes.find("driver: all steps taken"), std::string::npos) << notes;
        if (road.mode >= 0) {
            EXPECT_EQ(sample_walk::Line(notes, "account"), road.loggedIn) << "the account the mission was played with\n"
                                                                          << notes;
            EXPECT_EQ(sample_walk::Line(notes, "player"), road.player) << "the player's name in the mission\n" << notes;
            EXPECT_EQ(sample_walk::Line(notes, "message"), std::string(road.player) + ": rifle taken")
                << "the player's first message names him\n"
                << notes;
            const std::string messages = sample_walk::Line(notes, "messages");
            for (const char* text : {": rifle taken", ": The vehicle is taken.", ": You left the vehicle."})
                EXPECT_NE(messages.find(" | " + std::string(road.player) + text + " | "), std::string::npos)
                    << "wanted the line \"" << road.player << text << "\" among the messages of his drive\n"
                    << notes;
            EXPECT_EQ(sample_walk::Number(notes, "mode"), road.mode) << "the play mode in force\n" << notes;
            EXPECT_EQ(sample_walk::Line(notes, "mate"), road.mode == 1 ? "yes" : "no")
                << "the squadmate goes with the play mode \"TACTICAL\" only\n"
                << notes;
        }
        // A name with no account behind it is the player's only: no account is made for it.
        for (const char* nameOnly : {"developer", "nobody"})
            EXPECT_FALSE(std::filesystem::exists(std::string("accounts/") + nameOnly + ".acc"))
                << "an account file written for \"" << nameOnly << "\", which is no account";
        for (const Setting& setting : kSettings) {
            EXPECT_EQ(StoredSetting("ivo", setting.name), setting.ivo)
                << "ivo's stored " << setting.name << " after the road, wanted what he left it at";
            EXPECT_EQ(StoredSetting("ada", setting.name), setting.ada)
                << "ada's stored " << setting.name << " after the road, wanted what she left it at";
        }
    }
}

}  // namespace
