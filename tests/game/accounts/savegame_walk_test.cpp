// The sample's savegame screen walked as a player walks it, in a child process on the packed sample
// data: a soldier made by typing, play, Escape, "Savegames", "Save"; later Escape, "Savegames", "Load the first"; later again
// "Restart"; then quit from the in-game menu. Each pick closes the menu over the running mission.
// Then the mission's progress through a savegame: the supplies taken, saved, the mission left and
// played again, the savegame loaded, and the gate reached; and a savegame made before the supplies
// were taken, loaded after.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/envelopes/shape_envelopes.h"
#include "core/strings/text_case.h"
#include "core/files/uff_file.h"
#include "core/frame_view.h"
#include "core/winos.h"
#include "game/accounts/account_file.h"
#include "game/game_test_hooks.h"
#include "game/accounts/player_account.h"
#include "game/game_state.h"
#include "game/mission/objectives.h"
#include "game/view/player_view.h"
#include "gui/screens/gui.h"
#include "platform/test_input.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"
#include "tests/game/use_click.h"

namespace {

int g_frames = 0;
std::vector<std::string> g_messages;

void OnStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
}

// Escape every 10 drawn frames of the mission; the message console's new lines are kept.
void OnFrame(bool present)
{
    if (!present)
        return;
    sample_walk::EscapeEveryTenFrames(++g_frames);
    sample_walk::KeepNewestMessage(g_messages);
}

int WalkTheSavegames()
{
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveAndLoad(driver);
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "restart");
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnFrame, OnStep);
    std::string text = sample_walk::DriverLine(driver) + "\n";
    for (const std::string& line : g_messages)
        text += line;
    WriteFileBytes("walk.txt", text);
    return exitCode;
}

const bool g_savegameWalkJob = RegisterChildJob("savegame_walk", WalkTheSavegames);

// The mouse moved while the savegames screen is up, in every frame of it up to the one whose click
// on "Save" closes it (a player's hand does not stop at the click, and a frame that saves is long).
// The pitch of the view in the drawn frame that presses Escape for the menu and in the last one
// before the next Escape (some frames after the save) are noted.
struct LookWalk {
    int frames = 0;
    float lastPitch = 0.0f;
    float pitchBefore = 0.0f;
    float pitchAfter = 0.0f;
    bool saved = false;
    bool moved = false;
    std::vector<std::string> messages;
};
LookWalk g_look;

void OnLookFrame(bool present)
{
    if (!present) {
        if (g_gui.currentScreen && CompareNoCase(g_gui.currentScreen->name.Text(), "SAVEGAMES") == 0) {
            PlatformInjectMouseMotion(0, 40);
            g_look.moved = true;
        }
        return;
    }
    const int frame = ++g_look.frames;
    if (frame == 3)
        g_look.pitchBefore = GameGetPitch();
    sample_walk::EscapeEveryTenFrames(frame);
    sample_walk::KeepNewestMessage(g_look.messages);
    if (!g_look.messages.empty() && g_look.messages.back().find("Game saved") != std::string::npos)
        g_look.saved = true;
    // The frame before the Escape that opens the menu for the quit: some frames after the save.
    if (frame == 12)
        g_look.pitchAfter = GameGetPitch();
}

int WalkSaveWithTheMouseMoving()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "save");
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnLookFrame, OnStep);
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += std::string("moved ") + (g_look.moved ? "yes" : "no") + ", saved " + (g_look.saved ? "yes" : "no") + "\n";
    text += std::to_string(g_look.pitchBefore) + " " + std::to_string(g_look.pitchAfter) + "\n";
    WriteFileBytes("walk.txt", text);
    return exitCode;
}

const bool g_saveLookJob = RegisterChildJob("save_with_the_mouse_moving", WalkSaveWithTheMouseMoving);

class SavegameWalk : public TempDirTest {};

