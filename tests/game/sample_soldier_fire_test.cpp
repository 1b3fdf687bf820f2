// When the sample's soldiers fire, in the program itself (a child process on the packed sample, "-m
// map_01", its mission on the test clock at 100 ms a frame unless said otherwise, started at a fixed
// tick so that a play repeats). A soldier of the outpost ("guard_e") is set down in the open south of the fence, facing
// the player, and held on his spot; his post is moved there, so that his calm rule does not walk him
// home. The child notes in "fire.txt" what it saw, frame by frame from the set-down: the frame his
// lock on the player was first seen, his shots (the rounds his weapon lost), and for the comrade's
// play the frames in which he had the player locked and in sight.
// - Near: the player stands a metre from him. He locks on, and fires a second and a half later, as
//   he does from farther away.
// - A comrade: a second soldier ("guard_w", standing, his own rules stopped) is held halfway between
//   the two, three metres apart, in the line of fire; then he is moved a metre and a half aside. The
//   shooter holds his fire while his comrade stands in the line (a shot would kill him), and fires
//   once the line is clear.
// - A walking comrade: the gate guard ("guard", his own rules stopped) walks back and forth across
//   the line halfway, a metre and a half each side, at walking speed, for 200 frames of 100 ms and
//   again of 250 ms; the other soldiers are out of play and the player cannot be killed
//   (gb_godmode). The shooter fires whenever his fire-line check finds the line clear, and no round
//   of his may strike the comrade: the round must meet the world the check saw, not the one after
//   the comrade's next steps (two of them, 3.4 units, would take him from beside the line into it).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/ai_entity.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The walking comrade's plays: their frames, and how long he walks.
constexpr DWORD kWalkFrameMs[] = {100, 250};
constexpr int kWalkFrames = 200;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7000000;
// The frame the soldiers and the player are set down in: the mission has settled by then.
constexpr int kSetDownFrame = 10;
// The comrade's play: the frames he stands in the line, then the most the shooter is given once the
// line is clear.
constexpr int kBlockedFrames = 80;
constexpr int kClearFrames = 60;
// The near play is watched this long after the set-down.
constexpr int kNearFrames = 60;
// Shooter at the origin of the scene, the player ahead of him along x; world units (ten a metre).
constexpr float kSceneX = 0.0f, kSceneZ = -80.0f;
constexpr float kNearAhead = 10.0f;
constexpr float kComradeAhead = 30.0f;
constexpr float kComradeAside = 15.0f;
// The walking comrade turns this far each side of the line.
constexpr float kWalkAside = 15.0f;
const char* const kShooter = "guard_e";
const char* const kComrade = "guard_w";
// The gate guard: no mission-script list of his sends him elsewhere while he walks.
const char* const kWalkingComrade = "guard";

struct FirePlay {
    bool comrade = false;  // the comrade's play; else the near one
    bool walking = false;  // the walking comrade's play
    DWORD frameMs = kFrameMs;
    int frames = 0;
    int lockFrame = -1;  // frames counted from the set-down
    int firstShotFrame = -1;
    int shots = 0;
    int shotsBlocked = 0;
    int lockedAndSeenBlocked = 0;  // blocked frames with the player locked and in sight
    int clearFrame = -1;           // the frame the comrade stepped aside
    int firstClearShotFrame = -1;
    float comradeHealthBefore = -1.0f;  // at the set-down
    float comradeHealth = -1.0f;        // while he stood in the line
    // The walking comrade's play: the times he crossed the line, and the first frame he was struck
    // (his health fell), with how far he stood off the line then and the shots fired until then.
    int crossings = 0;
    int walkEnd = 1;  // the end he walks to: 1 south of the line, -1 north
    int struckFrame = -1;
    float struckOffLine = 0.0f;
    int shotsBeforeStruck = 0;
    unsigned rounds = 0;
    float eyeAboveGround = 0.0f;
    bool quitTyped = false;
    std::string screen;  // a screen shown before the quit
    std::string note;
};
FirePlay g_play;

// The soldier held on the spot; from the set-down his post is the spot too.
void HoldAt(Actor* soldier, float x, float z, bool first)
{
    sample_walk::HoldSoldierAt(soldier, x, z);
    if (first && soldier && soldier->ai)
        soldier->ai->homePosition = soldier->GetPosition();
}

// The walking comrade sent to the end he walks to now, at walking pace.
void WalkComrade(Actor* comrade)
{
    const float z = kSceneZ + kWalkAside * static_cast<float>(g_play.walkEnd);
    comrade->MoveTo({kSceneX + kComradeAhead / 2.0f, sample_walk::GroundAt(kSceneX + kComradeAhead / 2.0f, z), z});
}

