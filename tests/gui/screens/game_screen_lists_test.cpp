// List boxes built from screen scripts, and the lists the game fills on its screens: the subtitle
// layer keeps its last two lines, the objectives list takes coloured entries and empties, the
// satellite view's marker list shows the map's markers, and the resolution list selects an entry.
#include <gtest/gtest.h>

#include <string>

#include "ai/envelopes/envelope_markers.h"
#include "core/console/console_var.h"
#include "core/files/script_file.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/campaign_chronology.h"
#include "gui/controls/gui_controls.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/screens/gui.h"
#include "gui/screens/gui_in_game.h"
#include "gui/lists/gui_list_box.h"
#include "gui/screens/mission_screen_lines.h"
#include "gui/screen_scripts/screen_script_parser.h"
#include "support/keep_var.h"
#include "support/temp_dir.h"

namespace {

// Handler that does nothing and returns 0, so that g_scriptCommand is a real console command the
// sel_fn key can find by name.
s32_t NoteNothing(const char*)
{
    return 0;
}
// String variable named by sel_hold_var in the first test; the parser binds the list to this
// object, so boundVar is compared by address.
ConsoleVar g_scriptChoice("gui_test_script_choice", CVAR_STRING, "");
ConsoleVar g_scriptCommand("gui_test_script_command", NoteNothing);

// Every test writes its script into the temporary directory, so files from one test never reach
// another.
class GameScreenLists : public TempDirTest {
protected:
    void TearDown() override
    {
        // Markers, mission screen state and the subtitle count are globals, so they are reset by
        // hand and the next test starts with no markers and no subtitle history.
        EnvelopeMarkersFree();
        MissionScreenReset();
        g_gui.subtitleLineCount = 0;
        GuiShutdown();
        // Drops the loaded "lists" script, so a later Build under the same name reads the new text
        // instead of the cached one.
        DestroyScriptCache();
        TempDirTest::TearDown();
    }

