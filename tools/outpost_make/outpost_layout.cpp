#include "tools/outpost_make/outpost_layout.h"

#include "tools/outpost_make/object_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace outpost {

const char* const kObjectsMarker = "# The placed objects, made by scripts/sample_objects: do not edit below this line";

namespace {

constexpr float kPosScale = 10.0f;  // "pos" multiplies its values by this
constexpr float kPi = 3.14159265f;
constexpr float kMostFootSpacing = 1.0f;  // the feet's samples lie at most this far apart

// How the objects of a template meet the land ("footing" in outpost_layout.h).
struct Footing {
    enum class How { Entrance, Upright, Along, Lie } how = How::Upright;
    float bottom = 0.0f;
    std::vector<std::array<float, 2>> feet;  // samples (x, z) of the template's own frame
};

// The root's place and turn as written: height in world units, angles in radians.
struct Placement {
    float height = 0.0f;
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
};

// A number with at most three decimals and no trailing zeros.
std::string Format(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string out = text;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

// A value as it reads back from its written text, so that the heights follow the written angles.
float AsWritten(float value)
{
    return std::strtof(Format(value).c_str(), nullptr);
}

// A point of the object's own frame turned as the game turns the root: rolled about z, pitched about
// x, then turned about the vertical (a row vector times the yaw-pitch-roll matrix).
std::array<float, 3> Turned(const Placement& p, float x, float y, float z)
{
    const float cr = std::cos(p.roll), sr = std::sin(p.roll);
    const float rolledX = x * cr - y * sr, rolledY = x * sr + y * cr;
    const float cp = std::cos(p.pitch), sp = std::sin(p.pitch);
    const float pitchedY = rolledY * cp - z * sp, pitchedZ = rolledY * sp + z * cp;
    const float cy = std::cos(p.yaw), sy = std::sin(p.yaw);
    return {rolledX * cy + pitchedZ * sy, pitchedY, -rolledX * sy + pitchedZ * cy};
}

// The object at (x, z) with the turn (radians) set on the land by its footing, or at the land's
// height at its origin without one.
Placement Place(const MapAuthorPlan& land, float x, float z, float turn, const Footing* footing)
{
    Placement placed;
    placed.yaw = AsWritten(turn);
    if (!footing || footing->feet.empty()) {
        placed.height = MapAuthorLandHeight(land, x, z);
        return placed;
    }
    // The slopes along the object's own x and z: a least-squares plane through the land under the
    // feet, in the frame turned by the yaw alone.
    if (footing->how == Footing::How::Lie) {
        const Placement level = placed;
        double count = 0, su = 0, sw = 0, sh = 0, suu = 0, sww = 0, suw = 0, suh = 0, swh = 0;
        for (const std::array<float, 2>& foot : footing->feet) {
            const std::array<float, 3> at = Turned(level, foot[0], 0.0f, foot[1]);
            const double u = foot[0], w = foot[1], h = MapAuthorLandHeight(land, x + at[0], z + at[2]);
            count += 1;
            su += u, sw += w, sh += h, suu += u * u, sww += w * w, suw += u * w, suh += u * h, swh += w * h;
        }
        const double uu = suu - su * su / count, ww = sww - sw * sw / count, uw = suw - su * sw / count;
        const double uh = suh - su * sh / count, wh = swh - sw * sh / count;
        double slopeX = 0, slopeZ = 0;
        const double determinant = uu * ww - uw * uw;
        if (determinant > 1e-9 * (uu * ww + 1e-12)) {
            slopeX = (uh * ww - wh * uw) / determinant;
            slopeZ = (wh * uu - uh * uw) / determinant;
        } else if (uu > 1e-9) {
            slopeX = uh / uu;
        }
        // Pitching by -atan(slope z) lays the z axis on the plane; rolling by this angle then lays the
        // x axis on it too.
        placed.pitch = AsWritten(static_cast<float>(-std::atan(slopeZ)));
        placed.roll = AsWritten(static_cast<float>(std::atan(slopeX / std::sqrt(1.0 + slopeZ * slopeZ))));
    }
    // An entrance or a wall along the slope stands on its highest land, its lower parts reaching down
    // to the land below the others; the rest sink to the lowest.
    const bool onHighest = footing->how == Footing::How::Entrance || footing->how == Footing::How::Along;
    bool first = true;
    for (const std::array<float, 2>& foot : footing->feet) {
        const std::array<float, 3> at = Turned(placed, foot[0], footing->bottom, foot[1]);
        const float need = MapAuthorLandHeight(land, x + at[0], z + at[2]) - at[1];
        if (first)
            placed.height = need;
        else
            placed.height = onHighest ? std::max(placed.height, need) : std::min(placed.height, need);
        first = false;
    }
    return placed;
}

// The root's lines: its place, and its turn when it has one.
std::string PlacementLines(float x, float z, const Placement& p, bool alwaysTurn)
{
    std::string lines =
        "pos root " + Format(x / kPosScale) + " " + Format(p.height / kPosScale) + " " + Format(z / kPosScale) + "\n";
    if (alwaysTurn || p.pitch != 0.0f || p.yaw != 0.0f || p.roll != 0.0f)
        lines += "rot root " + Format(p.pitch) + " " + Format(p.yaw) + " " + Format(p.roll) + "\n";
    return lines;
}

// A "footing" line's values, into *footings by template.
bool AddFooting(const std::vector<std::string>& words, std::map<std::string, Footing>* footings, std::string* message)
{
    if (words.size() < 8 || (words.size() - 4) % 4 != 0) {
        *message = "'footing' takes a template, how, a bottom and rectangles of 4 numbers";
        return false;
    }
    Footing footing;
    const std::string& how = words[2];
    if (how == "entrance")
        footing.how = Footing::How::Entrance;
    else if (how == "upright")
        footing.how = Footing::How::Upright;
    else if (how == "along")
        footing.how = Footing::How::Along;
    else if (how == "lie")
        footing.how = Footing::How::Lie;
    else {
        *message = "'" + how + "' is no footing (entrance, upright, along or lie)";
        return false;
    }
    std::vector<float> values(words.size() - 3);
    for (size_t i = 3; i < words.size(); ++i) {
        if (!ReadNumber(words[i], &values[i - 3])) {
            *message = "'" + words[i] + "' is not a number";
            return false;
        }
    }
    footing.bottom = values[0];
    for (size_t r = 1; r + 3 < values.size(); r += 4) {
        const float x0 = std::min(values[r], values[r + 2]), x1 = std::max(values[r], values[r + 2]);
        const float z0 = std::min(values[r + 1], values[r + 3]), z1 = std::max(values[r + 1], values[r + 3]);
        const int stepsX = static_cast<int>(std::ceil((x1 - x0) / kMostFootSpacing));
        const int stepsZ = static_cast<int>(std::ceil((z1 - z0) / kMostFootSpacing));
        for (int i = 0; i <= stepsX; ++i) {
            for (int k = 0; k <= stepsZ; ++k) {
                footing.feet.push_back(
                    {stepsX ? x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(stepsX) : x0,
                     stepsZ ? z0 + (z1 - z0) * static_cast<float>(k) / static_cast<float>(stepsZ) : z0});
            }
        }
    }
    if (!footings->emplace(words[1], footing).second) {
        *message = "the footing of '" + words[1] + "' is described twice";
        return false;
    }
    return true;
}

std::string Join(const std::vector<std::string>& words, size_t from)
{
    std::string out;
    for (size_t i = from; i < words.size(); ++i)
        out += (i > from ? " " : "") + words[i];
    return out;
}

// A weapon lying on the land ("weapon" in outpost_layout.h): its object lines, appended to *lines.
bool AddPlacedWeapon(const std::vector<std::string>& words, const MapAuthorPlan& land,
                     const std::map<std::string, Footing>& footings, std::string* lines, std::string* message)
{
    if (words.size() != 5 && words.size() != 6) {
        *message = "'weapon' takes a definition, a model, x, z and an optional turn";
        return false;
    }
    float x = 0.0f, z = 0.0f, turn = 0.0f;
    for (size_t i = 3; i < words.size(); ++i) {
        float* value = i == 3 ? &x : i == 4 ? &z : &turn;
        if (!ReadNumber(words[i], value)) {
            *message = "'" + words[i] + "' is not a number";
            return false;
        }
    }
    const float half = land.size * 0.5f;
    if (std::fabs(x) > half || std::fabs(z) > half) {
        *message = "'" + words[1] + "' lies outside the land";
        return false;
    }
    const auto footing = footings.find(words[2]);
    *lines += "create weapon " + words[1] + "\n";
    *lines += PlacementLines(
        x, z, Place(land, x, z, turn * kPi / 180.0f, footing == footings.end() ? nullptr : &footing->second), true);
    *lines += "anim " + words[2] + " torso : xhand_r ..\\weapon\\" + words[2] + " : x1\n";
    return true;
}

}  // namespace

bool MakeOutpost(const std::string& layout, const MapAuthorPlan& land, OutpostFiles* files, std::string* error)
{
    OutpostFiles out;
    out.objects = std::string(kObjectsMarker) + "\n";
    std::set<std::string> objects;
    std::map<std::string, Footing> footings;
    enum class Open { None, Cluster, Wire } open = Open::None;
    std::istringstream lines(layout);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream wordStream(line.substr(0, line.find('#')));
        const std::vector<std::string> words{std::istream_iterator<std::string>(wordStream),
                                             std::istream_iterator<std::string>()};
        if (words.empty())
            continue;
        const std::string& keyword = words[0];
        if (keyword == "weapon") {
            std::string message;
            if (!AddPlacedWeapon(words, land, footings, &out.objects, &message))
                return fail(message);
            continue;
        }
        if (keyword == "footing") {
            std::string message;
            if (!AddFooting(words, &footings, &message))
                return fail(message);
            continue;
        }
        if (keyword == "object") {
            if (words.size() != 6 && words.size() != 7)
                return fail("'object' takes a class, a name, a template, x, z and an optional turn");
            float x = 0.0f, z = 0.0f, turn = 0.0f;
            for (size_t i = 4; i < words.size(); ++i) {
                float* value = i == 4 ? &x : i == 5 ? &z : &turn;
                if (!ReadNumber(words[i], value))
                    return fail("'" + words[i] + "' is not a number");
            }
            const float half = land.size * 0.5f;
            if (std::fabs(x) > half || std::fabs(z) > half)
                return fail("'" + words[2] + "' lies outside the land");
            if (!objects.insert(words[2]).second)
                return fail("'" + words[2] + "' is described twice");
            const auto footing = footings.find(words[3]);
            const Placement placed =
                Place(land, x, z, turn * kPi / 180.0f, footing == footings.end() ? nullptr : &footing->second);
            out.objects += "create " + words[1] + " " + words[2] + "\n";
            out.objects += "template " + words[3] + "\n";
            out.objects += PlacementLines(x, z, placed, words.size() == 7);
            // The game sets an object down on the land at its origin at its first update unless it
            // "flies": the height the footing found is kept that way.
            if (footing != footings.end())
                out.objects += "fly 1\n";
        } else if (keyword == "cluster") {
            if (words.size() != 3)
                return fail("'cluster' takes a name and a distance");
            out.clusters += "cluster " + Join(words, 1) + "\n";
            open = Open::Cluster;
        } else if (keyword == "wire") {
            if (words.size() != 8)
                return fail("'wire' takes a name, profile, width, sag, texture, texture length and segments");
            out.wires += "group " + Join(words, 1) + "\n";
            open = Open::Wire;
        } else if (keyword == "add") {
            if (words.size() != 2)
                return fail("'add' takes an object name");
            if (open == Open::None)
                return fail("'add' before any 'cluster' or 'wire'");
            if (!objects.count(words[1]))
                return fail("'" + words[1] + "' is no object described before");
            (open == Open::Cluster ? out.clusters : out.wires) += "add " + words[1] + "\n";
        } else {
            return fail("unknown statement '" + keyword + "'");
        }
    }
    *files = out;
    return true;
}

std::string MissionWithObjects(const std::string& mission, const std::string& objects)
{
    size_t cut = mission.find(kObjectsMarker);
    // Only a marker that starts a line counts.
    while (cut != std::string::npos && cut > 0 && mission[cut - 1] != '\n')
        cut = mission.find(kObjectsMarker, cut + 1);
    std::string kept = mission.substr(0, cut);
    if (!kept.empty() && kept.back() != '\n')
        kept += "\n";
    return kept + objects;
}

}  // namespace outpost
