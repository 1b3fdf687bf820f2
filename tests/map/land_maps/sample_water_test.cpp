// The sample map's water as the game reads it: the committed water mask of the land "hills" made into
// the game's water squares, over the land that the map's description makes. The water lies in the
// pond east of the outpost (the briefing's landmark "Lake") and nowhere else: no road of the map and no
// way a soldier of the mission walks (the patrols' paths, the flankers' walks of the mission script and
// the careful way from the start to the gate) lies in it; and the water meets the land along the
// shore: the flat surface ends only where the land rises above it, never along a square's side over
// land that lies below it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/files/byte_io.h"
#include "gui/media/gui_map_view.h"
#include "map/land_maps/water_layers.h"
#include "map/terrain/map_grid.h"
#include "support/files.h"
#include "support/sample_mission_words.h"
#include "support/test_paths.h"
#include "tools/map_author/map_author.h"

namespace fs = std::filesystem;

namespace {

// The game counts a point up to this far above the surface as in water.
constexpr float kSurfaceMargin = 1.0f;
// The briefing's landmarks stand at (x * 50, (z - 100) * 50) of the land's (x, z) (mission.env).
constexpr float kBriefingScale = 50.0f;
constexpr float kBriefingOriginZ = 100.0f;

fs::path DataFolder()
{
    return fs::path(TestDataDir()) / ".." / ".." / "data";
}

std::string MissionFile(const char* name)
{
    return ReadFileBytes(DataFolder() / "sample" / "mission" / "map_01" / name);
}

// The words of each line ('#' begins a comment).
std::vector<std::vector<std::string>> Words(const std::string& text)
{
    return sample_mission::LineWords(text);
}

struct Point {
    float x, z;
};

struct Way {
    std::string what;
    std::vector<Point> points;
};

class SampleWater : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(MapAuthorParse(ReadFileBytes(DataFolder() / "sample_map" / "map_01.txt"), ".", m_plan, error))
            << error;
        m_layer.mask =
            MapGridLoadTga((DataFolder() / "sample" / "component" / "land" / "hills_water").string().c_str());
        ASSERT_NE(m_layer.mask, nullptr) << "the sample land's water mask cannot be read";
        m_layer.height = m_plan.waterHeight;
        WaterLayerBuildSquares(m_layer, m_plan.size);
        ASSERT_GT(m_layer.squareCount, 0u) << "the sample land has no water at all";
    }
    void TearDown() override
    {
        MapGridFree(m_layer.mask);
        delete[] m_layer.squares;
    }

    float Land(float x, float z) const { return MapAuthorLandHeight(m_plan, x, z); }

    // The square whose water holds a point at (x, z) that stands at height y, as the game tests it.
    const WaterSquare* WaterAt(float x, float z, float y) const
    {
        for (u32_t i = 0; i < m_layer.squareCount; ++i) {
            const WaterSquare& s = m_layer.squares[i];
            if (x > s.minX && x < s.maxX && z > s.minZ && z < s.maxZ && y <= s.height + kSurfaceMargin)
                return &s;
        }
        return nullptr;
    }

    // Whether a square continues the water beyond a side: one with the same corners on that side.
    bool SquareAt(float minX, float minZ) const
    {
        for (u32_t i = 0; i < m_layer.squareCount; ++i)
            if (std::fabs(m_layer.squares[i].minX - minX) < 1e-3f && std::fabs(m_layer.squares[i].minZ - minZ) < 1e-3f)
                return true;
        return false;
    }

    MapAuthorPlan m_plan;
    WaterLayer m_layer;
};

// Each soldier's post (the outpost's layout) and each point envelope (mission.env).
std::map<std::string, Point> Places()
{
    std::map<std::string, Point> places;
    for (const auto& words : Words(ReadFileBytes(DataFolder() / "sample_objects" / "outpost.txt")))
        if (words.size() >= 6 && words[0] == "object" && words[1] == "actor")
            places[words[2]] = {std::stof(words[4]), std::stof(words[5])};
    for (const auto& words : Words(MissionFile("mission.env")))
        if (words.size() >= 7 && words[0] == "create" && words[1] == "point")
            places[words[2]] = {std::stof(words[4]), std::stof(words[6])};
    return places;
}

