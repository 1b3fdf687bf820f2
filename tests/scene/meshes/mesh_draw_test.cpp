// The graphic-object mesh renderers: frame pairs, the level-of-detail verdicts, mesh draw records,
// and what the one-frame and interpolating paths put on the offscreen device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/frame_view.h"
#include "game/game_state.h"
#include "map/map_cvars.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "render/land/map_render_setup.h"
#include "render/render_cvars.h"
#include "render/device/state_cache.h"
#include "render/textures/texture_manager.h"
#include "scene/draw_records/draw_record_replay.h"
#include "scene/draw_records/draw_records.h"
#include "scene/meshes/gpu_anim_buffers.h"
#include "scene/meshes/mesh_draw.h"
#include "scene/meshes/object_draw.h"
#include "scene/passes/object_pass.h"
#include "scene/scene_state.h"
#include "support/render_test_support.h"
#include "tests/scene/anim_mesh_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tools/aff_make/aff_description.h"
#include "world/nodes/graph_node.h"
#include "world/nodes/mesh_collision.h"
#include "world/nodes/mesh_trace.h"
#include "world/nodes/object_trace.h"

using namespace render_test;
using namespace scene_test;

namespace {

// Reads a render state straight from the device rather than through the renderer's own setters, so
// the tests see what the drawing code left behind; the starting value comes back unchanged if the
// call writes nothing.
u32_t RenderGetStateForTest(D3DRENDERSTATETYPE state)
{
    DWORD value = 0xDEADBEEF;
    g_render.device->GetRenderState(state, &value);
    return value;
}

// Builds an animation file with `frames` frames, each holding `meshes` copies of the same small
// mesh. The frame-pair test uses it to vary the frame count and the mesh count independently.
aff::AffFile Frames(u32_t frames, u32_t meshes)
{
    aff::AffFile file;
    file.strings = {"mesh"};
    for (u32_t f = 0; f < frames; ++f) {
        aff::Frame frame;
        for (u32_t m = 0; m < meshes; ++m)
            frame.meshes.push_back(SizedMesh(3, 1));
        file.frames.push_back(frame);
    }
    return file;
}

TEST(MeshFramePairs, FramesWrapByOneLessThanTheCountAndCrossFadesStartFromTheSource)
{
    // Ten frames of two meshes, one frame of two meshes, and four frames of one mesh; the
    // four-frame file is the cross-fade source.
    auto ten = ReadAff(Frames(10, 2));
    auto one = ReadAff(Frames(1, 2));
    auto four = ReadAff(Frames(4, 1));
    // A default animation with no frames: the pair lookup must refuse it, just as it refuses a
    // null animation.
    AnimMesh none;
    struct Row {
        const AnimMesh* anim;
        const AnimMesh* source;
        float frame, sourceFrame, weight;
        bool drawn;
        const AnimMesh* first;
        u32_t frame1, frame2;
        float t;
        u32_t meshCount;
    };
    // Frames wrap by the count minus one. With ten frames, 9.5 becomes 0.5 (frames 0 and 1, t 0.5)
    // and 13.0 becomes 4 (frames 4 and 5, t 0). A single frame wraps by zero, so 0.75 keeps frame
    // 0 twice with t 0.75. In a fade the source frame wraps by its own count minus one: 7.0 over
    // four frames gives 7 - 3 - 3 = 1. The weight becomes t, and the mesh count comes from the new
    // animation.
    const Row rows[] = {
        {ten.get(), nullptr, 5.25f, 0.0f, 0.0f, true, ten.get(), 5, 6, 0.25f, 2},
        {ten.get(), nullptr, 9.5f, 0.0f, 0.0f, true, ten.get(), 0, 1, 0.5f, 2},
        {ten.get(), nullptr, 13.0f, 0.0f, 0.0f, true, ten.get(), 4, 5, 0.0f, 2},
        {one.get(), nullptr, 0.75f, 0.0f, 0.0f, true, one.get(), 0, 0, 0.75f, 2},
        {&none, nullptr, 1.0f, 0.0f, 0.0f, false, nullptr, 0, 0, 0.0f, 0},
        {nullptr, nullptr, 1.0f, 0.0f, 0.0f, false, nullptr, 0, 0, 0.0f, 0},
        // A cross-fade: frame 1 from the source, frame 2 the new animation's frame 0, the mesh count
        // the new animation's.
        {ten.get(), four.get(), 0.0f, 2.5f, 0.25f, true, four.get(), 2, 0, 0.25f, 2},
        {ten.get(), four.get(), 0.0f, 7.0f, 0.0f, true, four.get(), 1, 0, 0.0f, 2},
        // A frame held through the fade: towards that frame of the new animation.
        {ten.get(), four.get(), 6.0f, 2.5f, 0.25f, true, four.get(), 2, 6, 0.25f, 2},
    };
    for (const Row& row : rows) {
        MeshFramePair pair;
        // The return value says whether anything is drawn; the pair's fields are checked only when
        // it is true.
        ASSERT_EQ(MeshFramePairOf(row.anim, row.source, row.frame, row.sourceFrame, row.weight, &pair), row.drawn)
            << row.frame;
        if (!row.drawn)
            continue;
        EXPECT_EQ(pair.first, row.first) << row.frame;
        EXPECT_EQ(pair.frame1, row.frame1) << row.frame;
        EXPECT_EQ(pair.frame2, row.frame2) << row.frame;
        EXPECT_FLOAT_EQ(pair.t, row.t) << row.frame;
        EXPECT_EQ(pair.meshCount, row.meshCount) << row.frame;
        // A pair blends exactly when a cross-fade source was passed in, whatever the weight.
        EXPECT_EQ(pair.blending, row.source != nullptr);
    }
}

// Level-of-detail settings tagged as such, with only step 0's mode and hide byte filled in; the
// zero initialiser leaves every other step undrawn.
MeshSettings Settings(u32_t mode, u8_t hidden = 0, u8_t lit = 1, u8_t land = 0)
{
    MeshSettings settings = {};
    settings.lodTagged = 1;
    settings.lodMode[0] = mode;
    settings.lodHidden[0] = hidden;
    settings.lit = lit;
    settings.landTexture = land;
    return settings;
}

// Each row pairs a mesh's own detail level (-1 for every step) with the requested step, an
// optional settings record and the hide request. Each row then checks the verdict and, when the
// mesh is not skipped, the three state flags.
TEST(MeshLodFilters, StepsFlagsAndHideBytesDecide)
{
    const MeshSettings drawn = Settings(MESH_LOD_DRAWN);
    const MeshSettings notDrawn = Settings(0);
    const MeshSettings hidden = Settings(MESH_LOD_DRAWN, 1);
    const MeshSettings translucent = Settings(MESH_LOD_DRAWN | MESH_LOD_TRANSLUCENT);
    const MeshSettings tested = Settings(MESH_LOD_DRAWN | MESH_LOD_ALPHA_TEST | MESH_LOD_NO_MIP);
    const MeshSettings unlit = Settings(MESH_LOD_DRAWN, 0, 0);
    // Unlike Settings, this leaves lodTagged at 0 and gives steps 0 and 1 different modes, so the
    // verdict must follow the entry of the step that is asked for.
    MeshSettings perStep = {};
    perStep.lodMode[0] = 0;
    perStep.lodMode[1] = MESH_LOD_DRAWN;
    perStep.lit = 1;
    struct Row {
        const char* what;
        s32_t meshStep;
        const MeshSettings* record;
        s32_t step;
        bool hide;
        MeshVerdict verdict;
        bool alphaTest, noMip, lightingOff;
    };
    // Step 255 keeps only meshes made for every step, while step -1 turns the step filter off. A
    // hide byte skips a mesh only when hiding is asked for, and a translucent mode turns the
    // verdict into Queue rather than Draw.
    const Row rows[] = {
        {"every step", -1, nullptr, 2, true, MeshVerdict::Draw, false, false, false},
        {"own step", 1, nullptr, 1, true, MeshVerdict::Draw, false, false, false},
        {"other step", 1, nullptr, 0, true, MeshVerdict::Skip, false, false, false},
        {"step 255 keeps every-step meshes", -1, nullptr, 255, true, MeshVerdict::Draw, false, false, false},
        {"step 255 drops the others", 0, nullptr, 255, true, MeshVerdict::Skip, false, false, false},
        {"no step filter", 1, nullptr, -1, true, MeshVerdict::Draw, false, false, false},
        {"drawn", -1, &drawn, 0, true, MeshVerdict::Draw, false, false, false},
        {"not drawn at the step", -1, &notDrawn, 0, true, MeshVerdict::Skip, false, false, false},
        {"hidden", -1, &hidden, 0, true, MeshVerdict::Skip, false, false, false},
        {"hidden but not asked", -1, &hidden, 0, false, MeshVerdict::Draw, false, false, false},
        {"translucent", -1, &translucent, 0, true, MeshVerdict::Queue, false, false, false},
        {"alpha-tested without mips", -1, &tested, 0, true, MeshVerdict::Draw, true, true, false},
        {"unlit", -1, &unlit, 0, true, MeshVerdict::Draw, false, false, true},
        {"per-step flags", -1, &perStep, 1, true, MeshVerdict::Draw, false, false, false},
        {"per-step flags elsewhere", -1, &perStep, 0, true, MeshVerdict::Skip, false, false, false},
    };
    for (const Row& row : rows) {
        AnimFrameMesh mesh;
        // The mesh carries its own level; everything else about it stays default.
        mesh.detailLevel = row.meshStep;
        const MeshLodVerdict v = MeshLodFilter(mesh, row.record, row.step, row.hide);
        EXPECT_EQ(v.verdict, row.verdict) << row.what;
        // A skipped mesh carries no meaningful flags, so they are only compared for drawn and
        // queued meshes.
        if (v.verdict == MeshVerdict::Skip)
            continue;
        EXPECT_EQ(v.alphaTest, row.alphaTest) << row.what;
        EXPECT_EQ(v.noMip, row.noMip) << row.what;
        EXPECT_EQ(v.lightingOff, row.lightingOff) << row.what;
    }
}

// Opaque black: ReadBackBuffer returns alpha 255, so an untouched pixel compares equal to this.
constexpr DWORD kClear = 0xFF000000;
constexpr float kFov = 1.2f;

// A quad in the plane z whose material gives a red emissive term and a blue ambient term, with no
// diffuse. Under a white ambient light with both terms selected it reads magenta, and with neither
// it reads black.
aff::Mesh Quad(float x0, float x1, float y0, float y1, float z = 0.0f)
{
    // The four corners wind x0,y0 to x1,y0 to x1,y1 to x0,y1; later tests that care about culling
    // reverse this winding where needed.
    aff::Mesh mesh = aff::QuadMesh(0, {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}});
    mesh.material = aff::Material();
    for (float& c : mesh.material.ambient)
        c = 0.0f;
    for (float& c : mesh.material.diffuse)
        c = 0.0f;
    mesh.material.emissive[0] = 1.0f;  // red, whatever the lights
    mesh.material.ambient[2] = 1.0f;   // blue under a white ambient light
    return mesh;
}

