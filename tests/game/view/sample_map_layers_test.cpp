// The sample's map layers as its "script\guigame.scr" builds them and the HUD draws them on an
// 800 x 600 screen: the map key shows the land picture on "LAYER3" and hides it again, and the
// satellite view shows the marker list of "LAYER6" with the markers of the mission's "mission.env"
// (the crate's "supplies" among them) and takes it away when it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/envelopes/envelope_files.h"
#include "ai/envelopes/envelope_markers.h"
#include "ai/envelopes/envelope_table.h"
#include "core/console/console.h"
#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "core/input/input.h"
#include "game/game_state.h"
#include "game/player/player_weapon.h"
#include "game/view/satellite_view.h"
#include "game/view/view_keys.h"
#include "gui/lists/gui_list_box.h"
#include "gui/media/gui_map_view.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/texts/fonts.h"
#include "render/device/render_context.h"
#include "render/draw2d/hud.h"
#include "render/draw2d/hud_input.h"
#include "support/files.h"
#include "support/test_paths.h"
#include "tests/gui/screen_scripts/control_script_support.h"
#include "tests/gui/screens/gui_draw_support.h"

using namespace gui_test;

namespace {

const std::string kSample = TestDataDir() + "/../../data/sample/";
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// The mean colour of an uncompressed 32-bit TGA file's pixels (the land picture is one).
Colour TgaMean(const std::string& bytes)
{
    Colour mean;
    if (bytes.size() < 18 || bytes[2] != 2 || static_cast<unsigned char>(bytes[16]) != 32)
        return mean;
    const std::size_t width = static_cast<unsigned char>(bytes[12]) | static_cast<unsigned char>(bytes[13]) << 8;
    const std::size_t height = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
    const std::size_t first = 18 + static_cast<unsigned char>(bytes[0]);
    const std::size_t count = width * height;
    if (count == 0 || bytes.size() < first + count * 4)
        return mean;
    for (std::size_t i = 0; i < count; ++i) {
        const char* pixel = bytes.data() + first + i * 4;
        mean.b += static_cast<unsigned char>(pixel[0]);
        mean.g += static_cast<unsigned char>(pixel[1]);
        mean.r += static_cast<unsigned char>(pixel[2]);
    }
    mean.r /= static_cast<double>(count);
    mean.g /= static_cast<double>(count);
    mean.b /= static_cast<double>(count);
    return mean;
}

Colour MeanIn(const render_test::Pixels& pixels, int left, int top, int right, int bottom)
{
    Colour mean;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const DWORD word = pixels.At(static_cast<UINT>(x), static_cast<UINT>(y));
            mean.r += (word >> 16) & 0xFF;
            mean.g += (word >> 8) & 0xFF;
            mean.b += word & 0xFF;
            ++count;
        }
    mean.r /= count;
    mean.g /= count;
    mean.b /= count;
    return mean;
}

// Pixels of the rectangle with a channel brighter than the dark panels behind the texts have.
int BrightPixels(const render_test::Pixels& pixels, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const DWORD word = pixels.At(static_cast<UINT>(x), static_cast<UINT>(y));
            if (((word >> 16) & 0xFF) > 0x80 || ((word >> 8) & 0xFF) > 0x80 || (word & 0xFF) > 0x80)
                ++count;
        }
    return count;
}

class SampleMapLayers : public GuiDraw {
protected:
    void SetUp() override
    {
        GuiDraw::SetUp();
        RenderEndFrame(false);
        ASSERT_EQ(RenderSetDisplayMode(kScreenWidth, kScreenHeight, 0, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true, 2), 0);
        ASSERT_EQ(RenderBeginFrame(), 0);
        GuiAlphaBlendStates();
        ConStartup();
        for (const char* file :
             {"script/guigame.scr", "script/font.scr", "locale/_common/gui.asc", "mission/map_01/mission.env",
              "component/gui/font_gui.tga", "component/gui/font_gui_glow.tga", "component/gui/font_heading.tga",
              "component/gui/font_heading_glow.tga", "component/gui/briefing/map_01_land.tga",
              "component/gui/map_marker.tga", "component/gui/map_segment.tga", "component/gui/msgbox.tga"})
            ASSERT_TRUE(WriteFileBytes(file, ReadFileBytes(kSample + file))) << file;
        FontsLoad();
        ASSERT_NE(BuildScreens(ReadFileBytes("script/guigame.scr"), "guigame"), nullptr);
        std::memset(g_input.actionReleased, 0, sizeof g_input.actionReleased);
    }
    void TearDown() override
    {
        if (g_game.satelliteView)
            ToggleSatelliteView();
        g_satelliteView = SatelliteViewState();
        g_hudInput.flags = {};
        g_frameView.zoomView = false;
        std::memset(g_input.actionReleased, 0, sizeof g_input.actionReleased);
        EnvelopeDestroyAll();
        EnvelopeMarkersFree();
        FontsFree();
        DestroyScriptCache();
        DefFileFreeAll();
        ConShutdown();
        GuiDraw::TearDown();
    }
    static void PressMap()
    {
        g_input.actionReleased[ACTION_MAP] = INPUT_STATE_DOWN;
        MapKeyUpdate();
        g_input.actionReleased[ACTION_MAP] = 0;
    }
    // The map view's rectangle in pixels.
    static RECT MapRect()
    {
        GuiScreen* layer = GuiFindScreen("LAYER3");
        auto* map = layer ? dynamic_cast<GuiMapView*>(layer->FindControl("map")) : nullptr;
        RECT rect = {};
        if (map)
            map->GetRect(&rect);
        return rect;
    }
};

