// What the renderer reaches of the loaded land's derived data: the forced-rebuild switch of the
// map caches, the lightmap, the land's name, folders and box, its texture layers'
// tiling values, and the byte grids of the land's layers. Until a map load sets them: no lightmap, empty names and an empty box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/strings/engine_string.h"
#include "core/types.h"
#include "platform/d3d8.h"

struct MapGrid;

constexpr int MAP_LAYER_GRID_COUNT = 32;

// While set, every map cache counts as stale and is rebuilt.
void MapForceCacheRebuild(bool forced);
bool MapCacheRebuildForced();

// The loaded map's names, set by the map load: the mission folder, the land folder (always
// "component\land\" once set) and the land name. Empty before the first map load.
void MapSetFolders(const char* missionFolder, const char* landName);
const char* MapGetMissionFolder();
const char* MapGetLandFolder();
const char* MapGetLandName();
// The map's bounding box (the land mesh's), set by the map load; min 1e30 and max -1e30 before it and
// after the unload.
void MapSetBox(const Vector3& boxMin, const Vector3& boxMax);
void MapGetBox(Vector3* boxMin, Vector3* boxMax);
// The path of the map's data file; the land layer cache lies in its folder. Empty until set.
const char* MapGetDataPath();
// Set by the map load.
void MapSetDataPath(const char* path);
// True when the forced rebuild is on, when the cache or the source file is missing on disk, or
// when the source was modified in a later second than the cache (the same second is up to date).
bool MapCacheIsStale(const char* cachePath, const char* sourcePath);

// The path of a cache file in a folder: one backslash between them, whether the folder is given with
// its closing separator ("component\land\") or without it ("mission\m1"); the file alone for an
// empty or null folder.
std::string MapCacheFilePath(const char* folder, const char* file);

