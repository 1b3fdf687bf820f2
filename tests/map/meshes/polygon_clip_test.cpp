// The one prism clipper: polygons, quads and triangles with texture coordinates, and the overlay
// builder's map-vertex variant, each for both windings of the clip triangle and at small sizes; and
// the overlay layer's upright column over two land faces that meet at a fold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/meshes/map_face.h"
#include "map/meshes/polygon_clip.h"
#include "platform/d3dx8_math.h"

namespace {

using P = D3DXVECTOR3;

// The clip triangle: legs of 4 on x and z in the plane y = 0, wound either way, scaled.
void ClipTriangle(bool reversed, float scale, P* out)
{
    const P corners[3] = {P(0, 0, 0), P(4, 0, 0), P(0, 0, 4)};
    out[0] = corners[0] * scale;
    out[1] = corners[reversed ? 2 : 1] * scale;
    out[2] = corners[reversed ? 1 : 2] * scale;
}

float FanArea(const P* positions, int triangles)
{
    float area = 0.0f;
    for (int t = 0; t < triangles; ++t) {
        const P ab = positions[t * 3 + 1] - positions[t * 3], ac = positions[t * 3 + 2] - positions[t * 3];
        P cross;
        D3DXVec3Cross(&cross, &ab, &ac);
        area += 0.5f * D3DXVec3Length(&cross);
    }
    return area;
}

// Twice the area of the polygon seen from above (x, z), signed by its winding.
float AreaFromAbove(const MapVertex* corners, int count)
{
    float twice = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector3& a = corners[i].position;
        const Vector3& b = corners[(i + 1) % count].position;
        twice += a.x * b.z - b.x * a.z;
    }
    return twice;
}

std::string Text(const MapVertex& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g) uv (%.9g, %.9g)", double(v.position.x), double(v.position.y),
                  double(v.position.z), double(v.u), double(v.v));
    return text;
}

}  // namespace

TEST(PrismClipping, PolygonsAreCutAlikeWhateverTheWindingAndSize)
{
    struct Case {
        const char* what;
        P polygon[5];
        int count;
        int triangles;
        float area;  // at scale 1
    };
    const Case cases[] = {
        {"a quad inside", {P(0.5f, 1, 0.5f), P(1.5f, 1, 0.5f), P(1.5f, 1, 1.5f), P(0.5f, 1, 1.5f)}, 4, 2, 1.0f},
        {"a quad outside one plane", {P(-3, 0, 1), P(-1, 0, 1), P(-1, 0, 2), P(-3, 0, 2)}, 4, 0, 0.0f},
        {"a pentagon across an edge", {P(1, 0, 1), P(3, 0, 1), P(4, 0, 2), P(3, 0, 3), P(1, 0, 3)}, 5, 1, 2.0f},
        {"a quad with a corner on a plane", {P(0, 0, 1), P(1, 0, 1), P(1, 0, 2), P(0, 0, 2)}, 4, 2, 1.0f},
    };
    const D3DXVECTOR2 coords[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    for (float scale : {1.0f, 0.0025f}) {  // the small clip triangle has legs of 0.01
        for (bool reversed : {false, true}) {
            P triangle[3];
            ClipTriangle(reversed, scale, triangle);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (reversed ? ", reversed" : "") + " at " + std::to_string(scale));
                P polygon[5];
                for (int i = 0; i < c.count; ++i)
                    polygon[i] = c.polygon[i] * scale;
                P out[24];
                D3DXVECTOR2 outCoords[24];
                const int made = ClipPolygonToTrianglePrism(out, outCoords, triangle, polygon, coords, c.count);
                EXPECT_EQ(made, c.triangles);
                EXPECT_NEAR(FanArea(out, made) / (scale * scale), c.area, 1e-3f);
                if (c.count == 4 && c.triangles == 2) {  // wholly inside: the coordinates unchanged
                    EXPECT_FLOAT_EQ(outCoords[1].x, 1.0f);
                    EXPECT_FLOAT_EQ(outCoords[2].y, 1.0f);
                }
            }
        }
    }
}

