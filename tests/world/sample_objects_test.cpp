// The sample mission's placed objects are exactly what their descriptions make: the meshes of
// data/sample_objects/meshes, their definitions, and the object lines, clustered group and wires
// that the layout data/sample_objects/outpost.txt makes over the sample land. After changing a
// description, the layout, the land or the writer, scripts/sample_objects makes them anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3dx8_math.h"
#include "support/files.h"
#include "support/test_paths.h"
#include "tools/aff_make/aff_writer.h"
#include "tools/map_author/map_author.h"
#include "tools/outpost_make/object_mesh.h"
#include "tools/outpost_make/outpost_layout.h"
#include "world/animation/anim_mesh.h"

namespace {

namespace fs = std::filesystem;

fs::path DataFolder()
{
    return fs::path(TestDataDir()) / ".." / ".." / "data";
}

TEST(SampleObjects, MeshesAndDefinitionsAreThoseTheirDescriptionsMake)
{
    const fs::path descriptions = DataFolder() / "sample_objects" / "meshes";
    const fs::path meshes = DataFolder() / "sample" / "component" / "structure";
    const fs::path definitions = DataFolder() / "sample" / "object" / "structures";
    int made = 0;
    for (const fs::directory_entry& description : fs::directory_iterator(descriptions)) {
        const std::string name = description.path().stem().string();
        SCOPED_TRACE(name);
        aff::AffFile file;
        std::string error;
        ASSERT_TRUE(outpost::ParseObjectMesh(ReadFileBytes(description.path()), &file, &error)) << error;
        EXPECT_TRUE(aff::AffImage(file) == ReadFileBytes(meshes / (name + ".aff")))
            << "not current: run scripts/sample_objects";
        EXPECT_NE(ReadFileBytes(definitions / (name + ".def")).find("anim body root " + name + "\n"),
                  std::string::npos);
        ++made;
    }
    // No mesh or definition is left without its description.
    for (const fs::path& folder : {meshes, definitions}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".aff" || entry.path().extension() == ".def") {
                EXPECT_TRUE(fs::exists(descriptions / (entry.path().stem().string() + ".txt"))) << entry.path();
            }
        }
    }
    EXPECT_EQ(made, 6);
}

TEST(SampleObjects, MissionFilesAreThoseTheLayoutMakes)
{
    MapAuthorPlan land;
    std::string error;
    const fs::path map = DataFolder() / "sample_map" / "map_01.txt";
    ASSERT_TRUE(MapAuthorParse(ReadFileBytes(map), map.parent_path().string(), land, error)) << error;
    outpost::OutpostFiles files;
    ASSERT_TRUE(
        outpost::MakeOutpost(ReadFileBytes(DataFolder() / "sample_objects" / "outpost.txt"), land, &files, &error))
        << error;
    const fs::path mission = DataFolder() / "sample" / "mission" / "map_01";
    const std::string definition = ReadFileBytes(mission / "mission.def");
    EXPECT_EQ(definition, outpost::MissionWithObjects(definition, files.objects))
        << "not current: run scripts/sample_objects";
    EXPECT_EQ(ReadFileBytes(mission / "mission.ctr"), files.clusters) << "not current: run scripts/sample_objects";
    EXPECT_EQ(ReadFileBytes(mission / "mission.cog"), files.wires) << "not current: run scripts/sample_objects";
    // The land lines stay first.
    EXPECT_EQ(definition.rfind("land hills\n", 0), 0u);
}

// The pole's connection points, as the game's mesh reader sees them: wire n arrives at "+n" and
// leaves from "-n".
TEST(SampleObjects, PointsBecomeNamedBoxesOfTheMesh)
{
    aff::AffFile file;
    std::string error;
    ASSERT_TRUE(
        outpost::ParseObjectMesh("frames 1\n"
                                 "box pole 1 10 1 none 0 5 0  # point in a comment\n"
                                 "point +0 -2 9.5 0\n"
                                 "point -15 3 9 -1\n",
                                 &file, &error))
        << error;
    const std::string image = aff::AffImage(file);
    AnimMesh mesh;
    ASSERT_EQ(AnimMeshReadImage(&mesh, image.data(), static_cast<u32_t>(image.size())), ANIM_READ_OK);
    ASSERT_EQ(mesh.dummyBoxes_c, 2u);
    EXPECT_STREQ(mesh.dummyBoxes[0].name, "+0");
    EXPECT_FLOAT_EQ(mesh.dummyBoxes[0].position.x, -2.0f);
    EXPECT_FLOAT_EQ(mesh.dummyBoxes[0].position.y, 9.5f);
    EXPECT_STREQ(mesh.dummyBoxes[1].name, "-15");
    EXPECT_FLOAT_EQ(mesh.dummyBoxes[1].position.z, -1.0f);
    EXPECT_EQ(mesh.frames_c, 1u);
}

