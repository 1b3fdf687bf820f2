// The outpost's radio in the program itself (a child process on the packed sample, its menus driven
// by gui_test::GuiDriver, its mission on the test clock at 100 ms a frame): the gate guard shot in a
// new mission, again after "Restart" and again after the first savegame (made at the start) is
// loaded; each time his group announces him down. The child notes in "radio.txt", for each of the
// three plays, whether the guard fell, the subtitle lines shown after it began and what the radio
// panel holds at its end: a restart and a load start the panel empty, as a new mission does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "gui/lists/gui_list_box.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/screens/gui.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr DWORD kFrameMs = 100;
// In each play, counted from its start: the rounds at the guard while he stands, and the Escape that
// opens the menu for the next pick, a few seconds after the last round.
constexpr int kShots[] = {5, 15, 25};
constexpr int kPlayFrames = 60;

const char* const kPlays[] = {"new mission", "after the restart", "after the load"};
// What starts each play: the save made at the start (the new mission's own play follows it), the
// restart, the load.
const char* const kPlayStarts[] = {"Game saved", "Mission restarted", "Game loaded"};

struct RadioWalk {
    int frames = 0;
    int play = -1;  // the play under way; -1 before the first
    int playStart = 0;
    u32_t subtitlesAtStart = 0;
    u32_t subtitlesSeen = 0;
    bool guardDown[std::size(kPlays)] = {};
    std::string radio[std::size(kPlays)];
    std::string panel[std::size(kPlays)];
    std::vector<std::string> messages;
};
RadioWalk g_walk;

Actor* Guard()
{
    DynamicObject* object = DynObjectFind("guard");
    return object && object->GetTypeId() == OBJECT_TYPE_ACTOR ? static_cast<Actor*>(object) : nullptr;
}

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        test_support::StartTestClockFromRealTick();
    sample_walk::PressAtTheLoadWait(road, step);
}

// The subtitle lines shown since the last look.
void NoteSubtitles(std::string& into)
{
    const u32_t shown = g_gui.subtitleCount - g_walk.subtitlesSeen;
    g_walk.subtitlesSeen = g_gui.subtitleCount;
    const u32_t held = g_gui.subtitleLineCount;
    for (u32_t i = shown < held ? held - shown : 0; i < held; ++i)
        into += (into.empty() ? "" : " | ") + std::string(g_gui.subtitleLines[i].Text());
}

// The lines the radio panel holds, oldest first.
std::string PanelLines()
{
    std::string lines;
    if (GuiListBox* list = GuiFindLoadedList("LAYER10", "subtitles")) {
        for (u32_t i = 0; i < list->ItemCount(); ++i)
            lines += (lines.empty() ? "" : " | ") + std::string(list->ItemText(i));
    }
    return lines;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    RadioWalk& walk = g_walk;
    const int frame = ++walk.frames;
    PlatformTestClockAdvance(kFrameMs);
    sample_walk::TapKeyAt(kKeyEscape, frame, 3);
    sample_walk::KeepNewestMessage(walk.messages);
    const std::string newest = walk.messages.empty() ? std::string() : walk.messages.back();
    const int next = walk.play + 1;
    if (next < static_cast<int>(std::size(kPlays)) && newest.find(kPlayStarts[next]) != std::string::npos) {
        walk.play = next;
        walk.playStart = frame;
        walk.subtitlesSeen = g_gui.subtitleCount;
    }
    if (walk.play < 0)
        return;
    const int at = frame - walk.playStart;
    Actor* guard = Guard();
    for (int shot : kShots) {
        if (guard && !guard->isDead && (at == shot || at == shot + 1)) {
            sample_walk::TurnViewTo(guard);
            PlatformInjectMouseButton(0, at == shot);
        }
    }
    NoteSubtitles(walk.radio[walk.play]);
    walk.guardDown[walk.play] = guard && guard->isDead;
    if (at == kPlayFrames - 1)
        walk.panel[walk.play] = PanelLines();
    // The menu for the next pick: the restart, the load, then the quit.
    sample_walk::TapKeyAt(kKeyEscape, at, kPlayFrames);
}

int ShootTheGuardAfterARestartAndALoad()
{
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveRestartAndLoad(driver);
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    PlatformTestClockStop();
    std::string text = sample_walk::DriverLine(driver) + "\n";
    for (size_t i = 0; i < std::size(kPlays); ++i)
        text += std::string(kPlays[i]) + ": guard " + (g_walk.guardDown[i] ? "down" : "standing") + ", radio " +
                g_walk.radio[i] + ", panel " + g_walk.panel[i] + "\n";
    text += "messages:\n";
    for (const std::string& line : g_walk.messages)
        text += line;
    WriteFileBytes("radio.txt", text);
    return exitCode;
}

const bool g_radioJob = RegisterChildJob("outpost_radio_after_restart_and_load", ShootTheGuardAfterARestartAndALoad);

class OutpostRadioWalk : public TempDirTest {};

TEST_F(OutpostRadioWalk, TheGuardShotAfterARestartOrALoadIsAnnouncedAsInANewMission)
{
    std::string error;
    // The shots bring the outpost's soldiers, who fire back at the player standing near them: unhurt,
    // he lives through each play to the menu's next pick.
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const ProgramResult run = RunChildJob("outpost_radio_after_restart_and_load", TempPath(),
                                          {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(300));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string walk = ReadFileBytes("radio.txt");
    EXPECT_EQ(walk.substr(0, walk.find('\n')), "driver: all steps taken") << walk;
    for (const char* play : kPlays)
        EXPECT_EQ(sample_walk::Line(walk, play),
                  "guard down, radio global:  Outpost: man 1 is down., panel global:  Outpost: man 1 is down.")
            << walk;
}

}  // namespace
