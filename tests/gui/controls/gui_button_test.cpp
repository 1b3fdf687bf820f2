// Buttons built from screen scripts, read back from the offscreen device on a 160 x 120 display
// with a font of solid 8 x 8 cells, their sounds on OpenAL Soft's null driver: a false condition
// hides and silences a button that still takes its rectangle, the glow after the pointer left, the
// picture under a caption placed by its alignment, and the click's targets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "core/console/console_var.h"
#include "core/files/script_file.h"
#include "core/sound/sound.h"
#include "core/sound/sound_sets.h"
#include "game/accounts/accounts.h"
#include "gui/controls/gui_button.h"
#include "gui/screens/gui_live_values.h"
#include "gui/screens/gui_textures.h"
#include "gui/screen_scripts/screen_script_parser.h"
#include "support/files.h"
#include "support/wave_bytes.h"
#include "tests/gui/screens/gui_draw_support.h"

using namespace gui_test;

namespace {

// Colours are ARGB words as the display reads back. kRed fills red.tga. kBlue is both the caption
// colour "ff0000ff" and the fill of blue.tga.
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kBlue = 0xFF0000FFu;
// Size 5 on a 160-wide display is scale 1: cells of 8 x 8 pixels.
constexpr const char* kCaptionSize = "5";

// An uncompressed 32-bit TGA of one colour, rows from the top.
std::string SolidTga(int width, int height, DWORD argb)
{
    // The 18-byte TGA header starts zeroed. Byte 2 is image type 2, uncompressed true-colour.
    // Bytes 12 to 15 hold width and height low byte first, so width 4 gives 4 then 0. Byte 16 is
    // 32 bits a pixel. Byte 17 is the descriptor 0x28: 8 alpha bits plus the top-left origin bit.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    // Each pixel goes out blue, green, red, alpha, which is the ARGB word's low byte first, as TGA
    // stores it. A 4 x 4 image adds 16 pixels, 64 bytes after the header.
    for (int i = 0; i < width * height; ++i) {
        bytes += static_cast<char>(argb & 0xFF);
        bytes += static_cast<char>((argb >> 8) & 0xFF);
        bytes += static_cast<char>((argb >> 16) & 0xFF);
        bytes += static_cast<char>(argb >> 24);
    }
    return bytes;
}

// Notes the events a click sends it.
class RefreshCounter : public GuiControl {
public:
    // The name lets a button's "call pic.RefreshData" target find this control, and each event it
    // gets only bumps the counter.
    explicit RefreshCounter(const char* controlName) { SetName(controlName); }
    void RefreshData() override { ++refreshed; }
    int refreshed = 0;
};

// These globals record what the console handler saw and are reset in SetUp, because they outlive
// each test. g_handlerResult is the handler's answer, and a non-zero answer stops a click before
// its screen switch.
s32_t g_handlerCalls = 0;
s32_t g_handlerResult = 0;
std::string g_handlerArgument;
s32_t NotingHandler(const char* arguments)
{
    ++g_handlerCalls;
    // A null argument is noted as "(null)", so a null call can be told from an empty string.
    g_handlerArgument = arguments ? arguments : "(null)";
    return g_handlerResult;
}
// g_testCommand is named by "call_fn", g_testChoice is set by "sel", and g_testPicture is read by
// the image's "source $gui_test_button_picture".
ConsoleVar g_testCommand("gui_test_button_command", NotingHandler);
ConsoleVar g_testChoice("gui_test_button_choice", CVAR_STRING, "none");
ConsoleVar g_testPicture("gui_test_button_picture", CVAR_STRING, "");

class GuiButtons : public GuiDraw {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a driver already set in the environment. This has to come
        // before SoundInit so that sounds play on the null driver without a device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GuiDraw::SetUp();
        // The files are written before SoundInit and before any Build. That way the button's
        // default hover and click sounds, "tex red" under component/gui/ and pics/blue.tga all
        // resolve.
        ASSERT_TRUE(WriteFileBytes("sound/gui/click.wav", ShortWaveBytes()));
        ASSERT_TRUE(WriteFileBytes("sound/gui/hover.wav", ShortWaveBytes()));
        ASSERT_TRUE(WriteFileBytes("component/gui/red.tga", SolidTga(4, 4, kRed)));
        ASSERT_TRUE(WriteFileBytes("pics/blue.tga", SolidTga(4, 4, kBlue)));
        ASSERT_TRUE(SoundInit(nullptr));
        // The account name is saved for TearDown and then cleared, so the "logged_on" condition
        // starts false.
        m_account = as_accnameText();
        CVarListFind("as_accname")->SetString("");
        // The console variables are static and keep their values between tests, so the choice and
        // the handler counters go back to known values here.
        g_testChoice.SetString("none");
        g_handlerCalls = 0;
        g_handlerResult = 0;
    }
    void TearDown() override
    {
        // TearDown undoes what tests change on the global state: the account name, the name given
        // to AccountNamedAtStart, hitInSubscreen and frameTime. Sound shuts down after the GUI,
        // and the script cache goes last so no parsed script is left for the next test.
        CVarListFind("as_accname")->SetString(m_account.c_str());
        AccountNamedAtStart(nullptr);
        g_gui.hitInSubscreen = false;
        g_gui.frameTime = 0.0f;
        GuiDraw::TearDown();
        SoundShutdown();
        DestroyScriptCache();
    }
    static std::string as_accnameText() { return CVarListFind("as_accname")->String(); }