// What a map cache on disk was built from, kept in a small file of its own beside the cache (the
// cache's name + MAP_CACHE_STAMP_SUFFIX), so that every cache keeps its own format for whatever else
// reads it. A cache on disk is current only while its stamp equals the one its builder would write
// now: the same builder version and the same source. Sizes, times and hashes are compared for
// difference, never for order: a source dated back, a clock set back or a source replaced in the
// cache's own second all make another stamp. A cache without a stamp (written by an older program)
// is built again once, as is one whose stamp cannot be read.
inline constexpr const char* MAP_CACHE_STAMP_SUFFIX = ".stamp";
struct MapCacheStamp {
    u32_t builder = 0;                // the builder's version (MAP_CACHE_VERSION_*)
    std::int64_t holderSize = -1;     // what holds the map's data file (VFSFileHolder): its size,
    std::int64_t holderSeconds = -1;  // its modification time in whole seconds
    s32_t holderSlot = -1;            // and its archive slot (-1: a disk file)
    std::uint64_t sourceSize = 0;     // the map's data file's own bytes: their count
    std::uint64_t sourceHash = 0;     // and their hash (MapCacheHash), continued with the land's shape
                                      // (MapSetLandShapeHash) when the land script turns or mirrors it
    std::uint64_t inputHash = 0;      // the builder's further inputs hashed (the lightmap's light settings,
                                      // the layers' textures, alpha maps and tiling, the lit composite's
                                      // lightmap); 0: none
    bool operator==(const MapCacheStamp&) const = default;
};
// The builders' versions, carried by the program: one is raised whenever its builder makes other
// bytes from the same source, so that a run folder's caches of an older program are built again.
inline constexpr u32_t MAP_CACHE_VERSION_OCTREE = 1;       // "<land>.oct"
inline constexpr u32_t MAP_CACHE_VERSION_HEIGHTMAP = 1;    // "<land>_hmap.tga"
inline constexpr u32_t MAP_CACHE_VERSION_LIGHTMAP = 1;     // "lmap.dds"
inline constexpr u32_t MAP_CACHE_VERSION_OCCLUDERS = 1;    // "map.ocl"
inline constexpr u32_t MAP_CACHE_VERSION_LAND_LAYERS = 1;  // "<land>.lvi"
inline constexpr u32_t MAP_CACHE_VERSION_COMPOSITES = 1;   // "layers.dds" and "<land>_layers.dds"
// A 64-bit hash of the bytes (FNV-1a), continued from `hash` (start with MAP_CACHE_HASH_START).
inline constexpr std::uint64_t MAP_CACHE_HASH_START = 14695981039346656037ull;
std::uint64_t MapCacheHash(const void* bytes, size_t size, std::uint64_t hash = MAP_CACHE_HASH_START);
// The land script's "mirror" and "rotate" as the map load applied them to the land, hashed (0: the land
// as its data file has it). Every cache made from the land's faces is made from them as turned and
// mirrored, so the hash is part of every stamp's source; the map unload sets it back to 0.
void MapSetLandShapeHash(std::uint64_t hash);
std::uint64_t MapGetLandShapeHash();
// The stamp a builder of this version would write now for the map's data file (MapGetDataPath) and
// the further input. False when the data file is found nowhere: there is then nothing to judge a
// cache by.
bool MapCacheSourceStamp(u32_t builderVersion, std::uint64_t inputHash, MapCacheStamp* stamp);
// The stamp kept beside the cache; false when there is none or it cannot be read.
bool MapCacheReadStamp(const char* cachePath, MapCacheStamp* stamp);
// Writes the stamp beside the cache, field by field (little-endian); false when it cannot be written.
bool MapCacheWriteStamp(const char* cachePath, const MapCacheStamp& stamp);
// Removes the stamp beside the cache: done before a cache is written, so that a cache left half
// written has none.
void MapCacheForgetStamp(const char* cachePath);
// After a builder has written its cache: stamps it with what it was built from. Nothing is written
// when the data file is found nowhere. A stamp that cannot be written is reported
// (MapCacheReportUnwritten); false then.
bool MapCacheStampBuilt(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash = 0);
// Says that the cache could not be written, and so is built again at every start: once for each cache
// while the program runs, in the log on a line of its own (a line the log left open, as the mission
// load's "Initializing mission ..." before its "done", is ended first), else (no log could be made) on
// standard error.
void MapCacheReportUnwritten(const char* cachePath);
// Lets every cache be reported again (for tests).
void MapCacheForgetReports();
// True when the cache on disk was built from what the map's data file and the further input are now
// by a builder of this version (its stamp equals MapCacheSourceStamp), or when the data file is found
// nowhere. The forced rebuild plays no part.
bool MapDiskCacheIsCurrent(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash = 0);
// For a map cache that may be read from disk or, when no disk file has it, from the archives: false
// when a disk file has it and the rebuild is forced or it is not current (MapDiskCacheIsCurrent). A
// cache that lies only in the archives is shipped with its data and taken as it is.
bool MapDiskCacheMayLoad(const char* cachePath, u32_t builderVersion, std::uint64_t inputHash = 0);
// Loads the land lightmap from "lmap.dds" in lightmapFolder (MapCacheFilePath), or builds it and writes that file
// (map/land_maps/lightmap.h). A file on disk is built anew when it is not current
// (MapDiskCacheIsCurrent) for the map's data file and the light settings now (the sun's direction, the
// map's ambient and diffuse colours, the occlusion samples and radius, the smoothing, the side); the
// forced rebuild does not touch one that can be read. The mesh folder
// names no file of its own: the land's mesh is the map's data file.
void MapBuildLightmap(const char* lightmapFolder, const char* meshFolder);
// The lightmap texture; null without one.
IDirect3DTexture8* MapGetLightmapTexture();
// A hash of the lightmap's texels (MapCacheHash over level 0, row by row); 0 without a lightmap or
// when its texels cannot be read. What is lit by the lightmap is stamped with it.
std::uint64_t MapLightmapHash();
// The "var" value of land texture layer 0 to 31 as the map load read it (0 before any load, and
// for a text that is no number); 0 for any other number. Kept by the map load (map/terrain/map_load.cpp).
float MapGetLayerVar(int layer);

// The byte grids of the land's texture layers 1 to 31, read from their alpha map images
// (folder + alphaNames[i] + ".tga", from disk, else through the virtual file system), and the
// "veg_layer" grid of the folder. An empty name or an image that yields no grid leaves the layer
// without one; name 0 is not used. Grids held from an earlier load are freed first.
void MapLoadVegetationLayers(const char* folder, const EngineString* alphaNames);
// The grid of layer 0 to 31; null when it has none, for layer 0, and past 31.
MapGrid* MapGetVegetationLayerGrid(int layer);
// Puts the grid in as layer 1 to 31's, freeing the grid held before (null takes the layer's grid
// away). The caches own the grid from now on, as a loaded one; for any other layer it is freed at
// once. Tests use it in place of alpha map images.
void MapSetVegetationLayerGrid(int layer, MapGrid* grid);
// Frees the layer grids and the "veg_layer" grid (map unload).
void MapFreeGrids();
// The vegetation grid: no operation fills it, so it answers null; the map unload frees it when it is
// set.
MapGrid* MapGetVegetationGrid();
