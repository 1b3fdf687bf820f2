// Keyboard and mouse input. Two roads feed one set of key and mouse-button states: the DirectInput
// devices (buffered records, read once per frame by InputUpdate) and the window messages (while the GUI
// has the input, or without DirectInput). One key-code space covers both: the keyboard scan codes 1..237
// and five mouse codes. The poll ends by rebuilding the action tables (core/input/actions.h).
#pragma once
#include <cstddef>

#include "core/input/actions.h"
#include "core/types.h"
#include "platform/win32.h"

class DebugOverlay;
class IDirectInput8A;
class IDirectInputDevice8A;
class InputMode;

// Mouse key codes (after the keyboard's 1..237); 0 is no key.
constexpr u8_t KEY_MOUSE0 = 240;  // left button
constexpr u8_t KEY_MOUSE1 = 241;  // right button
constexpr u8_t KEY_MOUSE2 = 242;  // middle button
constexpr u8_t KEY_MOUSE_WHEEL_UP = 243;
constexpr u8_t KEY_MOUSE_WHEEL_DOWN = 244;
constexpr u8_t KEY_ESCAPE = 0x01;

// Indices of the mouse states: three buttons, then the wheel (a fourth button reported by the device
// shows as wheel up).
constexpr int MOUSE_WHEEL_UP = 3;
constexpr int MOUSE_WHEEL_DOWN = 4;
constexpr int MOUSE_STATE_COUNT = 5;
constexpr int MOUSE_BUTTON_COUNT = 3;

constexpr u8_t INPUT_STATE_DOWN = 255;

// One code space for the events that wait for a poll: keyboard codes 0..255, then the buttons 0..2.
constexpr int INPUT_EVENT_BUTTON_BASE = 256;
// Events that can wait for the next poll at once; more than that are all taken in, in their order.
constexpr int INPUT_WAITING_CAPACITY = 128;

// A key or button going down or up (code in the events' code space).
struct InputEvent {
    u16_t code = 0;
    bool down = false;
};

// Receives the mouse movement (dx, dy) for the player's view; null for none.
using MouseMoveListener = void (*)(s32_t dx, s32_t dy);

// The input's one state record: the states both roads feed, the key map and action tables built from
// them, the heads of the input-mode and debug-overlay chains (core/input/input_modes.h) and the devices.
// InputShutdown starts it afresh.
struct InputState {
    constexpr InputState()
    {
        for (u8_t& action : keyMap)
            action = ACTION_UNBOUND;
    }

    // Per keyboard code: 255 while the key is down, 0 while it is up.
    u8_t keyStates[256] = {};
    // A press is kept until one poll has read it: a key pressed since the last poll, and a release of
    // such a key held back to the next poll, so that a tap shorter than a frame still counts once. The
    // held release takes effect when the next poll begins: the frame that the poll serves still sees
    // the key down (the command menu reads the number keys' states).
    bool keyPressUnread[256] = {};
    bool keyReleaseHeld[256] = {};
    // Buttons 0..2, wheel up, wheel down: 255 while active.
    u8_t mouseStates[MOUSE_STATE_COUNT] = {};
    // The same guard for the three buttons: a click pressed and let go between two polls counts once.
    bool buttonPressUnread[MOUSE_BUTTON_COUNT] = {};
    bool buttonReleaseHeld[MOUSE_BUTTON_COUNT] = {};
    // The frame that first sees a press sees every other key and button as it stood when that press
    // came: once a key or button has gone down since the last poll read the states, the events of the
    // other keys and buttons that follow wait here, in their order, and the next poll takes them in up
    // to the next such press. (A click made with the use key held, the key let go in the click's gap
    // between two frames, is then seen as a click with the key held, as it was made.) The events of
    // the key that went down itself go on at once: its tap is held by the guard above.
    InputEvent waiting[INPUT_WAITING_CAPACITY] = {};
    int waitingCount = 0;
    // The key or button (events' code space) that went down since the last read; -1 for none.
    int unreadPress = -1;
    // Set while a screen is open over the game: no device records are applied and the window messages
    // feed the key and button states.
    bool guiMode = false;

