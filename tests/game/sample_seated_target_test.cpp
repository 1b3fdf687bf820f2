// A soldier of the sample's outpost fighting the player seated in its jeep, in the program itself (a
// child process on the packed sample, "-m map_01", its mission on the test clock at 100 ms a frame,
// started at a fixed tick so that a play repeats). The player takes the driver's seat; a soldier
// ("guard_e") is set down three metres from him, beside the jeep or before it, held on his spot and
// turned to him; the other soldiers are out of play. The soldier locks on the seated player and, in
// reach and in sight, fires: his rounds strike the seated body (the player's health falls). The
// child notes in "seated_target.txt" the frame of the lock, the frames the player was locked and in
// sight, the shots and the frame the player was first struck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "map/registry/world_registry.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7900000;
// The frame the player takes the jeep in (the mission has settled by then), the frame the soldier
// is set down in (the seat has placed the player by then) and the frames he is given after it.
constexpr int kTakeFrame = 10;
constexpr int kSetDownFrame = 12;
constexpr int kWatchedFrames = 80;
// How far from the seated player the soldier stands, in world units (ten a metre).
constexpr float kShooterAway = 30.0f;
const char* const kShooter = "guard_e";
const char* const kNotes = "seated_target.txt";

struct SeatedTargetPlay {
    // Where the soldier stands, as degrees from the jeep's driving direction round to its side.
    float degreesFromFront = 0.0f;
    int frames = 0;
    int lockFrame = -1;  // frames counted from the set-down
    int lockedAndSeen = 0;
    int shots = 0;
    int struckFrame = -1;
    float healthBefore = -1.0f;
    float health = -1.0f;
    unsigned rounds = 0;
    float shooterX = 0.0f, shooterZ = 0.0f;
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
SeatedTargetPlay g_play;

std::string Notes()
{
    char text[768];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\ndegrees from the front: %g\nframes: %d\nlock: %d\nlocked and seen: %d\n"
                  "shots: %d\nstruck: %d\nhealth before: %g\nhealth: %g\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), static_cast<double>(g_play.degreesFromFront), g_play.frames,
                  g_play.lockFrame, g_play.lockedAndSeen, g_play.shots, g_play.struckFrame,
                  static_cast<double>(g_play.healthBefore), static_cast<double>(g_play.health),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

// The soldier set down kShooterAway from the seated player, round from the jeep's front by the
// play's angle, turned to him; his post is the spot, so that his calm rule does not walk him home.
void SetDown(Actor* shooter, const Actor* player, const Vehicle* jeep)
{
    const Vector3 at = player->GetPosition();
    const Vector3 front = jeep->GetDirection();
    const float flat = std::sqrt(front.x * front.x + front.z * front.z);
    const float angle = g_play.degreesFromFront * 3.14159265f / 180.0f;
    const float fx = front.x / flat, fz = front.z / flat;
    // Round on the ground from the front towards its side.
    const float dx = fx * std::cos(angle) - fz * std::sin(angle), dz = fz * std::cos(angle) + fx * std::sin(angle);
    g_play.shooterX = at.x + dx * kShooterAway;
    g_play.shooterZ = at.z + dz * kShooterAway;
    sample_walk::TakeOutOfPlayAllBut(shooter, player);
    sample_walk::HoldSoldierAt(shooter, g_play.shooterX, g_play.shooterZ);
    if (shooter->ai)
        shooter->ai->homePosition = shooter->GetPosition();
    sample_walk::TurnSoldierTo(shooter, at.x, at.z);
    g_play.rounds = sample_walk::RoundsInGun(shooter);
    g_play.healthBefore = g_play.health = player->GetHealth();
}

// In sight: his fight rule saw the player within its last two runs.
bool Seeing(const Actor* shooter)
{
    return shooter->ai && g_frameView.aiTime - shooter->ai->targetSeenTime <= 400;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, kNotes, Notes);
    if (frame < kTakeFrame || g_play.quitTyped)
        return;
    auto* player = static_cast<Actor*>(g_frameView.player);
    auto* jeep = dynamic_cast<Vehicle*>(DynObjectFind("jeep"));
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    if (!player || !jeep || !shooter) {
        g_play.note = "the player, the jeep or the soldier is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (frame == kTakeFrame) {
        player->TakeItem(jeep);
        if (!player->inVehicle || !player->IsDriver()) {
            g_play.note = "the player did not take the driver's seat";
            sample_walk::TypeQuitOnce(g_play.quitTyped);
        }
        return;
    }
    if (frame < kSetDownFrame)
        return;
    if (frame == kSetDownFrame) {
        SetDown(shooter, player, jeep);
        return;
    }
    const int at = frame - kSetDownFrame;
    sample_walk::HoldSoldierAt(shooter, g_play.shooterX, g_play.shooterZ);
    if (!player->inVehicle)
        g_play.note = "the player left his seat";
    const bool locked = sample_walk::LockedOn(shooter, player);
    if (g_play.lockFrame < 0 && locked)
        g_play.lockFrame = at;
    if (locked && Seeing(shooter))
        ++g_play.lockedAndSeen;
    g_play.shots += sample_walk::RoundsFired(shooter, g_play.rounds);
    g_play.health = player->GetHealth();
    if (g_play.struckFrame < 0 && g_play.health < g_play.healthBefore)
        g_play.struckFrame = at;
    if (g_play.struckFrame >= 0 || !g_play.note.empty() || at >= kWatchedFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

int Play(float degreesFromFront)
{
    g_play = SeatedTargetPlay();
    g_play.degreesFromFront = degreesFromFront;
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, kNotes, Notes);
}

struct Side {
    const char* job;
    float degreesFromFront;
};
// Beside the driver's door, and before the bonnet.
const Side kSides[] = {{"soldier_fires_at_the_seated_player_beside", 90.0f},
                       {"soldier_fires_at_the_seated_player_before", 0.0f}};

const bool g_besideJob = RegisterChildJob(kSides[0].job, [] { return Play(kSides[0].degreesFromFront); });
const bool g_beforeJob = RegisterChildJob(kSides[1].job, [] { return Play(kSides[1].degreesFromFront); });

class SampleSeatedTarget : public TempDirTest {};

TEST_F(SampleSeatedTarget, ASoldierLockedOnThePlayerSeatedThreeMetresOffFiresAndHisRoundsStrikeTheSeatedBody)
{
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.job);
        std::string error;
        ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        const std::string notes = sample_walk::RunPlayNotes(side.job, TempPath(), kNotes);
        ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
        ASSERT_GE(sample_walk::Number(notes, "lock"), 0) << "he never locked on the seated player\n" << notes;
        EXPECT_GE(sample_walk::Number(notes, "locked and seen"), 1)
            << "he never had the seated player locked and in sight\n"
            << notes;
        EXPECT_GE(sample_walk::Number(notes, "struck"), 0)
            << "no round of his struck the seated player in " << kWatchedFrames * kFrameMs
            << " ms (wanted: locked on him, in reach and in sight, he fires and his rounds strike the body in "
               "the seat)\n"
            << notes;
    }
}

}  // namespace
