// The sample map's water in pictures: the land "hills" of the sample mission, loaded as a mission loads
// it and drawn offscreen (the static map with its road, then the water surface), with every pixel the
// water surface covers painted in a marker colour. Across the road south-west of the start no pixel
// of the road shows water; from the pond's bank the pond does (so the marker does find water where
// there is some).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/view/player_view.h"
#include "map/terrain/terrain_height.h"
#include "render/camera.h"
#include "render/device/frame.h"
#include "render/device/render_context.h"
#include "render/device/state_cache.h"
#include "render/render_cvars.h"
#include "scene/meshes/object_draw.h"
#include "scene/passes/prepare_buffers.h"
#include "scene/passes/scene_passes.h"
#include "scene/passes/visibility_pass.h"
#include "scene/passes/water_surface.h"
#include "support/render_test_support.h"
#include "support/sample_land.h"

namespace {

constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
constexpr float kHalfPi = 1.5707964f;
// The player's eye above the ground.
constexpr float kEyeHeight = 17.0f;
// No picture of the land has this colour: the marker of the water's pixels.
constexpr DWORD kWaterMarker = 0xFFFF00FFu;

class SampleWaterPicture : public SampleLandTest {
protected:
    void SetUp() override
    {
        m_keptSelector = RenderGetPassSelector();
        // The land with the mission's road.
        ASSERT_NO_FATAL_FAILURE(LoadSampleLand(test_support::SampleRoad::With, kWidth, kHeight));
        RenderPrepareBuffers();
        rbwater.SetBool(true);
        rbfog.SetBool(false);
        // The path without vertex shaders: the water surface marks its pixels in the stencil buffer.
        m_shaders = g_render.shaders;
        g_render.shaders = false;
    }
    void TearDown() override
    {
        g_render.shaders = m_shaders;
        float* viewer = GameGetViewPos();
        viewer[0] = viewer[1] = viewer[2] = 0.0f;
        SampleLandTest::TearDown();
        RenderSetPassSelector(m_keptSelector);
    }

