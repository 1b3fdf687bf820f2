// The screen manager's input step and history: the hit test, focus, character delivery,
// closing by key, the exit actions and "back". Input arrives as the window layer leaves it (mouse
// states, released actions, the last window message); time is the test clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "game/mission/game_flow.h"
#include "game/game_state.h"
#include "game/player/player_state.h"
#include "gui/screens/gui.h"
#include "gui/screens/gui_live_values.h"
#include "gui/screens/screen_manager.h"
#include "platform/test_clock.h"

namespace {

// Collects, in order, what every ProbeControl receives; SetUp clears it.
std::vector<std::string> g_notes;

// A control at a pixel rectangle and z-index that notes what it is sent.
class ProbeControl : public GuiControl {
public:
    // Name and z-index go through the base-class setters, while the overridden GetRect reports the
    // fixed rectangle that the hit test reads.
    ProbeControl(const char* controlName, RECT rect, s16_t z) : m_rect(rect)
    {
        SetName(controlName);
        SetZIndex(z);
    }
    void GetRect(RECT* rect) const override { *rect = m_rect; }
    void OnClick(s32_t, s32_t) override { g_notes.push_back(std::string("click ") + GetName()); }
    // Each note ends with the character received, which the typing test reads back.
    void OnChar(char c) override { g_notes.push_back(std::string("char ") + GetName() + " " + c); }

private:
    RECT m_rect;
};

// The screen is handed to the manager with GuiAddScreen; TearDown calls GuiFreeScreens, and the
// tests never delete these screens themselves.
GuiScreen* AddScreen(const char* name)
{
    auto* screen = new GuiScreen(name);
    GuiAddScreen(screen);
    return screen;
}

class ScreenManagerInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the test clock at 100000 ms and resets the GUI, input and frame-view globals, so
        // a previous test's state cannot reach the hit test or the exit handling.
        PlatformTestClockStart(100000);
        g_notes.clear();
        g_gui = {};
        g_input = InputState();
        g_frameView.screenOpen = false;
    }
    void TearDown() override
    {
        GuiFreeScreens();
        g_gui = {};
        g_input = InputState();
        g_frameView.screenOpen = false;
        // The frame-view pointers are cleared because some tests point them at their own locals.
        g_frameView.player = nullptr;
        g_frameView.currentGameMod = nullptr;
        PlatformTestClockStop();
    }
    // Passes an lParam of 0. The tests read a true result as the GUI staying open and false as it
    // closing or quitting, with m_state receiving the exit state.
    bool Step(s32_t x = 0, s32_t y = 0, UINT message = WM_NULL, WPARAM wParam = 0)
    {
        return GuiInputStep(x, y, message, 0, wParam, &m_state);
    }
    // A left click at the point: pressed in one frame, released in the next.
    void Click(s32_t x, s32_t y)
    {
        g_input.mouseStates[0] = INPUT_STATE_DOWN;
        Step(x, y);
        g_input.mouseStates[0] = 0;
        Step(x, y);
    }
    s32_t m_state = 0;
};

struct HitCase {
    const char* what;
    std::vector<s16_t> zIndexes;  // every control covers the point
    int expected;                 // index of the control found, -1 none
};

TEST_F(ScreenManagerInput, HitTestTakesTheHighestLayerFromOneToNineteenAndTheEarlierOnTies)
{
    // Only z-indexes 1 to 19 can hit. The highest wins, and on a tie the control added first wins.
    // For example, in {20, 1} the 20 is out of range, so the z-index 1 control at position 1 is
    // found.
    const HitCase cases[] = {
        {"higher wins", {3, 7, 5}, 1},
        {"equal: the earlier", {4, 4}, 0},
        {"zero never hits", {0}, -1},
        {"negative never beats a positive", {-1, 2}, 1},
        {"negative alone never hits", {-5}, -1},
        {"twenty and above never hit", {20, 1}, 1},
        {"nineteen hits", {19, 18}, 0},
    };
    for (const HitCase& c : cases) {
        // Each row gets a fresh screen, so one row's controls take no part in the next.
        GuiScreen screen("S");
        std::vector<GuiControl*> controls;
        for (s16_t z : c.zIndexes) {
            controls.push_back(new ProbeControl("c", RECT{10, 10, 50, 50}, z));
            screen.AddControl(controls.back());
        }
        GuiControl* hit = GuiControlAtPoint(&screen, 30, 30);
        EXPECT_EQ(hit, c.expected < 0 ? nullptr : controls[c.expected]) << c.what;
    }
    GuiScreen screen("S");
    auto* inside = new ProbeControl("c", RECT{10, 10, 50, 50}, 1);
    screen.AddControl(inside);
    EXPECT_EQ(GuiControlAtPoint(&screen, 10, 50), inside) << "edges belong to the rectangle";
    // One pixel past the right edge (51) or above the top (9) misses.
    EXPECT_EQ(GuiControlAtPoint(&screen, 51, 30), nullptr);
    EXPECT_EQ(GuiControlAtPoint(&screen, 30, 9), nullptr);
    EXPECT_EQ(GuiControlAtPoint(nullptr, 30, 30), nullptr);
}

