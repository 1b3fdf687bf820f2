// The sky backdrop on the offscreen device: the sky box clipped at the horizon, the fog floor, the
// sun sprites (trace, stretch, fade, night vision, wireframe, the sun straight up), the states it
// leaves, the standalone twin, and the sun lights.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/view/player_view.h"
#include "map/map_cvars.h"
#include "render/camera.h"
#include "render/draw2d/hud_input.h"
#include "render/land/map_render_setup.h"
#include "render/render_cvars.h"
#include "render/draw2d/sun_flare.h"
#include "scene/draw_records/draw_record_replay.h"
#include "scene/draw_records/draw_records.h"
#include "scene/meshes/object_draw.h"
#include "scene/scene_state.h"
#include "scene/sky/sky_backdrop.h"
#include "scene/sky/sun_effect.h"
#include "scene/sky/sun_lights.h"
#include "support/render_test_support.h"
#include "world/nodes/graph_node.h"
#include "world/objects/graph_obj.h"

using namespace render_test;

namespace {

// Face colours in the order +x, -x, +y, -y, +z, -z, and the clear colour.
constexpr DWORD kFaceColours[ENV_FACE_COUNT] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
// The clear colour; a pixel that still holds it after a draw was not drawn by the backdrop.
constexpr DWORD kClear = 0xFF102030;
constexpr float kFov = 2.4f;  // 1.8 radians high at this window's proportions
// A quarter turn. Used as yaw it faces +x, its negative faces -x, and twice it faces -z.
constexpr float kHalfPi = 1.5707963f;

// Keeps a console variable's value and puts it back at the end of the scope.
class SavedVar {
public:
    // The value is copied when the object is made and written back in the destructor, so it is
    // restored even when a failed ASSERT leaves the test early.
    explicit SavedVar(ConsoleVar& var) : m_var(var), m_value(var.value) {}
    ~SavedVar() { m_var.value = m_value; }
    // Copying is deleted so that only one object writes the saved value back.
    SavedVar(const SavedVar&) = delete;
    SavedVar& operator=(const SavedVar&) = delete;

private:
    // Held by reference, so the variable must outlive this object; the ones used here are globals.
    ConsoleVar& m_var;
    ConsoleVar::Value m_value;
};

// Writes the four channels in the order r, g, b, a. The fog, night-vision and map colours are set
// through this.
void SetColour(ConsoleVar& var, float r, float g, float b, float a)
{
    var.value.asColour[0] = r;
    var.value.asColour[1] = g;
    var.value.asColour[2] = b;
    var.value.asColour[3] = a;
}

// Every test starts with six solid faces, the viewer at the origin at height 0, a fresh flare
// state and the sun along +z. That last one puts a sprite at the centre of the screen when the
// camera looks straight ahead.
class SkyBackdrop : public RenderCore {
protected:
    void SetUp() override
    {
        RenderCore::SetUp();
        // Each face has its own colour, so a pixel's colour tells which face was drawn there.
        for (int face = 0; face < ENV_FACE_COUNT; ++face)
            g_mapRender.envMaps[face] = Solid(kFaceColours[face]);
        float* viewer = GameGetViewPos();
        viewer[0] = viewer[1] = viewer[2] = 0.0f;
        g_sunFlare = SunFlareState();
        // +z is the way Look(0, 0) faces, so with this direction the sun sprite lands on the
        // centre pixel.
        RenderSetSunDirection({0.0f, 0.0f, 1.0f});
    }
    void TearDown() override
    {
        // envMaps is emptied apart from releasing. The fixture's own list holds every texture, so
        // a texture a test took out of envMaps is still released, and released only once.
        for (IDirect3DTexture8*& texture : g_mapRender.envMaps)
            texture = nullptr;
        for (IDirect3DTexture8* texture : m_textures)
            texture->Release();
        // Deleting a null pointer does nothing, so tests that made no sky objects are covered too.
        delete g_mapRender.skyBefore;
        delete g_mapRender.skyAfter;
        RenderClearMapLinks();
        for (float& value : g_mapRender.skyBox)
            value = 0.0f;
        RenderFreeSunEffect();
        RenderSetSunDirection({0.0f, 1.0f, 0.0f});
        g_hudInput.flags = {};
        g_sunFlare = SunFlareState();
        g_scene = SceneState();
        // Cleared because a test may point it at a SeatNode on its own stack, which is gone once
        // the test ends.
        g_camera.cameraObject = nullptr;
        RenderCore::TearDown();
    }