    // Builds the screens of the script text and makes the first current.
    GuiScreen* Build(const std::string& text)
    {
        // The script is written to a file and read back. Each top-level section is parsed into a
        // screen, so screens a button calls, such as OTHER or SIDE, exist before any click. The
        // first section's screen becomes current, and a file that does not parse gives null.
        EXPECT_TRUE(WriteFileBytes("script/buttons.scr", text));
        ScriptFile* file = GetScriptFile("buttons", true);
        EXPECT_NE(file, nullptr);
        if (!file)
            return nullptr;
        for (ScriptSection* section : file->Root()->children)
            ScreenScriptParser(section, nullptr);
        g_gui.currentScreen = GuiFindScreen(file->Root()->children.at(0)->Name());
        return g_gui.currentScreen;
    }
    static GuiButton* Button(GuiScreen* screen, u32_t index)
    {
        // This gives null both for a null screen and for a control at that index that is not a
        // GuiButton.
        return screen ? dynamic_cast<GuiButton*>(screen->Control(index)) : nullptr;
    }

private:
    std::string m_account;
};

// True when every read-back word is black, meaning nothing was drawn; an empty read also gives
// true.
bool AllBlack(const render_test::Pixels& pixels)
{
    for (DWORD word : pixels.words)
        if (word != kBlack)
            return false;
    return true;
}