TEST_F(ScreenManagerInput, HitTestGoesOnIntoTheSubscreenAndSaysSo)
{
    GuiScreen screen("S");
    GuiScreen sub("SUB");
    auto* own = new ProbeControl("own", RECT{0, 0, 100, 100}, 3);
    auto* lower = new ProbeControl("lower", RECT{0, 0, 100, 100}, 3);
    auto* higher = new ProbeControl("higher", RECT{0, 0, 100, 100}, 4);
    screen.AddControl(own);
    sub.AddControl(lower);
    screen.subscreen = &sub;
    // The search goes on into the subscreen and sets g_gui.hitInSubscreen only when the control
    // found came from there.
    EXPECT_EQ(GuiControlAtPoint(&screen, 5, 5), own) << "a tie with the subscreen keeps the screen's own";
    EXPECT_FALSE(g_gui.hitInSubscreen);
    sub.AddControl(higher);
    EXPECT_EQ(GuiControlAtPoint(&screen, 5, 5), higher);
    EXPECT_TRUE(g_gui.hitInSubscreen);
    // sub is declared after screen and so is destroyed first; clearing the pointer keeps screen
    // from holding it after that.
    screen.subscreen = nullptr;
}

TEST_F(ScreenManagerInput, AClickIsRefusedWhileAnotherControlKeepsTheFocus)
{
    GuiScreen* screen = AddScreen("S");
    auto* editing = new ProbeControl("editing", RECT{0, 0, 10, 10}, 1);
    auto* button = new ProbeControl("button", RECT{20, 20, 40, 40}, 1);
    screen->AddControl(editing);
    screen->AddControl(button);
    g_gui.currentScreen = screen;

    editing->SetFocus(true);
    // While releasesFocus is false, the focused control keeps the focus and the click on button is
    // not delivered at all. Once it is true, the click arrives and the focus moves to button.
    editing->releasesFocus = false;
    Click(30, 30);
    EXPECT_TRUE(g_notes.empty());
    EXPECT_TRUE(editing->IsFocused());

    editing->releasesFocus = true;
    Click(30, 30);
    EXPECT_EQ(g_notes, std::vector<std::string>{"click button"});
    EXPECT_FALSE(editing->IsFocused());
    EXPECT_TRUE(button->IsFocused());
}

TEST_F(ScreenManagerInput, EveryCharacterMessageIsDeliveredOnceDoubleLettersAtAnyPace)
{
    GuiScreen* screen = AddScreen("S");
    auto* field = new ProbeControl("field", RECT{0, 0, 10, 10}, 1);
    screen->AddControl(field);
    g_gui.currentScreen = screen;
    field->SetFocus(true);

    // Each row types its text at the pace given: one window message per key press, and a frame
    // without a new message between presses (the pump carries no message then).
    struct {
        const char* typed;
        DWORD paceMs;
    } const cases[] = {
        {"rookie", 0}, {"pass1", 10}, {"aabbccddee", 120}, {"aabbccddee", 149}, {"aabbccddee", 200},
    };
    // Each key press is one WM_CHAR step followed by a WM_NULL step. received gathers the last
    // character of each note, so a doubled letter dropped, or a character delivered again in the
    // empty frame, would break the equality.
    for (const auto& c : cases) {
        std::string received;
        for (const char* p = c.typed; *p; ++p) {
            // Advancing the clock before each press sets the time between presses.
            PlatformTestClockAdvance(c.paceMs);
            g_notes.clear();
            Step(50, 50, WM_CHAR, static_cast<WPARAM>(*p));
            Step(50, 50, WM_NULL, 0);
            for (const std::string& note : g_notes)
                received += note.back();
        }
        EXPECT_EQ(received, c.typed) << "typed every " << c.paceMs << " ms";
    }
}

