// Screens of the newer control kinds built from a script text on the 160 x 120 drawing fixture: the
// script is written to the working folder, read through the script cache and its first section made
// the current screen.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/files/script_file.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/accounts.h"
#include "game/accounts/player_account.h"
#include "gui/gui_cvars.h"
#include "gui/screen_scripts/screen_script_parser.h"
#include "gui/controls/gui_tooltip.h"
#include "support/files.h"
#include "tests/gui/screens/gui_draw_support.h"

namespace gui_test {

// The account taken into the list and logged in, as a soldier chosen and proved by his password (it
// has none) is: the current account. Its language is the GUI's, so that no switch happens. The log-in
// puts its stored settings in force: a fixture that calls it keeps the variables.
inline void LogInAccount(PlayerAccount* account)
{
    account->language.Assign(language.String());
    AccountsAdd(account);
    as_accname.SetString(account->name.Text());
    as_curpassword.SetString("");
    EXPECT_EQ(AccountLogIn(nullptr), 0);
}

class ControlScreenTest : public GuiDraw {
protected:
    void SetUp() override
    {
        GuiDraw::SetUp();
        CreateScriptCache();
    }
    void TearDown() override
    {
        g_gui.currentScreen = nullptr;
        g_gui.frameTime = 0.0f;
        GuiDraw::TearDown();
        DestroyScriptCache();
    }

    GuiScreen* Build(const std::string& text)
    {
        EXPECT_TRUE(WriteFileBytes("script/controls.scr", text));
        ScriptFile* file = GetScriptFile("controls", true);
        EXPECT_NE(file, nullptr);
        if (!file || file->Root()->children.empty())
            return nullptr;
        for (ScriptSection* section : file->Root()->children)
            ScreenScriptParser(section, nullptr);
        g_gui.currentScreen = GuiFindScreen(file->Root()->children.at(0)->Name());
        return g_gui.currentScreen;
    }
    template <typename Control>
    static Control* ControlAt(GuiScreen* screen, u32_t index)
    {
        return screen ? dynamic_cast<Control*>(screen->Control(index)) : nullptr;
    }
    // The text the current screen's message box was last given.
    static std::string Message()
    {
        GuiToolTip* box = g_gui.currentScreen ? g_gui.currentScreen->GetToolTip() : nullptr;
        return box ? box->text : "(no message box)";
    }
};

}  // namespace gui_test
