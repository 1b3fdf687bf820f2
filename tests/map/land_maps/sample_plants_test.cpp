// The sample map's land masks as the game reads them, against the land that the map's description
// makes. Each committed density map of the land "hills" read through the plants' fill over the whole
// map: plants stand at the layer's density where the land lies within the layer's heights, and none
// stand where it lies outside them. Each texture layer's alpha map read as the land draws it, face by
// face: the layer covers the land at or above its height and nothing below it. And the plants the
// fill places, cell by cell at full density through the mission's clip mask: none on the road's strip,
// none on a box and none under the pond's water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/vegetation_mask.h"
#include "core/winos.h"
#include "map/land_maps/vegetation_layers.h"
#include "map/land_maps/water_layers.h"
#include "map/meshes/map_mesh_reader.h"
#include "map/octree/octree.h"
#include "map/octree/octree_geometry.h"
#include "map/terrain/map_caches.h"
#include "map/terrain/map_grid.h"
#include "map/terrain/map_state.h"
#include "render/land/land_layers.h"
#include "scene/vegetation/vegetation.h"
#include "support/files.h"
#include "support/keep_var.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tests/map/meshes/map_mesh_fixture.h"
#include "tools/map_author/map_author.h"

namespace fs = std::filesystem;

namespace {

fs::path DataFolder()
{
    return fs::path(TestDataDir()) / ".." / ".." / "data";
}

fs::path LandFolder()
{
    return DataFolder() / "sample" / "component" / "land";
}

MapAuthorPlan SamplePlan()
{
    MapAuthorPlan plan;
    std::string error;
    EXPECT_TRUE(MapAuthorParse(ReadFileBytes(DataFolder() / "sample_map" / "map_01.txt"), ".", plan, error)) << error;
    return plan;
}

struct Tally {
    int points = 0, wrong = 0;
    std::string first;