// Every test here draws into an offscreen device with the camera at the origin looking along +z,
// with fog, single-pass drawing, depth testing, culling and both lights off unless the test turns
// them on.
class MeshDraw : public RenderCore {
protected:
    void SetUp() override
    {
        RenderCore::SetUp();
        RenderSetupCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kFov, 1);
        // DrawFrame places meshes along +z and relies on this; a different camera setup would put
        // every quad off screen.
        ASSERT_NEAR(g_camera.forward.z, 1.0f, 1e-4f);
        rbfog.value.asBool = false;
        rbsp.value.asBool = false;
        // All material terms on, so the emissive red and the ambient blue both reach the pixel
        // until a test narrows the selector.
        RenderSetPassSelector(PASS_SELECTOR_ALL_TERMS);
        RenderSetAnimatedFlag(false);
        RenderSetObjectFog(true);
        g_frameView.viewModeToggle = 0;
        g_hudInput.flags.nightVision = 0;
        RenderMeshPassIndex = 0;
        // Black ambient: by default only the emissive red shows.
        RenderSetState(D3DRS_AMBIENT, 0xFF000000);
        RenderSetState(D3DRS_ZENABLE, 0);
        // No culling, so a quad's winding does not matter until a test sets a cull mode itself.
        RenderSetState(D3DRS_CULLMODE, D3DCULL_NONE);
        Device()->LightEnable(0, FALSE);
        Device()->LightEnable(1, FALSE);
    }
    void TearDown() override
    {
        // Test 645 puts fixture-owned textures into a land slot; the slots are emptied before
        // those textures are released just below.
        for (LandTextureSlot& slot : g_mapRender.landTextures)
            slot = {};
        for (IDirect3DTexture8* texture : m_textures)
            texture->Release();
        RenderMeshPassIndex = 0;
        GpuAnimSetCreateFault(nullptr);
        GpuAnimRelease();
        DrawRecordSetRecordingOff(false);
        DrawRecordListFree();
        // Leaves the pass selector at all bits set for whatever runs next.
        RenderSetPassSelector(0xFFFFFFFFu);
        RenderSetAnimatedFlag(false);
        RenderCore::TearDown();
    }
    // Draws the listed meshes of one frame 10 units ahead of the camera.
    Pixels DrawFrame(AnimMesh* anim, std::vector<u32_t> meshes, const MeshSettings* records = nullptr, u8_t step = 0,
                     float z = 10.0f, IDirect3DTexture8* const* textures = nullptr)
    {
        // The stencil is cleared too, so the land-layer test starts from stencil 0 everywhere.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClear, 1.0f, 0);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 0.0f, 0.0f, z);
        LodLevel list;
        // The list names which of the frame's meshes to draw; the third argument is 0.0f for every
        // list in these tests.
        list.Set(meshes.data(), static_cast<u32_t>(meshes.size()), 0.0f);
        MeshDrawArgs args;
        args.world = &world;
        args.mesh = anim;
        args.lodRecords = records;
        args.meshList = &list;
        args.step = step;
        args.textures = textures;
        // The one-frame path: draws frame 0's listed meshes, applying the level-of-detail records
        // and textures when given.
        MeshDrawLoopFrame(args);
        return ReadBackBuffer(Device());
    }
    Pixels DrawAnimated(AnimMesh* anim, float frame)
    {
        // The interpolating path takes no mesh list or records here; `frame` chooses the pose, and
        // with the animated flag on it lies between two frames.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
        MeshDrawArgs args;
        args.world = &world;
        args.mesh = anim;
        args.frame = frame;
        args.step = 0;
        MeshDrawAnimated(args);
        return ReadBackBuffer(Device());
    }
    // The middle pixel, which every quad centred on the axis covers.
    static DWORD Centre(const Pixels& p) { return p.At(kWidth / 2, kHeight / 2); }
    // Keeps each texture so that TearDown can release it.
    IDirect3DTexture8* Solid(DWORD argb)
    {
        IDirect3DTexture8* texture = render_test::SolidTexture(Device(), argb);
        m_textures.push_back(texture);
        return texture;
    }
    // Sets up a directional light of the given colour shining along -y, without enabling it.
    void DirectionalLight(DWORD index, float r, float g, float b)
    {
        D3DLIGHT8 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {r, g, b, 1.0f};
        light.Direction = {0.0f, -1.0f, 0.0f};
        Device()->SetLight(index, &light);
    }
    // A white quad under light 0 (red) and light 1 (green) with light 0 on, and culling clockwise;
    // wound the way culling leaves out, so that only a back-face pass can show it.
    aff::Mesh CulledQuadUnderTwoLights()
    {
        // Clockwise culling stays set on return, so later draws of the quad are culled the same
        // way.
        RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
        aff::Mesh quad = Quad(-3, 3, -3, 3);
        quad.material.emissive[0] = 0.0f;
        quad.material.ambient[2] = 0.0f;
        for (float& c : quad.material.diffuse)
            c = 1.0f;
        DirectionalLight(0, 1.0f, 0.0f, 0.0f);
        DirectionalLight(1, 0.0f, 1.0f, 0.0f);
        Device()->LightEnable(0, TRUE);
        // Probes the quad once: if it shows, its winding faces the camera, so both triangles are
        // reversed, leaving a quad that front-face drawing always culls.
        if (Centre(DrawFrame(ReadAff(OneFrame({quad})).get(), {0})) != kClear)
            std::swap(quad.indices[1], quad.indices[2]), std::swap(quad.indices[4], quad.indices[5]);
        return quad;
    }
    std::vector<IDirect3DTexture8*> m_textures;
    SavedVars m_vars{&rbfog, &rbsp, &mffogstart, &mfrange, &mffogpow, &mcfogcolor, &rfobjrad};
};

