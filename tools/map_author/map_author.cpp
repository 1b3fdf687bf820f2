#include "tools/map_author/map_author.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files/byte_io.h"
#include "core/files/uff_file.h"

namespace fs = std::filesystem;

namespace {

std::uint32_t NextRandom(std::uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

void Normalise(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

float Coordinate(const MapAuthorPlan& plan, int index)
{
    return -plan.size / 2 + plan.size * static_cast<float>(index) / static_cast<float>(plan.grid - 1);
}

std::string VertexBytes(const std::vector<MapAuthorVertex>& vertices)
{
    std::string bytes(vertices.size() * 32, '\0');
    ByteBufferWriter out(bytes.data(), bytes.size());
    for (const MapAuthorVertex& v : vertices) {
        for (float value :
             {v.position[0], v.position[1], v.position[2], v.uv[0], v.uv[1], v.normal[0], v.normal[1], v.normal[2]})
            out.WriteF32(value);
    }
    return bytes;
}

std::string FaceBytes(const std::vector<std::array<std::uint16_t, 3>>& faces)
{
    std::string bytes(faces.size() * 6, '\0');
    ByteBufferWriter out(bytes.data(), bytes.size());
    for (const auto& face : faces) {
        for (std::uint16_t index : face)
            out.WriteU16(index);
    }
    return bytes;
}

void WriteEntry(UffWriter& writer, const char* name, s32_t parent, const std::string& data)
{
    writer.BeginEntry(name, parent);
    writer.Write(data.data(), static_cast<u32_t>(data.size()));
    writer.EndEntry();
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error)
{
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The land section in the script text, replacing an earlier section of the same land.
std::string WithLandSection(std::string script, const MapAuthorPlan& plan)
{
    const std::string open = "<" + plan.land + ">", close = "</" + plan.land + ">";
    const size_t begin = script.find(open);
    if (begin != std::string::npos) {
        const size_t end = script.find(close, begin);
        if (end != std::string::npos) {
            // The line break after the section goes with it, so that rewriting adds no empty lines.
            size_t stop = end + close.size();
            if (stop < script.size() && script[stop] == '\n')
                ++stop;
            script.erase(begin, stop - begin);
        }
    }
    std::ostringstream section;
    section << open << "\n    mesh " << plan.land << ";\n";
    if (!plan.mirror.empty())
        section << "    mirror " << plan.mirror << ";\n";
    if (!plan.rotate.empty())
        section << "    rotate " << plan.rotate << ";\n";
    if (plan.water)
        section << "    water0 " << plan.land << "_water water " << plan.waterHeight << " 0;\n";
    if (!plan.layers.empty()) {
        section << "    <layer>\n";
        for (const MapAuthorLayer& layer : plan.layers)
            section << "        " << layer.texture << " " << layer.alpha << " " << layer.var << ";\n";
        section << "    </layer>\n";
    }
    for (const MapAuthorVegetation& veg : plan.vegetation)
        section << "    sveg" << veg.slot << " " << veg.map << " " << veg.rest << ";\n";
    for (const std::string& line : plan.landLines)
        section << "    " << line << ";\n";
    section << close << "\n";
    if (!script.empty() && script.back() != '\n')
        script += '\n';
    return script + section.str();
}

// A 32-bit uncompressed TGA of n x n pixels over the land whose alpha is `on` (255 by default) where
// the land height at the pixel's centre passes the test, 0 elsewhere; red, green and blue all grey.
// Every reader of the land's masks (the land's layers, the water, the plants' fill) takes file row r
// as grid row n - 1 - r and lays grid row n - 1 - k over the k-th band of z from min z: file row r is
// the band r, the south row first.
template <class Test>
std::string LandMask(const MapAuthorPlan& plan, int n, std::uint8_t grey, Test passes, int on = 0xFF)
{
    std::string bytes(18 + static_cast<size_t>(n) * n * 4, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(n & 0xFF);
    bytes[13] = static_cast<char>(n >> 8);
    bytes[14] = static_cast<char>(n & 0xFF);
    bytes[15] = static_cast<char>(n >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const float x = -plan.size / 2 + plan.size * (static_cast<float>(column) + 0.5f) / static_cast<float>(n);
            const float z = -plan.size / 2 + plan.size * (static_cast<float>(row) + 0.5f) / static_cast<float>(n);
            char* pixel = &bytes[18 + (static_cast<size_t>(row) * n + column) * 4];
            pixel[0] = pixel[1] = pixel[2] = static_cast<char>(grey);
            pixel[3] = static_cast<char>(passes(MapAuthorLandHeight(plan, x, z)) ? on : 0x00);
        }
    }
    return bytes;
}

// A land triangle as the land mesh cuts it: (x, z) corners and their heights.
struct LandTriangle {
    float x[3], z[3], h[3];
};

// Triangle 2k of cell k is (a, c, d), 2k + 1 is (a, d, b), with a (i, j), b (i + 1, j), c (i, j + 1)
// and d (i + 1, j + 1): the cut runs from a to d, as MapAuthorLandHeight reads it.
LandTriangle LandTriangleAt(const MapAuthorPlan& plan, int index)
{
    const int cells = plan.grid - 1;
    const int cell = index / 2, i = cell % cells, j = cell / cells;
    const int corners[2][3][2] = {{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 1}, {1, 0}}};
    LandTriangle t{};
    for (int k = 0; k < 3; ++k) {
        const int ci = i + corners[index % 2][k][0], cj = j + corners[index % 2][k][1];
        t.x[k] = Coordinate(plan, ci);
        t.z[k] = Coordinate(plan, cj);
        t.h[k] = plan.heights[static_cast<size_t>(cj) * plan.grid + ci];
    }
    return t;
}

// The triangles that share an edge with the given one, each with the edge's two corners (indices
// into the grid's vertices); -1 where the edge is the land's border.
struct LandNeighbour {
    int triangle;
    int a, b;
};

void LandNeighbours(const MapAuthorPlan& plan, int index, LandNeighbour* out)
{
    const int n = plan.grid, cells = n - 1;
    const int cell = index / 2, i = cell % cells, j = cell / cells;
    auto vertex = [n](int vi, int vj) { return vj * n + vi; };
    auto triangle = [cells](int ci, int cj, int half) {
        return ci < 0 || cj < 0 || ci >= cells || cj >= cells ? -1 : (cj * cells + ci) * 2 + half;
    };
    if (index % 2 == 0) {  // (a, c, d): the diagonal, the top edge, the left edge
        out[0] = {index + 1, vertex(i, j), vertex(i + 1, j + 1)};
        out[1] = {triangle(i, j + 1, 1), vertex(i, j + 1), vertex(i + 1, j + 1)};
        out[2] = {triangle(i - 1, j, 1), vertex(i, j), vertex(i, j + 1)};
    } else {  // (a, d, b): the diagonal, the bottom edge, the right edge
        out[0] = {index - 1, vertex(i, j), vertex(i + 1, j + 1)};
        out[1] = {triangle(i, j - 1, 0), vertex(i, j), vertex(i + 1, j)};
        out[2] = {triangle(i + 1, j, 0), vertex(i + 1, j), vertex(i + 1, j + 1)};
    }
}

// The part of the triangle whose land lies below the height, as an (x, z) polygon (at most 4 corners).
int PartBelow(const LandTriangle& t, float height, float (*out)[2])
{
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        const bool in = t.h[k] < height, nextIn = t.h[next] < height;
        if (in) {
            out[count][0] = t.x[k];
            out[count][1] = t.z[k];
            ++count;
        }
        if (in != nextIn) {
            const float s = (height - t.h[k]) / (t.h[next] - t.h[k]);
            out[count][0] = t.x[k] + s * (t.x[next] - t.x[k]);
            out[count][1] = t.z[k] + s * (t.z[next] - t.z[k]);
            ++count;
        }
    }
    return count;
}

// Whether a convex polygon overlaps the open rectangle [x0, x1] x [z0, z1] with some area: the
// polygon is clipped to each of the rectangle's four sides in turn.
bool OverlapsRectangle(const float (*polygon)[2], int count, float x0, float z0, float x1, float z1)
{
    std::vector<std::array<float, 2>> points, next;
    for (int k = 0; k < count; ++k)
        points.push_back({polygon[k][0], polygon[k][1]});
    const struct {
        int axis;
        float limit, sign;
    } sides[4] = {{0, x0, 1.0f}, {0, x1, -1.0f}, {1, z0, 1.0f}, {1, z1, -1.0f}};
    for (const auto& side : sides) {
        next.clear();
        for (size_t k = 0; k < points.size(); ++k) {
            const auto& p = points[k];
            const auto& q = points[(k + 1) % points.size()];
            const float dp = (p[side.axis] - side.limit) * side.sign, dq = (q[side.axis] - side.limit) * side.sign;
            if (dp >= 0.0f)
                next.push_back(p);
            if ((dp >= 0.0f) != (dq >= 0.0f)) {
                const float s = dp / (dp - dq);
                next.push_back({p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1])});
            }
        }
        points.swap(next);
        if (points.size() < 3)
            return false;
    }
    float area = 0.0f;
    for (size_t k = 0; k < points.size(); ++k) {
        const auto& p = points[k];
        const auto& q = points[(k + 1) % points.size()];
        area += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(area) / 2 > 1e-6f;
}

// The water's cells: waterMaskSize x waterMaskSize over the land, row k the k-th band of z from min z,
// set over every cell where some of the water's land lies below the water, so that the flat water
// surface meets the land along the shore and never ends at a cell's edge over land below it. The
// water's land is all the land below the water height or, with a point, only the hollow round the
// point: the land below the height that is reached from the point without climbing out.
bool WaterCells(const MapAuthorPlan& plan, std::vector<char>& on, std::string& error)
{
    const int cells = plan.grid - 1, triangles = cells * cells * 2;
    std::vector<char> wet(static_cast<size_t>(triangles), 0);
    auto below = [&plan](int vertex) { return plan.heights[static_cast<size_t>(vertex)] < plan.waterHeight; };
    if (!plan.waterAtPoint) {
        for (int t = 0; t < triangles; ++t) {
            const LandTriangle triangle = LandTriangleAt(plan, t);
            wet[static_cast<size_t>(t)] = *std::min_element(triangle.h, triangle.h + 3) < plan.waterHeight;
        }
    } else {
        const float cell = plan.size / static_cast<float>(cells);
        const int i = std::clamp(static_cast<int>((plan.waterPoint[0] + plan.size / 2) / cell), 0, cells - 1);
        const int j = std::clamp(static_cast<int>((plan.waterPoint[1] + plan.size / 2) / cell), 0, cells - 1);
        const float s = (plan.waterPoint[0] + plan.size / 2) / cell - static_cast<float>(i);
        const float t = (plan.waterPoint[1] + plan.size / 2) / cell - static_cast<float>(j);
        const int start = (j * cells + i) * 2 + (t >= s ? 0 : 1);
        if (MapAuthorLandHeight(plan, plan.waterPoint[0], plan.waterPoint[1]) >= plan.waterHeight) {
            error = "the water's point " + std::to_string(plan.waterPoint[0]) + " " +
                    std::to_string(plan.waterPoint[1]) + " lies above the water";
            return false;
        }
        // Two triangles hold one water when the edge between them dips below it.
        std::vector<int> open{start};
        wet[static_cast<size_t>(start)] = 1;
        while (!open.empty()) {
            const int at = open.back();
            open.pop_back();
            LandNeighbour neighbours[3];
            LandNeighbours(plan, at, neighbours);
            for (const LandNeighbour& n : neighbours) {
                if (n.triangle < 0 || wet[static_cast<size_t>(n.triangle)] || (!below(n.a) && !below(n.b)))
                    continue;
                wet[static_cast<size_t>(n.triangle)] = 1;
                open.push_back(n.triangle);
            }
        }
    }
    const int n = plan.waterMaskSize;
    const float side = plan.size / static_cast<float>(n);
    on.assign(static_cast<size_t>(n) * n, 0);
    for (int t = 0; t < triangles; ++t) {
        if (!wet[static_cast<size_t>(t)])
            continue;
        const LandTriangle triangle = LandTriangleAt(plan, t);
        float part[4][2];
        const int count = PartBelow(triangle, plan.waterHeight, part);
        if (count < 3)
            continue;
        float low[2] = {part[0][0], part[0][1]}, high[2] = {part[0][0], part[0][1]};
        for (int k = 1; k < count; ++k) {
            for (int a = 0; a < 2; ++a) {
                low[a] = std::min(low[a], part[k][a]);
                high[a] = std::max(high[a], part[k][a]);
            }
        }
        auto index = [&](float v) { return std::clamp(static_cast<int>((v + plan.size / 2) / side), 0, n - 1); };
        for (int row = index(low[1]); row <= index(high[1]); ++row) {
            for (int column = index(low[0]); column <= index(high[0]); ++column) {
                const float x0 = -plan.size / 2 + side * static_cast<float>(column);
                const float z0 = -plan.size / 2 + side * static_cast<float>(row);
                if (!on[static_cast<size_t>(row) * n + column] &&
                    OverlapsRectangle(part, count, x0, z0, x0 + side, z0 + side))
                    on[static_cast<size_t>(row) * n + column] = 1;
            }
        }
    }
    return true;
}

// The water mask: 255 over the water's cells. File row r is the band r of z from min z, as LandMask
// lays it.
bool WaterMask(const MapAuthorPlan& plan, std::string& mask, std::string& error)
{
    std::vector<char> on;
    if (!WaterCells(plan, on, error))
        return false;
    const int n = plan.waterMaskSize;
    mask = LandMask(plan, n, 0x40, [](float) { return false; });
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column)
            mask[18 + (static_cast<size_t>(row) * n + column) * 4 + 3] =
                static_cast<char>(on[static_cast<size_t>(row) * n + column] ? 0xFF : 0x00);
    }
    return true;
}