// The ways the mission's soldiers walk: each patrol from his post round his path ("mission.pta",
// "mission.ptl"), each walk of the mission script from the soldier's post to its places in turn
// ("mission.msal": MoveToPt's place relative to its envelope), and the careful way from the start to
// the gate (the briefing's way, its landmarks brought back to the land).
std::vector<Way> WalkedWays()
{
    const std::map<std::string, Point> places = Places();
    auto place = [&places](const std::string& name) {
        const auto found = places.find(name);
        EXPECT_NE(found, places.end()) << "no place '" << name << "' in the mission";
        return found == places.end() ? Point{0, 0} : found->second;
    };
    std::map<std::string, sample_mission::PatrolPath> paths = sample_mission::PatrolPaths();
    std::vector<Way> ways;
    for (const auto& words : Words(MissionFile("mission.pta"))) {
        if (words.size() < 2 || !paths.count(words[1]))
            continue;
        Way way{"the patrol of " + words[0] + " round '" + words[1] + "'", {place(words[0])}};
        for (const std::string& point : paths[words[1]].points)
            way.points.push_back(place(point));
        if (paths[words[1]].loop)
            way.points.push_back(way.points[1]);
        ways.push_back(way);
    }
    std::string script;
    for (const auto& words : Words(MissionFile("mission.msal"))) {
        for (const std::string& word : words)
            script += word + " ";
        script += "\n";
    }
    const std::regex list(R"(List\s+(\w+)\s*\{([^}]*)\}\s*Members\s*\{([^}]*)\})");
    const std::regex move(R"(MoveToPt\((\w+),([-.\d]+),[-.\d]+,([-.\d]+)\))");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), list); it != std::sregex_iterator(); ++it) {
        std::istringstream members((*it)[3].str());
        for (std::string soldier; members >> soldier;) {
            Way way{"the walk of " + soldier + " in the list '" + (*it)[1].str() + "'", {place(soldier)}};
            const std::string body = (*it)[2].str();
            for (auto m = std::sregex_iterator(body.begin(), body.end(), move); m != std::sregex_iterator(); ++m) {
                const Point at = place((*m)[1].str());
                way.points.push_back({at.x + std::stof((*m)[2].str()), at.z + std::stof((*m)[3].str())});
            }
            ways.push_back(way);
        }
    }
    Way careful{"the careful way from the start to the gate", {}};
    for (const std::string& point : paths["brief_way"].points) {
        const Point at = place(point);
        careful.points.push_back({at.x / kBriefingScale, at.z / kBriefingScale + kBriefingOriginZ});
    }
    ways.push_back(careful);
    return ways;
}

TEST_F(SampleWater, NoRoadAndNoWayASoldierWalksLiesInTheWater)
{
    std::vector<Way> ways = WalkedWays();
    ASSERT_GE(ways.size(), 5u) << "the mission's patrols, walks and the careful way were not all found";
    // A road is walked over its whole width: its middle and both edges.
    for (const MapAuthorRoad& road : m_plan.roads) {
        for (float across : {-0.5f, 0.0f, 0.5f}) {
            Way way{"the road '" + road.key + "'", {}};
            for (size_t i = 0; i < road.points.size(); ++i) {
                const auto& before = road.points[i == 0 ? 0 : i - 1];
                const auto& after = road.points[i + 1 < road.points.size() ? i + 1 : i];
                const float dx = after[0] - before[0], dz = after[1] - before[1];
                const float length = std::hypot(dx, dz);
                way.points.push_back({road.points[i][0] - dz / length * road.width * across,
                                      road.points[i][1] + dx / length * road.width * across});
            }
            ways.push_back(way);
        }
    }
    ASSERT_GT(ways.size(), 5u) << "the sample map has no road";
    for (const Way& way : ways) {
        int wet = 0;
        std::string first;
        for (size_t i = 0; i + 1 < way.points.size(); ++i) {
            const Point a = way.points[i], b = way.points[i + 1];
            const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.z - a.z) / 0.5f));
            for (int k = 0; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                const float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t, ground = Land(x, z);
                const WaterSquare* water = WaterAt(x, z, ground);
                if (!water)
                    continue;
                if (wet++ == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text, "(%.1f, %.1f), its ground at %.2f, the water's surface at %.2f", x,
                                  z, ground, water->height);
                    first = text;
                }
            }
        }
        EXPECT_EQ(wet, 0) << way.what << " lies in the water at " << wet
                          << " of its points (every half unit), first at " << first << " (wanted none)";
    }
}

