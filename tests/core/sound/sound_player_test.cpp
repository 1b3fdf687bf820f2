// The player's own sounds: footsteps by surface and motion, under water, and weapon requests.
#include <gtest/gtest.h>

#include <cstring>

#include "map/materials/material.h"
#include "map/octree/octree.h"
#include "map/registry/world_registry.h"
#include "tests/core/sound/sound_fixture.h"
#include "world/objects/graph_obj.h"
#include "world/nodes/object_trace.h"

using namespace sound_test;

namespace {

// The ground under the viewer: a structure whose trace meets its top at y = -10 and names its
// material, as a traced surface does.
class Ground : public GraphObj {
public:
    // Marked as a structure and collidable, with its own bounds and trace, so the viewer's surface
    // trace can meet it; its material points at the fixture's groundMaterial.
    explicit Ground(Material* surface) : material(surface) { typeId = OBJECT_TYPE_STRUCTURE; }
    bool IsCollidable() const override { return true; }
    void GetGeometryBounds(float* box) override
    {
        // The six values read as a corner (-10, -15, -10) and a corner (10, -10, 10): a 20 by 20
        // slab, 5 deep, whose top lies at y = -10, 10 units under a viewer at the origin.
        const float bounds[6] = {-10, -15, -10, 10, -10, 10};
        for (int i = 0; i < 6; ++i)
            box[i] = bounds[i];
    }
    float TraceRay(const Vector3& origin, const Vector3& direction, ObjectTraceBlock* hit) override
    {
        // The distance is the height above the top face, so a viewer at y = 0 gets 10; the hit
        // keeps y at -10 and shifts x and z by the direction times that distance, so a
        // straight-down ray from the origin hits (0, -10, 0).
        const float distance = origin.y + 10.0f;
        hit->objHitPoint = {origin.x + direction.x * distance, -10.0f, origin.z + direction.z * distance};
        // The hit names the ground's material; the tests then find its surface in g_sound.surface.
        hit->objMaterial = material;
        return distance;
    }
    Material* material;
};

class SoundPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Waves of 4410 frames, a tenth of a second at the default 44.1 kHz, written under sound/
        // in the test's fresh folder before the sound system starts.
        for (const char* name : {"step", "run", "sneak", "swim", "draw", "holster", "aim0", "aim1", "fire"})
            ASSERT_TRUE(WriteWave(std::string("sound/") + name + ".wav", WaveShape{4410}));
        StartSound();
        const char* setNames[3] = {"step", "run", "sneak"};
        // Step sets 0, 1 and 2 hold the step, run and sneak waves; extraParam 300 is the least
        // interval between two plays of a set, as ASetPlaysAgainOnlyAfterItsLeastInterval measures
        // it.
        for (int i = 0; i < 3; ++i) {
            groundMaterial.step[i].sounds.Add(Flat(setNames[i]), 0);
            groundMaterial.step[i].sounds.extraParam = 300;
        }
        // The water's set gets a 500 ms interval, and slot 0 is the one the under-water test
        // hears.
        waterSet.Add(Flat("swim"), 0);
        waterSet.extraParam = 500;
        water.sets[0] = &waterSet;
        // The root box reaches 500 units every way from the origin, around the ground's slab; it
        // is made before the ground is added and destroyed in TearDown after the ground is
        // removed.
        OctreeCreateRoot({-500, -500, -500}, {500, 500, 500});
        ASSERT_TRUE(DynObjectAdd(&ground));
        view().waterSurface = &water;
        view().motionState = 0;  // walking
        // Zeroes every request flag and the aim index, so no request is pending before a test
        // makes one.
        std::memset(&g_sound.playerRequests, 0, sizeof(g_sound.playerRequests));
    }
    static PlayerSoundView& view() { return GamePlayerSoundView(); }
    // Loaded with no object and in voice mode; these instances go straight into the sets above.
    static SoundInstance* Flat(const char* name) { return SoundLoad(nullptr, name, SOUND_MODE_VOICE); }
    static std::string Heard() { return sound_test::HeardAndStopped(); }
    // Moves the test clock, runs one player update and returns what it started, stopping it so the
    // next call hears only its own update.
    static std::string UpdateAndHear(u32_t advance = 0)
    {
        Advance(advance);
        SoundUpdatePlayer();
        return Heard();
    }

    void TearDown() override
    {
        DynObjectRemove(&ground);
        OctreeDestroy();
        SoundTest::TearDown();
    }
    // Takes the ground out from under the viewer.
    void StepOffTheGround() { DynObjectRemove(&ground); }

    Material groundMaterial;
    Ground ground{&groundMaterial};
    SoundSet waterSet;
    SurfaceSounds water;
};