TEST_F(GuiButtons, FalseConditionDrawsNothingPlaysOnlyTheClickAndKeepsItsRectangle)
{
    GuiScreen* screen = Build(
        "<MAIN>\n<BUTTON> property coord 0.25 0.25 0.5 0.5; property tex red; "
        "property label AB; property condition logged_on; property call OTHER; "
        "property sel gui_test_button_choice picked; "
        "property call_fn gui_test_button_command; </BUTTON>\n</MAIN>\n"
        "<OTHER>\n</OTHER>\n");
    GuiButton* button = Button(screen, 0);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->picture.texture, nullptr);
    ASSERT_NE(button->hoverSound, nullptr) << "default sounds loaded without keys";
    ASSERT_NE(button->clickSound, nullptr);
    // The solid cell font replaces whatever the script loaded, so any caption drawn shows as full
    // 8 x 8 cells.
    button->font = CellFont();

    // The pointer is at the display's middle, inside the button. With the condition false there is
    // no hover sound and no highlight.
    button->OnMouse(GUI_MOUSE_NONE, 80, 60, 0, 0);
    button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(AllBlack(Read()));
    EXPECT_FALSE(button->hoverSound->IsPlaying());
    EXPECT_FLOAT_EQ(button->highlight, 0.0f);
    // "coord 0.25 0.25 0.5 0.5" is x, y, width and height on 160 x 120. That gives left 0.25 * 160
    // = 40, top 0.25 * 120 = 30, right 40 + 80 = 120 and bottom 30 + 60 = 90, and the hidden
    // button still reports this rectangle.
    RECT rect = {};
    button->GetRect(&rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 120);
    EXPECT_EQ(rect.bottom, 90);

    // A click while the condition is false only plays the click sound. The screen, the selection
    // and the handler are all left alone.
    button->OnClick(80, 60);
    EXPECT_TRUE(button->clickSound->IsPlaying());
    EXPECT_FALSE(button->hoverSound->IsPlaying());
    EXPECT_EQ(g_gui.currentScreen, screen);
    EXPECT_STREQ(g_testChoice.String(), "none");
    EXPECT_EQ(g_handlerCalls, 0);

    // Once the condition holds, the same button hovers with its sound once per visit and clicks
    // through: selection, handler with "-m", then the screen.
    AccountNamedAtStart("someone");
    button->OnMouse(GUI_MOUSE_NONE, 80, 60, 0, 0);
    EXPECT_TRUE(button->hoverSound->IsPlaying());
    EXPECT_TRUE(button->hoverSoundPlayed);
    // The hover from OnMouse holds through one Draw. A second Draw with no OnMouse in between
    // counts as the pointer having left and clears the flag.
    button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(button->hoverSoundPlayed) << "still under the pointer";
    button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(button->hoverSoundPlayed) << "left: the next visit plays it again";
    // The click sets the selection variable to "picked", runs the handler with "-m", then switches
    // to OTHER, and all three are checked.
    button->OnClick(80, 60);
    EXPECT_STREQ(g_testChoice.String(), "picked");
    EXPECT_EQ(g_handlerCalls, 1);
    EXPECT_EQ(g_handlerArgument, "-m");
    ASSERT_NE(g_gui.currentScreen, nullptr);
    EXPECT_STREQ(g_gui.currentScreen->name.Text(), "OTHER");
}