TEST_F(MeshDraw, LitMeshTakesTheMaterialTermsOfThePassSelector)
{
    auto anim = ReadAff(OneFrame({Quad(-3, 3, -3, 3)}));
    // White ambient, so the ambient blue term shows whenever the selector lets it through.
    RenderSetState(D3DRS_AMBIENT, 0xFFFFFFFF);
    struct Row {
        u32_t selector;
        DWORD colour;
    };
    // Bit 8 carries the emissive red and bit 1 the ambient blue: 9 and 15 give magenta, 8 red, 1
    // blue. Selector 2 gives black here, because the material has no diffuse and the lights are
    // off.
    const Row rows[] = {{15, 0xFFFF00FF}, {9, 0xFFFF00FF}, {1, 0xFF0000FF}, {8, 0xFFFF0000}, {2, 0xFF000000}};
    // Untextured, and under a white texture that the lit colour modulates.
    IDirect3DTexture8* white[1] = {Solid(0xFFFFFFFF)};
    // Untextured, then textured with white: the results must match, because a white texture times
    // the lit colour leaves it unchanged.
    IDirect3DTexture8* const* const choices[2] = {nullptr, white};
    for (IDirect3DTexture8* const* textures : choices) {
        for (const Row& row : rows) {
            RenderSetPassSelector(row.selector);
            EXPECT_TRUE(ColourNear(Centre(DrawFrame(anim.get(), {0}, nullptr, 0, 10.0f, textures)), row.colour, 2))
                << row.selector << (textures ? " textured" : "");
        }
    }
}

