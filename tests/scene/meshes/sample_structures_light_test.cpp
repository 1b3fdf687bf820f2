// The sample mission's meshes in the map's light: the committed hut and ruin wall, a soldier's torso,
// legs and head, the rifle and the jeep's body, drawn as the object pass draws them, under the sun
// lights the map's colours make, each with the face toward the camera turned from the sun. Such a
// face takes the map's ambient light as the land turned from the sun does, 0.8 of it (the lightmap's
// ambient term), whatever mesh it belongs to: a soldier beside a hut is no darker than its wall.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "map/map_cvars.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "render/render_cvars.h"
#include "render/device/state_cache.h"
#include "scene/meshes/mesh_draw.h"
#include "scene/meshes/object_draw.h"
#include "scene/sky/sun_lights.h"
#include "support/files.h"
#include "support/render_test_support.h"
#include "support/test_paths.h"
#include "tests/scene/scene_fixture.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

using namespace render_test;
using namespace scene_test;

namespace {

namespace fs = std::filesystem;

constexpr float kFov = 1.0f;
constexpr DWORD kClear = 0xFF204080u;

// A mesh of the sample data by its path under component/.
std::unique_ptr<AnimMesh> CommittedMesh(const char* name)
{
    const fs::path path = fs::path(TestDataDir()) / ".." / ".." / "data" / "sample" / "component" / name;
    const std::string image = ReadFileBytes(path);
    auto mesh = std::make_unique<AnimMesh>();
    EXPECT_EQ(AnimMeshReadImage(mesh.get(), image.data(), static_cast<u32_t>(image.size())), ANIM_READ_OK) << path;
    return mesh;
}

class SampleStructuresLight : public RenderCore {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RenderCore::SetUp());
        RenderSetupCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kFov, 1);
        ASSERT_NEAR(g_camera.forward.z, 1.0f, 1e-4f);
        rbfog.value.asBool = false;
        g_hudInput.flags.nightVision = 0;
        RenderSetPassSelector(PASS_SELECTOR_ALL_TERMS);
        RenderSetAnimatedFlag(false);
        RenderSetState(D3DRS_AMBIENT, 0xFF000000);
        RenderSetState(D3DRS_ZENABLE, 1);
        // The object passes' culling: the meshes' front faces wind counter-clockwise.
        RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
        // The sample map's colours; the sun behind the structures and above them, so that their -z
        // faces, toward the camera, are turned from it.
        mcmapambient.SetFromText("(128, 128, 128, 255)");
        mcmapdiffuse.SetFromText("(128, 128, 128, 255)");
        mvsundir.value.asVector[0] = 0.0f;
        mvsundir.value.asVector[1] = 0.5f;
        mvsundir.value.asVector[2] = 1.0f;
        RenderSetSunLights(0);
        m_white = SolidTexture(Device(), 0xFFFFFFFFu);
    }
    void TearDown() override
    {
        if (m_white)
            m_white->Release();
        RenderSetPassSelector(0xFFFFFFFFu);
        RenderCore::TearDown();
    }
    // The mesh's whole first frame, untextured (white), placed so that the point (x, y) of its frame
    // lies on the screen's centre, that far ahead; the centre pixel's green.
    int CentreGreen(AnimMesh* anim, float x, float y, float distance)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClear, 1.0f, 0);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, -x, -y, distance);
        std::vector<u32_t> meshes;
        std::vector<IDirect3DTexture8*> textures;
        for (u32_t i = 0; i < anim->frames[0].meshes_c; ++i) {
            meshes.push_back(i);
            textures.push_back(m_white);
        }
        LodLevel list;
        list.Set(meshes.data(), static_cast<u32_t>(meshes.size()), 0.0f);
        MeshDrawArgs args;
        args.world = &world;
        args.mesh = anim;
        args.meshList = &list;
        args.textures = textures.data();
        MeshDrawLoopFrame(args);
        const Pixels pixels = ReadBackBuffer(Device());
        return static_cast<int>((pixels.At(kWidth / 2, kHeight / 2) >> 8) & 0xFF);
    }
    IDirect3DTexture8* m_white = nullptr;
    SavedVars m_vars{&rbfog, &mcmapambient, &mcmapdiffuse, &mvsundir};
};

}  // namespace

TEST_F(SampleStructuresLight, FacesTurnedFromTheSunTakeTheAmbientLightAsTheLandDoes)
{
    // 0.8 of the map's ambient grey (128 of 255), as the lightmap gives the land turned from the sun.
    const int wanted = static_cast<int>(0.8f * 128.0f + 0.5f);
    struct Case {
        const char* mesh;
        float x, y;      // a point of the -z face, away from doors, windows and dummies
        float distance;  // near enough that the face covers the pixels round the centre
    } cases[] = {
        {"structure/hut.aff", -15.0f, -10.0f, 60.0f},
        {"structure/ruin_wall.aff", 5.0f, -5.0f, 60.0f},
        {"model/default/torso_aim.aff", 1.5f, 0.5f, 20.0f},
        {"model/default/legs_idle.aff", 1.5f, 0.5f, 20.0f},
        {"model/default/H_M0.aff", 0.5f, 0.5f, 20.0f},
        {"model/scout/torso_aim.aff", 1.5f, 0.5f, 20.0f},
        {"weapon/rifle.aff", 0.0f, 0.3f, 10.0f},
        {"vehicle/jeep_body.aff", 0.0f, 4.5f, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        auto anim = CommittedMesh(c.mesh);
        ASSERT_GT(anim->frames_c, 0u);
        const int green = CentreGreen(anim.get(), c.x, c.y, c.distance);
        EXPECT_NEAR(green, wanted, 3) << "the face turned from the sun reads " << green << " of 255, wanted " << wanted
                                      << " (0.8 of the map's ambient 128)";
    }
}