TEST_F(GuiButtons, GlowFadesToAboutHalfHalfASecondAfterThePointerLeft)
{
    // Opacity 0 keeps the plain caption clear, so only the glow shows. At font size 5, "AB" is 16
    // columns centred on 80, columns 72 to 87, rows 56 to 63.
    GuiScreen* screen = Build(
        "<MAIN>\n<BUTTON> property coord 0.25 0.25 0.5 0.5; property label AB; "
        "property opacity 0; property fontsize " +
        std::string(kCaptionSize) + "; </BUTTON>\n</MAIN>\n");
    GuiButton* button = Button(screen, 0);
    ASSERT_NE(button, nullptr);
    button->font = CellFont();
    // Every frame counts as 0.1 s, so the five frames below make half a second.
    g_gui.frameTime = 0.1f;
    button->OnMouse(GUI_MOUSE_NONE, 80, 60, 0, 0);
    button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    // Column 75 lies inside the 'A' cell, where the full glow is white.
    EXPECT_EQ(Read().At(75, 60), 0xFFFFFFFFu) << "full glow while hovered; the plain caption is clear";
    // No OnMouse comes in these frames, so the pointer has left and the glow fades for 0.5 s. Each
    // channel should land within 2 of 0x7F.
    for (int frame = 0; frame < 5; ++frame) {
        NextFrame();
        button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const DWORD glow = Read().At(75, 60);
    EXPECT_TRUE(render_test::ColourNear(glow, 0xFF7F7F7Fu, 2)) << std::hex << glow;
    // Column 71 is just left of the caption, so the glow stays inside the caption's cells.
    EXPECT_EQ(Read().At(71, 60), kBlack);
}

TEST_F(GuiButtons, CaptionStandsOverThePictureByItsAlignment)
{
    const struct {
        const char* talign;
        // The first column of "AB" for each alignment over the picture spanning 40 to 120. Centre
        // gives 40 + (80 - 16) / 2 = 72, right gives 120 - 16 = 104, and left gives 40. "RIGHT" in
        // capitals checks that the alignment name is read without regard to case.
        int left;  // first column of "AB" (16 pixels) over the picture's columns 40 to 119
    } cases[] = {{"centre", 72}, {"RIGHT", 104}, {"left", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.talign);
        // Screens and the drawn frame are reset between cases, so each Build starts fresh and no
        // earlier case's pixels are read.
        GuiShutdown();
        NextFrame();
        GuiScreen* screen = Build(std::string("<MAIN>\n<BUTTON> property coord 0.25 0.25 0.5 0.5; property tex red; "
                                              "property label AB; property color ff0000ff; property fontsize ") +
                                  kCaptionSize + "; property talign " + c.talign + "; </BUTTON>\n</MAIN>\n");
        GuiButton* button = Button(screen, 0);
        ASSERT_NE(button, nullptr);
        button->font = CellFont();
        button->Draw(0.0f, 0.0f, 1.0f, 1.0f);
        const render_test::Pixels pixels = Read();
        // The picture fills its box; the caption's 8 rows are centred on the box's middle, 60.
        EXPECT_EQ(pixels.At(40, 30), kRed);
        EXPECT_EQ(pixels.At(119, 89), kRed);
        EXPECT_EQ(pixels.At(39, 60), kBlack);
        EXPECT_EQ(pixels.At(120, 60), kBlack);
        // The caption's 8 rows around 60 are 56 to 63. Its corners c.left,56 and c.left+15,63 are
        // blue, while rows 55 and 64 above and below it stay red.
        EXPECT_EQ(pixels.At(c.left, 56), kBlue);
        EXPECT_EQ(pixels.At(c.left + 15, 63), kBlue);
        EXPECT_EQ(pixels.At(c.left + 8, 55), kRed);
        EXPECT_EQ(pixels.At(c.left + 8, 64), kRed);
        // The neighbour column is checked only where it still lies on the picture. For left
        // alignment, column 39 is outside it, and for right alignment, 104 + 16 = 120 is outside
        // it.
        if (c.left > 40) {
            EXPECT_EQ(pixels.At(c.left - 1, 60), kRed);
        }
        if (c.left + 16 < 120) {
            EXPECT_EQ(pixels.At(c.left + 16, 60), kRed);
        }
    }
}

TEST_F(GuiButtons, ClickTargetsSendEventsSwitchScreensOrSubscreensAndSetTheExitAction)
{
    GuiScreen* screen = Build(
        "<MAIN>\n"
        "<BUTTON> property call pic.RefreshData; </BUTTON>\n"
        "<BUTTON> property call inner.RefreshData; </BUTTON>\n"
        "<BUTTON> property call SIDE; </BUTTON>\n"
        "<BUTTON> property call PREVIOUS; </BUTTON>\n"
        "<BUTTON> property call SIDE; property call_fn gui_test_button_command; </BUTTON>\n"
        "</MAIN>\n<SUB>\n</SUB>\n<SIDE>\n</SIDE>\n");
    ASSERT_NE(screen, nullptr);
    // The counters are added after parsing, which works because the "name.RefreshData" targets are
    // looked up by name when the click comes.
    auto* pic = new RefreshCounter("pic");
    screen->AddControl(pic);
    GuiScreen* sub = GuiFindScreen("SUB");
    auto* inner = new RefreshCounter("inner");
    sub->AddControl(inner);
    screen->subscreen = sub;

    // The first button's target is found on the screen itself, and the second's only in the
    // subscreen set just above.
    Button(screen, 0)->OnClick(0, 0);
    Button(screen, 1)->OnClick(0, 0);
    EXPECT_EQ(pic->refreshed, 1);
    EXPECT_EQ(inner->refreshed, 1) << "found in the subscreen";
    EXPECT_EQ(g_gui.currentScreen, screen);

    // In the subscreen a screen target replaces the subscreen.
    g_gui.hitInSubscreen = true;
    Button(screen, 2)->OnClick(0, 0);
    EXPECT_EQ(g_gui.currentScreen, screen);
    EXPECT_EQ(screen->subscreen, GuiFindScreen("SIDE"));
    g_gui.hitInSubscreen = false;

    // A handler answering non-zero ends the click before the switch.
    g_handlerResult = 1;
    // Button 4 has both a handler and SIDE. The handler runs once, answers 1, and the switch never
    // happens.
    Button(screen, 4)->OnClick(0, 0);
    EXPECT_EQ(g_handlerCalls, 1);
    EXPECT_EQ(g_gui.currentScreen, screen);

    // An action name sets the exit action and, with no screen of that name, switches to none here
    // (no error screen yet).
    g_gui.exitAction = GUI_EXIT_NONE;
    // PREVIOUS is taken as an exit action. There is no screen of that name, so the current screen
    // becomes null.
    Button(screen, 3)->OnClick(0, 0);
    EXPECT_EQ(g_gui.exitAction, GUI_EXIT_PREVIOUS);
    EXPECT_EQ(g_gui.currentScreen, nullptr);
}

TEST_F(GuiButtons, ImageShowsThePictureItsLiveValueNamesWithoutTheExtension)
{
    GuiScreen* screen = Build(
        "<MAIN>\n<IMG> property name pic; property coord 0 0 0.5 1; "
        "property source $gui_test_button_picture; </IMG>\n"
        "<BUTTON> property call pic.RefreshData; </BUTTON>\n</MAIN>\n");
    ASSERT_NE(screen, nullptr);
    // Control 0 is the image, whose picture comes from the live value $gui_test_button_picture.
    auto* image = dynamic_cast<GuiImage*>(screen->Control(0));
    ASSERT_NE(image, nullptr);
    const struct {
        const char* value;
        DWORD colour;  // at the image's middle; black for no picture
    } cases[] = {
        {"missing", kBlack},
        {"red.tga", kRed},          // under component\gui\, the extension cut
        {"red.tga.old", kRed},      // cut at the first dot
        {"pics\\blue.png", kBlue},  // not under component\gui\: the name as given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        g_testPicture.SetString(c.value);
        // The click sends RefreshData to "pic", which reloads the picture from the variable's
        // current value. NextFrame then clears the frame before the image draws.
        Button(screen, 1)->OnClick(0, 0);
        NextFrame();
        image->Draw(0.0f, 0.0f, 1.0f, 1.0f);
        // The image spans columns 0 to 79, so 40,60 is its middle, while 100,60 lies outside it
        // and must stay black.
        EXPECT_EQ(Read().At(40, 60), c.colour);
        EXPECT_EQ(Read().At(100, 60), kBlack);
    }
    // Entering the screen reloads it too.
    g_testPicture.SetString("missing");
    // With "missing" in the variable, activating the screen leaves the image with no texture.
    screen->Activate(screen);
    EXPECT_EQ(image->texture, nullptr);
}

TEST_F(GuiButtons, PicturesComeFromTheGeneralTextureManagerOnceTheGameScreensLoaded)
{
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        // Screens are torn down before counting, so the count only covers what this Build
        // registers. Before the game screens loaded, "tex red" adds one texture to the GUI's own
        // list; after, the count is unchanged.
        GuiShutdown();
        g_gui.gameScreensLoaded = loaded;
        const u32_t registered = GuiTextureCount();
        GuiScreen* screen = Build("<MAIN>\n<IMG> property tex red; </IMG>\n</MAIN>\n");
        ASSERT_NE(screen, nullptr);
        const auto* image = dynamic_cast<GuiImage*>(screen->Control(0));
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->texture, nullptr);
        EXPECT_EQ(GuiTextureCount(), registered + (loaded ? 0u : 1u));
    }
}

}  // namespace

namespace {

TEST(GuiOpacity, ScriptOpacitiesOutsideZeroToOneAreHeldToThem)
{
    const struct {
        float opacity;
        u32_t factor;
    } cases[] = {{-1.0f, 0u},         {0.0f, 0u},          {0.5f, 0x7F000000u},
                 {1.0f, 0xFF000000u}, {3e9f, 0xFF000000u}, {std::numeric_limits<float>::quiet_NaN(), 0u}};
    for (const auto& c : cases)
        EXPECT_EQ(GuiOpacityFactor(c.opacity), c.factor) << c.opacity;
}

}  // namespace