    // Creates a texture and records it for TearDown to release. A null result is returned as it is
    // but not recorded.
    IDirect3DTexture8* Solid(DWORD argb)
    {
        IDirect3DTexture8* texture = render_test::SolidTexture(Device(), argb);
        if (texture)
            m_textures.push_back(texture);
        return texture;
    }

    // One sprite element: drawn with the texture's own colour, opaque over what is there.
    static SunFlareElement Element(IDirect3DTexture8* texture, float size)
    {
        SunFlareElement element = {};
        element.texture = texture;
        element.size = size;
        // ONE over ZERO writes the texture colour and ignores what lies beneath.
        element.sourceBlend = D3DBLEND_ONE;
        element.destinationBlend = D3DBLEND_ZERO;
        // With both factors at 1 and noAlphaFactor set, no size or fade scaling changes the
        // sprite. The fade test clears noAlphaFactor so that alphaFactor counts.
        element.sizeFactor = 1.0f;
        element.alphaFactor = 1.0f;
        element.noAlphaFactor = 1;
        return element;
    }
    // Builds a new SunEffect holding copies of the given elements and hands it to
    // RenderSetSunEffect. TearDown calls RenderFreeSunEffect for the one set last.
    static void UseElements(std::initializer_list<SunFlareElement> elements)
    {
        auto* effect = new SunEffect();
        effect->elementCount = static_cast<u32_t>(elements.size());
        effect->elements = new SunFlareElement[elements.size()];
        u32_t i = 0;
        for (const SunFlareElement& element : elements)
            effect->elements[i++] = element;
        RenderSetSunEffect(effect);
    }

    // The camera at the origin; pitch up to the sky when asked (the sign the camera set-up takes).
    static void Look(float yaw, float pitch) { RenderSetupCamera(0.0f, 0.0f, 0.0f, yaw, pitch, 0.0f, kFov, 1); }
    // Assumes neither sign for pitch. It looks with +pitch, and if forward.y has the wrong sign it
    // looks again with -pitch. For example, up with pitch 1.5 and forward.y below 0 after the
    // first call leads to a second call with -1.5.
    static void LookVertically(bool up, float pitch = 1.5f)
    {
        Look(0.0f, pitch);
        if ((g_camera.forward.y > 0.0f) != up)
            Look(0.0f, -pitch);
    }

    // Clears colour and depth to kClear and resets the call counters, so drawPrimitive counts only
    // this draw, then reads the whole back buffer.
    Pixels Draw(bool standalone = false, float yaw = 0.0f, float pitch = 0.0f)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        D3D8TestClearCallCounts(Device());
        if (standalone) {
            // The position is away from the origin so that the standalone camera test can show it
            // still ends up at the origin.
            const float position[3] = {100.0f, 0.0f, -100.0f};
            SkyBackdropDrawStandalone(position, yaw, pitch, 0.0f, kFov);
        } else {
            SkyBackdropDraw();
        }
        return ReadBackBuffer(Device());
    }
    DWORD State(D3DRENDERSTATETYPE state) const
    {
        // The sentinel stays in place if the read fails, so a failed read never equals an expected
        // state.
        DWORD value = 0xDEADBEEF;
        Device()->GetRenderState(state, &value);
        return value;
    }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        DWORD value = 0xDEADBEEF;
        Device()->GetTextureStageState(stage, type, &value);
        return value;
    }
    // Counts the pixels within the tolerance of the colour, by default 1.
    static int Count(const Pixels& pixels, DWORD colour, int tolerance = 1)
    {
        int count = 0;
        for (DWORD word : pixels.words)
            count += ColourNear(word, colour, tolerance) ? 1 : 0;
        return count;
    }

    std::vector<IDirect3DTexture8*> m_textures;
};

