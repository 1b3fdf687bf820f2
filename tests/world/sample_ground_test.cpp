// The sample mission's placed objects and the map's boxes on the land, as the game reads them: the
// packed sample loaded as a mission start loads it (the placed rifle laid down, the jeep set on its
// wheels by its first update), then each object's meshes, in the world, against the land traced
// straight down under them (through the map's boxes, to the ground). A mesh that stands on the land
// reaches it under every point of its footprint; a door's foot lies on it and nowhere under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/weapons/weapon.h"
#include "core/console/console_var.h"
#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "core/winos.h"
#include "game/mission/game_flow.h"
#include "map/meshes/map_mesh.h"
#include "map/octree/octree.h"
#include "map/registry/world_registry.h"
#include "map/trace/map_trace.h"
#include "platform/test_clock.h"
#include "support/files.h"
#include "support/sample_land.h"
#include "support/test_paths.h"
#include "tools/bfs_pack/bfs_pack.h"
#include "tools/map_author/map_author.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/geometry_enum.h"
#include "world/nodes/graph_node.h"
#include "world/objects/graph_obj.h"

namespace {

constexpr float kNone = 1e30f;

// The ground under (x, z): the first land triangle below the top of the world, the map's meshes
// (its boxes) traced through.
float Ground(float x, float z)
{
    const OctreeNode* root = OctreeGetRoot();
    float top = root->boxMax.y + 1.0f;
    for (int pass = 0; pass < 16; ++pass) {
        MapTraceInfo info;
        info.flags = 0;
        info.ignoreObject = nullptr;
        const float start[3] = {x, top, z}, end[3] = {x, root->boxMin.y - 1.0f, z};
        if (!MapTrace(start, end, &info))
            return -kNone;
        if (!info.hitMapMesh)
            return info.hitPoint.y;
        top = info.hitPoint.y - 0.01f;
    }
    return -kNone;
}

// A mesh's faces in the world.
struct Faces {
    std::vector<float> corners;                     // 9 floats a face: three world-space points
    float box[4] = {kNone, kNone, -kNone, -kNone};  // min x, min z, max x, max z

    // The lowest point of the surface over (x, z), kNone where no face lies over the column.
    float LowestAt(float x, float z) const { return At(x, z, true); }
    // The highest point, -kNone where no face lies over the column.
    float HighestAt(float x, float z) const { return -At(x, z, false); }

    float At(float x, float z, bool low) const
    {
        float lowest = kNone;
        for (size_t f = 0; f + 9 <= corners.size(); f += 9) {
            const float* a = &corners[f];
            const float *b = a + 3, *c = a + 6;
            const float area = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
            // Only its underside gives the lowest heights: the faces that face down (wound clockwise
            // as seen from above: the meshes' front faces wind counter-clockwise seen from outside)
            // and lie flat-ish, within 45 degrees of level. The side or the top of a leaning post or
            // a tilted crate hangs over the land beside its foot, as a side does.
            const float ex = b[0] - a[0], ey = b[1] - a[1], ez = b[2] - a[2];
            const float fx = c[0] - a[0], fy = c[1] - a[1], fz = c[2] - a[2];
            const float nx = ey * fz - ez * fy, nz = ex * fy - ey * fx;
            if (std::fabs(area) < 1e-4f || (low && (area > 0.0f || area * area < nx * nx + nz * nz)))
                continue;
            const float s = ((x - a[0]) * (c[2] - a[2]) - (z - a[2]) * (c[0] - a[0])) / area;
            const float t = ((b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0])) / area;
            if (s < 0.0f || t < 0.0f || s + t > 1.0f)
                continue;
            const float y = a[1] + s * (b[1] - a[1]) + t * (c[1] - a[1]);
            lowest = std::min(lowest, low ? y : -y);
        }
        return lowest;
    }
};

