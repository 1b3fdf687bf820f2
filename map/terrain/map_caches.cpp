/*
 * Holds the loaded map's names, folders, data path, land shape hash and layer grids in file-level
 * state, and decides whether a map cache on disk may be reused. Each cache is judged by a stamp
 * file beside it. MapCacheSourceStamp hashes the map's data file, continued with the land shape
 * hash when one is set, together with the builder version and further input. MapCacheWriteStamp
 * stores that stamp field by field, and MapDiskCacheIsCurrent reads it back through
 * MapCacheReadStamp and compares it for equality. The layer grids are owned here: loading or
 * setting one frees the grid held before, and MapFreeGrids releases them all.
 */
#include "map/terrain/map_caches.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "core/files/byte_io.h"
#include "core/files/vfs.h"
#include "core/log.h"
#include "map/terrain/map_grid.h"
#include "map/terrain/map_state.h"
#include "platform/file_system.h"

namespace {

// Makes MapCacheIsStale answer true and MapDiskCacheMayLoad false for a disk file;
// MapDiskCacheIsCurrent does not read it.
bool g_forcedRebuild = false;
std::string g_dataPath;
std::string g_missionFolder;
std::string g_landFolder;
std::string g_landName;
MapGrid* g_layerGrids[MAP_LAYER_GRID_COUNT] = {};
MapGrid* g_vegetationLayerGrid = nullptr;  // "veg_layer": kept for the map's life; no reader needs it
std::uint64_t g_landShapeHash = 0;
// Keyed by cache path, so a second report of the same path adds nothing and prints nothing.
std::set<std::string> g_reportedCaches;  // the caches already said to be unwritable

// The stamp file: "ZMCS", its layout, then the stamp's fields in the order of MapCacheStamp.
constexpr u8_t kStampMagic[4] = {'Z', 'M', 'C', 'S'};
constexpr u32_t kStampLayout = 1;
// Magic 4, layout 4, builder 4, holderSize 8, holderSeconds 8, holderSlot 4, sourceSize 8,
// sourceHash 8, inputHash 8: 56 bytes, and MapCacheWriteStamp checks it writes exactly this many.
constexpr size_t kStampBytes = 4 + 4 + 4 + 8 + 8 + 4 + 8 + 8 + 8;

std::string StampPath(const char* cachePath)
{
    return std::string(cachePath) + MAP_CACHE_STAMP_SUFFIX;
}

// The low word is read before the high word, mirroring WriteU64. For example, 0x0000000100000002
// is stored as 2 and then 1.
std::uint64_t ReadU64(ByteReader& in)
{
    u32_t low = 0, high = 0;
    in.ReadU32(low);
    in.ReadU32(high);
    return std::uint64_t(low) | (std::uint64_t(high) << 32);
}

void WriteU64(ByteBufferWriter& out, std::uint64_t value)
{
    out.WriteU32(static_cast<u32_t>(value));
    out.WriteU32(static_cast<u32_t>(value >> 32));
}

// The modification time of a disk file in whole seconds; false when there is none.
bool FileSeconds(const char* path, std::int64_t& seconds)
{
    return path && PlatformFileModifiedSeconds(path, &seconds);
}

}  // namespace

void MapForceCacheRebuild(bool forced)
{
    g_forcedRebuild = forced;
}

bool MapCacheRebuildForced()
{
    return g_forcedRebuild;
}

void MapSetFolders(const char* missionFolder, const char* landName)
{
    g_missionFolder = missionFolder ? missionFolder : "";
    g_landFolder = "component\\land\\";
    g_landName = landName ? landName : "";
}

const char* MapGetMissionFolder()
{
    return g_missionFolder.c_str();
}

const char* MapGetLandFolder()
{
    return g_landFolder.c_str();
}

const char* MapGetLandName()
{
    return g_landName.c_str();
}

// The box is the map state's one map box, which the land reader computes and the traces read.
void MapSetBox(const Vector3& boxMin, const Vector3& boxMax)
{
    g_map.bounds[0] = boxMin;
    g_map.bounds[1] = boxMax;
}

void MapGetBox(Vector3* boxMin, Vector3* boxMax)
{
    if (boxMin)
        *boxMin = g_map.bounds[0];
    if (boxMax)
        *boxMax = g_map.bounds[1];
}

const char* MapGetDataPath()
{
    return g_dataPath.c_str();
}

void MapSetDataPath(const char* path)
{
    g_dataPath = path ? path : "";
}

