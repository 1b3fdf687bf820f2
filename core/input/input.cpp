// Input start-up, shutdown and the per-frame poll of the DirectInput devices.
#include "core/input/input.h"

#include <cstring>

#include "core/input/actions.h"
#include "core/assert.h"
#include "core/console/console.h"
#include "core/input/input_modes.h"
#include "core/log.h"
#include "platform/direct_input.h"

InputState g_input;

namespace {

// Records read from a device per poll (the size of each device's buffer as well).
constexpr DWORD INPUT_BUFFER_RECORDS = 64;
constexpr DWORD kPressedBit = 0x80;
constexpr DWORD kCooperation = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;

IDirectInputDevice8A* CreateDevice(const GUID& kind, const DIDATAFORMAT& format)
{
    IDirectInputDevice8A* device = nullptr;
    HRESULT result = g_input.directInput->CreateDevice(kind, &device, nullptr);
    ENGINE_ASSERT_TEXT(result == DI_OK, "res == DI_OK");
    result = device->SetCooperativeLevel(g_input.window, kCooperation);
    ENGINE_ASSERT_TEXT(result == DI_OK, "res == DI_OK");
    result = device->SetDataFormat(&format);
    ENGINE_ASSERT_TEXT(result == DI_OK, "res == DI_OK");
    return device;
}

void SetBufferAndAcquire(IDirectInputDevice8A* device)
{
    DIPROPDWORD property = {};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = INPUT_BUFFER_RECORDS;
    HRESULT result = device->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
    ENGINE_ASSERT_TEXT(result == DI_OK, "res == DI_OK");
    // A window without the focus cannot acquire; the poll acquires once it has the focus.
    result = device->Acquire();
    if (result == DIERR_OTHERAPPHASPRIO)
        result = DI_OK;
    ENGINE_ASSERT_TEXT(result == DI_OK, "res == DI_OK");
}

// Reads the device's waiting records (at most INPUT_BUFFER_RECORDS). On failure (the device was lost to
// another window) it is acquired again for the next poll; a window in the background simply keeps failing.
bool ReadDevice(IDirectInputDevice8A* device, DIDEVICEOBJECTDATA* records, DWORD* count)
{
    *count = INPUT_BUFFER_RECORDS;
    if (!DiFailed(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, count, 0)))
        return true;
    *count = 0;
    device->Acquire();
    return false;
}

bool IsButton(int code)
{
    return code >= INPUT_EVENT_BUTTON_BASE;
}

// The states of one key or button (events' code space).
struct EventSlots {
    u8_t& state;
    bool& pressUnread;
    bool& releaseHeld;
};

EventSlots SlotsOf(int code)
{
    if (IsButton(code)) {
        const int button = code - INPUT_EVENT_BUTTON_BASE;
        return {g_input.mouseStates[button], g_input.buttonPressUnread[button], g_input.buttonReleaseHeld[button]};
    }
    return {g_input.keyStates[code], g_input.keyPressUnread[code], g_input.keyReleaseHeld[code]};
}

// A press that no poll has seen stays down for the next poll, which then sees the release (a
// touchpad's tap sends its press and release together).
void ApplyEvent(const InputEvent& event)
{
    const EventSlots slots = SlotsOf(event.code);
    if (event.down) {
        // A key that is down already repeats (the messages' auto-repeat): no new press.
        if (slots.state != INPUT_STATE_DOWN || slots.releaseHeld)
            g_input.unreadPress = event.code;
        slots.state = INPUT_STATE_DOWN;
        slots.pressUnread = true;
        slots.releaseHeld = false;
    } else if (slots.pressUnread) {
        slots.releaseHeld = true;
    } else {
        slots.state = 0;
        slots.releaseHeld = false;
    }
}

// Whether another key or button than this one went down since the last read.
bool AnotherPressUnread(int code)
{
    return g_input.unreadPress >= 0 && g_input.unreadPress != code;
}

