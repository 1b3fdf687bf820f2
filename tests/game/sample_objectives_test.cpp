// The sample mission's objectives screen over the packed sample data: the mission's handlers list
// the two objectives with the map's own texts when the mission starts, and again, not twice, when it
// is restarted, a done one in green. And the supply crate as the objectives stand at each start (a
// load among them). And the screen opened in the program itself after the use, a restart and loads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/script/global_functions.h"
#include "ai/envelopes/handler_fixture.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "core/input/input.h"
#include "game/mission/objectives.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "gui/texts/def_script.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/screens/gui.h"
#include "gui/lists/gui_list_box.h"
#include "gui/screens/screen_manager.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "render/draw2d/hud_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tests/game/sample_walk.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace {

// Opaque, green the strongest of the three by far: how the README says a done objective shows.
bool IsGreen(u32_t argb)
{
    const u32_t a = argb >> 24, r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    return a == 0xff && g >= 0x80 && g >= r + 0x40 && g >= b + 0x40;
}

class SampleObjectives : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        std::string error;
        ASSERT_TRUE(BfsPackFolder(TestDataDir() + "/../../data/sample", "main.bfs", error)) << error;
        ConStartup();
        ASSERT_TRUE(VFSInit());
        RegisterGlobalScriptFunctions();
        m_keptMap = CVarListFind("dsmap")->String();
        m_keptLanguage = CVarListFind("language")->String();
        CVarListFind("dsmap")->SetString("map_01");
        CVarListFind("language")->SetString("eng");
        DefScriptsInit();  // the markup texts the GUI's start-up makes ready
        GuiLoadGameScreens();
        ASSERT_TRUE(CompileSampleMission({{"mission_watch", "hMission"}}));
    }
    void TearDown() override
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        GuiShutdown();
        DestroyScriptCache();
        VFSShutdown();
        ConShutdown();
        CVarListFind("dsmap")->SetString(m_keptMap.c_str());
        CVarListFind("language")->SetString(m_keptLanguage.c_str());
        HandlerTest::TearDown();
    }
    static std::vector<std::string> Rows(const GuiListBox& list)
    {
        std::vector<std::string> rows;
        for (u32_t i = 0; i < list.ItemCount(); ++i)
            rows.emplace_back(list.ItemText(i));
        return rows;
    }

    std::string m_keptMap;
    std::string m_keptLanguage;
};

TEST_F(SampleObjectives, TheStartAndEveryRestartListTheTwoObjectivesWithTheMapsTexts)
{
    GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "objectives");
    ASSERT_NE(list, nullptr) << "the objectives screen holds the list the mission names";
    EXPECT_EQ(list->ItemCount(), 0u);
    const std::vector<std::string> expected = {
        "Take the supplies: the crate on your left at the start (hold the use key and click on it).",
        "Then reach the outpost's gate."};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EnvelopeResetAll();  // the mission start's, then the restart's
        EXPECT_EQ(Rows(*list), expected);
        ASSERT_EQ(list->ItemColourCount(), 2u);
        EXPECT_EQ(list->ItemColour(0), list->textColour);
        EXPECT_EQ(list->ItemColour(1), list->textColour);
    }
}

// A start (a load among them) that finds objectives done lists them in green, the open ones in the
// list's own colour: a screen left open over the start shows them as they now stand.
TEST_F(SampleObjectives, EachStartColoursTheDoneObjectivesGreen)
{
    GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "objectives");
    ASSERT_NE(list, nullptr);
    const struct {
        const char* start;
        bool done[2];
    } starts[] = {{"the supplies taken", {true, false}},
                  {"both done", {true, true}},
                  {"none done", {false, false}},
                  {"the gate reached alone", {false, true}}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.start);
        ObjectivesReset();
        for (s32_t i = 0; i < 2; ++i) {
            if (start.done[i])
                ObjectiveComplete(i);
        }
        EnvelopeResetAll();
        ASSERT_EQ(list->ItemCount(), 2u);
        ASSERT_EQ(list->ItemColourCount(), 2u);
        for (u32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            if (start.done[i])
                EXPECT_TRUE(IsGreen(list->ItemColour(i))) << std::hex << list->ItemColour(i);
            else
                EXPECT_EQ(list->ItemColour(i), list->textColour);
        }
    }
}

}  // namespace

namespace {

// The supply crate and the spare crate under the sample's own handlers.
class SampleSupplies : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        ConStartup();
        RegisterGlobalScriptFunctions();
        ASSERT_TRUE(CompileSampleMission({{"supplies", "hSupplyCrate"}, {"spare", "hSpareCrate"}}));
    }
    void TearDown() override
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        ConShutdown();
        HandlerTest::TearDown();
    }
    static s32_t SuppliesTaken()
    {
        s32_t n = 0;
        char** lines = ConLines(0);
        for (int i = 0; lines && i < ConLineCapacity(0); ++i)
            n += lines[i] && std::string(lines[i]).find("Supplies taken") != std::string::npos ? 1 : 0;
        return n;
    }
};

