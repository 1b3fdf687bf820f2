/*
 * Turns the player's command keys into actions each frame, reading key releases from the input
 * tables. CommandMenuKeysUpdate opens the closed menu when CommandMenuOpensThisFrame holds. On
 * opening it records in g_commandMenuCalls what lay under the cursor and which soldier the menu is
 * about. On later frames it moves the highlighted line and acts on a choice through the command
 * menu's operations. QuickKeysUpdate ends mission timers, or under a chat game mode prints the
 * account's chat texts. CodedMessageKeysUpdate starts code countdowns unless the game mode has no
 * AI soldiers.
 */
#include "game/player/command_keys.h"

#include <cstdint>
#include <string>

#include "actors/actor.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "core/mission_timers.h"
#include "core/plugins/plugin_api.h"
#include "core/plugins/plugin_host.h"
#include "core/strings/text_case.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/campaign_chronology.h"
#include "game/mission/code_signal.h"
#include "game/player/command_menu.h"
#include "game/player/cursor_pick.h"
#include "game/mission/game_flow.h"
#include "game/game_state.h"
#include "game/player/object_use.h"
#include "game/player/player_control_state.h"
#include "game/player/player_weapon.h"
#include "game/view/player_view.h"
#include "render/draw2d/hud_input.h"

CommandMenuCalls g_commandMenuCalls;

namespace {

bool Held(u8_t action)
{
    return g_input.actionDown[action] == INPUT_STATE_DOWN;
}

bool Released(u8_t action)
{
    return g_input.actionReleased[action] == INPUT_STATE_DOWN;
}

// The raw key of the number key d (0 .. 9).
u8_t NumberKey(s32_t d)
{
    // Keys 1 to 9 have consecutive codes from kKeyCodeOne, and 0 has its own code. For example, d
    // = 3 gives kKeyCodeOne + 2, and d = 0 gives kKeyCodeZero.
    return d == 0 ? kKeyCodeZero : static_cast<u8_t>(kKeyCodeOne + d - 1);
}

s32_t EntryCount()
{
    const CommandMenuEntries* entries = g_hudInput.commandMenu.entries;
    // With no entry list the count is 0, so only the back line (0) and the closing line (1) exist.
    return entries ? static_cast<s32_t>(entries->size()) : 0;
}

// Opens the menu at its root for what lies under the cursor: a living soldier other than the player
// becomes its target; otherwise the menu lists the friendly soldiers.
void StartMenu()
{
    CommandMenuCalls& calls = g_commandMenuCalls;
    ++calls.starts;
    calls.startedFor = GamePickObjectAtCursor();
    calls.target = nullptr;
    DynamicObject* object = ObjectUseBoundObject(calls.startedFor);
    // Only a living actor other than the player becomes the target; anything else under the cursor
    // leaves the target null.
    if (object && object != g_frameView.player && object->GetTypeId() == OBJECT_TYPE_ACTOR &&
        static_cast<const Actor*>(object)->GetHealth() > 0.0f)
        calls.target = object;
    g_hudInput.commandMenu.selection = 0;
    CommandMenuResetDynamic();
    // Falls back to the squad list when there is no target or when opening on it fails.
    if (!calls.target || !CommandMenuOpenOn(calls.startedFor))
        CommandMenuOpenSquad();
}

void CloseMenu()
{
    CommandMenuCalls& calls = g_commandMenuCalls;
    if (calls.target) {
        calls.target->pickedHighlight = 0;
        calls.target->markedHighlight = 0;
    }
    CommandMenuClose();
    g_hudInput.commandMenu.selection = 0;
}

// A chat key's text and whether it also goes to the plug-ins.
struct ChatKey {
    ConsoleVar* text;
    bool global;
};

}  // namespace

bool GameMissionIsTutorialType()
{
    return SinglePlayerMode() == 1 || CompareNoCase(GameCurrentMapName().Text(), "tutorial") == 0;
}

bool CommandMenuOpensThisFrame()
{
    // The same test decides opening both here and inside CommandMenuKeysUpdate, so both agree
    // within a frame.
    return !g_hudInput.flags.commandMenuOpen && Released(ACTION_CMD_MENU_SEL) && !g_playerControl.objectInUse;
}

