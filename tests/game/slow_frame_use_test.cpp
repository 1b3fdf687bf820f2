// The use click at 4 frames a second, in a child process of its own on the packed sample data:
// `zintar` without arguments; the driver makes a soldier, picks the play mode "TACTICAL" and plays
// map_01, every frame taking 250 ms of the test clock. The player turns to the supply crate beside
// him and uses it as a quick player does: the use key held, a click pressed and let go between two
// frames, and the use key let go soon after:
// - in the same gap as the click;
// - after the frame that sees the click's press, before the frame that sees its release;
// - before the button, which is let go a frame later.
// And with the use key pressed frames before, so that the frames see it held:
// - a click pressed and let go, and the use key let go, all in one gap;
// - the button pressed and the use key let go in one gap, the button let go frames later.
// And with the use key let go after the press, the binocular raised and lowered while the button is
// still held.
// Each time the crate is used once and not a round leaves the rifle. The binocular, raised with its
// key, turns the use mode on as well: a plain click through it uses the crate and fires nothing, where
// the same click without it fires and takes nothing; lowered while the button is held, it leaves the
// click a use. Then (the binocular down again) a click without the use key fires one round. "quit"
// typed at the console ends the program; the child notes what it saw in "use.txt".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "core/console/console.h"
#include "core/input/input.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "game/player/player_control.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/start_tick.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 250;
constexpr int kAimFrame = 10;             // the player turns to the crate
constexpr int kUseFrame = kAimFrame + 4;  // the use key and the click go down after this frame
constexpr int kShotFrame = kUseFrame + 10;
constexpr int kMostFrames = 200;

// When the use key is let go, counted from the gap of the click; or a click without it.
enum class LetGo {
    SameGap,        // with the click, before the frame that sees it
    BeforeRelease,  // after the frame that sees the press, before the one that sees the release
    BeforeButton,   // a frame before the button, which is held meanwhile
    // The use key held from frames before the click:
    HeldClickGap,  // a click and the key's release in one gap
    HeldPressGap,  // the button's press and the key's release in one gap, the button's release frames later
    // The use key let go after the frame that sees the press; the binocular raised and lowered with its
    // key while the button is held:
    ThenBinocular,
    // No use key:
    ThroughBinocular,  // the binocular raised with its key, a plain click, the binocular lowered
    LoweredWhileHeld,  // the binocular raised with its key, a plain click whose button is let go after the
                       // binocular is lowered again
    PlainClick,        // a plain click
};

// The use key goes down this many frames before the click's gap when it is held from before.
constexpr int kHeldFrames = 2;
// Frames the button stays down after HeldPressGap's gap.
constexpr int kButtonHeldFrames = 3;

// The binocular's key goes down and up in the gap after this frame, and again after the click.
constexpr int kRaiseFrame = kUseFrame - 3;
constexpr int kLowerFrame = kUseFrame + 2;
// The button of a click held over the binocular's key is let go in the gap after this frame.
constexpr int kLoweredReleaseFrame = kLowerFrame + 3;
// ThenBinocular: the binocular's key tapped in the gaps after these frames, the button let go after the
// last one; each tap's press and release are seen by two frames, and the next tap comes after them.
constexpr int kThenRaiseFrame = kUseFrame + 3;
constexpr int kThenLowerFrame = kThenRaiseFrame + 2;
constexpr int kThenReleaseFrame = kThenLowerFrame + 2;

bool HeldBefore(LetGo letGo)
{
    return letGo == LetGo::HeldClickGap || letGo == LetGo::HeldPressGap;
}

bool WithoutUseKey(LetGo letGo)
{
    return letGo == LetGo::ThroughBinocular || letGo == LetGo::LoweredWhileHeld || letGo == LetGo::PlainClick;
}

struct UseRun {
    LetGo letGo = LetGo::SameGap;
    int frame = 0;
    int useKey = 0;
    int binocularKey = 0;
    std::string aim = "none";
    int roundsBefore = -1, roundsAfterUse = -1, roundsAfterShot = -1;
    int uses = -1;
    int secured = -1;
    bool typed = false;
};
UseRun g_run;

int RoundsInHand()
{
    const Weapon* weapon = ActorWeaponInUse(PlayerActor());
    return weapon ? weapon->roundsInGun : -1;
}

void TapKey(int code)
{
    PlatformInjectKey(code, true);
    PlatformInjectKey(code, false);
}

