// The sample mission's road as the game reads and draws it: the land "hills" loaded as a mission loads
// it (without the road, so that the traced height is the ground's), then the mission's "mission.rds"
// read into road records. Along the whole road, every unit along it, at its middle and both edges,
// the drawn strip lies on the land: not under the ground and not more than a small lift above it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "map/terrain/roads.h"
#include "map/terrain/terrain_height.h"
#include "support/files.h"
#include "support/sample_land.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The most the road may stand above the ground.
constexpr float kMostLift = 1.0f;

fs::path DataFolder()
{
    return fs::path(TestDataDir()) / ".." / ".." / "data";
}

struct Point {
    float x, z;
};

// The road's middle line of the map's description ("road key texture width x z x z ..."), and its
// width.
bool RoadLine(std::vector<Point>& points, float& width)
{
    std::istringstream lines(ReadFileBytes(DataFolder() / "sample_map" / "map_01.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword, key, texture;
        if (!(words >> keyword) || keyword != "road" || !(words >> key >> texture >> width))
            continue;
        for (Point p{}; words >> p.x >> p.z;)
            points.push_back(p);
        return points.size() >= 2;
    }
    return false;
}

// The height of the drawn road over (x, z): the highest of the faces of every road record whose
// triangle, seen from above, holds the point; false when none does.
bool RoadHeight(float x, float z, float& height)
{
    bool found = false;
    for (u32_t r = 0; r < RoadListCount(); ++r) {
        const Road* road = RoadListGet(r);
        for (u32_t f = 0; f < road->faceCount; ++f) {
            const Vector3& a = road->vertices[road->faces[f].indices[0]].position;
            const Vector3& b = road->vertices[road->faces[f].indices[1]].position;
            const Vector3& c = road->vertices[road->faces[f].indices[2]].position;
            const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
            if (std::fabs(area) < 1e-6f)
                continue;
            const float s = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
            const float t = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
            const float kEdge = -1e-4f;  // a point on a shared edge belongs to both faces
            if (s < kEdge || t < kEdge || s + t > 1.0f - kEdge)
                continue;
            const float y = a.y + s * (b.y - a.y) + t * (c.y - a.y);
            height = found ? std::max(height, y) : y;
            found = true;
        }
    }
    return found;
}

// The land alone first: no road yet, so a trace down finds the ground; then the mission's road read.
class SampleRoad : public SampleLandTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleLandTest::SetUp());
        ASSERT_EQ(RoadListCount(), 0u);
        test_support::CopySampleRoad();
        RoadsLoad("mission\\map_01");
        ASSERT_GT(RoadListCount(), 0u) << "the sample's mission.rds gives no road";
    }
};

}  // namespace

TEST_F(SampleRoad, TheDrawnRoadLiesOnTheLandAlongItsWholeLength)
{
    std::vector<Point> line;
    float width = 0.0f;
    ASSERT_TRUE(RoadLine(line, width)) << "the map's description has no road";
    // Just inside the edges: a point on the very edge may fall outside by a rounding.
    const float offsets[] = {-(width / 2 - 0.05f), 0.0f, width / 2 - 0.05f};
    const char* names[] = {"first edge", "middle", "second edge"};
    int checked = 0, missing = 0, under = 0, over = 0;
    std::string first;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
        const float length = std::hypot(dx, dz);
        for (float s = 0.0f; s <= length; s += 1.0f) {
            for (int k = 0; k < 3; ++k) {
                const float x = line[i].x + dx / length * s + dz / length * offsets[k];
                const float z = line[i].z + dz / length * s - dx / length * offsets[k];
                const float ground = MapTerrainHeight(x, z, nullptr, nullptr);
                float road = 0.0f;
                ++checked;
                std::ostringstream where;
                where << names[k] << " at (" << x << ", " << z << "), " << s << " along leg " << i + 1;
                if (!RoadHeight(x, z, road)) {
                    ++missing;
                    if (first.empty())
                        first = "no road drawn at the " + where.str();
                    continue;
                }
                const float lift = road - ground;
                if (lift < 0.0f || lift > kMostLift) {
                    ++(lift < 0.0f ? under : over);
                    if (first.empty()) {
                        std::ostringstream text;
                        text << "the road stands " << lift << " above the ground " << ground << " at the "
                             << where.str() << " (wanted 0 to " << kMostLift << ")";
                        first = text.str();
                    }
                }
            }
        }
    }
    EXPECT_EQ(missing + under + over, 0) << "of " << checked << " points along the road, " << missing
                                         << " have no road, " << under << " lie under the ground and " << over
                                         << " more than " << kMostLift << " above it; first: " << first;
}
