// A soldier in a fight holds his fire while he walks, but a walk that never ends (a body or a fence in
// his way) must not hold it for good: in the program itself (a child process on the packed sample,
// "-m map_01", its mission on the test clock at 50 ms a frame, started at a fixed tick so that a play
// repeats). A soldier of the outpost ("guard_e") is set down south of the fence with the player a
// metre east of him and two and a half metres south, in his sight, and held there until he has the
// player locked and has fired at him. Then he is sent on a walk five metres west and held where he
// stands, the walk left going: it never ends by itself. The other soldiers are taken out of play and
// the player cannot be killed (gb_godmode). The child notes in "blocked.txt" how long after its
// start the walk ended, if it did, and when his next round was fired.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 50;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7300000;
// The frame the soldiers and the player are set down in: the mission has settled by then.
constexpr int kSetDownFrame = 10;
// The most frames given to the lock and the first shot, then to the held walk (ten seconds).
constexpr int kFirstShotFrames = 120;
constexpr int kHeldWalkFrames = 200;
// A round is wanted within this long of the walk's start: the walk given up after three seconds, a
// turn back to the player and the shot.
constexpr int kWantedWithinMs = 5000;
// The held walk is to go on at least this long before anything ends it.
constexpr int kWalkLastsAtLeastMs = 2500;
// World units (ten a metre): the soldier at the scene's origin, the player south-east of him (the
// gate guards look south), the walk west.
constexpr float kSceneX = 0.0f, kSceneZ = -80.0f;
constexpr float kPlayerAside = 10.0f;
constexpr float kPlayerSouth = 25.0f;
constexpr float kWalk = 50.0f;
const char* const kShooter = "guard_e";

enum class Stage { Lock, HeldWalk, Done };

struct BlockedPlay {
    int frames = 0;
    Stage stage = Stage::Lock;
    int stageFrame = 0;   // the frame the stage began
    unsigned rounds = 0;  // in his gun at the last look
    int shotsBeforeWalk = 0;
    int firstRoundAfterMs = -1;  // from the walk's start
    int walkEndMs = -1;          // from the walk's start to the first frame it no longer went
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
BlockedPlay g_play;

void SetDown(Actor* shooter, const Actor* player)
{
    sample_walk::SetPlayerDownAt(kSceneX + kPlayerAside, kSceneZ - kPlayerSouth);
    // Nobody but the shooter fights.
    sample_walk::TakeOutOfPlayAllBut(shooter, player);
    sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
    if (shooter->ai)
        shooter->ai->SetHomePosition(shooter->GetPosition());
    g_play.rounds = sample_walk::RoundsInGun(shooter);
}

std::string Notes();

void QuitOnce()
{
    if (sample_walk::TypeQuitOnce(g_play.quitTyped))
        g_play.stage = Stage::Done;
}

// After each frame's simulation: his rounds, and the walk held.
void OnSimulated()
{
    const int frame = g_play.frames;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    if (frame <= kSetDownFrame || g_play.stage == Stage::Done || !shooter)
        return;
    const bool fired = sample_walk::RoundsFired(shooter, g_play.rounds) > 0;
    const int inStage = frame - g_play.stageFrame;
    switch (g_play.stage) {
        case Stage::Lock:
            sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
            if (fired) {
                ++g_play.shotsBeforeWalk;
                const float x = kSceneX - kWalk, z = kSceneZ;
                shooter->MoveTo({x, sample_walk::GroundAt(x, z), z});
                g_play.stage = Stage::HeldWalk;
                g_play.stageFrame = frame;
            } else if (inStage >= kFirstShotFrames) {
                g_play.note = "he never fired from his first spot";
                QuitOnce();
            }
            break;
        case Stage::HeldWalk:
            if (fired) {
                g_play.firstRoundAfterMs = inStage * static_cast<int>(kFrameMs);
                QuitOnce();
                break;
            }
            // Held where he stands; the walk is left going.
            shooter->SetPosition({kSceneX, sample_walk::GroundAt(kSceneX, kSceneZ), kSceneZ});
            if (g_play.walkEndMs < 0 && !(shooter->follower && shooter->follower->moving))
                g_play.walkEndMs = inStage * static_cast<int>(kFrameMs);
            if (inStage >= kHeldWalkFrames)
                QuitOnce();
            break;
        case Stage::Done:
            break;
    }
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "blocked.txt", Notes);
    if (frame != kSetDownFrame)
        return;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (!shooter || !player) {
        g_play.note = "the soldier or the player is missing";
        QuitOnce();
        return;
    }
    SetDown(shooter, player);
    g_play.stage = Stage::Lock;
    g_play.stageFrame = frame;
}

std::string Notes()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nshots before the walk: %d\nfirst round after ms: %d\n"
                  "walk end ms: %d\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.shotsBeforeWalk,
                  g_play.firstRoundAfterMs, g_play.walkEndMs, g_play.quitTyped ? "typed" : "never",
                  g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

int PlayABlockedWalk()
{
    g_play = BlockedPlay();
    GameTestHooks hooks;
    hooks.frame = OnFrame;
    hooks.simulated = OnSimulated;
    return sample_walk::PlayAndNote(kClockStart, hooks, &g_play.screen, "blocked.txt", Notes);
}

const bool g_blockedWalkJob = RegisterChildJob("soldier_fires_from_a_blocked_walk", PlayABlockedWalk);

class SampleBlockedWalk : public TempDirTest {};

TEST_F(SampleBlockedWalk, ASoldierWhoseWalkNeverEndsGivesItUpAndFiresAtHisTarget)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("soldier_fires_from_a_blocked_walk", TempPath(), "blocked.txt");
    ASSERT_EQ(sample_walk::Line(notes, "quit"), "typed") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    // The scene: the walk went on for the first seconds at least; it is not a step that ended by
    // itself.
    const int walkEnd = sample_walk::Number(notes, "walk end ms");
    ASSERT_TRUE(walkEnd < 0 || walkEnd >= kWalkLastsAtLeastMs)
        << "the held walk ended " << walkEnd << " ms after its start, wanted it going for at least "
        << kWalkLastsAtLeastMs << " ms\n"
        << notes;
    const int firstRound = sample_walk::Number(notes, "first round after ms");
    ASSERT_GE(firstRound, 0) << "no round at the player within " << kHeldWalkFrames * kFrameMs
                             << " ms of the start of a walk that never ends, wanted one within " << kWantedWithinMs
                             << " ms\n"
                             << notes;
    EXPECT_LE(firstRound, kWantedWithinMs)
        << "ms from the walk's start to his next round, wanted at most " << kWantedWithinMs << "\n"
        << notes;
}

}  // namespace
