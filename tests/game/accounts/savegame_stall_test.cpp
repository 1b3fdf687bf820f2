// A load that abandons a fight, on a machine that stalls, in the program itself (a child process on
// the packed sample, its menus driven by gui_test::GuiDriver, its mission on the test clock). The
// mission's first frames stall: each is stopped for 220 ms after its simulation and runs 80 ms, about
// three frames a second. The mission's timed events read the clock, so the gate guards' relief (20 s
// into the mission) is under way when the player saves in frame 70: both flankers are walking to the
// gate. From then on frames take 100 ms. The player fires five rounds (the first at the nearest
// soldier, who falls, the rest into the ground before him), the outpost turns alert and comes, and a
// second after the last round the savegame is loaded. Then the player stands still for 90 s: nobody
// may turn alert or come nearer than the outpost's soldiers came while it was calm, or than the
// corners of their patrols lie (the calm frames are too few for a whole patrol), and he lives (a
// death stops the play at once, its driver line saying so). The watch ends early at the first alert.
// The child notes what it saw in "stall.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "ai/soldier/path_follower.h"
#include "ai/squads/patrol_path.h"
#include "game/game_test_hooks.h"
#include "game/player/player_control.h"
#include "game/view/player_view.h"
#include "map/registry/world_registry.h"
#include "platform/test_clock.h"
#include "platform/test_input.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kKeyEscape = 0x01;
const char* const kOutpost[] = {"guard", "guard_w", "guard_e", "patrol_a", "patrol_b"};

// The stalled frames, up to the save.
constexpr DWORD kRunMs = 80;
constexpr DWORD kStopMs = 220;
constexpr int kSaveFrame = 70;
// Then frames of 100 ms: the shots, the load and the watch.
constexpr DWORD kFrameMs = 100;
constexpr int kShotsFrom = kSaveFrame + 20;
constexpr int kShots = 5;
constexpr int kShotEvery = 6;
constexpr int kShotsEnd = kShotsFrom + kShots * kShotEvery;
constexpr int kLoadFrame = kShotsEnd + 10;
constexpr int kWatchedFrames = 900;

struct StallPlay {
    int frames = 0;
    int loadedFrame = -1;
    bool saved = false;
    bool quitTyped = false;
    float calmNearest = 1e30f;  // the nearest any soldier came while the outpost was calm
    std::string walkingAtSave;  // the soldiers walking a route in the frame of the save
    bool alertBeforeLoad = false;
    int deadBeforeLoad = 0;
    float nearestAfterLoad = 1e30f;
    std::string nearestWho;
    std::string alerted;  // the first soldier alert after the load, and when
    std::string messages;
    std::string lastMessage;
};
StallPlay g_play;
const gui_test::GuiDriver* g_driver = nullptr;

std::string Notes(const gui_test::GuiDriver& driver);

Actor* Soldier(const char* name)
{
    DynamicObject* object = DynObjectFind(name);
    return object && object->GetTypeId() == OBJECT_TYPE_ACTOR ? static_cast<Actor*>(object) : nullptr;
}

// Metres on the ground from the player.
float DistanceToPlayer(const Actor* actor)
{
    const float* at = GameGetPlayerPos();
    const Vector3 p = actor->GetPosition();
    return std::hypot(p.x - at[0], p.z - at[2]) / 10.0f;
}

bool Alert(const Actor* actor)
{
    const AIEntity* entity = actor->GetAIEntity();
    return entity && entity->inAlert;
}

// The first round at the nearest soldier's middle; once one is down, the rest into the ground a few
// metres before the player.
void Aim()
{
    Actor* nearest = nullptr;
    for (const char* name : kOutpost) {
        Actor* actor = Soldier(name);
        if (actor && actor->isDead) {
            GameSetYawPitch(GameGetYaw(), 0.6f);
            return;
        }
        if (actor && (!nearest || DistanceToPlayer(actor) < DistanceToPlayer(nearest)))
            nearest = actor;
    }
    sample_walk::TurnViewTo(nearest);
}

void OnStep(MissionRoad road, int step)
{
    if (road == MISSION_LOAD && step == 1)
        PlatformTestClockStart(5000000);
    else if (road == MISSION_LOAD && step == 27)
        g_play.frames = 0;
    sample_walk::PressAtTheLoadWait(road, step);
}

// The stop of a stalled frame, after its simulation.
void OnSimulated()
{
    if (g_play.frames <= kSaveFrame)
        PlatformTestClockAdvance(kStopMs);
}

// The newest message line; true once when it is new and holds the text.
bool NewMessageWith(const char* text)
{
    return sample_walk::NewMessageWith(g_play.lastMessage, g_play.messages, text);
}

// Metres on the ground from the player to the nearest corner of the soldier's patrol, if he has one.
float PatrolCornerDistanceToPlayer(const Actor* actor)
{
    const AIEntity* entity = actor->GetAIEntity();
    const PatrolPath* path = entity ? entity->assignedPatrolPath : nullptr;
    const float* at = GameGetPlayerPos();
    float nearest = 1e30f;
    for (u32_t i = 0; path && i < path->pointCount; ++i)
        nearest = std::min(nearest, std::hypot(path->points[2 * i] - at[0], path->points[2 * i + 1] - at[2]) / 10.0f);
    return nearest;
}

void NoteBeforeTheLoad()
{
    bool calm = true;
    for (const char* name : kOutpost) {
        const Actor* actor = Soldier(name);
        calm = calm && actor && !Alert(actor) && !actor->isDead;
    }
    for (const char* name : kOutpost) {
        const Actor* actor = Soldier(name);
        if (calm && actor)
            g_play.calmNearest =
                std::min({g_play.calmNearest, DistanceToPlayer(actor), PatrolCornerDistanceToPlayer(actor)});
    }
    if (!g_play.saved && NewMessageWith("Game saved")) {
        g_play.saved = true;
        for (const char* name : kOutpost) {
            const Actor* actor = Soldier(name);
            if (actor && actor->follower && actor->follower->moving)
                g_play.walkingAtSave += std::string(g_play.walkingAtSave.empty() ? "" : " ") + name;
        }
    }
}

