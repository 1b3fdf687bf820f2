// The player's rifle emptied and reloaded by keys and the mouse button only, in the first-person view,
// in the program itself (a child process on the packed sample, "-m map_01", its mission on the test
// clock, started at a fixed tick so that a play repeats), at 20, 100 and 250 ms a frame. Every soldier
// is out of play. The player takes the rifle with its slot key, steps the fire-mode key to AUTO, holds
// the button until the HUD reads no round in the magazine, lets go and taps the reload key once; so on
// until the last magazine is in the rifle and empty. The first reload is seen in first person
// throughout; the second begins in the view from outside (gbthirdperson) and goes on in first
// person as soon as the body reloads; the third begins in first person and goes on from outside as
// soon as the view shows it, until its end has been read. The child notes in "reload.txt" the HUD's
// rounds and magazines before and after each reload, the reload phases the first-person view showed
// for it, and every frame seen in first person in which no rifle was drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "game/game_cvars.h"
#include "game/game_test_hooks.h"
#include "game/player/player_weapon.h"
#include "gui/screens/gui_live_values.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "scene/views/first_person_view.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7900000;
// The frame the play begins in: the mission has settled by then.
constexpr int kStartFrame = 10;
// The fire-mode key takes at most one step every 300 ms; the play waits 400 ms between taps.
constexpr DWORD kModeKeyEveryMs = 400;
// After a reload's end the HUD is read this long after (a second cycle of the magazines would show).
constexpr DWORD kSettleMs = 1000;
// The most a step may take, and the whole play.
constexpr DWORD kMostStepMs = 15000;
constexpr DWORD kMostPlayMs = 120000;
const char* const kNotes = "reload.txt";

enum class Step { Select, Mode, Empty, Reload, Settle, Done };