TEST(PrismClipping, DegenerateAndGrazingClipTriangles)
{
    const D3DXVECTOR2 coords[3] = {{0, 0}, {1, 0}, {0, 1}};
    const P tri[3] = {P(1, 0, 1), P(2, 0, 1), P(1, 0, 2)};
    P out[12];
    D3DXVECTOR2 outCoords[12];
    // Collinear corners, large or tiny: nothing.
    const P line[3] = {P(0, 0, 0), P(5, 0, 5), P(10, 0, 10)};
    const P tinyLine[3] = {P(0, 0, 0), P(0.001f, 0, 0.001f), P(0.002f, 0, 0.002f)};
    EXPECT_EQ(ClipTriangleToTrianglePrism(out, outCoords, line, tri, coords), 0);
    EXPECT_EQ(ClipTriangleToTrianglePrism(out, outCoords, tinyLine, tri, coords), 0);
    // An edge of the input that grazes the clip triangle's edge x = 0 within the tolerance gives no
    // extra corner: the input comes back as it is.
    const P grazing[3] = {P(-1e-6f, 0, 1), P(2, 0, 1), P(1e-6f, 0, 2)};
    const P big[3] = {P(0, 0, 0), P(0, 0, 10), P(10, 0, 0)};
    EXPECT_EQ(ClipTriangleToTrianglePrism(out, outCoords, big, grazing, coords), 1);
    const P onPlane[4] = {P(0, 0, 1), P(1, 0, 1), P(1, 0, 2), P(0, 0, 2)};
    const D3DXVECTOR2 quadCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(ClipQuadToTrianglePrism(out, outCoords, big, onPlane, quadCoords), 2);
}

TEST(PrismClipping, MapVertexTrianglesKeepTheirCoordinates)
{
    for (float scale : {1.0f, 0.0025f}) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(scale) + (reversed ? ", reversed" : ""));
            P corners[3];
            ClipTriangle(reversed, scale, corners);
            MapVertex clip[3] = {};
            for (int c = 0; c < 3; ++c)
                clip[c].position = {corners[c].x, corners[c].y, corners[c].z};
            // A triangle across the long edge, u = x / scale, v = z / scale.
            MapVertex in[3] = {};
            const float xs[3] = {1, 5, 1}, zs[3] = {1, 1, 5};
            for (int c = 0; c < 3; ++c) {
                in[c].position = {xs[c] * scale, 2 * scale, zs[c] * scale};
                in[c].u = xs[c];
                in[c].v = zs[c];
            }
            MapVertex out[CLIP_TRIANGLE_MAX_VERTICES];
            const int count = ClipPositionsToTrianglePrism(out, clip, in);
            ASSERT_EQ(count, 3);  // the part below x + z = 4: a triangle (1,1) (3,1) (1,3)
            for (int k = 0; k < count; ++k) {
                EXPECT_NEAR(out[k].u, out[k].position.x / scale, 1e-3f);
                EXPECT_NEAR(out[k].v, out[k].position.z / scale, 1e-3f);
                EXPECT_LE(out[k].position.x + out[k].position.z, 4 * scale * 1.0001f);
            }
        }
    }
}

