// The per-frame poll on injected SDL events: device records into key states and actions, the GUI mode,
// a shown console page, lost focus, and the road without DirectInput.
#include <functional>
#include <string>

#include "core/frame_view.h"
#include "core/input/input.h"
#include "tests/core/input/input_fixture.h"
#include "platform/direct_input.h"
#include "platform/test_input.h"

namespace {

s32_t g_movedX = 0;
s32_t g_movedY = 0;

void RecordMove(s32_t dx, s32_t dy)
{
    g_movedX += dx;
    g_movedY += dy;
}

class InputUpdateTest : public InputWindowTest {
protected:
    std::string Bindings() const override
    {
        return "move_forward DIK_W\n"
               "fire MOUSE0\n"
               "fire DIK_SPACE\n"
               "zoomin MOUSE_WHEEL_UP\n"
               "zoomout MOUSE_WHEEL_DOWN\n"
               "map DIK_M\n"
               "satcam DIK_V\n";
    }

    void SetUp() override
    {
        InputWindowTest::SetUp();
        ASSERT_EQ(InputInit(m_window, true), 0);
        ASSERT_TRUE(InputUsesDirectInput());
        g_movedX = 0;
        g_movedY = 0;
        InputSetMouseMoveListener(RecordMove);
    }
};

TEST_F(InputUpdateTest, InjectedEventsDriveTheActionsFrameByFrame)
{
    struct Step {
        std::function<void()> inject;
        u8_t action;
        bool down;
        bool released;
    };
    const Step steps[] = {
        {[] { PlatformInjectKey(DIK_W, true); }, ACTION_MOVE_FORWARD, true, false},
        {[] {}, ACTION_MOVE_FORWARD, true, false},
        {[] { PlatformInjectKey(DIK_W, false); }, ACTION_MOVE_FORWARD, false, true},
        {[] {}, ACTION_MOVE_FORWARD, false, false},
        {[] { PlatformInjectKey(DIK_ESCAPE, true); }, ACTION_ESCAPE, true, false},
        {[] { PlatformInjectKey(DIK_ESCAPE, false); }, ACTION_ESCAPE, false, true},
        {[] { PlatformInjectMouseWheel(1); }, ACTION_ZOOMIN, true, false},
        {[] {}, ACTION_ZOOMIN, false, true},
        {[] { PlatformInjectMouseWheel(-1); }, ACTION_ZOOMOUT, true, false},
        {[] {}, ACTION_ZOOMOUT, false, true},
        // Two keys on "fire": releasing one while the other is held releases nothing.
        {[] { PlatformInjectMouseButton(0, true); }, ACTION_FIRE, true, false},
        {[] { PlatformInjectKey(DIK_SPACE, true); }, ACTION_FIRE, true, false},
        {[] { PlatformInjectMouseButton(0, false); }, ACTION_FIRE, true, false},
        {[] { PlatformInjectKey(DIK_SPACE, false); }, ACTION_FIRE, false, true},
    };
    int index = 0;
    for (const Step& step : steps) {
        step.inject();
        Frame();
        SCOPED_TRACE("step " + std::to_string(index++));
        EXPECT_EQ(g_input.actionDown[step.action], step.down ? 255 : 0);
        EXPECT_EQ(g_input.actionReleased[step.action], step.released ? 255 : 0);
    }
}

TEST_F(InputUpdateTest, MouseMotionReachesTheListener)
{
    PlatformInjectMouseMotion(4, -2);
    PlatformInjectMouseMotion(3, 0);
    Frame();
    EXPECT_EQ(g_movedX, 7);
    EXPECT_EQ(g_movedY, -2);
}

TEST_F(InputUpdateTest, InGuiModeOnlyTheWindowMessagesFeedTheStates)
{
    g_input.guiMode = true;
    PlatformInjectMouseMotion(5, 5);
    PlatformInjectKey(DIK_W, true);
    PlatformInjectMouseButton(1, true);
    // A key message with no device record behind it.
    PostMessageA(m_window, WM_KEYDOWN, 'A', (DIK_A << 16) | 1);
    // Each press in a frame of its own: W's, the button's, A's.
    Frame();
    EXPECT_EQ(g_input.mouseStates[1], 0);
    Frame();
    Frame();
    EXPECT_EQ(g_movedX, 0);
    EXPECT_EQ(g_input.keyStates[DIK_W], 255);
    EXPECT_EQ(g_input.keyStates[DIK_A], 255);
    EXPECT_EQ(g_input.mouseStates[1], 255);
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);

