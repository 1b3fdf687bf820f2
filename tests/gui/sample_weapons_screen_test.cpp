// The sample's weapon choice reached as a player reaches it: the briefing's WEAPONS button, with the
// sample's screens, their texts, weapon files and the mission's weapon file. The screen has a title of
// its own, the rifle the player carries is offered, its field names it in words, and stepping keeps the
// file the mission start hangs on him.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/console/console_var.h"
#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "core/strings/text_case.h"
#include "game/accounts/campaign_chronology.h"
#include "gui/controls/gui_button.h"
#include "gui/controls/gui_edit_box.h"
#include "gui/controls/gui_text.h"
#include "gui/lists/gui_weapon_list.h"
#include "gui/screens/gui.h"
#include "gui/texts/def_script.h"
#include "support/test_paths.h"
#include "tests/gui/screen_scripts/control_script_support.h"
#include "tests/gui/screens/gui_draw_support.h"

using namespace gui_test;

namespace {

const std::string kSample = TestDataDir() + "/../../data/sample/";

class SampleWeaponsScreen : public GuiDraw {
protected:
    void SetUp() override
    {
        GuiDraw::SetUp();
        for (const char* file : {"script/gui.scr", "script/guimedia.scr", "script/guiparts.scr",
                                 "mission/map_01/mission.wpn", "locale/eng/map_01.asc", "locale/_common/gui.asc"})
            ASSERT_TRUE(WriteFileBytes(file, ReadFileBytes(kSample + file))) << file;
        for (const char* folder : {"object/weapons", "component/gui"}) {
            for (const auto& entry : std::filesystem::directory_iterator(kSample + folder)) {
                if (!entry.is_regular_file())
                    continue;
                const std::string name = std::string(folder) + "/" + entry.path().filename().string();
                ASSERT_TRUE(WriteFileBytes(name, ReadFileBytes(entry.path().string()))) << name;
            }
        }
        DefScriptsInit();
        for (const char* name : {"dsmap", "gs_curprimaryweapon", "gs_primaryweaponinfo"}) {
            ConsoleVar* variable = CVarListFind(name);
            ASSERT_NE(variable, nullptr) << name;
            m_kept.emplace_back(variable, variable->String());
        }
    }
    void TearDown() override
    {
        g_gui.currentScreen = nullptr;
        GuiFreeScreens();
        DestroyScriptCache();
        DefScriptsFree();
        for (auto& [variable, value] : m_kept)
            variable->SetString(value.c_str());
        SetSinglePlayerMode(0);
        GuiDraw::TearDown();
    }
    template <typename Control>
    static Control* Find(const char* screenName, const char* controlName)
    {
        GuiScreen* screen = GuiFindScreen(screenName);
        return screen ? dynamic_cast<Control*>(screen->FindControl(controlName)) : nullptr;
    }

private:
    std::vector<std::pair<ConsoleVar*, std::string>> m_kept;
};

TEST_F(SampleWeaponsScreen, TheBriefingsWeaponsOfferTheCarriedRifleNamedInWords)
{
    // Both play modes: the default one and the one with the squad.
    for (s32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_NE(BuildScreens(ReadFileBytes("script/gui.scr"), "gui"), nullptr);
        CVarListFind("dsmap")->SetString("map_01");
        // As config.def starts the game.
        CVarListFind("gs_curprimaryweapon")->SetString("carried_rifle");
        SetSinglePlayerMode(mode);
        g_gui.currentScreen = GuiFindScreen("BRIEFING");
        auto* button = Find<GuiButton>("BRIEFING", "weapons");
        ASSERT_NE(button, nullptr);
        button->OnClick(0, 0);
        ASSERT_NE(g_gui.currentScreen, nullptr);
        ASSERT_EQ(CompareNoCase(g_gui.currentScreen->name.Text(), "WEAPONS"), 0) << g_gui.currentScreen->name.Text();
        const GuiText* title = g_gui.currentScreen->Text(0);
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title->Text(), "Weapons") << "its own title, not the briefing's";

        auto* list = Find<GuiWeaponList>("WEAPONS", "primary");
        auto* field = Find<GuiEditBox>("WEAPONS", "rifle_info");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(list->Count(), 1u) << "the mission allows the rifle the player carries, once";
        EXPECT_STREQ(list->entries[0].fileName.Text(), "carried_rifle");
        EXPECT_NE(list->entries[0].picture, nullptr) << "the rifle's picture";
        EXPECT_STREQ(field->Text(), "rifle") << "the weapon in words, not a control's name";
        // The choice names the file the mission start hangs on the player and the briefing names.
        EXPECT_STREQ(CVarListFind("gs_curprimaryweapon")->String(), "carried_rifle");
        list->OnIncrement();
        list->OnDecrement();
        EXPECT_STREQ(CVarListFind("gs_curprimaryweapon")->String(), "carried_rifle");
        EXPECT_STREQ(field->Text(), "rifle");

        g_gui.currentScreen = nullptr;
        GuiFreeScreens();
        DestroyScriptCache();
        DefFileFreeAll();
    }
}

}  // namespace
