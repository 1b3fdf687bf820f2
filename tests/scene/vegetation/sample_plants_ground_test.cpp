// The ground the sample's plants and its ground-kept particles stand on: the land "hills" loaded as a
// mission loads it, and at points all over it where a plant layer's density is not 0, the height the
// plants and the particles take against the map traced straight down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "map/land_maps/vegetation_layers.h"
#include "map/terrain/map_grid.h"
#include "map/terrain/terrain_height.h"
#include "map/terrain/world_tiles.h"
#include "render/device/render_context.h"
#include "scene/draw_records/stream_emit.h"
#include "scene/plugin_bridges/particle_host.h"
#include "scene/plugin_bridges/particles_draw.h"
#include "scene/vegetation/vegetation.h"
#include "support/sample_land.h"

namespace {

// Nearly every plant stands within this of the land; a few within a heightmap cell of a crate's or
// the wall's edge may take some of its height, and those in the strip by the box's +x edge blend
// towards the edge's own samples, which the builder's traces along the box's face miss.
constexpr float kNear = 0.5f;
constexpr float kMostAway = 0.02f;  // the share that may stand farther off

// The plants take the loaded map's values afresh, as the mission's device buffers are prepared.
class SamplePlantsGround : public SampleLandTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleLandTest::SetUp());
        VegetationInit();
        ParticlesMapLoaded();
    }
    void TearDown() override
    {
        VegetationShutdown();
        ParticlesMapUnloaded();
        SampleLandTest::TearDown();
    }
};

// Whether a plant layer of the map grows at (x, z): its density map, read as the plants' fill reads
// it, is not 0 there.
bool PlantsGrow(float x, float z, float size)
{
    const VegetationLayer* layers = MapGetVegetationLayers();
    for (int i = 0; i < MAP_VEGETATION_LAYER_COUNT; ++i) {
        const MapGrid* grid = layers[i].density;
        if (!grid || !grid->data || grid->size == 0)
            continue;
        const float u = (x + size / 2) / size, v = 1.0f - (z + size / 2) / size;
        if (GridSampleBilinear(grid, u * float(grid->size), v * float(grid->size)) > 0.0f)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(SamplePlantsGround, PlantsAndGroundParticlesStandOnTheLand)
{
    const float size = MapGetWorldSize();
    ASSERT_GT(size, 0.0f);
    struct Reader {
        const char* what;
        float (*ground)(float x, float z);
    } readers[] = {
        {"plants", [](float x, float z) { return VegetationGroundHeight(x, z); }},
        // A particle kept on the ground far over the land: where the host finds no ground it keeps it there.
        {"ground-kept particles", [](float x, float z) { return ParticleGroundHeight(x, 1e6f, z); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        std::vector<float> offsets;
        float worst = 0.0f;
        std::string worstAt;
        // Every 2.5 units, at places that fall on no sample of a heightmap of any size a power of two.
        constexpr float kStep = 2.5f;
        for (float z = -size / 2 + 0.37f; z < size / 2; z += kStep) {
            for (float x = -size / 2 + 0.61f; x < size / 2; x += kStep) {
                if (!PlantsGrow(x, z, size))
                    continue;
                bool hit = false;
                const float land = MapTerrainHeight(x, z, &hit, nullptr);
                const float off = reader.ground(x, z) - land;
                offsets.push_back(std::fabs(off));
                if (std::fabs(off) > std::fabs(worst)) {
                    worst = off;
                    std::ostringstream at;
                    at << "(" << x << ", " << z << ") over the land at " << land;
                    worstAt = at.str();
                }
            }
        }
        ASSERT_GT(offsets.size(), 10000u) << "plants grow at too few places of the sample";
        std::sort(offsets.begin(), offsets.end());
        const size_t away = size_t(offsets.end() - std::upper_bound(offsets.begin(), offsets.end(), kNear));
        const float median = offsets[offsets.size() / 2], nearly = offsets[offsets.size() * 99 / 100];
        EXPECT_LE(double(away), kMostAway * double(offsets.size()))
            << away << " of " << offsets.size() << " places stand more than " << kNear
            << " off the land (wanted at most " << kMostAway * 100 << "%); median off " << median << ", 99% within "
            << nearly << ", the worst " << worst << " at " << worstAt;
        EXPECT_LT(median, 0.25f) << "median off the land " << median << " (wanted within 0.25)";
    }
}
