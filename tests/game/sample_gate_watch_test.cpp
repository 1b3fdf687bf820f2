// Where the sample's gate guards look, in the program itself (a child process on the packed sample,
// "-m map_01", its mission on the test clock from a fixed start tick, its frames counted here). The
// three guards stand at their posts behind the gate and watch it: each looks south through the fence
// (a body's heading h faces the direction (-sin h, -cos h)), at the start and whenever their rule
// "hold_post" turns them on their posts again. The child notes what it saw in "gate.txt".
// - Before him: the player is set down 2 metres in front of the gate guard, between him and the
//   gate, and stands there. The guard locks on and fires within 2.5 seconds (the lock, then the
//   second and a half his rules give a player before the first shot).
// - Behind him: the player is set down 2 metres behind him, inside the outpost. For as long (and
//   through two turns of "hold_post") the guard neither locks on him nor fires.
// - After the relief: the player stays at the start; a minute in, the two flankers have walked to
//   their meeting in front of the right hut and back to their posts, and all three look at the gate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "game/player/player_control.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7300000;
// Before and behind him: 100 ms a frame, the player set down in frame 10 (the mission has settled)
// and watched for 6 seconds, which hold the rule "hold_post" twice (it runs every 2.5 s).
constexpr DWORD kNearFrameMs = 100;
constexpr int kSetDownFrame = 10;
constexpr int kWatchFrames = 60;
constexpr int kMostMsToTheShot = 2500;
// 2 metres, in world units (ten a metre).
constexpr float kApart = 20.0f;
// The relief (20 s in) and the walks back are over well within the minute; 200 ms a frame.
constexpr DWORD kReliefFrameMs = 200;
constexpr int kReliefLookFrame = 300;
// The gate's middle, in the fence's line (world units).
constexpr float kGateX = 0.0f, kGateZ = 67.0f;
const char* const kGuards[] = {"guard", "guard_w", "guard_e"};

enum class Place { Before, Behind, AfterRelief };

