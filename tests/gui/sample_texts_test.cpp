// The sample's texts as a new player meets them, drawn offscreen on an 800 x 600 display from the
// sample's own screen scripts, fonts, pictures and texts, and read back: the loading screen's
// briefing whole within its box and its words one blank apart, the radio replies readable and clear of
// the weapon's panel, the command menu readable, the message lines clear of the Health box, the
// objectives within their panel and unhidden, and the weapon named as a player reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/envelopes/event_handlers.h"
#include "ai/envelopes/handler_compiler.h"
#include "ai/msal/msal_methods.h"
#include "ai/rules/script_events.h"
#include "ai/script/global_functions.h"
#include "ai/script/script_functions.h"
#include "ai/script/script_object.h"
#include "ai/soldier/ai_log.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "game/accounts/campaign_chronology.h"
#include "game/mission/objectives.h"
#include "game/player/command_menu.h"
#include "gui/controls/gui_text_box.h"
#include "gui/lists/gui_list_box.h"
#include "gui/screens/gui.h"
#include "render/device/render_context.h"
#include "render/draw2d/bitmap_font.h"
#include "render/draw2d/hud_input.h"
#include "scene/hud/command_menu.h"
#include "render/draw2d/text_draw.h"
#include "render/device/state_cache.h"
#include "gui/screens/gui_in_game.h"
#include "gui/screens/mission_screen_lines.h"
#include "gui/screens/screen_manager.h"
#include "render/device/frame.h"
#include "support/files.h"
#include "support/gui_fixture.h"
#include "support/test_paths.h"

using namespace gui_test;

namespace {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

int Channel(DWORD word, int shift)
{
    return int((word >> shift) & 0xFF);
}
int Brightest(DWORD word)
{
    return std::max({Channel(word, 16), Channel(word, 8), Channel(word, 0)});
}

// The extent of the pixels that pass the test within the rectangle (right and bottom excluded).
struct Extent {
    int left = kViewWidth, top = kViewHeight, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    bool Within(const RECT& rect) const
    {
        return Empty() || (left >= rect.left && right < rect.right && top >= rect.top && bottom < rect.bottom);
    }
    bool Meets(const Extent& other) const
    {
        return !Empty() && !other.Empty() && left <= other.right && other.left <= right && top <= other.bottom &&
               other.top <= bottom;
    }
};

template <typename Test>
Extent Find(const render_test::Pixels& pixels, RECT rect, Test test)
{
    Extent extent;
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, kViewHeight); ++y)
        for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, kViewWidth); ++x)
            if (test(pixels.At(UINT(x), UINT(y)))) {
                extent.left = std::min(extent.left, x);
                extent.right = std::max(extent.right, x);
                extent.top = std::min(extent.top, y);
                extent.bottom = std::max(extent.bottom, y);
                ++extent.count;
            }
    return extent;
}

constexpr RECT kWholeScreen = {0, 0, kViewWidth, kViewHeight};

// The rows of text: runs of rows holding ink, each run one line of glyphs.
std::vector<std::pair<int, int>> TextRows(const render_test::Pixels& pixels, RECT rect, int inkLevel)
{
    std::vector<std::pair<int, int>> rows;
    bool inRun = false;
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, kViewHeight); ++y) {
        bool ink = false;
        for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, kViewWidth) && !ink; ++x)
            ink = Brightest(pixels.At(UINT(x), UINT(y))) > inkLevel;
        if (ink && !inRun)
            rows.emplace_back(y, y);
        if (ink)
            rows.back().second = y;
        inRun = ink;
    }
    return rows;
}

