// Rounds that strike a rifle in a fight leave no red console line, in the program itself (a child
// process on the packed sample, "-m map_01", its mission on the test clock at 100 ms a frame, started
// at a fixed tick so that a play repeats). A soldier of the outpost ("guard_e") is set down in the
// open south of the fence and held there, the player two metres before him; the other soldiers are
// out of play and the player cannot be killed (gb_godmode). The soldier fires at the player; the
// player looks at the rifle in the soldier's hands and fires at it, a click every half second. The
// child notes in "rifle.txt", from the set-down, the shots of both, every line "Could not create
// decal" on console 0 (an impact on a mesh without a material), and the impacts on either rifle (its
// decals) with their distance from the player's eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "actors/actor.h"
#include "ai/soldier/ai_interface.h"
#include "core/console/console.h"
#include "core/frame_view.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "platform/d3dx8_math.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "tests/game/sample_walk.h"
#include "world/decals/decal.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7700000;
// The frame the soldier and the player are set down in: the mission has settled by then.
constexpr int kSetDownFrame = 10;
// The player's clicks: the button down in every fifth frame from the set-down, up in the next.
constexpr int kClickEvery = 5;
// The fight lasts at most this long after the set-down, and ends once the rifles have taken this
// many impacts (or refused them).
constexpr int kFightFrames = 100;
constexpr int kEnoughImpacts = 3;
// World units (ten a metre): the soldier at the scene's origin, the player ahead of him along x.
constexpr float kSceneX = 0.0f, kSceneZ = -80.0f;
constexpr float kPlayerAhead = 20.0f;
const char* const kShooter = "guard_e";
const char* const kRefusal = "Could not create decal";

struct RiflePlay {
    int frames = 0;
    int shots = 0;  // the soldier's
    unsigned rounds = 0;
    int playerShots = 0;
    unsigned playerRounds = 0;
    int refusals = 0;  // the most lines with the refusal on console 0 at once
    std::string firstRefusal;
    // Impacts (decals) on the player's rifle and on the soldier's, and how far from the player's eye.
    int playersRifle = 0;
    int soldiersRifle = 0;
    float nearestImpact = -1.0f;
    float farthestImpact = -1.0f;
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
RiflePlay g_play;

int RefusalLines()
{
    char** lines = ConLines(0);
    int count = 0;
    for (int i = 0; lines && i < ConLineCapacity(0); ++i) {
        if (lines[i] && std::strstr(lines[i], kRefusal)) {
            if (g_play.firstRefusal.empty())
                g_play.firstRefusal.assign(lines[i], std::strcspn(lines[i], "\n"));
            ++count;
        }
    }
    return count;
}

// The impacts on the rifle of the actor: their count, and their distances from the player's eye.
int ImpactsOn(Actor* actor)
{
    GraphNode* rifle = actor->FindChild("rifle");
    if (!rifle)
        return 0;
    const float* eye = g_frameView.viewPos;
    for (u32_t i = 0; i < rifle->decalCount; ++i) {
        const Vector3& at = rifle->decals[i]->centre;
        const float metres = std::sqrt((at.x - eye[0]) * (at.x - eye[0]) + (at.y - eye[1]) * (at.y - eye[1]) +
                                       (at.z - eye[2]) * (at.z - eye[2])) /
                             10.0f;
        if (g_play.nearestImpact < 0.0f || metres < g_play.nearestImpact)
            g_play.nearestImpact = metres;
        if (metres > g_play.farthestImpact)
            g_play.farthestImpact = metres;
    }
    return static_cast<int>(rifle->decalCount);
}

// The player's view on the middle of the soldier's rifle, from the eye his shots leave from.
void AimAtTheRifle(const Actor* player, Actor* shooter)
{
    GraphNode* rifle = shooter->FindChild("rifle");
    if (!rifle)
        return;
    D3DXMATRIX world;
    rifle->UpdateTransform(&world);
    const Vector3 eye = player->EyeOrigin();
    const float dx = world._41 - eye.x, dy = world._42 - eye.y, dz = world._43 - eye.z;
    GameSetYawPitch(std::atan2(dx, dz), -std::atan2(dy, std::hypot(dx, dz)));
}

std::string Notes();

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "rifle.txt", Notes);
    Actor* shooter = sample_walk::SoldierNamed(kShooter);
    auto* player = static_cast<Actor*>(g_frameView.player);
    if (frame < kSetDownFrame || g_play.quitTyped)
        return;
    if (!shooter || !player) {
        g_play.note = "the soldier or the player is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (frame == kSetDownFrame) {
        sample_walk::SetPlayerDownAt(kSceneX + kPlayerAhead, kSceneZ);
        sample_walk::TakeOutOfPlayAllBut(shooter, player);
        sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
        sample_walk::TurnSoldierTo(shooter, kSceneX + kPlayerAhead, kSceneZ);
        if (shooter->ai)
            shooter->ai->SetHomePosition(shooter->GetPosition());
        g_play.rounds = sample_walk::RoundsInGun(shooter);
        g_play.playerRounds = sample_walk::RoundsInGun(player);
        return;
    }
    const int at = frame - kSetDownFrame;
    sample_walk::HoldSoldierAt(shooter, kSceneX, kSceneZ);
    AimAtTheRifle(player, shooter);
    PlatformInjectMouseButton(0, at % kClickEvery == 0);
    g_play.shots += sample_walk::RoundsFired(shooter, g_play.rounds);
    g_play.playerShots += sample_walk::RoundsFired(player, g_play.playerRounds);
    const int refusals = RefusalLines();
    if (refusals > g_play.refusals)
        g_play.refusals = refusals;
    const int playersRifle = ImpactsOn(player);
    const int soldiersRifle = ImpactsOn(shooter);
    if (playersRifle > g_play.playersRifle)
        g_play.playersRifle = playersRifle;
    if (soldiersRifle > g_play.soldiersRifle)
        g_play.soldiersRifle = soldiersRifle;
    if (g_play.refusals + g_play.playersRifle + g_play.soldiersRifle >= kEnoughImpacts || at >= kFightFrames) {
        PlatformInjectMouseButton(0, false);
        sample_walk::TypeQuitOnce(g_play.quitTyped);
    }
}