// Whether an event of this code waits for the next poll: one waits already (the order is kept), or
// another key or button went down since the last read.
bool MustWait(int code)
{
    return g_input.waitingCount > 0 || AnotherPressUnread(code);
}

void ApplyAllWaiting()
{
    for (int i = 0; i < g_input.waitingCount; ++i)
        ApplyEvent(g_input.waiting[i]);
    g_input.waitingCount = 0;
}

void Submit(const InputEvent& event)
{
    if (!MustWait(event.code)) {
        ApplyEvent(event);
        return;
    }
    if (g_input.waitingCount == INPUT_WAITING_CAPACITY) {
        // More than the polls can order: everything goes in now, in its order.
        ApplyAllWaiting();
        ApplyEvent(event);
        return;
    }
    g_input.waiting[g_input.waitingCount++] = event;
}

// The waiting events of the keys (buttons false) or of the buttons go.
void DropWaiting(bool buttons)
{
    int kept = 0;
    for (int i = 0; i < g_input.waitingCount; ++i) {
        if (IsButton(g_input.waiting[i].code) != buttons)
            g_input.waiting[kept++] = g_input.waiting[i];
    }
    g_input.waitingCount = kept;
    if (g_input.unreadPress >= 0 && IsButton(g_input.unreadPress) == buttons)
        g_input.unreadPress = -1;
}

void ApplyKeyboardRecord(const DIDEVICEOBJECTDATA& record)
{
    if (record.dwData & kPressedBit)
        KeyDown(static_cast<int>(record.dwOfs));
    else
        KeyUp(static_cast<int>(record.dwOfs));
}

void ApplyMouseRecord(const DIDEVICEOBJECTDATA& record)
{
    const auto value = static_cast<s32_t>(record.dwData);
    switch (record.dwOfs) {
        case DIMOFS_X:
            MouseMove(value, 0);
            break;
        case DIMOFS_Y:
            MouseMove(0, value);
            break;
        case DIMOFS_Z:
            MouseWheel(value);
            break;
        case DIMOFS_BUTTON0:
        case DIMOFS_BUTTON1:
        case DIMOFS_BUTTON2:
        case DIMOFS_BUTTON3:
            if (record.dwData & kPressedBit)
                MouseButtonDown(static_cast<int>(record.dwOfs - DIMOFS_BUTTON0));
            else
                MouseButtonUp(static_cast<int>(record.dwOfs - DIMOFS_BUTTON0));
            break;
        default:
            break;
    }
}

// Whether record a came before record b: the devices number their records in one sequence, which
// may wrap.
bool CameBefore(const DIDEVICEOBJECTDATA& a, const DIDEVICEOBJECTDATA& b)
{
    return static_cast<s32_t>(a.dwSequence - b.dwSequence) < 0;
}

void PollDevices()
{
    DIDEVICEOBJECTDATA keys[INPUT_BUFFER_RECORDS];
    DIDEVICEOBJECTDATA mouse[INPUT_BUFFER_RECORDS];
    DWORD keyCount = 0, mouseCount = 0;
    const bool keysRead = g_input.keyboard && ReadDevice(g_input.keyboard, keys, &keyCount);
    const bool mouseRead = g_input.mouse && ReadDevice(g_input.mouse, mouse, &mouseCount);
    // While a screen is open the window messages feed the states, whatever the device: a device that
    // cannot be read (the window without the focus) must not wipe the keys the screen waits for.
    if (g_input.guiMode)
        return;
    // Keys and buttons released while the window was away never report it: none stays held.
    if (g_input.keyboard) {
        if (!keysRead)
            ClearKeyStates();
        ClearWheel();
    }
    if (g_input.mouse && !mouseRead)
        ClearMouseButtons();
    // Both devices' records in the order they came: the use key let go after a click must not take
    // effect before the click because the keyboard is read first.
    DWORD k = 0, m = 0;
    while (k < keyCount || m < mouseCount) {
        if (m == mouseCount || (k < keyCount && CameBefore(keys[k], mouse[m])))
            ApplyKeyboardRecord(keys[k++]);
        else
            ApplyMouseRecord(mouse[m++]);
    }
}