// The colour most pixels of the rectangle have: what lies under a line of text.
DWORD Ground(const render_test::Pixels& pixels, RECT rect)
{
    std::map<DWORD, int> counts;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            ++counts[pixels.At(UINT(x), UINT(y)) | 0xFF000000u];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The contrast ratio of two colours as the eye weighs them (relative luminance, 1 to 21).
double Contrast(DWORD one, DWORD other)
{
    auto luminance = [](DWORD word) {
        auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(Channel(word, 16)) + 0.7152 * linear(Channel(word, 8)) +
               0.0722 * linear(Channel(word, 0));
    };
    const double a = luminance(one), b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class SampleTexts : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_EQ(RenderSetDisplayMode(kViewWidth, kViewHeight, 0, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true, 2), 0);
        CopySampleFrontEnd();
        for (const char* name : {"dsmap", "gs_curprimaryweapon"}) {
            ConsoleVar* variable = CVarListFind(name);
            ASSERT_NE(variable, nullptr) << name;
            m_kept.emplace_back(variable, variable->String());
        }
        CVarListFind("dsmap")->SetString("map_01");
        CVarListFind("gs_curprimaryweapon")->SetString("carried_rifle");
        CreateScriptCache();
        ASSERT_TRUE(GuiInit(nullptr, kViewWidth, kViewHeight));
        GuiLoadGameScreens();
    }
    void TearDown() override
    {
        GuiShutdown();
        DestroyScriptCache();
        DefFileFreeAll();
        for (auto& [variable, value] : m_kept)
            variable->SetString(value.c_str());
        GuiTest::TearDown();
    }

    template <typename Control>
    static Control* Find(const char* screenName, const char* controlName)
    {
        GuiScreen* screen = GuiFindScreen(screenName);
        return screen ? dynamic_cast<Control*>(screen->FindControl(controlName)) : nullptr;
    }
    // A list's row: its font's character height at the list's size (the selection bar's height).
    static int RowHeight(const GuiListBox& list)
    {
        return int(float(list.font ? list.font->GetCharHeight() : 0) * GuiScaleToScreen(list.fontSize));
    }
    static RECT RectOf(const GuiControl& control)
    {
        RECT rect = {};
        control.GetRect(&rect);
        return rect;
    }
    // One frame on the clear colour with what draw draws, read back.
    template <typename Draw>
    render_test::Pixels Frame(DWORD clear, Draw draw)
    {
        RenderSetClearColor(clear & 0x00FFFFFFu);
        EXPECT_EQ(RenderBeginFrame(), 0);
        draw();
        render_test::Pixels pixels = render_test::ReadBackBuffer(Device());
        RenderEndFrame(false);
        return pixels;
    }
    render_test::Pixels Screen(const char* name, DWORD clear = 0)
    {
        GuiScreen* screen = GuiFindScreen(name);
        EXPECT_NE(screen, nullptr) << name;
        return Frame(clear, [screen] {
            if (screen)
                screen->Draw(0.0f, 0.0f, 1.0f, 1.0f);
        });
    }

private:
    std::vector<std::pair<ConsoleVar*, std::string>> m_kept;
};

// ---- the loading screen ----

// The loading screen's briefing has no scroll bar: every line the text lays out at the box's width is
// drawn, the objectives and the weapon included, inside the box, between the map's name and the
// panel of the loading bar.
TEST_F(SampleTexts, TheLoadingScreenDrawsTheWholeBriefingWithinItsBox)
{
    auto* box = Find<GuiTextBox>("LOADSCREEN", "LOADBRIEFING");
    auto* bar = Find<GuiControl>("LOADSCREEN", "loadbar");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bar, nullptr);
    for (const s32_t mode : {0, 1, 2}) {
        SCOPED_TRACE("campaign mode " + std::to_string(mode));
        SetSinglePlayerMode(mode);
        GuiSetItemForm("LOADSCREEN", "LOADBRIEFING");
        const u32_t colour = box->colour;
        const render_test::Pixels shown = Frame(0, [box] { box->Draw(0.0f, 0.0f, 1.0f, 1.0f); });
        box->colour = colour;
        // The same text in a box as wide that reaches down the screen: nothing of it is cut.
        const float top = box->y, height = box->height;
        box->y = 0.0f;
        box->height = 1.0f;
        const render_test::Pixels whole = Frame(0, [box] { box->Draw(0.0f, 0.0f, 1.0f, 1.0f); });
        box->colour = colour;
        box->y = top;
        box->height = height;

        const RECT rect = RectOf(*box);
        const auto ink = [](DWORD word) { return Brightest(word) > 60; };
        const Extent drawn = ::Find(shown, kWholeScreen, ink);
        EXPECT_TRUE(drawn.Within(rect)) << drawn.left << "," << drawn.top << " to " << drawn.right << ","
                                        << drawn.bottom;
        const auto lines = TextRows(whole, kWholeScreen, 60);
        ASSERT_GE(lines.size(), 8u) << "the heading, the story, the objectives and the weapon";
        EXPECT_EQ(TextRows(shown, kWholeScreen, 60).size(), lines.size()) << "lines cut at the box's bottom";
        // Placed a few rows apart, the glyphs' filtered edges differ by a pixel here and there; a line
        // left out is hundreds.
        EXPECT_NEAR(drawn.count, ::Find(whole, kWholeScreen, ink).count, drawn.count / 100) << "glyphs left out";
        // The objectives' heading is there in its own green.
        EXPECT_FALSE(::Find(shown, rect, [](DWORD w) {
                         return Channel(w, 8) > 150 && Channel(w, 16) < 170 && Channel(w, 0) < 140;
                     }).Empty());
        EXPECT_LT(rect.bottom, RectOf(*bar).top - 10) << "clear of the loading bar's panel";
    }
    // The map's name above the box: the screen's own ink (the briefing emptied) ends above it.
    box->SetSourceText(nullptr);
    const render_test::Pixels screen = Screen("LOADSCREEN");
    const RECT above = {0, 0, kViewWidth, RectOf(*bar).top - 20};
    const Extent title = ::Find(screen, above, [](DWORD w) { return Brightest(w) > 150; });
    ASSERT_FALSE(title.Empty());
    EXPECT_LT(title.bottom, RectOf(*box).top);
}