// Face order is +x, -x, +y, -y, +z, -z, so yaw 0 shows index 4, yaw +quarter index 0, yaw -quarter
// index 1 and yaw half turn index 5.
TEST_F(SkyBackdrop, EachDirectionShowsItsFace)
{
    Look(0.0f, 0.0f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), kFaceColours[4])) << "+z";
    Look(kHalfPi, 0.0f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), kFaceColours[0])) << "+x";
    Look(-kHalfPi, 0.0f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), kFaceColours[1])) << "-x";
    Look(2.0f * kHalfPi, 0.0f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), kFaceColours[5])) << "-z";
    LookVertically(true);
    // Checks that the vertical look really went upward before the +y face is read.
    ASSERT_GT(g_camera.forward.y, 0.9f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), kFaceColours[2])) << "+y";
}

TEST_F(SkyBackdrop, TheHorizonPlanePassesThirtyUnitsBelowTheEyeAtHeightZero)
{
    Look(0.0f, 0.0f);
    const Pixels pixels = Draw();
    // The plane meets the +z face (50 ahead) about 31 below the eye: 31/50 of the half height's
    // tangent (tan 0.9) below the centre row, about row 35.
    const float tanHalf = std::tan(g_camera.fovY * 0.5f);
    // Rows two above and two below the cut are sampled, so a rounding of the plane's edge by a row
    // does not matter.
    const int cut = kHeight / 2 + static_cast<int>(31.0f / 50.0f / tanHalf * (kHeight / 2));
    for (int x : {kWidth / 2 - 8, kWidth / 2, kWidth / 2 + 8}) {
        EXPECT_TRUE(ColourNear(pixels.At(x, cut - 2), kFaceColours[4])) << "above the horizon, column " << x;
        EXPECT_TRUE(ColourNear(pixels.At(x, cut + 2), kClear)) << "below the horizon, column " << x;
        // Nothing is drawn below the plane, so the bottom row keeps the clear colour.
        EXPECT_TRUE(ColourNear(pixels.At(x, kHeight - 1), kClear)) << "bottom row, column " << x;
    }
    // Five faces and the floor: the face below (-y) makes no draw call.
    EXPECT_EQ(D3D8TestCallCounts(Device()).drawPrimitive, 6u);

    // Higher up the plane drops: at height 100 the bottom row shows the box again.
    GameGetViewPos()[1] = 100.0f;
    // The row is worked out for height 0. With the plane lowered by the higher eye, that row now
    // falls on the +z face.
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, cut + 2), kFaceColours[4]));
}

// Seen from the third person, looking down does not clip the box at the horizon: all six faces and
// the floor are drawn.
TEST_F(SkyBackdrop, AThirdPersonViewStraightDownKeepsTheWholeBox)
{
    SavedVar third(gbthirdperson);
    gbthirdperson.SetBool(true);
    LookVertically(false, kHalfPi);
    for (bool exact : {false, true}) {
        // The second pass forces the exact straight-down direction, the case where forward runs
        // along the vertical axis.
        if (exact)
            g_camera.forward = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
        const Pixels pixels = Draw();
        EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), kFaceColours[3])) << exact;
        // Not one pixel is left undrawn.
        EXPECT_EQ(Count(pixels, kClear), 0) << exact;
        EXPECT_EQ(D3D8TestCallCounts(Device()).drawPrimitive, 7u) << exact;  // six faces and the floor
    }
}

