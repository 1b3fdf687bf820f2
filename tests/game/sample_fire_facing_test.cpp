// A soldier fires along his body's heading, so a walk's end must not send a round along the walk: in
// the program itself (a child process on the packed sample, "-m map_01", its mission on the test
// clock at 50 ms a frame, started at a fixed tick so that a play repeats). A soldier of the outpost
// ("guard_e") is set down south of the fence, turned to the player, and held there until he has the
// player locked and has fired at him; then he walks two metres north, a step aside. A comrade ("guard_w", his own rules
// stopped) stands three metres beyond the walk's end, straight along it; the player stands three
// metres to the walk's east. The other soldiers are taken out of play and the player cannot be
// killed (gb_godmode), so that the shooter alone fires. The child notes in "facing.txt" how the walk
// ended and each of the shooter's rounds from then on: the angle on the ground between the round's
// direction and the line from where it left to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/projectile.h"
#include "ai/soldier/ai_interface.h"
#include "ai/soldier/path_follower.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "map/registry/world_registry.h"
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
// The most frames given to the lock and the first shot, then to the walk, then after it.
constexpr int kFirstShotFrames = 120;
constexpr int kWalkFrames = 120;
constexpr int kAfterWalkFrames = 40;
// World units (ten a metre): the shooter starts at the scene's origin and walks north (+z).
constexpr float kSceneX = 0.0f, kSceneZ = -80.0f;
constexpr float kWalk = 20.0f;
constexpr float kComradeBeyond = 20.0f;
// The player a metre and a half east of the walk's end and as far north: in the shooter's sight
// while he walks (else he would go after him), and 45 degrees off the walk.
constexpr float kPlayerAside = 15.0f;
constexpr float kPlayerAhead = 15.0f;
constexpr float kPi = 3.14159265f;
const char* const kShooter = "guard_e";
const char* const kComrade = "guard_w";

enum class Stage { Lock, Walk, After, Done };

struct FacingPlay {
    int frames = 0;
    Stage stage = Stage::Lock;
    int stageFrame = 0;  // the frame the stage began
    int shotsBeforeWalk = 0;
    int walkEndFrame = -1;
    float walkEndX = 0.0f, walkEndZ = 0.0f;
    float walkEndHeadingOff = -1.0f;  // degrees between his heading at the walk's end and the walk
    int roundsAfter = 0;
    int firstRoundAfterMs = -1;   // from the walk's end
    float worstRoundOff = -1.0f;  // degrees
    std::string rounds;           // each round after the walk: "ms:degrees"
    float comradeHealthBefore = -1.0f;
    float comradeHealth = -1.0f;
    bool quitTyped = false;
    std::string screen;
    std::string note;
    // The projectiles in the world at the last look, and where each left from: a new one is a new round.
    struct Seen {
        const Projectile* round;
        Vector3 from;
    };
    std::vector<Seen> seen;
};
FacingPlay g_play;

void SetDown(Actor* shooter, Actor* comrade, const Actor* player)
{
    const float px = kSceneX + kPlayerAside, pz = kSceneZ + kWalk + kPlayerAhead;
    sample_walk::SetPlayerDownAt(px, pz);
    // Nobody but the shooter fights: the comrade stands, the others are out of play.
    sample_walk::TakeOutOfPlayAllBut(shooter, player);
    sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
    // Turned to the player, so that he sees him at once (a guard on his post looks south, away).
    sample_walk::TurnSoldierTo(shooter, px, pz);
    if (shooter->ai)
        shooter->ai->SetHomePosition(shooter->GetPosition());
    sample_walk::HoldSoldierAt(comrade, kSceneX, kSceneZ + kWalk + kComradeBeyond);
    g_play.comradeHealthBefore = g_play.comradeHealth = comrade->GetHealth();
}

// The rounds that appeared since the last look; those of the shooter after the walk are noted.
void LookAtRounds(const Actor* shooter, const Actor* player, int frame)
{
    std::vector<FacingPlay::Seen> now;
    for (s32_t i = 0; DynamicObject* object = DynObjectGet(i); ++i) {
        if (object->GetTypeId() != OBJECT_TYPE_PROJECTILE)
            continue;
        const auto* round = static_cast<const Projectile*>(object);
        now.push_back({round, round->launchPosition});
        bool known = false;
        for (const FacingPlay::Seen& seen : g_play.seen) {
            known = known || (seen.round == round && seen.from.x == round->launchPosition.x &&
                              seen.from.y == round->launchPosition.y && seen.from.z == round->launchPosition.z);
        }
        if (known || round->shooter != shooter)
            continue;
        if (g_play.stage == Stage::Lock) {
            ++g_play.shotsBeforeWalk;
            continue;
        }
        if (g_play.stage != Stage::After)
            continue;
        // The round's way on the ground against the line from where it left to the player. A round
        // fired in the AI step has flown its first step by the frame's end, and a hit in that step
        // (the player, the ground) turns its arc: its way is that first step's.
        const Vector3 from = round->launchPosition;
        const Vector3 at = player->GetPosition();
        const float way = std::atan2(round->flightDirection.x, round->flightDirection.z);
        const float line = std::atan2(at.x - from.x, at.z - from.z);
        const float off = std::fabs(std::remainder(way - line, 2.0f * kPi)) * 180.0f / kPi;
        const int ms = (frame - g_play.walkEndFrame) * static_cast<int>(kFrameMs);
        ++g_play.roundsAfter;
        if (g_play.firstRoundAfterMs < 0)
            g_play.firstRoundAfterMs = ms;
        if (off > g_play.worstRoundOff)
            g_play.worstRoundOff = off;
        char text[48];
        std::snprintf(text, sizeof text, "%s%d:%.1f", g_play.rounds.empty() ? "" : " ", ms, static_cast<double>(off));
        g_play.rounds += text;
    }
    g_play.seen = now;
}