    // Back in the game the device records count again.
    g_input.guiMode = false;
    PlatformInjectKey(DIK_W, false);
    PlatformInjectMouseMotion(5, 0);
    Frame();
    EXPECT_EQ(g_input.keyStates[DIK_W], 0);
    EXPECT_EQ(g_movedX, 5);
}

TEST_F(InputUpdateTest, AShownConsolePageKeepsTheActionTables)
{
    ConSetCurrent(0);
    PlatformInjectKey(DIK_W, true);
    Frame();
    EXPECT_EQ(g_input.keyStates[DIK_W], 255);
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 0);
    ConSetCurrent(-1);
    Frame();
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    PlatformInjectKey(DIK_W, false);
}

// A key or a click pressed and released between two polls (a short tap at a low frame rate, a
// touchpad's tap) still counts once: down in the first frame, released in the next, on both roads.
// The key's or button's own state is down for the whole first frame too: the command menu reads the
// number keys' states after the poll.
TEST_F(InputUpdateTest, ATapInsideOneFrameCountsOncePressed)
{
    struct Case {
        const char* name;
        bool directInput;
        std::function<void()> inject;
        u8_t action;
        const u8_t* state;  // the key's or button's own state
        // Per frame from the tap on: down, released.
        bool down[3];
        bool released[3];
    };
    const u8_t* keyW = &g_input.keyStates[DIK_W];
    const u8_t* leftButton = &g_input.mouseStates[0];
    const auto click = [] { PlatformInjectMouseButton(0, true), PlatformInjectMouseButton(0, false); };
    const Case cases[] = {
        {"tap",
         true,
         [] { PlatformInjectKey(DIK_W, true), PlatformInjectKey(DIK_W, false); },
         ACTION_MOVE_FORWARD,
         keyW,
         {true, false, false},
         {false, true, false}},
        {"two taps",
         true,
         [] {
             PlatformInjectKey(DIK_W, true), PlatformInjectKey(DIK_W, false);
             PlatformInjectKey(DIK_W, true), PlatformInjectKey(DIK_W, false);
         },
         ACTION_MOVE_FORWARD,
         keyW,
         {true, false, false},
         {false, true, false}},
        {"tap then hold",
         true,
         [] { PlatformInjectKey(DIK_W, true), PlatformInjectKey(DIK_W, false), PlatformInjectKey(DIK_W, true); },
         ACTION_MOVE_FORWARD,
         keyW,
         {true, true, true},
         {false, false, false}},
        {"tap on the messages",
         false,
         [] { PlatformInjectKey(DIK_W, true), PlatformInjectKey(DIK_W, false); },
         ACTION_MOVE_FORWARD,
         keyW,
         {true, false, false},
         {false, true, false}},
        {"click", true, click, ACTION_FIRE, leftButton, {true, false, false}, {false, true, false}},
        {"two clicks",
         true,
         [click] { click(), click(); },
         ACTION_FIRE,
         leftButton,
         {true, false, false},
         {false, true, false}},
        {"click then hold",
         true,
         [click] { click(), PlatformInjectMouseButton(0, true); },
         ACTION_FIRE,
         leftButton,
         {true, true, true},
         {false, false, false}},
        {"click on the messages", false, click, ACTION_FIRE, leftButton, {true, false, false}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputShutdown();
        ASSERT_EQ(InputInit(m_window, c.directInput), 0);
        Frame();
        c.inject();
        for (int frame = 0; frame < 3; ++frame) {
            Frame();
            SCOPED_TRACE("frame " + std::to_string(frame));
            EXPECT_EQ(g_input.actionDown[c.action], c.down[frame] ? 255 : 0);
            EXPECT_EQ(g_input.actionReleased[c.action], c.released[frame] ? 255 : 0);
            EXPECT_EQ(*c.state, c.down[frame] ? 255 : 0);
        }
        PlatformInjectKey(DIK_W, false);
        PlatformInjectMouseButton(0, false);
        Frame();
    }
}

// Several keys and buttons between two frames: the frame that first sees a press sees every other key
// and button as it stood when that press came, and what came after it waits for the next frame. On
// both roads: the devices' records (two devices, read one after the other) and the window messages.
TEST_F(InputUpdateTest, TheFrameThatFirstSeesAPressSeesTheOthersAsTheyStoodThen)
{
    const auto key = [](bool down) { PlatformInjectKey(DIK_LCONTROL, down); };
    const auto button = [](bool down) { PlatformInjectMouseButton(0, down); };
    struct Case {
        const char* name;
        bool keyHeldBefore;  // the key down and seen by a frame before the gap
        std::function<void()> inject;
        // Per frame from the gap on: the key's and the button's states.
        const char* key;
        const char* button;
    };
    const Case cases[] = {
        {"a click, then the key let go", true, [&] { button(true), button(false), key(false); }, "DU", "DU"},
        {"the button pressed, then the key let go", true, [&] { button(true), key(false); }, "DU", "DD"},
        {"the key let go, then a click", true, [&] { key(false), button(true), button(false); }, "UU", "DU"},
        {"a tap of the key, then a click", false, [&] { key(true), key(false), button(true), button(false); }, "DUU",
         "UDU"},
        {"a click, then a tap of the key", false, [&] { button(true), button(false), key(true), key(false); }, "UDU",
         "DUU"},
        {"the button pressed, then the key", false, [&] { button(true), key(true); }, "UD", "DD"},
    };
    for (const bool directInput : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (directInput ? " (devices)" : " (messages)"));
            InputShutdown();
            ASSERT_EQ(InputInit(m_window, directInput), 0);
            Frame();
            if (c.keyHeldBefore) {
                key(true);
                Frame();
                ASSERT_EQ(g_input.keyStates[DIK_LCONTROL], 255);
            }
            c.inject();
            for (size_t frame = 0; c.key[frame]; ++frame) {
                Frame();
                SCOPED_TRACE("frame " + std::to_string(frame));
                EXPECT_EQ(g_input.keyStates[DIK_LCONTROL], c.key[frame] == 'D' ? 255 : 0);
                EXPECT_EQ(g_input.mouseStates[0], c.button[frame] == 'D' ? 255 : 0);
            }
            key(false);
            button(false);
            Frame();
            Frame();
        }
    }
}

