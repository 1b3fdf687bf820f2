// A player's keys and clicks at 5 frames a second (a software renderer, a slow machine), in a child
// process of its own on the packed sample data: `zintar` without arguments; the driver makes a
// soldier, picks the play mode "TACTICAL" and plays map_01. Every frame of the mission takes 200 ms of the test clock,
// and the keys come as a player's keyboard sends them, several between two frames where he is quick:
// - while the mission loads he presses Escape, W and M, answers "Press any key to continue..." with
//   Tab once it shows, and presses W, M and Tab again while the loading screen is still up: the keys
//   of the load do not answer the question, and none of them acts in the mission (no screen, no map,
//   no objectives, no step);
// - C opens the command menu and its closing line's number, pressed and let go between two frames,
//   closes it;
// - he holds an unbound key for 6 s (the key's auto-repeat, 25 a second, with its characters), lets
//   it go with a quick burst of other keys, and opens the in-game menu with Escape: a click on
//   "Savegames", pressed and let go between two frames, answers within a few frames, and the
//   Savegames screen stays up for 12 s (no late Escape closes it);
// - back in the mission, a click on the trigger pressed and let go between two frames fires.
// "quit" typed at the console ends the program; the child notes what it saw in "slow.txt".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "core/input/input_modes.h"
#include "core/strings/text_case.h"
#include "game/game_test_hooks.h"
#include "game/player/command_keys.h"
#include "game/player/player_control.h"
#include "gui/screens/gui.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "render/draw2d/hud_input.h"
#include "support/files.h"
#include "support/gui_driver.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 200;
constexpr int kKeyEscape = 0x01, kKeyTab = 0x0F, kKeyW = 0x11, kKeyM = 0x32, kKeyMenu = 0x2E /* C */;
constexpr int kKeyHeld = 0x24;  // J: bound to nothing for a new soldier
// Unbound letters pressed in a burst as the held key goes: K, U, I, O, P, Y, T.
constexpr int kBurst[] = {0x25, 0x16, 0x17, 0x18, 0x19, 0x15, 0x14};
constexpr const char* kBurstText = "kuiopyt";
constexpr int kRepeatsPerFrame = 5;  // 25 a second
constexpr int kHoldFrom = 20, kHoldTo = 50;
constexpr int kStaysUpFrames = 60;
constexpr int kMostFrames = 600;

struct SlowRun {
    int frame = 0;
    float start[3] = {};
    bool screenWhileStarting = false;
    std::string afterLoad;
    int entries = -1;
    bool menuOpened = false;
    bool menuClosed = false;
    int menuShown = -1, clicked = -1, answered = -1;
    bool closedByItself = false;
    int backAt = -1, resumedAt = -1, resumed = -1, firedAt = -1;
    int roundsBefore = -1, roundsAfter = -1;
    bool typed = false;
    int waitPolls = 0;
};
SlowRun g_run;

const char* CurrentScreen()
{
    return g_gui.currentScreen ? g_gui.currentScreen->name.Text() : "";
}

bool Showing(const char* name)
{
    return g_frameView.screenOpen && CompareNoCase(CurrentScreen(), name) == 0;
}