// A layer's alpha map: 255 where the land is at or above the layer's height (everywhere without one).
// Its colour is white: the layer pass multiplies the layer's texture by the alpha map's colour.
std::string LayerMask(const MapAuthorPlan& plan, const MapAuthorLayer& layer)
{
    return LandMask(plan, plan.waterMaskSize, 0xFF,
                    [&layer](float height) { return !layer.above || height >= layer.height; });
}

// A vegetation density map: the density where the land height lies between low and high.
std::string VegetationMask(const MapAuthorPlan& plan, const MapAuthorVegetation& veg)
{
    return LandMask(
        plan, plan.waterMaskSize, 0x40, [&veg](float height) { return height >= veg.low && height <= veg.high; },
        veg.density);
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// One cross-section of a road: its points across from the first side to the second (x, y, z), one
// more than the road has lanes, and v, the distance along the road in road widths.
struct RoadSection {
    std::vector<std::array<float, 3>> points;
    float v = 0.0f;
};

// How far the road between two cross-sections (the two triangles a lane draws from them, in every
// lane) stands above the land, sampled at most every half unit: the least and the most. False when a
// lane folds over itself seen from above.
bool RoadStripClearance(const MapAuthorPlan& plan, const RoadSection& p, const RoadSection& q, float& low, float& high)
{
    low = 1e30f;
    high = -1e30f;
    for (size_t lane = 0; lane + 1 < p.points.size(); ++lane) {
        // The faces the reader makes of two cross-sections: (a0, b0, a1) and (b1, a1, b0).
        const float* faces[2][3] = {{p.points[lane].data(), p.points[lane + 1].data(), q.points[lane].data()},
                                    {q.points[lane + 1].data(), q.points[lane].data(), p.points[lane + 1].data()}};
        float turn[2];
        for (int f = 0; f < 2; ++f) {
            const float* o = faces[f][0];
            const float* e1 = faces[f][1];
            const float* e2 = faces[f][2];
            turn[f] = (e1[0] - o[0]) * (e2[2] - o[2]) - (e1[2] - o[2]) * (e2[0] - o[0]);
        }
        if (!(turn[0] * turn[1] > 0.0f))
            return false;
        for (const auto& face : faces) {
            const float* o = face[0];
            float e[2][3];
            int steps[2];
            for (int k = 0; k < 2; ++k) {
                for (int c = 0; c < 3; ++c)
                    e[k][c] = face[k + 1][c] - o[c];
                steps[k] = std::max(1, static_cast<int>(std::ceil(std::hypot(e[k][0], e[k][2]) / 0.5f)));
            }
            for (int i = 0; i <= steps[0]; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(steps[0]);
                for (int j = 0; j <= steps[1]; ++j) {
                    const float t = static_cast<float>(j) / static_cast<float>(steps[1]);
                    if (s + t > 1.0f + 1e-6f)
                        break;
                    const float x = o[0] + s * e[0][0] + t * e[1][0], z = o[2] + s * e[0][2] + t * e[1][2];
                    const float above = o[1] + s * e[0][1] + t * e[1][1] - MapAuthorLandHeight(plan, x, z);
                    low = std::min(low, above);
                    high = std::max(high, above);
                }
            }
        }
    }
    return true;
}

// A cross-section from a to b (x, z) in lanes of equal width: each point at the road's lift above the
// land, raised where the land bulges between two points so that no lane dips into it.
RoadSection RoadSectionOnLand(const MapAuthorPlan& plan, const MapAuthorRoad& road, float ax, float az, float bx,
                              float bz, int lanes, float v)
{
    RoadSection section;
    section.v = v;
    auto at = [&](float t) { return std::array<float, 3>{ax + t * (bx - ax), 0.0f, az + t * (bz - az)}; };
    for (int i = 0; i <= lanes; ++i) {
        auto point = at(static_cast<float>(i) / static_cast<float>(lanes));
        point[1] = MapAuthorLandHeight(plan, point[0], point[2]) + road.lift;
        section.points.push_back(point);
    }
    const int steps = std::max(2, static_cast<int>(std::ceil(std::hypot(bx - ax, bz - az) / lanes / 0.25f)));
    std::vector<float> sink(static_cast<size_t>(lanes), 0.0f);
    for (int lane = 0; lane < lanes; ++lane) {
        for (int i = 1; i < steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            const auto p = at((static_cast<float>(lane) + f) / static_cast<float>(lanes));
            const float y = section.points[static_cast<size_t>(lane)][1] * (1 - f) +
                            section.points[static_cast<size_t>(lane) + 1][1] * f;
            sink[static_cast<size_t>(lane)] =
                std::max(sink[static_cast<size_t>(lane)], MapAuthorLandHeight(plan, p[0], p[2]) + road.lift - y);
        }
    }
    for (int i = 0; i <= lanes; ++i)
        section.points[static_cast<size_t>(i)][1] +=
            std::max(i > 0 ? sink[static_cast<size_t>(i) - 1] : 0.0f, i < lanes ? sink[static_cast<size_t>(i)] : 0.0f);
    return section;
}

// The cross-sections a road may take: every half unit along its points, square to the way, and one
// at each bend along the bend's middle line, as wide as the road is on either side of it. None
// stands so near a bend that its inner end would pass the bend's.
std::vector<RoadSection> RoadCandidates(const MapAuthorPlan& plan, const MapAuthorRoad& road, int lanes,
                                        std::vector<bool>& bend)
{
    std::vector<std::array<float, 2>> points;
    for (const auto& point : road.points)
        if (points.empty() || point[0] != points.back()[0] || point[1] != points.back()[1])
            points.push_back(point);
    std::vector<RoadSection> sections;
    bend.clear();
    if (points.size() < 2)
        return sections;
    const size_t segments = points.size() - 1;
    std::vector<std::array<float, 3>> way(segments);  // direction x, z and length
    for (size_t i = 0; i < segments; ++i) {
        const float dx = points[i + 1][0] - points[i][0], dz = points[i + 1][1] - points[i][1];
        const float length = std::hypot(dx, dz);
        way[i] = {dx / length, dz / length, length};
    }
    const float half = road.width / 2;
    // A cross-section through (x, z) along the unit vector square to (dx, dz), across wide each side.
    auto add = [&](float x, float z, float dx, float dz, float across, float along, bool atBend) {
        sections.push_back(RoadSectionOnLand(plan, road, x - dz * across, z + dx * across, x + dz * across,
                                             z - dx * across, lanes, along / road.width));
        bend.push_back(atBend);
    };
    float along = 0.0f;
    for (size_t i = 0; i < segments; ++i) {
        // The room kept clear at either end: a bend's inner end lies half * tan(turn / 2) back.
        float clear[2] = {0.0f, 0.0f};
        for (int end = 0; end < 2; ++end) {
            if ((end == 0 && i == 0) || (end == 1 && i + 1 == segments))
                continue;
            const size_t other = end == 0 ? i - 1 : i + 1;
            const float cosTurn = std::clamp(way[i][0] * way[other][0] + way[i][1] * way[other][1], -1.0f, 1.0f);
            clear[end] = half * std::tan(std::acos(cosTurn) / 2) + 0.5f;
        }
        if (i == 0)
            add(points[0][0], points[0][1], way[0][0], way[0][1], half, 0.0f, true);
        for (float s = 0.5f; s < way[i][2]; s += 0.5f)
            if (s > clear[0] && s < way[i][2] - clear[1])
                add(points[i][0] + way[i][0] * s, points[i][1] + way[i][1] * s, way[i][0], way[i][1], half, along + s,
                    false);
        along += way[i][2];
        if (i + 1 == segments) {
            add(points[i + 1][0], points[i + 1][1], way[i][0], way[i][1], half, along, true);
        } else {
            float mx = way[i][0] + way[i + 1][0], mz = way[i][1] + way[i + 1][1];
            // A road that turns right back has no middle line: its cross-section stays square to the way in.
            const float m = std::hypot(mx, mz);
            mx = m > 1e-4f ? mx / m : way[i][0];
            mz = m > 1e-4f ? mz / m : way[i][1];
            // Wider along the middle line, so that the road keeps its width on both sides of the bend.
            const float across = half / std::max(0.1f, mx * way[i][0] + mz * way[i][1]);
            add(points[i + 1][0], points[i + 1][1], mx, mz, across, along, true);
        }
    }
    return sections;
}

// The cross-sections a road is written with, all lanes sharing them so that no seam opens between
// two lanes. The game draws each lane straight from one cross-section to the next and across from one
// point to the next without laying it on the land, so the road takes the fewest lanes with which the
// candidates half a unit apart stay between half the lift and the ceiling less half the lift above
// the land (the halves keep what lies between the samples within the bounds); of the candidates it
// keeps each bend's and, from each one kept, the farthest one to which the road stays so.
std::vector<RoadSection> RoadSections(const MapAuthorPlan& plan, const MapAuthorRoad& road, bool* fitted = nullptr)
{
    auto fits = [&](const RoadSection& p, const RoadSection& q) {
        float low = 0.0f, high = 0.0f;
        return RoadStripClearance(plan, p, q, low, high) && low >= road.lift / 2 &&
               high <= road.ceiling - road.lift / 2;
    };
    std::vector<bool> bend;
    std::vector<RoadSection> candidates;
    bool all = true;
    for (int lanes : {1, 2, 3, 4, 6, 8, 12}) {
        candidates = RoadCandidates(plan, road, lanes, bend);
        all = true;
        for (size_t i = 0; all && i + 1 < candidates.size(); ++i)
            all = fits(candidates[i], candidates[i + 1]);
        if (all)
            break;
    }
    if (fitted)
        *fitted = all;
    std::vector<RoadSection> kept;
    if (candidates.empty())
        return kept;
    kept.push_back(candidates[0]);
    size_t at = 0;
    while (at + 1 < candidates.size()) {
        size_t next = at + 1;
        for (size_t j = at + 2; j < candidates.size() && !bend[j - 1] && fits(candidates[at], candidates[j]); ++j)
            next = j;
        kept.push_back(candidates[next]);
        at = next;
    }
    return kept;
}

// "mission.rds" in its second form: each lane of each road a strip of cross-sections along its
// points, lying on the land, u across the road and v along it.
// A road that no lane count keeps within its bounds is written with the most lanes, and a warning
// names it.
std::string RoadFile(const MapAuthorPlan& plan, std::vector<std::string>* warnings)
{
    std::ostringstream out;
    out << "type DEFAULT\n";
    for (size_t number = 0; number < plan.roads.size(); ++number) {
        const MapAuthorRoad& road = plan.roads[number];
        bool fitted = true;
        const std::vector<RoadSection> sections = RoadSections(plan, road, &fitted);
        if (!fitted && warnings)
            warnings->push_back("road " + std::to_string(number + 1) + " (" + road.key +
                                ") fits no lane count: no number of lanes up to 12 keeps it between " +
                                Number(road.lift / 2) + " and " + Number(road.ceiling - road.lift / 2) +
                                " above the land; written with 12 lanes");
        const size_t lanes = sections.empty() ? 1 : sections[0].points.size() - 1;
        for (size_t lane = 0; lane < lanes; ++lane) {
            out << "road " << road.key << "\n";
            const std::string u0 = Number(static_cast<float>(lane) / static_cast<float>(lanes));
            const std::string u1 = Number(static_cast<float>(lane + 1) / static_cast<float>(lanes));
            for (const RoadSection& section : sections) {
                const auto& a = section.points[lane];
                const auto& b = section.points[lane + 1];
                out << "vert " << Number(a[0]) << " " << Number(a[1]) << " " << Number(a[2]) << " " << Number(section.v)
                    << " " << u0 << " " << Number(b[0]) << " " << Number(b[1]) << " " << Number(b[2]) << " "
                    << Number(section.v) << " " << u1 << "\n";
            }
        }
    }
    return out.str();
}

// The road types of script "roads": the section "DEFAULT" naming each road's texture.
std::string RoadTypes(const MapAuthorPlan& plan)
{
    std::string text = "<DEFAULT>\n    mip_filter LINEAR;\n    mm_filter LINEAR;\n";
    for (const MapAuthorRoad& road : plan.roads)
        text += "    " + road.key + " " + road.texture + ";\n";
    return text + "</DEFAULT>\n";
}

}  // namespace