void SetDown(Actor* shooter, Actor* comrade)
{
    const float ahead = g_play.comrade || g_play.walking ? kComradeAhead : kNearAhead;
    g_play.eyeAboveGround = sample_walk::SetPlayerDownAt(kSceneX + ahead, kSceneZ);
    HoldAt(shooter, kSceneX, kSceneZ, true);
    sample_walk::TurnSoldierTo(shooter, kSceneX + ahead, kSceneZ);
    if (g_play.walking && comrade) {
        sample_walk::TakeOutOfPlayAllBut(shooter, static_cast<Actor*>(g_frameView.player));
        sample_walk::HoldSoldierAt(comrade, kSceneX + kComradeAhead / 2.0f, kSceneZ - kWalkAside);
        if (comrade->ai) {
            comrade->ai->movementMode = 0;  // a walk, not a run
            comrade->ai->jinkActive = 0;
        }
        // At walking pace: a soldier on his patrol walks slower.
        if (AIEntity* entity = comrade->GetAIEntity())
            entity->patrolAllowed = 0;
        WalkComrade(comrade);
        g_play.comradeHealthBefore = g_play.comradeHealth = comrade->GetHealth();
    } else if (g_play.comrade && comrade) {
        if (comrade->ai)
            comrade->ai->outOfPlay = 1;
        HoldAt(comrade, kSceneX + kComradeAhead / 2.0f, kSceneZ, true);
        g_play.comradeHealthBefore = g_play.comradeHealth = comrade->GetHealth();
    }
    g_play.rounds = sample_walk::RoundsInGun(shooter);
}

// In sight: his fight rule saw the player within its last two runs.
bool Seeing(const Actor* shooter)
{
    return shooter->ai && g_frameView.aiTime - shooter->ai->targetSeenTime <= 400;
}

std::string Notes();