    void Add(bool ok, float x, float z, float land, float value)
    {
        ++points;
        if (ok || wrong++ > 0)
            return;
        char text[128];
        std::snprintf(text, sizeof text, "(%.1f, %.1f), its land at %.2f, the value read %.1f", x, z, land, value);
        first = text;
    }
};

// The lowest and highest land within reach of (x, z) on both axes.
void LandAround(const MapAuthorPlan& plan, float x, float z, float reach, float& low, float& high)
{
    constexpr int kLook = 12;
    const float size = plan.size;
    low = 1e9f;
    high = -1e9f;
    for (int a = 0; a <= kLook; ++a)
        for (int b = 0; b <= kLook; ++b) {
            const float h =
                MapAuthorLandHeight(plan, std::clamp(x - reach + 2 * reach * a / kLook, -size / 2, size / 2),
                                    std::clamp(z - reach + 2 * reach * b / kLook, -size / 2, size / 2));
            low = std::min(low, h);
            high = std::max(high, h);
        }
}

// Where the land within reach lies wholly within low..high (a margin for the heights between the
// looked-at points), the value read must be `inside`; where the land within the outer reach lies
// wholly outside, `outside`.
void Classify(const MapAuthorPlan& plan, float x, float z, float reach, float outerReach, float low, float high,
              float value, bool inside, bool outside, Tally& within, Tally& beyond)
{
    float landLow = 0.0f, landHigh = 0.0f, outerLow = 0.0f, outerHigh = 0.0f;
    LandAround(plan, x, z, reach, landLow, landHigh);
    LandAround(plan, x, z, outerReach, outerLow, outerHigh);
    const float land = MapAuthorLandHeight(plan, x, z);
    if (landLow > low + 0.5f && landHigh < high - 0.5f)
        within.Add(inside, x, z, land, value);
    else if (outerHigh < low - 0.5f || outerLow > high + 0.5f)
        beyond.Add(outside, x, z, land, value);
}

void ExpectTallies(const Tally& within, const Tally& beyond, const std::string& what, float low, float high,
                   const std::string& wanted, int least)
{
    EXPECT_GT(within.points, least) << "too little of the land lies within " << low << ".." << high;
    EXPECT_GT(beyond.points, least) << "too little of the land lies outside " << low << ".." << high;
    EXPECT_EQ(within.wrong, 0) << what << " lacks " << wanted << " at " << within.wrong << " of " << within.points
                               << " points whose land lies within " << low << ".." << high << ", first at "
                               << within.first << " (wanted none)";
    EXPECT_EQ(beyond.wrong, 0) << what << " shows at " << beyond.wrong << " of " << beyond.points
                               << " points whose land lies outside " << low << ".." << high << ", first at "
                               << beyond.first << " (wanted none)";
}

TEST(SamplePlants, EachDensityMapHoldsItsPlantsWhereTheLandLiesWithinItsHeights)
{
    const MapAuthorPlan plan = SamplePlan();
    ASSERT_FALSE(plan.vegetation.empty()) << "the sample map has no plants";
    const float size = plan.size;
    for (const MapAuthorVegetation& veg : plan.vegetation) {
        SCOPED_TRACE(veg.map);
        MapGrid* grid = MapGridLoadTga((LandFolder() / veg.map).string().c_str());
        ASSERT_NE(grid, nullptr) << "the density map cannot be read";
        // The fill blends the map's cells round a point: the land within a cell and a half of it decides,
        // and a point whose land there lies partly within the heights and partly outside is left out.
        const float reach = 1.5f * size / static_cast<float>(grid->size);
        constexpr float kStep = 2.5f;
        Tally within, outside;
        for (float z = -size / 2 + kStep / 2; z < size / 2; z += kStep) {
            for (float x = -size / 2 + kStep / 2; x < size / 2; x += kStep) {
                const float value = VegetationLayerValue(grid, x, z, size);
                Classify(plan, x, z, reach, reach, veg.low, veg.high, value,
                         std::fabs(value - static_cast<float>(veg.density)) < 0.5f, value == 0.0f, within, outside);
            }
        }
        MapGridFree(grid);
        ExpectTallies(within, outside, "the plants' fill", veg.low, veg.high,
                      "the density " + std::to_string(veg.density), 100);
    }
}

// The land's faces as the map load makes them, and each texture layer's alpha map in its slot.
class SampleLandLayers : public mesh_test::MeshFileTest {
protected:
    void TearDown() override
    {
        MapFreeGrids();
        mesh_test::MeshFileTest::TearDown();
    }
};

TEST_F(SampleLandLayers, EachLayerCoversTheLandAtOrAboveItsHeightAsTheLandDrawsIt)
{
    const MapAuthorPlan plan = SamplePlan();
    ASSERT_EQ(LoadFile((LandFolder() / (plan.land + ".lff")).string()), 0);
    MapGeometryApplyTransform(nullptr);
    OctreeGeometry land{};
    land.vertices = g_map.landVertices;
    land.vertexCount = g_map.landVertexCount;
    land.faces = g_map.landFaces;
    land.faceCount = g_map.landFaceCount;
    ASSERT_GT(land.faceCount, 0u);
    int rows = 0;
    // Slot 0 is the ground under every layer: the land draws it without its alpha map.
    for (size_t slot = 1; slot < plan.layers.size() && slot < OCTREE_LAYER_COUNT; ++slot) {
        const MapAuthorLayer& layer = plan.layers[slot];
        if (!layer.above)
            continue;
        SCOPED_TRACE(layer.alpha);
        MapGrid* grid = MapGridLoadTga((LandFolder() / layer.alpha).string().c_str());
        ASSERT_NE(grid, nullptr) << "the alpha map cannot be read";
        // A face takes its layers from the alpha map's texels round its middle, those whose centres
        // lie within a texel of it, the nearest of them weighing at least a quarter.
        const float texel = plan.size / static_cast<float>(grid->size);
        MapSetVegetationLayerGrid(static_cast<int>(slot), grid);
        Tally within, outside;
        for (u32_t f = 0; f < land.faceCount; ++f) {
            float x = 0.0f, z = 0.0f;
            for (int corner = 0; corner < 3; ++corner) {
                const MapVertex& v = land.vertices[land.faces[f].indices[corner]];
                x += v.position.x / 3;
                z += v.position.z / 3;
            }
            const bool drawn = (LandLayerFaceMask(land, f) >> slot & 1u) != 0;
            Classify(plan, x, z, texel / 2, texel, layer.height, 1e9f, drawn ? 1.0f : 0.0f, drawn, !drawn, within,
                     outside);
        }
        // The high ground is small: a few dozen faces.
        ExpectTallies(within, outside, "the layer " + layer.texture, layer.height, 1e9f, "its texture", 10);
        ++rows;
    }
    EXPECT_GT(rows, 0) << "the sample map has no layer above a height";
}

// The plants the fill places at full density over the whole land, through the mission's clip mask as
// the game reads it; each layer's density map in its slot.
class SamplePlantPlaces : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_plan = SamplePlan();
        ASSERT_TRUE(WriteFileBytes("mission/map_01/vegclip.dat",
                                   ReadFileBytes(DataFolder() / "sample" / "mission" / "map_01" / "vegclip.dat")));
        LoadVegetationMask("mission\\map_01\\vegclip.dat");
        ASSERT_NE(g_program.vegetationMask->cells, nullptr) << "the sample's clip mask cannot be read";
        for (const MapAuthorVegetation& veg : m_plan.vegetation) {
            VegetationLayer& layer = m_layers[veg.slot];
            layer.density = MapGridLoadTga((LandFolder() / veg.map).string().c_str());
            ASSERT_NE(layer.density, nullptr) << veg.map;
            layer.kind = veg.rest.find(" anim ") != std::string::npos ? VEGETATION_ANIMATED : VEGETATION_BILLBOARD;
        }
    }
    void TearDown() override
    {
        for (VegetationLayer& layer : m_layers)
            MapGridFree(layer.density);
        FreeVegetationMask();
        TempDirTest::TearDown();
    }

    // Every plant that stands on the land, per layer: (x, z).
    void EachStandingPlant(const std::function<void(const MapAuthorVegetation&, float, float)>& take)
    {
        const float size = m_plan.size, side = rf_vegsquaresize.Float();
        const int first = static_cast<int>(std::floor(-size / 2 / side)),
                  last = static_cast<int>(std::floor(size / 2 / side));
        struct Context {
            const std::function<void(float, float)>* take;
            float half;
        };
        for (const MapAuthorVegetation& veg : m_plan.vegetation) {
            const std::function<void(float, float)> one = [&](float x, float z) { take(veg, x, z); };
            Context context{&one, size / 2};
            for (int cz = first; cz <= last; ++cz)
                for (int cx = first; cx <= last; ++cx)
                    VegetationCellPlants(
                        m_layers[veg.slot], veg.slot, cx, cz, side, size, 0.0f,
                        [](const VegetationPlant& plant, void* data) {
                            const auto* c = static_cast<Context*>(data);
                            if (plant.stands && std::fabs(plant.x) < c->half && std::fabs(plant.z) < c->half)
                                (*c->take)(plant.x, plant.z);
                        },
                        &context);
        }
    }

    KeepAllVars m_vars;
    MapAuthorPlan m_plan;
    VegetationLayer m_layers[MAP_VEGETATION_LAYER_COUNT];
};