// The widest run of inkless columns between the first and the last inked column: the blank between
// two words.
int WidestGap(const render_test::Pixels& pixels, RECT rect, int inkLevel)
{
    std::vector<bool> inked;
    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, kViewWidth); ++x) {
        bool ink = false;
        for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, kViewHeight) && !ink; ++y)
            ink = Brightest(pixels.At(UINT(x), UINT(y))) > inkLevel;
        inked.push_back(ink);
    }
    int widest = 0, run = 0;
    bool begun = false;
    for (const bool ink : inked) {
        if (ink) {
            if (begun)
                widest = std::max(widest, run);
            begun = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

// The loading screen's words stand one blank apart, as the font draws a blank between them: a long
// word takes no more room in the box than its glyphs are drawn in (no doubled blank after it), and
// the dash before each objective is followed by its blank.
TEST_F(SampleTexts, TheLoadingScreensWordsStandOneBlankApart)
{
    auto* box = Find<GuiTextBox>("LOADSCREEN", "LOADBRIEFING");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->font, nullptr);
    const RECT rect = RectOf(*box);
    const float scale = GuiScaleToScreen(box->textSize);
    const int lineHeight = int(float(box->font->GetCharHeight()) * scale) + 4;
    const RECT line = {rect.left, rect.top, rect.right, rect.top + lineHeight};
    const std::string form = box->SourceText() ? box->SourceText() : "";
    for (const char* words : {"Outpost at", "riflemen hold", "supplies: the"}) {
        SCOPED_TRACE(words);
        box->SetSourceText(words);
        const render_test::Pixels inBox = Frame(0, [box] { box->Draw(0.0f, 0.0f, 1.0f, 1.0f); });
        const DWORD colour = box->colour;
        const Font* font = box->font;
        const render_test::Pixels drawn = Frame(0, [&] {
            RenderSetState(D3DRS_TEXTUREFACTOR, colour | 0x00FFFFFFu);
            DrawFontText(font, false, int(rect.left), int(rect.top), scale, words, colour, 0);
        });
        const int blank = WidestGap(drawn, line, 60);
        ASSERT_GT(blank, 0) << "the font's blank";
        EXPECT_NEAR(WidestGap(inBox, line, 60), blank, 1) << "the box's blank, the font's " << blank;
    }
    // The briefing's objectives: a dash, a blank, the objective (the blank before a tag is dropped).
    box->SetSourceText(form.c_str());
    SetSinglePlayerMode(0);
    GuiSetItemForm("LOADSCREEN", "LOADBRIEFING");
    ASSERT_NE(box->SourceText(), nullptr);
    const std::string text = box->SourceText();
    for (const char* objective : {"- Take the supplies", "- Then reach the outpost's gate."})
        EXPECT_NE(text.find(objective), std::string::npos) << objective << " in " << text;
}

// The briefing names the weapon carried as a player reads it, the rifle the mission hands out and the
// default name leaving a mission gives back alike; no file name shows.
TEST_F(SampleTexts, TheBriefingNamesTheWeaponCarriedInWords)
{
    auto* box = Find<GuiTextBox>("LOADSCREEN", "LOADBRIEFING");
    ASSERT_NE(box, nullptr);
    SetSinglePlayerMode(0);
    for (const char* weapon : {"carried_rifle", "vss"}) {
        SCOPED_TRACE(weapon);
        CVarListFind("gs_curprimaryweapon")->SetString(weapon);
        GuiSetItemForm("LOADSCREEN", "LOADBRIEFING");
        ASSERT_NE(box->SourceText(), nullptr);
        const std::string text = box->SourceText();
        EXPECT_NE(text.find("You carry: a rifle with 3 magazines of 30 rounds."), std::string::npos) << text;
        EXPECT_EQ(text.find(weapon), std::string::npos) << text;
    }
}

// ---- the HUD ----

// The squad's radio replies: their two lines on a ground that sets the pale text off over a white sky
// and a black night alike, the first line as the second (no bar over it), all within the list's box and
// away from the weapon's panel.
TEST_F(SampleTexts, RadioRepliesAreReadableOverAnyGroundAndClearOfTheWeaponPanel)
{
    auto* list = Find<GuiListBox>("LAYER10", "subtitles");
    auto* rifle = Find<GuiControl>("RIFLE", "picture");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(rifle, nullptr);
    GuiShowSubtitle("mate", "messages._gm_position_move", 1500);
    GuiShowSubtitle("mate", "messages._gm_move_end", 1500);
    ASSERT_EQ(list->ItemCount(), 2u);
    const RECT rect = RectOf(*list);
    const RECT panel = RectOf(*rifle);
    const int step = RowHeight(*list);
    const bool apart =
        rect.right <= panel.left || panel.right <= rect.left || rect.bottom <= panel.top || panel.bottom <= rect.top;
    EXPECT_TRUE(apart) << "the box " << rect.left << "," << rect.top << " to " << rect.right << "," << rect.bottom;

    for (const DWORD under : {0xFFFFFFFFu, 0xFF000000u, 0xFF6080C0u}) {
        SCOPED_TRACE(testing::Message() << std::hex << under);
        const render_test::Pixels pixels = Screen("LAYER10", under);
        // What the list drew: the pixels that differ from the ground under it.
        const Extent drawn = ::Find(pixels, kWholeScreen, [under](DWORD w) { return (w | 0xFF000000u) != under; });
        EXPECT_TRUE(drawn.Within(rect));
        // Each line's ground, beside its glyphs (the lines are centred), against the list's text colour;
        // the first line's as the second's.
        std::vector<DWORD> grounds;
        for (int row = 0; row < 2; ++row) {
            const RECT band = {rect.left, rect.top + row * (step + 1), rect.left + 8,
                               rect.top + row * (step + 1) + step};
            grounds.push_back(Ground(pixels, band));
            EXPECT_GE(Contrast(list->textColour, grounds.back()), 4.5)
                << "row " << row << std::hex << " ground " << grounds.back();
        }
        EXPECT_TRUE(render_test::ColourNear(grounds[0], grounds[1], 3)) << "a bar over the first line";
        EXPECT_FALSE(::Find(pixels, rect, [&grounds](DWORD w) { return Contrast(w, grounds[1]) > 2.0; }).Empty())
            << "no text seen";
    }
}

// The squad's command menu (its layout from the sample's menu script, as a mission start reads it): its
// pale lines stand on a ground that sets them off over a white sky, a black night and a blue sky alike.
TEST_F(SampleTexts, TheCommandMenuIsReadableOverAnyGround)
{
    InteractInit();
    CommandMenuState& menu = g_hudInput.commandMenu;
    ASSERT_NE(menu.font, nullptr) << "the menu script's font";
    CommandMenuItem mate;
    mate.name = "mate";
    const CommandMenuEntries entries = {&mate};
    const float size = GuiScaleToScreen(menu.textSize);
    const int left = int(float(kViewWidth) * menu.x), top = int(float(kViewHeight) * menu.y);
    const int lineHeight = int(float(menu.font->GetCharHeight()) * size);
    // Four lines: "- Global -", "..", "1.  mate", "x".
    const RECT lines = {left, top, left + int(float(menu.font->GetTextWidth("- Global -")) * size),
                        top + 4 * lineHeight};
    for (const DWORD under : {0xFFFFFFFFu, 0xFF000000u, 0xFFAEC5DDu}) {
        SCOPED_TRACE(testing::Message() << std::hex << under);
        const render_test::Pixels pixels = Frame(under, [&] {
            // Blended over the view, as the HUD draws its texts.
            RenderSetState(D3DRS_ALPHABLENDENABLE, TRUE);
            RenderSetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            RenderSetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            CommandMenuDraw(menu.x, menu.y, 0, &entries, 1, menu.colour, true);
        });
        // Glyphs are the few pixels of the lines' box: what most of it shows lies under the text.
        const DWORD ground = Ground(pixels, lines);
        EXPECT_GE(Contrast(menu.colour, ground), 4.5) << std::hex << "ground " << ground;
        EXPECT_FALSE(::Find(pixels, lines, [ground](DWORD w) { return Contrast(w, ground) > 2.0; }).Empty())
            << "no text seen";
    }
    InteractFree();
    menu = CommandMenuState{};
}

// The game's message lines (console 4, rising from the bottom of the view) stand clear of the Health
// box and of the weapon's panel.
TEST_F(SampleTexts, MessageLinesStandClearOfTheHealthBoxAndTheWeaponPanel)
{
    ConStartup();
    ConSetCurrent(-1);
    for (const char* message : {"HQ: Supplies secured.", "Game saved - 2 more left.", "rifle taken", "Game loaded."})
        ConPrint(4, "%s\n", message);
    const render_test::Pixels lines = Frame(0, [] { ConDraw(); });
    const render_test::Pixels health = Screen("LAYER5");
    const render_test::Pixels weapon = Screen("RIFLE");
    ConShutdown();

    const auto any = [](DWORD w) { return Brightest(w) > 0; };
    const Extent text = ::Find(lines, kWholeScreen, [](DWORD w) { return Brightest(w) > 40; });
    const Extent healthBox = ::Find(health, kWholeScreen, any);
    const Extent weaponPanel = ::Find(weapon, kWholeScreen, any);
    ASSERT_FALSE(text.Empty()) << "no message drawn";
    ASSERT_FALSE(healthBox.Empty());
    ASSERT_FALSE(weaponPanel.Empty());
    EXPECT_GT(text.bottom, kViewHeight * 3 / 4) << "low in the view, where messages belong";
    EXPECT_FALSE(text.Meets(healthBox)) << "messages from x " << text.left << ", the Health box to x "
                                        << healthBox.right;
    EXPECT_FALSE(text.Meets(weaponPanel));
}

// The objectives screen: both objectives whole within the panel, each on a line of its own, the first
// not covered by the list's selection bar.
TEST_F(SampleTexts, ObjectivesStandWholeWithinTheirPanelAndNothingCoversThem)
{
    auto* list = Find<GuiListBox>("OBJECTIVES", "objectives");
    ASSERT_NE(list, nullptr);
    GuiAddObjective("objectives", "objectives.obj0");
    GuiAddObjective("objectives", "objectives.obj1");
    ASSERT_EQ(list->ItemCount(), 2u);
    ASSERT_EQ(std::string(list->ItemText(1)), "Then reach the outpost's gate.");

    const render_test::Pixels pixels = Screen("OBJECTIVES");
    const Extent panel = ::Find(pixels, kWholeScreen, [](DWORD w) { return Brightest(w) > 0; });
    const RECT panelRect = {panel.left, panel.top, panel.right + 1, panel.bottom + 1};
    const RECT rect = RectOf(*list);
    const Extent glyphs = ::Find(pixels, rect, [](DWORD w) { return Brightest(w) > 100; });
    ASSERT_FALSE(glyphs.Empty());
    // Over black the only light pixels are the heading's and the objectives': all within the panel.
    const Extent light = ::Find(pixels, kWholeScreen, [](DWORD w) { return Brightest(w) > 100; });
    EXPECT_TRUE(light.Within(panelRect)) << "light from x " << light.left << " to " << light.right
                                         << ", the panel from " << panel.left << " to " << panel.right;
    // The list clips nothing: its lines stay inside its own box as well.
    const RECT beside = {panel.left, rect.top, panel.right + 1, rect.bottom};
    EXPECT_TRUE(::Find(pixels, beside, [](DWORD w) { return Brightest(w) > 100; }).Within(rect));
    EXPECT_EQ(TextRows(pixels, rect, 100).size(), 2u) << "one line per objective";
    // The first row's ground is the second's: no bar over the first objective.
    const int row = RowHeight(*list);
    const DWORD first = Ground(pixels, {rect.left, rect.top, rect.right, rect.top + row});
    const DWORD second = Ground(pixels, {rect.left, rect.top + row + 1, rect.right, rect.top + 2 * row + 1});
    EXPECT_TRUE(render_test::ColourNear(first, second, 3)) << std::hex << first << " over " << second;
}

}  // namespace

