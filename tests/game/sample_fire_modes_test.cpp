// Every fire mode of every weapon the player carries fires as the HUD names it, by keys and the mouse
// button only, in the program itself (a child process on the packed sample, "-m map_01", its mission
// on the test clock at 20 ms a frame, started at a fixed tick so that a play repeats). The player
// cannot be killed (gb_godmode) and the soldiers are out of play; he looks down at the ground before
// him. First he looks through the rifle's scope (the right button held). Then, for each weapon he
// carries, in the first-person view and in the third (gbthirdperson), and each mode its definition
// offers, he takes the weapon with its slot key, steps the fire-mode key until the mode is in force,
// reloads when the magazine is short, and then: a click (the button down 100 ms; none for a magazine
// of one round) and, a moment later, the button held one second. The child notes in "modes.txt" the scope's view and, per row, the
// rounds that left the magazine during the click and its next half second, and while the button was
// held.
#include <gtest/gtest.h>

#include <cmath>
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
#include "game/view/game_view.h"
#include "game/view/player_view.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "scene/views/first_person_view.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 20;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7900000;
// The frame the play begins in: the mission has settled by then.
constexpr int kStartFrame = 10;
// A click holds the button 100 ms; the rounds of a click are counted over the next half second too.
constexpr int kClickFrames = 5;
constexpr int kAfterClickFrames = 25;
// The button held one second.
constexpr int kHoldFrames = 50;
// Between two steps of a row, and the most a step may wait for the weapon (a switch, a reload).
constexpr int kPauseFrames = 25;
constexpr int kMostWaitFrames = 250;
constexpr int kMostFrames = 4000;
constexpr int kHandSlots = 5;
// A magazine with more rounds than a second's stream needs no reload.
constexpr u32_t kEnoughRounds = 20;
// The fire-mode key takes at most one step every 300 ms.
constexpr int kModeKeyEvery = 20;

const char* ModeName(u32_t mode)
{
    switch (mode) {
        case kFireModeAuto:
            return "AUTO";
        case kFireModeSingle:
            return "SEMI";
        case kFireModeBurst:
            return "BURST";
        default:
            return "?";
    }
}

// The slot key of a weapon kind ("set_csw" .. "set_explosive" follow each other).
int SlotKey(u32_t slotType)
{
    return sample_walk::KeyBoundTo(ACTION_SET_CSW + static_cast<int>(slotType));
}

struct Row {
    bool thirdPerson = false;
    Weapon* weapon = nullptr;
    std::string name;
    u32_t mode = 0;
    bool clicked = false;
    int clickRounds = -1;  // -1: no click (a magazine of one round, whose hold is its click)
    int heldRounds = 0;
    std::string note;
};

enum class Step { Select, Mode, Reload, Click, Hold };