TEST_F(MeshDraw, AlphaTestedMeshesKeepPixelsFromAlpha160)
{
    auto anim = ReadAff(OneFrame({Quad(-3, 3, -3, 3)}));
    const MeshSettings tested = Settings(MESH_LOD_DRAWN | MESH_LOD_ALPHA_TEST);
    struct Row {
        DWORD texel;
        bool shown;
    };
    // Alpha 0x9F (159) is dropped and 0xA0 (160) is kept, which puts the threshold at exactly 160.
    const Row rows[] = {{0x9FFFFFFF, false}, {0xA0FFFFFF, true}, {0xFFFFFFFF, true}};
    for (const Row& row : rows) {
        IDirect3DTexture8* textures[1] = {Solid(row.texel)};
        const DWORD centre = Centre(DrawFrame(anim.get(), {0}, &tested, 0, 10.0f, textures));
        EXPECT_EQ(centre != kClear, row.shown) << std::hex << row.texel;
    }
    // The alpha test is switched off again once the mesh has been drawn.
    EXPECT_EQ(RenderGetStateForTest(D3DRS_ALPHATESTENABLE), 0u);
}

TEST_F(MeshDraw, TwoSidedMeshShowsItsBackFacesLitByLightOne)
{
    aff::Mesh quad = CulledQuadUnderTwoLights();
    // One-sided, the culled quad leaves nothing on screen.
    ASSERT_EQ(Centre(DrawFrame(ReadAff(OneFrame({quad})).get(), {0})), kClear);
    // Marks the same quad two-sided: its back-face pass is lit by light 1, which is green,
    // although only light 0 is enabled.
    quad.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
    auto twoSided = ReadAff(OneFrame({quad}));
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(twoSided.get(), {0})), 0xFF00FF00, 2));
    // The back-face pass restores the clockwise cull mode it found.
    EXPECT_EQ(RenderGetStateForTest(D3DRS_CULLMODE), u32_t(D3DCULL_CW));
}

// One winding for what is drawn and what is hit: a box made by the mesh tool, drawn with the mesh
// pass's culling, shows its near face lit from the front; the ray test hits that face from outside
// and the sphere test pushes a sphere out of the box.
TEST_F(MeshDraw, AToolMadeBoxShowsItsOutsideAndIsSolidFromOutside)
{
    aff::AffFile file;
    std::string error;
    // One frame holding a 2 x 2 x 2 box centred on the origin with no texture, as the mesh tool's
    // description reads it.
    ASSERT_TRUE(aff::ParseAffDescription("frames 1\nbox crate 2 2 2 none 0 0 0\n", &file, &error)) << error;
    auto box = ReadAff(file);

    // Drawn 10 ahead (its near face at z = 9, facing the camera), a white light shining along +z.
    ObjectPassSetStates();
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    Device()->SetLight(0, &light);
    Device()->LightEnable(0, TRUE);
    // The tool's material: diffuse 0.8 under no ambient light. Inside out, the far face would show,
    // turned away from the light: black.
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(box.get(), {0})), 0xFFCCCCCC, 3));
    EXPECT_EQ(RenderGetStateForTest(D3DRS_CULLMODE), u32_t(D3DCULL_CW));

    // The ray from the camera's side hits the near face (faces 10 and 11: the -z side) at z = -1.
    float best = OBJTRACE_NO_HIT;
    float barycentric[2];
    // From z = -5 along +z the ray meets the box's -z face at z = -1, so the nearest hit distance
    // becomes 4.
    const s32_t face = MeshTraceRay(box.get(), 0, 0, {0.3f, 0.2f, -5.0f}, {0.0f, 0.0f, 1.0f}, &best, barycentric);
    EXPECT_TRUE(face == 10 || face == 11) << face;
    EXPECT_FLOAT_EQ(best, 4.0f);

    // A sphere sunk 0.5 into the -x side is pushed back out to touch it. Its centre lies over the
    // side's diagonal (y = z), so that the inner edge of neither triangle pushes it sideways.
    Vector3 centre = {-1.5f, 0.3f, 0.3f};
    // The box's -x face lies at x = -1, so a unit sphere centred at x = -1.5 overlaps it by 0.5;
    // pushed back out, its centre lands at x = -2.
    EXPECT_TRUE(MeshSphereCollision(box.get(), 0, 0, false, &centre, 1.0f));
    EXPECT_NEAR(centre.x, -2.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.3f, 1e-4f);
    EXPECT_EQ(centre.z, 0.3f);
}