void CommandMenuKeysUpdate()
{
    HudFlags& flags = g_hudInput.flags;
    CommandMenuState& menu = g_hudInput.commandMenu;
    // The number keys held while the menu is up are its own until let go, whatever closes it.
    PlayerSlotKeysForMenu(flags.commandMenuOpen || CommandMenuOpensThisFrame());
    if (!flags.commandMenuOpen) {
        // The opening frame returns before reading the keys, so the release that opened the menu
        // does not also choose a line.
        if (CommandMenuOpensThisFrame()) {
            flags.commandMenuOpen = 1;
            StartMenu();
        }
        return;
    }

    const s32_t n = EntryCount();
    bool chosen = Released(ACTION_CMD_MENU_SEL);
    for (s32_t d = 0; d <= 9; ++d) {
        const u8_t key = NumberKey(d);
        // A number key picks its line only up to n + 1. For example, with n = 3 keys 0 to 4 work:
        // 0 goes back, 1 to 3 choose an entry, and 4 closes. The key's state is cleared so that it
        // is not read again, and the lowest number held wins.
        if (g_input.keyStates[key] == INPUT_STATE_DOWN && d <= n + 1) {
            menu.selection = d;
            g_input.keyStates[key] = 0;
            chosen = true;
            break;
        }
    }
    // These checks are made on every frame the key is held, so the highlight moves one line per
    // frame within 0 .. n + 1.
    if (Held(ACTION_ZOOMOUT) && menu.selection > 0)
        --menu.selection;
    if (Held(ACTION_ZOOMIN) && menu.selection < n + 1)
        ++menu.selection;
    if (!chosen)
        return;
    if (menu.selection == 0) {
        ++g_commandMenuCalls.parentSteps;
        CommandMenuBack();
    } else if (menu.selection == n + 1) {
        CloseMenu();
    } else {
        ++g_commandMenuCalls.childSelections;
        g_commandMenuCalls.lastChild = menu.selection - 1;
        menu.selection = 0;
        CommandMenuSelect(g_commandMenuCalls.lastChild);
    }
}

void QuickKeysUpdate()
{
    const GameMod* mod = g_frameView.currentGameMod;
    if (!mod || !mod->chatFlag) {
        // The accept keys of the first three groups end mission timers 0 to 8.
        for (s32_t i = 0; i < 9; ++i) {
            if (Released(static_cast<u8_t>(ACTION_ACCEPT_CMD_G0_0 + i)))
                RemoveTimer(i);
        }
        return;
    }
    // Keys 0 to 4 send the global texts and keys 5 to 9 the team texts. Only the global texts
    // reach the plug-ins.
    const ChatKey keys[10] = {
        {&as_globalmsg1, true}, {&as_globalmsg2, true}, {&as_globalmsg3, true}, {&as_globalmsg4, true},
        {&as_globalmsg5, true}, {&as_teammsg1, false},  {&as_teammsg2, false},  {&as_teammsg3, false},
        {&as_teammsg4, false},  {&as_teammsg5, false},
    };
    for (s32_t i = 0; i < 10; ++i) {
        if (!Released(static_cast<u8_t>(ACTION_ACCEPT_CMD_G0_0 + i)))
            continue;
        // The plug-ins get a pointer into this local string, which lives until the end of the
        // iteration.
        const std::string line = std::string(keys[i].text->String()) + "\n";
        ConPrint(4, "%s", line.c_str());
        if (keys[i].global)
            g_pluginHost.Broadcast(HookMessageLine, reinterpret_cast<std::uintptr_t>(line.c_str()));
    }
}

void CodedMessageKeysUpdate()
{
    const GameMod* mod = g_frameView.currentGameMod;
    // A game mode without AI soldiers turns the keys off; with no game mode at all they run.
    if (mod && !mod->aiSoldiers)
        return;
    CodedMessageKeysStep();
}

void CodedMessageKeysStep()
{
    static constexpr u8_t kNow[3] = {ACTION_CODERED, ACTION_CODEGREEN, ACTION_CODEBLUE};
    static constexpr u8_t kCountdown[3] = {ACTION_CODERED5, ACTION_CODEGREEN5, ACTION_CODEBLUE5};
    for (s32_t colour = CODE_SIGNAL_RED; colour <= CODE_SIGNAL_BLUE; ++colour) {
        // Each colour has a key that sends at once and a key that counts down, and both may fire
        // in the same frame.
        if (Released(kNow[colour]))
            GameCodeCountdown(colour, false);
        if (Released(kCountdown[colour]))
            GameCodeCountdown(colour, true);
    }
}
