#include "game/mission/loading_screen.h"

#include "core/console/console.h"
#include "core/core_cvars.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "core/winos.h"
#include "game/game_cvars.h"
#include "gui/screens/gui.h"
#include "render/device/frame.h"

namespace {

GuiScreen* g_loadingScreen = nullptr;

// One frame with the screen over the whole view; a frame that cannot begin draws nothing.
void DrawScreenFrame(GuiScreen* screen)
{
    if (RenderBeginFrame() != 0)
        return;
    if (screen)
        screen->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    RenderEndFrame(true);
}

bool AnyKeyOrButtonDown()
{
    for (u8_t state : g_input.keyStates) {
        if (state)
            return true;
    }
    for (int button = 0; button < MOUSE_STATE_COUNT; ++button) {
        if (g_input.mouseStates[button])
            return true;
    }
    return false;
}

}  // namespace

void GameDrawLoadingProgress(const char* text, GuiScreen* screen, int percent)
{
    if (g_program.editorMode)
        return;
    const bool begun = RenderBeginFrame() == 0;
    gs_maploadprogress.SetString(text);
    gi_maploadprogress.SetInt(percent);
    if (begun) {
        if (screen)
            screen->Draw(0.0f, 0.0f, 1.0f, 1.0f);
        RenderEndFrame(true);
    }
    g_loadingScreen = screen;
}

void GameDrawLoadingMessage(const char* text)
{
    if (g_program.editorMode)
        return;
    const bool begun = RenderBeginFrame() == 0;
    gs_maploadprogress.SetString(text);
    if (begun) {
        if (g_loadingScreen)
            g_loadingScreen->Draw(0.0f, 0.0f, 1.0f, 1.0f);
        RenderEndFrame(true);
    }
}

void GameWaitForAnyKey(GuiScreen* screen)
{
    bool firstPoll = true;
    for (;;) {
        const float yaw = g_frameView.yaw, pitch = g_frameView.pitch;
        InputUpdate();
        g_frameView.yaw = yaw;
        g_frameView.pitch = pitch;
        // The first poll reads the keys pressed while the mission loaded. One still held down answers
        // at once; one already let go again does not: the player answers the question himself, and a
        // key he tapped during the load is not taken for his answer.
        if (firstPoll) {
            InputForgetLetGoPresses();
            firstPoll = false;
        }
        DrawScreenFrame(screen);
        if (AnyKeyOrButtonDown())
            break;
    }
    // The key that answered and every key pressed while the mission loaded stay on the loading screen:
    // their states, a release still held for a poll, and their window messages, which a screen opened
    // in the mission (its title, the in-game menu) would otherwise take as fresh presses.
    InputForgetPresses();
}

GuiScreen* GameLoadingScreen()
{
    return g_loadingScreen;
}

void GameForgetLoadingScreen()
{
    g_loadingScreen = nullptr;
}

void GameDrawLoadingScreenAndConsole()
{
    if (RenderBeginFrame() != 0)
        return;
    // Looked up afresh: the GUI may have freed the remembered screen since the load drew it.
    if (g_loadingScreen) {
        if (GuiScreen* screen = GuiFindLoadedScreen("LOADSCREEN"))
            screen->Draw(0.0f, 0.0f, 1.0f, 1.0f);
    }
    ConDraw();
    RenderEndFrame(true);
}