namespace {

// Opaque, green the strongest of the three by far: how a done objective shows.
bool IsGreen(DWORD argb)
{
    const int a = Channel(argb, 24), r = Channel(argb, 16), g = Channel(argb, 8), b = Channel(argb, 0);
    return a == 0xff && g >= 0x80 && g >= r + 0x40 && g >= b + 0x40;
}

// The sample mission's handler file compiled in the working folder as the mission start compiles
// it, with the mission watcher's envelope bound to its handler (hMission, whose OnInit lists the
// objectives); the script tables and the envelopes go again at the end.
class SampleMissionHandlers {
public:
    SampleMissionHandlers()
    {
        ScriptClassRegistry::Create();
        ScriptTablesCreate();
        ScriptCreateEventList();
        MSALMethodListCreate();
        RegisterGlobalScriptFunctions();
        m_logOpen = AILogOpen("log.txt");
    }
    ~SampleMissionHandlers()
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        ScriptDestroyRegistries();
        HandlerSetEventObject(nullptr);
        ScriptDestroyEventList();
        MSALMethodListFree();
        AILogClose();
        ScriptFunctionTable::Clear();
        ScriptTablesDestroy();
        ScriptClassRegistry::Clear();
        g_scriptResult = {};
    }
    SampleMissionHandlers(const SampleMissionHandlers&) = delete;
    SampleMissionHandlers& operator=(const SampleMissionHandlers&) = delete;

