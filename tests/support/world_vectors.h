// The small vector sums of the tests that measure how a body or a weapon is drawn: points and
// directions carried through a node's world matrix, the angle between two directions, the middle
// of a node's drawn mesh, and a vector as a failure message prints it.
#pragma once
#include <string>

#include "core/types.h"
#include "platform/d3dx8_math.h"

class GraphNode;

namespace world_vectors {

// The point carried through the matrix; a direction (`direction`) is only turned, not moved.
Vector3 Apply(const D3DXMATRIX& m, const Vector3& v, bool direction);

Vector3 Minus(const Vector3& a, const Vector3& b);

// The angle between the two directions, in degrees (0 to 180).
float Degrees(const Vector3& a, const Vector3& b);

// The middle of the box of the node's mesh in its current frame, in the world.
Vector3 MiddleOf(GraphNode* node);

// The point inside the box of the node's mesh in its current frame, grown by the margin.
bool InsideDrawn(GraphNode* node, const Vector3& point, float margin = 0.0f);

// "(x, y, z)".
std::string Text(const Vector3& v);

}  // namespace world_vectors