TEST_F(MeshDraw, LandLayerMeshMarksTheStencilAndShowsTheLayers)
{
    // The layers modulate the lit colour: white here.
    aff::Mesh quad = Quad(-3, 3, -3, 3);
    // Full emissive makes the lit colour white, so the pixel shows the layer textures alone.
    for (float& c : quad.material.emissive)
        c = 1.0f;
    auto anim = ReadAff(OneFrame({quad}));
    // Slot 3 holds two layers, blue and white; blue times white leaves the blue that the second
    // draw expects.
    g_mapRender.landTextures[3] = {Solid(0xFF0000FF), Solid(0xFFFFFFFF)};
    const MeshSettings land = Settings(MESH_LOD_DRAWN, 0, 1, 1);
    // On mesh pass 1 the land-layer mesh puts nothing into the colour buffer.
    RenderMeshPassIndex = 1;
    EXPECT_EQ(Centre(DrawFrame(anim.get(), {0}, &land)), kClear);
    RenderMeshPassIndex = 0;
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(anim.get(), {0}, &land)), 0xFF0000FF, 2));
    // The stencil is left on, replacing with 0.
    EXPECT_EQ(RenderGetStateForTest(D3DRS_STENCILENABLE), 1u);
    EXPECT_EQ(RenderGetStateForTest(D3DRS_STENCILREF), 0u);
    // Only the mesh's pixels hold 8: a quad over the whole screen drawn where the stencil is 8.
    RenderSetState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    RenderSetState(D3DRS_STENCILREF, MESH_LAND_LAYER_STENCIL);
    RenderSetState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    RenderSetState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    RenderSetState(D3DRS_LIGHTING, 0);
    RenderSetColorOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    RenderSetAlphaOp(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    DrawScreenQuad(Device(), 0, 0, kWidth, kHeight, 0xFFFFFF00);
    const Pixels marked = ReadBackBuffer(Device());
    EXPECT_TRUE(ColourNear(Centre(marked), 0xFFFFFF00, 2));
    // The corner lies outside the mesh, so the stencil there is still 0 and the yellow quad does
    // not reach it.
    EXPECT_EQ(marked.At(0, 0), kClear);
}

TEST_F(MeshDraw, TheSecondMeshOfAGpuBufferDrawsAsThroughTheStreamingBuffers)
{
    // Mesh 0 lies far off to the side: indices counted from the wrong first vertex would draw it.
    auto anim = ReadAff(OneFrame({Quad(100, 104, -3, 3), Quad(-3, 1, -2, 3)}));
    GpuAnimRequest(anim.get());
    GpuAnimUpload();
    ASSERT_NE(anim->frames[0].meshes[1].gpuVertexSlot, ANIM_GPU_SLOT_NONE);
    ASSERT_EQ(anim->frames[0].meshes[1].gpuFirstVertex, 4);
    const Pixels gpu = DrawFrame(anim.get(), {1});
    // Dropping the GPU buffers sends the next draw of the same mesh through the streaming path.
    GpuAnimReleaseBuffers();
    ASSERT_EQ(anim->frames[0].meshes[1].gpuVertexSlot, ANIM_GPU_SLOT_NONE);
    const Pixels streamed = DrawFrame(anim.get(), {1});
    EXPECT_NE(Centre(streamed), kClear);
    // Counts differing pixels: both paths must give the same picture pixel for pixel.
    int differing = 0;
    for (std::size_t i = 0; i < gpu.words.size(); ++i)
        differing += gpu.words[i] != streamed.words[i];
    EXPECT_EQ(differing, 0);
    GpuAnimRelease();  // the queue forgets the mesh before it goes
}

TEST_F(MeshDraw, HalfwayFrameDrawsHalfwayBetweenTwoPoses)
{
    aff::AffFile file;
    file.strings = {"mesh"};
    // Pose 0 lies left of the centre (x -9 to -5) and pose 1 right of it (x 5 to 9). Halfway
    // between, the quad spans -2 to 2 and covers the centre.
    file.frames.push_back({{Quad(-9, -5, -2, 2)}});
    file.frames.push_back({{Quad(5, 9, -2, 2)}});
    auto anim = ReadAff(file);
    RenderSetAnimatedFlag(true);
    // At frame 0 only the left pose is drawn, and the centre stays clear.
    EXPECT_EQ(Centre(DrawAnimated(anim.get(), 0.0f)), kClear);
    EXPECT_NE(Centre(DrawAnimated(anim.get(), 0.5f)), kClear);
    // Without the animated flag frame 2 plays no part: frame 1's pose is drawn.
    RenderSetAnimatedFlag(false);
    EXPECT_EQ(Centre(DrawAnimated(anim.get(), 0.5f)), kClear);
}

TEST_F(MeshDraw, FarMeshTakesTheFogColour)
{
    // A quad big enough that, at 100 units ahead, it still covers the middle of the screen.
    auto anim = ReadAff(OneFrame({Quad(-60, 60, -60, 60)}));
    // Fog settings under which a quad 100 units away lies wholly in fog once fog is on.
    mffogstart.value.asFloat = 1.0f;
    mfrange.value.asFloat = 2.0f;
    mffogpow.value.asFloat = 1.0f;
    rfobjrad.value.asFloat = 1000.0f;
    const float fog[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        mcfogcolor.value.asColour[i] = fog[i];
    // With "rbfog" off the emissive red shows, fog settings or not.
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(anim.get(), {0}, nullptr, 0, 100.0f)), 0xFFFF0000, 2));
    rbfog.value.asBool = true;
    // With "rbfog" on the quad takes the fog colour, green.
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(anim.get(), {0}, nullptr, 0, 100.0f)), 0xFF00FF00, 2));
    RenderSetObjectFog(false);
    // Turning object fog off brings the red back, so the quad is fogged only with both switches
    // on.
    EXPECT_TRUE(ColourNear(Centre(DrawFrame(anim.get(), {0}, nullptr, 0, 100.0f)), 0xFFFF0000, 2));
}

// A draw observer that records the cull mode in force at each draw call, so a test can read the
// order of its front and back passes.
struct CullLog {
    std::vector<DWORD> cull;
    static void Observe(IDirect3DDevice8* device, D3DPRIMITIVETYPE, UINT, UINT, void* context)
    {
        DWORD value = 0;
        device->GetRenderState(D3DRS_CULLMODE, &value);
        static_cast<CullLog*>(context)->cull.push_back(value);
    }
};

