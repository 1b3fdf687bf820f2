/*
 * Tests a Win32-style window layer that runs on SDL without a screen. Windows come from registered
 * classes; keys, text, mouse input and SDL window events injected into the layer become window
 * messages, read with PeekMessageA and sent to a recording procedure, and also become raw input
 * events read with PlatformPopRawInput. The WindowTest fixture picks the offscreen driver unless
 * one is already set, creates and shows a window, then empties both queues so that each test sees
 * only its own input. A child job checks that window creation fails with a reason when no display
 * answers, and succeeds when asked for the offscreen driver.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/raw_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// One message as the window procedure received it, kept in arrival order so tests can count what
// was dispatched.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by every test. The fixture clears it after setup, so the messages from creating and
// showing the window are never counted.
std::vector<Received> g_received;

// Records the message first, then passes it to DefWindowProcA, so the window still gets default
// handling while every dispatched message is logged.
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Rebuilds the injected key code from lParam: the scan code in bits 16 to 23, plus 0x80 when the
// extended bit 24 is set. For example, a scan byte of 0x1C with bit 24 set gives 0x1C + 0x80 =
// 0x9C.
int KeyCodeOf(LPARAM lParam)
{
    return static_cast<int>((lParam >> 16) & 0xFF) + ((lParam & (1 << 24)) != 0 ? 0x80 : 0);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Overwrite is 0, so a driver already chosen in the environment is kept. Otherwise the
        // tests run offscreen, which is why the creation test expects PlatformIsHeadless.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.lpszClassName = "ZintarTest";
        RegisterClassA(&windowClass);  // already there after the first test of a run
        g_received.clear();
        // The class was registered as "ZintarTest" and is looked up here as "zintartest". The
        // tests rely on class names matching regardless of case.
        window = CreateWindowExA(0, "zintartest", "Test", WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 320, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        // Dispatches the messages from creation and showing, then clears raw input and the log, so
        // every test starts with empty queues.
        Drain();
        PlatformClearRawInput();
        g_received.clear();
    }
    void TearDown() override
    {
        // Tests that replace the window store the new handle in the member, so only the latest
        // window is destroyed here.
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }

    // Every waiting message of the window (WM_QUIT included), each dispatched.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> messages;
        MSG message;
        // Only this window's messages are taken. Each one is translated and then dispatched, as a
        // program's message loop does, so g_received shows what the program's procedure would get.
        while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
            messages.push_back(message);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return messages;
    }

    // Keeps, in queue order, the messages whose kind is in the list. A kind listed twice would
    // keep its messages twice.
    static std::vector<MSG> Only(const std::vector<MSG>& messages, std::initializer_list<UINT> kinds)
    {
        std::vector<MSG> kept;
        for (const MSG& message : messages) {
            for (UINT kind : kinds) {
                if (message.message == kind) {
                    kept.push_back(message);
                }
            }
        }
        return kept;
    }

    // Pops until the raw queue is empty, which also leaves nothing behind for the next case or
    // test.
    static std::vector<RawInputEvent> DrainRaw()
    {
        std::vector<RawInputEvent> events;
        RawInputEvent event;
        while (PlatformPopRawInput(&event)) {
            events.push_back(event);
        }
        return events;
    }

    HWND window = nullptr;
};

TEST_F(WindowTest, CreationReachesTheClassProcedure)
{
    // The window is destroyed and created again so that creation itself is logged, this time with
    // the class name in upper case.
    DestroyWindow(window);
    g_received.clear();
    window = CreateWindowExA(0, "ZINTARTEST", "Again", WS_CAPTION, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // WM_CREATE is the first message the procedure gets. It arrives during CreateWindowExA itself,
    // before any queue is read.
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front().message, static_cast<UINT>(WM_CREATE));
    EXPECT_NE(PlatformSdlWindow(window), nullptr);
    EXPECT_TRUE(PlatformIsHeadless());
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // The client area is exactly the requested 64 by 48 even with a caption, so no frame is taken
    // off.
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);

    // An unknown class gives a null window and sets the thread's last error.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, KeysBecomeKeyMessagesWithTheirScanCodes)
{
    struct Case {
        int keyCode;
        WPARAM virtualKey;
        WPARAM character;  // 0: no WM_CHAR
    };
    // Key codes are scan codes with 0x80 added for extended keys. So 0x9C (keypad Enter) gives
    // VK_RETURN like 0x1C, and 0xC8 gives VK_UP. Only the keys with control characters get a
    // WM_CHAR from the key alone; the letter 'A' gets none here.
    const Case cases[] = {
        {0x29, VK_OEM_3, 0},  {0x01, VK_ESCAPE, 27}, {0x3B, VK_F1, 0}, {0x1C, VK_RETURN, 13}, {0x0E, VK_BACK, 8},
        {0x0F, VK_TAB, 9},    {0x1E, 'A', 0},        {0xC8, VK_UP, 0}, {0x9D, VK_CONTROL, 0}, {0x9C, VK_RETURN, 13},
        {0xD3, VK_DELETE, 0}, {0x91, 0, 0},  // a key code SDL has no scancode for still arrives
    };
    for (const Case& c : cases) {
        PlatformInjectKey(c.keyCode, true);
        PlatformInjectKey(c.keyCode, false);
        const std::vector<MSG> messages = Only(Drain(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP});
        // With a character, the three messages come as down, char, up, so front and back are
        // always the key messages.
        ASSERT_EQ(messages.size(), c.character != 0 ? 3u : 2u) << c.keyCode;
        const MSG& down = messages.front();
        const MSG& up = messages.back();
        EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN)) << c.keyCode;
        EXPECT_EQ(up.message, static_cast<UINT>(WM_KEYUP)) << c.keyCode;
        EXPECT_EQ(down.wParam, c.virtualKey) << c.keyCode;
        EXPECT_EQ(KeyCodeOf(down.lParam), c.keyCode);
        EXPECT_EQ(KeyCodeOf(up.lParam), c.keyCode);
        // The repeat count is 1 in the low word. Bits 30 and 31 are 0 on a first press (key was
        // up, being pressed) and 3 on a release (key was down, being released).
        EXPECT_EQ(down.lParam & 0xFFFF, 1);
        EXPECT_EQ(static_cast<DWORD>(down.lParam) >> 30, 0u) << c.keyCode;
        EXPECT_EQ(static_cast<DWORD>(up.lParam) >> 30, 3u) << c.keyCode;
        if (c.character != 0) {
            EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_CHAR));
            EXPECT_EQ(messages[1].wParam, c.character);
        }
        const std::vector<RawInputEvent> raw = DrainRaw();
        // Raw input gets exactly one press and one release per key, whatever messages were made.
        ASSERT_EQ(raw.size(), 2u);
        EXPECT_EQ(raw[0].kind, RAW_KEY);
        EXPECT_EQ(raw[0].code, c.keyCode);
        EXPECT_TRUE(raw[0].down);
        EXPECT_EQ(raw[1].code, c.keyCode);
        EXPECT_FALSE(raw[1].down);
    }
    // Every key message reached the window procedure.
    std::size_t keyMessages = 0;
    std::size_t expectedKeyMessages = 0;
    // Summed over all cases: five keys with a character make 3 messages each, and seven without
    // make 2 each, so 15 + 14 = 29 key messages must have reached the procedure.
    for (const Received& received : g_received) {
        keyMessages += received.message == WM_KEYDOWN || received.message == WM_KEYUP || received.message == WM_CHAR;
    }
    for (const Case& c : cases) {
        expectedKeyMessages += c.character != 0 ? 3 : 2;
    }
    EXPECT_EQ(keyMessages, expectedKeyMessages);
}

TEST_F(WindowTest, HeldKeysRepeatWithThePreviousStateBit)
{
    // A second press with no release in between is a repeat. Its message sets bit 30, while the
    // raw queue sees only the first press and the release.
    PlatformInjectKey(0x11, true);
    PlatformInjectKey(0x11, true);
    PlatformInjectKey(0x11, false);
    const std::vector<MSG> messages = Only(Drain(), {WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].lParam & (1 << 30), 0);
    EXPECT_NE(messages[1].lParam & (1 << 30), 0);
    EXPECT_EQ(messages[2].message, static_cast<UINT>(WM_KEYUP));
    // The input devices see a press and a release, not the repeat.
    EXPECT_EQ(DrainRaw().size(), 2u);
}

// A program that reads one message a frame at a few frames a second falls behind a held key's
// auto-repeat (about 25 a second). Repeats that find the key's previous repeat still waiting add to
// its repeat count (the low word of lParam), and a repeat's character to that repeat's character:
// the press keeps its own record, and what follows the hold is not queued behind hundreds of repeats.
TEST_F(WindowTest, WaitingRepeatsOfAHeldKeyFoldIntoOneRecordWithTheirCount)
{
    // count is the low word of lParam; repeat is bit 30, meaning the key was already down.
    struct Expected {
        UINT message;
        WPARAM wParam;
        int count;
        bool repeat;
    };
    struct Case {
        const char* name;
        void (*press)();
        std::vector<Expected> messages;
    };
    // Scan codes for W, A, D, Backspace and left Shift.
    constexpr int kW = 0x11, kA = 0x1E, kD = 0x20, kBack = 0x0E, kShift = 0x2A;
    const Case cases[] = {
        {"a key without a character",
         [] {
             // Eleven presses: the first keeps its own record with count 1, and the other ten fold
             // into one repeat record with count 10.
             for (int i = 0; i < 11; ++i) {
                 PlatformInjectKey(kW, true);
             }
             PlatformInjectKey(kW, false);
         },
         {{WM_KEYDOWN, 'W', 1, false}, {WM_KEYDOWN, 'W', 10, true}, {WM_KEYUP, 'W', 1, true}}},
        {"backspace and its character",
         [] {
             // Six presses give 1 + 5. The character of each repeat folds into the repeat's
             // WM_CHAR record in the same way, reaching count 5.
             for (int i = 0; i < 6; ++i) {
                 PlatformInjectKey(kBack, true);
             }
             PlatformInjectKey(kBack, false);
         },
         {{WM_KEYDOWN, VK_BACK, 1, false},
          {WM_CHAR, 8, 1, false},
          {WM_KEYDOWN, VK_BACK, 5, true},
          {WM_CHAR, 8, 5, true},
          {WM_KEYUP, VK_BACK, 1, true}}},
        {"typed text, the mouse moving meanwhile",
         [] {
             // The mouse motion between presses does not part the repeats; Only filters the
             // WM_MOUSEMOVE out. Four presses give 1 + 3.
             for (int i = 0; i < 4; ++i) {
                 PlatformInjectKey(kD, true);
                 PlatformInjectText("d");
                 PlatformInjectMouseMotion(1, 0);
             }
             PlatformInjectKey(kD, false);
         },
         {{WM_KEYDOWN, 'D', 1, false},
          {WM_CHAR, 'd', 1, false},
          {WM_KEYDOWN, 'D', 3, true},
          {WM_CHAR, 'd', 3, true},
          {WM_KEYUP, 'D', 1, true}}},
        // Another key's message between them parts two repeats; so does the release.
        {"another key between",
         [] {
             // Traced: Shift down; W down; W repeat; the Shift repeat parts W's repeats; the next
             // two W repeats fold into count 2; W up; Shift up; W down again is a new press, since
             // it was released; A down and up; W up.
             PlatformInjectKey(kShift, true);
             PlatformInjectKey(kW, true);
             PlatformInjectKey(kW, true);
             PlatformInjectKey(kShift, true);
             PlatformInjectKey(kW, true);
             PlatformInjectKey(kW, true);
             PlatformInjectKey(kW, false);
             PlatformInjectKey(kShift, false);
             PlatformInjectKey(kW, true);
             PlatformInjectKey(kA, true);
             PlatformInjectKey(kA, false);
             PlatformInjectKey(kW, false);
         },
         {{WM_KEYDOWN, VK_SHIFT, 1, false},
          {WM_KEYDOWN, 'W', 1, false},
          {WM_KEYDOWN, 'W', 1, true},
          {WM_KEYDOWN, VK_SHIFT, 1, true},
          {WM_KEYDOWN, 'W', 2, true},
          {WM_KEYUP, 'W', 1, true},
          {WM_KEYUP, VK_SHIFT, 1, true},
          {WM_KEYDOWN, 'W', 1, false},
          {WM_KEYDOWN, 'A', 1, false},
          {WM_KEYUP, 'A', 1, true},
          {WM_KEYUP, 'W', 1, true}}},
        // Text that comes after the release without a key of its own (a tool or an input method types
        // it) is no repeat: each character keeps its message.
        {"text after a held key's release",
         [] {
             // The first "d" follows D's repeat and is folded with it, so it carries the repeat
             // flag. The "dd" after the release has no key held, so each character is its own
             // message with count 1 and no repeat flag.
             PlatformInjectKey(kD, true);
             PlatformInjectKey(kD, true);
             PlatformInjectText("d");
             PlatformInjectKey(kD, false);
             PlatformInjectText("dd");
         },
         {{WM_KEYDOWN, 'D', 1, false},
          {WM_KEYDOWN, 'D', 1, true},
          {WM_CHAR, 'd', 1, true},
          {WM_KEYUP, 'D', 1, true},
          {WM_CHAR, 'd', 1, false},
          {WM_CHAR, 'd', 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs against empty queues. The previous case drained its messages and its raw
        // events, and released every key it pressed.
        c.press();
        const std::vector<MSG> messages = Only(Drain(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i));
            EXPECT_EQ(messages[i].message, c.messages[i].message);
            EXPECT_EQ(messages[i].wParam, c.messages[i].wParam);
            EXPECT_EQ(messages[i].lParam & 0xFFFF, c.messages[i].count);
            EXPECT_EQ((messages[i].lParam & (1 << 30)) != 0, c.messages[i].repeat);
        }
        // Raw events are not checked here, but they are emptied so they cannot leak into the next
        // case.
        DrainRaw();
    }

    // A repeat that the program has read is not added to: the next one waits in a record of its own.
    PlatformInjectKey(kW, true);
    // W was released at the end of the last case, so this is a fresh press followed by one repeat:
    // two records, both read by Drain.
    PlatformInjectKey(kW, true);
    EXPECT_EQ(Only(Drain(), {WM_KEYDOWN}).size(), 2u);
    PlatformInjectKey(kW, true);
    PlatformInjectKey(kW, true);
    const std::vector<MSG> later = Only(Drain(), {WM_KEYDOWN});
    ASSERT_EQ(later.size(), 1u);
    // The two repeats after reading fold into one new record with count 2, because the record they
    // would have joined was already read.
    EXPECT_EQ(later[0].lParam & 0xFFFF, 2);
    PlatformInjectKey(kW, false);
    Drain();
}

TEST_F(WindowTest, AltMakesSystemKeyMessages)
{
    // With Alt held, both Alt and F4 give system key messages, and F4 carries the context bit 29.
    // The releases are WM_SYSKEYUP too. Once Alt is up, F4 is a plain WM_KEYDOWN.
    PlatformInjectKey(0x38, true);  // left Alt
    PlatformInjectKey(0x3E, true);  // F4
    PlatformInjectKey(0x3E, false);
    PlatformInjectKey(0x38, false);
    PlatformInjectKey(0x3E, true);
    const std::vector<MSG> messages = Only(Drain(), {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_NE(messages[1].lParam & (1 << 29), 0);
    EXPECT_EQ(messages[2].message, static_cast<UINT>(WM_SYSKEYUP));
    EXPECT_EQ(messages[3].message, static_cast<UINT>(WM_SYSKEYUP));
    EXPECT_EQ(messages[4].message, static_cast<UINT>(WM_KEYDOWN));
    // F4 is released so that the test leaves no key held.
    PlatformInjectKey(0x3E, false);
    Drain();
}

TEST_F(WindowTest, TextBecomesLatin1Characters)
{
    // UTF-8 input. A code point within Latin-1 becomes its value (é gives 0xE9); one beyond it,
    // the euro sign, becomes '?'. The 40 'z' characters after it all arrive, one WM_CHAR each, in
    // order.
    std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute, euro sign
    const std::string longText(40, 'z');
    PlatformInjectText((text + longText).c_str());
    const std::vector<MSG> messages = Only(Drain(), {WM_CHAR});
    std::vector<WPARAM> characters;
    for (const MSG& message : messages) {
        characters.push_back(message.wParam);
    }
    std::vector<WPARAM> expected = {'a', 0xE9, '?'};
    expected.insert(expected.end(), longText.size(), 'z');
    EXPECT_EQ(characters, expected);
}

TEST_F(WindowTest, TypedCharactersCarryTheScanCodeOfTheirKey)
{
    // The console key (scan code 0x29) types a character that the window procedure must recognise.
    PlatformInjectKey(0x29, true);
    PlatformInjectText("`");
    PlatformInjectKey(0x29, false);
    const std::vector<MSG> messages = Only(Drain(), {WM_CHAR});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>('`'));
    // The character's lParam holds the scan code of the key held while the text came, here 0x29.
    EXPECT_EQ((messages[0].lParam >> 16) & 0xFF, 0x29);
}

TEST_F(WindowTest, MouseMessagesCarryClientPositionsAndRawMotion)
{
    // The cursor is put at the client centre. The raw check below shows that moving it there makes
    // no raw motion.
    POINT centre{160, 100};
    ClientToScreen(window, &centre);
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    Drain();
    // Putting the cursor somewhere is not mouse movement.
    for (const RawInputEvent& event : DrainRaw()) {
        EXPECT_NE(static_cast<int>(event.kind), RAW_MOUSE_MOTION);
    }

    PlatformInjectMouseMotion(5, -3);
    PlatformInjectMouseButton(0, true);
    PlatformInjectMouseButton(0, false);
    PlatformInjectMouseButton(1, true);
    PlatformInjectMouseWheel(1);
    PlatformInjectMouseWheel(-2);
    PlatformInjectMouseButton(1, false);
    const std::vector<MSG> messages =
        Only(Drain(), {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL});
    ASSERT_EQ(messages.size(), 7u);
    // After moving by (5, -3) the cursor is at (165, 97), packed as x in the low word and y in the
    // high word. Every later message keeps that position, since only motion moves the cursor.
    const LPARAM position = 165 | (97 << 16);
    const struct {
        UINT message;
        WPARAM wParam;
    } expected[] = {
        {WM_MOUSEMOVE, 0},
        {WM_LBUTTONDOWN, MK_LBUTTON},
        {WM_LBUTTONUP, 0},
        {WM_RBUTTONDOWN, MK_RBUTTON},
        {WM_MOUSEWHEEL, (static_cast<WPARAM>(WHEEL_DELTA) << 16) | MK_RBUTTON},
        {WM_MOUSEWHEEL, (static_cast<WPARAM>(0x10000 - 2 * WHEEL_DELTA) << 16) | MK_RBUTTON},
        {WM_RBUTTONUP, 0},
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, expected[i].message) << i;
        EXPECT_EQ(messages[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(messages[i].lParam, position) << i;
        EXPECT_EQ(messages[i].pt.x, 165) << i;
        EXPECT_EQ(messages[i].pt.y, 97) << i;
    }
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(ScreenToClient(window, &cursor));
    EXPECT_EQ(cursor.x, 165);
    EXPECT_EQ(cursor.y, 97);

    // The seven raw events are one motion, left down and up, right down, two wheel events and
    // right up, with the motion's own deltas.
    const std::vector<RawInputEvent> raw = DrainRaw();
    ASSERT_EQ(raw.size(), 7u);
    EXPECT_EQ(raw[0].kind, RAW_MOUSE_MOTION);
    EXPECT_EQ(raw[0].dx, 5);
    EXPECT_EQ(raw[0].dy, -3);
    EXPECT_EQ(raw[1].kind, RAW_MOUSE_BUTTON);
    EXPECT_EQ(raw[1].code, 0);
    EXPECT_TRUE(raw[1].down);
    EXPECT_EQ(raw[4].kind, RAW_MOUSE_WHEEL);
    EXPECT_EQ(raw[4].wheel, 1);
    EXPECT_EQ(raw[5].wheel, -2);
}

TEST_F(WindowTest, WaitingMouseMovesMergeButRawMotionIsKept)
{
    // The 50 moves are pumped in before the queue is read. They merge into one waiting
    // WM_MOUSEMOVE, but raw input keeps every step.
    for (int i = 0; i < 50; ++i) {
        PlatformInjectMouseMotion(1, 1);
    }
    PlatformPumpEvents();
    const std::vector<MSG> moves = Only(Drain(), {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(DrainRaw().size(), 50u);
}

TEST_F(WindowTest, CloseRequestReachesTheProcedureAndQuitIsNotDispatched)
{
    // An injected close request becomes WM_CLOSE in the queue. It reaches the procedure, as the
    // last recorded message.
    PlatformInjectCloseRequest();
    const std::vector<MSG> closes = Only(Drain(), {WM_CLOSE});
    ASSERT_EQ(closes.size(), 1u);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.back().message, static_cast<UINT>(WM_CLOSE));

    PostQuitMessage(3);
    g_received.clear();
    MSG message;
    // Quit is seen whatever the window filter, once, and the procedure never gets it.
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    // The exit code passed to PostQuitMessage comes back in wParam. Dispatching the quit returns 0
    // and reaches no procedure, and a second peek finds nothing left.
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_TRUE(g_received.empty());
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, FocusChangesAndQuitRequestsBecomeMessages)
{
    // Builds an SDL window event addressed to this window's SDL id and pushes it, as the video
    // driver would.
    const auto push = [this](Uint32 type, Uint8 windowEvent) {
        SDL_Event event{};
        event.type = type;
        event.window.event = windowEvent;
        event.window.windowID = SDL_GetWindowID(PlatformSdlWindow(window));
        SDL_PushEvent(&event);
    };
    EXPECT_TRUE(PlatformWindowHasFocus());
    PlatformInjectKey(0x38, true);  // Alt held while switching away; its release goes elsewhere
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    std::vector<MSG> messages = Only(Drain(), {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_CLOSE});
    // Losing focus gives WM_ACTIVATE with WA_INACTIVE, then WM_KILLFOCUS, and clears the
    // foreground window.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_FALSE(PlatformWindowHasFocus());
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_QUIT, 0);
    messages = Only(Drain(), {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_CLOSE});
    // Regaining focus gives activate, then set focus; SDL_QUIT then becomes WM_CLOSE, in the order
    // the events were pushed.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(WA_ACTIVE));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(messages[2].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(GetForegroundWindow(), window);

    PlatformInjectKey(0x1C, true);
    // Enter now gives WM_KEYDOWN, not WM_SYSKEYDOWN. The Alt still down when focus was lost is
    // forgotten, so it no longer makes system keys.
    messages = Only(Drain(), {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_CHAR));
}

TEST_F(WindowTest, KeysHeldWhenTheFocusedWindowGoesAreNotHeldForTheNextOne)
{
    PlatformInjectKey(0x38, true);  // Alt, whose release goes to no window of ours
    Drain();
    DestroyWindow(window);
    // Alt was down when the old window went. The new window's first key must be a plain WM_KEYDOWN
    // without the context bit.
    window = CreateWindowExA(0, "ZintarTest", "Next", WS_CAPTION, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    PlatformInjectKey(0x1E, true);
    const std::vector<MSG> messages = Only(Drain(), {WM_KEYDOWN, WM_SYSKEYDOWN});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(messages[0].lParam & (1 << 29), 0);
    PlatformInjectKey(0x1E, false);
    Drain();
}

TEST_F(WindowTest, PeekHonoursRemoveFlagAndMessageRange)
{
    ASSERT_TRUE(PostMessageA(window, WM_PAINT, 1, 0));
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 2, 0));
    MSG message;
    // The range picks the key-down even though the paint was posted before it. PM_NOREMOVE leaves
    // it queued for the next peek.
    ASSERT_TRUE(PeekMessageA(&message, window, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&message, window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, QueueIsBoundedWhenNobodyReads)
{
    int accepted = 0;
    // Posting stops at the first refusal, or at 20000 to bound the loop. A refusal must come
    // first, and every accepted message must still be waiting.
    while (accepted < 20000 && PostMessageA(window, WM_PAINT, 0, 0)) {
        ++accepted;
    }
    EXPECT_LT(accepted, 20000);
    EXPECT_EQ(Drain().size(), static_cast<std::size_t>(accepted));
}

TEST_F(WindowTest, CursorCounterAndGeometry)
{
    // The counter starts at 0 and each call returns its new value, so hides and shows must balance
    // to get back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    RECT rect{0, 0, 800, 600};
    // The rect is left at 800 by 600, with no frame added. So the window size given to MoveWindow
    // becomes the client size unchanged.
    ASSERT_TRUE(AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE));
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    ASSERT_TRUE(MoveWindow(window, 0, 0, 800, 600, TRUE));
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);

    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(PlatformWindowHasFocus());
}

TEST_F(WindowTest, HeadlessMessageBoxWritesOneLine)
{
    testing::internal::CaptureStderr();
    // With no screen, the message box writes "caption: text" as one stderr line and returns IDOK
    // as if OK were pressed.
    EXPECT_EQ(MessageBoxA(nullptr, "Cannot set display mode", "Fatal Error", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Error: Cannot set display mode\n");
}

}  // namespace

namespace {

// Makes a window as the program does; 0 when there is none, saying why on stderr, 1 when there is one.
int MakeWindowJob()
{
    // Exit code 3 means the failed creation did not fail or left the wrong reason. Exit code 2
    // means a window was made, but the earlier reason was not cleared.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ZintarDisplayTest";
    // The result is not checked; the class is there either way for the creation below.
    RegisterClassA(&windowClass);
    // A failure before (a class never registered) leaves its reason, which the next window clears.
    if (CreateWindowExA(0, "ZintarNoSuchClass", "Test", 0, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr) ||
        std::string(PlatformWindowFailure()) != "no window class \"ZintarNoSuchClass\"")
        return 3;
    // A real creation. With no display answering it fails, and PlatformWindowFailure holds the
    // reason.
    HWND window = CreateWindowExA(0, "ZintarDisplayTest", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", PlatformWindowFailure());
        return 0;
    }
    // An empty reason means that a successful creation cleared the failure left before it.
    const bool failureCleared = PlatformWindowFailure()[0] == '\0';
    DestroyWindow(window);
    return failureCleared ? 1 : 2;
}

// Registered at static initialisation under "make-window", the name the test gives RunChildJob, so
// a child process can run it.
const bool g_makeWindowJob = RegisterChildJob("make-window", MakeWindowJob);

}  // namespace

// With no driver asked for, SDL would fall back to one without a screen when the display does not
// answer, and the program ran on with a window nobody saw. Asked for the offscreen driver, it has one.
TEST(WindowWithoutDisplay, NoDisplayMakesNoWindowAndSaysWhyUnlessAskedToRunWithoutOne)
{
    const TempDir folder;
    // No driver is named. The X display and Wayland socket point at displays that do not answer,
    // so nothing can be created on either.
    const ProgramEnvironment noDisplay = {
        {"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", "zintar-no-such-display"}};
    // The child's stderr is written to stderr.txt in the folder, which the checks below read.
    const ProgramResult result = RunChildJob("make-window", folder.Path(), noDisplay);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << "a window without a display";
    // The reason names the DISPLAY value that was tried.
    EXPECT_NE(ReadFileBytes(folder / "stderr.txt").find("no window: no display answered (DISPLAY=:65000)"),
              std::string::npos)
        << ReadFileBytes(folder / "stderr.txt");

    ProgramEnvironment offscreen = noDisplay;
    // Entry 0 is SDL_VIDEODRIVER, so only the driver changes between the two runs.
    offscreen[0].second = "offscreen";
    const ProgramResult asked = RunChildJob("make-window", folder.Path(), offscreen);
    ASSERT_TRUE(asked.exited);
    // Exit 1 is the only result where a window was made and the earlier failure's reason was
    // cleared.
    EXPECT_EQ(asked.exitCode, 1) << "no window, or a failure's reason left behind\n"
                                 << ReadFileBytes(folder / "stderr.txt");
}