// Reads the device until it has no more records (a long load leaves more than one read takes); what
// is read goes nowhere.
void DropWaitingRecords(IDirectInputDevice8A* device)
{
    if (!device)
        return;
    DIDEVICEOBJECTDATA records[INPUT_BUFFER_RECORDS];
    DWORD count = 0;
    bool more = true;
    while (more)
        more = ReadDevice(device, records, &count) && count == INPUT_BUFFER_RECORDS;
}

void ReleaseDevice(IDirectInputDevice8A*& device)
{
    if (!device)
        return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

}  // namespace

int InputInit(HWND window, bool useDirectInput)
{
    Log("Initializing input...");
    g_input.window = window;
    g_input.useDirectInput = useDirectInput;
    ClearKeyStates();
    ClearMouseButtons();

    if (useDirectInput) {
        void* created = nullptr;
        const HRESULT result = DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
        if (DiFailed(result)) {
            g_input.useDirectInput = false;
            return result;
        }
        g_input.directInput = static_cast<IDirectInput8A*>(created);
        g_input.keyboard = CreateDevice(GUID_SysKeyboard, c_dfDIKeyboard);
        g_input.mouse = CreateDevice(GUID_SysMouse, c_dfDIMouse);
        SetBufferAndAcquire(g_input.keyboard);
        SetBufferAndAcquire(g_input.mouse);
    }

    LoadKeyBindings();
    Log("done\n");
    return 0;
}

void InputShutdown()
{
    Log("Destroying input...");
    if (g_input.useDirectInput) {
        ReleaseDevice(g_input.keyboard);
        ReleaseDevice(g_input.mouse);
        if (g_input.directInput) {
            g_input.directInput->Release();
            g_input.directInput = nullptr;
        }
    }
    g_input = InputState{};
    Log("done\n");
}

void InputUpdate()
{
    HeldReleasesTakeEffect();
    WaitingEventsTakeEffect();
    PollDevices();
    // While a console page is shown the action tables keep their last values.
    if (ConCurrentPage() == -1)
        ActionsUpdate();
    else
        KeyPressesRead();
    InputModeCall();
}

void InputForgetMouseMotion()
{
    // Reading the device takes in what the system has collected up to now (the message pump's
    // waiting events too); what is read goes nowhere.
    if (g_input.mouse) {
        DIDEVICEOBJECTDATA records[INPUT_BUFFER_RECORDS];
        DWORD count = 0;
        ReadDevice(g_input.mouse, records, &count);
    }
    InputCenterCursor();
}

void InputForgetPresses()
{
    DropWaitingRecords(g_input.keyboard);
    DropWaitingRecords(g_input.mouse);
    ClearKeyStates();
    ClearMouseButtons();
    ClearActionTables();
    InputForgetQueuedMessages();
}

void InputForgetLetGoPresses()
{
    ApplyAllWaiting();
    for (int code = 0; code < 256; ++code) {
        if (g_input.keyReleaseHeld[code]) {
            g_input.keyReleaseHeld[code] = false;
            g_input.keyPressUnread[code] = false;
            g_input.keyStates[code] = 0;
        }
    }
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
        if (g_input.buttonReleaseHeld[button]) {
            g_input.buttonReleaseHeld[button] = false;
            g_input.buttonPressUnread[button] = false;
            g_input.mouseStates[button] = 0;
        }
    }
    if (g_input.unreadPress >= 0 && !SlotsOf(g_input.unreadPress).pressUnread)
        g_input.unreadPress = -1;
}

bool InputUsesDirectInput()
{
    return g_input.useDirectInput;
}

void InputSetMouseMoveListener(MouseMoveListener listener)
{
    g_input.mouseMoveListener = listener;
}