TEST_F(MeshDraw, TwoSidedMeshesDrawTheirBackFacesSecondOrWithTheSinglePassFirst)
{
    aff::Mesh quad = Quad(-3, 3, -3, 3);
    quad.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
    auto anim = ReadAff(OneFrame({quad}));
    RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
    struct Row {
        bool singlePass;
        std::vector<DWORD> cull;
    };
    // Without "rbsp" the front pass (clockwise cull) runs first and the back pass second. With
    // "rbsp" the back pass comes first.
    const Row rows[] = {{false, {D3DCULL_CW, D3DCULL_CCW}}, {true, {D3DCULL_CCW, D3DCULL_CW}}};
    for (const Row& row : rows) {
        rbsp.value.asBool = row.singlePass;
        CullLog log;
        D3D8TestSetDrawObserver(Device(), CullLog::Observe, &log);
        DrawAnimated(anim.get(), 0.0f);
        D3D8TestSetDrawObserver(Device(), nullptr, nullptr);
        EXPECT_EQ(log.cull, row.cull) << row.singlePass;
    }
}

TEST_F(MeshDraw, TranslucentMeshesBecomeMeshRecords)
{
    // Two identical quads: the records leave mesh 0 opaque and make mesh 1 translucent.
    auto anim = ReadAff(OneFrame({Quad(-3, 3, -3, 3), Quad(-3, 3, -3, 3)}));
    const MeshSettings records[2] = {Settings(MESH_LOD_DRAWN), Settings(MESH_LOD_DRAWN | MESH_LOD_TRANSLUCENT)};
    // Mesh 1's texture is a made-up pointer, which this test only compares with the field of the
    // queued record.
    IDirect3DTexture8* textures[2] = {nullptr, reinterpret_cast<IDirect3DTexture8*>(0x1234)};
    DrawRecordListInit();
    RenderSetAnimatedFlag(true);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    LodLevel list;
    const u32_t meshes[2] = {0, 1};
    list.Set(meshes, 2, 0.0f);
    MeshDrawArgs args;
    args.world = &world;
    args.mesh = anim.get();
    args.frame = 0.0f;
    args.textures = textures;
    args.lodRecords = records;
    args.meshList = &list;
    args.fadeAlpha = 7;
    // The opaque mesh is drawn at once and the translucent one is queued: one record.
    EXPECT_EQ(MeshDrawLoopFrame(args), 1);
    ASSERT_EQ(DrawRecordCount(), 1u);
    const DrawRecord* record = DrawRecordAt(0);
    EXPECT_EQ(record->Kind(), DRAW_RECORD_MESH);
    EXPECT_EQ(record->SourceBlend(), u32_t(D3DBLEND_SRCALPHA));
    EXPECT_EQ(record->DestinationBlend(), u32_t(D3DBLEND_INVSRCALPHA));
    // The mesh word holds the mesh index (1) together with the animated bit, because the animated
    // flag is on.
    EXPECT_EQ(record->fields.mesh.meshWord, 1u | DRAW_RECORD_ANIMATED);
    EXPECT_EQ(record->fields.mesh.mesh, anim.get());
    EXPECT_EQ(record->fields.mesh.texture, textures[1]);
    EXPECT_EQ(record->fields.mesh.fade, 7);
    // 100 for a centre 10 units ahead: the sort key is that distance times itself.
    EXPECT_FLOAT_EQ(record->sortKey, 100.0f);  // the quad's centre lies 10 ahead

    // The interpolating renderer queues it the same way, with the frame it was given.
    DrawRecordsClear();
    // The same arguments through the interpolating renderer: the record keeps the frame it was
    // given.
    args.frame = 0.25f;
    MeshDrawAnimated(args);
    ASSERT_EQ(DrawRecordCount(), 1u);
    EXPECT_EQ(DrawRecordAt(0)->fields.mesh.meshWord, 1u | DRAW_RECORD_ANIMATED);
    EXPECT_FLOAT_EQ(DrawRecordAt(0)->fields.mesh.frame, 0.25f);
    // Without the animated flag bit 16 stays clear.
    DrawRecordsClear();
    RenderSetAnimatedFlag(false);
    MeshDrawAnimated(args);
    ASSERT_EQ(DrawRecordCount(), 1u);
    EXPECT_EQ(DrawRecordAt(0)->fields.mesh.meshWord, 1u);
    EXPECT_EQ(DrawRecordAt(0)->flags & DRAW_RECORD_ANIMATED, 0u);

    DrawRecordsClear();
    // With recording off, neither renderer queues the translucent mesh.
    DrawRecordSetRecordingOff(true);
    MeshDrawLoopFrame(args);
    MeshDrawAnimated(args);
    EXPECT_EQ(DrawRecordCount(), 0u);
}

}  // namespace

namespace {

// A draw observer that records, for each draw call, the cull mode, whether alpha blending is on
// and the texture on stage 0.
struct PassLog {
    struct Pass {
        DWORD cull, alphaBlend;
        IDirect3DBaseTexture8* stage0;
    };
    std::vector<Pass> passes;
    static void Observe(IDirect3DDevice8* device, D3DPRIMITIVETYPE, UINT, UINT, void* context)
    {
        Pass pass = {};
        device->GetRenderState(D3DRS_CULLMODE, &pass.cull);
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &pass.alphaBlend);
        // GetTexture adds a reference, released at once; the pointer is kept only to compare with.
        device->GetTexture(0, &pass.stage0);
        if (pass.stage0)
            pass.stage0->Release();
        static_cast<PassLog*>(context)->passes.push_back(pass);
    }
};

