/*
 * Shows a tooltip that types its text out one character at a time. Each new character starts with
 * a glow that fades, an optional looping typing sound plays, and a caret blinks at the end.
 * SetText starts a new text unless a locked text is still within its lock time. Unlock marks the
 * text released, after which Draw fades the opacity to zero and then clears the text. Draw runs
 * once per frame and advances the typing, the lock expiry, the fades and the sound, then uses
 * DrawCharacters for a plain pass and a glow pass.
 */
#include "gui/controls/gui_tooltip.h"

#include <cstring>

#include "core/sound/sound_sets.h"
#include "core/strings/text_case.h"
#include "gui/screens/gui.h"
#include "gui/controls/gui_primitives.h"
#include "gui/screens/gui_scale.h"
#include "render/draw2d/bitmap_font.h"
#include "render/draw2d/primitives_2d.h"
#include "render/device/state_cache.h"
#include "render/draw2d/text_draw.h"

namespace {

// One more character is shown when more than this many milliseconds have passed since the last
// one. This is checked once per Draw, so at most one character appears per frame.
constexpr u32_t kTypingStepMs = 20;
constexpr float kFadePerSecond = 3.0f;
// The caret is shown while this bit of the tick count is set, giving alternating 256 ms on and off
// phases.
constexpr u32_t kCaretBlinkBit = 0x100;

// Replaces the alpha byte. Alpha is clamped to 0..1 and then truncated, so 0.5 gives 127.
u32_t WithAlpha(u32_t colour, float alpha)
{
    if (alpha < 0.0f)
        alpha = 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    return (static_cast<u32_t>(alpha * 255.0f) << 24) | (colour & 0x00FFFFFFu);
}

float FadeDown(float value, float step)
{
    value -= step;
    return value < 0.0f ? 0.0f : value;
}

}  // namespace

void GuiToolTip::SetText(const char* newText, bool lock)
{
    if (!newText)
        return;
    const u32_t now = GetTickCount();
    // A locked text blocks new ones for the lock time unless it has been released. Unsigned
    // subtraction keeps the elapsed-time test correct when the tick count wraps around.
    if (locked && now - setTime < GUI_TOOLTIP_LOCK_MS && !released)
        return;
    released = false;
    const std::size_t length = std::strlen(newText);
    // Texts too long for the buffer are dropped, as are texts equal to the current one ignoring
    // case, so hovering again does not restart the typing. Every stored text is therefore shorter
    // than GUI_TOOLTIP_TEXT_SIZE.
    if (length >= GUI_TOOLTIP_TEXT_SIZE || CompareNoCase(newText, text) == 0)
        return;
    std::memcpy(text, newText, length + 1);
    shown = 0;
    setTime = now;
    lastCharTime = now;
    locked = lock;
    // Every new character starts fully glowing.
    for (std::size_t i = 0; i < length; ++i)
        glow[i] = 1.0f;
}

void GuiToolTip::Unlock(bool force)
{
    // A locked tooltip is released only with force. Release starts the fade in Draw.
    if (locked && !force)
        return;
    released = true;
}

void GuiToolTip::StopSound()
{
    if (typingSound)
        typingSound->Stop();
    soundPlaying = false;
}

void GuiToolTip::GetRect(s32_t* left, s32_t* top, s32_t* right, s32_t* bottom) const
{
    if (!left || !top || !right || !bottom)
        return;
    const float w = static_cast<float>(GuiScreenWidth());
    const float h = static_cast<float>(GuiScreenHeight());
    *left = static_cast<s32_t>(w * rect[0]);
    *top = static_cast<s32_t>(h * rect[1]);
    *right = static_cast<s32_t>((rect[0] + rect[2]) * w);
    *bottom = static_cast<s32_t>((rect[1] + rect[3]) * h);
}

