// A soldier points his rifle at a player above him, in the program itself (a child process on the
// packed sample, "-m map_01", its mission on the test clock at 50 ms a frame, started at a fixed tick
// so that a play repeats). A soldier of the outpost ("guard_e") is set down at the foot of a slope,
// turned to the player and held there; the player stands two metres up the slope, almost two
// metres higher. The other soldiers are taken out of play and the player cannot be killed
// (gb_godmode), so that the shooter fires at him again and again. From the shooter's first round on
// (once the 300 ms cross-fade to the raised rifle has passed), every frame in which his rifle is
// raised, the child reads the rifle in his hands as it is drawn (grip dummy "x2" to muzzle dummy
// "x1", through the node's world matrix) and notes in "aim.txt" the worst angle between it and the
// line from the muzzle to the player's chest, and how steeply that line rises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "platform/win32.h"
#include "support/drawn_rifle.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_vectors.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 50;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7600000;
// The frame the soldiers and the player are set down in: the mission has settled by then.
constexpr int kSetDownFrame = 10;
// The most frames given to his first round, then the frames read after it.
constexpr int kFirstShotFrames = 160;
constexpr int kReadFrames = 100;
// The cross-fade to the raised rifle, after which it is read.
constexpr int kFadeMs = 300;
// World units (ten a metre): the shooter at the foot of the slope, the player up it.
constexpr float kShooterX = 30.0f, kShooterZ = -80.0f;
constexpr float kPlayerX = 33.5f, kPlayerZ = -100.0f;
constexpr float kDegreesPerRadian = 57.29578f;
const char* const kShooter = "guard_e";

struct AimPlay {
    int frames = 0;
    int firstShotFrame = -1;
    int rounds = 0;
    unsigned inGun = 0;
    int reads = 0;
    float worstOff = -1.0f;        // degrees between the drawn barrel and the line to the player
    float worstBarrelRise = 0.0f;  // the drawn barrel's rise at the worst read, degrees
    float lineRise = 0.0f;         // how steeply the line to the player rises at the worst read, degrees
    float lowestLineRise = 90.0f;
    float heightAbove = 0.0f;  // the player's ground over the shooter's at the set-down
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
AimPlay g_play;

float Rise(const Vector3& v)
{
    return std::atan2(v.y, std::hypot(v.x, v.z)) * kDegreesPerRadian;
}

std::string Notes()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nheight above: %.1f\nfirst shot frame: %d\nrounds: %d\nreads: %d\n"
                  "worst off: %.1f\nbarrel rise there: %.1f\nline rise there: %.1f\nlowest line rise: %.1f\n"
                  "quit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, static_cast<double>(g_play.heightAbove),
                  g_play.firstShotFrame, g_play.rounds, g_play.reads, static_cast<double>(g_play.worstOff),
                  static_cast<double>(g_play.worstBarrelRise), static_cast<double>(g_play.lineRise),
                  static_cast<double>(g_play.lowestLineRise), g_play.quitTyped ? "typed" : "never",
                  g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

void QuitOnce()
{
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

// The drawn rifle against the line from its muzzle to the player's chest.
void ReadRifle(const Actor* shooter, const Actor* player)
{
    drawn_rifle::Rifle rifle;
    if (!shooter->weaponRaised || !drawn_rifle::Of(shooter, &rifle))
        return;
    Vector3 chest{};
    player->GetAimPoint(&chest, ACTOR_AIM_BODY);
    const Vector3 line{chest.x - rifle.muzzle.x, chest.y - rifle.muzzle.y, chest.z - rifle.muzzle.z};
    const float off = world_vectors::Degrees(rifle.Barrel(), line);
    ++g_play.reads;
    g_play.lowestLineRise = std::fmin(g_play.lowestLineRise, Rise(line));
    if (off > g_play.worstOff) {
        g_play.worstOff = off;
        g_play.worstBarrelRise = Rise(rifle.Barrel());
        g_play.lineRise = Rise(line);
    }
}

// After each frame's simulation: his rounds, and the rifle once he has fired.
void OnSimulated()
{
    const int frame = g_play.frames;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (frame <= kSetDownFrame || g_play.quitTyped || !shooter || !player)
        return;
    sample_walk::HoldSoldierAt(shooter, kShooterX, kShooterZ);
    const int fired = sample_walk::RoundsFired(shooter, g_play.inGun);
    g_play.rounds += fired;
    if (g_play.firstShotFrame < 0) {
        if (fired > 0) {
            g_play.firstShotFrame = frame;
        } else if (frame - kSetDownFrame >= kFirstShotFrames) {
            g_play.note = "he never fired";
            QuitOnce();
        }
        return;
    }
    if ((frame - g_play.firstShotFrame) * static_cast<int>(kFrameMs) > kFadeMs)
        ReadRifle(shooter, player);
    if (frame - g_play.firstShotFrame >= kReadFrames)
        QuitOnce();
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "aim.txt", Notes);
    if (frame != kSetDownFrame)
        return;
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    const auto* player = static_cast<const Actor*>(g_frameView.player);
    if (!shooter || !player) {
        g_play.note = "the shooter or the player is missing";
        QuitOnce();
        return;
    }
    sample_walk::SetPlayerDownAt(kPlayerX, kPlayerZ);
    sample_walk::TakeOutOfPlayAllBut(shooter, player);
    sample_walk::HoldSoldierAt(shooter, kShooterX, kShooterZ);
    sample_walk::TurnSoldierTo(shooter, kPlayerX, kPlayerZ);
    if (shooter->ai)
        shooter->ai->SetHomePosition(shooter->GetPosition());
    g_play.inGun = sample_walk::RoundsInGun(shooter);
    g_play.heightAbove = sample_walk::GroundAt(kPlayerX, kPlayerZ) - sample_walk::GroundAt(kShooterX, kShooterZ);
}

int PlayUpTheSlope()
{
    g_play = AimPlay();
    GameTestHooks hooks;
    hooks.frame = OnFrame;
    hooks.simulated = OnSimulated;
    return sample_walk::PlayAndNote(kClockStart, hooks, &g_play.screen, "aim.txt", Notes);
}

const bool g_aimJob = RegisterChildJob("soldier_aims_up_the_slope", PlayUpTheSlope);

class SampleAimPitch : public TempDirTest {};

TEST_F(SampleAimPitch, ASoldierFiringUpASlopePointsHisDrawnRifleAtThePlayer)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("soldier_aims_up_the_slope", TempPath(), "aim.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    // The scene: the player well above him, and the rifle read while he fought.
    ASSERT_GT(sample_walk::Decimal(notes, "height above"), 15.0f) << "wanted the player's ground 1.5 metres above his\n"
                                                                  << notes;
    ASSERT_GT(sample_walk::Number(notes, "reads"), 20) << "wanted his raised rifle read in 20 frames\n" << notes;
    ASSERT_GT(sample_walk::Decimal(notes, "lowest line rise"), 20.0f)
        << "wanted the line to the player rising 20 degrees\n"
        << notes;
    EXPECT_LT(sample_walk::Decimal(notes, "worst off"), 15.0f)
        << "degrees between his drawn rifle and the line from its muzzle to the player's chest, the worst "
           "read; wanted every read within 15 (the barrel's and the line's rise there follow)\n"
        << notes;
}

}  // namespace
