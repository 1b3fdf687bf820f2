// The player seated in the sample's jeep, in the program itself (a child process on the packed
// sample, "-m map_01", its mission on the test clock at 100 ms a frame, started at a fixed tick so
// that a play repeats): he takes the driver's seat, and for three seconds of frames, each with its
// whole drawing (the water's mirror among it, which poses the player's body for its picture), his
// body sits upright in the jeep and faces the way it drives. The child notes in "seat.txt" the worst
// angles seen at the start of a frame, measured against the jeep's own axes: its normal (the up of
// the surface through its wheels) and its driving direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/vehicles/vehicle.h"
#include "game/game_test_hooks.h"
#include "platform/d3dx8_math.h"
#include "platform/win32.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_vectors.h"
#include "tests/game/sample_walk.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr DWORD kFrameMs = 100;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 7800000;
// The frame the player takes the jeep in (the mission has settled by then), and the frames watched.
constexpr int kTakeFrame = 10;
constexpr int kWatchedFrames = 30;

struct SeatPlay {
    int frames = 0;
    int seatedFrames = 0;
    float worstUp = -1.0f;     // degrees between his body's up and the jeep's
    float worstFront = -1.0f;  // degrees between his body's front and the jeep's driving direction
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
SeatPlay g_play;

using world_vectors::Apply;
using world_vectors::Degrees;

// His body as drawn now, against the jeep: the soldier meshes are laid with up -z and front -y.
void Measure(Actor* player, const Vehicle* jeep)
{
    D3DXMATRIX body;
    ActorBodyNode(player)->UpdateTransform(&body);
    const float up = Degrees(Apply(body, {0.0f, 0.0f, -1.0f}, true), jeep->GetNormalAxis());
    const float front = Degrees(Apply(body, {0.0f, -1.0f, 0.0f}, true), jeep->GetDirection());
    g_play.worstUp = std::fmax(g_play.worstUp, up);
    g_play.worstFront = std::fmax(g_play.worstFront, front);
    ++g_play.seatedFrames;
}

std::string Notes()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nseated frames: %d\nworst up: %.1f\nworst front: %.1f\nquit: %s\n"
                  "screen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.seatedFrames,
                  static_cast<double>(g_play.worstUp), static_cast<double>(g_play.worstFront),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "seat.txt", Notes);
    if (frame < kTakeFrame || g_play.quitTyped)
        return;
    const sample_walk::PlayerAndJeep found = sample_walk::FindPlayerAndJeep();
    if (!found) {
        g_play.note = "the player or the jeep is missing";
        sample_walk::TypeQuitOnce(g_play.quitTyped);
        return;
    }
    if (frame == kTakeFrame) {
        if (!sample_walk::TakeTheWheel(found.player, found.jeep))
            g_play.note = "the player did not take the driver's seat";
        return;
    }
    // The last frame has been drawn whole since he sat down.
    Measure(found.player, found.jeep);
    if (!g_play.note.empty() || frame - kTakeFrame >= kWatchedFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

int PlayTheSeat()
{
    g_play = SeatPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "seat.txt", Notes);
}

const bool g_seatJob = RegisterChildJob("player_sits_in_the_jeep", PlayTheSeat);

class SampleSeatedPlayer : public TempDirTest {};

TEST_F(SampleSeatedPlayer, ThePlayerInTheJeepSitsUprightFacingItsFrontFrameAfterFrame)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const std::string notes = sample_walk::RunPlayNotes("player_sits_in_the_jeep", TempPath(), "seat.txt");
    ASSERT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    ASSERT_GE(sample_walk::Number(notes, "seated frames"), kWatchedFrames / 2) << notes;
    EXPECT_LT(sample_walk::Decimal(notes, "worst up"), 10.0f)
        << "degrees between his body's up and the jeep's; wanted within 10 in every frame\n"
        << notes;
    EXPECT_LT(sample_walk::Decimal(notes, "worst front"), 10.0f)
        << "degrees between the way his body faces and the jeep's driving direction; wanted within 10 in every "
           "frame\n"
        << notes;
}

}  // namespace