void KeyDown(int code)
{
    if (code < 0 || code >= 256)
        return;
    Submit({static_cast<u16_t>(code), true});
}

void KeyUp(int code)
{
    if (code < 0 || code >= 256)
        return;
    Submit({static_cast<u16_t>(code), false});
}

void MouseButtonDown(int button)
{
    if (button < 0 || button >= MOUSE_STATE_COUNT)
        return;
    // A fourth button shows as the wheel, which no poll holds back.
    if (button >= MOUSE_BUTTON_COUNT)
        g_input.mouseStates[button] = INPUT_STATE_DOWN;
    else
        Submit({static_cast<u16_t>(INPUT_EVENT_BUTTON_BASE + button), true});
}

void MouseButtonUp(int button)
{
    if (button < 0 || button >= MOUSE_STATE_COUNT)
        return;
    if (button >= MOUSE_BUTTON_COUNT)
        g_input.mouseStates[button] = 0;
    else
        Submit({static_cast<u16_t>(INPUT_EVENT_BUTTON_BASE + button), false});
}

void MouseWheel(int delta)
{
    if (delta > 0)
        g_input.mouseStates[MOUSE_WHEEL_UP] = INPUT_STATE_DOWN;
    else if (delta < 0)
        g_input.mouseStates[MOUSE_WHEEL_DOWN] = INPUT_STATE_DOWN;
}

void MouseMove(s32_t dx, s32_t dy)
{
    if (g_input.mouseMoveListener)
        g_input.mouseMoveListener(dx, dy);
}

void KeyPressesRead()
{
    std::memset(g_input.keyPressUnread, 0, sizeof g_input.keyPressUnread);
    std::memset(g_input.buttonPressUnread, 0, sizeof g_input.buttonPressUnread);
    g_input.unreadPress = -1;
}

void WaitingEventsTakeEffect()
{
    int taken = 0;
    while (taken < g_input.waitingCount && !AnotherPressUnread(g_input.waiting[taken].code))
        ApplyEvent(g_input.waiting[taken++]);
    g_input.waitingCount -= taken;
    std::memmove(g_input.waiting, g_input.waiting + taken,
                 sizeof(InputEvent) * static_cast<size_t>(g_input.waitingCount));
}

void HeldReleasesTakeEffect()
{
    for (int code = 0; code < 256; ++code) {
        if (g_input.keyReleaseHeld[code] && !g_input.keyPressUnread[code]) {
            g_input.keyReleaseHeld[code] = false;
            g_input.keyStates[code] = 0;
        }
    }
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
        if (g_input.buttonReleaseHeld[button] && !g_input.buttonPressUnread[button]) {
            g_input.buttonReleaseHeld[button] = false;
            g_input.mouseStates[button] = 0;
        }
    }
}

void ClearKeyStates()
{
    std::memset(g_input.keyStates, 0, sizeof g_input.keyStates);
    std::memset(g_input.keyPressUnread, 0, sizeof g_input.keyPressUnread);
    std::memset(g_input.keyReleaseHeld, 0, sizeof g_input.keyReleaseHeld);
    DropWaiting(false);
}

void ClearMouseButtons()
{
    std::memset(g_input.mouseStates, 0, sizeof g_input.mouseStates);
    std::memset(g_input.buttonPressUnread, 0, sizeof g_input.buttonPressUnread);
    std::memset(g_input.buttonReleaseHeld, 0, sizeof g_input.buttonReleaseHeld);
    DropWaiting(true);
}

void ClearActionTables()
{
    std::memset(g_input.actionDown, 0, sizeof g_input.actionDown);
    std::memset(g_input.actionReleased, 0, sizeof g_input.actionReleased);
    std::memset(g_input.actionPrevious, 0, sizeof g_input.actionPrevious);
}

void ClearWheel()
{
    g_input.mouseStates[MOUSE_WHEEL_UP] = 0;
    g_input.mouseStates[MOUSE_WHEEL_DOWN] = 0;
}