// The main loop takes one window message a frame, so after a few quick keys the messages run frames
// behind the devices' records. While the mouse is free (the satellite view's cursor) the devices read
// the keys as ever: each tap is let go once, not again when its message comes (M, M, V opened the
// satellite view, and the late message of V closed it).
TEST_F(InputUpdateTest, WithTheMouseFreeEachTapIsLetGoOnceThoughItsMessagesComeFramesLater)
{
    Frame();
    g_frameView.freeMouse = true;
    for (int key : {DIK_M, DIK_M, DIK_V}) {
        PlatformInjectKey(key, true);
        PlatformInjectKey(key, false);
    }
    int releases[2] = {};
    for (int frame = 0; frame < 12; ++frame) {
        MSG message;
        if (PeekMessageA(&message, m_window, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        InputUpdate();
        releases[0] += g_input.actionReleased[ACTION_MAP] != 0;
        releases[1] += g_input.actionReleased[ACTION_SATCAM] != 0;
    }
    g_frameView.freeMouse = false;
    // The devices take the two taps of M inside one poll as one.
    EXPECT_EQ(releases[0], 1) << "map";
    EXPECT_EQ(releases[1], 1) << "satcam";
}

TEST_F(InputUpdateTest, LosingTheFocusLetsGoOfHeldKeysAndTheDevicesComeBackWithIt)
{
    PlatformInjectKey(DIK_W, true);
    PlatformInjectMouseButton(0, true);
    Frame();
    Frame();  // the button's press, after W's, comes in the frame after W's
    ASSERT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    ASSERT_EQ(g_input.actionDown[ACTION_FIRE], 255);

    PushFocusEvent(false);
    Frame();
    EXPECT_EQ(g_input.keyStates[DIK_W], 0);
    EXPECT_EQ(g_input.mouseStates[0], 0);
    EXPECT_EQ(g_input.actionReleased[ACTION_MOVE_FORWARD], 255);
    EXPECT_EQ(g_input.actionReleased[ACTION_FIRE], 255);

    PushFocusEvent(true);
    Frame();  // acquires again; no records in this frame
    PlatformInjectKey(DIK_W, false);
    PlatformInjectKey(DIK_W, true);
    Frame();
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    PlatformInjectKey(DIK_W, false);
    PlatformInjectMouseButton(0, false);
}

// A screen open over the game takes its clicks and keys from the window messages. The devices may be
// lost meanwhile (the window without the focus, for a moment or for good): a poll that cannot read
// them must not wipe what the messages set, or the screen never sees a click or Escape.
TEST_F(InputUpdateTest, AnOpenScreensClicksAndKeysOutliveDevicesThatCannotBeRead)
{
    g_input.guiMode = true;
    PushFocusEvent(false);
    Frame();
    PostMessageA(m_window, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(m_window, WM_KEYDOWN, VK_ESCAPE, (KEY_ESCAPE << 16) | 1);
    Frame();
    EXPECT_EQ(g_input.mouseStates[0], 255);
    Frame();
    EXPECT_EQ(g_input.mouseStates[0], 255) << "still held in the next frame";
    EXPECT_EQ(g_input.keyStates[KEY_ESCAPE], 255) << "pressed after the button: seen in the frame after it";
    PostMessageA(m_window, WM_LBUTTONUP, 0, 0);
    PostMessageA(m_window, WM_KEYUP, VK_ESCAPE, (KEY_ESCAPE << 16) | 1);
    Frame();
    EXPECT_EQ(g_input.mouseStates[0], 0);
    EXPECT_EQ(g_input.actionReleased[ACTION_ESCAPE], 255) << "the screen sees Escape go up";
    g_input.guiMode = false;
    PushFocusEvent(true);
    Frame();
}

TEST_F(InputUpdateTest, AWindowWithoutFocusAtStartUpGetsTheDevicesWhenTheFocusComes)
{
    InputShutdown();
    PushFocusEvent(false);
    PlatformPumpEvents();
    ASSERT_EQ(InputInit(m_window, true), 0);
    PlatformInjectKey(DIK_W, true);
    Frame();
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 0);

    PushFocusEvent(true);
    Frame();
    PlatformInjectKey(DIK_W, false);
    PlatformInjectKey(DIK_W, true);
    Frame();
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    PlatformInjectKey(DIK_W, false);
}

TEST_F(InputUpdateTest, WithoutDirectInputTheMessagesFeedTheStatesAndNoBindingsAreRead)
{
    InputShutdown();
    std::memset(g_input.keyMap, ACTION_UNBOUND, sizeof g_input.keyMap);
    g_input.keyMap[DIK_E] = ACTION_MOVE_FORWARD;
    DirectInputFailCreation(true);
    const int result = InputInit(m_window, true);
    DirectInputFailCreation(false);
    EXPECT_LT(result, 0);
    EXPECT_FALSE(InputUsesDirectInput());
    EXPECT_EQ(g_input.keyMap[DIK_W], ACTION_UNBOUND);

    PlatformInjectKey(DIK_E, true);
    Frame();
    EXPECT_EQ(g_input.keyStates[DIK_E], 255);
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    PlatformInjectKey(DIK_E, false);
    Frame();
    EXPECT_EQ(g_input.actionReleased[ACTION_MOVE_FORWARD], 255);
}

// Whatever the last session left, the next one starts as the first: no key held or bound, no action
// down or about to be reported released, not in GUI mode.
TEST_F(InputUpdateTest, ShutdownReturnsTheInputToItsStartState)
{
    PlatformInjectKey(DIK_W, true);
    Frame();
    ASSERT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 255);
    g_input.guiMode = true;

    InputShutdown();
    EXPECT_FALSE(InputUsesDirectInput());
    EXPECT_FALSE(g_input.guiMode);
    EXPECT_EQ(g_input.keyStates[DIK_W], 0);
    EXPECT_EQ(g_input.keyMap[DIK_W], ACTION_UNBOUND);
    EXPECT_EQ(g_input.actionDown[ACTION_MOVE_FORWARD], 0);
    ActionsUpdate();
    EXPECT_EQ(g_input.actionReleased[ACTION_MOVE_FORWARD], 0);
}

}  // namespace
