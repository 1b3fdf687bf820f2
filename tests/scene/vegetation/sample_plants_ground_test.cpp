// The ground the sample's plants and its ground-kept particles stand on: the land "hills" loaded as a
// mission loads it, and at points all over it where a plant layer's density is not 0, the height the
// plants and the particles take against the map traced straight down; and the plants the fill places
// through the mission's clip mask beside the map's boxes and along the map box's edges, against the
// land the map's description makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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
#include "support/files.h"
#include "support/sample_land.h"
#include "tools/map_author/map_author.h"

namespace {

// Nearly every plant stands within this of the land; a few stand where the land folds between the
// heightmap's samples.
constexpr float kNear = 0.5f;
constexpr float kMostAway = 0.02f;  // the share that may stand farther off
// Where the land folds between the samples it stands up to a unit off a plant, across a step of 3.9
// units: inside the map box as along its edges, where the grid runs on into the next world's.
constexpr float kFold = 1.0f;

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

TEST_F(SamplePlantsGround, PlantsBesideTheBoxesAndAlongTheEdgesStandOnTheLand)
{
    MapAuthorPlan plan;
    std::string error;
    ASSERT_TRUE(MapAuthorParse(ReadFileBytes(test_support::SampleFolder().parent_path() / "sample_map" / "map_01.txt"),
                               ".", plan, error))
        << error;
    ASSERT_FALSE(plan.meshes.empty()) << "the sample map has no box";
    const float size = MapGetWorldSize();
    ASSERT_EQ(size, plan.size);
    // How far round a box, or in from an edge, a plant is looked at.
    constexpr float kBeside = 8.0f;
    // The boxes' footprints seen from above: low x, low z, high x, high z.
    std::vector<std::array<float, 4>> boxes;
    for (const MapAuthorMesh& mesh : plan.meshes) {
        std::array<float, 4> box{1e30f, 1e30f, -1e30f, -1e30f};
        for (const MapAuthorVertex& v : mesh.vertices) {
            box[0] = std::min(box[0], v.position[0]);
            box[1] = std::min(box[1], v.position[2]);
            box[2] = std::max(box[2], v.position[0]);
            box[3] = std::max(box[3], v.position[2]);
        }
        boxes.push_back(box);
    }
    const float half = size / 2;
    struct Place {
        const char* what;
        std::function<bool(float x, float z)> holds;
        float near;  // how far off the land a plant may stand there
    };
    const Place places[] = {
        {"on or beside a box",
         [&](float x, float z) {
             for (const std::array<float, 4>& b : boxes)
                 if (x > b[0] - kBeside && x < b[2] + kBeside && z > b[1] - kBeside && z < b[3] + kBeside)
                     return true;
             return false;
         },
         kNear},
        // The heightmap's last column lies on the map box's +x face. Between the -x edge and the first
        // column, and between the last row and the +z edge, the grid is read across the edge (the
        // corners included), blended with the opposite edge's samples.
        {"along the +x edge", [&](float x, float z) { return x > half - kBeside && std::fabs(z) < half - kBeside; },
         kFold},
        {"along the -x edge", [&](float x, float) { return x < -half + kBeside; }, kFold},
        {"along the +z edge", [&](float, float z) { return z > half - kBeside; }, kFold},
    };
    struct Tally {
        const Place* place = nullptr;
        int plants = 0, away = 0;
        float worst = 0.0f;
        std::string worstAt;
    };
    std::vector<Tally> tallies;
    for (const Place& place : places) {
        Tally tally;
        tally.place = &place;
        tallies.push_back(tally);
    }
    struct Context {
        const MapAuthorPlan* plan;
        std::vector<Tally>* tallies;
    } context{&plan, &tallies};
    const VegetationLayer* layers = MapGetVegetationLayers();
    const float side = rf_vegsquaresize.Float();
    const int first = static_cast<int>(std::floor(-half / side)), last = static_cast<int>(std::floor(half / side));
    for (int slot = 0; slot < MAP_VEGETATION_LAYER_COUNT; ++slot) {
        if (!layers[slot].density)
            continue;
        for (int cz = first; cz <= last; ++cz)
            for (int cx = first; cx <= last; ++cx)
                VegetationCellPlants(
                    layers[slot], slot, cx, cz, side, size, 0.0f,
                    [](const VegetationPlant& plant, void* data) {
                        auto* c = static_cast<Context*>(data);
                        const float x = plant.x, z = plant.z, h = c->plan->size / 2;
                        if (!plant.stands || std::fabs(x) >= h || std::fabs(z) >= h)
                            return;
                        for (Tally& t : *c->tallies) {
                            if (!t.place->holds(x, z))
                                continue;
                            const float land = MapAuthorLandHeight(*c->plan, x, z);
                            // The ground-kept particles read the land as the plants do.
                            const float standsOff = VegetationGroundHeight(x, z) - land;
                            const float particle = ParticleGroundHeight(x, 1e6f, z) - land;
                            const float off = std::fabs(particle) > std::fabs(standsOff) ? particle : standsOff;
                            ++t.plants;
                            if (std::fabs(off) <= t.place->near)
                                continue;
                            ++t.away;
                            if (std::fabs(off) > std::fabs(t.worst)) {
                                t.worst = off;
                                std::ostringstream at;
                                at << "(" << x << ", " << z << ") over the land at " << land;
                                t.worstAt = at.str();
                            }
                        }
                    },
                    &context);
    }
    for (const Tally& t : tallies) {
        EXPECT_GT(t.plants, 20) << "too few plants " << t.place->what;
        EXPECT_EQ(t.away, 0) << t.away << " of " << t.plants << " plants " << t.place->what
                             << " (or particles there) stand more than " << t.place->near
                             << " off the land (wanted none), the worst " << t.worst << " at " << t.worstAt;
    }
}