void GuiToolTip::DrawCharacters(bool glowLayer, s32_t* endX, s32_t* endY) const
{
    s32_t left, top, right, bottom;
    GetRect(&left, &top, &right, &bottom);
    const float scale = GuiScaleToScreen(fontSize);
    const float lineHeight = static_cast<float>(font->GetCharHeight()) * scale;
    // Alignment 1 starts at the centre, 2 at the right edge, and any other value at the left. The
    // first line starts one line above the vertical centre, adjusted by the font base.
    const s32_t lineStart = alignment == 1 ? (left + right) / 2 : alignment == 2 ? right : left;
    float x = static_cast<float>(lineStart);
    float y = static_cast<float>(top + bottom) * 0.5f - lineHeight * 0.5f - lineHeight +
              static_cast<float>(font->GetBase()) * scale;
    const std::size_t length = std::strlen(text);
    for (u32_t i = 0; i < shown && i < length; ++i) {
        const u8_t character = static_cast<u8_t>(text[i]);
        const u32_t colour = glowLayer ? WithAlpha(textColour, glow[i]) : WithAlpha(textColour, currentOpacity);
        DrawFontGlyph(font, glowLayer, static_cast<s32_t>(x), static_cast<s32_t>(y), scale, character, colour);
        int width = 0, advance = 0;
        font->GetGlyphMetrics(character, &width, &advance);
        x += static_cast<float>(advance) * scale;
        if (character != ' ')
            continue;
        // The word after the blank goes on a new line when it would end beyond the box.
        char word[GUI_TOOLTIP_TEXT_SIZE];
        std::size_t wordLength = 0;
        for (std::size_t j = i + 1; j < length && text[j] != ' '; ++j)
            word[wordLength++] = text[j];
        word[wordLength] = '\0';
        // After each blank, the next word is measured, and the pen wraps when that word would end
        // past the right edge. The final pen position is where the caret goes.
        if (x + static_cast<float>(font->GetTextWidth(word)) * scale > static_cast<float>(right)) {
            x = static_cast<float>(lineStart);
            y += lineHeight;
        }
    }
    *endX = static_cast<s32_t>(x);
    *endY = static_cast<s32_t>(y);
}

void GuiToolTip::Draw()
{
    const u32_t now = GetTickCount();
    GuiAlphaBlendStates();
    RenderSetTexture(0, background);

    const u32_t length = static_cast<u32_t>(std::strlen(text));
    if (typingSound) {
        // The sound starts once typing has begun and stops when the last character shows.
        // soundPlaying prevents a restart on every frame.
        if (shown < length && !soundPlaying && shown > 0) {
            typingSound->Play(true, false);
            soundPlaying = true;
        } else if (shown >= length && soundPlaying) {
            typingSound->Stop();
            soundPlaying = false;
        }
    }
    // The lock lapses after the lock time even without Unlock.
    if (now - setTime > GUI_TOOLTIP_LOCK_MS)
        locked = false;
    const float frameStep = kFadePerSecond * g_gui.frameTime;
    // While released, opacity falls by three times the frame time on each frame. Otherwise it
    // jumps to the configured opacity.
    if (released) {
        currentOpacity = FadeDown(currentOpacity, frameStep);
    } else {
        currentOpacity = opacity;
        if (now - lastCharTime > kTypingStepMs) {
            if (shown < length)
                ++shown;
            lastCharTime = now;
        }
    }
    // Glow fades only for the characters already shown, at the same rate as the opacity.
    for (u32_t i = 0; i < shown && i < GUI_TOOLTIP_TEXT_SIZE; ++i)
        glow[i] = FadeDown(glow[i], frameStep);

    // Without a background image there is no panel: a white one would hide the text. Nor is there one
    // without a text: entering a screen clears its box, and an empty panel would stand there until a
    // tooltip came.
    if (background && text[0] != '\0') {
        s32_t left, top, right, bottom;
        GetRect(&left, &top, &right, &bottom);
        const u32_t panel = WithAlpha(0xFFFFFFFFu, currentOpacity);
        Draw2DQuadEx(left, right, top, bottom, panel, panel, panel, panel, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    // Once fully faded the text is cleared, so neither the panel nor any text draws from the next
    // frame on.
    if (released && currentOpacity <= 0.0f) {
        text[0] = '\0';
        shown = 0;
        return;
    }
    // A box without a font has nothing to write its text with.
    if (!font)
        return;
    s32_t endX = 0, endY = 0;
    DrawCharacters(false, &endX, &endY);
    // The glow pass is drawn second, on top of the plain pass. Both passes lay out the same
    // characters, so they produce the same end point for the caret.
    DrawCharacters(true, &endX, &endY);
    // The caret appears only after the first character and follows the blink bit of the tick
    // count.
    if (shown > 0 && (now & kCaretBlinkBit))
        DrawFontGlyph(font, false, endX, endY, GuiScaleToScreen(fontSize), font->GetCursorChar(),
                      WithAlpha(textColour, currentOpacity));
}