// The first press shows the land picture in the map view's square (its colours, not the black
// screen below), the second takes it away.
TEST_F(SampleMapLayers, TheMapKeyShowsTheLandPictureAndTheNextPressHidesIt)
{
    const RECT rect = MapRect();
    ASSERT_GT(rect.right - rect.left, 200) << "LAYER3 holds no map view";
    EXPECT_NEAR(rect.right - rect.left, rect.bottom - rect.top, 2) << "the picture is square";
    const Colour picture = TgaMean(ReadFileBytes(kSample + "component/gui/briefing/map_01_land.tga"));
    ASSERT_GT(picture.g, 40.0);

    PressMap();
    ASSERT_EQ(g_hudInput.flags.layer3, 1);
    HudDrawLayers();
    const Colour shown = MeanIn(Read(), rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2);
    EXPECT_NEAR(shown.r, picture.r, 12.0);
    EXPECT_NEAR(shown.g, picture.g, 12.0);
    EXPECT_NEAR(shown.b, picture.b, 12.0);

    PressMap();
    EXPECT_EQ(g_hudInput.flags.layer3, 0);
    NextFrame();
    HudDrawLayers();
    const Colour hidden = MeanIn(Read(), rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2);
    EXPECT_LT(hidden.r + hidden.g + hidden.b, 3.0);
}

// The list holds the mission's markers in file order, then the player's line; opened with its key,
// the satellite view's HUD writes the lines of the three named ones; closed with it, none.
TEST_F(SampleMapLayers, TheSatelliteViewShowsTheMarkerListWithTheSuppliesLineAndLeavingTakesItAway)
{
    ASSERT_TRUE(EnvelopeLoadMission("mission\\map_01"));
    GuiFillMarkerList();
    GuiScreen* layer = GuiFindScreen("LAYER6");
    auto* list = layer ? dynamic_cast<GuiListBox*>(layer->FindControl("OZICONS")) : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ItemCount(), 4u);
    EXPECT_STREQ(list->ItemText(0), "gate");
    EXPECT_STREQ(list->ItemText(1), "huts");
    EXPECT_STREQ(list->ItemText(2), "supplies");

    RECT box = {};
    list->GetRect(&box);
    ASSERT_NE(list->font, nullptr);
    // Rows one pixel apart, as the list steps them.
    const int row =
        static_cast<int>(static_cast<float>(list->font->GetCharHeight()) * GuiScaleToScreen(list->fontSize) + 1.0f);
    ASSERT_GT(row, 8);
    const int lineArea = (box.right - box.left) * row;
    auto lineInk = [&](int line) {
        return BrightPixels(Read(), box.left, box.top + line * row, box.right, box.top + (line + 1) * row);
    };

    // The frame that opens the view: the satellite key, then the rest of the control on foot with
    // its zoom step (the zoom button up); the next frames run the satellite view's control. Each of
    // them shows the list.
    ToggleSatelliteView();
    ASSERT_EQ(g_game.satelliteView, 1);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame == 0 ? "the opening frame" : "a frame of the satellite view's control");
        if (frame == 0)
            PlayerZoomStep();
        else
            SatelliteViewUpdate();
        NextFrame();
        HudDrawLayersExternal();
        // Letters on the dark box, not a light bar across the line.
        for (int line = 0; line < 3; ++line) {
            SCOPED_TRACE("line " + std::to_string(line) + ": " + list->ItemText(static_cast<u32_t>(line)));
            EXPECT_GT(lineInk(line), 20);
            EXPECT_LT(lineInk(line), lineArea / 4);
        }
    }

    g_input.actionReleased[ACTION_SATCAM] = INPUT_STATE_DOWN;
    SatelliteViewUpdate();
    g_input.actionReleased[ACTION_SATCAM] = 0;
    ASSERT_EQ(g_game.satelliteView, 0);
    NextFrame();
    HudDrawLayersExternal();
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(lineInk(line), 0) << "line " << line;
}

}  // namespace
