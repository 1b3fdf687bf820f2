// A pick through the binocular outlives nothing of its mission, in a child process on the packed
// sample: `zintar` without arguments; the driver makes and logs in a soldier and clicks "Play". In the
// mission the binocular's key raises the binocular, the view is turned to an object and the mouse
// button clicked: a guard is picked for an order, an object beyond the use range is "Object too far!".
// Escape opens the in-game menu, "Leave" goes to the main menu and "Play" starts the mission again,
// whose frames are drawn before Escape and "quit" end the program. The pick of a rifle lying on the
// ground outlives the savegame's hand-over of that rifle to its carrier: the player saves with the
// rifle, drops it, steps back beyond the use range and picks it through the binocular ("Object too
// far!"), then loads the savegame and lowers the binocular, or restarts after the load. Every key and
// click goes through the platform's input queue. The child notes what it saw in "pick.txt" as it goes,
// so that a run that dies leaves what it had seen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "core/console/console.h"
#include "core/input/actions.h"
#include "game/player/cursor_pick.h"
#include "game/player/object_use.h"
#include "game/player/player_control.h"
#include "game/player/player_control_state.h"
#include "map/registry/world_registry.h"
#include "platform/test_input.h"
#include "render/draw2d/hud_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"
#include "world/objects/dynamic_object.h"

