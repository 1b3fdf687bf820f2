// Soldiers made in the menus of one run, by clicks and typing in a child process on the packed
// sample, over the roads that decide whose settings a soldier keeps:
// - "nia" made and her play mode set to "TACTICAL" on the mode screen, then "sam" made: the account in
//   force is written before another is made, and a soldier made takes none of hers.
// - "Always run" unticked on the Options screen with nobody logged in, then "nia" made: she starts
//   with it off.
// - "nia" made, "TACTICAL" accepted and "Always run" unticked, then "Log in" with her chosen in the
//   list (the accounts screen keeps the soldier in force chosen): what she set stays hers.
// - "nia" made and "Show decals" unticked (which greys "Remove old decals"), then "sam" made, who
//   shows decals: on his Options screen "Remove old decals" takes a click.
// Each soldier's file, written last when the program quits from the main menu, must hold what he or
// she was left with, and so must the variables in force then.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console/console_var.h"
#include "core/files/uff_file.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/account_file.h"
#include "game/accounts/campaign_chronology.h"
#include "game/accounts/player_account.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

enum class Walk { TwoSoldiers, OptionsBeforeTheFirst, LogInAgain, DecalsOfTwoSoldiers };

void SetTactical(gui_test::GuiDriver& driver)
{
    // The mode screen's list, its second line "TACTICAL" under its middle.
    driver.ClickWhen("SETUP", "mode");
    driver.ClickWhen("PLAYMODE", "modes");
    driver.ClickWhen("PLAYMODE", "accept");
}

// From the setup screen: "Always run" (ticked) unticked on the Options screen, and back.
void UntickAlwaysRun(gui_test::GuiDriver& driver)
{
    driver.ClickWhen("SETUP", "options");
    driver.ClickWhen("OPTIONS", "alwaysrun");
    driver.ClickWhen("OPTIONS", "back");
}

// From the setup screen: one click on the Options screen, and back.
void ClickOption(gui_test::GuiDriver& driver, const char* option)
{
    driver.ClickWhen("SETUP", "options");
    driver.ClickWhen("OPTIONS", option);
    driver.ClickWhen("OPTIONS", "back");
}

int WalkTheRoad()
{
    const Walk walk = static_cast<Walk>(std::stoi(ReadFileBytes("road.txt")));
    gui_test::GuiDriver driver;
    switch (walk) {
        case Walk::TwoSoldiers:
            sample_walk::MakeSoldier(driver, "nia");
            SetTactical(driver);
            sample_walk::MakeSoldierFromSetup(driver, "sam");
            driver.ClickWhen("SETUP", "back");
            break;
        case Walk::OptionsBeforeTheFirst:
            driver.ClickWhen("MAINMENU", "setup");
            UntickAlwaysRun(driver);
            driver.ClickWhen("SETUP", "back");
            sample_walk::MakeSoldier(driver, "nia");
            driver.ClickWhen("SETUP", "back");
            break;
        case Walk::LogInAgain:
            sample_walk::MakeSoldier(driver, "nia");
            SetTactical(driver);
            UntickAlwaysRun(driver);
            // "Log in" leads to the main menu.
            driver.ClickWhen("SETUP", "accounts");
            driver.TypeWhen("ROVUDAZURARAZU", "login_password", "pw");
            driver.ClickWhen("ROVUDAZURARAZU", "login");
            break;
        case Walk::DecalsOfTwoSoldiers:
            sample_walk::MakeSoldier(driver, "nia");
            ClickOption(driver, "decals");
            sample_walk::MakeSoldierFromSetup(driver, "sam");
            ClickOption(driver, "removedecals");
            driver.ClickWhen("SETUP", "back");
            break;
    }
    driver.ClickWhen("MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(nullptr, nullptr);
    WriteFileBytes("walk.txt", sample_walk::DriverLine(driver) + "\nin force: as_spmod " +
                                   std::to_string(SinglePlayerMode()) + ", gbalwaysrun " +
                                   FindCVar("gbalwaysrun")->ValueToText() + "\n");
    return exitCode;
}

const bool g_walkJob = RegisterChildJob("account_menu_modes", WalkTheRoad);

// The stored value of the setting in the account's file; "(unreadable)" when the file is not one.
std::string Stored(const char* account, const char* setting)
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

class AccountMenuModes : public TempDirTest {};

TEST_F(AccountMenuModes, EachSoldierMadeInTheMenusKeepsHisOwnPlayMode)
{
    struct Wanted {
        const char* account;
        const char* setting;
        const char* value;
    };
    const struct {
        const char* name;
        Walk walk;
        std::vector<Wanted> stored;
        const char* inForce;  // the play mode's number and "Always run" when the program quits
    } walks[] = {
        {"two soldiers, the first in TACTICAL",
         Walk::TwoSoldiers,
         {{"nia", "as_spmod", "TACTICAL"}, {"sam", "as_spmod", "ZEZOD"}, {"sam", "gbalwaysrun", "true"}},
         "as_spmod 0, gbalwaysrun true"},
        {"Always run unticked with nobody logged in, then the first soldier",
         Walk::OptionsBeforeTheFirst,
         {{"nia", "gbalwaysrun", "false"}, {"nia", "as_spmod", "ZEZOD"}},
         "as_spmod 0, gbalwaysrun false"},
        {"the soldier in force logs in again",
         Walk::LogInAgain,
         {{"nia", "gbalwaysrun", "false"}, {"nia", "as_spmod", "TACTICAL"}},
         "as_spmod 1, gbalwaysrun false"},
        {"decals off for the first soldier, then the old decals removed for the second",
         Walk::DecalsOfTwoSoldiers,
         {{"nia", "rbshowdecals", "false"},
          {"nia", "rbremovedecals", "false"},
          {"sam", "rbshowdecals", "true"},
          {"sam", "rbremovedecals", "true"}},
         "as_spmod 0, gbalwaysrun true"},
    };
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        for (const char* name : {"nia", "sam"})
            std::remove((std::string("accounts/") + name + ".acc").c_str());
        ASSERT_TRUE(WriteFileBytes("road.txt", std::to_string(static_cast<int>(walk.walk))));
        const ProgramResult run =
            RunChildJob("account_menu_modes", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
        ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(ReadFileBytes("walk.txt"), "driver: all steps taken\nin force: " + std::string(walk.inForce) + "\n")
            << "what the driver did and what was in force when the program quit";
        for (const Wanted& wanted : walk.stored)
            EXPECT_EQ(Stored(wanted.account, wanted.setting), wanted.value)
                << wanted.account << "'s stored " << wanted.setting << ", wanted what was left in force";
    }
}

}  // namespace