struct ModesPlay {
    int frames = 0;
    std::vector<Row> rows;
    size_t row = 0;
    Step step = Step::Select;
    int stepFrame = 0;  // the frame the step began
    int lastModeKey = -1000;
    unsigned rounds = 0;
    float scopeDegrees = 0.0f;  // the view's height through the rifle's scope
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
ModesPlay g_play;

// The rows: each weapon the player carries, in both views (the view changes once a weapon, the
// second weapon taking up the view the first ended in), and each mode it offers.
void MakeRows(Actor* player)
{
    bool third = false;
    // The five slots the weapon keys take in hand; the slots after them carry other things.
    for (int slot = 0; slot < kHandSlots; ++slot) {
        Weapon* weapon = player->weapons[slot];
        if (!weapon)
            continue;
        for (int view = 0; view < 2; ++view, third = !third) {
            for (u32_t i = 0; i < weapon->fireModeCount && i < WEAPON_FIRE_MODE_SLOTS; ++i) {
                Row row;
                row.thirdPerson = third;
                row.weapon = weapon;
                row.name = weapon->name.Text();
                row.mode = weapon->fireModes[i];
                g_play.rows.push_back(row);
            }
        }
        third = !third;
    }
}

void NextStep(Step step, int frame)
{
    g_play.step = step;
    g_play.stepFrame = frame;
}

// The row ends without its measure: the note says where it stuck.
void GiveUp(Row& row, const char* why, int frame)
{
    row.note = why;
    PlatformInjectMouseButton(0, false);
    ++g_play.row;
    NextStep(Step::Select, frame);
}

void PlayRow(Actor* player, int frame)
{
    Row& row = g_play.rows[g_play.row];
    const int at = frame - g_play.stepFrame;
    Weapon* unit = PlayerFiringUnit(player->WeaponInHand());
    const bool switching = !row.thirdPerson && g_firstPersonView.switching;
    if (g_play.step != Step::Select && player->WeaponInHand() != row.weapon) {
        GiveUp(row, "the weapon left the hand", frame);
        return;
    }
    switch (g_play.step) {
        case Step::Select:
            gbthirdperson.SetBool(row.thirdPerson);
            // (From the second frame on: the view's state follows the view asked for.)
            if (at >= 2 && player->WeaponInHand() == row.weapon && !switching && !player->reloading) {
                // The slot key let go, or held on it would take its weapon back in the rows to come.
                PlatformInjectKey(SlotKey(row.weapon->slotType), false);
                NextStep(Step::Mode, frame);
            } else if (at >= kMostWaitFrames) {
                GiveUp(row, "the weapon never came to hand", frame);
            } else {
                sample_walk::TapKeyAt(SlotKey(row.weapon->slotType), at, 1);
            }
            break;
        case Step::Mode:
            if (unit->fireMode == row.mode) {
                NextStep(Step::Reload, frame);
            } else if (at >= kMostWaitFrames) {
                GiveUp(row, "the fire-mode key never reached the mode", frame);
            } else if (frame - g_play.lastModeKey >= kModeKeyEvery) {
                g_play.lastModeKey = frame;
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_CYCLE_MODE), true);
            } else if (frame - g_play.lastModeKey == 1) {
                PlatformInjectKey(sample_walk::KeyBoundTo(ACTION_CYCLE_MODE), false);
            }
            break;
        case Step::Reload: {
            // Enough rounds for what comes: a full magazine, or more than a second's stream.
            const bool enough = unit->roundsInGun >= unit->magazineCap || unit->roundsInGun > kEnoughRounds;
            if (enough && !player->reloading && !g_firstPersonView.reloading && at >= kPauseFrames) {
                g_play.rounds = sample_walk::RoundsInGun(player);
                const bool click = !row.clicked && unit->magazineCap > 1;
                if (click)
                    row.clickRounds = 0;
                NextStep(click ? Step::Click : Step::Hold, frame);
            } else if (at >= kMostWaitFrames) {
                GiveUp(row, "the reload never filled the magazine", frame);
            } else if (!enough) {
                sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_RELOAD), at, 1);
            }
            break;
        }
        case Step::Click:
            PlatformInjectMouseButton(0, at < kClickFrames);
            row.clickRounds += sample_walk::RoundsFired(player, g_play.rounds);
            if (at >= kClickFrames + kAfterClickFrames) {
                // The button is held with the magazine filled again (a grenade's one round has left).
                row.clicked = true;
                NextStep(Step::Reload, frame);
            }
            break;
        case Step::Hold:
            PlatformInjectMouseButton(0, at < kHoldFrames);
            if (at <= kHoldFrames)
                row.heldRounds += sample_walk::RoundsFired(player, g_play.rounds);
            if (at >= kHoldFrames + kPauseFrames) {
                ++g_play.row;
                NextStep(Step::Select, frame);
            }
            break;
    }
}

std::string Notes();

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "modes.txt", Notes);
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
        MakeRows(player);
        // He looks down at the ground a few metres before him, where his rounds strike.
        PlatformInjectMouseMotion(0, 150);
        // First a look through the rifle's scope: the right button held a moment.
        PlatformInjectMouseButton(1, true);
        NextStep(Step::Select, frame + kPauseFrames);
        return;
    }
    if (frame < g_play.stepFrame) {
        if (frame == g_play.stepFrame - kPauseFrames / 2) {
            g_play.scopeDegrees = GameGetFieldOfView() * 180.0f / 3.14159265f;
            PlatformInjectMouseButton(1, false);
        }
        return;
    }
    if (g_play.row >= g_play.rows.size() || frame >= kMostFrames) {
        if (g_play.row < g_play.rows.size())
            g_play.note = "the play ran out of time";
        PlatformInjectMouseButton(0, false);
        gbthirdperson.SetBool(false);
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    PlayRow(player, frame);
}