// A click on the control's middle, pressed and let go before the next frame (as a touchpad taps).
void Tap(const char* control)
{
    const GuiControl* found = g_gui.currentScreen ? g_gui.currentScreen->FindControl(control) : nullptr;
    if (!found)
        return;
    RECT rect = {};
    found->GetRect(&rect);
    PlatformInjectMouseMoveTo((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PlatformInjectMouseButton(0, true);
    PlatformInjectMouseButton(0, false);
}

void TapKey(int key)
{
    PlatformInjectKey(key, true);
    PlatformInjectKey(key, false);
}

int RoundsInHand()
{
    const Weapon* weapon = ActorWeaponInUse(PlayerActor());
    return weapon ? weapon->roundsInGun : -1;
}

// The loading screen's keys as a quick player sends them at a low frame rate: some while the mission
// loads, one to answer "Press any key to continue..." once it shows, and some more after the answer
// while the loading screen is still on the window (the first frame of the mission takes a while).
// The wait's polls are seen through an input mode, which the poll runs once the keys are read.
class WaitWatcher final : public InputMode {
public:
    bool HandleKeys(InputMode*) override
    {
        // Tab, the objectives key, answers at the wait's first poll and is read by the next one.
        if (++polls == 1)
            TapKey(kKeyTab);
        return false;
    }
    int polls = 0;
};
WaitWatcher g_waitWatcher;

// Escape, W and M pressed and let go while the mission loads; Tab answers the wait; W, M and Tab
// again pressed once the wait is over, before the first frame of the mission. The test clock from the
// load on.
void OnMissionStep(MissionRoad road, int step)
{
    if (road != MISSION_LOAD)
        return;
    switch (step) {
        case 1:
            test_support::StartTestClockFromRealTick();
            break;
        case 5:
        case 10:
        case 15:
            PlatformInjectKey(step == 5 ? kKeyEscape : step == 10 ? kKeyW : kKeyM, true);
            break;
        case 6:
        case 11:
        case 16:
            PlatformInjectKey(step == 6 ? kKeyEscape : step == 11 ? kKeyW : kKeyM, false);
            break;
        case 27:
            InputModeSwitchTo(&g_waitWatcher);
            break;
        case 28:
            InputModeSwitchTo(nullptr);
            g_run.waitPolls = g_waitWatcher.polls;
            PlatformInjectKey(kKeyW, true);
            TapKey(kKeyM);
            TapKey(kKeyTab);
            PlatformInjectKey(kKeyW, false);
            break;
        default:
            break;
    }
}

void Hold(int frame)
{
    if (frame == kHoldFrom) {
        PlatformInjectKey(kKeyHeld, true);
        PlatformInjectText("j");
    } else if (frame > kHoldFrom && frame < kHoldTo) {
        for (int i = 0; i < kRepeatsPerFrame; ++i) {
            PlatformInjectKey(kKeyHeld, true);
            PlatformInjectText("j");
        }
    } else if (frame == kHoldTo) {
        PlatformInjectKey(kKeyHeld, false);
        for (int i = 0; i < 7; ++i) {
            PlatformInjectKey(kBurst[i], true);
            const char text[2] = {kBurstText[i], '\0'};
            PlatformInjectText(text);
            PlatformInjectKey(kBurst[i], false);
        }
    } else if (frame == kHoldTo + 1 || frame == kHoldTo + 2) {
        PlatformInjectKey(kKeyEscape, frame == kHoldTo + 1);
    }
}

void TheMenus(int frame)
{
    SlowRun& run = g_run;
    if (run.menuShown < 0 && frame > kHoldTo && Showing("_MAINMENU"))
        run.menuShown = frame;
    if (run.menuShown >= 0 && frame == run.menuShown + 2) {
        Tap("savegames");
        run.clicked = frame;
    }
    if (run.clicked >= 0 && run.answered < 0 && Showing("SAVEGAMES"))
        run.answered = frame;
    if (run.answered >= 0 && run.backAt < 0) {
        if (!Showing("SAVEGAMES"))
            run.closedByItself = true;
        if (frame == run.answered + kStaysUpFrames) {
            Tap("back");
            run.backAt = frame;
        }
    }
    if (run.backAt >= 0 && run.resumedAt < 0 && frame > run.backAt + 2 && Showing("_MAINMENU")) {
        Tap("resume");
        run.resumedAt = frame;
    }
    if (run.resumedAt >= 0 && run.resumed < 0 && !g_frameView.screenOpen)
        run.resumed = frame;
}

void OnMissionFrame(bool)
{
    SlowRun& run = g_run;
    const int frame = ++run.frame;
    PlatformTestClockAdvance(kFrameMs);
    const float* at = GameGetPlayerPos();
    if (frame == 1) {
        for (int axis = 0; axis < 3; ++axis)
            run.start[axis] = at[axis];
    }
    if (frame <= 10 && g_frameView.screenOpen)
        run.screenWhileStarting = true;
    if (frame == 10) {
        const float moved = std::hypot(at[0] - run.start[0], at[2] - run.start[2]);
        run.afterLoad = std::string("screen ") + (run.screenWhileStarting ? "yes" : "no") + ", map " +
                        (g_hudInput.flags.layer3 ? "open" : "closed") + ", objectives " +
                        (g_hudInput.flags.objectivesShown ? "shown" : "hidden") + ", moved " +
                        (moved > 0.05f ? "yes" : "no");
    }
    if (frame == 11 || frame == 12)
        PlatformInjectKey(kKeyMenu, frame == 11);
    if (frame == 15) {
        run.menuOpened = g_hudInput.flags.commandMenuOpen != 0;
        const CommandMenuEntries* entries = g_hudInput.commandMenu.entries;
        run.entries = entries ? static_cast<int>(entries->size()) : 0;
        if (run.entries + 1 <= 9)
            TapKey(kKeyCodeOne + run.entries);
    }
    // The frame's hook comes before its control: the tap, read in frame 16, has acted by frame 17.
    if (frame == 17)
        run.menuClosed = g_hudInput.flags.commandMenuOpen == 0;
    Hold(frame);
    TheMenus(frame);
    if (run.resumed >= 0 && frame == run.resumed + 3) {
        run.roundsBefore = RoundsInHand();
        PlatformInjectMouseButton(0, true);
        PlatformInjectMouseButton(0, false);
        run.firedAt = frame;
    }
    if (run.firedAt >= 0 && frame == run.firedAt + 3)
        run.roundsAfter = RoundsInHand();
    if (!run.typed && ((run.firedAt >= 0 && frame > run.firedAt + 3) || frame >= kMostFrames)) {
        if (g_frameView.screenOpen)
            Tap("quit");
        sample_walk::TypeQuitOnce(run.typed);
    }
}

int PlaySlowly()
{
    gui_test::GuiDriver driver;
    // The mode "TACTICAL" gives him his mate, whom the command menu lists.
    sample_walk::MakeSoldierAndPlayTactical(driver, "quick");
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    PlatformTestClockStop();
    const SlowRun& run = g_run;
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += "polls of the wait: " + std::to_string(run.waitPolls) + "\n";
    text += "after the load: " + run.afterLoad + "\n";
    text += std::string("command menu: ") + (run.menuOpened ? "opened" : "not opened") + ", " +
            std::to_string(run.entries) + " entries, " + (run.menuClosed ? "closed" : "still open") + "\n";
    text += "in-game menu shown: " + std::string(run.menuShown >= 0 ? "yes" : "no") + "\n";
    text += "savegames answers after: " + std::to_string(run.answered < 0 ? -1 : run.answered - run.clicked) + "\n";
    text += std::string("savegames closed by itself: ") + (run.closedByItself ? "yes" : "no") + "\n";
    text += "resumed: " + std::string(run.resumed >= 0 ? "yes" : "no") + "\n";
    text += "rounds: " + std::to_string(run.roundsBefore) + " then " + std::to_string(run.roundsAfter) + "\n";
    WriteFileBytes("slow.txt", text);
    return exitCode;
}

const bool g_slowJob = RegisterChildJob("slow_frame_input", PlaySlowly);

class SlowFrameInput : public TempDirTest {};

TEST_F(SlowFrameInput, KeysAndClicksBetweenFramesActOnceAndLateOnesNotAtAll)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run =
        RunChildJob("slow_frame_input", TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(240));
    ASSERT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string notes = ReadFileBytes("slow.txt");
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    // The keys of the load do not answer the wait: the answer comes at its first poll and its second
    // poll reads it.
    EXPECT_EQ(sample_walk::Line(notes, "polls of the wait"), "2") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "after the load"), "screen no, map closed, objectives hidden, moved no")
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "command menu"), "opened, 1 entries, closed") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "in-game menu shown"), "yes") << notes;
    const int answered = std::atoi(sample_walk::Line(notes, "savegames answers after").c_str());
    EXPECT_GE(answered, 1) << notes;
    EXPECT_LE(answered, 5) << notes;
    EXPECT_EQ(sample_walk::Line(notes, "savegames closed by itself"), "no") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "resumed"), "yes") << notes;
    int before = -1, after = -1;
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "rounds").c_str(), "%d then %d", &before, &after), 2) << notes;
    EXPECT_GT(before, 0) << notes;
    EXPECT_LT(after, before) << "the quick click fired\n" << notes;
}

}  // namespace