    // Loads the screens of the script text.
    void Build(const std::string& text)
    {
        // GetScriptFile finds the file by the bare name "lists" under script/, which is why the
        // path and the name must match.
        ASSERT_TRUE(WriteFileBytes("script/lists.scr", text));
        ScriptFile* file = GetScriptFile("lists", true);
        ASSERT_NE(file, nullptr);
        // Each top-level section, such as <MENU>, becomes one screen, parsed with no parent
        // screen.
        for (ScriptSection* section : file->Root()->children)
            ScreenScriptParser(section, nullptr);
    }
    // Joins the items with "|", so two items read "ZEZOD|TACTICAL" and an empty list reads "".
    static std::string Items(const GuiListBox& list)
    {
        std::string items;
        for (u32_t i = 0; i < list.ItemCount(); ++i)
            items += std::string(i ? "|" : "") + list.ItemText(i);
        return items;
    }
};

TEST_F(GameScreenLists, ScriptKeysSetUpTheListAndItsSourceFillsItAtOnce)
{
    Build(
        "<MENU>\n<LISTBOX> property name modes; property coord 0.1 0.2 0.3 0.4; property color FF00FF00; "
        "property fontsize 7; property sel_hold_var gui_test_script_choice; "
        "property sel_fn gui_test_script_command; property call other.RefreshData; "
        "property columns 0.5 0.75; property taligns LEFT RIGHT; property talign RIGHT; "
        "property source spmods_list; </LISTBOX>\n"
        "<LISTBOX> property name loose; property sel_hold_var no_such_variable; "
        "property sel_fn no_such_command; </LISTBOX>\n</MENU>\n");
    GuiListBox* list = GuiFindLoadedList("MENU", "modes");
    ASSERT_NE(list, nullptr);
    // coord gives x, y, width and height in that order, so 0.2 is y and 0.4 is the height.
    EXPECT_FLOAT_EQ(list->y, 0.2f);
    EXPECT_FLOAT_EQ(list->height, 0.4f);
    EXPECT_EQ(list->textColour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(list->fontSize, 7.0f);
    EXPECT_EQ(list->boundVar, &g_scriptChoice);
    EXPECT_STREQ(list->changeEvent.Text(), "other.RefreshData");
    EXPECT_EQ(list->ColumnCount(), 2u);
    EXPECT_EQ(list->alignment, GUI_LIST_RIGHT);
    EXPECT_EQ(Items(*list), "ZEZOD|TACTICAL");
    EXPECT_EQ(list->refreshCount, 1);

    GuiListBox* loose = GuiFindLoadedList("MENU", "loose");
    ASSERT_NE(loose, nullptr);
    // A variable or command name that finds nothing leaves the list unbound instead of failing the
    // parse.
    EXPECT_EQ(loose->boundVar, nullptr);
}

// The play-mode list writes as_spmod on every line picked, and "Back" leaves without putting the pick
// in force: opened again, the screen shows the mode in force (its name and its line), not the pick.
TEST_F(GameScreenLists, ThePlayModeScreenShowsTheModeInForceAfterBack)
{
    // KeepVar puts as_spmod back when the test ends, because this test writes the pick into it.
    KeepVar mode(as_spmod);
    Build(
        "<SETUP>\n<BUTTON> property name mode; property call PLAYMODE; </BUTTON>\n</SETUP>\n"
        "<PLAYMODE>\n<LISTBOX> property name modes; property source spmods_list; property sel_hold_var as_spmod; "
        "</LISTBOX>\n<BUTTON> property name back; property call SETUP; </BUTTON>\n</PLAYMODE>\n");
    // Checks the current screen before each click, so a click that led to the wrong screen fails
    // at the next step.
    const auto click = [](const char* screen, const char* button) {
        ASSERT_EQ(g_gui.currentScreen, GuiFindLoadedScreen(screen));
        GuiControl* control = GuiFindItemInScreen(g_gui.currentScreen, button);
        ASSERT_NE(control, nullptr);
        control->OnClick(0, 0);
    };
    GuiListBox* list = GuiFindLoadedList("PLAYMODE", "modes");
    ASSERT_NE(list, nullptr);
    // "TACTICAL" accepted earlier.
    SetSinglePlayerMode(1);
    as_spmod.SetString("TACTICAL");
    g_gui.currentScreen = GuiFindLoadedScreen("SETUP");

    click("SETUP", "mode");
    EXPECT_EQ(list->SelectedItem(), 1);
    list->SelectPrevious();
    ASSERT_STREQ(as_spmod.String(), "ZEZOD") << "the pick";
    click("PLAYMODE", "back");
    EXPECT_EQ(SinglePlayerMode(), 1) << "Back accepts nothing";
    click("SETUP", "mode");
    EXPECT_EQ(list->SelectedItem(), 1) << "the line of the mode in force";
    EXPECT_STREQ(as_spmod.String(), "TACTICAL") << "the name the screen shows";
    SetSinglePlayerMode(0);
}

// A key with no further word hands an empty array: what an earlier row gave is gone.
TEST_F(GameScreenLists, ColumnsAndTheirAlignmentsWithoutWordsLeaveNone)
{
    // rows holds the property text; columns and aligns are the counts expected after all its keys
    // are applied in order.
    struct Case {
        const char* rows;
        u32_t columns;
        u32_t aligns;
    };
    const Case cases[] = {
        {"property columns 0.5 0.75; property taligns LEFT RIGHT;", 2, 2},
        {"property columns 0.5 0.75; property taligns LEFT RIGHT; property columns;", 0, 2},
        {"property columns 0.5 0.75; property taligns LEFT RIGHT; property taligns;", 2, 0},
        {"property columns 0.5; property columns; property taligns LEFT; property taligns;", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Each case builds its own screen, and the frees at the end of the loop let the next case
        // reread the script.
        Build(std::string("<MENU>\n<LISTBOX> property name cols; ") + c.rows + " </LISTBOX>\n</MENU>\n");
        GuiListBox* list = GuiFindLoadedList("MENU", "cols");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ColumnCount(), c.columns);
        EXPECT_EQ(list->ColumnAlignCount(), c.aligns);
        GuiFreeScreens();
        DestroyScriptCache();
    }
}

TEST_F(GameScreenLists, TheSubtitleLayerKeepsItsLastTwoLines)
{
    Build("<LAYER10>\n<LISTBOX> property name subtitles; </LISTBOX>\n</LAYER10>\n");
    // The second line has a null speaker and shows as "global:", and the third call pushes the
    // first line out.
    GuiShowSubtitle("alpha", "radio.one", 1500);
    GuiShowSubtitle(nullptr, "radio.two", 1500);
    GuiShowSubtitle("bravo", "radio.three", 1500);
    GuiListBox* list = GuiFindLoadedList("LAYER10", "subtitles");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ItemCount(), 2u);
    // rfind with position 0 tests only the prefix, because the text after the speaker is not
    // checked here.
    EXPECT_EQ(std::string(list->ItemText(0)).rfind("global:  ", 0), 0u);
    EXPECT_EQ(std::string(list->ItemText(1)).rfind("bravo:  ", 0), 0u);
}

// A restart or a load begins a play of its own: the panel shows none of the lines before it, and
// keeps its two-line history again from there.
TEST_F(GameScreenLists, ThePlayMessagesClearedLeaveTheSubtitlePanelAndTheRecordToTheNewPlay)
{
    Build(
        "<LAYER10>\n<LISTBOX> property name subtitles; </LISTBOX>\n</LAYER10>\n<layer12>\n</layer12>\n"
        "<layer13>\n</layer13>\n");
    GuiListBox* list = GuiFindLoadedList("LAYER10", "subtitles");
    ASSERT_NE(list, nullptr);
    GuiShowSubtitle("alpha", "radio.one", 1500);
    GuiShowSubtitle("bravo", "radio.two", 1500);
    // The record is scheduled for time 3000, so recordDue is non-zero until the clear resets it.
    const s32_t later = 3000;
    Gui_AddRecord(&later);
    Gui_AddResponse(nullptr);
    GuiClearPlayMessages();
    EXPECT_EQ(Items(*list), "");
    EXPECT_EQ(g_gui.subtitleLineCount, 0u);
    EXPECT_EQ(g_gui.subtitleSlot.shown, 0);
    EXPECT_EQ(g_gui.responseSlot.shown, 0);
    EXPECT_EQ(g_gui.recordDue, 0);

    GuiShowSubtitle("charlie", "radio.three", 1500);
    // After the clear the history starts again from one line, with no trace of alpha or bravo.
    EXPECT_EQ(Items(*list), "charlie:  radio.three");
    EXPECT_EQ(g_gui.subtitleSlot.shown, 1);
    GuiShowSubtitle(nullptr, "radio.four", 1500);
    GuiShowSubtitle("delta", "radio.five", 1500);
    EXPECT_EQ(Items(*list), "global:  radio.four|delta:  radio.five");
    ASSERT_EQ(g_gui.subtitleLineCount, 2u);
    EXPECT_STREQ(g_gui.subtitleLines[0].Text(), "global:  radio.four");
}

TEST_F(GameScreenLists, ObjectivesTakeColouredEntriesAndEmpty)
{
    Build("<OBJECTIVES>\n<LISTBOX> property name goals; property color FFFFFFFF; </LISTBOX>\n</OBJECTIVES>\n");
    GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "goals");
    ASSERT_NE(list, nullptr);
    const u32_t red = 0xFFFF0000u;
    GuiAddObjective("goals", "objectives.first", &red);
    // With no colour given, the entry takes the list's own colour, FFFFFFFF.
    GuiAddObjective("goals", "objectives.second");
    // A list name that finds no list is ignored: the count on goals stays at two.
    GuiAddObjective("nowhere", "objectives.third", &red);
    ASSERT_EQ(list->ItemCount(), 2u);
    EXPECT_EQ(list->ItemColour(0), red);
    EXPECT_EQ(list->ItemColour(1), 0xFFFFFFFFu);