// A held key's repeats that waited in the window's queue come as one character message with their
// count: a typed character and Backspace count that many times, as the repeats would have one by one;
// Enter, Tab and Escape act once.
TEST_F(ScreenManagerInput, AFoldedRepeatTypesItsCharacterAsOftenAsItsCount)
{
    GuiScreen* screen = AddScreen("S");
    auto* field = new ProbeControl("field", RECT{0, 0, 10, 10}, 1);
    screen->AddControl(field);
    g_gui.currentScreen = screen;
    field->SetFocus(true);
    struct {
        WPARAM character;
        LPARAM lParam;
        std::size_t delivered;
    } const cases[] = {
        {'d', (1 << 30) | (0x20 << 16) | 7, 7},
        {8, (1 << 30) | (0x0E << 16) | 5, 5},
        {'d', (0x20 << 16) | 1, 1},
        {'d', 0, 1},
        {13, (1 << 30) | (0x1C << 16) | 9, 1},
        {9, (1 << 30) | (0x0F << 16) | 4, 1},
    };
    for (const auto& c : cases) {
        g_notes.clear();
        // Called directly rather than through Step, because Step always passes an lParam of 0.
        GuiInputStep(50, 50, WM_CHAR, c.lParam, c.character, &m_state);
        EXPECT_EQ(g_notes.size(), c.delivered) << "character " << c.character;
    }
}

TEST_F(ScreenManagerInput, EscapeClosesOverAMissionExceptOnTheResultScreens)
{
    struct {
        const char* screen;
        bool overMission;
        bool closes;
    } const cases[] = {
        {"_MAINMENU", true, true},     {"OPTIONS", true, true},        {"_MAINMENU", false, false},
        {"FAILSCREEN", true, false},   {"successscreen", true, false}, {"SUCCESSSCREENQM", true, false},
        {"FailScreenQM", true, false},
    };
    // Escape over a running mission closes any screen except FAILSCREEN, SUCCESSSCREEN and their
    // QM forms, whose names match in any case; without a mission it closes nothing. Closing
    // returns false and clears both screenOpen and guiMode.
    for (const auto& c : cases) {
        GuiScreen screen(c.screen);
        g_gui.currentScreen = &screen;
        g_frameView.screenOpen = c.overMission;
        g_input.guiMode = true;
        g_input.actionReleased[ACTION_ESCAPE] = INPUT_STATE_DOWN;
        EXPECT_EQ(Step(), !c.closes) << c.screen;
        EXPECT_EQ(g_frameView.screenOpen, c.overMission && !c.closes) << c.screen;
        EXPECT_EQ(g_input.guiMode, !c.closes) << c.screen;
        // Cleared because screen is a loop local.
        g_gui.currentScreen = nullptr;
    }
}

TEST_F(ScreenManagerInput, AClosedWindowQuitsFromAnyScreenAndEscapeWhenNoScreenIsShown)
{
    GuiScreen menu("MAINMENU");
    struct {
        const char* what;
        GuiScreen* current;
        UINT message;
        WPARAM wParam;
        bool quits;
    } const cases[] = {
        {"quit message on a menu", &menu, WM_QUIT, 0, true},
        {"close request on a menu", &menu, WM_CLOSE, 0, true},
        {"Escape without a screen", nullptr, WM_KEYUP, VK_ESCAPE, true},
        {"Escape on a menu", &menu, WM_KEYUP, VK_ESCAPE, false},
        {"another key without a screen", nullptr, WM_KEYUP, 'A', false},
    };
    for (const auto& c : cases) {
        g_gui.currentScreen = c.current;
        // Reset so each row's state stands alone. WM_QUIT and WM_CLOSE quit from a menu, with
        // state 1 and a false result. An Escape key-up quits only when no screen is shown.
        m_state = 0;
        EXPECT_EQ(GuiInputStep(0, 0, c.message, 0, c.wParam, &m_state), !c.quits) << c.what;
        EXPECT_EQ(m_state, c.quits ? 1 : 0) << c.what;
    }
    g_gui.currentScreen = nullptr;
}