// The distance from (x, z) to the road's middle line, square to one of its legs (the road ends square
// at its first and last points).
float FromLine(const MapAuthorRoad& road, float x, float z)
{
    float best = 1e30f;
    for (size_t i = 0; i + 1 < road.points.size(); ++i) {
        const float ax = road.points[i][0], az = road.points[i][1];
        const float dx = road.points[i + 1][0] - ax, dz = road.points[i + 1][1] - az;
        const float t = ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz);
        if (t >= 0.0f && t <= 1.0f)
            best = std::min(best, std::hypot(x - ax - t * dx, z - az - t * dz));
    }
    return best;
}

TEST_F(SamplePlantPlaces, NoPlantStandsOnTheRoad)
{
    ASSERT_FALSE(m_plan.roads.empty()) << "the sample map has no road";
    int plants = 0, onRoad = 0;
    std::string first;
    EachStandingPlant([&](const MapAuthorVegetation& veg, float x, float z) {
        ++plants;
        for (const MapAuthorRoad& road : m_plan.roads) {
            if (FromLine(road, x, z) >= road.width / 2)
                continue;
            if (onRoad++ == 0)
                first = veg.map + " at (" + std::to_string(x) + ", " + std::to_string(z) + ")";
        }
    });
    EXPECT_GT(plants, 1000) << "too few plants on the land";
    EXPECT_EQ(onRoad, 0) << onRoad << " of " << plants << " plants stand on the road's strip, first " << first
                         << " (wanted none)";
}