// A structure's description sets its material as any mesh description does; without one, its faces
// take the reader's default, ambient as strong as diffuse.
TEST(SampleObjects, MaterialsAreThoseTheDescriptionGives)
{
    aff::AffFile file;
    std::string error;
    ASSERT_TRUE(
        outpost::ParseObjectMesh("frames 1\n"
                                 "box wall 1 10 1 none 0 5 0\n"
                                 "material ambient 0.3 0.3 0.3 diffuse 0.9 0.9 0.9\n"
                                 "box roof 1 1 1 none 0 10 0\n"
                                 "point +0 0 11 0\n",
                                 &file, &error))
        << error;
    ASSERT_EQ(file.frames.size(), 1u);
    ASSERT_EQ(file.frames[0].meshes.size(), 2u);
    const aff::Material& wall = file.frames[0].meshes[0].material;
    const aff::Material& roof = file.frames[0].meshes[1].material;
    EXPECT_FLOAT_EQ(wall.ambient[0], 0.8f) << "the default ambient";
    EXPECT_FLOAT_EQ(wall.diffuse[0], 0.8f) << "the default diffuse";
    EXPECT_FLOAT_EQ(roof.ambient[0], 0.3f) << "the ambient the description gives";
    EXPECT_FLOAT_EQ(roof.diffuse[0], 0.9f) << "the diffuse the description gives";
}

TEST(SampleObjects, LayoutLinesAreWrittenForTheMission)
{
    MapAuthorPlan land;
    land.size = 100.0f;
    land.grid = 3;
    MapAuthorFlatHeights(land, 25.0f);
    outpost::OutpostFiles files;
    std::string error;
    ASSERT_TRUE(
        outpost::MakeOutpost("object structure hut_a ..\\structures\\hut -20 30 90\n"
                             "object structure rock_a ..\\structures\\rock 5 -5\n"
                             "cluster ruins 10\nadd rock_a\n"
                             "wire power CROSS 0.03 0.25 wire 1 8\nadd hut_a\nadd rock_a\n",
                             land, &files, &error))
        << error;
    EXPECT_EQ(files.objects, std::string(outpost::kObjectsMarker) +
                                 "\ncreate structure hut_a\ntemplate ..\\structures\\hut\npos root -2 2.5 3\n"
                                 "rot root 0 1.571 0\ncreate structure rock_a\ntemplate ..\\structures\\rock\n"
                                 "pos root 0.5 2.5 -0.5\n");
    EXPECT_EQ(files.clusters, "cluster ruins 10\nadd rock_a\n");
    EXPECT_EQ(files.wires, "group power CROSS 0.03 0.25 wire 1 8\nadd hut_a\nadd rock_a\n");

    // The object lines replace those of an earlier run and keep what stands before them.
    const std::string mission = "land hills\nenv map_01\n";
    const std::string once = outpost::MissionWithObjects(mission, files.objects);
    EXPECT_EQ(once, mission + files.objects);
    EXPECT_EQ(outpost::MissionWithObjects(once, "# other\n"), mission + "# other\n");
    EXPECT_EQ(outpost::MissionWithObjects("land hills", "x\n"), "land hills\nx\n");
}

// The root's place and turn as an object's lines give them: "pos" in tenths, "rot" in radians.
struct Root {
    float x = 0, y = 0, z = 0, pitch = 0, yaw = 0, roll = 0;
};

Root ReadRoot(const std::string& lines)
{
    Root root;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, node;
        words >> key >> node;
        if (key == "pos")
            words >> root.x >> root.y >> root.z, root.x *= 10, root.y *= 10, root.z *= 10;
        else if (key == "rot")
            words >> root.pitch >> root.yaw >> root.roll;
    }
    return root;
}

// A point of the object's own frame in the world, turned as the game turns a root node.
D3DXVECTOR3 InWorld(const Root& root, float x, float y, float z)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, root.yaw, root.pitch, root.roll);
    const D3DXVECTOR3 local(x, y, z);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &local, &turn);
    return {out.x + root.x, out.y + root.y, out.z + root.z};
}

