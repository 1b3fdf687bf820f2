/*
 * Fills the front end's timed message layers. Each show function first checks that its layer's
 * screen is loaded, may play a message sound, and stamps the layer's slot with the current tick
 * and the duration. The subtitle path also keeps the last two lines in g_gui and mirrors them in
 * the "subtitles" list box. Gui_AddRecord with a duration only arms the record through a due flag,
 * a stamp and a duration. GuiClearPlayMessages empties the lines, hides the slots and disarms that
 * record.
 */
#include "gui/screens/gui_in_game.h"

#include <cstdio>
#include <cstring>

#include "core/strings/engine_string.h"
#include "core/sound/sound.h"
#include "core/sound/sound_sets.h"
#include "core/core_cvars.h"
#include "game/game_cvars.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/screens/gui.h"
#include "gui/lists/gui_list_box.h"
#include "gui/texts/gui_locale.h"
#include "gui/screens/mission_screen_lines.h"
#include "platform/win32.h"

namespace {

void Show(GuiMessageSlot& slot, u32_t durationMs)
{
    slot.shown = 1;
    slot.start = GetTickCount();
    slot.duration = durationMs;
}

// A script's duration; a negative one shows nothing rather than for about 50 days.
u32_t Duration(const s32_t* durationMs)
{
    // A zero, negative or absent duration gives 0, so -5 shows nothing.
    return durationMs && *durationMs > 0 ? static_cast<u32_t>(*durationMs) : 0;
}

void PlayMessageSound(const char* name)
{
    // An empty name plays nothing, rather than looking up an empty sound name.
    if (!name || !*name)
        return;
    if (SoundInstance* sound = FindMessageSound(EngineString(name)))
        sound->Play(false, false);
}

}  // namespace

void GuiShowSubtitle(const char* sender, const char* textKey, u32_t durationMs)
{
    GuiScreen* layer = GuiFindLoadedScreen("LAYER10");
    GuiControl* control = layer ? layer->FindControl("subtitles") : nullptr;
    if (!control)
        return;
    const char* key = textKey ? textKey : "";
    EngineString text;
    GuiLocalize(EngineString(key), &text);
    char line[1024];
    // snprintf cuts a line longer than 1023 characters.
    if (sender)
        std::snprintf(line, sizeof line, "%s:  %s", sender, text.Text());
    else
        std::snprintf(line, sizeof line, "global:  %s", text.Text());
    // The oldest line leaves when the layer holds its two already.
    if (g_gui.subtitleLineCount == GUI_SUBTITLE_LINES) {
        // With two lines held, the second moves into first place and the new line becomes the
        // second: A, B followed by C leaves B, C.
        g_gui.subtitleLines[0] = g_gui.subtitleLines[1];
        g_gui.subtitleLineCount = 1;
    }
    g_gui.subtitleLines[g_gui.subtitleLineCount++].Assign(line);
    if (auto* list = dynamic_cast<GuiListBox*>(control)) {
        // The list keeps the same rule: at two items, the oldest is removed before the new line is
        // added.
        if (list->ItemCount() >= GUI_SUBTITLE_LINES)
            list->RemoveItem(0);
        list->AddString(line);
    }
    g_gui.subtitleSpeaker.Assign(sender ? sender : "");
    g_gui.subtitleKey.Assign(key);
    ++g_gui.subtitleCount;
    // The voice is the key's part after its last dot, so "radio.hello" plays "hello"; a key
    // without a dot is used whole.
    const char* dot = std::strrchr(key, '.');
    PlayMessageSound(dot ? dot + 1 : key);
    Show(g_gui.subtitleSlot, durationMs);
}

void GuiShowCaption(const char* name, u32_t durationMs)
{
    if (!GuiFindLoadedScreen("layer11"))
        return;
    char sound[256];
    std::snprintf(sound, sizeof sound, "_gm_%s", name ? name : "");
    // A name of "map_01" gives "_gm_map". A name without "_" is cut at the "_" after "gm", leaving
    // "_gm".
    if (char* cut = std::strrchr(sound, '_'))
        *cut = '\0';
    if (SoundInstance* voice = FindMessageSound(EngineString(sound))) {
        voice->Play(false, false);
        // The caption sound is recorded only when the voice exists.
        g_gui.captionSound.Assign(sound);
    }
    Show(g_gui.captionSlot, durationMs);
}

void GuiShowCaption(u32_t durationMs)
{
    GuiShowCaption(dsmap.String(), durationMs);
}

void GuiShowRecord(u32_t durationMs)
{
    if (!GuiFindLoadedScreen("layer12"))
        return;
    PlayMessageSound(gs_records.String());
    Show(g_gui.recordSlot, durationMs);
}

void GuiShowResponse(u32_t durationMs)
{
    if (!GuiFindLoadedScreen("layer13"))
        return;
    PlayMessageSound(gs_response.String());
    Show(g_gui.responseSlot, durationMs);
}

void GuiClearPlayMessages()
{
    if (GuiListBox* list = GuiFindLoadedList("LAYER10", "subtitles"))
        GuiEmptyList(*list);
    for (EngineString& line : g_gui.subtitleLines)
        line.Assign("");
    g_gui.subtitleLineCount = 0;
    g_gui.subtitleSlot.shown = 0;
    g_gui.recordSlot.shown = 0;
    g_gui.responseSlot.shown = 0;
    // Clearing the due flag drops a record armed for later, so the game frame never shows it.
    g_gui.recordDue = 0;
}

void Gui_AddRecord(const s32_t* durationMs)
{
    if (!durationMs) {
        GuiShowRecord(GUI_DEFAULT_LINE_TIME);
        return;
    }
    // Arming shows nothing here; only the due flag, the stamp and the duration are set, and a
    // non-positive duration becomes 0.
    g_gui.recordDue = 1;
    g_gui.recordStamp = GetTickCount();
    g_gui.recordDuration = Duration(durationMs);
}

void Gui_AddResponse(const s32_t* durationMs)
{
    GuiShowResponse(durationMs ? Duration(durationMs) : GUI_DEFAULT_LINE_TIME);
}