TEST_F(ScreenManagerInput, EachExitActionLeavesItsResultStateScreenAndHistory)
{
    struct {
        s32_t action;
        bool stays;
        s32_t state;
        const char* current;
        s16_t depth;
        bool suspended;
    } const rows[] = {
        {GUI_EXIT_NONE, true, 0, "OPTIONS", 2, true},
        {GUI_EXIT_STARTGAME, false, 0, "OPTIONS", 2, false},
        {GUI_EXIT_EXITGAME, false, 1, "OPTIONS", 2, false},
        {GUI_EXIT_PREVIOUS, true, 0, "MAINMENU", 0, true},
        {GUI_EXIT_EXITTOGUI, false, 2, "MAINMENU", 2, true},
        {GUI_EXIT_EXITTOCAMPAIGN, false, 4, "CAMPAIGN", 2, true},
        {GUI_EXIT_EXITTOQUICKMISSIONS, false, 5, "QUICKMISSIONS", 1, true},
    };
    // Traced expectations: NONE stays. STARTGAME leaves with state 0 and guiMode off. EXITGAME
    // leaves with state 1. PREVIOUS goes back to MAINMENU at depth 0 and stays. EXITTOGUI,
    // EXITTOCAMPAIGN and EXITTOQUICKMISSIONS leave with states 2, 4 and 5, switch to their screen
    // and keep guiMode; the last cuts the history to depth 1. Every action leaves exitAction at
    // NONE.
    GuiScreen* mainMenu = AddScreen("MAINMENU");
    GuiScreen* options = AddScreen("OPTIONS");
    AddScreen("CAMPAIGN");
    AddScreen("QUICKMISSIONS");
    for (const auto& r : rows) {
        // MAINMENU opened OPTIONS, whose back button pushed it again.
        g_gui.history[0] = mainMenu;
        g_gui.history[1] = options;
        g_gui.historyDepth = 2;
        // Because the top entry is OPTIONS, the current screen itself, "back" passes over it to
        // MAINMENU and empties the history.
        g_gui.previousScreen = options;
        g_gui.currentScreen = options;
        g_input.guiMode = true;
        m_state = 0;
        g_gui.exitAction = r.action;
        EXPECT_EQ(Step(), r.stays) << r.action;
        EXPECT_EQ(m_state, r.state) << r.action;
        ASSERT_NE(g_gui.currentScreen, nullptr) << r.action;
        EXPECT_STREQ(g_gui.currentScreen->name.Text(), r.current) << r.action;
        EXPECT_EQ(g_gui.historyDepth, r.depth) << r.action;
        EXPECT_EQ(g_input.guiMode, r.suspended) << r.action;
        EXPECT_EQ(g_gui.exitAction, GUI_EXIT_NONE) << r.action;
    }
    // Starting from depth 1, EXITTOQUICKMISSIONS keeps MAINMENU in history[0] and clears
    // history[1].
    g_gui.historyDepth = 1;
    g_gui.exitAction = GUI_EXIT_EXITTOQUICKMISSIONS;
    Step();
    EXPECT_EQ(g_gui.history[0], mainMenu);
    EXPECT_EQ(g_gui.history[1], nullptr);
}

TEST_F(ScreenManagerInput, TheHistoryKeepsTheNewestTwentyScreens)
{
    std::vector<GuiScreen*> screens;
    // Makes GUI_HISTORY_SIZE + 2 screens: S0 is current, and opening each of the others pushes the
    // screen being left.
    for (int i = 0; i <= GUI_HISTORY_SIZE + 1; ++i)
        screens.push_back(AddScreen(("S" + std::to_string(i)).c_str()));
    g_gui.currentScreen = screens[0];
    for (int i = 1; i <= GUI_HISTORY_SIZE + 1; ++i)
        GuiOpenScreen(screens[i]->name.Text());
    // 21 pushes: S0 .. S20; S0 dropped.
    EXPECT_EQ(g_gui.historyDepth, GUI_HISTORY_SIZE);
    // The oldest push is dropped, so the history runs from S1 to the last screen pushed. The last
    // screen opened is current, and previousScreen is the one before it.
    EXPECT_EQ(g_gui.history[0], screens[1]);
    EXPECT_EQ(g_gui.history[GUI_HISTORY_SIZE - 1], screens[GUI_HISTORY_SIZE]);
    EXPECT_EQ(g_gui.currentScreen, screens[GUI_HISTORY_SIZE + 1]);
    EXPECT_EQ(g_gui.previousScreen, screens[GUI_HISTORY_SIZE]);
}