TEST_F(SoundPlayerTest, TheMotionStateChoosesTheSurfaceSet)
{
    struct Case {
        s32_t state;
        u8_t flags[2];
        const char* heard;
    };
    // Each case advances 1000 ms, past every set's 300 ms interval, so an empty result means no
    // set was chosen rather than one held back.
    for (const Case& c :
         {Case{0, {0, 0}, "step.wav"}, Case{3, {1, 1}, "step.wav"}, Case{1, {0, 0}, "run.wav"},
          Case{5, {1, 0}, "run.wav"}, Case{2, {0, 1}, "sneak.wav"}, Case{1, {0, 1}, ""}, Case{6, {0, 0}, ""}}) {
        view().motionState = c.state;
        view().movementFlags[0] = c.flags[0];
        view().movementFlags[1] = c.flags[1];
        EXPECT_EQ(UpdateAndHear(1000), c.heard) << c.state << " " << int(c.flags[0]) << int(c.flags[1]);
    }
}

TEST_F(SoundPlayerTest, ASetPlaysAgainOnlyAfterItsLeastInterval)
{
    // Measured from the first play: 300 ms later is still too early and 301 ms is enough, so the
    // interval must be exceeded, not just reached.
    EXPECT_EQ(UpdateAndHear(1000), "step.wav");
    EXPECT_EQ(UpdateAndHear(300), "");
    EXPECT_EQ(UpdateAndHear(1), "step.wav");
    // The other set keeps its own time.
    view().motionState = 1;
    // Run plays only 1 ms after a step, since its timer is its own.
    EXPECT_EQ(UpdateAndHear(1), "run.wav");
}

TEST_F(SoundPlayerTest, UnderWaterTheWatersSetPlaysHeldToItsIntervalToo)
{
    view().viewUnderWater = true;
    EXPECT_EQ(UpdateAndHear(1000), "swim.wav");
    // Ten frames of 16 ms make 160 ms, all inside the water set's 500 ms.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(UpdateAndHear(16), "") << frame;
    // 341 more brings it to 501 ms since the last swim, one past the interval.
    EXPECT_EQ(UpdateAndHear(500 - 160 + 1), "swim.wav");
    view().waterSurface = nullptr;
    // Still under water but with no water surface, nothing plays, not even the ground's step set.
    EXPECT_EQ(UpdateAndHear(1000), "");
}

TEST_F(SoundPlayerTest, NoFootstepsInAVehicleWithoutASurfaceOrWhileDead)
{
    PlacedObject vehicle({0.0f, 0.0f, 0.0f});
    // A current vehicle silences footsteps even over the ground.
    view().currentVehicle = &vehicle;
    EXPECT_EQ(UpdateAndHear(1000), "");
    view().currentVehicle = nullptr;
    view().playerDead = true;
    EXPECT_EQ(UpdateAndHear(1000), "");
    view().playerDead = false;
    StepOffTheGround();
    EXPECT_EQ(UpdateAndHear(1000), "");

    // A forced surface needs no trace.
    view().surfaceForced = true;
    view().forcedSurface = &groundMaterial.surface;
    EXPECT_EQ(UpdateAndHear(1000), "step.wav");
}