TEST_F(SkyBackdrop, WithoutTheFirstFaceThereIsNoBox)
{
    g_mapRender.envMaps[0] = nullptr;  // still released by the fixture through its list
    Look(0.0f, 0.0f);
    const Pixels pixels = Draw();
    EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), kClear));
    // With face 0 missing, only the floor makes a draw call.
    EXPECT_EQ(D3D8TestCallCounts(Device()).drawPrimitive, 1u);  // the floor
}

TEST_F(SkyBackdrop, TheFogFloorLiesUnderTheBeforeObjectsBoxInTheFogColour)
{
    SavedVar fog(mcfogcolor);
    SetColour(mcfogcolor, 0.5f, 0.25f, 0.75f, 1.0f);  // rounded: 0x80, 0x40, 0xBF
    // The box is given as its three low coordinates and then its three high ones.
    const float box[6] = {-40.0f, -20.0f, -40.0f, 40.0f, 20.0f, 40.0f};
    for (int i = 0; i < 6; ++i)
        g_mapRender.skyBox[i] = box[i];
    for (bool withObject : {false, true}) {
        if (withObject)
            g_mapRender.skyBefore = new GraphObj();
        LookVertically(false);
        const Pixels pixels = Draw();
        // A tolerance of 0 requires the floor to show exactly the rounded fog colour.
        EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), 0xFF8040BF, 0)) << withObject;
        // The standalone backdrop has no floor.
        const Pixels standalone = Draw(true, 0.0f, g_camera.pitch);
        EXPECT_EQ(Count(standalone, 0xFF8040BF, 0), 0) << withObject;
    }
}

TEST_F(SkyBackdrop, SunSpritesFollowTraceStretchAndVisibility)
{
    IDirect3DTexture8* white = Solid(0xFFFFFFFF);
    SunFlareElement traced = Element(white, 8.0f);
    traced.enabled = 1;
    SunFlareElement stretched = Element(white, 8.0f);
    stretched.intensityScaled = 1;
    Look(0.0f, 0.0f);

    UseElements({traced});
    Pixels pixels = Draw();
    // An element marked this way draws no sprite: six calls are the five faces and the floor, with
    // none for a sprite.
    EXPECT_EQ(Count(pixels, 0xFFFFFFFF), 0) << "a flare-only element";
    EXPECT_EQ(D3D8TestCallCounts(Device()).drawPrimitive, 6u);

    UseElements({stretched});
    g_sunFlare.intensity = 0.0f;
    pixels = Draw();
    EXPECT_EQ(Count(pixels, 0xFFFFFFFF), 0) << "visibility 0";
    g_sunFlare.intensity = 1.0f;
    pixels = Draw();
    EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), 0xFFFFFFFF)) << "visibility 1";
    const int full = Count(pixels, 0xFFFFFFFF);
    g_sunFlare.intensity = 0.5f;
    const int half = Count(Draw(), 0xFFFFFFFF);
    EXPECT_GT(half, 0);
    // Halving the intensity halves the sprite's edge, so the area falls to about a quarter of
    // full. Anything under a third passes, which leaves room for rounding at the edges.
    EXPECT_LT(half * 3, full) << "the edge halves, the area quarters";
}

TEST_F(SkyBackdrop, TheFadeComesFromVisibilityAndOpacityOrFromOpacityAloneStandalone)
{
    IDirect3DTexture8* white = Solid(0xFFFFFFFF);
    SunFlareElement faded = Element(white, 8.0f);
    // Clearing noAlphaFactor makes the sprite's colour follow alphaFactor and the visibility.
    faded.noAlphaFactor = 0;
    faded.alphaFactor = 0.5f;
    UseElements({faded});
    Look(0.0f, 0.0f);
    g_sunFlare.intensity = 0.0f;
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), 0xFF000000)) << "visibility 0: black";
    g_sunFlare.intensity = 1.0f;
    // A factor of 0.5 on white gives about 0x7F in each channel.
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), 0xFF7F7F7F)) << "half opacity";
    g_sunFlare.intensity = 0.0f;
    // At visibility 0 the standalone draw still shows half white: only the opacity applies there.
    EXPECT_TRUE(ColourNear(Draw(true).At(kWidth / 2, kHeight / 2), 0xFF7F7F7F)) << "standalone: opacity alone";
}