// Every drawn mesh of an object by node and mesh name ("<node>/<mesh>"), in world space.
std::map<std::string, Faces> MeshesOf(GraphObj* object)
{
    struct Caller {
        std::map<std::string, Faces> meshes;
    } caller;
    std::vector<u8_t> work(1 << 20);
    GeometryEnumData data;
    data.caller = &caller;
    data.workBuffer = work.data();
    data.workBufferSize = static_cast<u32_t>(work.size());
    object->EnumGeometry(
        [](GeometryEnumData* d) {
            const AnimMesh* mesh = d->node->GetAnimMesh();
            const std::string name =
                std::string(d->node->GetName()) + "/" + mesh->MeshName(mesh->frames[0].meshes[d->meshIndex]);
            Faces& faces = static_cast<Caller*>(d->caller)->meshes[name];
            for (u32_t f = 0; f < d->faceCount; ++f) {
                for (int k = 0; k < 3; ++k) {
                    const float* p = d->vertices + static_cast<size_t>(d->faces[f * 3 + k]) * 3;
                    faces.corners.insert(faces.corners.end(), p, p + 3);
                    faces.box[0] = std::min(faces.box[0], p[0]);
                    faces.box[1] = std::min(faces.box[1], p[2]);
                    faces.box[2] = std::max(faces.box[2], p[0]);
                    faces.box[3] = std::max(faces.box[3], p[2]);
                }
            }
        },
        &data);
    return caller.meshes;
}

// Over every column under a mesh (a grid of about 20 by 20 over its footprint), how far its lowest
// surface stands above the ground: the most, the least and where.
struct Clearance {
    int columns = 0;
    float most = -kNone, least = kNone;
    float mostX = 0, mostZ = 0, leastX = 0, leastZ = 0;
};

Clearance Measure(const Faces& faces)
{
    Clearance c;
    const float stepX = std::max(0.05f, (faces.box[2] - faces.box[0]) / 20.0f);
    const float stepZ = std::max(0.05f, (faces.box[3] - faces.box[1]) / 20.0f);
    for (float x = faces.box[0] + stepX / 2; x < faces.box[2]; x += stepX) {
        for (float z = faces.box[1] + stepZ / 2; z < faces.box[3]; z += stepZ) {
            const float low = faces.LowestAt(x, z);
            if (low == kNone)
                continue;
            const float over = low - Ground(x, z);
            ++c.columns;
            if (over > c.most)
                c.most = over, c.mostX = x, c.mostZ = z;
            if (over < c.least)
                c.least = over, c.leastX = x, c.leastZ = z;
        }
    }
    return c;
}

std::string Where(float x, float z)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(x), static_cast<double>(z));
    return text;
}

// The objects the mission's "create" lines place, but for its soldiers (who stand on their feet)
// and the particle sets: structures, vehicles and weapons.
std::vector<std::string> PlacedObjectNames()
{
    std::istringstream lines(ReadFileBytes(TestDataDir() + "/../../data/sample/mission/map_01/mission.def"));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string create, kind, name;
        if (words >> create >> kind >> name && create == "create" &&
            (kind == "structure" || kind == "vehicle" || kind == "weapon"))
            names.push_back(name);
    }
    return names;
}

class SampleGround : public RenderCoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RenderCoreTest::SetUp());
        m_directStart = g_program.startOptions.directStart;
        g_program.startOptions.directStart = 1;
        std::string error;
        ASSERT_TRUE(BfsPackFolder(TestDataDir() + "/../../data/sample", "main.bfs", error)) << error;
        ASSERT_TRUE(VFSInit());
        PlatformTestClockStart(50000);
        FindCVar("gs_curprimaryweapon")->SetFromText("");
        FindCVar("gs_grenadeweapon")->SetFromText("");
        ASSERT_EQ(GameInitMission("map_01"), 0);
        // The mission's first frames: the jeep's first update sets it on its wheels.
        for (int frame = 0; frame < 3; ++frame) {
            PlatformTestClockAdvance(50);
            GameUpdateFrame(false);
        }
    }
    void TearDown() override
    {
        GameExitToGui("-g");
        PlatformTestClockStop();
        g_program.startOptions.directStart = m_directStart;
        RenderCoreTest::TearDown();
    }

    u8_t m_directStart = 0;
};

}  // namespace

