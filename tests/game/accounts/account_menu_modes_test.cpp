// Two soldiers made in the menus of one run, by clicks and typing in a child process on the packed
// sample: "nia" made and her play mode set to "TACTICAL" on the mode screen, then "sam" made. Each
// soldier's file must then hold the mode he or she was left in: the account in force is written
// before another is made, and a soldier made starts with the program's own settings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/console/console_var.h"
#include "core/files/uff_file.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/account_file.h"
#include "game/accounts/player_account.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

void SetTactical(gui_test::GuiDriver& driver)
{
    // The mode screen's list, its second line "TACTICAL" under its middle.
    driver.ClickWhen("SETUP", "mode");
    driver.ClickWhen("PLAYMODE", "modes");
    driver.ClickWhen("PLAYMODE", "accept");
}

int WalkTheRoad()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeSoldier(driver, "nia");
    SetTactical(driver);
    driver.ClickWhen("SETUP", "accounts");
    driver.TypeWhen("ROVUDAZURARAZU", "new_name", "sam");
    driver.TypeWhen("ROVUDAZURARAZU", "new_password", "pw");
    driver.TypeWhen("ROVUDAZURARAZU", "new_repeat", "pw");
    driver.ClickWhen("ROVUDAZURARAZU", "create");
    driver.ClickWhen("SETUP", "back");
    driver.ClickWhen("MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(nullptr, nullptr);
    WriteFileBytes("walk.txt", sample_walk::DriverLine(driver) + "\n");
    return exitCode;
}

const bool g_walkJob = RegisterChildJob("account_menu_modes", WalkTheRoad);

// The stored play mode in the account's file; "(unreadable)" when the file is not one.
std::string StoredMode(const char* account)
{
    UffFile file((std::string("accounts/") + account + ".acc").c_str());
    PlayerAccount read;
    if (!AccountReadFile(read, file))
        return "(unreadable)";
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        if (std::string(read.optionNames[i].Text()) == "as_spmod")
            return read.optionValues[i].Text();
    }
    return "(no play mode)";
}

class AccountMenuModes : public TempDirTest {};

TEST_F(AccountMenuModes, EachSoldierMadeInTheMenusKeepsHisOwnPlayMode)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run =
        RunChildJob("account_menu_modes", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes("walk.txt"), "driver: all steps taken\n");
    EXPECT_EQ(StoredMode("nia"), "TACTICAL") << "nia's stored play mode, wanted the one she chose";
    EXPECT_EQ(StoredMode("sam"), "ZEZOD") << "sam's stored play mode, wanted the start's";
}

}  // namespace