void MapAuthorFlatHeights(MapAuthorPlan& plan, float height)
{
    plan.heights.assign(static_cast<size_t>(plan.grid) * plan.grid, height);
}

void MapAuthorSeededHeights(MapAuthorPlan& plan, std::uint32_t seed, float amplitude)
{
    std::uint32_t state = seed;
    float phase[6], frequency[6];
    for (int i = 0; i < 6; ++i) {
        phase[i] = static_cast<float>(NextRandom(state)) / 32767.0f * 6.2831853f;
        frequency[i] = (1.0f + static_cast<float>(NextRandom(state) % 7)) * 6.2831853f / plan.size;
    }
    plan.heights.resize(static_cast<size_t>(plan.grid) * plan.grid);
    for (int j = 0; j < plan.grid; ++j) {
        for (int i = 0; i < plan.grid; ++i) {
            const float x = Coordinate(plan, i), z = Coordinate(plan, j);
            float h = 0.0f;
            for (int k = 0; k < 3; ++k)
                h += std::sin(x * frequency[k] + phase[k]) * std::cos(z * frequency[k + 3] + phase[k + 3]);
            plan.heights[static_cast<size_t>(j) * plan.grid + i] = amplitude * h / 3.0f;
        }
    }
}

bool MapAuthorPgmHeights(MapAuthorPlan& plan, const std::string& bytes, float scale, std::string& error)
{
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    auto readNumber = [&in](int& value) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        return static_cast<bool>(in >> value);
    };
    in >> magic;
    if ((magic != "P2" && magic != "P5") || !readNumber(width) || !readNumber(height) || !readNumber(maxValue) ||
        width != height || width < 2 || maxValue <= 0 || maxValue > 65535) {
        error = "not a square PGM image";
        return false;
    }
    plan.grid = width;
    plan.heights.resize(static_cast<size_t>(width) * width);
    if (magic == "P2") {
        for (float& h : plan.heights) {
            int value = 0;
            if (!readNumber(value)) {
                error = "PGM image too short";
                return false;
            }
            h = static_cast<float>(value) / static_cast<float>(maxValue) * scale;
        }
        return true;
    }
    in.get();  // the one blank after the maximum
    const size_t sample = maxValue > 255 ? 2 : 1;
    const size_t start = static_cast<size_t>(in.tellg());
    if (bytes.size() < start + plan.heights.size() * sample) {
        error = "PGM image too short";
        return false;
    }
    for (size_t k = 0; k < plan.heights.size(); ++k) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + k * sample);
        const int value = sample == 2 ? (p[0] << 8) | p[1] : p[0];
        plan.heights[k] = static_cast<float>(value) / static_cast<float>(maxValue) * scale;
    }
    return true;
}