namespace {

std::string Text(const Vector3& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", double(p.x), double(p.y), double(p.z));
    return text;
}

// What is wrong with the two pieces an overlay triangle is cut into over two land faces that share
// the edge from a to b, each face's third corner on its own side of it (empty when nothing is): seen
// from above the pieces cover the whole overlay, neither overlapping the other nor leaving a gap, each
// stays over its own face, and the corners of each on the wall over the shared edge are the very same
// points (and texture coordinates) as the other's.
std::string PiecesFaults(const MapVertex (&faces)[2][3], const MapVertex (&overlay)[3], const Vector3& a,
                         const Vector3& b)
{
    // The distance from the shared edge's line seen from above, positive on the first face's side;
    // "on the wall" within a tolerance that grows with the coordinates' size, as their rounding does.
    const float ex = b.x - a.x, ez = b.z - a.z, length = std::sqrt(ex * ex + ez * ez);
    const auto across = [&](const Vector3& p) { return (ex * (p.z - a.z) - ez * (p.x - a.x)) / length; };
    float size = 1.0f;
    for (const Vector3& p : {a, b})
        size = std::max({size, std::fabs(p.x), std::fabs(p.z)});
    const float tolerance = 1e-5f * size;
    float thirdSide[2] = {};
    for (int f = 0; f < 2; ++f) {
        for (const MapVertex& corner : faces[f])
            thirdSide[f] += across(corner.position);  // the shared ends add (nearly) nothing
    }
    std::ostringstream faults;
    MapVertex pieces[2][CLIP_TRIANGLE_MAX_VERTICES];
    int counts[2];
    float covered = 0.0f;
    std::vector<MapVertex> onWall[2];
    for (int f = 0; f < 2; ++f) {
        counts[f] = ClipPositionsToTriangleColumn(pieces[f], faces[f], overlay);
        if (counts[f] < 3) {
            faults << "\n  face " << f << ": nothing of the overlay kept over it";
            return faults.str();
        }
        covered += std::fabs(AreaFromAbove(pieces[f], counts[f]));
        for (int k = 0; k < counts[f]; ++k) {
            const float side = across(pieces[f][k].position) * (thirdSide[f] > 0.0f ? 1.0f : -1.0f);
            if (side < -tolerance)
                faults << "\n  face " << f << ": corner " << Text(pieces[f][k]) << " stands over the other face";
            if (std::fabs(side) <= tolerance)
                onWall[f].push_back(pieces[f][k]);
        }
    }
    const float whole = std::fabs(AreaFromAbove(overlay, 3));
    if (std::fabs(covered - whole) > 1e-4f * whole)
        faults << "\n  the two pieces cover " << covered / 2 << " seen from above, the overlay " << whole / 2
               << " (more: they overlap; less: a gap between them)";
    for (int f = 0; f < 2; ++f) {
        if (onWall[f].size() != 2u)
            faults << "\n  the piece over face " << f << " has " << onWall[f].size() << " corners on the wall, not 2";
    }
    if (onWall[1].size() != 2u)
        return faults.str();
    for (const MapVertex& corner : onWall[0]) {
        const bool same = std::any_of(onWall[1].begin(), onWall[1].end(), [&](const MapVertex& other) {
            return corner.position.x == other.position.x && corner.position.y == other.position.y &&
                   corner.position.z == other.position.z && corner.u == other.u && corner.v == other.v;
        });
        if (!same)
            faults << "\n  the corner " << Text(corner)
                   << " on the wall over face 0 is not one of face 1's: " << Text(onWall[1][0]) << ", "
                   << Text(onWall[1][1]);
    }
    return faults.str();
}

}  // namespace

// Two land faces that share the edge from (0, 0, 0) to (4, 1, 4) and fold along it: one falls to
// (4, 0, 0), the other rises to (0, 3, 4). An overlay triangle laid across the fold, at the land or
// above it, is cut to the upright column over each face. Neighbouring faces of a land are wound alike,
// so they list the shared edge in opposite orders; those away from the origin are where the rounding
// of a side worked out from either end parts the two walls.
TEST(ColumnClipping, PiecesOverAFoldMeetExactlyOnTheSharedWall)
{
    struct Case {
        const char* what;
        bool reversed;   // the faces' corners listed the other way round
        bool alike;      // the rising face wound as the falling one: the shared edge listed from its far end
        int rotation;    // the overlay's corners started from this one
        float lift;      // the overlay's height over the land's
        Vector3 offset;  // where the fold lies
    };
    const Case cases[] = {
        {"at the land", false, false, 0, 0.0f, {}},
        {"half a unit above", false, false, 1, 0.5f, {}},
        {"ten units above", false, false, 2, 10.0f, {}},
        {"the faces wound the other way", true, false, 0, 0.5f, {}},
        {"the faces wound the other way, ten above", true, false, 2, 10.0f, {}},
        {"the faces wound alike, far out", false, true, 0, 0.5f, {317.3f, 12.5f, 411.9f}},
        {"the faces wound alike the other way, far out", true, true, 1, 2.0f, {203.7f, -3.25f, 96.1f}},
    };
    const Vector3 shared[2] = {{0, 0, 0}, {4, 1, 4}};
    const Vector3 falling = {4, 0, 0}, rising = {0, 3, 4};
    // The overlay: two corners over the rising face (x < z), one over the falling face (x > z).
    const float xs[3] = {0.5f, 3.5f, 3.0f}, zs[3] = {2.5f, 1.0f, 3.5f}, ys[3] = {1.6f, 0.4f, 2.7f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto at = [&](const Vector3& p) { return Vector3{p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z}; };
        MapVertex faces[2][3] = {};
        const Vector3 corners[2][3] = {{shared[0], shared[1], falling},
                                       {shared[c.alike ? 1 : 0], shared[c.alike ? 0 : 1], rising}};
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 3; ++k)
                faces[f][k].position = at(corners[f][c.reversed ? 2 - k : k]);
        }
        MapVertex overlay[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int from = (k + c.rotation) % 3;
            overlay[k].position = at({xs[from], ys[from] + c.lift, zs[from]});
            overlay[k].u = xs[from] / 4;
            overlay[k].v = zs[from] / 4;
        }
        EXPECT_EQ(PiecesFaults(faces, overlay, at(shared[0]), at(shared[1])), "");
    }
}