// Each footing sets its objects on a sloping plane as it says: the feet (their corners) against the
// land, and how the object is turned. The plane's height is exact on every land triangle.
TEST(SampleObjects, FootingsSetTheObjectsOnTheSlopingLand)
{
    MapAuthorPlan land;
    land.size = 100.0f;
    land.grid = 3;
    const auto plane = [](float x, float z) { return 0.2f * x + 0.1f * z + 3.0f; };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            land.heights.push_back(plane(-50.0f + 50.0f * i, -50.0f + 50.0f * j));
    struct Case {
        const char* how;
        const char* rectangle;  // x0 z0 x1 z1 of the feet
        bool tilted;            // turned off the upright
        bool onLand;            // every corner on the land (else: at most on it, or at least on it)
        bool above;             // nothing of them under the land (the entrance, a wall along the slope)
    };
    const Case cases[] = {
        {"lie", "-4 -3 4 5", true, true, false},
        {"along", "-15 -0.6 15 0.6", false, false, true},
        {"upright", "-2 -2 2 2", false, false, false},
        {"entrance", "-4.5 -15.8 4.5 -15", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string rectangle = c.rectangle;
        for (const char* kind : {"object", "weapon"}) {
            const std::string layout =
                std::string("footing t ") + c.how + " 0.5 " + rectangle + "\n" +
                (kind == std::string("object") ? "object structure s t 10 20 30\n" : "weapon rifle t 10 20 30\n");
            outpost::OutpostFiles files;
            std::string error;
            ASSERT_TRUE(outpost::MakeOutpost(layout, land, &files, &error)) << error;
            const Root root = ReadRoot(files.objects);
            // The game keeps an object's height only when it "flies"; a weapon lies where it is put.
            EXPECT_EQ(files.objects.find("\nfly 1\n") != std::string::npos, kind == std::string("object"))
                << files.objects;
            EXPECT_NEAR(root.yaw, 30.0f * 3.14159265f / 180.0f, 1e-3f) << files.objects;
            EXPECT_EQ(root.pitch != 0.0f || root.roll != 0.0f, c.tilted) << files.objects;
            // Upright across its length: its own z axis stays level.
            if (c.how == std::string("along")) {
                EXPECT_NEAR(InWorld(root, 0, 0, 1).y - root.y, 0.0f, 1e-3f) << files.objects;
            }
            std::istringstream values(rectangle);
            float x0, z0, x1, z1;
            values >> x0 >> z0 >> x1 >> z1;
            float least = 1e9f, most = -1e9f;
            for (float x : {x0, x1}) {
                for (float z : {z0, z1}) {
                    const D3DXVECTOR3 foot = InWorld(root, x, 0.5f, z);
                    const float over = foot.y - plane(foot.x, foot.z);
                    least = std::min(least, over);
                    most = std::max(most, over);
                }
            }
            if (c.onLand) {
                EXPECT_NEAR(least, 0.0f, 0.02f) << files.objects;
                EXPECT_NEAR(most, 0.0f, 0.02f) << files.objects;
            } else if (c.above) {
                EXPECT_NEAR(least, 0.0f, 0.02f) << "the lowest foot over the land is not on it\n" << files.objects;
                EXPECT_GT(most, 0.5f) << "the land under the feet is level?\n" << files.objects;
            } else {
                EXPECT_NEAR(most, 0.0f, 0.02f) << "the highest foot is not on the land\n" << files.objects;
                EXPECT_LT(least, -0.1f) << "the land under the feet is level?\n" << files.objects;
            }
        }
    }
}

TEST(SampleObjects, FaultsNameTheirLine)
{
    MapAuthorPlan land;
    land.size = 100.0f;
    land.grid = 3;
    MapAuthorFlatHeights(land, 0.0f);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case layouts[] = {
        {"object structure a t 1\n", "line 1: 'object' takes a class, a name, a template, x, z and an optional turn"},
        {"object structure a t 1 z\n", "line 1: 'z' is not a number"},
        {"object structure a t 60 0\n", "line 1: 'a' lies outside the land"},
        {"object structure a t 0 0\nobject structure a t 1 1\n", "line 2: 'a' is described twice"},
        {"# none yet\nadd a\n", "line 2: 'add' before any 'cluster' or 'wire'"},
        {"cluster c 1\nadd b\n", "line 2: 'b' is no object described before"},
        {"cluster c\n", "line 1: 'cluster' takes a name and a distance"},
        {"wire w CROSS 1 2 t 3\n",
         "line 1: 'wire' takes a name, profile, width, sag, texture, texture length and segments"},
        {"place a\n", "line 1: unknown statement 'place'"},
        {"footing t lie 0 1 2 3\n", "line 1: 'footing' takes a template, how, a bottom and rectangles of 4 numbers"},
        {"footing t sideways 0 1 2 3 4\n", "line 1: 'sideways' is no footing (entrance, upright, along or lie)"},
        {"footing t lie 0 1 x 3 4\n", "line 1: 'x' is not a number"},
        {"footing t lie 0 1 2 3 4\nfooting t upright 0 1 2 3 4\n", "line 2: the footing of 't' is described twice"},
    };
    for (const Case& c : layouts) {
        outpost::OutpostFiles files;
        std::string error;
        EXPECT_FALSE(outpost::MakeOutpost(c.text, land, &files, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    const Case meshes[] = {
        {"frames 1\nbox b 1 1 1 none 0 0 0\npoint +0 1 2\n", "line 3: 'point' takes a name and a position (3 numbers)"},
        {"frames 1\npoint +0 1 2 x\n", "line 2: 'x' is not a number"},
        {"frames 1\npoint a_name_of_sixteen 1 2 3\n",
         "line 2: point name 'a_name_of_sixteen' is longer than 15 characters"},
        {"frames 1\npoint +0 1 2 3\npoint +0 1 2 3\n", "line 3: point '+0' is described twice"},
        // The mesh reader's own messages keep their line numbers past the points.
        {"frames 1\npoint +0 1 2 3\nbox b 1 1 none 0 0 0\n", "line 3: 'none' is not a number"},
    };
    for (const Case& c : meshes) {
        aff::AffFile file;
        std::string error;
        EXPECT_FALSE(outpost::ParseObjectMesh(c.text, &file, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