struct ReloadPlay {
    DWORD frameMs = 0;
    int frames = 0;
    Step step = Step::Select;
    int stepFrame = 0;
    int lastModeKey = -1000;
    bool checking = false;  // the rifle is in hand in AUTO: from here on it is drawn in every frame
    int framesChecked = 0;
    int framesUndrawn = 0;
    std::string firstUndrawn;
    std::vector<std::string> reloads;  // "<HUD before> -> <HUD after>"
    std::vector<int> viewPhases;       // per reload, the reload phases the view began
    bool switched = false;             // the reload's view has been switched
    bool viewReloading = false;        // the view showed a reload phase in the last frame
    std::string before;
    std::string last;  // the HUD when the play stopped
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
ReloadPlay g_play;

int Frames(DWORD ms)
{
    return static_cast<int>((ms + g_play.frameMs - 1) / g_play.frameMs);
}

// The HUD's rounds and spare magazines, as it prints them: "<rounds> / <magazines>".
std::string Hud()
{
    char rounds[16] = "", magazines[16] = "";
    GuiGetLiveValue("$CURRENTAMMO", rounds, sizeof rounds);
    GuiGetLiveValue("$CURRENTMAGAZINES", magazines, sizeof magazines);
    return std::string(rounds) + " / " + magazines;
}

void NextStep(Step step, int frame)
{
    g_play.step = step;
    g_play.stepFrame = frame;
}

void Stop(const std::string& why)
{
    if (g_play.note.empty())
        g_play.note = why;
    g_play.last = Hud();
    PlatformInjectMouseButton(0, false);
    NextStep(Step::Done, g_play.frames);
}

// The last frame's view: was the rifle drawn?
void CheckDrawn(int frame)
{
    // A frame seen from outside draws no first-person view.
    if (!g_play.checking || gbthirdperson.Bool())
        return;
    ++g_play.framesChecked;
    if (g_firstPersonView.drew)
        return;
    if (g_play.framesUndrawn++ == 0) {
        char line[160];
        std::snprintf(line, sizeof line, "frame %d, view slot %u, HUD %s", frame - 1,
                      static_cast<unsigned>(g_firstPersonView.slot), Hud().c_str());
        g_play.firstUndrawn = line;
    }
}

// The rifle the player carries; null when he has none.
Weapon* Rifle(Actor* player)
{
    for (Weapon* weapon : player->weapons)
        if (weapon && std::string(weapon->name.Text()) == "rifle")
            return weapon;
    return nullptr;
}

void PlayStep(Actor* player, int frame)
{
    const int at = frame - g_play.stepFrame;
    Weapon* rifle = Rifle(player);
    const Weapon* unit = PlayerFiringUnit(player->WeaponInHand());
    if (at > Frames(kMostStepMs)) {
        Stop("a step took too long");
        return;
    }
    switch (g_play.step) {
        case Step::Select:
            if (at >= 2 && player->WeaponInHand() == rifle && !g_firstPersonView.switching) {
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_SET_CSW + static_cast<int>(rifle->slotType)), false);
                NextStep(Step::Mode, frame);
            } else {
                sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_SET_CSW + static_cast<int>(rifle->slotType)), at,
                                      1);
            }
            break;
        case Step::Mode:
            if (unit && unit->fireMode == kFireModeAuto) {
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_CYCLE_MODE), false);
                g_play.checking = true;
                NextStep(Step::Empty, frame);
            } else if (frame - g_play.lastModeKey >= Frames(kModeKeyEveryMs)) {
                g_play.lastModeKey = frame;
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_CYCLE_MODE), true);
            } else if (frame - g_play.lastModeKey == 1) {
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_CYCLE_MODE), false);
            }
            break;
        case Step::Empty:
            // The button held until the HUD shows an empty magazine.
            if (Hud().rfind("0 / ", 0) == 0) {
                PlatformInjectMouseButton(0, false);
                g_play.before = Hud();
                if (g_play.before == "0 / 0")
                    Stop("");
                else
                    NextStep(Step::Reload, frame);
            } else {
                PlatformInjectMouseButton(0, true);
            }
            break;
        case Step::Reload: {
            // One tap of the reload key, then the reload's end: the body's and, in first person,
            // the view's. The second reload is begun from outside, the third goes on from outside.
            const size_t which = g_play.reloads.size();
            if (at == 1) {  // the step's first frame, before the tap
                g_play.switched = false;
                g_play.viewPhases.push_back(0);
                gbthirdperson.SetBool(which == 1);
            }
            sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_RELOAD), at, 2);
            if (!g_play.switched && which == 1 && player->reloading) {
                gbthirdperson.SetBool(false);
                g_play.switched = true;
            } else if (!g_play.switched && which == 2 && player->reloading && g_firstPersonView.reloading) {
                gbthirdperson.SetBool(true);
                g_play.switched = true;
            }
            if (at > 3 && !player->reloading && (gbthirdperson.Bool() || !g_firstPersonView.reloading))
                NextStep(Step::Settle, frame);
            break;
        }
        case Step::Settle:
            if (at >= Frames(kSettleMs)) {
                g_play.reloads.push_back(g_play.before + " -> " + Hud());
                gbthirdperson.SetBool(false);
                NextStep(Step::Empty, frame);
            }
            break;
        case Step::Done:
            break;
    }
}

std::string Notes();

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, g_play.frameMs, kNotes, Notes);
    auto* player = static_cast<Actor*>(g_frameView.player);
    if (frame < kStartFrame || g_play.quitTyped)
        return;
    if (!player) {
        g_play.note = "the player is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (frame == kStartFrame) {
        sample_walk::TakeOutOfPlayAllBut(nullptr, player);
        gbthirdperson.SetBool(false);
        if (!Rifle(player)) {
            Stop("the player carries no rifle");
            sample_walk::TypeQuitOnce(g_play.quitTyped);
            return;
        }
        // He looks down at the ground a few metres before him, where his rounds strike.
        PlatformInjectMouseMotion(0, 150);
        NextStep(Step::Select, frame);
        return;
    }
    CheckDrawn(frame);
    // The reload phases the view began in the last frame.
    const bool viewReloading = g_firstPersonView.reloading && !gbthirdperson.Bool();
    if (viewReloading && !g_play.viewReloading && !g_play.viewPhases.empty())
        ++g_play.viewPhases.back();
    g_play.viewReloading = viewReloading;
    if (g_play.step == Step::Done || frame >= Frames(kMostPlayMs)) {
        if (g_play.step != Step::Done)
            Stop("the play ran out of time");
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    PlayStep(player, frame);
}