// Each start (the mission's, a restart's, a load's) shows the crates as objective 0 stands: with the
// supplies taken the crate is used (no label, nothing to use) and the spare crate is out; the crate
// gives its supplies once.
TEST_F(SampleSupplies, EachStartShowsTheCratesAsTheSuppliesObjectiveStands)
{
    Envelope* crate = EnvelopeFind("supplies");
    Envelope* spare = EnvelopeFind("spare");
    const struct {
        const char* start;
        bool taken;
    } starts[] = {{"the mission's", false}, {"a load after the supplies", true}, {"a load before them", false}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.start);
        ObjectivesReset();
        if (start.taken)
            ObjectiveComplete(0);
        EnvelopeResetAll();
        EXPECT_EQ(crate->disabled, start.taken ? 1 : 0);
        EXPECT_EQ(crate->visible, 1);
        EXPECT_EQ(spare->visible, start.taken ? 1 : 0);
        EXPECT_TRUE(ObjectiveGet(0) == start.taken) << "a start leaves the objectives as they are";
    }
    // Offered: used once; a second use gives nothing, and neither does a use after a load that
    // found the supplies taken.
    crate->Interact();
    crate->Interact();
    EXPECT_EQ(SuppliesTaken(), 1);
    EXPECT_TRUE(ObjectiveGet(0));
    EXPECT_EQ(spare->visible, 1);
    EnvelopeResetAll();
    crate->Interact();
    EXPECT_EQ(SuppliesTaken(), 1);
}

}  // namespace

namespace {

// The objectives screen in the program itself: a child process on the packed sample, its menus driven
// by gui_test::GuiDriver, its mission on the test clock at 100 ms a frame. The recruit plays "Play";
// each play opens the objectives screen with the objectives key and closes it again, then Escape
// opens the in-game menu for the next pick. The plays: the start, then a save; the crate used as a
// player uses it (the use key held, a click on it), then a save; then the restart; then the load of
// the savegame made after the use; then the load of the one made before it; then "Quit". The child
// notes in "objectives.txt", for each play, the list's item colours as the play began (what the start
// left on the screen) and as the opened screen shows them.
constexpr int kKeyEscape = 0x01;
constexpr DWORD kWalkFrameMs = 100;

const char* const kPlays[] = {"start", "used", "saved", "restarted", "loaded after", "loaded before"};
// Counted from the play's first frame: the crate aimed at and used (in the play "used" only), the
// objectives key tapped to open the screen, the list read, the key tapped to close it, the Escape
// for the next pick.
constexpr int kAimAt = 3;
constexpr int kUseAt = 7;
constexpr int kOpenAt = 15;
constexpr int kReadAt = kOpenAt + 3;
constexpr int kCloseAt = kReadAt + 2;
constexpr int kEscapeAt = kCloseAt + 4;

struct PlayNotes {
    std::string atStart = "(not read)";
    std::string opened = "(not read)";
};

struct ObjectivesWalk {
    int play = -1;  // the play under way; -1 before the first frame
    int at = 0;     // frames of the play so far
    bool menu = true;
    int objectivesKey = 0;
    int useKey = 0;
    std::string listColour = "(not read)";
    std::string aim = "(not aimed)";
    PlayNotes plays[std::size(kPlays)];
};
ObjectivesWalk g_objectivesWalk;

std::string Hex(u32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// The list's items as "<count> items: <colour> <colour> ...", and whether the screen is shown.
std::string ObjectiveColours()
{
    const GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "objectives");
    if (!list)
        return "(no list)";
    std::string text = std::to_string(list->ItemCount()) + " items:";
    for (u32_t i = 0; i < list->ItemColourCount(); ++i)
        text += " " + Hex(list->ItemColour(i));
    return text + (g_hudInput.flags.objectivesShown ? ", shown" : ", hidden");
}

void OnObjectivesStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        test_support::StartTestClockFromRealTick();
    sample_walk::PressAtTheLoadWait(road, step);
}