MapAuthorMesh MapAuthorBox(const std::string& name, const std::string& texture, const float* low, const float* high)
{
    MapAuthorMesh mesh;
    mesh.name = name;
    mesh.texture = texture;
    // Each side: its normal axis and sign, then its four corners as bit masks (x 4, y 2, z 1).
    struct Side {
        int axis;
        float sign;
        int corners[4];
    };
    const Side sides[6] = {{0, -1, {0, 1, 3, 2}}, {0, 1, {4, 6, 7, 5}},  {1, -1, {0, 4, 5, 1}},
                           {1, 1, {2, 3, 7, 6}},  {2, -1, {0, 2, 6, 4}}, {2, 1, {1, 5, 7, 3}}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Side& side : sides) {
        const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const int c = side.corners[k];
            MapAuthorVertex v = {{(c & 4) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 1) ? high[2] : low[2]},
                                 {uvs[k][0], uvs[k][1]},
                                 {0, 0, 0}};
            v.normal[side.axis] = side.sign;
            mesh.vertices.push_back(v);
        }
        // The corners run clockwise seen from outside; the faces take them the other way round.
        mesh.faces.push_back({base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1)});
        mesh.faces.push_back({base, static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 2)});
    }
    return mesh;
}

bool MapAuthorObj(const std::string& name, const std::string& texture, const std::string& text, const float* offset,
                  MapAuthorMesh& mesh, std::string& error)
{
    mesh = MapAuthorMesh{};
    mesh.name = name;
    mesh.texture = texture;
    std::vector<std::array<float, 2>> uvs;
    std::istringstream lines(text);
    std::string line;
    auto resolve = [](long index, size_t count) -> long {
        return index < 0 ? static_cast<long>(count) + index : index - 1;
    };
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            MapAuthorVertex v = {};
            words >> v.position[0] >> v.position[1] >> v.position[2];
            for (int a = 0; a < 3; ++a)
                v.position[a] += offset ? offset[a] : 0.0f;
            if (mesh.vertices.size() >= MAP_AUTHOR_MAX_VERTICES) {
                error = "OBJ " + name + " has more than 65536 vertices";
                return false;
            }
            mesh.vertices.push_back(v);
        } else if (keyword == "vt") {
            std::array<float, 2> uv = {0, 0};
            words >> uv[0] >> uv[1];
            uvs.push_back(uv);
        } else if (keyword == "f") {
            std::vector<long> corners;
            std::string corner;
            while (words >> corner) {
                long vertex = 0, uv = 0;
                const int got = std::sscanf(corner.c_str(), "%ld/%ld", &vertex, &uv);
                const long v = resolve(vertex, mesh.vertices.size());
                if (got < 1 || v < 0 || v >= static_cast<long>(mesh.vertices.size())) {
                    error = "OBJ " + name + ": a face names a vertex that is not there";
                    return false;
                }
                const long t = got == 2 ? resolve(uv, uvs.size()) : -1;
                if (t >= 0 && t < static_cast<long>(uvs.size())) {
                    mesh.vertices[static_cast<size_t>(v)].uv[0] = uvs[static_cast<size_t>(t)][0];
                    mesh.vertices[static_cast<size_t>(v)].uv[1] = uvs[static_cast<size_t>(t)][1];
                }
                corners.push_back(v);
            }
            for (size_t k = 2; k < corners.size(); ++k)
                mesh.faces.push_back({static_cast<std::uint16_t>(corners[0]),
                                      static_cast<std::uint16_t>(corners[k - 1]),
                                      static_cast<std::uint16_t>(corners[k])});
        }
    }
    for (const auto& face : mesh.faces) {
        const float* a = mesh.vertices[face[0]].position;
        const float* b = mesh.vertices[face[1]].position;
        const float* c = mesh.vertices[face[2]].position;
        const float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        for (std::uint16_t index : face) {
            for (int axis = 0; axis < 3; ++axis)
                mesh.vertices[index].normal[axis] += n[axis];
        }
    }
    for (MapAuthorVertex& v : mesh.vertices)
        Normalise(v.normal);
    // An OBJ face winds counter-clockwise seen from its front in a right-handed frame, so it looks
    // clockwise here: turned round to the game's winding.
    for (auto& face : mesh.faces)
        std::swap(face[1], face[2]);
    return true;
}