std::string Notes()
{
    std::string text = "clock start: " + std::to_string(kClockStart) + "\nframes: " + std::to_string(g_play.frames) +
                       "\nrows: " + std::to_string(g_play.rows.size()) +
                       "\nscope degrees: " + std::to_string(g_play.scopeDegrees) + "\n";
    for (const Row& row : g_play.rows) {
        char line[256];
        std::snprintf(line, sizeof line, "%s %s %s: click %d held %d%s%s\n", row.thirdPerson ? "third" : "first",
                      row.name.c_str(), ModeName(row.mode), row.clickRounds, row.heldRounds,
                      row.note.empty() ? "" : " ", row.note.c_str());
        text += line;
    }
    text += std::string("quit: ") + (g_play.quitTyped ? "typed" : "never") + "\nscreen: " + g_play.screen +
            "\nnote: " + g_play.note + "\n";
    return text;
}

int PlayTheModes()
{
    g_play = ModesPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "modes.txt", Notes);
}

const bool g_modesJob = RegisterChildJob("fire_modes_of_the_carried_weapons", PlayTheModes);

class SampleFireModes : public TempDirTest {};

TEST_F(SampleFireModes, EveryModeOfEveryCarriedWeaponFiresAsItsNameSays)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("fire_modes_of_the_carried_weapons", TempPath(), "modes.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    // Through the scope a man (1.8 m) 4 m off fits the view whole, and one 40 m off looks at least
    // twice as near as without it (the view is 90 degrees high).
    const float scope = sample_walk::Decimal(notes, "scope degrees");
    const float wholeManAt4m = 2.0f * std::atan(0.9f / 4.0f) * 180.0f / 3.14159265f;
    const float twiceAsNear = 2.0f * std::atan(0.5f) * 180.0f / 3.14159265f;
    EXPECT_TRUE(scope >= wholeManAt4m && scope <= twiceAsNear)
        << "the scope's view is " << scope << " degrees high (wanted " << wholeManAt4m << " to " << twiceAsNear
        << ": a man 4 m off whole in it, and at least twice as near)\n"
        << notes;
    // The player carries the rifle (SEMI and AUTO) and the grenade (SEMI): each row in both views.
    struct Expected {
        const char* row;
        int clickAtLeast, clickAtMost;
        int heldAtLeast, heldAtMost;
    };
    // SEMI: one round a pull, held or clicked. AUTO: a stream while held, at the rifle's 600 a minute
    // (a round once 100 ms have passed: every 120 ms on 20-ms frames, 8 in the second). The
    // grenade's magazine holds one round: no click, its hold throws it.
    const Expected rows[] = {
        {"first rifle SEMI", 1, 1, 1, 1},  {"first rifle AUTO", 1, 2, 7, 10},    {"third rifle SEMI", 1, 1, 1, 1},
        {"third rifle AUTO", 1, 2, 7, 10}, {"third grenade SEMI", -1, -1, 1, 1}, {"first grenade SEMI", -1, -1, 1, 1},
    };
    EXPECT_EQ(sample_walk::Number(notes, "rows"), static_cast<int>(std::size(rows)))
        << "the player's weapons and their modes are not the rifle's two and the grenade's one\n"
        << notes;
    for (const Expected& e : rows) {
        const std::string line = sample_walk::Line(notes, e.row);
        int click = -1, held = -1;
        char rest[128] = "";
        const int read = std::sscanf(line.c_str(), "click %d held %d %127[^\n]", &click, &held, rest);
        EXPECT_GE(read, 2) << e.row << ": no measure (" << line << ")\n" << notes;
        EXPECT_EQ(std::string(rest), "") << e.row << ": " << rest << "\n" << notes;
        EXPECT_TRUE(click >= e.clickAtLeast && click <= e.clickAtMost)
            << e.row << ": a click of " << kClickFrames * kFrameMs << " ms fired " << click << " rounds (wanted "
            << e.clickAtLeast << " to " << e.clickAtMost << ")\n"
            << notes;
        EXPECT_TRUE(held >= e.heldAtLeast && held <= e.heldAtMost)
            << e.row << ": the button held 1 s fired " << held << " rounds (wanted " << e.heldAtLeast << " to "
            << e.heldAtMost << ")\n"
            << notes;
    }
}

}  // namespace
