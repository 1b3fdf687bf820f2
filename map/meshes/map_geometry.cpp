// The land-wide transform ("mirror", "rotate"), the map bounds, the map texture coordinates and the
// hand-over of the map meshes to the object grid.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/byte_io.h"
#include "core/files/script_file.h"
#include "core/strings/finite_number.h"
#include "map/meshes/collision_mesh.h"
#include "map/meshes/map_mesh.h"
#include "map/meshes/map_mesh_reader.h"
#include "map/terrain/map_caches.h"
#include "map/terrain/map_state.h"
#include "map/trace/map_trace.h"
#include "map/octree/object_grid.h"
#include "platform/d3dx8_math.h"

namespace {

float ParseFloat(const char* text)
{
    return FiniteFloatOrZero(text);
}

// Both transform commands read each of their words through this helper, so "mirror" and "rotate"
// share one rule for turning script text into a number.
void TransformVertex(MapVertex& vertex, const D3DXMATRIX& position, const D3DXMATRIX& normal)
{
    // The position goes through the full matrix, translation included. The normal uses the normal
    // matrix, which drops translation, and is then made unit length again, because a mirror scale
    // such as 2 on x would otherwise leave it longer than 1.
    D3DXVECTOR3 p(vertex.position.x, vertex.position.y, vertex.position.z);
    D3DXVec3TransformCoord(&p, &p, &position);
    vertex.position = {p.x, p.y, p.z};
    D3DXVECTOR3 n(vertex.normal.x, vertex.normal.y, vertex.normal.z);
    D3DXVec3TransformNormal(&n, &n, &normal);
    D3DXVec3Normalize(&n, &n);
    vertex.normal = {n.x, n.y, n.z};
}

// The box of a collision mesh after the transform: all 8 corners, so that a turn by an angle that
// is not a multiple of 90 degrees still leaves every vertex inside.
void TransformBox(CollisionMesh& mesh, const D3DXMATRIX& position)
{
    // Corner bits 4, 2 and 1 pick the high x, y and z: corner 5 (binary 101) is (high.x, low.y,
    // high.z). The ±1e30 starts let the first corner set both ends.
    const Vector3 low = mesh.boxMin, high = mesh.boxMax;
    Vector3 newLow = {1e30f, 1e30f, 1e30f}, newHigh = {-1e30f, -1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner) {
        D3DXVECTOR3 p((corner & 4) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 1) ? high.z : low.z);
        D3DXVec3TransformCoord(&p, &p, &position);
        newLow = {std::fmin(newLow.x, p.x), std::fmin(newLow.y, p.y), std::fmin(newLow.z, p.z)};
        newHigh = {std::fmax(newHigh.x, p.x), std::fmax(newHigh.y, p.y), std::fmax(newHigh.z, p.z)};
    }
    mesh.boxMin = newLow;
    mesh.boxMax = newHigh;
}

}  // namespace

// With no section, or with a command missing, the scale stays 1 and the angle stays 0. "mirror"
// words 1 to 3 are the x, y and z scales; "rotate" word 1 is degrees.
void MapGeometryApplyTransform(const ScriptSection* landSection)
{
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float degrees = 0.0f;
    const ScriptCommand* mirror = landSection ? landSection->FindCommand("mirror") : nullptr;
    const ScriptCommand* rotate = landSection ? landSection->FindCommand("rotate") : nullptr;
    if (mirror) {
        for (int i = 0; i < 3; ++i)
            scale[i] = ParseFloat(mirror->Word(i + 1));
    }
    if (rotate)
        degrees = ParseFloat(rotate->Word(1));
    MapGeometryApplyTransformValues(mirror != nullptr, scale, rotate != nullptr, degrees);
}