TEST_F(SkyBackdrop, NightVisionTintsTheSpritesFourTimesInItsColour)
{
    SavedVar tint(rc_nvisioncol);
    SetColour(rc_nvisioncol, 0.25f, 1.0f, 0.5f, 1.0f);
    IDirect3DTexture8* grey = Solid(0xFF202020);
    UseElements({Element(grey, 8.0f)});
    Look(0.0f, 0.0f);
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), 0xFF202020));
    // Under night vision each channel is the texture's times the tint's times four: red 0x20 x
    // 0.25 x 4 = 0x20, green 0x20 x 1 x 4 = 0x80, blue 0x20 x 0.5 x 4 = 0x40.
    g_hudInput.flags.nightVision = 1;
    // 0x20 x (0x40, 0xFF, 0x80) / 255 x 4.
    EXPECT_TRUE(ColourNear(Draw().At(kWidth / 2, kHeight / 2), 0xFF208040, 2));
    // The standalone draw ignores the night-vision flag.
    EXPECT_TRUE(ColourNear(Draw(true).At(kWidth / 2, kHeight / 2), 0xFF202020, 2)) << "standalone";
}

// The sun and the view both point straight up, along the world's vertical, and the sprite must
// still draw more than 16 pixels.
TEST_F(SkyBackdrop, WithTheSunStraightUpTheSpriteStillShows)
{
    UseElements({Element(Solid(0xFFFFFFFF), 8.0f)});
    RenderSetSunDirection({0.0f, 1.0f, 0.0f});
    LookVertically(true);
    const Pixels pixels = Draw();
    EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), 0xFFFFFFFF));
    EXPECT_GT(Count(pixels, 0xFFFFFFFF), 16);
}