float MapAuthorLandHeight(const MapAuthorPlan& plan, float x, float z)
{
    const int n = plan.grid;
    const float cell = plan.size / static_cast<float>(n - 1);
    const float fx = std::clamp((x + plan.size / 2) / cell, 0.0f, static_cast<float>(n - 1) - 1e-4f);
    const float fz = std::clamp((z + plan.size / 2) / cell, 0.0f, static_cast<float>(n - 1) - 1e-4f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float s = fx - static_cast<float>(i), t = fz - static_cast<float>(j);
    auto h = [&](int a, int b) { return plan.heights[static_cast<size_t>(b) * n + a]; };
    // Faces (a, c, d) and (a, d, b): the cut runs from a (i, j) to d (i + 1, j + 1).
    if (t >= s)
        return h(i, j) + s * (h(i + 1, j + 1) - h(i, j + 1)) + t * (h(i, j + 1) - h(i, j));
    return h(i, j) + s * (h(i + 1, j) - h(i, j)) + t * (h(i + 1, j + 1) - h(i + 1, j));
}

bool MapAuthorLandMesh(const MapAuthorPlan& plan, MapAuthorMesh& land, std::string& error)
{
    const int n = plan.grid;
    if (n < 2 || static_cast<long>(n) * n > MAP_AUTHOR_MAX_VERTICES) {
        error = "a land of " + std::to_string(n) + " x " + std::to_string(n) + " vertices does not fit 16-bit indices";
        return false;
    }
    if (plan.heights.size() != static_cast<size_t>(n) * n) {
        error = "the height grid does not hold " + std::to_string(n) + " x " + std::to_string(n) + " heights";
        return false;
    }
    land = MapAuthorMesh{};
    land.name = "land0";
    const float cell = plan.size / static_cast<float>(n - 1);
    auto h = [&](int i, int j) {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return plan.heights[static_cast<size_t>(j) * n + i];
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            MapAuthorVertex v = {
                {Coordinate(plan, i), h(i, j), Coordinate(plan, j)},
                {static_cast<float>(i) / static_cast<float>(n - 1), static_cast<float>(j) / static_cast<float>(n - 1)},
                {-(h(i + 1, j) - h(i - 1, j)), 2.0f * cell, -(h(i, j + 1) - h(i, j - 1))}};
            Normalise(v.normal);
            land.vertices.push_back(v);
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const auto a = static_cast<std::uint16_t>(j * n + i), b = static_cast<std::uint16_t>(a + 1),
                       c = static_cast<std::uint16_t>(a + n), d = static_cast<std::uint16_t>(c + 1);
            land.faces.push_back({a, d, c});
            land.faces.push_back({a, b, d});
        }
    }
    return true;
}