TEST_F(MeshDraw, ReflectionPassBeatsTheBackFacePass)
{
    IDirect3DTexture8* base = Solid(0xFFFFFFFF);
    IDirect3DTexture8* plain = Solid(0xFFFFFFFF);
    TextureInfo info = {};
    info.reflectMap = Solid(0xFFFFFFFF);
    info.secondReflectMap = Solid(0xFF0000FF);
    // Attaches reflection maps to `base`; `plain` has no record, so it draws without a reflection
    // pass.
    TextureSetRecord(base, &info);
    RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
    struct Row {
        bool twoSided, reflection;
        std::vector<DWORD> cull;
        DWORD secondBlend;
    };
    // A reflection pass is a second pass under the same clockwise cull, with blending on. On a
    // two-sided mesh it takes the place of the back-face pass, so the two-sided mesh then draws
    // two passes, not three.
    const Row rows[] = {
        {false, false, {D3DCULL_CW}, 0},
        {true, false, {D3DCULL_CW, D3DCULL_CCW}, 0},
        {false, true, {D3DCULL_CW, D3DCULL_CW}, 1},
        {true, true, {D3DCULL_CW, D3DCULL_CW}, 1},
    };
    for (const Row& row : rows) {
        aff::Mesh quad = Quad(-3, 3, -3, 3);
        if (row.twoSided)
            quad.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
        auto anim = ReadAff(OneFrame({quad}));
        IDirect3DTexture8* textures[1] = {row.reflection ? base : plain};
        PassLog log;
        D3D8TestSetDrawObserver(Device(), PassLog::Observe, &log);
        const Pixels pixels = DrawFrame(anim.get(), {0}, nullptr, 0, 10.0f, textures);
        D3D8TestSetDrawObserver(Device(), nullptr, nullptr);
        ASSERT_EQ(log.passes.size(), row.cull.size()) << row.twoSided << row.reflection;
        for (std::size_t i = 0; i < log.passes.size(); ++i)
            EXPECT_EQ(log.passes[i].cull, row.cull[i]) << row.twoSided << row.reflection << " pass " << i;
        if (log.passes.size() == 2) {
            EXPECT_EQ(log.passes[1].alphaBlend, row.secondBlend);
            if (row.reflection) {
                // The reflection pass draws with the second reflection map on stage 0.
                EXPECT_EQ(log.passes[1].stage0, info.secondReflectMap);
                // The emissive red with the second reflection map's blue added.
                EXPECT_TRUE(ColourNear(Centre(pixels), 0xFFFF00FF, 2));
            }
        }
    }
    // Clears the texture's record so that no later test sees the reflection maps.
    TextureInfo none = {};
    TextureSetRecord(base, &none);
}

TEST_F(MeshDraw, QueuedTranslucentMeshDrawsWhenTheRecordsReplay)
{
    // The record renderer draws with the material's opacity (1 unless set).
    aff::Mesh quad = Quad(-3, 3, -3, 3);
    auto anim = ReadAff(OneFrame({quad}));
    const MeshSettings translucent = Settings(MESH_LOD_DRAWN | MESH_LOD_TRANSLUCENT);
    DrawRecordListInit();
    // A translucent mesh draws nothing at once; it is only queued.
    EXPECT_EQ(Centre(DrawFrame(anim.get(), {0}, &translucent)), kClear);
    ASSERT_EQ(DrawRecordCount(), 1u);
    // Replaying the records draws the queued mesh onto the back buffer.
    DrawRecordsReplay();
    // The emissive red shows (the replay's own ambient light may add the ambient blue).
    EXPECT_EQ((Centre(ReadBackBuffer(Device())) >> 16) & 0xFF, 0xFFu);
}

}  // namespace

namespace {

TEST_F(MeshDraw, CrossFadeFromASourceWithFewerMeshesDrawsTheRestFromTheNewAnimation)
{
    // The source pose has the first quad far left; the new animation has it far right and a second
    // quad in the middle that the source lacks.
    auto source = ReadAff(OneFrame({Quad(-6, -3, -2, 2)}));
    aff::AffFile file;
    file.strings = {"mesh"};
    // The new animation's frame: its first quad far right, and a second quad in the middle that
    // the source lacks.
    file.frames.push_back({{Quad(3, 6, -2, 2), Quad(-1, 1, -1, 1)}});
    auto anim = ReadAff(file);
    RenderSetAnimatedFlag(true);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    struct Row {
        float weight;
        bool leftShown, centreShown;
    };
    // Weight 0 keeps the source's pose for the first quad, drawn on the left. Weight 1 moves it
    // fully to the right. The middle quad shows at both weights, because the source has no pose
    // for it.
    const Row rows[] = {{0.0f, true, true}, {1.0f, false, true}};
    for (const Row& row : rows) {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        MeshDrawArgs args;
        args.world = &world;
        args.mesh = anim.get();
        args.blendSource = source.get();
        args.blendWeight = row.weight;
        MeshDrawAnimated(args);
        const Pixels pixels = ReadBackBuffer(Device());
        bool left = false, right = false;
        // Scans the outer thirds of the middle row for any drawn pixel on each side.
        for (UINT x = 0; x < kWidth / 3; ++x) {
            left = left || pixels.At(x, kHeight / 2) != kClear;
            right = right || pixels.At(kWidth - 1 - x, kHeight / 2) != kClear;
        }
        EXPECT_EQ(left, row.leftShown) << row.weight;
        EXPECT_EQ(right, !row.leftShown) << row.weight;
        EXPECT_EQ(Centre(pixels) != kClear, row.centreShown) << row.weight;
    }
}

}  // namespace

namespace {

using MeshDrawRobustness = MeshDraw;

// A node holds textures and level-of-detail records for the meshes of frame 0 only; a later frame
// with more meshes draws them without, and reads nothing past the node's arrays.
TEST_F(MeshDrawRobustness, LaterFramesWithMoreMeshesThanTheNodeHolds)
{
    aff::AffFile file;
    file.strings = {"mesh"};
    file.frames.push_back({{Quad(-6, -3, -2, 2)}});
    // Frames 1 and 2 have two meshes and frame 0 one; the records and textures hold one entry
    // each.
    file.frames.push_back({{Quad(-6, -3, -2, 2), Quad(-1, 1, -1, 1)}});
    file.frames.push_back({{Quad(-6, -3, -2, 2), Quad(-1, 1, -1, 1)}});
    auto anim = ReadAff(file);
    ASSERT_EQ(anim->frames_c, 3u);
    const std::vector<MeshSettings> records = {Settings(MESH_LOD_DRAWN)};
    const std::vector<IDirect3DTexture8*> textures = {nullptr};
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    LodLevel list;
    const u32_t meshes[2] = {0, 1};
    list.Set(meshes, 2, 0.0f);
    MeshDrawArgs args;
    args.world = &world;
    args.mesh = anim.get();
    // Frame 1: mesh 1 has no record or texture entry of its own.
    args.frame = 1.0f;
    args.textures = textures.data();
    args.lodRecords = records.data();
    args.meshList = &list;
    // The same frame through each of the three renderers in turn: each must still draw something.
    for (int path = 0; path < 3; ++path) {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        if (path == 0)
            MeshDrawLoopFrame(args);
        else if (path == 1)
            MeshDrawAnimated(args);
        else
            MeshDrawAnimatedLodList(args);
        EXPECT_NE(Centre(ReadBackBuffer(Device())), kClear) << "path " << path;
    }
}

}  // namespace

