/*
 * Carries points and directions through D3DX matrices and builds the node measures on that.
 * MiddleOf takes the node's frame box from local to world coordinates. InsideDrawn takes the world
 * point back into the node's local frame through the inverse matrix, so the test against the box
 * stays axis-aligned. Both read the box in the order min x, y, z then max x, y, z.
 */
#include "support/world_vectors.h"

#include <cmath>

#include "world/nodes/graph_node.h"

namespace world_vectors {

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

Vector3 Apply(const D3DXMATRIX& m, const Vector3& v, bool direction)
{
    const D3DXVECTOR3 in(v.x, v.y, v.z);
    D3DXVECTOR3 out;
    if (direction)
        D3DXVec3TransformNormal(&out, &in, &m);
    else
        D3DXVec3TransformCoord(&out, &in, &m);
    return {out.x, out.y, out.z};
}

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Degrees(const Vector3& a, const Vector3& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const float lengths = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    // Rounding can put the cosine a hair past 1 for parallel vectors, and acos would then give
    // NaN; clamping keeps the result in 0 to 180.
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot / lengths))) * 180.0f / kPi;
}

Vector3 MiddleOf(GraphNode* node)
{
    float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    node->GetFrameBounds(box);
    D3DXMATRIX world;
    node->UpdateTransform(&world);
    return Apply(world, {(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f}, false);
}

bool InsideDrawn(GraphNode* node, const Vector3& point, float margin)
{
    float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    node->GetFrameBounds(box);
    D3DXMATRIX world, inverse;
    node->UpdateTransform(&world);
    // The inverse undoes the world matrix, so a world point is measured against the box in the
    // mesh's own coordinates.
    D3DXMatrixInverse(&inverse, nullptr, &world);
    const Vector3 p = Apply(inverse, point, false);
    return p.x >= box[0] - margin && p.x <= box[3] + margin && p.y >= box[1] - margin && p.y <= box[4] + margin &&
           p.z >= box[2] - margin && p.z <= box[5] + margin;
}

std::string Text(const Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace world_vectors
