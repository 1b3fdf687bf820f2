// The land's heightmap: a square byte grid of the land's height seen from above, cached as the
// TGA image "component\land\" + land name + "_hmap.tga".
#pragma once

struct MapGrid;

// Loads the heightmap of the land (from disk, else through the virtual file system), unless the
// debug switch "dbhm" is set; builds it by tracing the map straight down when there is none of side
// "mihmapsize", and writes it. A heightmap that cannot be written is kept all the same, laid out
// as reading the file back would give it. Any earlier heightmap is freed first.
void MapBuildHeightmap(const char* landName);
// The heightmap grid; null without one. Grid row j holds the samples at z = -halfZ + j x stepZ,
// column c the one at x = -halfX + (c + 1) x stepX (the box's half sizes and steps of side "mihmapsize").
MapGrid* MapGetHeightmap();
// The heightmap's value (0.5 to 255.5, the middle of the truncated bytes) under (x, z) of a map box sizeX by sizeZ
// centred on the origin, the point taken into the box as the world repeats: read where the builder
// lays its samples (above) and blended between the four round the point, the grid repeating as the
// world does: across the box's -x and +z edges the blend takes the opposite edge's samples. -1
// without a grid or a box size, or for a point too far out to place (or not a number).
float MapHeightmapValue(const MapGrid* grid, float sizeX, float sizeZ, float x, float z);
// Frees the heightmap (map unload).
void MapFreeHeightmap();