TEST_F(SampleWater, TheWaterLiesInThePondAloneAndMeetsTheLandAlongItsShore)
{
    // Along every side of a square that no other square continues, the land stands at or above the
    // surface: the flat water ends under the rising ground, not along the side.
    int edges = 0, edgePoints = 0;
    std::string first;
    for (u32_t i = 0; i < m_layer.squareCount; ++i) {
        const WaterSquare& s = m_layer.squares[i];
        const float side = s.maxX - s.minX;
        const struct {
            float x0, z0, x1, z1;
            float nextX, nextZ;  // the corner of the square that would continue the water
        } sides[4] = {{s.minX, s.minZ, s.maxX, s.minZ, s.minX, s.minZ - side},
                      {s.minX, s.maxZ, s.maxX, s.maxZ, s.minX, s.maxZ},
                      {s.minX, s.minZ, s.minX, s.maxZ, s.minX - side, s.minZ},
                      {s.maxX, s.minZ, s.maxX, s.maxZ, s.maxX, s.minZ}};
        for (const auto& e : sides) {
            if (SquareAt(e.nextX, e.nextZ))
                continue;
            int below = 0;
            for (int k = 0; k <= 64; ++k) {
                const float x = e.x0 + (e.x1 - e.x0) * static_cast<float>(k) / 64.0f;
                const float z = e.z0 + (e.z1 - e.z0) * static_cast<float>(k) / 64.0f;
                if (Land(x, z) < s.height - 1e-3f && below++ == 0 && edges == 0) {
                    char text[200];
                    std::snprintf(text, sizeof text,
                                  "the side from (%.1f, %.1f) to (%.1f, %.1f), over land at %.2f at (%.1f, %.1f)", e.x0,
                                  e.z0, e.x1, e.z1, Land(x, z), x, z);
                    first = text;
                }
            }
            edgePoints += below;
            edges += below > 0;
        }
    }
    EXPECT_EQ(edges, 0) << "the water ends along " << edges << " sides of its squares over land below its surface at "
                        << m_plan.waterHeight << " (" << edgePoints << " points of 65 a side), first " << first
                        << " (wanted none: the water meets the land along the shore)";

    // The water that shows (over land below the surface) is one pond, the one round the briefing's
    // landmark "Lake": every point of it is reached from the landmark without leaving the water.
    const std::map<std::string, Point> places = Places();
    ASSERT_TRUE(places.count("Lake")) << "the briefing has no landmark 'Lake'";
    const Point lake = {places.at("Lake").x / kBriefingScale, places.at("Lake").z / kBriefingScale + kBriefingOriginZ};
    constexpr float kStep = 1.0f;
    auto cell = [](float v) { return static_cast<int>(std::floor(v / kStep)); };
    std::set<std::pair<int, int>> shown;
    for (u32_t i = 0; i < m_layer.squareCount; ++i) {
        const WaterSquare& s = m_layer.squares[i];
        for (int cx = cell(s.minX); cx < cell(s.maxX); ++cx)
            for (int cz = cell(s.minZ); cz < cell(s.maxZ); ++cz) {
                const float x = (static_cast<float>(cx) + 0.5f) * kStep, z = (static_cast<float>(cz) + 0.5f) * kStep;
                if (Land(x, z) < s.height)
                    shown.insert({cx, cz});
            }
    }
    const std::pair<int, int> start = {cell(lake.x), cell(lake.z)};
    ASSERT_TRUE(shown.count(start)) << "the landmark 'Lake' at (" << lake.x << ", " << lake.z
                                    << ") lies under no water: its land at " << Land(lake.x, lake.z);
    std::set<std::pair<int, int>> reached = {start};
    std::vector<std::pair<int, int>> open = {start};
    while (!open.empty()) {
        const auto [cx, cz] = open.back();
        open.pop_back();
        for (const auto& next :
             {std::pair{cx + 1, cz}, std::pair{cx - 1, cz}, std::pair{cx, cz + 1}, std::pair{cx, cz - 1}})
            if (shown.count(next) && reached.insert(next).second)
                open.push_back(next);
    }
    std::string away;
    for (const auto& c : shown)
        if (!reached.count(c)) {
            away = "(" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")";
            break;
        }
    EXPECT_EQ(reached.size(), shown.size())
        << shown.size() - reached.size() << " square units of water (of " << shown.size()
        << ") lie away from the pond round (" << lake.x << ", " << lake.z << "), first at " << away << " (wanted none)";
}