void NoteAfterTheLoad(int after)
{
    for (const char* name : kOutpost) {
        const Actor* actor = Soldier(name);
        if (!actor || actor->isDead)
            continue;
        if (Alert(actor) && g_play.alerted.empty())
            g_play.alerted = std::string(name) + " at " + std::to_string(after / 10.0f).substr(0, 5) + " s";
        const float distance = DistanceToPlayer(actor);
        if (distance < g_play.nearestAfterLoad) {
            g_play.nearestAfterLoad = distance;
            g_play.nearestWho = name;
        }
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = ++g_play.frames;
    PlatformTestClockAdvance(frame <= kSaveFrame ? kRunMs : kFrameMs);
    sample_walk::TapKeyAt(kKeyEscape, frame, kSaveFrame);
    if (frame >= kShotsFrom && frame < kShotsEnd) {
        Aim();
        const int step = (frame - kShotsFrom) % kShotEvery;
        if (step == 0)
            PlatformInjectMouseButton(0, true);
        else if (step == 1)
            PlatformInjectMouseButton(0, false);
    }
    if (frame == kLoadFrame - 1) {
        for (const char* name : kOutpost) {
            const Actor* actor = Soldier(name);
            g_play.alertBeforeLoad = g_play.alertBeforeLoad || (actor && Alert(actor));
            g_play.deadBeforeLoad += actor && actor->isDead ? 1 : 0;
        }
    }
    sample_walk::TapKeyAt(kKeyEscape, frame, kLoadFrame);
    if (g_play.loadedFrame < 0) {
        if (frame < kShotsFrom)
            NoteBeforeTheLoad();
        else if (NewMessageWith("Game loaded"))
            g_play.loadedFrame = frame;
        return;
    }
    const int after = frame - g_play.loadedFrame;
    NoteAfterTheLoad(after);
    // The notes so far, should the run not end in its time.
    if (g_driver && after % 100 == 0)
        WriteFileBytes("stall.txt", Notes(*g_driver));
    // The watch is over at its end, or at the first alert: the outpost is fighting again.
    if (after >= kWatchedFrames || !g_play.alerted.empty())
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes(const gui_test::GuiDriver& driver)
{
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "calm nearest: %.1f m\nnearest after the load: %.1f m (%s)\n",
                  static_cast<double>(g_play.calmNearest), static_cast<double>(g_play.nearestAfterLoad),
                  g_play.nearestWho.c_str());
    return sample_walk::DriverLine(driver) + "\n" + "saved: " + (g_play.saved ? "yes" : "no") + "\n" +
           "walking at the save: " + g_play.walkingAtSave + "\n" +
           "alert before the load: " + (g_play.alertBeforeLoad ? "yes" : "no") + "\n" +
           "dead before the load: " + std::to_string(g_play.deadBeforeLoad) + "\n" +
           "loaded: " + (g_play.loadedFrame >= 0 ? "yes" : "no") + "\n" +
           "watched: " + (g_play.quitTyped && g_play.alerted.empty() ? "yes" : "no") + "\n" + numbers +
           "alert after the load: " + (g_play.alerted.empty() ? "nobody" : g_play.alerted) + "\n" + "messages:\n" +
           g_play.messages;
}

int StalledSaveFightAndLoad()
{
    gui_test::GuiDriver driver;
    sample_walk::PlaySaveAndLoad(driver);
    g_driver = &driver;
    GameTestHooks hooks;
    hooks.frame = OnFrame;
    hooks.simulated = OnSimulated;
    hooks.missionStep = OnStep;
    const int exitCode = sample_walk::RunTheProgram(hooks);
    PlatformTestClockStop();
    WriteFileBytes("stall.txt", Notes(driver));
    return exitCode;
}

const bool g_stalledJob = RegisterChildJob("stalled_save_fight_then_load", StalledSaveFightAndLoad);

class SavegameStall : public TempDirTest {};

TEST_F(SavegameStall, ALoadAfterAFightLeavesNoSoldierWalkingToThePlayer)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const ProgramResult run = RunChildJob("stalled_save_fight_then_load", TempPath(), {{"ALSOFT_DRIVERS", "null"}},
                                          std::chrono::seconds(900));
    EXPECT_TRUE(run.exited) << ReadFileBytes("stderr.txt");
    EXPECT_EQ(run.exitCode, 0);
    const std::string notes = ReadFileBytes("stall.txt");
    ASSERT_EQ(sample_walk::Line(notes, "saved"), "yes") << notes;
    // The play is the one that matters: the relief under way at the save, a soldier down and the rest
    // alert before the load.
    ASSERT_NE(sample_walk::Line(notes, "walking at the save"), "") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "alert before the load"), "yes") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "dead before the load"), "1") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "loaded"), "yes") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "alert after the load"), "nobody") << notes;
    EXPECT_EQ(sample_walk::Line(notes, "watched"), "yes") << notes;
    // He lives: a death would have stopped the play, the driver line naming its frame.
    EXPECT_EQ(sample_walk::Line(notes, "driver"), "all steps taken") << notes;
    const float calm = std::stof(sample_walk::Line(notes, "calm nearest"));
    const float after = std::stof(sample_walk::Line(notes, "nearest after the load"));
    EXPECT_GE(after, calm - 0.5f) << notes;
}

}  // namespace