TEST_F(SampleGround, EachPlacedObjectMeetsTheLandUnderItsWholeFootprint)
{
    // Which meshes of each object meet the land and how: a footing reaches the land under every point
    // of it (at most kMostOver above it; below is buried, as a post or a wall's foot is); a wheel
    // touches it (its lowest point at most kMostOver above the land under that point); a door's foot
    // lies on the land at its highest and nowhere under it (it may stand a step above it where the
    // land falls away along the wall). A part that stands upright (a post, a pole, a wall) stands
    // plumb on the slope, within kMostTilt degrees; crates, rocks and the rifle lie with the slope.
    constexpr float kMostOver = 0.3f;
    constexpr float kMostTilt = 1.0f;
    enum class Rule { Footing, Wheel, Door };
    struct Row {
        const char* object;
        const char* mesh;  // "<node>/<mesh>"; every wheel of a vehicle for "tyre"
        Rule rule;
        float mostOver = kMostOver;
        bool upright = false;
    };
    constexpr bool kUpright = true;
    const Row rows[] = {
        {"hut_a", "walls", Rule::Footing, kMostOver, kUpright},
        {"hut_a", "door", Rule::Door},
        {"hut_b", "walls", Rule::Footing, kMostOver, kUpright},
        {"hut_b", "door", Rule::Door},
        {"crate_a", "crate", Rule::Footing},
        {"crate_b", "crate", Rule::Footing},
        {"crate_c", "crate", Rule::Footing},
        {"crate_d", "crate", Rule::Footing},
        {"fence_a", "post_a", Rule::Footing, kMostOver, kUpright},
        {"fence_a", "post_b", Rule::Footing, kMostOver, kUpright},
        {"fence_a", "post_c", Rule::Footing, kMostOver, kUpright},
        {"fence_b", "post_a", Rule::Footing, kMostOver, kUpright},
        {"fence_b", "post_b", Rule::Footing, kMostOver, kUpright},
        {"fence_b", "post_c", Rule::Footing, kMostOver, kUpright},
        {"fence_c", "post_a", Rule::Footing, kMostOver, kUpright},
        {"fence_c", "post_b", Rule::Footing, kMostOver, kUpright},
        {"fence_c", "post_c", Rule::Footing, kMostOver, kUpright},
        {"fence_d", "post_a", Rule::Footing, kMostOver, kUpright},
        {"fence_d", "post_b", Rule::Footing, kMostOver, kUpright},
        {"fence_d", "post_c", Rule::Footing, kMostOver, kUpright},
        {"jeep", "tyre", Rule::Wheel},
        {"pole_a", "pole", Rule::Footing, kMostOver, kUpright},
        {"pole_b", "pole", Rule::Footing, kMostOver, kUpright},
        {"pole_c", "pole", Rule::Footing, kMostOver, kUpright},
        {"ruin_a", "wall", Rule::Footing, kMostOver, kUpright},
        {"ruin_b", "wall", Rule::Footing, kMostOver, kUpright},
        {"ruin_c", "wall", Rule::Footing, kMostOver, kUpright},
        {"ruin_d", "wall", Rule::Footing, kMostOver, kUpright},
        {"rock_a", "base", Rule::Footing},
        {"rock_b", "base", Rule::Footing},
        {"rock_c", "base", Rule::Footing},
        // The rifle lies on its body; the thin barrel, whose underside the model holds 0.85 above the
        // body's, reaches out beyond it a little above the land.
        {"carried_rifle", "body", Rule::Footing},
        {"carried_rifle", "barrel", Rule::Footing, 1.2f},
    };
    // The objects by name: the placed rifle is the one weapon without an owner.
    std::map<std::string, GraphObj*> objects;
    DynamicObject** table = nullptr;
    s32_t count = 0;
    DynObjectsGet(&table, &count);
    for (s32_t i = 0; i < count; ++i) {
        auto* object = dynamic_cast<GraphObj*>(table[i]);
        if (!object || dynamic_cast<Actor*>(object))
            continue;
        if (auto* weapon = dynamic_cast<Weapon*>(object)) {
            if (!weapon->owner)
                objects["carried_rifle"] = object;
            continue;
        }
        objects[object->name.Text()] = object;
    }
    for (const std::string& name : PlacedObjectNames()) {
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), [&](const Row& row) { return name == row.object; }))
            << "the placed object '" << name << "' has no row";
    }
    std::string faults;
    for (const Row& row : rows) {
        const auto object = objects.find(row.object);
        if (object == objects.end()) {
            faults += std::string("\n  ") + row.object + ": not in the world";
            continue;
        }
        const std::string wanted = row.mesh;
        int found = 0;
        for (const auto& [name, faces] : MeshesOf(object->second)) {
            if (name.substr(name.find('/') + 1) != wanted)
                continue;
            ++found;
            const Clearance c = Measure(faces);
            const std::string label = std::string(row.object) + " " + name;
            if (row.upright) {
                // Its tilt off plumb: the angle between the up and the normal of its face that faces
                // most nearly up (its top).
                float mostUp = -1.0f;
                for (size_t f = 0; f + 9 <= faces.corners.size(); f += 9) {
                    const float* a = &faces.corners[f];
                    const float ex = a[3] - a[0], ey = a[4] - a[1], ez = a[5] - a[2];
                    const float fx = a[6] - a[0], fy = a[7] - a[1], fz = a[8] - a[2];
                    const float nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
                    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                    if (length > 1e-6f)
                        mostUp = std::max(mostUp, std::fabs(ny) / length);
                }
                const float tilt = std::acos(std::min(1.0f, mostUp)) * 180.0f / 3.14159265f;
                if (tilt > kMostTilt)
                    faults += "\n  " + label + ": stands " + std::to_string(tilt) +
                              " degrees off plumb (wanted at most " + std::to_string(kMostTilt) + ")";
            }
            if (row.rule == Rule::Wheel) {
                float touch = kNone, x = 0, z = 0;
                for (size_t k = 0; k + 3 <= faces.corners.size(); k += 3) {
                    const float over = faces.corners[k + 1] - Ground(faces.corners[k], faces.corners[k + 2]);
                    if (over < touch)
                        touch = over, x = faces.corners[k], z = faces.corners[k + 2];
                }
                if (touch > row.mostOver)
                    faults += "\n  " + label + ": its lowest point stands " + std::to_string(touch) +
                              " over the land at " + Where(x, z) + " (wanted at most " + std::to_string(row.mostOver) +
                              ")";
            } else if (c.columns == 0) {
                faults += "\n  " + label + ": no column under it";
            } else if (row.rule == Rule::Footing && c.most > row.mostOver) {
                faults += "\n  " + label + ": stands " + std::to_string(c.most) + " over the land at " +
                          Where(c.mostX, c.mostZ) + " (wanted at most " + std::to_string(row.mostOver) + ")";
            } else if (row.rule == Rule::Door && (c.least < -kMostOver || c.least > kMostOver)) {
                faults += "\n  " + label + ": its foot stands from " + std::to_string(c.least) + " (at " +
                          Where(c.leastX, c.leastZ) + ") to " + std::to_string(c.most) +
                          " over the land (wanted its lowest clearance within " + std::to_string(kMostOver) +
                          " of the land: on it, nowhere under it)";
            }
        }
        if (found == 0)
            faults += "\n  " + std::string(row.object) + ": no mesh " + wanted;
    }
    EXPECT_TRUE(faults.empty()) << "placed objects off the land:" << faults;
}