    // Key code (keyboard 1..237, mouse 240..244) to action; ACTION_UNBOUND for a key without one (every
    // key starts unbound, so that no key drives an action before bindings are read). Several keys may
    // share an action. The account code and the key-binding screen read and write it.
    u8_t keyMap[256];
    // Per action: 255 while down; 255 in the one update in which it went up; 1 when down in the last update.
    u8_t actionDown[256] = {};
    u8_t actionReleased[256] = {};
    u8_t actionPrevious[256] = {};

    InputMode* currentMode = nullptr;    // the first mode of the chain
    DebugOverlay* topOverlay = nullptr;  // the overlay drawn first

    IDirectInput8A* directInput = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    bool useDirectInput = false;
    HWND window = nullptr;
    MouseMoveListener mouseMoveListener = nullptr;
};

extern InputState g_input;

void InputSetMouseMoveListener(MouseMoveListener listener);

// Keeps the window; with useDirectInput creates and acquires the devices (a system without them leaves
// the window messages as the only road: the error is returned and no key bindings are loaded). Then loads
// "input.def". 0 on success.
int InputInit(HWND window, bool useDirectInput);
// Releases the devices and returns the input to its start state.
void InputShutdown();
// The per-frame poll: device records into the states, the action tables, the current input mode.
void InputUpdate();
// Called by the window procedure for every message; always returns 0.
LRESULT InputWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the cursor to the centre of the game window unless it is already there.
void InputCenterCursor();
// The mouse moved while a screen was up does not turn the view once it closes: the motion the mouse
// device holds is dropped and the cursor goes back to the window's centre, from where the window
// messages measure the next move.
void InputForgetMouseMotion();
bool InputUsesDirectInput();
// Drops the key, character, button and wheel messages waiting in the window's queue (the mouse's moves
// and the quit request stay). While the devices read the input those messages are late copies of what
// the devices have handed on already: a screen that took them after it opened would act on them again
// (the Escape that opened the in-game menu closed it seconds later; a click meant for the rifle pressed
// a button).
void InputForgetQueuedMessages();
// Everything pressed up to now is forgotten: the devices' waiting records, the key and button states
// with their held releases, the action tables and the queued input messages. Nothing pressed before
// (on the loading screen, say) acts afterwards, neither its press nor its release.
void InputForgetPresses();
// The keys and buttons pressed and let go before now, whose states a poll keeps down until the next
// one or whose events wait for it, are let go now; those still held stay down.
void InputForgetLetGoPresses();

// The events both roads produce. Codes outside the tables are ignored.
void KeyDown(int code);
void KeyUp(int code);
void MouseButtonDown(int button);
void MouseButtonUp(int button);
// Sets wheel up for a positive delta, wheel down for a negative one.
void MouseWheel(int delta);
void MouseMove(s32_t dx, s32_t dy);
void ClearWheel();
// The key and button states have been read (by the action update): presses are no longer unread.
// The releases held back for them take effect when the next poll begins (InputUpdate).
void KeyPressesRead();
// The releases held back for presses that a poll has read take effect.
void HeldReleasesTakeEffect();
// The events waiting for this poll take effect, in their order, up to the next press of a key or
// button that another event follows (InputUpdate calls it after HeldReleasesTakeEffect).
void WaitingEventsTakeEffect();
// Every key up, with no press or release waiting for the next poll.
void ClearKeyStates();
// Every button and the wheel at rest, with no click waiting for the next poll.
void ClearMouseButtons();
// No action down, released or down in the previous frame.
void ClearActionTables();

// The key code of a key name ("DIK_W", "MOUSE0"; exact comparison), 0 when unknown.
u8_t KeyCodeFromName(const char* name);
// Copies the display text of a key code ("W", "MOUSE LEFT") into the buffer, cut to fit; an empty text
// for a code without one. Returns the buffer.
const char* KeyDisplayName(int code, char* buffer, std::size_t bufferSize);
