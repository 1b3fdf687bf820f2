// Meshes made by aff_make from plain-text descriptions, read back by the engine's ".aff" reader and
// the animation cache: boxes, dummies, frames and zones as described; faulty descriptions fail with
// a message that names their line. Also: the sample data's meshes are those their descriptions make.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/vfs_fixture.h"
#include "tools/aff_make/aff_description.h"
#include "world/animation/anim_cache.h"
#include "world/animation/anim_mesh.h"

namespace {

Vector3 Sub(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(Vector3 a, Vector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Positions are flat x, y, z triples, so vertex i starts at 3 * i: index 2 reads positions[6] to
// positions[8].
Vector3 Position(const AnimVertexData& vertices, u32_t index)
{
    return {vertices.positions[index * 3], vertices.positions[index * 3 + 1], vertices.positions[index * 3 + 2]};
}

// A box mesh of the frame: 24 vertices, 12 faces, each face wound counter-clockwise seen from
// outside (the mesh passes cull clockwise faces: the cross product of its edges points towards the
// centre), its extent as described.
::testing::AssertionResult IsBox(const AnimMesh& mesh, u32_t frame, u32_t index, Vector3 centre, Vector3 size)
{
    const AnimVertexData* vertices = mesh.GetMeshVertices(frame, index);
    const AnimFaces* faces = mesh.GetMeshFaces(frame, index);
    // Counts are checked first, so a mesh of another shape fails with its counts rather than with
    // an extent or winding message.
    if (vertices->count != 24 || faces->count != 12)
        return ::testing::AssertionFailure() << vertices->count << " vertices and " << faces->count << " faces";
    // For centre (1, 2, 3) and size (2, 4, 6), as the first case describes, low is (0, 0, 0) and
    // high is (2, 4, 6).
    const Vector3 low{centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2};
    const Vector3 high{centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2};
    if (std::fabs(vertices->boxMin.x - low.x) > 1e-5f || std::fabs(vertices->boxMin.y - low.y) > 1e-5f ||
        std::fabs(vertices->boxMin.z - low.z) > 1e-5f || std::fabs(vertices->boxMax.x - high.x) > 1e-5f ||
        std::fabs(vertices->boxMax.y - high.y) > 1e-5f || std::fabs(vertices->boxMax.z - high.z) > 1e-5f)
        return ::testing::AssertionFailure()
               << "the box spans (" << vertices->boxMin.x << ", " << vertices->boxMin.y << ", " << vertices->boxMin.z
               << ") to (" << vertices->boxMax.x << ", " << vertices->boxMax.y << ", " << vertices->boxMax.z << ")";
    for (u32_t f = 0; f < faces->count; ++f) {
        const Vector3 a = Position(*vertices, faces->indices[f * 3]);
        const Vector3 b = Position(*vertices, faces->indices[f * 3 + 1]);
        const Vector3 c = Position(*vertices, faces->indices[f * 3 + 2]);
        const Vector3 middle{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        // The edge cross product is the face normal, and the middle minus the centre points
        // outwards from the box; their dot must be negative. A zero dot, from a flat face or a
        // normal lying across the box, fails too.
        if (Dot(Cross(Sub(b, a), Sub(c, a)), Sub(middle, centre)) >= 0.0f)
            return ::testing::AssertionFailure() << "face " << f << " winds clockwise seen from outside";
    }
    return ::testing::AssertionSuccess();
}

// The mesh has this many frames, each with this many meshes.
::testing::AssertionResult HasFramesAndMeshes(const AnimMesh& mesh, u32_t frames, u32_t meshes)
{
    // Frame counts are compared before the loop, so it never indexes frames the mesh lacks.
    if (mesh.frames_c != frames)
        return ::testing::AssertionFailure() << "the mesh has " << mesh.frames_c << " frames, not " << frames;
    for (u32_t frame = 0; frame < frames; ++frame) {
        if (mesh.frames[frame].meshes_c != meshes)
            return ::testing::AssertionFailure()
                   << "frame " << frame << " has " << mesh.frames[frame].meshes_c << " meshes, not " << meshes;
    }
    return ::testing::AssertionSuccess();
}

class AffMake : public VfsTest {
protected:
    void TearDown() override
    {
        // The cache is emptied before the base class tears down, while the test's files still
        // stand.
        AnimCacheFreeAll();
        VfsTest::TearDown();
    }
    // The description made into "made<N>.aff" and read through the animation cache; null (the
    // failure reported) when it cannot be parsed, written or read back.
    AnimMesh* Make(const std::string& description)
    {
        aff::AffFile file;
        std::string error;
        if (!aff::ParseAffDescription(description, &file, &error)) {
            ADD_FAILURE() << "the description does not parse: " << error;
            return nullptr;
        }
        // Each call takes a fresh name (made1.aff, made2.aff, ...), so no case reads back a file
        // that an earlier case in the same test wrote.
        const std::string name = "made" + std::to_string(++m_files) + ".aff";
        if (!aff::WriteAff(name, file)) {
            ADD_FAILURE() << "the mesh could not be written to " << name;
            return nullptr;
        }
        AnimMesh* mesh = AnimCacheAcquire(name.c_str(), false);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void; a null is passed on, and the caller skips the case.
        EXPECT_NE(mesh, nullptr) << "the cache does not read " << name << " back";
        return mesh;
    }
    int m_files = 0;
};

TEST_F(AffMake, DescribedBoxesDummiesFramesAndZonesReadBack)
{
    struct Case {
        const char* what;
        const char* description;
        // The frames and the meshes of each frame described: the check reads within them.
        u32_t frames;
        u32_t meshes;
        // Run only once the frame and mesh counts match, so it may index frames[0..frames-1] and
        // meshes[0..meshes-1] freely.
        std::function<void(const AnimMesh&)> check;
    };
    const Case cases[] = {
        {"one textured box", "frames 1\nbox crate 2 4 6 wood.tga 1 2 3\n", 1, 1,
         [](const AnimMesh& m) {
             EXPECT_STREQ(m.MeshName(m.frames[0].meshes[0]), "crate");
             // "box crate 2 4 6 wood.tga 1 2 3" gives the sizes, then the texture, then the
             // centre, which is how this check reads it.
             EXPECT_TRUE(IsBox(m, 0, 0, {1, 2, 3}, {2, 4, 6}));
             ASSERT_EQ(m.textures_c, 1u);
             EXPECT_STREQ(m.textures[0].Text(), "wood.tga");
             // textureWord indexes the texture list, so the first texture named is 0.
             EXPECT_EQ(m.GetMeshTextureRef(0, 0)->textureWord, 0u);
             EXPECT_EQ(m.zoneRoot->childCount, 0);
         }},
        {"a box moving over five frames", "# moves along x\nframes 5 10\nbox b 2 2 2 none 0 0 0 8 0 0  # comment\n", 5,
         1,
         [](const AnimMesh& m) {
             // The second number on the frames line is the rate.
             EXPECT_EQ(m.frameRate, 10.0f);
             // The placement runs from (0, 0, 0) to (8, 0, 0) over frames 0 to 4, so frame 2 sits
             // at 8 × 2 / 4 = 4.
             EXPECT_TRUE(IsBox(m, 0, 0, {0, 0, 0}, {2, 2, 2}));
             EXPECT_TRUE(IsBox(m, 2, 0, {4, 0, 0}, {2, 2, 2}));
             EXPECT_TRUE(IsBox(m, 4, 0, {8, 0, 0}, {2, 2, 2}));
             EXPECT_EQ(m.GetMeshTextureRef(0, 0)->textureWord, ANIM_TEXTURE_NONE);
             // What does not move is kept once.
             EXPECT_EQ(m.GetMeshTextureRef(3, 0), m.GetMeshTextureRef(0, 0));
             // Faces and material are unchanged between frames and compare equal as pointers; the
             // vertices move, so each frame has its own.
             EXPECT_EQ(m.GetMeshFaces(3, 0), m.GetMeshFaces(0, 0));
             EXPECT_NE(m.GetMeshVertices(3, 0), m.GetMeshVertices(0, 0));
         }},
        {"a dummy moving over three frames", "frames 3\ndummy xa 0 9 0 0 12 0\n", 3, 1,
         [](const AnimMesh& m) {
             for (u32_t frame = 0; frame < 3; ++frame) {
                 const AnimDummyFrame* dummy = m.frames[frame].meshes[0].dummyFrame;
                 ASSERT_NE(dummy, nullptr) << frame;
                 // From y 9 to 12 over frames 0 to 2 is a step of (12 − 9) / 2 = 1.5, so frame 1
                 // sits at 10.5.
                 EXPECT_FLOAT_EQ(dummy->origin.y, 9.0f + 1.5f * static_cast<float>(frame)) << frame;
                 // With no axes given, the dummy's x axis lies along world z, its y along y and
                 // its z along x.
                 EXPECT_FLOAT_EQ(dummy->x.z, 1.0f);
                 EXPECT_FLOAT_EQ(dummy->y.y, 1.0f);
                 EXPECT_FLOAT_EQ(dummy->z.x, 1.0f);
             }
             // The name is looked up as "XA" but described as "xa"; the lookup is expected to find
             // it, and FindMesh then gives index 0 in frame 2.
             EXPECT_EQ(m.FindMesh(static_cast<u32_t>(m.FindName("XA")), 2), 0);
         }},
        {"a dummy with its axes given", "frames 1\ndummy xa 0 0 -9 axes -x -y\n", 1, 1,
         [](const AnimMesh& m) {
             const AnimDummyFrame* dummy = m.frames[0].meshes[0].dummyFrame;
             ASSERT_NE(dummy, nullptr);
             EXPECT_FLOAT_EQ(dummy->origin.z, -9.0f);
             EXPECT_FLOAT_EQ(dummy->x.x, -1.0f);
             EXPECT_FLOAT_EQ(dummy->z.y, -1.0f);
             // With X = (−1, 0, 0) and Z = (0, −1, 0), X × Z = ((0)(0) − (0)(−1), (0)(0) −
             // (−1)(0), (−1)(−1) − (0)(0)) = (0, 0, 1).
             EXPECT_FLOAT_EQ(dummy->y.z, 1.0f);  // Y = X x Z
         }},
        {"a dummy turning about a point over three frames",
         "frames 3\ndummy h 0 -2 0 axes -y -x turn -x -90 90 about 0 0 0\n", 3, 1,
         [](const AnimMesh& m) {
             // About -x by -90 degrees first (its front, -y, turned up to -z), then level, then down.
             const float wanted[3] = {-1.0f, 0.0f, 1.0f};
             for (u32_t frame = 0; frame < 3; ++frame) {
                 const AnimDummyFrame* dummy = m.frames[frame].meshes[0].dummyFrame;
                 ASSERT_NE(dummy, nullptr) << frame;
                 // The angle runs −90, 0, 90 over the three frames. At frame 1 the dummy is
                 // unturned: origin (0, −2, 0), x axis (0, −1, 0). At frame 0, −90 about −x equals
                 // +90 about +x, which carries (0, −2, 0) to (0, 0, −2), hence 2 × wanted[0] = −2.
                 const float level = frame == 1 ? 1.0f : 0.0f;
                 EXPECT_NEAR(dummy->origin.y, -2.0f * level, 1e-5f) << "frame " << frame;
                 EXPECT_NEAR(dummy->origin.z, 2.0f * wanted[frame], 1e-5f) << "frame " << frame;
                 EXPECT_NEAR(dummy->x.y, -level, 1e-5f) << "frame " << frame;
                 EXPECT_NEAR(dummy->x.z, wanted[frame], 1e-5f) << "frame " << frame;
                 EXPECT_NEAR(dummy->z.x, -1.0f, 1e-5f) << "the axis turned about stays, frame " << frame;
             }
             // A turning dummy gets vertices of its own in each frame.
             EXPECT_NE(m.GetMeshVertices(2, 0), m.GetMeshVertices(0, 0));
         }},
        {"a box turning about a point over three frames",
         "frames 3\nbox leg 2 2 8 none 0 0 -4 turn +x 0 90 about 0 0 0\n", 3, 1,
         [](const AnimMesh& m) {
             // Stood along -z, laid along +y by a quarter turn about +x about its foot; its faces
             // still wind outwards.
             EXPECT_TRUE(IsBox(m, 0, 0, {0, 0, -4}, {2, 2, 8}));
             // A quarter turn about +x carries the centre (0, 0, −4) to (0, 4, 0) and swaps the y
             // and z sizes. At frame 1, 45 degrees puts the centre at (0, 4√0.5, −4√0.5), hence c.
             EXPECT_TRUE(IsBox(m, 2, 0, {0, 4, 0}, {2, 8, 2}));
             const AnimVertexData* half = m.GetMeshVertices(1, 0);
             const float c = 4.0f * std::sqrt(0.5f);
             EXPECT_NEAR((half->boxMin.y + half->boxMax.y) * 0.5f, c, 1e-4f) << "its middle half way round";
             EXPECT_NEAR((half->boxMin.z + half->boxMax.z) * 0.5f, -c, 1e-4f) << "its middle half way round";
         }},
        {"a box hung from a moving point by a hinge over three frames",
         "frames 3\nbox shin 2 2 8 none 0 0 0 0 6 0 turn +x 0 -90 hinge 0 -1 4\n", 3, 1,
         [](const AnimMesh& m) {
             // Its front bottom edge slides along y on the ground while the box tips forwards over it:
             // stood along -z first, lying along -y from the edge last, never under the ground.
             EXPECT_TRUE(IsBox(m, 0, 0, {0, 1, -4}, {2, 2, 8}));
             // The hinge (0, −1, 4) is the box's front bottom edge in its own coordinates, and the
             // placement puts that edge at the given point. At frame 0 the edge is at the origin,
             // so the centre is (0, 1, −4). At frame 2 it is at (0, 6, 0), and −90 about +x
             // carries the offset (0, 1, −4) to (0, −4, −1), giving the centre (0, 2, −1).
             EXPECT_TRUE(IsBox(m, 2, 0, {0, 2, -1}, {2, 8, 2}));
             for (u32_t frame = 0; frame < 3; ++frame) {
                 const AnimVertexData* box = m.GetMeshVertices(frame, 0);
                 EXPECT_NEAR(box->boxMax.z, 0.0f, 1e-4f) << "its lowest point on the ground, frame " << frame;
                 // At frame 1 the edge is half way, at y = 3, turned −45 degrees. The corner 8
                 // units up from the edge leans back 8√0.5 along −y, while the edge stays the
                 // highest z, at 0.
                 EXPECT_NEAR(box->boxMin.y,
                             frame == 0   ? 0.0f
                             : frame == 1 ? 3.0f - 8.0f * std::sqrt(0.5f)
                                          : -2.0f,
                             1e-4f)
                     << "its front, frame " << frame;
             }
         }},
        {"a still dummy shares its vertices", "frames 2\ndummy xb1 1 2 3\n", 2, 1,
         [](const AnimMesh& m) {
             // A dummy that does not move keeps a single vertex block, shared as the same pointer.
             EXPECT_EQ(m.GetMeshVertices(1, 0), m.GetMeshVertices(0, 0));
             const AnimDummyFrame* dummy = m.frames[1].meshes[0].dummyFrame;
             ASSERT_NE(dummy, nullptr);
             EXPECT_FLOAT_EQ(dummy->origin.z, 3.0f);
         }},
        {"boxes and dummies in order, textures once each",
         "frames 1\nbox a 1 1 1 one.tga 0 0 0\ndummy d 0 0 0\nbox b 1 1 1 two.tga 0 0 0\nbox c 1 1 1 one.tga 0 0 0\n",
         1, 4,
         [](const AnimMesh& m) {
             // Boxes and dummies take mesh slots in the order they are written, so the dummy is
             // mesh 1 and box c is mesh 3.
             EXPECT_STREQ(m.MeshName(m.frames[0].meshes[1]), "d");
             EXPECT_STREQ(m.MeshName(m.frames[0].meshes[3]), "c");
             ASSERT_EQ(m.textures_c, 2u);
             // Textures are listed once each in order of first use: one.tga is 0 and two.tga is 1,
             // and box c reuses 0.
             EXPECT_EQ(m.GetMeshTextureRef(0, 2)->textureWord, 1u);
             EXPECT_EQ(m.GetMeshTextureRef(0, 3)->textureWord, 0u);
         }},
        {"materials: the land's 0.8 grey until a material line, then the colours it gives",
         "frames 2\nbox plain 1 1 1 none 0 0 0\nmaterial ambient 0.1 0.2 0.3 diffuse 1 0.5 0\n"
         "box red 1 1 1 none 0 0 0 0 1 0\ndummy xa 0 0 0\n",
         2, 3,
         [](const AnimMesh& m) {
             // Mesh 0 comes before the material line and keeps the grey. The moving box (mesh 1)
             // and the dummy after it (mesh 2) take the given colours in both frames.
             const struct {
                 u32_t mesh;
                 float ambient[3], diffuse[3];
             } wanted[] = {
                 {0, {0.8f, 0.8f, 0.8f}, {0.8f, 0.8f, 0.8f}},
                 {1, {0.1f, 0.2f, 0.3f}, {1.0f, 0.5f, 0.0f}},
                 {2, {0.1f, 0.2f, 0.3f}, {1.0f, 0.5f, 0.0f}},
             };
             for (const auto& w : wanted) {
                 for (u32_t frame = 0; frame < 2; ++frame) {
                     const AnimMaterial* material = m.GetMeshTextureRef(frame, w.mesh);
                     ASSERT_NE(material, nullptr) << "mesh " << w.mesh << ", frame " << frame;
                     for (int c = 0; c < 3; ++c) {
                         EXPECT_FLOAT_EQ(material->ambient[c], w.ambient[c])
                             << "ambient " << c << " of mesh " << w.mesh << ", frame " << frame;
                         EXPECT_FLOAT_EQ(material->diffuse[c], w.diffuse[c])
                             << "diffuse " << c << " of mesh " << w.mesh << ", frame " << frame;
                     }
                 }
             }
         }},
        {"zones with their points, children and inside flags",
         "frames 1\ndummy d 0 0 0\nzone room 0 0 0 10 0 0 10 5 10\nzone door parent room inside 4 0 0 6 0 0 6 0 1\n"
         "zone crossing_yard inside 20 0 20\n",
         1, 1,
         [](const AnimMesh& m) {
             // Zones without a parent hang from the root in order: room, then crossing_yard; door
             // hangs under room.
             ASSERT_EQ(m.zoneRoot->childCount, 2);
             const AnimZone& room = *m.zoneRoot->children[0];
             EXPECT_STREQ(room.name, "room");
             // Without "inside", a zone keeps its name and cross stays 0.
             EXPECT_EQ(room.cross, 0);
             ASSERT_EQ(room.pointCount, 3);
             EXPECT_EQ(room.points[2].x, 10.0f);
             EXPECT_EQ(room.points[2].y, 5.0f);
             EXPECT_EQ(room.points[2].z, 10.0f);
             ASSERT_EQ(room.childCount, 1);
             const AnimZone& door = *room.children[0];
             // "inside" gives the door its cross flag and "_cross" on its name. crossing_yard
             // already holds "cross" and keeps its name, though its flag is still set; a plain
             // zone named "crossing" is refused below.
             EXPECT_STREQ(door.name, "door_cross");
             EXPECT_EQ(door.cross, 1);
             EXPECT_EQ(door.points[2].z, 1.0f);
             EXPECT_STREQ(m.zoneRoot->children[1]->name, "crossing_yard");
             EXPECT_EQ(m.zoneRoot->children[1]->cross, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnimMesh* mesh = Make(c.description);
        // Make has already reported the failure; the next case still runs.
        if (!mesh)
            continue;
        // A mesh short of what was described fails here, not in a check that reads past its end.
        const ::testing::AssertionResult shape = HasFramesAndMeshes(*mesh, c.frames, c.meshes);
        EXPECT_TRUE(shape);
        // The lambda runs only when the shape matches; a failed ASSERT inside it ends only that
        // lambda, not the loop.
        if (shape)
            c.check(*mesh);
    }
}

TEST_F(AffMake, AFaultyDescriptionFailsNamingItsLine)
{
    const struct {
        const char* description;
        const char* message;
    } cases[] = {
        {"", "no box or dummy described"},
        {"# nothing\n\n", "no box or dummy described"},
        {"box a 1 1 1 none 0 0 0\n", "line 1: 'frames' must come before the boxes and dummies"},
        {"frames 0\n", "line 1: the frame count must be a whole number from 1 to 1000"},
        {"frames 2.5\n", "line 1: the frame count must be a whole number from 1 to 1000"},
        {"frames 1001\n", "line 1: the frame count must be a whole number from 1 to 1000"},
        {"frames 2\nframes 3\n", "line 2: 'frames' given twice"},
        {"frames 2 -1\n", "line 1: the frame rate must be above 0"},
        {"frames 2 3 4\n", "line 1: 'frames' takes a count and an optional rate"},
        {"frames 2\nbox a 1 1 x none 0 0 0\n", "line 2: 'x' is not a number"},
        {"frames 2\nbox a 1 0 1 none 0 0 0\n", "line 2: the sizes of box 'a' must be above 0"},
        {"frames 2\nbox a 1 1 1\n", "line 2: box 'a' needs a texture name or none"},
        {"frames 2\nbox a 1 1 1 none 0 0\n", "line 2: 'a' needs a first placement and an optional last one"},
        {"frames 2\ndummy a 0 0 0 1 1 1 2\n", "line 2: 'a' needs a first placement and an optional last one"},
        {"frames 2\ndummy a 0 0 0\n\ndummy a 1 1 1\n", "line 4: 'a' is described twice"},
        {"frames 2\nsphere a 1\n", "line 2: unknown statement 'sphere'"},
        {"frames 2\ndummy a 0 0 0\nzone z 1 2\n", "line 3: zone 'z' needs points of 3 numbers each"},
        {"frames 2\ndummy a 0 0 0\nzone z\n", "line 3: zone 'z' needs points of 3 numbers each"},
        {"frames 2\ndummy a 0 0 0\nzone z parent nope 0 0 0\n", "line 3: zone 'nope' is not described before 'z'"},
        {"frames 2\ndummy a 0 0 0\nzone crossing 0 0 0\n", "line 3: zone 'crossing' has \"cross\" in its name"},
        {"frames 2\ndummy a 0 0 0\nzone z 0 0 0\nzone z 1 1 1\n", "line 4: zone 'z' is described twice"},
        {"frames 2\ndummy "
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
         " 0 0 0\n",
         "line 2: name 'nnnn"},
        {"frames 2\ndummy a 0 inf 0\n", "line 2: 'inf' is not a number"},
        {"frames 2\ndummy a 0 0 0 axes x -y\n", "line 2: 'x' is not an axis"},
        {"frames 2\ndummy a 0 0 0 axes +y -y\n", "line 2: the axes of dummy 'a' must be at right angles"},
        {"frames 2\ndummy a 0 0 0 axes +y\n", "line 2: 'a' needs a first placement and an optional last one"},
        {"frames 2\ndummy a 0 0 0 turn x 0 90\n", "line 2: 'x' is not an axis"},
        {"frames 2\ndummy a 0 0 0 turn +x 0 ninety\n", "line 2: 'ninety' is not a number"},
        {"frames 2\ndummy a 0 0 0 about 1 1 1\n", "line 2: 'about' of dummy 'a' must follow a turn"},
        {"frames 2\nbox b 1 1 1 none 0 0 0 about 1 1 1\n", "line 2: 'about' of box 'b' must follow a turn"},
        {"frames 2\nbox b 1 1 1 none 0 0 0 hinge 1 1 1\n", "line 2: 'hinge' of box 'b' must follow a turn"},
        {"frames 2\nbox b 1 1 1 none 0 0 0 turn +x 0 9 about 0 0 0 hinge 1 1 1\n",
         "line 2: 'hinge' of box 'b' must follow a turn"},
        {"frames 2\nmaterial ambient 1 1 1\n", "line 2: 'material' takes ambient <r> <g> <b> diffuse <r> <g> <b>"},
        {"frames 2\nmaterial diffuse 1 1 1 ambient 1 1 1\n", "line 2: 'material' takes ambient"},
        {"frames 2\nmaterial ambient 1 1 one diffuse 1 1 1\n", "line 2: 'one' is not a number"},
        {"frames 2\nmaterial ambient 1 1 1 diffuse 1 1.5 1\n",
         "line 2: the colours of 'material' take values from 0 to 1"},
        {"frames 2\nmaterial ambient -0.1 1 1 diffuse 1 1 1\n",
         "line 2: the colours of 'material' take values from 0 to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Only the parser runs here; nothing is written.
        aff::AffFile file;
        std::string error;
        EXPECT_FALSE(aff::ParseAffDescription(c.description, &file, &error));
        // rfind at position 0 is a prefix test, so the error must begin with the message and may
        // go on. The long-name case checks only its opening.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(AffMake, TheCommandWritesTheFileOrFailsWithAMessage)
{
    const std::string command = TestBinDir() + "/aff_make";
    ASSERT_TRUE(std::filesystem::exists(command)) << command;
    ASSERT_TRUE(WriteFileBytes("good.txt", "frames 2\nbox b 1 1 1 none 0 0 0 0 1 0\n"));
    ASSERT_TRUE(WriteFileBytes("bad.txt", "frames 2\nbox b 1 1 1 none 0 0 zero\n"));
    // stderr goes to a file, so the message text can be compared exactly; WIFEXITED and
    // WEXITSTATUS read the status std::system returns on POSIX.
    const int good = std::system((command + " good.txt good.aff 2> good.err").c_str());
    ASSERT_TRUE(WIFEXITED(good));
    EXPECT_EQ(WEXITSTATUS(good), 0);
    // A successful run writes nothing to stderr.
    EXPECT_EQ(ReadFileBytes("good.err"), "");
    // Reading the file back through the cache shows it is a mesh the engine accepts, with both
    // frames.
    AnimMesh* mesh = AnimCacheAcquire("good.aff", false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->frames_c, 2u);

    const int bad = std::system((command + " bad.txt bad.aff 2> bad.err").c_str());
    ASSERT_TRUE(WIFEXITED(bad));
    EXPECT_NE(WEXITSTATUS(bad), 0);
    // The message is the program name, then the description's name, then the parser's line
    // message.
    EXPECT_EQ(ReadFileBytes("bad.err"), "aff_make: bad.txt: line 2: 'zero' is not a number\n");
    // A failed description leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists("bad.aff"));

    const int missing = std::system((command + " none.txt none.aff 2> missing.err").c_str());
    EXPECT_NE(WEXITSTATUS(missing), 0);
    EXPECT_EQ(ReadFileBytes("missing.err"), "aff_make: cannot read none.txt\n");
    const int usage = std::system((command + " 2> usage.err").c_str());
    EXPECT_NE(WEXITSTATUS(usage), 0);
    // find anywhere, not a prefix, so the usage line may sit among other text.
    EXPECT_NE(ReadFileBytes("usage.err").find("usage: aff_make <description> <out.aff>"), std::string::npos);
}

// The sample vegetation's meshes (component/extras) are what their descriptions make: after changing
// one, scripts/sample_veg makes them anew.
TEST(SampleMeshes, TheVegetationMeshesAreThoseTheirDescriptionsMake)
{
    namespace fs = std::filesystem;
    // The data folder is reached two levels above the test data folder.
    const fs::path data = fs::path(TestDataDir()) / ".." / ".." / "data";
    int made = 0;
    for (const fs::directory_entry& description : fs::directory_iterator(data / "sample_veg")) {
        // Each description's mesh shares its stem, with ".aff" in place of its own extension.
        const fs::path mesh = data / "sample" / "component" / "extras" / (description.path().stem().string() + ".aff");
        SCOPED_TRACE(mesh.string());
        aff::AffFile file;
        std::string error;
        ASSERT_TRUE(aff::ParseAffDescription(ReadFileBytes(description.path().string()), &file, &error)) << error;
        // The writer's bytes must match the stored file byte for byte.
        EXPECT_TRUE(aff::AffImage(file) == ReadFileBytes(mesh.string())) << "not current: run scripts/sample_veg";
        ++made;
    }
    // An empty or missing set of descriptions would otherwise pass without checking anything.
    EXPECT_GT(made, 0);
}

// The sample data's meshes are exactly what their descriptions make: after changing a description or
// the writer, scripts/sample_meshes makes them anew.
TEST(SampleMeshes, AreThoseTheirDescriptionsMake)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(TestDataDir()) / ".." / ".." / "data";
    const fs::path descriptions = data / "sample_meshes";
    const fs::path meshes = data / "sample" / "component" / "model";
    TempDir folder;
    int made = 0;
    // Descriptions sit one class folder deep, and each mesh sits under a class folder of the same
    // name.
    for (const fs::directory_entry& classFolder : fs::directory_iterator(descriptions)) {
        for (const fs::directory_entry& description : fs::directory_iterator(classFolder.path())) {
            const std::string name = description.path().stem().string();
            const fs::path mesh = meshes / classFolder.path().filename() / (name + ".aff");
            SCOPED_TRACE(mesh.string());
            aff::AffFile file;
            std::string error;
            ASSERT_TRUE(aff::ParseAffDescription(ReadFileBytes(description.path().string()), &file, &error)) << error;
            EXPECT_TRUE(aff::AffImage(file) == ReadFileBytes(mesh.string()))
                << "not current: run scripts/sample_meshes";
            ++made;
        }
    }
    EXPECT_GT(made, 0);
    // No mesh is left without its description.
    for (const fs::directory_entry& classFolder : fs::directory_iterator(meshes)) {
        for (const fs::directory_entry& mesh : fs::directory_iterator(classFolder.path())) {
            const fs::path description =
                descriptions / classFolder.path().filename() / (mesh.path().stem().string() + ".txt");
            EXPECT_TRUE(fs::exists(description)) << mesh.path() << " has no description";
        }
    }
}

}  // namespace