TEST_F(ScreenManagerInput, PreviousWithOneEntryStaysOnTheScreen)
{
    GuiScreen* first = AddScreen("FIRST");
    g_gui.currentScreen = first;
    // Opening "PREVIOUS" pushes FIRST, leaving one entry, which is the current screen itself.
    // Going back over it finds no other screen, so FIRST stays and the history empties.
    GuiOpenScreen("PREVIOUS");
    g_gui.exitAction = GUI_EXIT_PREVIOUS;
    EXPECT_TRUE(Step());
    EXPECT_EQ(g_gui.currentScreen, first);
    EXPECT_EQ(g_gui.historyDepth, 0);
    EXPECT_EQ(g_gui.exitAction, GUI_EXIT_NONE);
}

TEST_F(ScreenManagerInput, BackTwiceWithoutAccountsLeadsToTheSoldierScreenThenTheMainMenu)
{
    AddScreen("MAINMENU");
    AddScreen("ROVUDAZURARAZU");
    // With a null first argument and a 640 by 480 size, GuiInit starts on MAINMENU. GuiShutdown at
    // the end pairs with this call.
    ASSERT_TRUE(GuiInit(nullptr, 640, 480));
    ASSERT_NE(g_gui.currentScreen, nullptr);
    EXPECT_STREQ(g_gui.currentScreen->name.Text(), "MAINMENU");
    for (const char* expected : {"ROVUDAZURARAZU", "MAINMENU"}) {
        GuiOpenScreen("PREVIOUS");
        g_gui.exitAction = GUI_EXIT_PREVIOUS;
        EXPECT_TRUE(Step());
        ASSERT_NE(g_gui.currentScreen, nullptr);
        EXPECT_STREQ(g_gui.currentScreen->name.Text(), expected);
    }
    EXPECT_EQ(g_gui.historyDepth, 0);
    GuiShutdown();
}

TEST_F(ScreenManagerInput, ANetworkedModeClosesByObjectivesAndAsksForARespawnOnFireWhileDead)
{
    GameMod networked;
    // Setting ownScreens makes the input step treat this mode as networked.
    networked.ownScreens = 1;
    Actor player;
    g_frameView.player = &player;
    GuiScreen screen("SCORES");
    struct {
        const char* what;
        GameMod* mode;
        u8_t action;
        bool dead;
        bool closes;
        bool respawn;
    } const cases[] = {
        {"objectives", &networked, ACTION_OBJECTIVES, false, true, false},
        {"fire while dead", &networked, ACTION_FIRE, true, true, true},
        {"fire while alive", &networked, ACTION_FIRE, false, false, false},
        {"objectives without a mode", nullptr, ACTION_OBJECTIVES, false, false, false},
    };
    // Each row resets g_gui and g_input and releases only its own action. OBJECTIVES closes the
    // screen in the networked mode. FIRE closes it only while the player is dead, and then also
    // sets respawnRequested and clears screenRequested. Without a mode, OBJECTIVES does nothing.
    for (const auto& c : cases) {
        g_gui = {};
        g_gui.currentScreen = &screen;
        g_gui.screenRequested = true;
        g_frameView.currentGameMod = c.mode;
        g_frameView.screenOpen = true;
        g_input = InputState();
        g_input.guiMode = true;
        g_input.actionReleased[c.action] = INPUT_STATE_DOWN;
        g_playerState.respawnRequested = 0;
        player.isDead = c.dead;
        EXPECT_EQ(Step(), !c.closes) << c.what;
        EXPECT_EQ(g_frameView.screenOpen, !c.closes) << c.what;
        EXPECT_EQ(g_playerState.respawnRequested, c.respawn ? 1 : 0) << c.what;
        EXPECT_EQ(g_gui.screenRequested, !c.respawn) << c.what;
    }
    // screen is a local and respawnRequested is global, so both are cleared before the test ends.
    g_gui.currentScreen = nullptr;
    g_playerState.respawnRequested = 0;
}

}  // namespace
