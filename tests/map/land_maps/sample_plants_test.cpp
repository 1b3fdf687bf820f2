// The sample map's plants as the game reads them: each committed density map of the land "hills"
// sampled where the plants' fill samples it (the world's x across the grid, its z from the grid's
// last row up, between the cells) over the whole map, against the land that the map's description
// makes. Plants stand at the layer's density where the land lies within the layer's heights, and none
// stand where it lies outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "map/terrain/map_grid.h"
#include "scene/draw_records/stream_emit.h"
#include "support/files.h"
#include "tools/map_author/map_author.h"

namespace fs = std::filesystem;

namespace {

fs::path DataFolder()
{
    return fs::path(ZINTAR_TEST_DATA_DIR) / ".." / ".." / "data";
}

// The value the fill takes for the cell whose centre is (x, z) of a world `size` wide.
float FillValue(const MapGrid* grid, float size, float x, float z)
{
    const float u = (x + size / 2) / size, v = 1.0f - (z + size / 2) / size;
    return GridSampleBilinear(grid, u * static_cast<float>(grid->size), v * static_cast<float>(grid->size));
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
        std::snprintf(text, sizeof text, "(%.1f, %.1f), its land at %.2f, the fill's value %.1f", x, z, land, value);
        first = text;
    }
};

TEST(SamplePlants, EachDensityMapHoldsItsPlantsWhereTheLandLiesWithinItsHeights)
{
    MapAuthorPlan plan;
    std::string error;
    ASSERT_TRUE(MapAuthorParse(ReadFileBytes(DataFolder() / "sample_map" / "map_01.txt"), ".", plan, error)) << error;
    ASSERT_FALSE(plan.vegetation.empty()) << "the sample map has no plants";
    const float size = plan.size;
    for (const MapAuthorVegetation& veg : plan.vegetation) {
        SCOPED_TRACE(veg.map);
        MapGrid* grid = MapGridLoadTga((DataFolder() / "sample" / "component" / "land" / veg.map).string().c_str());
        ASSERT_NE(grid, nullptr) << "the density map cannot be read";
        // The fill blends the map's cells round a point: the land within a cell and a half of it decides,
        // and a point whose land there lies partly within the heights and partly outside is left out.
        const float reach = 1.5f * size / static_cast<float>(grid->size);
        constexpr int kLook = 12;
        constexpr float kStep = 2.5f;
        Tally within, outside;
        for (float z = -size / 2 + kStep / 2; z < size / 2; z += kStep) {
            for (float x = -size / 2 + kStep / 2; x < size / 2; x += kStep) {
                float low = 1e9f, high = -1e9f;
                for (int a = 0; a <= kLook; ++a)
                    for (int b = 0; b <= kLook; ++b) {
                        const float h = MapAuthorLandHeight(
                            plan, std::clamp(x - reach + 2 * reach * a / kLook, -size / 2, size / 2),
                            std::clamp(z - reach + 2 * reach * b / kLook, -size / 2, size / 2));
                        low = std::min(low, h);
                        high = std::max(high, h);
                    }
                const float land = MapAuthorLandHeight(plan, x, z), value = FillValue(grid, size, x, z);
                // A margin for the heights between the looked-at points.
                if (low > veg.low + 0.5f && high < veg.high - 0.5f)
                    within.Add(std::fabs(value - static_cast<float>(veg.density)) < 0.5f, x, z, land, value);
                else if (high < veg.low - 0.5f || low > veg.high + 0.5f)
                    outside.Add(value == 0.0f, x, z, land, value);
            }
        }
        MapGridFree(grid);
        EXPECT_GT(within.points, 100) << "too little of the land lies within " << veg.low << ".." << veg.high;
        EXPECT_GT(outside.points, 100) << "too little of the land lies outside " << veg.low << ".." << veg.high;
        EXPECT_EQ(within.wrong, 0) << "the plants lack their density " << veg.density << " at " << within.wrong
                                   << " of " << within.points << " points (every " << kStep
                                   << " units) whose land lies within " << veg.low << ".." << veg.high << ", first at "
                                   << within.first << " (wanted none)";
        EXPECT_EQ(outside.wrong, 0) << "plants stand at " << outside.wrong << " of " << outside.points
                                    << " points (every " << kStep << " units) whose land lies outside " << veg.low
                                    << ".." << veg.high << ", first at " << outside.first << " (wanted none)";
    }
}

}  // namespace
