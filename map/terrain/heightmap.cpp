#include "map/terrain/heightmap.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/loading_line.h"
#include "map/map_cvars.h"
#include "map/land_maps/lightmap_trace.h"
#include "map/terrain/map_caches.h"
#include "map/terrain/map_grid.h"

namespace {

MapGrid* g_heightmap = nullptr;

// The land's height under (x, z): the first surface a trace straight down through the whole map box
// meets, tried once more a little aside when the first trace slips through a seam; the box's floor
// where there is nothing. The first column of samples lies on the box's +x face, where traces find no
// leaf: the try aside steps into the box there, not out of it (beyond lies the next copy of the world,
// which no trace of the base tile sees).
float HeightBelow(float x, float z, const Vector3& boxMin, const Vector3& boxMax)
{
    constexpr float kAside = 0.031245f;
    const float asideX = x + kAside > boxMax.x ? x - kAside : x + kAside;
    const float asideZ = z + kAside > boxMax.z ? z - kAside : z + kAside;
    LandTraceHit hit;
    if (LandTrace({x, boxMax.y + 10.0f, z}, {x, boxMin.y - 10.0f, z}, false, &hit))
        return hit.point.y;
    if (LandTrace({asideX, boxMax.y + 10.0f, asideZ}, {asideX, boxMin.y - 10.0f, asideZ}, false, &hit))
        return hit.point.y;
    return boxMin.y;
}

}  // namespace

void MapBuildHeightmap(const char* landName)
{
    MapFreeHeightmap();
    const std::string name = std::string("component\\land\\") + (landName ? landName : "") + "_hmap";
    const s32_t side = mihmapsize.Int();
    // A file on disk traced from another land, or by another builder, is traced anew.
    const std::string file = name + ".tga";
    if (!dbhm.Bool() && MapDiskCacheMayLoad(file.c_str(), MAP_CACHE_VERSION_HEIGHTMAP)) {
        g_heightmap = MapGridLoad(name.c_str());
        if (g_heightmap && side > 0 && g_heightmap->size == static_cast<u32_t>(side))
            return;
        MapFreeHeightmap();
    }
    // The written image holds the side in 16 bits.
    if (side <= 0 || side > 0xFFFF)
        return;

    ConPrint(0, "Building heightmap: '%s'\n\n", name.c_str());
    LoadingLineShow("Building heightmap...");
    const u32_t n = static_cast<u32_t>(side);
    MapGrid* grid = MapGridCreate(n);
    if (!grid)
        return;
    std::vector<u8_t> pixels(size_t(n) * n * 4);

    Vector3 boxMin, boxMax;
    MapGetBox(&boxMin, &boxMax);
    const float sizeX = boxMax.x - boxMin.x, sizeZ = boxMax.z - boxMin.z, sizeY = boxMax.y - boxMin.y;
    const float stepX = sizeX / float(n), stepZ = sizeZ / float(n);
    const float halfX = sizeX * 0.5f, halfZ = sizeZ * 0.5f;
    for (u32_t j = 0; j < n; ++j) {
        for (u32_t i = 0; i < n; ++i) {
            const float height = HeightBelow(halfX - float(i) * stepX, -halfZ + float(j) * stepZ, boxMin, boxMax);
            // A land without height range (or no land) is all floor.
            float value = sizeY > 0.0f ? (height - boxMin.y) * 255.0f / sizeY : 0.0f;
            value = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
            const u8_t byte = static_cast<u8_t>(value);
            // The image runs from its last pixel backwards; reading it back flips its rows, so the
            // grid holds sample j in row j.
            u8_t* pixel = &pixels[(size_t(n - 1 - j) * n + (n - 1 - i)) * 4];
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = byte;
            grid->data[size_t(j) * n + (n - 1 - i)] = byte;
        }
    }
    // A land folder that cannot be written to keeps the built heightmap for this load all the same.
    MapCacheForgetStamp(file.c_str());
    if (TgaWrite32(pixels.data(), n, name.c_str()))
        MapCacheStampBuilt(file.c_str(), MAP_CACHE_VERSION_HEIGHTMAP);
    else
        MapCacheReportUnwritten(file.c_str());
    MapForceCacheRebuild(false);
    g_heightmap = grid;
}

MapGrid* MapGetHeightmap()
{
    return g_heightmap;
}

void MapFreeHeightmap()
{
    MapGridFree(g_heightmap);
    g_heightmap = nullptr;
}

float MapHeightmapValue(const MapGrid* grid, float sizeX, float sizeZ, float x, float z)
{
    if (!grid || !grid->data || grid->size == 0 || !(sizeX > 0.0f) || !(sizeZ > 0.0f))
        return -1.0f;
    const double acrossX = double(x) / sizeX + 0.5, acrossZ = double(z) / sizeZ + 0.5;
    if (!(std::fabs(acrossX) < 1e9) || !(std::fabs(acrossZ) < 1e9))
        return -1.0f;
    // The world repeats with the box and the land runs on across its edges, so the grid repeats too:
    // the point is brought into the box, and the samples beyond an edge are those of the opposite one.
    const double n = double(grid->size);
    auto place = [n](double across, double back) {
        const double inside = across - std::floor(across);
        return inside * n - back;
    };
    // Column c holds the land at x = -sizeX / 2 + (c + 1) x sizeX / n, row j the land at
    // z = -sizeZ / 2 + j x sizeZ / n: the places in grid units, a column back on x. Between the -x
    // edge and column 0 lies the last column (the +x face, one world on); between the last row and the
    // +z edge lies row 0 of the next world.
    const double columnAt = place(acrossX, 1.0), rowAt = place(acrossZ, 0.0);
    const double columnFloor = std::floor(columnAt), rowFloor = std::floor(rowAt);
    const size_t size = grid->size;
    auto wrap = [size](double index) {
        const long long whole = static_cast<long long>(index) % static_cast<long long>(size);
        return static_cast<size_t>(whole < 0 ? whole + static_cast<long long>(size) : whole);
    };
    const size_t c0 = wrap(columnFloor), c1 = wrap(columnFloor + 1.0);
    const size_t r0 = wrap(rowFloor), r1 = wrap(rowFloor + 1.0);
    const float u = float(columnAt - columnFloor), v = float(rowAt - rowFloor);
    const u8_t* row0 = grid->data + r0 * size;
    const u8_t* row1 = grid->data + r1 * size;
    const float low = float(row0[c0]) + (float(row0[c1]) - float(row0[c0])) * u;
    const float high = float(row1[c0]) + (float(row1[c1]) - float(row1[c0])) * u;
    // The builder truncates each height to its byte: the middle of the byte's range is nearest.
    return low + (high - low) * v + 0.5f;
}