namespace {

constexpr int kKeyEscape = 0x01;
constexpr const char* kNotesFile = "pick.txt";
// The mission's drawn frames (counted from its load's key wait) at which the walk acts.
constexpr int kBinocularDown = 3;
constexpr int kAimFrom = 8;
constexpr int kClickDown = 10;
constexpr int kClickUp = 11;
constexpr int kAimTo = 13;
constexpr int kEscape = 15;
constexpr int kSecondMissionFrames = 30;

struct PickWalk {
    const char* target = "";  // the object picked in the first mission
    bool setDown = false;     // the player set down at (x, z) before the pick
    float x = 0.0f, z = 0.0f;
    int missions = 0;
    int frame = 0;
    std::string notes;
};
PickWalk g_walk;

void Note(const std::string& line)
{
    g_walk.notes += line + "\n";
    WriteFileBytes(kNotesFile, g_walk.notes);
}

DynamicObject* Target()
{
    return DynObjectFind(g_walk.target);
}

std::string InUse()
{
    const Envelope* inUse = g_playerControl.objectInUse;
    if (!inUse)
        return "nothing";
    const DynamicObject* target = Target();
    return target && target->envelope == inUse ? g_walk.target : "something else";
}

std::string NewestMessage()
{
    const char* line = ConLines(4)[ConLineCapacity(4) - 1];
    std::string text = line ? line : "";
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

void OnMissionStep(MissionRoad road, int step)
{
    sample_walk::PressAtTheLoadWait(road, step);
    if (road == MISSION_LOAD && step == 27) {
        ++g_walk.missions;
        g_walk.frame = 0;
    } else if (road == MISSION_LOAD && step == 28 && g_walk.missions > 1) {
        // The load is done and the mission's first frame comes next: what it would drop is seen here.
        Note(std::string("next mission loaded with ") + (g_playerControl.objectInUse ? "an object" : "nothing") +
             " in use");
    } else if (road == MISSION_LEAVE && step == 1) {
        Note("left with " + InUse() + " in use");
    }
}

void FirstMission(int frame)
{
    const int binocular = sample_walk::KeyBoundTo(ACTION_BINOCULAR);
    if (frame == kBinocularDown)
        PlatformInjectKey(binocular, true);
    else if (frame == kBinocularDown + 1)
        PlatformInjectKey(binocular, false);
    if (frame == kAimFrom && g_walk.setDown)
        sample_walk::SetPlayerDownAt(g_walk.x, g_walk.z);
    // The guard may walk: the view follows the object until the click's release has been read.
    if (frame >= kAimFrom && frame <= kAimTo)
        sample_walk::TurnViewTo(Target());
    if (frame == kClickDown) {
        const DynamicObject* target = Target();
        const Envelope* aimed = GamePickObjectAtCursor();
        Note(std::string("binocular ") + (g_hudInput.flags.binocularView ? "up" : "down") + ", aimed at " +
             (!aimed                                ? "nothing"
              : target && aimed == target->envelope ? g_walk.target
                                                    : "something else"));
        const float* at = GameGetPlayerPos();
        const Vector3 where = target ? target->GetPosition() : Vector3{};
        const float distance = std::hypot(where.x - at[0], where.y - at[1], where.z - at[2]);
        Note(std::string("beyond the use range: ") + (distance * distance >= kObjectUseRangeSq ? "yes" : "no"));
        PlatformInjectMouseButton(0, true);
    } else if (frame == kClickUp) {
        PlatformInjectMouseButton(0, false);
    } else if (frame == kEscape) {
        Note("in use: " + InUse() + ", message: " + NewestMessage());
        PlatformInjectKey(kKeyEscape, true);
    } else if (frame == kEscape + 1) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

void OnMissionFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_walk.frame;
    if (g_walk.missions == 1) {
        FirstMission(frame);
        return;
    }
    if (frame == kSecondMissionFrames) {
        Note("next mission drew " + std::to_string(frame) + " frames");
        PlatformInjectKey(kKeyEscape, true);
    } else if (frame == kSecondMissionFrames + 1) {
        PlatformInjectKey(kKeyEscape, false);
    }
}

int PickLeaveAndPlay(const char* target, bool setDown = false, float x = 0.0f, float z = 0.0f)
{
    g_walk.target = target;
    g_walk.setDown = setDown;
    g_walk.x = x;
    g_walk.z = z;
    gui_test::GuiDriver driver;
    sample_walk::PlayLeavePlayAndQuit(driver);
    const int exitCode = sample_walk::RunTheProgram(OnMissionFrame, OnMissionStep);
    Note(sample_walk::DriverLine(driver));
    return exitCode;
}

const bool g_guardJob = RegisterChildJob("binocular_pick_guard", [] { return PickLeaveAndPlay("guard"); });
// The supply crate (the object crate_a, 14 units left of the start) seen from 80 units west of it, with
// no soldier between.
const bool g_farJob =
    RegisterChildJob("binocular_pick_far", [] { return PickLeaveAndPlay("crate_a", true, -94.0f, 0.0f); });

// The lying rifle's walk. Its frames are counted from each return to the mission from the in-game
// menu (the menu's frames are not drawn): the first visit saves, the second loads that savegame, and
// the restart's walk makes a third for "Restart"; the last one quits.
struct RifleWalk {
    bool restart = false;
    int visits = 0;        // returns from the in-game menu
    int frame = 0;         // drawn frames since the last return
    bool escaped = false;  // Escape pressed for the menu, whose frames are still to come
    bool menuOpen = false;
    Weapon* rifle = nullptr;
};
RifleWalk g_rifle;

// South-east of the rifle, away from the mission's own rifle lying south of the start.
constexpr float kStepBack = 70.0f;
constexpr float kDiagonal = 0.70710678f;

std::string RifleInUse()
{
    const Envelope* inUse = g_playerControl.objectInUse;
    if (!inUse)
        return "nothing";
    return g_rifle.rifle && inUse == g_rifle.rifle->envelope ? "the rifle" : "something else";
}

std::string PlayerState()
{
    const HudFlags& flags = g_hudInput.flags;
    // Same-named weapons are handed back by name: the player's rifle may come back to another soldier
    // and the player take one of the same name.
    const bool carried = g_rifle.rifle && g_rifle.rifle->owner;
    return std::string("binocular ") + (flags.binocularView ? "up" : "down") + ", map " +
           (flags.layer3 ? "open" : "closed") + ", in use: " + RifleInUse() + ", rifle " +
           (carried ? "carried" : "lying");
}

void Escape(int frame, int at)
{
    sample_walk::TapKeyAt(kKeyEscape, frame, at);
    if (frame == at)
        g_rifle.escaped = true;
}

// Before the first visit: Escape for the save. After it: the rifle dropped (G), the player set down
// 70 units south-east of it, the binocular up and the rifle clicked; Escape for the load.
void RifleBeforeTheLoad(int frame)
{
    if (g_rifle.visits == 0) {
        if (frame == 3) {
            const Actor* player = PlayerActor();
            g_rifle.rifle = player ? player->WeaponInHand() : nullptr;
            Note(std::string("carrying a rifle: ") + (g_rifle.rifle ? "yes" : "no"));
        }
        Escape(frame, 5);
        return;
    }
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_DROP_WEAPON), frame, 3);
    sample_walk::TapKeyAt(sample_walk::KeyBoundTo(ACTION_BINOCULAR), frame, 8);
    Weapon* rifle = g_rifle.rifle;
    if (frame == 8 && rifle) {
        Note(std::string("dropped: ") + (rifle->owner ? "carried" : "lying") + ", with " +
             (rifle->envelope ? "an envelope" : "no envelope"));
        const Vector3 at = rifle->GetPosition();
        sample_walk::SetPlayerDownAt(at.x + kStepBack * kDiagonal, at.z - kStepBack * kDiagonal);
    }
    if (frame >= 12 && frame <= 17)
        sample_walk::TurnViewTo(rifle);
    if (frame == 14) {
        const Envelope* aimed = GamePickObjectAtCursor();
        Note(std::string("aimed at ") + (!aimed                              ? "nothing"
                                         : rifle && aimed == rifle->envelope ? "the rifle"
                                                                             : "something else"));
        PlatformInjectMouseButton(0, true);
    } else if (frame == 15) {
        PlatformInjectMouseButton(0, false);
    } else if (frame == 20) {
        Note("picked: " + PlayerState() + ", message: " + NewestMessage());
    }
    Escape(frame, 20);
}