// Random folds of faces wound alike over a land of 450 units, each listed from any of its corners,
// with an overlay across the fold that lies within the two faces.
TEST(ColumnClipping, RandomFoldsWoundAlikeMeetExactly)
{
    std::mt19937 random(4123);
    // Uniform in [low, high), made from the generator's bits alone: the same draws on every library.
    const auto draw = [&](float low, float high) {
        return low + (high - low) * static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
    };
    const auto point = [&] { return Vector3{draw(0, 450), draw(0, 40), draw(0, 450)}; };
    const auto mix = [](const Vector3& p, float sp, const Vector3& q, float sq, const Vector3& r, float sr) {
        return Vector3{p.x * sp + q.x * sq + r.x * sr, p.y * sp + q.y * sq + r.y * sr, p.z * sp + q.z * sq + r.z * sr};
    };
    for (int fold = 0; fold < 400;) {
        const Vector3 a = point(), b = point(), falling = point(), rising = point();
        // Twice the area each third corner spans with the shared edge, seen from above; the folds kept
        // have faces wound alike that are not slivers and make a convex quad, so that the overlay lies
        // within them and meets no wall but the shared one.
        const auto spans = [&](const Vector3& p) { return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x); };
        const float ex = b.x - a.x, ez = b.z - a.z, edge = ex * ex + ez * ez;
        const float fallingSpan = spans(falling), risingSpan = -spans(rising);
        if (edge < 1.0f || fallingSpan < 0.1f * edge || risingSpan < 0.1f * edge)
            continue;
        // Where the line from the falling to the rising corner crosses the shared edge, from a to b.
        const auto cross = [](float x0, float z0, float x1, float z1) { return x0 * z1 - z0 * x1; };
        const float across = -cross(rising.x - falling.x, rising.z - falling.z, a.x - falling.x, a.z - falling.z) /
                             cross(rising.x - falling.x, rising.z - falling.z, ex, ez);
        if (!(across > 0.2f && across < 0.8f))
            continue;
        ++fold;
        const int start = static_cast<int>(random() % 3);
        const Vector3 corners[2][3] = {{a, b, falling}, {b, a, rising}};
        MapVertex faces[2][3] = {};
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 3; ++k)
                faces[f][k].position = corners[f][(k + start) % 3];
        }
        const float lift = draw(0, 10);
        const Vector3 spots[3] = {mix(a, 0.3f, b, 0.3f, falling, 0.4f), mix(a, 0.5f, b, 0.1f, rising, 0.4f),
                                  mix(a, 0.1f, b, 0.5f, rising, 0.4f)};
        MapVertex overlay[3] = {};
        for (int k = 0; k < 3; ++k) {
            overlay[k].position = {spots[k].x, spots[k].y + lift, spots[k].z};
            overlay[k].u = spots[k].x / 4;
            overlay[k].v = spots[k].z / 4;
        }
        const std::string faults = PiecesFaults(faces, overlay, a, b);
        ASSERT_EQ(faults, "") << "fold " << fold << " from corner " << start << ", the faces (" << Text(a) << ", "
                              << Text(b) << ", " << Text(falling) << ") and (" << Text(b) << ", " << Text(a) << ", "
                              << Text(rising) << ")";
    }
}