std::string Notes();

void QuitOnce()
{
    if (sample_walk::TypeQuitOnce(g_play.quitTyped))
        g_play.stage = Stage::Done;
}

void Begin(Stage stage, int frame)
{
    g_play.stage = stage;
    g_play.stageFrame = frame;
}

// After each frame's simulation: the rounds it fired, the walk, the comrade's health.
void OnSimulated()
{
    const int frame = g_play.frames;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    Actor* comrade = sample_walk::SoldierNamed(kComrade);
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (frame <= kSetDownFrame || g_play.stage == Stage::Done || !shooter || !comrade || !player)
        return;
    LookAtRounds(shooter, player, frame);
    sample_walk::HoldSoldierAt(comrade, kSceneX, kSceneZ + kWalk + kComradeBeyond);
    g_play.comradeHealth = comrade->GetHealth();
    const int inStage = frame - g_play.stageFrame;
    switch (g_play.stage) {
        case Stage::Lock:
            sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
            if (g_play.shotsBeforeWalk > 0) {
                // A step north, his body turned to the way he goes.
                const float x = kSceneX, z = kSceneZ + kWalk;
                shooter->MoveTo({x, sample_walk::GroundAt(x, z), z});
                Begin(Stage::Walk, frame);
            } else if (inStage >= kFirstShotFrames) {
                g_play.note = "he never fired from his first spot";
                QuitOnce();
            }
            break;
        case Stage::Walk:
            if (shooter->follower && !shooter->follower->moving) {
                const Vector3 at = shooter->GetPosition();
                g_play.walkEndFrame = frame;
                g_play.walkEndX = at.x;
                g_play.walkEndZ = at.z;
                g_play.walkEndHeadingOff = sample_walk::DegreesOff(shooter, at.x, at.z + 100.0f);
                Begin(Stage::After, frame);
            } else if (inStage >= kWalkFrames) {
                g_play.note = "his walk never ended";
                QuitOnce();
            }
            break;
        case Stage::After:
            if (inStage >= kAfterWalkFrames)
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
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "facing.txt", Notes);
    if (frame != kSetDownFrame)
        return;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    Actor* comrade = sample_walk::SoldierNamed(kComrade);
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (!shooter || !comrade || !player) {
        g_play.note = "a soldier or the player is missing";
        QuitOnce();
        return;
    }
    SetDown(shooter, comrade, player);
    Begin(Stage::Lock, frame);
}

std::string Notes()
{
    char text[2048];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nshots before the walk: %d\nwalk end frame: %d\n"
                  "walk end x: %.1f\nwalk end z: %.1f\nwalk end heading off the walk: %.1f\nrounds after: %d\n"
                  "first round after ms: %d\nworst round off: %.1f\nrounds: %s\ncomrade health before: %g\n"
                  "comrade health: %g\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.shotsBeforeWalk, g_play.walkEndFrame,
                  static_cast<double>(g_play.walkEndX), static_cast<double>(g_play.walkEndZ),
                  static_cast<double>(g_play.walkEndHeadingOff), g_play.roundsAfter, g_play.firstRoundAfterMs,
                  static_cast<double>(g_play.worstRoundOff), g_play.rounds.c_str(),
                  static_cast<double>(g_play.comradeHealthBefore), static_cast<double>(g_play.comradeHealth),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

int PlayAStepAside()
{
    g_play = FacingPlay();
    GameTestHooks hooks;
    hooks.frame = OnFrame;
    hooks.simulated = OnSimulated;
    return sample_walk::PlayAndNote(kClockStart, hooks, &g_play.screen, "facing.txt", Notes);
}

const bool g_stepAsideJob = RegisterChildJob("soldier_fires_after_a_step_aside", PlayAStepAside);

class SampleFireFacing : public TempDirTest {};

TEST_F(SampleFireFacing, ASoldierWhoStopsAStepAsideTurnsToHisTargetBeforeHeFiresAndMissesHisComrade)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("soldier_fires_after_a_step_aside", TempPath(), "facing.txt");
    ASSERT_EQ(sample_walk::Line(notes, "quit"), "typed") << notes;
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    // The scene: he stopped about where he was sent, still turned along his walk, his comrade ahead.
    ASSERT_LT(std::hypot(sample_walk::Decimal(notes, "walk end x") - kSceneX,
                         sample_walk::Decimal(notes, "walk end z") - (kSceneZ + kWalk)),
              5.0f)
        << "wanted his walk to end within 5 units of where he was sent\n"
        << notes;
    ASSERT_LT(sample_walk::Decimal(notes, "walk end heading off the walk"), 30.0f)
        << "wanted his body still turned along the walk as it ended\n"
        << notes;
    EXPECT_EQ(sample_walk::Line(notes, "comrade health"), sample_walk::Line(notes, "comrade health before"))
        << "the comrade straight along the walk was hit, wanted him untouched\n"
        << notes;
    ASSERT_GE(sample_walk::Decimal(notes, "first round after ms"), 0.0f)
        << "no round at the player within " << kAfterWalkFrames * kFrameMs << " ms of the walk's end\n"
        << notes;
    EXPECT_LE(sample_walk::Decimal(notes, "worst round off"), 20.0f)
        << "degrees between a round and the line to the player; wanted every round within 20\n"
        << notes;
}

}  // namespace