void OnRifleFrame(bool present)
{
    if (!present) {
        g_rifle.menuOpen = g_rifle.escaped;
        return;
    }
    if (g_rifle.menuOpen) {
        g_rifle.menuOpen = g_rifle.escaped = false;
        ++g_rifle.visits;
        g_rifle.frame = 0;
    }
    const int frame = ++g_rifle.frame;
    if (g_rifle.visits < 2) {
        RifleBeforeTheLoad(frame);
        return;
    }
    const bool loaded = g_rifle.visits == 2;
    if (frame == 1)
        Note(std::string(loaded ? "loaded" : "restarted") + ": " + PlayerState());
    if (loaded && g_rifle.restart) {
        Escape(frame, 3);
        return;
    }
    // The binocular raised and lowered again, then a run of frames.
    const int binocular = sample_walk::KeyBoundTo(ACTION_BINOCULAR);
    sample_walk::TapKeyAt(binocular, frame, 3);
    sample_walk::TapKeyAt(binocular, frame, 8);
    if (frame == 12)
        Note("lowered: " + PlayerState());
    if (frame == kSecondMissionFrames)
        Note("drew " + std::to_string(frame) + " frames");
    Escape(frame, kSecondMissionFrames);
}

int PickTheLyingRifleAndLoad(bool restart)
{
    g_rifle.restart = restart;
    gui_test::GuiDriver driver;
    sample_walk::MakeAndLogInRecruit(driver);
    driver.ClickWhen("MAINMENU", "play");
    for (const char* pick : {"save", "load1"}) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", pick);
    }
    if (restart) {
        driver.ClickWhen("_MAINMENU", "savegames");
        driver.ClickWhen("SAVEGAMES", "restart");
    }
    driver.ClickWhen("_MAINMENU", "quit");
    const int exitCode = sample_walk::RunTheProgram(
        OnRifleFrame, [](MissionRoad road, int step) { sample_walk::PressAtTheLoadWait(road, step); });
    Note(sample_walk::DriverLine(driver));
    return exitCode;
}