// Frames under a screen (the in-game menu, a load) come without a picture: the first frame with one
// after them begins the next play.
void OnObjectivesFrame(bool present)
{
    ObjectivesWalk& walk = g_objectivesWalk;
    if (!present) {
        walk.menu = true;
        return;
    }
    PlatformTestClockAdvance(kWalkFrameMs);
    if (walk.menu) {
        walk.menu = false;
        walk.at = 0;
        if (++walk.play >= static_cast<int>(std::size(kPlays)))
            return;
        walk.plays[walk.play].atStart = ObjectiveColours();
        walk.objectivesKey = sample_walk::KeyBoundTo(ACTION_OBJECTIVES);
        walk.useKey = sample_walk::KeyBoundTo(ACTION_QUICKMODE);
        if (const GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "objectives"))
            walk.listColour = Hex(list->textColour);
    }
    if (walk.play >= static_cast<int>(std::size(kPlays)))
        return;
    const int at = ++walk.at;
    if (std::string(kPlays[walk.play]) == "used") {
        Envelope* crate = EnvelopeFind("supplies");
        if (at == kAimAt && crate)
            sample_walk::TurnViewTo(ObjectUseBoundObject(crate));
        if (at == kUseAt) {
            // The pick uses the view of the last frame drawn: the crate must be under the crosshair.
            walk.aim = sample_walk::CursorPick(crate);
            PlatformInjectKey(walk.useKey, true);
            PlatformInjectMouseButton(0, true);
            PlatformInjectMouseButton(0, false);
            PlatformInjectKey(walk.useKey, false);
        }
    }
    sample_walk::TapKeyAt(walk.objectivesKey, at, kOpenAt);
    if (at == kReadAt)
        walk.plays[walk.play].opened = ObjectiveColours();
    sample_walk::TapKeyAt(walk.objectivesKey, at, kCloseAt);
    sample_walk::TapKeyAt(kKeyEscape, at, kEscapeAt);
}

int OpenTheObjectivesAfterUseRestartAndLoads()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    for (const char* pick : {"save", "save", "restart", "load2", "load1"}) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", pick);
    }
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnObjectivesFrame, OnObjectivesStep);
    PlatformTestClockStop();
    const ObjectivesWalk& walk = g_objectivesWalk;
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += "objectives key: " + std::string(walk.objectivesKey ? "bound" : "unbound") + "\n";
    text += "use key: " + std::string(walk.useKey ? "bound" : "unbound") + "\n";
    text += "aim: " + walk.aim + "\n";
    text += "list colour: " + walk.listColour + "\n";
    for (size_t i = 0; i < std::size(kPlays); ++i) {
        text += std::string(kPlays[i]) + " at start: " + walk.plays[i].atStart + "\n";
        text += std::string(kPlays[i]) + " opened: " + walk.plays[i].opened + "\n";
    }
    WriteFileBytes("objectives.txt", text);
    return exitCode;
}

const bool g_objectivesJob =
    RegisterChildJob("objectives_after_use_restart_and_loads", OpenTheObjectivesAfterUseRestartAndLoads);

class SampleObjectivesWalk : public TempDirTest {};

// Opened after the use, the screen shows the supplies' objective done (green) and the gate's open (the
// list's own colour); after the restart and the load of the savegame made before the use both are open
// again, as at the start; after the load of the one made after it the supplies' is done. Each opening
// lists them as they stand then, and so does each start for a screen left open over it.
TEST_F(SampleObjectivesWalk, TheScreenShowsTheDoneObjectiveWhenOpenedAfterTheUseARestartAndLoads)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run = RunChildJob("objectives_after_use_restart_and_loads", TempPath(),
                                          {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string notes = ReadFileBytes("objectives.txt");
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "objectives key"), "bound") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "aim"), "crate") << notes;
    const std::string open = sample_walk::Line(notes, "list colour");
    ASSERT_EQ(open, "ffe8dca0") << notes;

    const std::string bothOpen = "2 items: " + open + " " + open;
    const std::string used = sample_walk::Line(notes, "used opened");
    u32_t done = 0;
    ASSERT_EQ(std::sscanf(used.c_str(), "2 items: %x", &done), 1) << notes;
    EXPECT_TRUE(IsGreen(done)) << notes;
    const std::string supplied = "2 items: " + Hex(done) + " " + open;
    const struct {
        const char* play;
        std::string atStart;
        std::string opened;
    } plays[] = {{"start", bothOpen + ", hidden", bothOpen + ", shown"},
                 {"used", bothOpen + ", hidden", supplied + ", shown"},
                 {"saved", supplied + ", hidden", supplied + ", shown"},
                 {"restarted", bothOpen + ", hidden", bothOpen + ", shown"},
                 {"loaded after", supplied + ", hidden", supplied + ", shown"},
                 {"loaded before", bothOpen + ", hidden", bothOpen + ", shown"}};
    for (const auto& play : plays) {
        SCOPED_TRACE(play.play);
        EXPECT_EQ(sample_walk::Line(notes, std::string(play.play) + " at start"), play.atStart) << notes;
        EXPECT_EQ(sample_walk::Line(notes, std::string(play.play) + " opened"), play.opened) << notes;
    }
}

}  // namespace