TEST_F(SavegameWalk, SaveLoadAndRestartFromTheInGameMenu)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;

    const ProgramResult run = RunChildJob("savegame_walk", TempPath(), {{"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string walk = ReadFileBytes("walk.txt");
    EXPECT_EQ(walk.substr(0, walk.find('\n')), "driver: all steps taken");
    // The message console: the save, the load and the restart, in that order.
    const size_t saved = walk.find("Game saved - 2 more left.");
    const size_t loaded = walk.find("global: Game loaded.");
    const size_t restarted = walk.find("global: Mission restarted.");
    EXPECT_NE(saved, std::string::npos) << walk;
    EXPECT_LT(saved, loaded) << walk;
    EXPECT_LT(loaded, restarted) << walk;
    const std::string log = ReadFileBytes("zintar.log");
    for (const char* line :
         {"Saving restart info...done", "Saving game...done", "Loading game...done", "Loading restart info...done"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // The account file holds the savegame, with the soldier and his rifle.
    UffFile file("accounts/recruit.acc");
    PlayerAccount account;
    ASSERT_TRUE(AccountReadFile(account, file));
    const MissionSavegames& saves = account.GetMissionSavegames("map_01");
    ASSERT_EQ(saves.savegames.size(), 1u);
    EXPECT_GT(saves.savegames[0].records.size(), 5u);
}

}  // namespace

namespace {

// The mouse moved while the savegames screen is up does not turn the view: the mission comes back
// after "Save" looking where it looked when the menu opened.
TEST_F(SavegameWalk, MouseMotionWhileTheScreenIsUpDoesNotTurnTheViewAfterSave)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run = RunChildJob("save_with_the_mouse_moving", TempPath(), {{"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string walk = ReadFileBytes("walk.txt");
    std::istringstream lines(walk);
    std::string driverLine, doneLine;
    float before = 1.0f, after = -1.0f;
    std::getline(lines, driverLine);
    std::getline(lines, doneLine);
    lines >> before >> after;
    EXPECT_EQ(driverLine, "driver: all steps taken");
    ASSERT_EQ(doneLine, "moved yes, saved yes") << walk;
    EXPECT_FLOAT_EQ(after, before) << walk;
}

}  // namespace

namespace {

constexpr int kKeyEscape = 0x01;

// The two roads of the mission's progress through a savegame.
enum class ProgressRoad { SaveLeavePlayLoad, SaveUseLoad };

struct ProgressWalk {
    ProgressRoad road = ProgressRoad::SaveLeavePlayLoad;
    int missions = 0;  // the waits at a loading screen
    int frames = 0;    // drawn frames of the current mission
    bool saved = false;
    bool loaded = false;
    bool usedAfterSave = false;
    bool checkedAfterLoad = false;
    int gateFrames = -1;  // frames since the player was put into the gate's trigger
    bool accomplished = false;
    std::vector<std::string> notes;
    std::vector<std::string> messages;
};
ProgressWalk g_progress;

s32_t ConsoleZeroLinesWith(const char* text)
{
    s32_t n = 0;
    for (const std::string& line : engine_log::ConsoleLines(0))
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// What the sample's handlers show of the supplies: the objective, the crate and the spare crate.
std::string SuppliesState()
{
    const Envelope* crate = EnvelopeFind("supplies");
    const Envelope* spare = EnvelopeFind("spare");
    if (!crate || !spare)
        return "no crates";
    return std::string("objective 0 ") + (ObjectiveGet(0) ? "done" : "open") + ", crate " +
           (crate->disabled ? "disabled" : "offered") + ", spare " + (spare->visible ? "shown" : "hidden");
}

// The player's use click on the supply crate; whether its handler took the supplies.
std::string UseTheCrate()
{
    const s32_t before = ConsoleZeroLinesWith("Supplies taken");
    UseClickOn(EnvelopeFind("supplies"));
    return ConsoleZeroLinesWith("Supplies taken") > before ? "crate used" : "crate not used";
}

// The player put in the middle of the trigger across the gate, at his own height: the next frames'
// contacts find him there.
void StepIntoTheGate()
{
    const auto* trigger = dynamic_cast<const AABoxEnvenlope*>(EnvelopeFind("gate_trigger"));
    if (!trigger) {
        g_progress.notes.emplace_back("no gate trigger");
        return;
    }
    const float at[3] = {(trigger->minimum.x + trigger->maximum.x) * 0.5f, GameGetPlayerPos()[1],
                         (trigger->minimum.z + trigger->maximum.z) * 0.5f};
    PlacePlayerAt(at);
}

void OnProgressStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 27) {
        ++g_progress.missions;
        g_progress.frames = 0;
    }
    sample_walk::PressAtTheLoadWait(road, step);
}

void Escape(int frame, std::initializer_list<int> at)
{
    for (int down : at) {
        if (frame == down)
            PlatformInjectKey(kKeyEscape, true);
        else if (frame == down + 1)
            PlatformInjectKey(kKeyEscape, false);
    }
}

// Road 1: in the first mission the crate is used in frame 1, Escape in frames 3 (save) and 13
// (leave); in the second, Escape in frame 3 (load); once loaded, the state is noted and the player
// put into the gate; the success awaited (200 frames at most), then the crate used again. Road 2: Escape in frame 3
// (save); once saved the crate is used; Escape in frame 13 (load); once loaded the state is noted and
// the crate used again; Escape in frame 23 (quit).
void OnProgressFrame(bool present)
{
    ProgressWalk& walk = g_progress;
    // The crate is tried once the gate has had its chance: a use that took the supplies again would
    // complete the objective the gate's success depends on.
    if (!walk.accomplished && ConsoleZeroLinesWith("Mission 'map_01' succesfully acomplished!") > 0) {
        walk.accomplished = true;
        walk.notes.emplace_back("mission accomplished");
        walk.notes.push_back(UseTheCrate());
    }
    if (!present)
        return;
    const int frame = ++walk.frames;
    sample_walk::KeepNewestMessage(walk.messages);
    const std::string newest = walk.messages.empty() ? std::string() : walk.messages.back();
    walk.saved = walk.saved || newest.find("Game saved") != std::string::npos;
    walk.loaded = walk.loaded || newest.find("Game loaded") != std::string::npos;

    if (walk.road == ProgressRoad::SaveLeavePlayLoad) {
        if (walk.missions == 1) {
            if (frame == 1)
                walk.notes.push_back(UseTheCrate());
            Escape(frame, {3, 13});
        } else if (walk.missions == 2) {
            Escape(frame, {3});
            if (walk.loaded && !walk.checkedAfterLoad) {
                walk.checkedAfterLoad = true;
                walk.notes.push_back(SuppliesState());
                StepIntoTheGate();
                walk.gateFrames = 0;
            } else if (walk.gateFrames >= 0 && ++walk.gateFrames > 200 && !walk.accomplished) {
                // No success: the walk ends here rather than waiting for a screen that never comes.
                walk.notes.emplace_back("the gate reached without success");
                walk.notes.push_back(UseTheCrate());
                g_program.ending = 1;
            }
        }
        return;
    }
    Escape(frame, {3, 13, 23});
    if (walk.saved && !walk.usedAfterSave) {
        walk.usedAfterSave = true;
        walk.notes.push_back(UseTheCrate());
        walk.notes.push_back(SuppliesState());
    }
    if (walk.loaded && !walk.checkedAfterLoad) {
        walk.checkedAfterLoad = true;
        walk.notes.push_back(SuppliesState());
        walk.notes.push_back(UseTheCrate());
    }
}

int WalkTheProgress(ProgressRoad road)
{
    g_progress.road = road;
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "save");
    if (road == ProgressRoad::SaveLeavePlayLoad) {
        driver.ClickWhen("_MAINMENU", "leave");
        driver.ClickWhen("MAINMENU", "play");
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "load1");
        driver.ClickWhen("SUCCESSSCREEN", "quit");
    } else {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "load1");
        driver.ClickWhen("_MAINMENU", "quit");
    }
    const int exitCode = sample_walk::RunTheProgram(OnProgressFrame, OnProgressStep);
    sample_walk::WriteWalkReport("walk.txt", driver, g_progress.notes, g_progress.messages);
    return exitCode;
}

const bool g_progressKeptJob =
    RegisterChildJob("savegame_keeps_the_supplies", [] { return WalkTheProgress(ProgressRoad::SaveLeavePlayLoad); });
const bool g_progressUndoneJob =
    RegisterChildJob("savegame_undoes_the_supplies", [] { return WalkTheProgress(ProgressRoad::SaveUseLoad); });

// The walk's notes (the lines between the driver's line and the messages).
std::string Notes(const std::string& walk)
{
    const size_t from = walk.find('\n') + 1;
    return walk.substr(from, walk.find("messages:") - from);
}

// Runs a progress walk's job on the packed sample and checks that the program ended well and the
// driver took every step; returns the walk's text (empty when it could not run).
std::string RunProgressWalk(const char* job, const std::string& folder, std::chrono::seconds limit)
{
    std::string error;
    if (!sample_walk::PrepareSampleFolder(error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const ProgramResult run = RunChildJob(job, folder, {{"ALSOFT_DRIVERS", "null"}}, limit);
    if (!run.exited) {
        ADD_FAILURE() << ReadFileBytes("stderr.txt");
        return {};
    }
    EXPECT_EQ(run.exitCode, 0);
    const std::string walk = ReadFileBytes("walk.txt");
    EXPECT_EQ(walk.substr(0, walk.find('\n')), "driver: all steps taken") << walk;
    return walk;
}

// The supplies taken, saved, the mission left and played again, the savegame loaded: the supplies
// stay taken (the crate not offered, the spare crate out), and the gate then wins the mission. The
// account file holds the objectives with the savegame.
TEST_F(SavegameWalk, ALoadAfterLeavingKeepsTheSuppliesTakenAndTheGateWins)
{
    const std::string walk = RunProgressWalk("savegame_keeps_the_supplies", TempPath(), std::chrono::seconds(240));
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(Notes(walk),
              "crate used\n"
              "objective 0 done, crate disabled, spare shown\n"
              "mission accomplished\n"
              "crate not used\n")
        << walk;
    for (size_t at : sample_walk::InOrder(walk, {"HQ: Supplies secured.", "Game saved", "global: Game loaded."}))
        EXPECT_NE(at, std::string::npos) << walk;
    const std::vector<size_t> course =
        sample_walk::InOrder(ReadFileBytes("zintar.log"), {"Saving game...done", "Leaving mission 'map_01'...",
                                                           "Initializing mission 'map_01'...", "Loading game...done"});
    for (size_t at : course)
        EXPECT_NE(at, std::string::npos);

    UffFile file("accounts/recruit.acc");
    PlayerAccount account;
    ASSERT_TRUE(AccountReadFile(account, file));
    const MissionSavegames& saves = account.GetMissionSavegames("map_01");
    ASSERT_EQ(saves.savegames.size(), 1u);
    EXPECT_TRUE(saves.savegames[0].objectivesKept);
    ASSERT_FALSE(saves.savegames[0].objectives.empty());
    EXPECT_EQ(saves.savegames[0].objectives[0], 1);
}

// A savegame made before the supplies were taken, loaded after: the objective is open again and the
// crate offered again.
TEST_F(SavegameWalk, ALoadOfASaveBeforeTheSuppliesOffersTheCrateAgain)
{
    const std::string walk = RunProgressWalk("savegame_undoes_the_supplies", TempPath(), std::chrono::seconds(120));
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(Notes(walk),
              "crate used\n"
              "objective 0 done, crate disabled, spare shown\n"
              "objective 0 open, crate offered, spare hidden\n"
              "crate used\n")
        << walk;
}

}  // namespace

namespace {

constexpr int kKeyV = 0x2F;  // the new soldier's "satcam"

// The view from above opened with V, then Escape, "Savegames", "Restart"; Escape again and "Quit".
// Noted: the view from above and its zoomed view before the menu and in the first frame after the
// restart.
struct SatelliteRestartWalk {
    int frames = 0;
    bool restarted = false;
    std::vector<std::string> notes;
    std::vector<std::string> messages;
};
SatelliteRestartWalk g_satellite;

std::string SatelliteState()
{
    return std::string("view from above ") + (g_game.satelliteView ? "open" : "closed") + ", zoomed view " +
           (g_frameView.zoomView ? "on" : "off");
}

void OnSatelliteFrame(bool present)
{
    if (!present)
        return;
    SatelliteRestartWalk& walk = g_satellite;
    const int frame = ++walk.frames;
    sample_walk::KeepNewestMessage(walk.messages);
    if (!walk.restarted && !walk.messages.empty() &&
        walk.messages.back().find("Mission restarted") != std::string::npos) {
        walk.restarted = true;
        walk.notes.push_back("after the restart: " + SatelliteState());
    }
    const struct {
        int down;
        int key;
    } presses[] = {{1, kKeyV}, {6, kKeyEscape}, {16, kKeyEscape}};
    for (const auto& press : presses) {
        if (frame == press.down)
            PlatformInjectKey(press.key, true);
        else if (frame == press.down + 1)
            PlatformInjectKey(press.key, false);
    }
    if (frame == 5)
        walk.notes.push_back("before the menu: " + SatelliteState());
}

int WalkTheRestartFromAbove()
{
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    driver.ClickWhen("_MAINMENU", "savegames");
    driver.ClickWhen("SAVEGAMES", "restart");
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(OnSatelliteFrame, OnStep);
    std::string text = sample_walk::DriverLine(driver) + "\n";
    for (const std::string& note : g_satellite.notes)
        text += note + "\n";
    WriteFileBytes("walk.txt", text);
    return exitCode;
}

const bool g_satelliteRestartJob = RegisterChildJob("restart_from_above", WalkTheRestartFromAbove);

// A restart taken in the view from above (Escape, "Savegames", "Restart") closes it, as the mission
// start does: no view from above is left without its zoomed view (its marker list, its far ground).
TEST_F(SavegameWalk, ARestartFromTheViewAboveClosesItWithItsZoom)
{
    const std::string walk = RunProgressWalk("restart_from_above", TempPath(), std::chrono::seconds(120));
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(Notes(walk),
              "before the menu: view from above open, zoomed view on\n"
              "after the restart: view from above closed, zoomed view off\n")
        << walk;
}

}  // namespace