bool MapAuthorWriteLff(const MapAuthorPlan& plan, const std::string& path, std::string& error)
{
    MapAuthorMesh land;
    if (!MapAuthorLandMesh(plan, land, error))
        return false;
    std::error_code code;
    fs::create_directories(fs::path(path).parent_path(), code);
    {
        UffWriter writer(path.c_str());
        if (!writer.IsOpen()) {
            error = "cannot write " + path;
            return false;
        }
        const s32_t root = writer.BeginEntry("root", -1);
        writer.EndEntry();
        const s32_t landEntry = writer.BeginEntry("land0", root);
        writer.EndEntry();
        WriteEntry(writer, "vertex-array", landEntry, VertexBytes(land.vertices));
        WriteEntry(writer, "face-array", landEntry, FaceBytes(land.faces));
        for (const MapAuthorMesh& mesh : plan.meshes) {
            const s32_t entry = writer.BeginEntry(mesh.name.c_str(), root);
            writer.EndEntry();
            WriteEntry(writer, "vertex-array", entry, VertexBytes(mesh.vertices));
            WriteEntry(writer, "face-array", entry, FaceBytes(mesh.faces));
            if (!mesh.texture.empty())
                WriteEntry(writer, "texture", entry, mesh.texture);
        }
    }
    UffFile check(path.c_str());
    if (!check.IsOpen()) {
        error = "the written file " + path + " does not read back";
        return false;
    }
    return true;
}

namespace {

// The plants' clip mask. The fill cuts the ground into cells of 78.125 units (the game's cell side,
// "rf_vegsquaresize") from the origin; the mask's cell in column c, row r is the fill's cell c - 128,
// r - 128, and a mixed cell's bit (row, column) covers the plant points whose place in the cell, as
// 15-bit fractions of the side from the cell's corner (whole units, cut towards zero), shifted right
// by 15 - log2 of the block's side, give (row along z, column along x). A set bit lets plants stand.
constexpr int kClipCells = 256;
constexpr float kClipCellSide = 78.125f;
constexpr int kClipBlockShift = 6;  // 64 bits a side: about 1.2 units
constexpr int kClipBlockSide = 1 << kClipBlockShift;
// Plants are kept this far off a road's edges, and off land less than this above the water.
constexpr float kClipRoadMargin = 1.0f;
constexpr float kClipShoreMargin = 0.25f;
// The clip raster's step over the land.
constexpr float kClipStep = 0.5f;
// The game's heightmap side when the mission's "mission.cfg" sets none ("mihmapsize"): a map's load
// puts it back to this before reading the file.
constexpr int kDefaultHeightmapSide = 1024;

// Where plants may not stand, on a raster over the land every kClipStep: on a road's strip and its
// margin, under a mesh and round it, and where the water covers the land. Row k at z = -size / 2 + k x step.
struct ClipRaster {
    int side = 0;
    std::vector<char> clipped;