namespace {

// The second renderer draws every listed mesh and ends each in the single pass, whatever "rbsp"
// says: a two-sided mesh shows its back faces first, and a listed mesh hidden at the step by its
// record is drawn all the same.
TEST_F(MeshDraw, TheListRendererDrawsHiddenListedMeshesInOnePassWhateverRbsp)
{
    aff::Mesh quad = Quad(-3, 3, -3, 3);
    quad.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
    auto anim = ReadAff(OneFrame({quad}));
    // Hidden at step 0 by its record: the list renderer draws it all the same.
    const MeshSettings hidden[1] = {Settings(MESH_LOD_DRAWN, 1)};
    RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    LodLevel list;
    const u32_t meshes[1] = {0};
    list.Set(meshes, 1, 0.0f);
    MeshDrawArgs args;
    args.world = &world;
    args.mesh = anim.get();
    args.lodRecords = hidden;
    args.meshList = &list;
    for (bool singlePass : {false, true}) {
        rbsp.value.asBool = singlePass;
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        CullLog log;
        D3D8TestSetDrawObserver(Device(), CullLog::Observe, &log);
        MeshDrawAnimatedLodList(args);
        D3D8TestSetDrawObserver(Device(), nullptr, nullptr);
        // Back faces first, then front, whether or not "rbsp" is set.
        EXPECT_EQ(log.cull, (std::vector<DWORD>{D3DCULL_CCW, D3DCULL_CW})) << singlePass;
        EXPECT_NE(Centre(ReadBackBuffer(Device())), kClear) << singlePass;
    }
}

// The indoor renderer follows the mesh renderers' rule for its second pass: a two-sided mesh draws
// its back faces lit by light 1 (not a lightmap pass, whatever the map has); a one-sided mesh
// draws once; a dummy, a null mesh and a frame or mesh past the tables draw nothing.
TEST_F(MeshDraw, IndoorMeshesDrawTheirBackFacesSecondAndDummiesNothing)
{
    aff::Mesh quad = Quad(-3, 3, -3, 3);
    aff::Mesh twoSided = quad;
    twoSided.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
    auto anim = ReadAff(OneFrame({quad, twoSided, quad}));
    // With this flag cleared the mesh counts as a dummy with no geometry, and the indoor renderer
    // draws nothing for it.
    anim->frames[0].meshes[2].flags &= ~ANIM_MESH_TAKES_DECALS;  // a dummy: no geometry
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    // The indoor renderer is given no world matrix, so the transform is set on the device
    // beforehand.
    Device()->SetTransform(D3DTS_WORLD, &world);
    RenderSetState(D3DRS_CULLMODE, D3DCULL_CW);
    struct Row {
        AnimMesh* mesh;
        u32_t index, frame;
        std::vector<DWORD> cull;
    };
    // Index 3 is past the frame's three meshes, frame 1 past its one frame, and the null row
    // passes no mesh; all three draw nothing.
    const Row rows[] = {
        {anim.get(), 0, 0, {D3DCULL_CW}}, {anim.get(), 1, 0, {D3DCULL_CW, D3DCULL_CCW}},
        {anim.get(), 2, 0, {}},           {anim.get(), 3, 0, {}},
        {anim.get(), 0, 1, {}},           {nullptr, 0, 0, {}},
    };
    for (const Row& row : rows) {
        // Blending is switched on before each call, so the check below shows the renderer switches
        // it off.
        RenderSetState(D3DRS_ALPHABLENDENABLE, 1);
        CullLog log;
        D3D8TestSetDrawObserver(Device(), CullLog::Observe, &log);
        MeshDrawIndoor(row.mesh, row.index, row.frame, nullptr);
        D3D8TestSetDrawObserver(Device(), nullptr, nullptr);
        EXPECT_EQ(log.cull, row.cull) << row.index << " " << row.frame;
        // The cull mode is left as it was found, whether or not anything was drawn.
        EXPECT_EQ(RenderGetStateForTest(D3DRS_CULLMODE), u32_t(D3DCULL_CW));
        // The states of the renderer's first step are set even when nothing is drawn.
        if (row.mesh) {
            EXPECT_EQ(RenderGetStateForTest(D3DRS_ALPHABLENDENABLE), 0u);
        }
    }
}

// The back faces take the reversed light: light 1 (green) where light 0 is red.
TEST_F(MeshDraw, IndoorBackFacesAreLitByLightOne)
{
    aff::Mesh quad = CulledQuadUnderTwoLights();
    quad.material.textureWord = ANIM_TEXTURE_NONE | ANIM_TEXTURE_TWO_SIDED;
    auto anim = ReadAff(OneFrame({quad}));
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 10.0f);
    Device()->SetTransform(D3DTS_WORLD, &world);
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    // The back faces are what remain after clockwise culling, and they take light 1's green.
    MeshDrawIndoor(anim.get(), 0, 0, nullptr);
    EXPECT_TRUE(ColourNear(Centre(ReadBackBuffer(Device())), 0xFF00FF00, 2));
}

}  // namespace