TEST_F(SkyBackdrop, WireframeDrawsLinesAndSpritesWithoutTexture)
{
    SavedVar wire(rbwireframe);
    UseElements({Element(Solid(0xFFFF8000), 8.0f)});
    Look(0.0f, 0.0f);
    const Pixels solid = Draw();
    EXPECT_GT(Count(solid, 0xFFFF8000), 0);
    rbwireframe.SetBool(true);
    const Pixels lines = Draw();
    // The draw leaves wireframe fill mode set.
    EXPECT_EQ(State(D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
    EXPECT_EQ(Count(lines, 0xFFFF8000), 0) << "the sprite's texture is not used";
    EXPECT_GT(Count(lines, 0xFFFFFFFF), 0) << "the sprite's edges, untextured";
    // Outlines leave at least a quarter of the frame more undrawn than the solid faces do.
    EXPECT_GT(Count(lines, kClear), Count(solid, kClear) + kWidth * kHeight / 4) << "faces are outlines";
}

TEST_F(SkyBackdrop, LeavesItsStatesAndAnEmptyRecordList)
{
    Look(0.0f, 0.0f);
    for (bool withAfter : {false, true}) {
        if (withAfter) {
            g_mapRender.skyBefore = new GraphObj();
            g_mapRender.skyAfter = new GraphObj();
            // Starting above 0 lets the check after the draw show that the replay set the level
            // back to 0.
            g_mapRender.skyAfter->lodLevel = 2;
        }
        // These flags are set to values the draw must undo: lighting marked as set up, object fog
        // off and pass selector 15.
        g_render.worldLightingSetUp = true;
        RenderSetObjectFog(false);
        RenderSetPassSelector(15);
        DrawRecordListInit();
        // One queued record. It stays queued unless an after object makes the draw replay the
        // list.
        ASSERT_NE(DrawRecordAlloc(DRAW_RECORD_FACING_QUAD, 0), nullptr);
        Draw();
        // Without an "after" object the sprites' depth states and wrapped addressing stay; with one
        // its record replay has the last word (depth test on, wrapped addressing).
        EXPECT_EQ(State(D3DRS_ZENABLE), withAfter ? DWORD(D3DZB_TRUE) : 0u) << withAfter;
        EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u) << withAfter;
        EXPECT_EQ(State(D3DRS_LIGHTING), 0u) << withAfter;
        EXPECT_EQ(State(D3DRS_SPECULARENABLE), 0u) << withAfter;
        EXPECT_EQ(StageState(0, D3DTSS_ADDRESSU), DWORD(D3DTADDRESS_WRAP)) << withAfter;
        EXPECT_EQ(StageState(0, D3DTSS_ADDRESSV), DWORD(D3DTADDRESS_WRAP)) << withAfter;
        EXPECT_FALSE(g_render.worldLightingSetUp) << withAfter;
        EXPECT_EQ(g_scene.objectFog, 1) << withAfter;
        EXPECT_EQ(RenderGetPassSelector(), 0u) << withAfter;
        EXPECT_FALSE(g_drawRecordReplay.skyPass) << withAfter;
        // With a sky object the list is replayed and cleared; without one the record stays.
        EXPECT_EQ(DrawRecordCount(), withAfter ? 0u : 1u) << withAfter;
        if (withAfter) {
            EXPECT_EQ(g_mapRender.skyAfter->lodLevel, 0);
            EXPECT_EQ(g_mapRender.skyAfter->fullDetail, 1) << "drawn under the backdrop's pass selector";
        }
    }
}

TEST_F(SkyBackdrop, TheStandaloneTwinSetsUpItsOwnCameraAtTheOrigin)
{
    // A camera at (5, 6, 7) with a different field of view; the standalone draw must replace it.
    RenderSetupCamera(5.0f, 6.0f, 7.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1);
    const Pixels pixels = Draw(true, kHalfPi, 0.0f);
    EXPECT_EQ(g_camera.position.x, 0.0f);
    EXPECT_EQ(g_camera.position.y, 0.0f);
    EXPECT_EQ(g_camera.position.z, 0.0f);
    EXPECT_EQ(g_camera.yaw, kHalfPi);
    EXPECT_TRUE(ColourNear(pixels.At(kWidth / 2, kHeight / 2), kFaceColours[0]));
    EXPECT_EQ(D3D8TestCallCounts(Device()).drawPrimitive, 5u);  // no floor, no face below
}

// A node that carries the camera, turned and placed as a vehicle's seat.
class SeatNode : public GraphNode {
public:
    // UpdateTransform returns this matrix as it is, so each test sets the seat's whole pose.
    D3DXMATRIX transform;
    void UpdateTransform(D3DXMATRIX* out) override { *out = transform; }
};

TEST_F(SkyBackdrop, ACameraCarriedByAnObjectSeesTheBoxAsFromTheOriginWhereverTheObjectStands)
{
    // The game frame sets the sky's camera up at the origin; with a seat's node linked that set-up
    // takes the seat's eye, wherever the vehicle has driven to. The sky stands round the viewer: the
    // picture must be the one the same turn gives at the origin.
    SeatNode seat;
    g_camera.cameraObject = &seat;
    // Yaw, pitch and roll for each turn.
    const float turns[][3] = {{0.0f, 0.0f, 0.0f}, {2.5f, 0.1f, 0.0f}, {-1.0f, -0.3f, 0.0f}};
    const D3DXVECTOR3 places[] = {{60.0f, 2.0f, 0.0f}, {-300.0f, 5.0f, 450.0f}};
    for (const auto& turn : turns) {
        D3DXMATRIX rotation, move;
        D3DXMatrixRotationYawPitchRoll(&rotation, turn[0], turn[1], turn[2]);
        seat.transform = rotation;
        // Look is called again after each change to the matrix, so the camera set-up reads the
        // seat's new pose.
        Look(0.0f, 0.0f);
        const Pixels atOrigin = Draw();
        for (const D3DXVECTOR3& place : places) {
            D3DXMatrixTranslation(&move, place.x, place.y, place.z);
            // D3DX multiplies row vectors, so the seat is first turned in place and then moved to
            // the place.
            seat.transform = rotation * move;
            Look(0.0f, 0.0f);
            const Pixels away = Draw();
            int differing = 0;
            for (size_t i = 0; i < away.words.size(); ++i)
                differing += ColourNear(away.words[i], atOrigin.words[i], 2) ? 0 : 1;
            EXPECT_EQ(differing, 0) << "turn (" << turn[0] << ", " << turn[1] << "), the seat at (" << place.x << ", "
                                    << place.y << ", " << place.z << "): " << differing << " of " << away.words.size()
                                    << " pixels differ from the picture at the origin, " << Count(away, kClear)
                                    << " of them not drawn at all";
        }
    }
}

TEST_F(SkyBackdrop, SunLightsTakeTheMapColoursOrTheNightVisionGrey)
{
    // All four map variables are put back when the test ends.
    SavedVar diffuse(mcmapdiffuse), ambient(mcmapambient), sun(mvsundir), gain(rf_nvmul);
    SetColour(mcmapdiffuse, 0.3f, 0.6f, 0.9f, 0.5f);
    SetColour(mcmapambient, 0.1f, 0.2f, 0.3f, 0.4f);
    mvsundir.value.asVector[0] = 0.0f;
    // (0, 3, 4) has length 5, so the normalised sun is (0, 0.6, 0.8). The light in slot 2 points
    // the other way and the one in slot 3 points along it.
    mvsundir.value.asVector[1] = 3.0f;
    mvsundir.value.asVector[2] = 4.0f;
    rf_nvmul.value.asFloat = 2.0f;
    for (bool night : {false, true}) {
        g_hudInput.flags.nightVision = night ? 1 : 0;
        g_render.worldLightingSetUp = false;
        // Fills the two light slots starting at the given index, here 2 and 3.
        RenderSetSunLights(2);
        EXPECT_TRUE(g_render.worldLightingSetUp);
        D3DLIGHT8 lights[2] = {};
        ASSERT_EQ(Device()->GetLight(2, &lights[0]), D3D_OK);
        ASSERT_EQ(Device()->GetLight(3, &lights[1]), D3D_OK);
        for (int i = 0; i < 2; ++i) {
            const D3DLIGHT8& light = lights[i];
            const float sign = i == 0 ? -1.0f : 1.0f;
            EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
            EXPECT_NEAR(light.Direction.x, 0.0f, 1e-6f);
            EXPECT_NEAR(light.Direction.y, sign * 0.6f, 1e-6f);
            EXPECT_NEAR(light.Direction.z, sign * 0.8f, 1e-6f);
            EXPECT_EQ(light.Range, 1e10f);
            EXPECT_EQ(light.Specular.r, 1.0f);
            EXPECT_EQ(light.Specular.a, 1.0f);
            if (night) {
                EXPECT_NEAR(light.Diffuse.r, 1.2f, 1e-5f);  // (0.3 + 0.6 + 0.9) / 3 x 2
                EXPECT_NEAR(light.Diffuse.b, 1.2f, 1e-5f);
                EXPECT_EQ(light.Diffuse.a, 1.0f);
                // Under night vision the ambient is full white.
                EXPECT_EQ(light.Ambient.r, 1.0f);
                EXPECT_EQ(light.Ambient.g, 1.0f);
            } else {
                // By day the lights take the map colours as they are, alpha included.
                EXPECT_FLOAT_EQ(light.Diffuse.g, 0.6f);
                EXPECT_FLOAT_EQ(light.Diffuse.a, 0.5f);
                EXPECT_FLOAT_EQ(light.Ambient.b, 0.3f);
                EXPECT_FLOAT_EQ(light.Ambient.a, 0.4f);
            }
        }
    }
}

}  // namespace
