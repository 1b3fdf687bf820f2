// Where the sample's soldiers are drawn facing, in the program itself (a child process on the packed
// sample, "-m map_01", its mission on the test clock from a fixed start tick, 100 ms a frame, the
// player left at the start). After each frame's simulation the rifle in a soldier's hands is read
// as it is drawn: from its grip dummy "x2" to its muzzle dummy "x1", through the node's world
// matrix. The child notes what it saw in "facing.txt".
// - The gate guard on his post watches the gate, south: his drawn rifle points within 30 degrees of
//   south.
// - The fence patrol walks to and fro: on each leg his drawn rifle points within 30 degrees of his
//   walk (read while his walk holds its way, not while he turns at a leg's end).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "actors/actor.h"
#include "support/drawn_rifle.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_vectors.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr DWORD kClockStart = 6100000;
constexpr DWORD kFrameMs = 100;
// The guard is read from 3 s in (his rule has turned him on his post) to the end; the patrol walks
// a leg in some 10 seconds, so 40 seconds hold several of each.
constexpr int kFirstGuardFrame = 30;
constexpr int kFrames = 400;

struct FacingPlay {
    int frames = 0;
    float guardWorst = -1.0f;  // degrees between the guard's drawn rifle and south, the worst seen
    int guardReads = 0;
    // The patrol's legs, by the sign of his walk along x: reads and the worst angle between his
    // drawn rifle and his walk.
    int legReads[2] = {};
    float legWorst[2] = {-1.0f, -1.0f};
    float lastX = 0.0f, lastZ = 0.0f;
    float lastWalkX = 0.0f, lastWalkZ = 0.0f;
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
FacingPlay g_play;

// The horizontal way the rifle in the soldier's hands is drawn pointing, grip to muzzle; false when
// he holds none.
bool DrawnRifleWay(const Actor* soldier, float* x, float* z)
{
    drawn_rifle::Rifle rifle;
    if (!drawn_rifle::Of(soldier, &rifle))
        return false;
    *x = rifle.Barrel().x;
    *z = rifle.Barrel().z;
    return true;
}

// The angle between two ways on the ground, in degrees.
float DegreesBetween(float ax, float az, float bx, float bz)
{
    return world_vectors::Degrees({ax, 0.0f, az}, {bx, 0.0f, bz});
}

std::string Notes()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "clock start: %lu\nframes: %d\nguard reads: %d\nguard worst: %g\nleg reads: %d %d\n"
                  "leg worst: %g %g\nquit: %s\nscreen: %s\nnote: %s\n",
                  static_cast<unsigned long>(kClockStart), g_play.frames, g_play.guardReads,
                  static_cast<double>(g_play.guardWorst), g_play.legReads[0], g_play.legReads[1],
                  static_cast<double>(g_play.legWorst[0]), static_cast<double>(g_play.legWorst[1]),
                  g_play.quitTyped ? "typed" : "never", g_play.screen.c_str(), g_play.note.c_str());
    return text;
}

void ReadGuard()
{
    const Actor* guard = sample_walk::SoldierNamed("guard");
    float x = 0.0f, z = 0.0f;
    if (!guard || guard->isDead || !DrawnRifleWay(guard, &x, &z))
        return;
    g_play.guardWorst = std::fmax(g_play.guardWorst, DegreesBetween(x, z, 0.0f, -1.0f));
    ++g_play.guardReads;
}

void ReadPatrol(int frame)
{
    const Actor* patrol = sample_walk::SoldierNamed("patrol_b");
    if (!patrol || patrol->isDead)
        return;
    const Vector3 at = patrol->GetPosition();
    const float walkX = at.x - g_play.lastX, walkZ = at.z - g_play.lastZ;
    const float stepped = std::hypot(walkX, walkZ);
    // A read while he walks on the way of the frame before (not turning at a leg's end).
    float x = 0.0f, z = 0.0f;
    if (frame > 2 && stepped > 0.05f && std::hypot(g_play.lastWalkX, g_play.lastWalkZ) > 0.05f &&
        DegreesBetween(walkX, walkZ, g_play.lastWalkX, g_play.lastWalkZ) < 5.0f && DrawnRifleWay(patrol, &x, &z)) {
        const int leg = walkX >= 0.0f ? 0 : 1;
        g_play.legWorst[leg] = std::fmax(g_play.legWorst[leg], DegreesBetween(x, z, walkX, walkZ));
        ++g_play.legReads[leg];
    }
    g_play.lastX = at.x;
    g_play.lastZ = at.z;
    g_play.lastWalkX = stepped > 0.05f ? walkX : 0.0f;
    g_play.lastWalkZ = stepped > 0.05f ? walkZ : 0.0f;
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, "facing.txt", Notes);
    if (g_play.quitTyped)
        return;
    if (frame >= kFirstGuardFrame)
        ReadGuard();
    ReadPatrol(frame);
    if (frame >= kFrames)
        sample_walk::TypeQuitOnce(g_play.quitTyped);
}

int PlayAndWatch()
{
    g_play = FacingPlay();
    return sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, "facing.txt", Notes);
}

const bool g_facingJob = RegisterChildJob("soldiers_drawn_facing", PlayAndWatch);

class SampleDrawnFacing : public TempDirTest {};

TEST_F(SampleDrawnFacing, TheGateGuardsRiflePointsAtTheGateAndThePatrolWalksRifleFirst)
{
    std::string error;
    ASSERT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
    const std::string notes = sample_walk::RunPlayNotes("soldiers_drawn_facing", TempPath(), "facing.txt");
    EXPECT_EQ(sample_walk::Line(notes, "note"), "") << notes;
    float guardWorst = -1.0f, legWorst[2] = {-1.0f, -1.0f};
    int legReads[2] = {};
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "guard worst").c_str(), "%f", &guardWorst), 1) << notes;
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "leg reads").c_str(), "%d %d", &legReads[0], &legReads[1]), 2)
        << notes;
    ASSERT_EQ(std::sscanf(sample_walk::Line(notes, "leg worst").c_str(), "%f %f", &legWorst[0], &legWorst[1]), 2)
        << notes;
    EXPECT_GT(sample_walk::Number(notes, "guard reads"), 100) << notes;
    EXPECT_GE(guardWorst, 0.0f) << notes;
    EXPECT_LT(guardWorst, 30.0f) << "degrees between the gate guard's drawn rifle and south\n" << notes;
    for (int leg = 0; leg < 2; ++leg) {
        SCOPED_TRACE(leg == 0 ? "the leg east" : "the leg west");
        EXPECT_GT(legReads[leg], 20) << "frames read while the fence patrol walked this leg\n" << notes;
        EXPECT_LT(legWorst[leg], 30.0f) << "degrees between the fence patrol's drawn rifle and his walk\n" << notes;
    }
}

}  // namespace