std::string Notes()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nsoldier's shots: %d\nplayer's shots: %d\nrefusals: %d\n"
                  "first refusal: %s\nimpacts on the player's rifle: %d\nimpacts on the soldier's rifle: %d\n"
                  "nearest impact m: %.2f\nfarthest impact m: %.2f\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.shots, g_play.playerShots,
                  g_play.refusals, g_play.firstRefusal.c_str(), g_play.playersRifle, g_play.soldiersRifle,
                  static_cast<double>(g_play.nearestImpact), static_cast<double>(g_play.farthestImpact),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

int PlayAFight()
{
    g_play = RiflePlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "rifle.txt", Notes);
}

const bool g_fightJob = RegisterChildJob("rounds_strike_rifles_in_a_fight", PlayAFight);

class SampleRifleHits : public TempDirTest {};

TEST_F(SampleRifleHits, RoundsThatStrikeARifleInAFightPrintNoRefusedDecal)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error, sample_walk::Player::Unkillable)) << error;
    const std::string notes = sample_walk::RunPlayNotes("rounds_strike_rifles_in_a_fight", TempPath(), "rifle.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    ASSERT_GT(sample_walk::Number(notes, "player's shots"), 0) << "the player never fired\n" << notes;
    EXPECT_EQ(sample_walk::Number(notes, "refusals"), 0)
        << "red lines \"" << kRefusal << "\" on console 0: a round struck a mesh without a material\n"
        << notes;
    const int struck = sample_walk::Number(notes, "refusals") +
                       sample_walk::Number(notes, "impacts on the player's rifle") +
                       sample_walk::Number(notes, "impacts on the soldier's rifle");
    EXPECT_GT(struck, 0) << "no round struck a rifle in " << kFightFrames * kFrameMs
                         << " ms: the fight did not show what a round on a rifle does\n"
                         << notes;
}

}  // namespace