// The boxes stand over the land, and the plants' ground (the heightmap) holds their tops: a plant
// within a box's footprint would stand on it.
TEST_F(SamplePlantPlaces, NoPlantStandsOnABox)
{
    ASSERT_FALSE(m_plan.meshes.empty()) << "the sample map has no box";
    int plants = 0, onBox = 0;
    std::string first;
    EachStandingPlant([&](const MapAuthorVegetation& veg, float x, float z) {
        ++plants;
        for (const MapAuthorMesh& mesh : m_plan.meshes) {
            float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
            for (const MapAuthorVertex& v : mesh.vertices) {
                low[0] = std::min(low[0], v.position[0]);
                low[1] = std::min(low[1], v.position[2]);
                high[0] = std::max(high[0], v.position[0]);
                high[1] = std::max(high[1], v.position[2]);
            }
            if (x < low[0] || x > high[0] || z < low[1] || z > high[1])
                continue;
            if (onBox++ == 0)
                first = veg.map + " at (" + std::to_string(x) + ", " + std::to_string(z) + ") on " + mesh.name;
        }
    });
    EXPECT_GT(plants, 1000) << "too few plants on the land";
    EXPECT_EQ(onBox, 0) << onBox << " of " << plants << " plants stand on a box's footprint, first " << first
                        << " (wanted none)";
}

TEST_F(SamplePlantPlaces, NoPlantStandsUnderTheWater)
{
    ASSERT_TRUE(m_plan.water) << "the sample map has no water";
    WaterLayer water;
    water.mask = MapGridLoadTga((LandFolder() / (m_plan.land + "_water")).string().c_str());
    ASSERT_NE(water.mask, nullptr) << "the sample land's water mask cannot be read";
    water.height = m_plan.waterHeight;
    WaterLayerBuildSquares(water, m_plan.size);
    int wet = 0, underWater = 0;
    std::string first;
    EachStandingPlant([&](const MapAuthorVegetation& veg, float x, float z) {
        const float land = MapAuthorLandHeight(m_plan, x, z);
        if (land >= water.height)
            return;
        for (u32_t s = 0; s < water.squareCount; ++s) {
            const WaterSquare& square = water.squares[s];
            if (x > square.minX && x < square.maxX && z > square.minZ && z < square.maxZ) {
                if (underWater++ == 0)
                    first = veg.map + " at (" + std::to_string(x) + ", " + std::to_string(z) + "), its land at " +
                            std::to_string(land);
                break;
            }
        }
    });
    // The pond's floor the plants would stand on, were they not kept off it.
    for (float z = -m_plan.size / 2; z < m_plan.size / 2; z += 2.0f)
        for (float x = -m_plan.size / 2; x < m_plan.size / 2; x += 2.0f)
            for (u32_t s = 0; s < water.squareCount; ++s) {
                const WaterSquare& square = water.squares[s];
                wet += x > square.minX && x < square.maxX && z > square.minZ && z < square.maxZ &&
                       MapAuthorLandHeight(m_plan, x, z) < water.height;
            }
    delete[] water.squares;
    MapGridFree(water.mask);
    EXPECT_GT(wet, 100) << "too little of the land lies under the water";
    EXPECT_EQ(underWater, 0) << underWater << " plants stand under the pond's water, first " << first
                             << " (wanted none)";
}

}  // namespace