    // One frame from the eye standing at (x, z), looking level towards (toX, toZ): the static map,
    // then the water surface, its pixels painted in the marker colour.
    render_test::Pixels Frame(float x, float z, float toX, float toZ, bool water)
    {
        const float y = MapTerrainHeight(x, z, nullptr, nullptr) + kEyeHeight;
        const float yaw = std::atan2(toX - x, toZ - z);
        float* viewer = GameGetViewPos();
        viewer[0] = x;
        viewer[1] = y;
        viewer[2] = z;
        RenderSetClearColor(0x00000000u);
        EXPECT_EQ(RenderBeginFrame(), 0);
        RenderSetupCamera(x, y, z, yaw, 0.0f, 0.0f, kHalfPi, 1);
        StencilMarkBegin();
        RenderVisibilityPass(x, y, z, yaw, 0.0f, 0.0f, kHalfPi);
        if (!water) {
            render_test::Pixels pixels = render_test::ReadBackBuffer(g_render.device);
            RenderEndFrame(false);
            return pixels;
        }
        RenderWaterSurface();
        // The water's pixels carry the stencil mark: a quad over the screen paints them alone.
        RenderSetState(D3DRS_ZENABLE, 0);
        RenderSetState(D3DRS_ALPHABLENDENABLE, 0);
        RenderSetState(D3DRS_COLORWRITEENABLE, 0xFFFFFFFFu);
        RenderSetState(D3DRS_STENCILENABLE, 1);
        RenderSetState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        RenderSetState(D3DRS_STENCILREF, WATER_STENCIL_MARK);
        RenderSetState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        RenderSetState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        RenderSetState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        RenderSetState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        RenderSetColorOp(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
        RenderSetAlphaOp(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
        RenderDisableStage(1);
        RenderSetTexture(0, nullptr);
        EXPECT_EQ(render_test::DrawScreenQuad(g_render.device, 0, 0, kWidth, kHeight, kWaterMarker), D3D_OK);
        RenderSetState(D3DRS_STENCILENABLE, 0);
        RenderSetState(D3DRS_ZENABLE, 1);
        render_test::Pixels pixels = render_test::ReadBackBuffer(g_render.device);
        RenderEndFrame(false);
        return pixels;
    }

    // The static map alone from the eye at (x, y, z) turned by yaw and pitch (down positive), with
    // the field of view fov.
    render_test::Pixels Picture(float x, float y, float z, float yaw, float pitch, float fov)
    {
        float* viewer = GameGetViewPos();
        viewer[0] = x;
        viewer[1] = y;
        viewer[2] = z;
        RenderSetClearColor(0x00000000u);
        EXPECT_EQ(RenderBeginFrame(), 0);
        RenderSetupCamera(x, y, z, yaw, pitch, 0.0f, fov, 1);
        StencilMarkBegin();
        RenderVisibilityPass(x, y, z, yaw, pitch, 0.0f, fov);
        render_test::Pixels pixels = render_test::ReadBackBuffer(g_render.device);
        RenderEndFrame(false);
        return pixels;
    }

    u32_t m_keptSelector = 0;
    bool m_shaders = false;
};

TEST_F(SampleWaterPicture, AcrossTheRoadSouthWestOfTheStartNoWaterShowsOnTheRoadAndThePondShowsFromItsBank)
{
    struct View {
        const char* what;
        float x, z, toX, toZ;
        bool pond;  // the pond is in view: water shows, else none does on the road
    } views[] = {
        // North of the road's bend south-west of the start, looking across it.
        {"across the road south-west of the start", -150.0f, -100.0f, -195.0f, -145.0f, false},
        {"across the road's bend from the south", -175.0f, -190.0f, -195.0f, -145.0f, false},
        // On the pond's north bank, looking over it.
        {"the pond from its bank", 111.0f, 185.0f, 111.0f, 148.0f, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        // The road's pixels: those that the road changes in the picture without the water.
        rbroads.SetBool(false);
        const render_test::Pixels bare = Frame(view.x, view.z, view.toX, view.toZ, false);
        rbroads.SetBool(true);
        const render_test::Pixels dry = Frame(view.x, view.z, view.toX, view.toZ, false);
        const render_test::Pixels picture = Frame(view.x, view.z, view.toX, view.toZ, true);
        ASSERT_EQ(picture.words.size(), bare.words.size());
        ASSERT_EQ(dry.words.size(), bare.words.size());
        int road = 0, waterOnRoad = 0, water = 0;
        for (size_t i = 0; i < picture.words.size(); ++i) {
            const bool isWater = (picture.words[i] | 0xFF000000u) == kWaterMarker;
            water += isWater;
            if ((dry.words[i] | 0xFF000000u) != (bare.words[i] | 0xFF000000u)) {
                ++road;
                waterOnRoad += isWater;
            }
        }
        if (view.pond) {
            EXPECT_GT(water, 200) << "from the pond's bank only " << water << " pixels of " << picture.words.size()
                                  << " show the pond's water (wanted more than 200)";
            continue;
        }
        ASSERT_GT(road, 100) << "the road shows on only " << road << " pixels (wanted more than 100): not in view";
        EXPECT_EQ(waterOnRoad, 0) << waterOnRoad << " of the road's " << road << " pixels show water (" << water
                                  << " water pixels in the picture; wanted none on the road)";
    }
}

// The road lies on the land: seen across it and along it from the hills south-west of the start, no
// pixel of the road shows where the picture without it shows no land (the clear colour of the sky's
// place), so no part of it stands up into the sky.
TEST_F(SampleWaterPicture, FromTheHillsSouthWestOfTheStartNoRoadStandsInTheSky)
{
    struct View {
        const char* what;
        float x, z, toX, toZ;
    } views[] = {
        {"across the road south-west of the start", -150.0f, -100.0f, -195.0f, -145.0f},
        {"along the road towards the start", -300.0f, -260.0f, 0.0f, -60.0f},
        {"along the road away from the start", 0.0f, -60.0f, -300.0f, -260.0f},
        {"along the road north-east", -100.0f, -120.0f, 220.0f, 120.0f},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        rbroads.SetBool(false);
        const render_test::Pixels bare = Frame(view.x, view.z, view.toX, view.toZ, false);
        rbroads.SetBool(true);
        const render_test::Pixels dry = Frame(view.x, view.z, view.toX, view.toZ, false);
        ASSERT_EQ(dry.words.size(), bare.words.size());
        int road = 0, inSky = 0;
        for (size_t i = 0; i < dry.words.size(); ++i) {
            if ((dry.words[i] | 0xFF000000u) == (bare.words[i] | 0xFF000000u))
                continue;
            ++road;
            inSky += (bare.words[i] & 0x00FFFFFFu) == 0u;
        }
        ASSERT_GT(road, 100) << "the road shows on only " << road << " pixels (wanted more than 100): not in view";
        EXPECT_EQ(inSky, 0) << inSky << " of the road's " << road
                            << " pixels stand where no land is behind them (wanted none)";
    }
}

// The road's lanes share every edge point, and the road is drawn whole: seen from above and from the
// start, no pixel inside the road shows the land. A pixel the road leaves as the picture without the
// road has it, with road on both sides of it within a few pixels across or along the picture, is
// the land showing through a seam.
TEST_F(SampleWaterPicture, FromAboveAndFromTheStartNoLandShowsThroughTheRoad)
{
    constexpr int kReach = 2;
    struct View {
        const char* what;
        float x, z, above, toX, toZ, pitch, fov;
    } views[] = {
        {"from above the road behind the start", 29.0f, -36.0f, 40.0f, 29.0f, -35.0f, kHalfPi, 0.4f},
        {"from high above the road behind the start", 40.0f, -30.0f, 150.0f, 40.0f, -29.0f, kHalfPi, 0.4f},
        {"from the start towards the road behind it", 0.0f, 0.0f, kEyeHeight, 29.0f, -36.0f, 0.4f, 1.0f},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        const float eyeY = MapTerrainHeight(view.x, view.z, nullptr, nullptr) + view.above;
        const float yaw = std::atan2(view.toX - view.x, view.toZ - view.z);
        rbroads.SetBool(false);
        const render_test::Pixels bare = Picture(view.x, eyeY, view.z, yaw, view.pitch, view.fov);
        rbroads.SetBool(true);
        const render_test::Pixels dry = Picture(view.x, eyeY, view.z, yaw, view.pitch, view.fov);
        ASSERT_EQ(dry.words.size(), bare.words.size());
        const int width = static_cast<int>(dry.width), height = static_cast<int>(dry.height);
        auto road = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height &&
                   (dry.At(x, y) | 0xFF000000u) != (bare.At(x, y) | 0xFF000000u);
        };
        auto roadWithin = [&](int x, int y, int dx, int dy) {
            for (int k = 1; k <= kReach; ++k) {
                if (road(x + k * dx, y + k * dy))
                    return true;
            }
            return false;
        };
        int roadPixels = 0, landInside = 0;
        std::string first;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                if (road(px, py)) {
                    ++roadPixels;
                    continue;
                }
                const bool across = roadWithin(px, py, -1, 0) && roadWithin(px, py, 1, 0);
                const bool along = roadWithin(px, py, 0, -1) && roadWithin(px, py, 0, 1);
                if (!across && !along)
                    continue;
                if (landInside++ == 0)
                    first = std::to_string(px) + ", " + std::to_string(py);
            }
        }
        ASSERT_GT(roadPixels, 1000) << "the road shows on only " << roadPixels
                                    << " pixels (wanted more than 1000): not in view";
        EXPECT_EQ(landInside, 0) << landInside << " pixels inside the road's " << roadPixels
                                 << " show the land (the first at " << first << "; wanted none)";
    }
}

}  // namespace