void MapGeometryApplyTransformValues(bool mirrored, const float* scale, bool rotated, float degrees)
{
    // scale is read only when mirrored is true, so a caller may pass null when there is no mirror.
    // The angle is in radians: 90 degrees becomes about 1.5708.
    const float mx = mirrored ? scale[0] : 1.0f, my = mirrored ? scale[1] : 1.0f, mz = mirrored ? scale[2] : 1.0f;
    const float angle = rotated ? degrees * 0.017453292f : 0.0f;
    D3DXMATRIX texture;
    D3DXMatrixIdentity(&texture);
    const bool transformed = mirrored || rotated;
    // Every cache made from the land's faces is made from them as turned and mirrored here.
    std::uint64_t shape = 0;
    // The four values, 16 bytes, are hashed into the land shape. Untransformed land keeps shape 0.
    if (transformed) {
        u8_t bytes[4 * 4];
        ByteBufferWriter out(bytes, sizeof bytes);
        for (const float value : {mx, my, mz, angle})
            out.WriteF32(value);
        shape = MapCacheHash(bytes, out.Position());
    }
    MapSetLandShapeHash(shape);
    if (transformed) {
        float minY = 1e30f, maxY = -1e30f;
        for (u32_t i = 0; i < g_map.landVertexCount; ++i) {
            minY = std::fmin(minY, g_map.landVertices[i].position.y);
            maxY = std::fmax(maxY, g_map.landVertices[i].position.y);
        }
        D3DXMATRIX down, scaling, up, turn, position, normal, temp;
        // Positions are moved so the land's vertical middle sits at y 0, then scaled, lifted by
        // half the scaled height, and turned about y. With my 1 and heights 20..120, this gives
        // 0..100.
        D3DXMatrixTranslation(&down, 0.0f, (maxY + minY) * -0.5f, 0.0f);
        D3DXMatrixScaling(&scaling, mx, my, mz);
        D3DXMatrixTranslation(&up, 0.0f, (maxY - minY) * my * 0.5f, 0.0f);
        D3DXMatrixRotationY(&turn, angle);
        D3DXMatrixMultiply(&temp, &down, &scaling);
        D3DXMatrixMultiply(&temp, &temp, &up);
        D3DXMatrixMultiply(&position, &temp, &turn);
        // The y scale here is |my|, so a vertical mirror does not reverse the sign of the normals'
        // y.
        D3DXMatrixScaling(&scaling, mx, std::fabs(my), mz);
        D3DXMatrixMultiply(&normal, &scaling, &turn);
        // The texture matrix takes only the signs of the x and z mirror plus the turn, so map
        // textures flip and rotate but never stretch.
        D3DXMatrixScaling(&scaling, mx < 0.0f ? -1.0f : 1.0f, 1.0f, mz < 0.0f ? -1.0f : 1.0f);
        D3DXMatrixMultiply(&texture, &scaling, &turn);
        for (u32_t i = 0; i < g_map.landVertexCount; ++i)
            TransformVertex(g_map.landVertices[i], position, normal);
        // Collision meshes get the same transform as the land. The box is rebuilt from its old
        // corners, and meshes without collision are skipped.
        for (u32_t m = 0; m < g_map.meshCount; ++m) {
            CollisionMesh* mesh = g_map.meshes[m]->collision;
            if (!mesh)
                continue;
            TransformBox(*mesh, position);
            for (u32_t i = 0; i < mesh->vertexCount; ++i)
                TransformVertex(mesh->vertices[i], position, normal);
        }
    }
    // The texture matrix is stored even without a transform, in which case it is the identity.
    std::memcpy(g_map.textureMatrix, &texture, sizeof g_map.textureMatrix);
    // The order matters: bounds come from the moved vertices, and UVs come from those bounds
    // before being turned about the map centre below.
    MapComputeBounds();
    MapMatchEdgeNormals();
    MapGeometryComputeUV();
    if (transformed) {
        for (u32_t i = 0; i < g_map.landVertexCount; ++i) {
            MapVertex& v = g_map.landVertices[i];
            // UVs are turned about (0.5, 0.5). With a negative x mirror, u 0.8 gives p.x 0.3,
            // which becomes -0.3, so u ends at 0.2.
            D3DXVECTOR3 p(v.u - 0.5f, 0.0f, v.v - 0.5f);
            D3DXVec3TransformCoord(&p, &p, &texture);
            v.u = p.x + 0.5f;
            v.v = p.z + 0.5f;
        }
    }
}

void MapComputeBounds()
{
    Vector3 low = {1e20f, 1e20f, 1e20f}, high = {-1e20f, -1e20f, -1e20f};
    for (u32_t i = 0; i < g_map.landVertexCount; ++i) {
        const Vector3& p = g_map.landVertices[i].position;
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    // A land less than 10 high is given 10 of height: all y at 5 gives bounds 5..15.
    if (high.y - low.y < 10.0f)
        high.y = low.y + 10.0f;
    g_map.bounds[0] = low;
    g_map.bounds[1] = high;
    g_map.inverseExtentX = 1.0f / (high.x - low.x);
    g_map.inverseExtentZ = 1.0f / (high.z - low.z);
}

void MapWorldToUV(float* uv, const float* position)
{
    // u rises with x from 0 at the low bound. v runs the other way, from 1 at the low z bound to 0
    // at the high one. With bounds x 0..200, x = 50 gives u 0.25.
    uv[0] = (position[0] - g_map.bounds[0].x) * g_map.inverseExtentX;
    uv[1] = 1.0f - (position[2] - g_map.bounds[0].z) * g_map.inverseExtentZ;
}

void MapGeometryComputeUV()
{
    for (u32_t i = 0; i < g_map.landVertexCount; ++i) {
        MapVertex& v = g_map.landVertices[i];
        float uv[2];
        MapWorldToUV(uv, &v.position.x);
        v.u = uv[0];
        v.v = uv[1];
    }
}

void MapMeshesLinkToGrid()
{
    for (u32_t m = 0; m < g_map.meshCount; ++m) {
        MapMesh* mesh = g_map.meshes[m];
        // An entry is created only once. Unlinking before relinking lets a second call move the
        // mesh instead of linking it twice, and meshes without collision stay unlinked.
        if (!mesh->gridEntry)
            mesh->gridEntry = ObjectGridEntryCreate(OBJECT_GRID_MAP_MESH, mesh);
        ObjectGridUnlink(mesh->gridEntry);
        if (!mesh->collision)
            continue;
        const float box[6] = {mesh->collision->boxMin.x, mesh->collision->boxMin.y, mesh->collision->boxMin.z,
                              mesh->collision->boxMax.x, mesh->collision->boxMax.y, mesh->collision->boxMax.z};
        ObjectGridLink(mesh->gridEntry, box);
    }
}