    bool At(const MapAuthorPlan& plan, float x, float z) const
    {
        // The world repeats every land size: the land's copies round it carry the same roads and water.
        const float size = plan.size;
        x -= size * std::floor(x / size + 0.5f);
        z -= size * std::floor(z / size + 0.5f);
        const int i = std::clamp(static_cast<int>(std::lround((x + size / 2) / kClipStep)), 0, side - 1);
        const int j = std::clamp(static_cast<int>(std::lround((z + size / 2) / kClipStep)), 0, side - 1);
        return clipped[static_cast<size_t>(j) * side + i] != 0;
    }
};

// The distance from (x, z) to the segment a-b seen from above.
float SegmentDistance(float x, float z, const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float length = dx * dx + dz * dz;
    const float t = length > 0.0f ? std::clamp(((x - a[0]) * dx + (z - a[2]) * dz) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - a[0] - t * dx, z - a[2] - t * dz);
}

// True when (x, z) lies in the triangle a, b, c seen from above (either winding).
bool InTriangle(float x, float z, const float* a, const float* b, const float* c)
{
    auto side = [x, z](const float* p, const float* q) {
        return (q[0] - p[0]) * (z - p[2]) - (q[2] - p[2]) * (x - p[0]);
    };
    const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 >= 0.0f && s2 >= 0.0f && s3 >= 0.0f) || (s1 <= 0.0f && s2 <= 0.0f && s3 <= 0.0f);
}

// The side of the heightmap the game builds for the mission: the last "mihmapsize" line of its
// "mission.cfg", else the game's own.
int HeightmapSide(const MapAuthorPlan& plan)
{
    int side = kDefaultHeightmapSide;
    for (const std::string& line : plan.configLines) {
        std::istringstream words(line);
        std::string name, equals;
        int value = 0;
        if (words >> name && name == "mihmapsize" && words >> equals && equals == "=" && words >> value && value > 0)
            side = value;
    }
    return side;
}

bool MakeClipRaster(const MapAuthorPlan& plan, ClipRaster& raster, std::string& error)
{
    raster.side = static_cast<int>(std::ceil(plan.size / kClipStep)) + 1;
    raster.clipped.assign(static_cast<size_t>(raster.side) * raster.side, 0);
    auto index = [&](float v) {
        return std::clamp(static_cast<int>((v + plan.size / 2) / kClipStep), 0, raster.side - 1);
    };
    auto coordinate = [&](int k) { return -plan.size / 2 + kClipStep * static_cast<float>(k); };
    // Each raster point over the rectangle from low to high (x, z) and a step round it: its cell and place.
    auto eachPointOver = [&](const float* low, const float* high, auto visit) {
        for (int j = index(low[1]); j <= index(high[1]) + 1 && j < raster.side; ++j) {
            for (int i = index(low[0]); i <= index(high[0]) + 1 && i < raster.side; ++i)
                visit(raster.clipped[static_cast<size_t>(j) * raster.side + i], coordinate(i), coordinate(j));
        }
    };
    // The road's strip: between each two cross-sections written, the quadrilateral of their ends.
    for (const MapAuthorRoad& road : plan.roads) {
        const std::vector<RoadSection> sections = RoadSections(plan, road);
        for (size_t k = 0; k + 1 < sections.size(); ++k) {
            const float* a = sections[k].points.front().data();
            const float* b = sections[k].points.back().data();
            const float* c = sections[k + 1].points.back().data();
            const float* d = sections[k + 1].points.front().data();
            const float low[2] = {std::min({a[0], b[0], c[0], d[0]}) - kClipRoadMargin,
                                  std::min({a[2], b[2], c[2], d[2]}) - kClipRoadMargin};
            const float high[2] = {std::max({a[0], b[0], c[0], d[0]}) + kClipRoadMargin,
                                   std::max({a[2], b[2], c[2], d[2]}) + kClipRoadMargin};
            eachPointOver(low, high, [&](char& cell, float x, float z) {
                if (cell || InTriangle(x, z, a, b, c) || InTriangle(x, z, a, c, d) ||
                    std::min({SegmentDistance(x, z, a, b), SegmentDistance(x, z, b, c), SegmentDistance(x, z, c, d),
                              SegmentDistance(x, z, d, a)}) <= kClipRoadMargin)
                    cell = 1;
            });
        }
    }
    // The meshes: the plants' ground is the heightmap, which holds a mesh's top where it stands over
    // the land and blends the samples round a plant along x and z, so within a sample step of a mesh
    // seen from above, on either axis, a plant would stand on the mesh or hang in the air beside it.
    // Each face's footprint square to the axes is grown by that step and a raster step (plant points
    // take the clip of a raster point up to that far off).
    const float meshMargin = plan.size / static_cast<float>(HeightmapSide(plan)) + kClipStep;
    for (const MapAuthorMesh& mesh : plan.meshes) {
        for (const std::array<std::uint16_t, 3>& face : mesh.faces) {
            const float* a = mesh.vertices[face[0]].position;
            const float* b = mesh.vertices[face[1]].position;
            const float* c = mesh.vertices[face[2]].position;
            const float low[2] = {std::min({a[0], b[0], c[0]}) - meshMargin, std::min({a[2], b[2], c[2]}) - meshMargin};
            const float high[2] = {std::max({a[0], b[0], c[0]}) + meshMargin,
                                   std::max({a[2], b[2], c[2]}) + meshMargin};
            eachPointOver(low, high, [&](char& cell, float x, float z) {
                if (x >= low[0] && x <= high[0] && z >= low[1] && z <= high[1])
                    cell = 1;
            });
        }
    }
    // The water: the land below its surface (and just above it) within the water's cells.
    if (plan.water) {
        std::vector<char> on;
        if (!WaterCells(plan, on, error))
            return false;
        const int n = plan.waterMaskSize;
        const float side = plan.size / static_cast<float>(n);
        for (int j = 0; j < raster.side; ++j) {
            for (int i = 0; i < raster.side; ++i) {
                const float x = coordinate(i), z = coordinate(j);
                if (MapAuthorLandHeight(plan, x, z) >= plan.waterHeight + kClipShoreMargin)
                    continue;
                // The water's cell of the point or of one a raster step away: a plant point takes the
                // clip of a raster point up to that far off.
                bool wet = false;
                for (float dz : {-kClipStep, 0.0f, kClipStep}) {
                    for (float dx : {-kClipStep, 0.0f, kClipStep}) {
                        const int column = std::clamp(static_cast<int>((x + dx + plan.size / 2) / side), 0, n - 1);
                        const int row = std::clamp(static_cast<int>((z + dz + plan.size / 2) / side), 0, n - 1);
                        wet = wet || on[static_cast<size_t>(row) * n + column];
                    }
                }
                if (wet)
                    raster.clipped[static_cast<size_t>(j) * raster.side + i] = 1;
            }
        }
    }
    return true;
}