    GuiClearObjectives("goals");
    EXPECT_EQ(list->ItemCount(), 0u);
    EXPECT_EQ(list->ItemColourCount(), 0u);
    // The clear also empties the colour array and leaves no row selected (-1).
    EXPECT_EQ(list->selectedRow, -1);
}

TEST_F(GameScreenLists, TheMarkerListShowsTheMapsMarkers)
{
    Build("<LAYER6>\n<LISTBOX> property name OZICONS; </LISTBOX>\n</LAYER6>\n");
    GuiListBox* list = GuiFindLoadedList("LAYER6", "OZICONS");
    ASSERT_NE(list, nullptr);
    // This leftover line is dropped by the fill, which leaves only the map's markers, in the order
    // they were added.
    list->AddString("left from the last mission");
    ASSERT_TRUE(EnvelopeMarkerAdd("alpha", 1.0f, 2.0f, 0x11u));
    ASSERT_TRUE(EnvelopeMarkerAdd("bravo", 3.0f, 4.0f, 0x22u));
    GuiFillMarkerList();
    EXPECT_EQ(Items(*list), "alpha|bravo");
    // The item colour is the colour passed to the marker, 0x22 for bravo.
    EXPECT_EQ(list->ItemColour(1), 0x22u);
}

TEST_F(GameScreenLists, TheResolutionListSelectsTheEntryAndIgnoresOthers)
{
    Build(
        "<OPTIONS_GRAPHICS_RESOLUTION>\n<LISTBOX> property name resolution; property source quality_list; "
        "</LISTBOX>\n</OPTIONS_GRAPHICS_RESOLUTION>\n");
    GuiListBox* list = GuiFindLoadedList("OPTIONS_GRAPHICS_RESOLUTION", "resolution");
    ASSERT_NE(list, nullptr);
    // The index selects that line of the list filled from quality_list; 7 finds no line, so the
    // selection stays 1.
    GuiSelectResolution(1);
    EXPECT_EQ(list->SelectedItem(), 1);
    GuiSelectResolution(7);
    EXPECT_EQ(list->SelectedItem(), 1);
}

}  // namespace