// The walking comrade's play, each frame: he turns back at either end, his crossings of the line
// and the first time he was struck are noted, and the play ends after its time.
void WatchWalkingComrade(Actor* shooter, Actor* comrade, int at)
{
    HoldAt(shooter, kSceneX, kSceneZ, false);
    const float offLine = comrade->GetPosition().z - kSceneZ;
    if ((offLine > 0.0f ? 1 : -1) == g_play.walkEnd && !(comrade->follower && comrade->follower->moving)) {
        ++g_play.crossings;
        g_play.walkEnd = -g_play.walkEnd;
        WalkComrade(comrade);
    }
    g_play.comradeHealth = comrade->GetHealth();
    if (g_play.struckFrame < 0) {
        g_play.shotsBeforeStruck = g_play.shots;
        if (g_play.comradeHealth < g_play.comradeHealthBefore) {
            g_play.struckFrame = at;
            g_play.struckOffLine = offLine;
        }
    }
    if (at >= kWalkFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, g_play.frameMs, "fire.txt", Notes);
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    Actor* comrade = sample_walk::SoldierNamed(g_play.walking ? kWalkingComrade : kComrade);
    auto* player = static_cast<Actor*>(g_frameView.player);
    if (frame < kSetDownFrame || g_play.quitTyped)
        return;
    if (!shooter || !player || ((g_play.comrade || g_play.walking) && !comrade)) {
        g_play.note = "a soldier or the player is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (frame == kSetDownFrame) {
        SetDown(shooter, comrade);
        return;
    }
    const int at = frame - kSetDownFrame;
    HoldAt(shooter, kSceneX, kSceneZ, false);
    if (g_play.lockFrame < 0 && sample_walk::LockedOn(shooter, player))
        g_play.lockFrame = at;
    const int shots = sample_walk::RoundsFired(shooter, g_play.rounds);
    g_play.shots += shots;
    if (shots > 0 && g_play.firstShotFrame < 0)
        g_play.firstShotFrame = at;
    if (g_play.walking) {
        WatchWalkingComrade(shooter, comrade, at);
        return;
    }
    if (!g_play.comrade) {
        if (g_play.firstShotFrame >= 0 || at >= kNearFrames)
            sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (g_play.clearFrame < 0) {
        HoldAt(comrade, kSceneX + kComradeAhead / 2.0f, kSceneZ, false);
        g_play.comradeHealth = comrade->GetHealth();
        g_play.shotsBlocked += shots;
        if (sample_walk::LockedOn(shooter, player) && Seeing(shooter))
            ++g_play.lockedAndSeenBlocked;
        if (at >= kBlockedFrames)
            g_play.clearFrame = at;
        return;
    }
    HoldAt(comrade, kSceneX + kComradeAhead / 2.0f, kSceneZ + kComradeAside, false);
    if (shots > 0 && g_play.firstClearShotFrame < 0)
        g_play.firstClearShotFrame = at;
    if (g_play.firstClearShotFrame >= 0 || at >= g_play.clearFrame + kClearFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

std::string Notes()
{
    char text[896];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframe ms: %lu\nframes: %d\nlock: %d\nfirst shot: %d\nshots: %d\n"
                  "shots blocked: %d\nlocked and seen blocked: %d\nclear: %d\nfirst clear shot: %d\n"
                  "comrade health before: %g\ncomrade health in the line: %g\ncrossings: %d\n"
                  "struck: %d\nstruck off the line: %g\nshots before struck: %d\n"
                  "eye above ground: %g\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), static_cast<unsigned long>(g_play.frameMs), g_play.frames,
                  g_play.lockFrame, g_play.firstShotFrame, g_play.shots, g_play.shotsBlocked,
                  g_play.lockedAndSeenBlocked, g_play.clearFrame, g_play.firstClearShotFrame,
                  static_cast<double>(g_play.comradeHealthBefore), static_cast<double>(g_play.comradeHealth),
                  g_play.crossings, g_play.struckFrame, static_cast<double>(g_play.struckOffLine),
                  g_play.shotsBeforeStruck, static_cast<double>(g_play.eyeAboveGround),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

// A screen after the mission (the player fell, the mission ended): the program leaves; the notes
// name the screen.
int Play(bool comrade, bool walking = false, DWORD frameMs = kFrameMs)
{
    g_play = FirePlay();
    g_play.comrade = comrade;
    g_play.walking = walking;
    g_play.frameMs = frameMs;
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "fire.txt", Notes);
}

int PlayNear()
{
    return Play(false);
}

int PlayPastAComrade()
{
    return Play(true);
}

int PlayPastAWalkingComradeAt100Ms()
{
    return Play(false, true, kWalkFrameMs[0]);
}

int PlayPastAWalkingComradeAt250Ms()
{
    return Play(false, true, kWalkFrameMs[1]);
}

const bool g_nearJob = RegisterChildJob("soldier_fires_at_one_metre", PlayNear);
const bool g_comradeJob = RegisterChildJob("soldier_fires_past_a_comrade", PlayPastAComrade);
const bool g_walkingJob100 =
    RegisterChildJob("soldier_fires_past_a_walking_comrade_100ms", PlayPastAWalkingComradeAt100Ms);
const bool g_walkingJob250 =
    RegisterChildJob("soldier_fires_past_a_walking_comrade_250ms", PlayPastAWalkingComradeAt250Ms);

class SampleSoldierFire : public TempDirTest {
protected:
    std::string Run(const char* job, bool godMode = false)
    {
        std::string error;
        EXPECT_TRUE(sample_walk::PrepareSampleFolder(
            error, godMode ? sample_walk::Player::Unkillable : sample_walk::Player::Mortal))
            << error;
        return sample_walk::RunPlayNotes(job, TempPath(), "fire.txt");
    }
};

TEST_F(SampleSoldierFire, ASoldierLockedOnAPlayerAMetreAwayFiresWithinTwoAndAHalfSeconds)
{
    const std::string notes = Run("soldier_fires_at_one_metre");
    const int lock = sample_walk::Number(notes, "lock");
    const int shot = sample_walk::Number(notes, "first shot");
    ASSERT_GE(lock, 0) << "he never locked on the player\n" << notes;
    ASSERT_GE(shot, 0) << "he never fired in " << kNearFrames * kFrameMs << " ms\n" << notes;
    EXPECT_LE((shot - lock) * static_cast<int>(kFrameMs), 2500)
        << "ms from the lock to the first shot; wanted at most 2500\n"
        << notes;
}

TEST_F(SampleSoldierFire, ASoldierHoldsHisFireWhileAComradeStandsInTheLineAndFiresOnceItIsClear)
{
    const std::string notes = Run("soldier_fires_past_a_comrade");
    // He had the player locked and in sight, so it was the comrade alone that held his fire.
    EXPECT_GE(sample_walk::Number(notes, "locked and seen blocked"), kBlockedFrames / 2)
        << "frames of " << kBlockedFrames << " with the player locked and in sight\n"
        << notes;
    EXPECT_EQ(sample_walk::Number(notes, "shots blocked"), 0) << "shots fired through the comrade\n" << notes;
    EXPECT_EQ(sample_walk::Line(notes, "comrade health in the line"), sample_walk::Line(notes, "comrade health before"))
        << "the comrade was hit\n"
        << notes;
    EXPECT_GE(sample_walk::Number(notes, "first clear shot"), 0)
        << "no shot within " << kClearFrames * kFrameMs << " ms of a clear line\n"
        << notes;
}

// The comrade walks across the line between the shooter's check and his next steps; a round that
// met the world only after those steps would strike him.
TEST_F(SampleSoldierFire, ASoldiersRoundsNeverStrikeAComradeWalkingAcrossTheLineAt100And250MsFrames)
{
    for (const char* job :
         {"soldier_fires_past_a_walking_comrade_100ms", "soldier_fires_past_a_walking_comrade_250ms"}) {
        SCOPED_TRACE(job);
        const std::string notes = Run(job, true);
        EXPECT_EQ(sample_walk::Number(notes, "struck"), -1)
            << "a round struck the walking comrade (the frame, his distance off the line and the shots fired "
               "until then are noted): the round met him after he had stepped into a line the shooter's check "
               "had found clear\n"
            << notes;
        // Unstruck, the play proves something only when he walked across the line and rounds were fired.
        if (sample_walk::Number(notes, "struck") == -1) {
            EXPECT_GE(sample_walk::Number(notes, "crossings"), 6) << "the comrade hardly walked across the line\n"
                                                                  << notes;
            EXPECT_GE(sample_walk::Number(notes, "shots"), 10) << "the shooter hardly fired\n" << notes;
        }
    }
}

}  // namespace