void PutWord(std::string& bytes, std::uint32_t word, int size)
{
    for (int shift = 0; shift < size * 8; shift += 8)
        bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
}

// The mission's vegetation clip mask, keeping the plants off the roads, off and away from the meshes
// and out of the water: a grid of
// 256 x 256 cells, each full, clear or mixed with a block of 64 x 64 bits. Only the cells over the
// land and its eight copies round it (all that the fill reaches from the land) are looked at; the
// others are full. Little-endian words: the side, a word kept as it is, one kind byte per cell, then
// each mixed cell's block in cell order.
bool VegetationClipFile(const MapAuthorPlan& plan, std::string& bytes, std::string& error)
{
    constexpr char kClear = 0, kFull = 1, kMixed = 2;
    ClipRaster raster;
    if (!MakeClipRaster(plan, raster, error))
        return false;
    std::string kinds(static_cast<size_t>(kClipCells) * kClipCells, kFull);
    std::string blocks;
    const float reach = 1.5f * plan.size;
    const float fraction = kClipCellSide / 32767.0f;  // a plant point's 15-bit step
    const int pointsPerBit = 1 << (15 - kClipBlockShift);
    std::vector<char> bits(static_cast<size_t>(kClipBlockSide) * kClipBlockSide);
    for (int row = 0; row < kClipCells; ++row) {
        const float cornerZ =
            static_cast<float>(static_cast<std::int32_t>(static_cast<float>(row - 128) * kClipCellSide));
        if (cornerZ + kClipCellSide < -reach || cornerZ > reach)
            continue;
        for (int column = 0; column < kClipCells; ++column) {
            const float cornerX =
                static_cast<float>(static_cast<std::int32_t>(static_cast<float>(column - 128) * kClipCellSide));
            if (cornerX + kClipCellSide < -reach || cornerX > reach)
                continue;
            int set = 0;
            for (int r = 0; r < kClipBlockSide; ++r) {
                // The bit's points: from its first 15-bit step to its last, looked at every raster step.
                const float z0 = cornerZ + static_cast<float>(r * pointsPerBit) * fraction;
                const float z1 = cornerZ + static_cast<float>((r + 1) * pointsPerBit - 1) * fraction;
                for (int c = 0; c < kClipBlockSide; ++c) {
                    const float x0 = cornerX + static_cast<float>(c * pointsPerBit) * fraction;
                    const float x1 = cornerX + static_cast<float>((c + 1) * pointsPerBit - 1) * fraction;
                    bool clipped = false;
                    for (float z = z0; !clipped && z < z1 + kClipStep; z += kClipStep)
                        for (float x = x0; !clipped && x < x1 + kClipStep; x += kClipStep)
                            clipped = raster.At(plan, std::min(x, x1), std::min(z, z1));
                    bits[static_cast<size_t>(r) * kClipBlockSide + c] = clipped ? 0 : 1;
                    set += clipped ? 0 : 1;
                }
            }
            char& kind = kinds[static_cast<size_t>(row) * kClipCells + column];
            if (set == kClipBlockSide * kClipBlockSide)
                continue;
            if (set == 0) {
                kind = kClear;
                continue;
            }
            kind = kMixed;
            PutWord(blocks, kClipBlockSide, 2);
            std::string packed(static_cast<size_t>(kClipBlockSide) * kClipBlockSide / 8, '\0');
            for (size_t n = 0; n < bits.size(); ++n)
                if (bits[n])
                    packed[n / 8] = static_cast<char>(packed[n / 8] | (1 << (n % 8)));
            blocks += packed;
        }
    }
    bytes.clear();
    PutWord(bytes, kClipCells, 4);
    PutWord(bytes, 0, 4);
    bytes += kinds;
    bytes += blocks;
    return true;
}

}  // namespace

bool MapAuthorWrite(const MapAuthorPlan& plan, const std::string& folder, std::string& error,
                    std::vector<std::string>* warnings)
{
    const fs::path root(folder);
    if (!MapAuthorWriteLff(plan, (root / "component" / "land" / (plan.land + ".lff")).string(), error))
        return false;
    const fs::path scriptPath = root / "script" / "land.scr";
    std::string script;
    {
        std::ifstream in(scriptPath, std::ios::binary);
        if (in)
            script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!WriteText(scriptPath, WithLandSection(script, plan), error))
        return false;
    if (plan.water) {
        std::string mask;
        if (!WaterMask(plan, mask, error) ||
            !WriteText(root / "component" / "land" / (plan.land + "_water.tga"), mask, error))
            return false;
    }
    for (const MapAuthorLayer& layer : plan.layers) {
        if (!WriteText(root / "component" / "land" / (layer.alpha + ".tga"), LayerMask(plan, layer), error))
            return false;
    }
    for (const MapAuthorVegetation& veg : plan.vegetation) {
        if (!WriteText(root / "component" / "land" / (veg.map + ".tga"), VegetationMask(plan, veg), error))
            return false;
    }
    if (!plan.mission.empty()) {
        const fs::path mission = root / "mission" / plan.mission;
        std::string config = "mfrange = 1500.0\nmffogstart = 1000.0\n";
        for (const std::string& line : plan.configLines)
            config += line + "\n";
        std::string clip;
        std::string definition = "land " + plan.land + "\n";
        for (const std::string& line : plan.defineLines)
            definition += line + "\n";
        if (!WriteText(mission / "mission.def", definition, error) ||
            !WriteText(mission / "mission.cfg", config, error) || !VegetationClipFile(plan, clip, error) ||
            !WriteText(mission / "vegclip.dat", clip, error))
            return false;
        if (!plan.roads.empty() && (!WriteText(mission / "mission.rds", RoadFile(plan, warnings), error) ||
                                    !WriteText(root / "script" / "roads.scr", RoadTypes(plan), error)))
            return false;
    }
    return true;
}