// The map picture of the briefing and of the map key: the landmarks' square of GUI_MAP_SPAN briefing
// units, centred on the picture's middle, larger z higher. Its water (blue above green and red) lies
// where the game lays water over land below its surface, and over all of that land the picture shows.
TEST_F(SampleWater, TheMapPictureShowsWaterOverThePondAlone)
{
    const std::string picture =
        ReadFileBytes(DataFolder() / "sample" / "component" / "gui" / "briefing" / "map_01_land.tga");
    ASSERT_GE(picture.size(), 18u) << "the map picture cannot be read";
    const auto* bytes = reinterpret_cast<const u8_t*>(picture.data());
    const u32_t width = LoadU16(bytes + 12), height = LoadU16(bytes + 14);
    ASSERT_EQ(bytes[2], 2u) << "not an uncompressed true-colour picture";
    ASSERT_EQ(bytes[16], 32u);
    ASSERT_TRUE(width > 0 && width == height) << width << " x " << height;
    ASSERT_EQ(picture.size(), 18u + bytes[0] + size_t(width) * height * 4u);
    const bool topFirst = (bytes[17] & 0x20u) != 0;
    const float span = GUI_MAP_SPAN / kBriefingScale, pixel = span / static_cast<float>(width);
    // Near the shore the picture's heights and these may part by a rounding.
    constexpr float kShore = 0.1f;
    int water = 0, astray = 0, pond = 0, dry = 0;
    std::string firstAstray, firstDry;
    for (u32_t stored = 0; stored < height; ++stored) {
        const u32_t row = topFirst ? stored : height - 1 - stored;
        for (u32_t column = 0; column < width; ++column) {
            const u8_t* p = bytes + 18 + bytes[0] + (size_t(stored) * width + column) * 4;
            const int b = p[0], g = p[1], r = p[2];
            const float x = (static_cast<float>(column) + 0.5f) * pixel - span / 2;
            const float z = kBriefingOriginZ + span / 2 - (static_cast<float>(row) + 0.5f) * pixel;
            const float ground = Land(x, z);
            const WaterSquare* square = WaterAt(x, z, ground);
            char text[160];
            std::snprintf(text, sizeof text, "(%.1f, %.1f), its land at %.2f, pixel (%u, %u) (%d, %d, %d)", x, z,
                          ground, column, row, r, g, b);
            if (b > g && b > r) {
                ++water;
                if (!square || ground > square->height + kShore) {
                    if (astray++ == 0)
                        firstAstray = text;
                }
            } else if (square && ground < square->height - kShore) {
                if (dry++ == 0)
                    firstDry = text;
            }
            pond += square && ground < square->height - kShore;
        }
    }
    EXPECT_GT(pond, 0) << "the pond lies outside the map picture";
    EXPECT_EQ(astray, 0) << astray << " of the map picture's " << water
                         << " water pixels lie away from the game's water over land below it, first at " << firstAstray
                         << " (wanted none)";
    EXPECT_EQ(dry, 0) << dry << " of the " << pond << " pixels over the pond show no water, first at " << firstDry
                      << " (wanted none)";
}

}  // namespace
