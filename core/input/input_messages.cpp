// The window-message road of the input: key and button messages while the GUI has the input or without
// DirectInput, and the cursor held at the window's centre while the mouse steers the view.
#include "core/frame_view.h"
#include "core/input/input.h"
#include "core/winos.h"

namespace {

// The centre of the game window's rectangle in screen coordinates.
bool WindowCentre(POINT* centre)
{
    RECT rect;
    if (!GetClientRect(g_input.window, &rect))
        return false;
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ClientToScreen(g_input.window, &topLeft);
    ClientToScreen(g_input.window, &bottomRight);
    centre->x = (topLeft.x + bottomRight.x) / 2;
    centre->y = (topLeft.y + bottomRight.y) / 2;
    return true;
}

void MouseMovedOverWindow()
{
    if (g_input.guiMode || g_frameView.freeMouse)
        return;
    POINT centre;
    POINT cursor;
    if (!WindowCentre(&centre) || !GetCursorPos(&cursor))
        return;
    if (cursor.x == centre.x && cursor.y == centre.y)
        return;
    MouseMove(cursor.x - centre.x, cursor.y - centre.y);
    SetCursorPos(centre.x, centre.y);
}

}  // namespace

void InputCenterCursor()
{
    POINT centre;
    POINT cursor;
    if (!WindowCentre(&centre) || !GetCursorPos(&cursor))
        return;
    if (cursor.x != centre.x || cursor.y != centre.y)
        SetCursorPos(centre.x, centre.y);
}

void InputForgetQueuedMessages()
{
    const UINT ranges[][2] = {{WM_KEYDOWN, WM_SYSKEYUP}, {WM_LBUTTONDOWN, WM_MOUSEWHEEL}};
    MSG message;
    for (const auto& range : ranges) {
        while (PeekMessageA(&message, g_input.window, range[0], range[1], PM_REMOVE)) {
            // The quit request answers any filter once nothing else waits: it is no input, and the
            // loops still have to see it.
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
        }
    }
}

LRESULT InputWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The devices read the mouse and keys: the messages only keep the cursor at the centre, and not
    // even that while the mouse is free. The messages come one a frame behind the devices' records, so
    // a key or click they carried as well would arrive a second time frames later (a second "satcam"
    // release closed the satellite view that the first had opened).
    if (g_input.useDirectInput && !g_input.guiMode) {
        if (message == WM_MOUSEMOVE && !g_frameView.freeMouse)
            InputCenterCursor();
        return 0;
    }

    ClearWheel();
    switch (message) {
        case WM_MOUSEMOVE:
            MouseMovedOverWindow();
            break;
        case WM_LBUTTONDOWN:
            MouseButtonDown(0);
            break;
        case WM_LBUTTONUP:
            MouseButtonUp(0);
            break;
        case WM_RBUTTONDOWN:
            MouseButtonDown(1);
            break;
        case WM_RBUTTONUP:
            MouseButtonUp(1);
            break;
        case WM_MBUTTONDOWN:
            MouseButtonDown(2);
            break;
        case WM_MBUTTONUP:
            MouseButtonUp(2);
            break;
        case WM_MOUSEWHEEL:
            // Whole notches only, rounded toward zero.
            MouseWheel(static_cast<s16_t>((wParam >> 16) & 0xFFFF) / WHEEL_DELTA);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            KeyDown(KeyMessageScanCode(lParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            KeyUp(KeyMessageScanCode(lParam));
            break;
        default:
            break;
    }
    return 0;
}