int LinesWith(const std::vector<std::string>& lines, const char* text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void UseKeyAndClick(int frame)
{
    UseRun& run = g_run;
    if (WithoutUseKey(run.letGo)) {
        const bool binocular = run.letGo != LetGo::PlainClick;
        const bool heldOver = run.letGo == LetGo::LoweredWhileHeld;
        if (binocular && (frame == kRaiseFrame || frame == kLowerFrame)) {
            TapKey(run.binocularKey);
        } else if (frame == kUseFrame) {
            PlatformInjectMouseButton(0, true);
            if (!heldOver)
                PlatformInjectMouseButton(0, false);
        } else if (heldOver && frame == kLoweredReleaseFrame) {
            PlatformInjectMouseButton(0, false);
        }
        return;
    }
    if (run.letGo == LetGo::ThenBinocular) {
        if (frame == kUseFrame) {
            PlatformInjectKey(run.useKey, true);
            PlatformInjectMouseButton(0, true);
        } else if (frame == kUseFrame + 1) {
            PlatformInjectKey(run.useKey, false);
        } else if (frame == kThenRaiseFrame || frame == kThenLowerFrame) {
            TapKey(run.binocularKey);
        } else if (frame == kThenReleaseFrame) {
            PlatformInjectMouseButton(0, false);
        }
        return;
    }
    if (HeldBefore(run.letGo)) {
        if (frame == kUseFrame - kHeldFrames) {
            PlatformInjectKey(run.useKey, true);
        } else if (frame == kUseFrame) {
            PlatformInjectMouseButton(0, true);
            if (run.letGo == LetGo::HeldClickGap)
                PlatformInjectMouseButton(0, false);
            PlatformInjectKey(run.useKey, false);
        } else if (frame == kUseFrame + kButtonHeldFrames && run.letGo == LetGo::HeldPressGap) {
            PlatformInjectMouseButton(0, false);
        }
        return;
    }
    if (frame == kUseFrame) {
        PlatformInjectKey(run.useKey, true);
        PlatformInjectMouseButton(0, true);
        if (run.letGo != LetGo::BeforeButton)
            PlatformInjectMouseButton(0, false);
        if (run.letGo == LetGo::SameGap)
            PlatformInjectKey(run.useKey, false);
    } else if (frame == kUseFrame + 1 && run.letGo != LetGo::SameGap) {
        PlatformInjectKey(run.useKey, false);
    } else if (frame == kUseFrame + 2 && run.letGo == LetGo::BeforeButton) {
        PlatformInjectMouseButton(0, false);
    }
}

// The hook comes before the frame's control: what is injected here is read by the next frame.
void OnMissionFrame(bool)
{
    UseRun& run = g_run;
    const int frame = ++run.frame;
    PlatformTestClockAdvance(kFrameMs);
    Envelope* crate = EnvelopeFind("supplies");
    if (frame == kAimFrame && crate)
        sample_walk::TurnViewTo(ObjectUseBoundObject(crate));
    if (frame == kRaiseFrame) {
        run.useKey = sample_walk::KeyBoundTo(ACTION_QUICKMODE);
        run.binocularKey = sample_walk::KeyBoundTo(ACTION_BINOCULAR);
    }
    if (frame == kUseFrame) {
        // The pick uses the view of the last frame drawn: the crate must be under the crosshair.
        run.aim = sample_walk::CursorPick(crate);
        run.roundsBefore = RoundsInHand();
    }
    UseKeyAndClick(frame);
    if (frame == kShotFrame) {
        run.roundsAfterUse = RoundsInHand();
        const std::vector<std::string> lines = engine_log::ConsoleLines(0);
        run.uses = LinesWith(lines, "Supplies taken");
        run.secured = LinesWith(engine_log::ConsoleLines(CON_MESSAGE_CONSOLE), "Supplies secured.");
        PlatformInjectMouseButton(0, true);
        PlatformInjectMouseButton(0, false);
    }
    if (frame == kShotFrame + 3)
        run.roundsAfterShot = RoundsInHand();
    if (frame > kShotFrame + 3 || frame >= kMostFrames)
        sample_walk::TypeQuitOnce(run.typed);
}

void OnMissionStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        test_support::StartTestClockFromRealTick();
    sample_walk::PressAtTheLoadWait(road, step);
}

int PlayUsing(LetGo letGo)
{
    g_run.letGo = letGo;
    gui_test::GuiDriver driver;
    sample_walk::MakeSoldierAndPlayTactical(driver, "quick");
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    PlatformTestClockStop();
    const UseRun& run = g_run;
    std::string text = sample_walk::DriverLine(driver) + "\n";
    text += "use key: " + std::string(run.useKey ? "bound" : "unbound") + "\n";
    text += "binocular key: " + std::string(run.binocularKey ? "bound" : "unbound") + "\n";
    text += "aim: " + run.aim + "\n";
    text += "uses: " + std::to_string(run.uses) + "\n";
    text += "secured: " + std::to_string(run.secured) + "\n";
    text += "rounds: " + std::to_string(run.roundsBefore) + " " + std::to_string(run.roundsAfterUse) + " " +
            std::to_string(run.roundsAfterShot) + "\n";
    WriteFileBytes("use.txt", text);
    return exitCode;
}

const bool g_sameGap = RegisterChildJob("slow_use_same_gap", [] { return PlayUsing(LetGo::SameGap); });
const bool g_beforeRelease =
    RegisterChildJob("slow_use_before_release", [] { return PlayUsing(LetGo::BeforeRelease); });