    testing::AssertionResult Compile() const
    {
        if (!m_logOpen)
            return testing::AssertionFailure() << "the AI log did not open";
        const std::string text = ReadFileBytes(TestDataDir() + "/../../data/sample/mission/map_01/mission.hnd");
        if (text.empty())
            return testing::AssertionFailure() << "the sample's mission.hnd is missing";
        std::filesystem::create_directories("mission/map_01");
        WriteFileBytes("mission/map_01/mission.hnd", text);
        auto* watcher = new DOEnvelope("mission_watch");
        watcher->handlerName.Assign("hMission");
        if (EnvelopeRegister(watcher) < 0) {
            delete watcher;
            return testing::AssertionFailure() << "the mission watcher's envelope was not registered";
        }
        if (!HandlerCompileMission("mission\\map_01") || !watcher->handler)
            return testing::AssertionFailure() << ReadFileBytes("log.txt");
        return testing::AssertionSuccess();
    }

private:
    bool m_logOpen = false;
};

// Each objective drawn in the colour the sample's own start gives it (hMission's OnInit, with the
// supplies taken and the gate not yet reached): the done one green, the open one in the list's
// colour, both readable on the panel.
TEST_F(SampleTexts, ADoneObjectiveIsDrawnGreenAndAnOpenOneInTheListsColour)
{
    auto* list = Find<GuiListBox>("OBJECTIVES", "objectives");
    ASSERT_NE(list, nullptr);
    const SampleMissionHandlers handlers;
    ASSERT_TRUE(handlers.Compile());
    ObjectiveComplete(0);
    EnvelopeResetAll();  // the start's OnInit
    ASSERT_EQ(list->ItemCount(), 2u) << "the start lists both objectives";
    const render_test::Pixels pixels = Screen("OBJECTIVES");
    const RECT rect = RectOf(*list);
    const std::vector<std::pair<int, int>> rows = TextRows(pixels, rect, 60);
    ASSERT_EQ(rows.size(), 2u);
    const DWORD ground = Ground(pixels, rect);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the supplies, done" : "the gate, open");
        // The row's brightest ink: the glyphs' full colour, where no edge blends it with the ground.
        DWORD ink = 0;
        for (int y = rows[i].first; y <= rows[i].second; ++y)
            for (int x = int(rect.left); x < int(rect.right); ++x)
                if (Brightest(pixels.At(UINT(x), UINT(y))) > Brightest(ink))
                    ink = pixels.At(UINT(x), UINT(y));
        ink |= 0xFF000000u;
        if (i == 0)
            EXPECT_TRUE(IsGreen(ink)) << std::hex << "drawn " << ink << ", wanted green";
        else
            EXPECT_TRUE(render_test::ColourNear(ink, list->textColour, 8))
                << std::hex << "drawn " << ink << ", wanted the list's " << list->textColour;
        EXPECT_GE(Contrast(ink, ground), 4.5) << std::hex << ink << " over " << ground;
    }
}

}  // namespace