TEST_F(SoundPlayerTest, TheSurfaceIsTracedAgainOnlyEvery300Milliseconds)
{
    EXPECT_EQ(UpdateAndHear(1000), "step.wav");
    StepOffTheGround();
    // The surface is still the ground's, and no step plays since 250 ms is under the step set's
    // 300 ms interval.
    EXPECT_EQ(UpdateAndHear(250), "");
    EXPECT_EQ(g_sound.surface, &groundMaterial.surface);  // not traced yet
    // 301 ms after the first update the trace runs again, finds nothing, and clears the surface.
    EXPECT_EQ(UpdateAndHear(51), "");
    EXPECT_EQ(g_sound.surface, nullptr);
}

class SoundRequestTest : public SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        // Off the ground, so no footstep mixes with the weapon sounds heard.
        StepOffTheGround();
        weaponTable = new SoundSetTable("rifle");
        struct Entry {
            const char* property;
            std::vector<const char*> waves;
        };
        // Aim gets two variants so aimIndex can choose between them; each set is handed to the
        // table by AddSet.
        for (const Entry& entry : {Entry{"switch_to", {"draw"}}, Entry{"switch_from", {"holster"}},
                                   Entry{"aim", {"aim0", "aim1"}}, Entry{"fire", {"fire"}}}) {
            SoundSet* set = new SoundSet();
            for (const char* wave : entry.waves)
                set->Add(Flat(wave), 0);
            weaponTable->AddSet(entry.property, set);
        }
        weapon.sound->SetSoundTable(weaponTable);
    }
    // A request is a nonzero flag at the property's index in playerRequests.request.
    static void Request(s32_t property) { g_sound.playerRequests.request[property] = 1; }

    PlacedObject weapon{{0.0f, 0.0f, 0.0f}};
    SoundSetTable* weaponTable = nullptr;
};

TEST_F(SoundRequestTest, RequestsPlayTheWeaponsSoundsAndAreCleared)
{
    struct Case {
        std::vector<s32_t> requests;
        bool current;
        bool holstered;
        s32_t aimIndex;
        const char* heard;
    };
    for (const Case& c : {
             Case{{SOUND_FIRE}, true, false, 0, "fire.wav"},
             Case{{SOUND_SWITCH_TO, SOUND_FIRE}, true, false, 0, "fire.wav"},  // the lowest request wins
             Case{{SOUND_AIM}, true, false, 1, "aim1.wav"},
             Case{{SOUND_AIM}, true, false, 7, ""},          // the set has no 8th variant
             Case{{SOUND_SWITCH_FROM}, true, false, 0, ""},  // nothing being put away
             Case{{SOUND_SWITCH_FROM}, false, true, 0, "holster.wav"},
             Case{{SOUND_FIRE}, false, true, 0, ""},
             Case{{SOUND_RELOAD}, true, false, 0, ""},
         }) {
        // One object serves as current or holstered weapon; the cases show switch_from plays only
        // for a holstered weapon and fire only for a current one.
        view().currentWeapon = c.current ? &weapon : nullptr;
        view().holsteredWeapon = c.holstered ? &weapon : nullptr;
        g_sound.playerRequests.aimIndex = c.aimIndex;
        for (s32_t request : c.requests)
            Request(request);
        // No clock advance: a request needs no interval to pass.
        EXPECT_EQ(UpdateAndHear(), c.heard) << c.requests[0] << " aim " << c.aimIndex;
        // After every update each flag is zero again, including requests that played nothing or
        // lost to a lower one.
        for (u8_t request : g_sound.playerRequests.request)
            ASSERT_EQ(request, 0);
    }
}

TEST_F(SoundRequestTest, RequestsMadeWhileDeadAreDropped)
{
    view().currentWeapon = &weapon;
    view().playerDead = true;
    Request(SOUND_FIRE);
    EXPECT_EQ(UpdateAndHear(), "");
    view().playerDead = false;
    // A request made while dead is not kept: after reviving, the next update plays nothing.
    EXPECT_EQ(UpdateAndHear(), "");
}

}  // namespace