TEST_F(SampleGround, TheMapsBoxesStandOnTheLandTheirFullHeight)
{
    // Each box of the map's description: how high it stands clear of the land wherever it stands
    // (the heights the description means, above the ground rather than above the height 0); its foot
    // reaches under the land all round. A row stands for the box of its name and the pieces
    // "<name>_<letter>" of one built in pieces.
    struct Row {
        const char* box;
        float height;
    };
    const Row rows[] = {{"col_crate", 10.0f}, {"col_crate2", 10.0f}, {"wall", 20.0f}};
    MapAuthorPlan plan;
    std::string error;
    const std::string map = TestDataDir() + "/../../data/sample_map/map_01.txt";
    ASSERT_TRUE(MapAuthorParse(ReadFileBytes(map), ".", plan, error)) << error;
    const OctreeNode* root = OctreeGetRoot();
    ASSERT_NE(root, nullptr);
    const auto ofRow = [](const std::string& name, const Row& row) {
        const std::string box = row.box;
        return name == box || (name.size() == box.size() + 2 && name.rfind(box + "_", 0) == 0);
    };
    std::string faults;
    for (const MapAuthorMesh& mesh : plan.meshes) {
        if (std::none_of(std::begin(rows), std::end(rows), [&](const Row& row) { return ofRow(mesh.name, row); }))
            faults += "\n  the box " + mesh.name + " has no row";
    }
    for (const Row& row : rows) {
        int found = 0;
        for (const MapAuthorMesh& mesh : plan.meshes) {
            if (!ofRow(mesh.name, row))
                continue;
            ++found;
            float low[3] = {kNone, kNone, kNone}, high[3] = {-kNone, -kNone, -kNone};
            for (const MapAuthorVertex& v : mesh.vertices) {
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], v.position[k]);
                    high[k] = std::max(high[k], v.position[k]);
                }
            }
            float least = kNone, leastX = 0, leastZ = 0, lowestGround = kNone;
            for (float x = low[0] + 0.25f; x < high[0]; x += 0.5f) {
                for (float z = low[2] + 0.25f; z < high[2]; z += 0.5f) {
                    // The box's top as the game traces it: the first surface down, when it is the box's.
                    MapTraceInfo info;
                    info.flags = 0;
                    info.ignoreObject = nullptr;
                    const float start[3] = {x, root->boxMax.y + 1.0f, z}, end[3] = {x, root->boxMin.y - 1.0f, z};
                    const bool hit = MapTrace(start, end, &info);
                    const float ground = Ground(x, z);
                    if (ground == -kNone) {
                        faults += "\n  no ground found under " + mesh.name + " at " + Where(x, z);
                        continue;
                    }
                    lowestGround = std::min(lowestGround, ground);
                    const float shown = hit && info.hitMapMesh && mesh.name == info.hitMapMesh->name.Text()
                                            ? info.hitPoint.y - ground
                                            : 0.0f;
                    if (shown < least)
                        least = shown, leastX = x, leastZ = z;
                }
            }
            if (least < row.height - 0.3f)
                faults += "\n  " + mesh.name + " stands " + std::to_string(least) + " clear of the land at " +
                          Where(leastX, leastZ) + " (wanted " + std::to_string(row.height) + " everywhere)";
            // Its foot under the lowest ground of its footprint: no side hangs over a hollow.
            if (low[1] > lowestGround + 0.3f)
                faults += "\n  " + mesh.name + "'s foot at " + std::to_string(low[1]) +
                          " hangs over the land, which falls to " + std::to_string(lowestGround) + " under it";
        }
        if (found == 0)
            faults += std::string("\n  no box ") + row.box + " in the map's description";
    }
    EXPECT_TRUE(faults.empty()) << "boxes buried in the land:" << faults;
}

TEST_F(SampleGround, TheSmokeColumnRisesFromTheRoofOfItsHut)
{
    // The column rises over the first hut of the outpost: its base on the hut's roof, within it.
    DynamicObject* column = DynObjectFind("smoke_column");
    ASSERT_NE(column, nullptr) << "no smoke column in the mission";
    auto* hut = dynamic_cast<GraphObj*>(DynObjectFind("hut_a"));
    ASSERT_NE(hut, nullptr) << "no hut_a in the mission";
    const Vector3 base = column->GetPosition();
    float roof = -kNone;
    for (const auto& [name, faces] : MeshesOf(hut))
        if (name.find("/roof") != std::string::npos)
            roof = std::max(roof, faces.HighestAt(base.x, base.z));
    ASSERT_GT(roof, -kNone) << "the column's base " << Where(base.x, base.z) << " lies outside the hut's roof";
    EXPECT_NEAR(base.y, roof, 0.5f) << "the column's base stands " << base.y - roof << " over the hut's roof";
}