const bool g_rifleLoadJob =
    RegisterChildJob("binocular_pick_rifle_load", [] { return PickTheLyingRifleAndLoad(false); });
const bool g_rifleRestartJob =
    RegisterChildJob("binocular_pick_rifle_restart", [] { return PickTheLyingRifleAndLoad(true); });

// Each walk in a folder of its own: the soldier it makes is new there.
class SampleBinocularLeave : public TempDirTest {
protected:
    void Walk(const char* job, const std::vector<std::string>& expected)
    {
        std::string error;
        ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        // The walks with a load and a restart took up to two minutes on a busy machine.
        const ProgramResult run = RunChildJob(job, TempPath(), {{"ALSOFT_DRIVERS", "null"}}, std::chrono::seconds(600));
        const std::string notes = ReadFileBytes(kNotesFile);
        EXPECT_TRUE(run.exited) << "the program " << ProgramEnding(run) << "; it had noted:\n" << notes;
        EXPECT_EQ(run.exitCode, 0) << ReadFileBytes("stderr.txt");
        std::vector<std::string> lines;
        for (std::size_t from = 0, end; from < notes.size(); from = end + 1) {
            end = notes.find('\n', from);
            lines.push_back(notes.substr(from, end - from));
        }
        EXPECT_EQ(lines, expected);
    }
};

TEST_F(SampleBinocularLeave, AGuardPickedForAnOrderIsForgottenWhenTheMissionIsLeft)
{
    Walk("binocular_pick_guard",
         {"binocular up, aimed at guard", "beyond the use range: yes",
          "in use: guard, message: ", "left with guard in use", "next mission loaded with nothing in use",
          "next mission drew 30 frames", "left with nothing in use", "driver: all steps taken"});
}

// The supply crate, 80 units off.
TEST_F(SampleBinocularLeave, AnObjectTooFarToUseIsForgottenWhenTheMissionIsLeft)
{
    Walk("binocular_pick_far",
         {"binocular up, aimed at crate_a", "beyond the use range: yes", "in use: crate_a, message: Object too far!",
          "left with crate_a in use", "next mission loaded with nothing in use", "next mission drew 30 frames",
          "left with nothing in use", "driver: all steps taken"});
}

// The lying rifle, 70 units off, picked; the savegame in which the player carries it loaded: the
// savegame hands the rifle back to him and its envelope goes, and the pick goes with it. The load
// lowers the binocular; raised and lowered again, it drops nothing.
TEST_F(SampleBinocularLeave, ALyingRiflePickedIsForgottenWhenASavegameHandsItBack)
{
    const std::string picked =
        "picked: binocular up, map closed, in use: the rifle, rifle lying, message: Object too far!";
    Walk("binocular_pick_rifle_load",
         {"carrying a rifle: yes", "dropped: lying, with an envelope", "aimed at the rifle", picked,
          "loaded: binocular down, map closed, in use: nothing, rifle carried",
          "lowered: binocular down, map closed, in use: nothing, rifle carried", "drew 30 frames",
          "driver: all steps taken"});
}

// The same pick and load, then "Restart" from the savegames.
TEST_F(SampleBinocularLeave, ALyingRiflePickedIsForgottenByARestartAfterTheLoad)
{
    const std::string picked =
        "picked: binocular up, map closed, in use: the rifle, rifle lying, message: Object too far!";
    Walk("binocular_pick_rifle_restart",
         {"carrying a rifle: yes", "dropped: lying, with an envelope", "aimed at the rifle", picked,
          "loaded: binocular down, map closed, in use: nothing, rifle carried",
          "restarted: binocular down, map closed, in use: nothing, rifle carried",
          "lowered: binocular down, map closed, in use: nothing, rifle carried", "drew 30 frames",
          "driver: all steps taken"});
}

}  // namespace