std::string Notes()
{
    std::string text = "clock start: " + std::to_string(kClockStart) + "\nframe ms: " + std::to_string(g_play.frameMs) +
                       "\nframes: " + std::to_string(g_play.frames) +
                       "\nframes checked: " + std::to_string(g_play.framesChecked) +
                       "\nframes undrawn: " + std::to_string(g_play.framesUndrawn) +
                       "\nfirst undrawn: " + g_play.firstUndrawn + "\nreloads:";
    for (const std::string& reload : g_play.reloads)
        text += " [" + reload + "]";
    text += "\nview reload phases:";
    for (int phases : g_play.viewPhases)
        text += " " + std::to_string(phases);
    text += "\nlast: " + g_play.last + "\nquit: " + (g_play.quitTyped ? "typed" : "never") +
            "\nscreen: " + g_play.screen + "\nnote: " + g_play.note + "\n";
    return text;
}

int Play(DWORD frameMs)
{
    g_play = ReloadPlay();
    g_play.frameMs = frameMs;
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, kNotes, Notes);
}

const bool g_at20 = RegisterChildJob("rifle_reload_at_20_ms", [] { return Play(20); });
const bool g_at100 = RegisterChildJob("rifle_reload_at_100_ms", [] { return Play(100); });
const bool g_at250 = RegisterChildJob("rifle_reload_at_250_ms", [] { return Play(250); });

class SampleRifleReload : public TempDirTest {};

// Each reload from an empty magazine gives a full one and takes one of the spare magazines, whichever
// view begins it and whichever ends it, the view shows one reload phase for it, and the rifle is
// drawn in every frame seen in first person, empty or not, at each frame length.
TEST_F(SampleRifleReload, EachReloadFromEmptyGivesAFullMagazineAndTheRifleIsAlwaysDrawn)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    for (const char* job : {"rifle_reload_at_20_ms", "rifle_reload_at_100_ms", "rifle_reload_at_250_ms"}) {
        SCOPED_TRACE(job);
        const std::string notes = sample_walk::RunPlayNotes(job, TempPath(), kNotes);
        EXPECT_EQ(sample_walk::Line(notes, "note"), "") << notes;
        EXPECT_EQ(sample_walk::Line(notes, "reloads"), "[0 / 3 -> 30 / 2] [0 / 2 -> 30 / 1] [0 / 1 -> 30 / 0]")
            << "wanted each reload from empty to fill the magazine and take one spare, in first person, begun"
            << " from outside and ended in first person, and begun in first person and ended outside\n"
            << notes;
        // The view shows one reload phase for each press: also for the reload it took over from
        // outside, and none again for the one it left once back in first person.
        EXPECT_EQ(sample_walk::Line(notes, "view reload phases"), "1 1 1")
            << "wanted the first-person view to show one reload phase for each press\n"
            << notes;
        EXPECT_EQ(sample_walk::Line(notes, "last"), "0 / 0") << notes;
        EXPECT_GT(sample_walk::Number(notes, "frames checked"), 0) << notes;
        EXPECT_EQ(sample_walk::Number(notes, "frames undrawn"), 0)
            << "wanted the rifle drawn in every frame, emptied and reloaded; first without it: "
            << sample_walk::Line(notes, "first undrawn") << "\n"
            << notes;
    }
}

}  // namespace