struct GatePlay {
    Place place = Place::Before;
    DWORD frameMs = kNearFrameMs;
    int frames = 0;
    int lockFrame = -1;  // frames counted from the set-down
    int firstShotFrame = -1;
    int shots = 0;
    unsigned rounds = 0;
    float setDownGap = -1.0f;  // the player from the guard once set down
    // After the relief: each guard's farthest walk from his post, his distance from it a minute in
    // and the angle between where he looks then and the gate's middle (degrees).
    float farthest[3] = {};
    float fromPost[3] = {-1.0f, -1.0f, -1.0f};
    float offGate[3] = {-1.0f, -1.0f, -1.0f};
    float posts[3][2] = {};
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
GatePlay g_play;

std::string Notes();

void WatchNear(int frame, Actor* guard, const Actor* player)
{
    if (frame == kSetDownFrame) {
        // South of him (towards the gate) or north of him (into the outpost).
        const Vector3 at = guard->GetPosition();
        const float z = g_play.place == Place::Before ? at.z - kApart : at.z + kApart;
        sample_walk::SetPlayerDownAt(at.x, z);
        const float* eye = GameGetPlayerPos();
        g_play.setDownGap = std::hypot(eye[0] - at.x, eye[2] - at.z);
        g_play.rounds = sample_walk::RoundsInGun(guard);
        return;
    }
    const int at = frame - kSetDownFrame;
    if (g_play.lockFrame < 0 && sample_walk::LockedOn(guard, player))
        g_play.lockFrame = at;
    const int shots = sample_walk::RoundsFired(guard, g_play.rounds);
    g_play.shots += shots;
    if (shots > 0 && g_play.firstShotFrame < 0)
        g_play.firstShotFrame = at;
    if ((g_play.place == Place::Before && g_play.firstShotFrame >= 0) || at >= kWatchFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

void WatchRelief(int frame)
{
    for (int i = 0; i < 3; ++i) {
        const Actor* guard = sample_walk::SoldierNamed(kGuards[i]);
        if (!guard)
            continue;
        const Vector3 at = guard->GetPosition();
        if (frame == 1) {
            g_play.posts[i][0] = at.x;
            g_play.posts[i][1] = at.z;
        }
        const float away = std::hypot(at.x - g_play.posts[i][0], at.z - g_play.posts[i][1]);
        g_play.farthest[i] = std::fmax(g_play.farthest[i], away);
        if (frame == kReliefLookFrame) {
            g_play.fromPost[i] = away;
            g_play.offGate[i] = sample_walk::DegreesOff(guard, kGateX, kGateZ);
        }
    }
    if (frame >= kReliefLookFrame)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, g_play.frameMs, "gate.txt", Notes);
    if (g_play.quitTyped)
        return;
    Actor* guard = sample_walk::SoldierNamed("guard");
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (!guard || !player) {
        g_play.note = "the gate guard or the player is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (g_play.place == Place::AfterRelief)
        WatchRelief(frame);
    else if (frame >= kSetDownFrame)
        WatchNear(frame, guard, player);
}

std::string Notes()
{
    char text[896];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nset down from the guard: %g\nlock: %d\nfirst shot: %d\n"
                  "shots: %d\nfarthest: %g %g %g\nfrom post: %g %g %g\noff the gate: %g %g %g\nquit: %s\n"
                  "screen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, static_cast<double>(g_play.setDownGap),
                  g_play.lockFrame, g_play.firstShotFrame, g_play.shots, static_cast<double>(g_play.farthest[0]),
                  static_cast<double>(g_play.farthest[1]), static_cast<double>(g_play.farthest[2]),
                  static_cast<double>(g_play.fromPost[0]), static_cast<double>(g_play.fromPost[1]),
                  static_cast<double>(g_play.fromPost[2]), static_cast<double>(g_play.offGate[0]),
                  static_cast<double>(g_play.offGate[1]), static_cast<double>(g_play.offGate[2]),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

// A screen after the mission (the player fell): the program leaves; the notes name the screen.
int Play(Place place)
{
    g_play = GatePlay();
    g_play.place = place;
    g_play.frameMs = place == Place::AfterRelief ? kReliefFrameMs : kNearFrameMs;
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "gate.txt", Notes);
}

int PlayBefore()
{
    return Play(Place::Before);
}

int PlayBehind()
{
    return Play(Place::Behind);
}

int PlayAfterRelief()
{
    return Play(Place::AfterRelief);
}

const bool g_beforeJob = RegisterChildJob("gate_guard_player_before_him", PlayBefore);
const bool g_behindJob = RegisterChildJob("gate_guard_player_behind_him", PlayBehind);
const bool g_reliefJob = RegisterChildJob("gate_guards_after_the_relief", PlayAfterRelief);

class SampleGateWatch : public TempDirTest {
protected:
    std::string Run(const char* job)
    {
        std::string error;
        EXPECT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        const std::string notes = sample_walk::RunPlayNotes(job, TempPath(), "gate.txt");
        EXPECT_EQ(sample_walk::Line(notes, "note"), "") << notes;
        return notes;
    }
};

TEST_F(SampleGateWatch, TheGateGuardFiresAtAPlayerTwoMetresBeforeHimAndMissesOneBehindHim)
{
    const std::string before = Run("gate_guard_player_before_him");
    const int lock = sample_walk::Number(before, "lock");
    const int shot = sample_walk::Number(before, "first shot");
    EXPECT_GE(lock, 0) << "he never locked on the player before him\n" << before;
    ASSERT_GE(shot, 0) << "he never fired at the player before him in " << kWatchFrames * kNearFrameMs << " ms\n"
                       << before;
    EXPECT_LE(shot * static_cast<int>(kNearFrameMs), kMostMsToTheShot)
        << "ms from the set-down to his first shot; wanted at most " << kMostMsToTheShot << "\n"
        << before;

    const std::string behind = Run("gate_guard_player_behind_him");
    EXPECT_EQ(sample_walk::Number(behind, "lock"), -1)
        << "he locked on the player behind him (frame after the set-down)\n"
        << behind;
    EXPECT_EQ(sample_walk::Number(behind, "shots"), 0) << "he fired at the player behind him\n" << behind;
}

TEST_F(SampleGateWatch, TheGateGuardsLookAtTheGateOnTheirPostsAfterTheRelief)
{
    const std::string notes = Run("gate_guards_after_the_relief");
    float farthest[3] = {}, fromPost[3] = {}, offGate[3] = {};
    ASSERT_EQ(
        std::sscanf(sample_walk::Line(notes, "farthest").c_str(), "%f %f %f", &farthest[0], &farthest[1], &farthest[2]),
        3)
        << notes;
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "from post").c_str(), "%f %f %f", &fromPost[0], &fromPost[1],
                          &fromPost[2]),
              3)
        << notes;
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "off the gate").c_str(), "%f %f %f", &offGate[0], &offGate[1],
                          &offGate[2]),
              3)
        << notes;
    // The flankers walked to their meeting, a metre and more from their posts.
    EXPECT_GT(farthest[1], 10.0f) << "guard_w's farthest from his post (units)\n" << notes;
    EXPECT_GT(farthest[2], 10.0f) << "guard_e's farthest from his post (units)\n" << notes;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kGuards[i]);
        // Back on his post (a walk stops within a step of its point) ...
        EXPECT_LT(fromPost[i], 10.0f) << "units from his post a minute in\n" << notes;
        // ... with the gate before him: straight ahead of the gate guard, to the side of a flanker
        // standing east of it (facing into the outpost it lies behind them, some 130 degrees off).
        EXPECT_LT(offGate[i], 60.0f) << "degrees between where he looks and the gate's middle\n" << notes;
    }
}

}  // namespace