const bool g_beforeButton = RegisterChildJob("slow_use_before_button", [] { return PlayUsing(LetGo::BeforeButton); });
const bool g_heldClickGap = RegisterChildJob("slow_use_held_click_gap", [] { return PlayUsing(LetGo::HeldClickGap); });
const bool g_heldPressGap = RegisterChildJob("slow_use_held_press_gap", [] { return PlayUsing(LetGo::HeldPressGap); });
const bool g_thenBinocular =
    RegisterChildJob("slow_use_then_binocular", [] { return PlayUsing(LetGo::ThenBinocular); });
const bool g_binocular = RegisterChildJob("slow_use_binocular", [] { return PlayUsing(LetGo::ThroughBinocular); });
const bool g_loweredWhileHeld =
    RegisterChildJob("slow_use_binocular_lowered", [] { return PlayUsing(LetGo::LoweredWhileHeld); });
const bool g_plainClick = RegisterChildJob("slow_use_plain_click", [] { return PlayUsing(LetGo::PlainClick); });

struct UseCase {
    const char* job;
    const char* name;
};

class SlowFramePlay : public TempDirTest {
protected:
    // Plays the sample in a child as the job has it; the child's notes, or "" with a failure.
    std::string Play(const char* job)
    {
        std::string error;
        EXPECT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        if (!error.empty())
            return "";
        const ProgramResult run = RunChildJob(job, TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(240));
        EXPECT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
        EXPECT_EQ(run.exitCode, 0);
        const std::string notes = ReadFileBytes("use.txt");
        EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
        EXPECT_EQ(sample_walk::Line(notes, "aim"), "crate") << notes;
        return notes;
    }
    // The rounds in the rifle before the click, after it and after the later plain shot.
    static bool Rounds(const std::string& notes, int& before, int& afterUse, int& afterShot)
    {
        return std::sscanf(sample_walk::Line(notes, "rounds").c_str(), "%d %d %d", &before, &afterUse, &afterShot) == 3;
    }
};

class SlowFrameUse : public SlowFramePlay, public testing::WithParamInterface<UseCase> {};

TEST_P(SlowFrameUse, AClickWithTheUseKeyUsesTheCrateOnceAndFiresNothingHoweverSoonTheKeyIsLetGo)
{
    const std::string notes = Play(GetParam().job);
    ASSERT_EQ(sample_walk::Line(notes, "use key"), "bound") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "binocular key"), "bound") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "uses"), "1") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "secured"), "1") << notes;
    int before = -1, afterUse = -1, afterShot = -1;
    ASSERT_TRUE(Rounds(notes, before, afterUse, afterShot)) << notes;
    EXPECT_GT(before, 0) << notes;
    EXPECT_EQ(afterUse, before) << "the use click fired\n" << notes;
    EXPECT_EQ(afterShot, afterUse - 1) << "a click without the use key fires one round\n" << notes;
}

struct ClickCase {
    const char* job;
    const char* name;
    bool binocular;
};

class SlowFrameClick : public SlowFramePlay, public testing::WithParamInterface<ClickCase> {};

// The binocular raised with its key: a plain click on the crate takes the supplies and fires nothing,
// also when the binocular is lowered again before the button is let go. Without it the same click
// fires one round and takes nothing.
TEST_P(SlowFrameClick, APlainClickUsesTheCrateExactlyThroughTheRaisedBinocular)
{
    const bool binocular = GetParam().binocular;
    const std::string notes = Play(GetParam().job);
    ASSERT_EQ(sample_walk::Line(notes, "binocular key"), "bound") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "uses"), binocular ? "1" : "0") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "secured"), binocular ? "1" : "0") << notes;
    int before = -1, afterClick = -1, afterShot = -1;
    ASSERT_TRUE(Rounds(notes, before, afterClick, afterShot)) << notes;
    EXPECT_GT(before, 0) << notes;
    EXPECT_EQ(afterClick, binocular ? before : before - 1) << notes;
    EXPECT_EQ(afterShot, afterClick - 1) << "with the binocular down a plain click fires one round\n" << notes;
}

INSTANTIATE_TEST_SUITE_P(BinocularOrNot, SlowFrameClick,
                         testing::Values(ClickCase{"slow_use_binocular", "ThroughTheRaisedBinocular", true},
                                         ClickCase{"slow_use_binocular_lowered", "LoweredWhileTheButtonIsHeld", true},
                                         ClickCase{"slow_use_plain_click", "WithoutTheBinocular", false}),
                         [](const testing::TestParamInfo<ClickCase>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(UseKeyLetGo, SlowFrameUse,
                         testing::Values(UseCase{"slow_use_same_gap", "InTheClicksGap"},
                                         UseCase{"slow_use_before_release", "BeforeTheReleaseIsSeen"},
                                         UseCase{"slow_use_before_button", "BeforeTheButton"},
                                         UseCase{"slow_use_held_click_gap", "HeldBeforeAndLetGoWithAClick"},
                                         UseCase{"slow_use_held_press_gap", "HeldBeforeAndLetGoWithTheButtonsPress"},
                                         UseCase{"slow_use_then_binocular", "LetGoThenTheBinocularRaisedAndLowered"}),
                         [](const testing::TestParamInfo<UseCase>& param) { return std::string(param.param.name); });

}  // namespace