bool MapCacheIsStale(const char* cachePath, const char* sourcePath)
{
    if (g_forcedRebuild)
        return true;
    std::int64_t cacheTime = 0, sourceTime = 0;
    if (!FileSeconds(cachePath, cacheTime) || !FileSeconds(sourcePath, sourceTime))
        return true;
    // Equal seconds count as up to date: a cache and a source both at second 1000 give false.
    return sourceTime > cacheTime;
}

// Each byte is XORed in and then multiplied by the prime, so byte order matters. Passing a result
// back in as `hash` gives the same value as hashing the joined bytes.
std::uint64_t MapCacheHash(const void* bytes, size_t size, std::uint64_t hash)
{
    const u8_t* byte = static_cast<const u8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash ^= byte[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void MapSetLandShapeHash(std::uint64_t hash)
{
    g_landShapeHash = hash;
}

std::uint64_t MapGetLandShapeHash()
{
    return g_landShapeHash;
}

bool MapCacheSourceStamp(u32_t builderVersion, std::uint64_t inputHash, MapCacheStamp* stamp)
{
    const char* source = MapGetDataPath();
    VFSHolder holder;
    // When no holder is found, the data file is found nowhere and no stamp is made; the file is
    // loaded only after that check.
    if (!stamp || !VFSFileHolder(source, &holder))
        return false;
    u32_t size = 0;
    char* bytes = VFSLoadFile(source, &size);
    if (!bytes)
        return false;
    *stamp = MapCacheStamp{};
    stamp->builder = builderVersion;
    stamp->holderSize = holder.size;
    stamp->holderSeconds = holder.seconds;
    stamp->holderSlot = holder.slot;
    stamp->sourceSize = size;
    stamp->sourceHash = MapCacheHash(bytes, size);
    // A land as its data file has it keeps the stamps written before the shape was stamped.
    if (g_landShapeHash != 0) {
        // The shape hash goes through WriteU64, so it is hashed in the stamp file's own byte order
        // whatever the host's.
        u8_t shape[8];
        ByteBufferWriter out(shape, sizeof shape);
        WriteU64(out, g_landShapeHash);
        stamp->sourceHash = MapCacheHash(shape, sizeof shape, stamp->sourceHash);
    }
    stamp->inputHash = inputHash;
    delete[] bytes;
    return true;
}

bool MapCacheReadStamp(const char* cachePath, MapCacheStamp* stamp)
{
    if (!cachePath || !stamp)
        return false;
    std::FILE* file = PlatformOpenFile(StampPath(cachePath).c_str(), "rb");
    if (!file)
        return false;
    // One spare byte lets a file longer than a stamp be seen: fread then returns 57, not 56.
    u8_t bytes[kStampBytes + 1];
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    // Exactly one stamp of this layout: anything else is no stamp, and the cache is built again.
    if (read != kStampBytes)
        return false;
    ByteReader in(bytes, read);
    u8_t magic[4] = {};
    u32_t layout = 0;
    MapCacheStamp got;
    in.ReadBytes(magic, sizeof magic);
    in.ReadU32(layout);
    in.ReadU32(got.builder);
    got.holderSize = static_cast<std::int64_t>(ReadU64(in));
    got.holderSeconds = static_cast<std::int64_t>(ReadU64(in));
    in.ReadS32(got.holderSlot);
    got.sourceSize = ReadU64(in);
    got.sourceHash = ReadU64(in);
    got.inputHash = ReadU64(in);
    // Ok is checked after all reads, so one read past the end rejects the whole stamp, as does the
    // wrong magic or layout.
    if (!in.Ok() || std::memcmp(magic, kStampMagic, sizeof magic) != 0 || layout != kStampLayout)
        return false;
    *stamp = got;
    return true;
}

bool MapCacheWriteStamp(const char* cachePath, const MapCacheStamp& stamp)
{
    if (!cachePath)
        return false;
    u8_t bytes[kStampBytes];
    ByteBufferWriter out(bytes, sizeof bytes);
    out.WriteBytes(kStampMagic, 4);
    out.WriteU32(kStampLayout);
    out.WriteU32(stamp.builder);
    WriteU64(out, static_cast<std::uint64_t>(stamp.holderSize));
    WriteU64(out, static_cast<std::uint64_t>(stamp.holderSeconds));
    out.WriteS32(stamp.holderSlot);
    WriteU64(out, stamp.sourceSize);
    WriteU64(out, stamp.sourceHash);
    WriteU64(out, stamp.inputHash);
    // The Position check ties the written fields to kStampBytes: a field added here without
    // changing the size fails.
    if (!out.Ok() || out.Position() != kStampBytes)
        return false;
    const std::string path = StampPath(cachePath);
    std::FILE* file = PlatformOpenFile(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // The close result counts too, since buffered bytes may fail to reach the file only at fclose.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    // A stamp left partly written is removed, so no torn stamp remains beside the cache.
    PlatformRemoveFile(path.c_str());
    return false;
}

void MapCacheForgetStamp(const char* cachePath)
{
    if (!cachePath)
        return;
    const std::string path = StampPath(cachePath);
    if (PlatformFileExists(path.c_str()))
        PlatformRemoveFile(path.c_str());
}

std::string MapCacheFilePath(const char* folder, const char* file)
{
    std::string path = folder ? folder : "";
    // "mission\m1" and "map.ocl" give "mission\m1\map.ocl". "component\land\" already ends in a
    // separator and gets none added.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + (file ? file : "");
}

bool MapCacheStampBuilt(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash)
{
    MapCacheStamp stamp;
    // Stamps only a cache file that exists, and only when the data file can be stamped.
    if (!cachePath || !PlatformFileExists(cachePath) || !MapCacheSourceStamp(builderVersion, inputHash, &stamp))
        return false;
    if (MapCacheWriteStamp(cachePath, stamp))
        return true;
    // A cache without its stamp is built again at the next start, and at every one after it.
    MapCacheReportUnwritten(cachePath);
    return false;
}

void MapCacheReportUnwritten(const char* cachePath)
{
    // insert().second is false for a path already in the set. Repeats stay silent until
    // MapCacheForgetReports clears it.
    if (!cachePath || !g_reportedCaches.insert(cachePath).second)
        return;
    const std::string line =
        std::string("WARNING: the cache '") + cachePath + "' could not be written: it is built again at every start\n";
    if (LogIsOpen()) {
        LogEndOpenLine();
        Log("%s", line.c_str());
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

void MapCacheForgetReports()
{
    g_reportedCaches.clear();
}

bool MapDiskCacheIsCurrent(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash)
{
    MapCacheStamp now, kept;
    // With no data file there is nothing to compare, so the cache is taken as current.
    if (!MapCacheSourceStamp(builderVersion, inputHash, &now))
        return true;
    return MapCacheReadStamp(cachePath, &kept) && kept == now;
}

bool MapDiskCacheMayLoad(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash)
{
    // No disk file: the cache can only come from the archives and is loaded as shipped.
    if (!PlatformFileExists(cachePath))
        return true;
    return !g_forcedRebuild && MapDiskCacheIsCurrent(cachePath, builderVersion, inputHash);
}

void MapLoadVegetationLayers(const char* folder, const EngineString* alphaNames)
{
    MapFreeGrids();
    const std::string prefix = folder ? folder : "";
    // Slot 0 is never loaded. A null alphaNames skips every layer, but "veg_layer" is still loaded
    // after the loop.
    for (int layer = 1; alphaNames && layer < MAP_LAYER_GRID_COUNT; ++layer) {
        if (alphaNames[layer].Length() > 0)
            g_layerGrids[layer] = MapGridLoad((prefix + alphaNames[layer].Text()).c_str());
    }
    g_vegetationLayerGrid = MapGridLoad((prefix + "veg_layer").c_str());
}

MapGrid* MapGetVegetationLayerGrid(int layer)
{
    return layer >= 0 && layer < MAP_LAYER_GRID_COUNT ? g_layerGrids[layer] : nullptr;
}

void MapSetVegetationLayerGrid(int layer, MapGrid* grid)
{
    // Layer 0 and out-of-range layers still take ownership: the grid is freed at once instead of
    // being stored.
    if (layer < 1 || layer >= MAP_LAYER_GRID_COUNT) {
        MapGridFree(grid);
        return;
    }
    // Setting the grid a layer already holds does not free it before storing it again.
    if (g_layerGrids[layer] != grid)
        MapGridFree(g_layerGrids[layer]);
    g_layerGrids[layer] = grid;
}

void MapFreeGrids()
{
    for (MapGrid*& grid : g_layerGrids) {
        MapGridFree(grid);
        grid = nullptr;
    }
    MapGridFree(g_vegetationLayerGrid);
    g_vegetationLayerGrid = nullptr;
}

MapGrid* MapGetVegetationGrid()
{
    // No code here fills a vegetation grid, so this always returns null.
    return nullptr;
}
