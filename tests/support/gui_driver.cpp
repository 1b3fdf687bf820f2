/*
 * Queues steps through ClickWhen, PressWhen and TypeWhen and runs them one at a time from the
 * GUI's frame hook. The static hook reaches the live driver through a file-scope pointer that the
 * constructor sets and the destructor clears. On each frame, Act checks whether the head step's
 * screen is current, counts off that step's waiting frames, then injects text, a click or keys and
 * moves on.
 */
#include "support/gui_driver.h"

#include "core/strings/text_case.h"
#include "gui/screens/gui.h"
#include "gui/gui_test_hooks.h"
#include "platform/test_input.h"

namespace gui_test {

namespace {
// The only link from the static OnFrame to a driver; the newest constructor sets it.
GuiDriver* g_driver = nullptr;
}  // namespace

GuiDriver::GuiDriver()
{
    g_driver = this;
    GuiSetFrameObserver(OnFrame);
}

GuiDriver::~GuiDriver()
{
    GuiSetFrameObserver(nullptr);
    g_driver = nullptr;
}

void GuiDriver::ClickWhen(const char* screen, const char* control, float down)
{
    m_steps.push_back({screen, control, {}, "", 0, down});
}

void GuiDriver::PressWhen(const char* screen, std::vector<int> keyCodes)
{
    m_steps.push_back({screen, "", std::move(keyCodes), "", 0});
}

void GuiDriver::TypeWhen(const char* screen, const char* control, const std::string& text)
{
    ClickWhen(screen, control);
    // The press and the release are seen in frames of their own before the field has the focus.
    constexpr int kFramesForTheClick = 5;
    m_steps.push_back({screen, "", {}, text + '\r', kFramesForTheClick});
}

void GuiDriver::OnFrame()
{
    if (g_driver)
        g_driver->Act();
}

void GuiDriver::Act()
{
    if (Done() || !g_gui.currentScreen)
        return;
    const Step& step = m_steps[m_next];
    if (CompareNoCase(g_gui.currentScreen->name.Text(), step.screen.c_str()) != 0)
        return;
    if (m_waited < step.framesBefore) {
        ++m_waited;
        return;
    }
    // The step is counted done before it acts, so a missing control ends it with an error instead
    // of retrying it every frame.
    m_waited = 0;
    ++m_next;
    if (!step.text.empty()) {
        PlatformInjectText(step.text.c_str());
        return;
    }
    if (!step.control.empty()) {
        const GuiControl* control = g_gui.currentScreen->FindControl(step.control.c_str());
        if (!control) {
            m_error = "no control " + step.control + " on " + step.screen;
            return;
        }
        RECT rect = {};
        control->GetRect(&rect);
        // With down 0.25 and a control from top 100 to bottom 120, the click lands at y = 100 + 20
        // * 0.25 = 105.
        const int y = rect.top + static_cast<int>(static_cast<float>(rect.bottom - rect.top) * step.down);
        PlatformInjectMouseMoveTo((rect.left + rect.right) / 2, y);
        PlatformInjectMouseButton(0, true);
        PlatformInjectMouseButton(0, false);
        return;
    }
    for (int key : step.keys) {
        PlatformInjectKey(key, true);
        PlatformInjectKey(key, false);
    }
}

}  // namespace gui_test
