/*
 * Shows a block of text inside a box sized as fractions of the screen, either word-wrapped with
 * line-by-line scrolling or as centred lines that rise through the box at a fixed pixel rate.
 * SetSourceText copies the text in. Each Draw then picks the display text, which is either the
 * source itself or a localized copy of a live value, and passes the pixel box to Layout or
 * RollingDraw. Layout draws and counts lines, and the lineCount and scrollable values it leaves
 * behind gate OnScrollUp and OnScrollDown. VisibleRange runs Layout again without drawing, using
 * the offsets and scales saved by the last Draw.
 */
#include "gui/controls/gui_text_box.h"

#include <cmath>
#include <cstring>

#include "core/console/console_var.h"
#include "gui/controls/gui_controls.h"
#include "gui/texts/def_script_codes.h"
#include "gui/screens/gui.h"
#include "gui/screens/gui_live_values.h"
#include "gui/texts/gui_locale.h"
#include "gui/screens/gui_scale.h"
#include "gui/controls/gui_text.h"
#include "gui/controls/gui_tooltip.h"
#include "render/draw2d/bitmap_font.h"
#include "render/device/render_context.h"
#include "render/device/state_cache.h"
#include "render/draw2d/text_draw.h"

namespace {

// Size of the zero-filled stack buffer that a live value is read into on each Draw.
constexpr u32_t kLiveTextSize = 1024;
// Upward speed of the rolling text, multiplied by the frame time on each RollingDraw.
constexpr float kRollingPixelsPerSecond = 30.0f;

// Turns on alpha blending, with the texture alpha modulated by the texture factor's alpha. OR-ing
// in 0x00FFFFFF keeps the factor's colour channels white, so only the alpha byte of the given
// colour reaches the text. Example: colour 0x80FF0000 gives factor 0x80FFFFFF.
void TextStates(u32_t colour)
{
    RenderSetState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderSetState(D3DRS_ALPHABLENDENABLE, TRUE);
    RenderSetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderSetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderSetColorOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    RenderSetAlphaOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    RenderSetState(D3DRS_TEXTUREFACTOR, colour | 0x00FFFFFFu);
}

}  // namespace

GuiTextBox::~GuiTextBox()
{
    // The display text goes through FreeDisplay because it may alias m_source, and deleting it
    // directly could free the same buffer twice.
    FreeDisplay();
    delete[] m_rolling;
    delete[] m_source;
    delete[] m_form;
    delete[] m_tooltip;
}

void GuiTextBox::FreeDisplay()
{
    // m_display either aliases m_source or owns a separate localized buffer, and only the separate
    // buffer is deleted. m_display is left null, so the next Draw chooses a display text again.
    if (m_display != m_source)
        delete[] m_display;
    m_display = nullptr;
}

void GuiTextBox::SetSourceText(const char* text)
{
    // Replacing the source invalidates both derived texts. The display may alias the old source,
    // and the rolling copy is rebuilt from the display by the next RollingDraw.
    FreeDisplay();
    delete[] m_source;
    m_source = GuiCopyText(text);
    delete[] m_rolling;
    m_rolling = nullptr;
}

void GuiTextBox::SetFormText(const char* text)
{
    delete[] m_form;
    m_form = GuiCopyText(text);
}

void GuiTextBox::SetForm(const char*, const char*, const char* text)
{
    // Only the third argument is used, and a null text leaves the current source in place.
    if (text)
        SetSourceText(text);
}

void GuiTextBox::SetTooltip(char* text)
{
    // Takes ownership of the buffer. It is released with delete[] here and in the destructor, so
    // it must come from new[].
    delete[] m_tooltip;
    m_tooltip = text;
}

// Clicks and focus changes have no effect on a text box.
void GuiTextBox::OnRightClick(s32_t, s32_t) {}
void GuiTextBox::OnClick(s32_t, s32_t) {}
void GuiTextBox::SetFocus(bool) {}

void GuiTextBox::OnMouse(u32_t, s32_t, s32_t, s32_t, s32_t)
{
    // Any mouse event over the box shows its tooltip.
    GuiHoverTooltip(m_tooltip);
}

GuiTextBox::Box GuiTextBox::PixelBox(float offsetX, float offsetY, float scaleX, float scaleY) const
{
    // x, y, width and height are fractions of the screen. The scale multiplies position and size,
    // and the offset shifts by a further fraction. Example: on an 800-wide screen, x 0.25, width
    // 0.5, scale 1 and offset 0 give left 200 and right 600, with the casts truncating.
    const float w = static_cast<float>(GuiScreenWidth());
    const float h = static_cast<float>(GuiScreenHeight());
    Box box;
    box.left = static_cast<s32_t>(x * w * scaleX + offsetX * w);
    box.right = static_cast<s32_t>((x + width) * w * scaleX + offsetX * w);
    box.top = static_cast<s32_t>(y * h * scaleY + offsetY * h);
    box.bottom = static_cast<s32_t>((y + height) * h * scaleY + offsetY * h);
    return box;
}

void GuiTextBox::GetRect(RECT* rect) const
{
    if (!rect)
        return;
    const Box box = PixelBox(0.0f, 0.0f, 1.0f, 1.0f);
    rect->left = box.left;
    rect->top = box.top;
    // A zero or inverted width or height is widened to one pixel, so the rectangle is never empty.
    // A null rect is ignored.
    rect->right = box.right > box.left ? box.right : box.left + 1;
    rect->bottom = box.bottom > box.top ? box.bottom : box.top + 1;
}

s32_t GuiTextBox::LineHeight() const
{
    if (!font)
        return 0;
    // Pixel height of one text line at the box's text size. It is zero without a font, which also
    // makes every scroll step zero.
    return static_cast<s32_t>(static_cast<float>(font->GetCharHeight()) * GuiScaleToScreen(textSize));
}

void GuiTextBox::OnActivate(GuiScreen*)
{
    scrollOffset = 0;
    lineCount = 0;
    // Puts the roll one box height below the box top, so the text starts just out of view and
    // rises in. Example: screen height 600 and height 0.5 give rollingPosition -300.
    rollingPosition = -static_cast<float>(static_cast<s32_t>(static_cast<float>(GuiScreenHeight()) * height));
}

void GuiTextBox::OnScrollDown()
{
    if (!scrollable || lineCount <= 0)
        return;
    const s32_t h = LineHeight();
    const Box box = PixelBox(0.0f, 0.0f, 1.0f, 1.0f);
    // scrollOffset is zero or negative and moves the text up. Scrolling continues while the text
    // below the offset still passes the box bottom. Example: 10 lines of 20 pixels with a gap of 2
    // make 220 pixels; in a 100-pixel box the offset stops at -120. lineCount comes from the last
    // Layout.
    if (scrollOffset + (h + GuiScaleByHeight(2)) * lineCount > box.bottom - box.top)
        scrollOffset -= h;
}

void GuiTextBox::OnScrollUp()
{
    if (!scrollable || lineCount <= 0)
        return;
    scrollOffset += LineHeight();
    // Clamps at zero, the first line of the text.
    if (scrollOffset > 0)
        scrollOffset = 0;
}

void GuiTextBox::OnIncrement()
{
    // Increment scrolls toward the start of the text and decrement toward the end.
    OnScrollUp();
}

void GuiTextBox::OnDecrement()
{
    OnScrollDown();
}

void GuiTextBox::Draw(float offsetX, float offsetY, float scaleX, float scaleY)
{
    // A live-value source is read and localized again on every frame into a new owned buffer.
    // Otherwise the display aliases the source, and it is reset only if it pointed somewhere else.
    if (GuiIsLiveValue(m_source)) {
        FreeDisplay();
        char value[kLiveTextSize] = {};
        GuiGetLiveValue(m_source, value, sizeof value);
        m_display = GuiLocalizeQuoted(value);
    } else if (m_display != m_source) {
        FreeDisplay();
        m_display = m_source;
    }
    // With no text or no font nothing is drawn, and the saved offsets and scales keep their old
    // values.
    if (!m_display || !font)
        return;
    // Saved so that VisibleRange can lay the text out again in the same box outside of drawing.
    m_lastOffsetX = offsetX;
    m_lastOffsetY = offsetY;
    m_lastScaleX = scaleX;
    m_lastScaleY = scaleY;
    TextStates(colour);
    const Box box = PixelBox(offsetX, offsetY, scaleX, scaleY);
    if (smoothScroll)
        RollingDraw(box);
    else
        Layout(box, scaleX, scaleY, true);
    // Resets the texture factor to opaque white so that later drawing is not tinted by the text's
    // alpha.
    RenderSetState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
}

void GuiTextBox::Layout(const Box& box, float scaleX, float scaleY, bool draw)
{
    // lineCount is reset first, so a box with no text or font reports zero lines.
    lineCount = 0;
    if (!m_display || !font)
        return;
    const float textScale = GuiScaleToScreen(textSize);
    const s32_t h = LineHeight();
    const s32_t gap = GuiScaleByHeight(2);
    // Distance between line tops: line height plus a gap of two scaled units, times scaleY.
    // lineHeight alone decides whether a line fits in the box.
    const float step = static_cast<float>(h + gap) * scaleY;
    const float lineHeight = static_cast<float>(h) * scaleY;
    const float blank = static_cast<float>(font->GetTextWidth(" ")) * textScale * scaleX;
    float penX = static_cast<float>(box.left);
    s32_t line = 0;
    bool lineUsed = false;
    u32_t wordColour = colour;
    m_word.clear();

    // Starts a new line at the left edge. lineUsed marks whether anything has been placed on the
    // current line yet.
    auto newLine = [&]() {
        ++line;
        penX = static_cast<float>(box.left);
        lineUsed = false;
    };
    auto flush = [&]() {
        if (m_word.empty())
            return;
        // Measured as the drawing moves its pen (whole pixels a glyph): measured unrounded, a long word
        // took more room than it is drawn in, and the gap after it read as a second blank.
        const float wordWidth = static_cast<float>(MeasureFontText(font, textScale * scaleX, m_word.c_str()).penEnd);
        // A word moves to the next line only if something is already on this one. The first word
        // of a line stays even when it is wider than the box.
        if (lineUsed && penX + wordWidth > static_cast<float>(box.right))
            newLine();
        if (draw) {
            const float top = static_cast<float>(box.top + scrollOffset) + static_cast<float>(line) * step;
            if (top >= static_cast<float>(box.top) && top + lineHeight <= static_cast<float>(box.bottom)) {
                // Sets the factor to this word's alpha before drawing, since colour codes can
                // change it between words.
                RenderSetState(D3DRS_TEXTUREFACTOR, wordColour | 0x00FFFFFFu);
                DrawFontText(font, false, static_cast<int>(penX), static_cast<int>(top), textScale * scaleX,
                             m_word.c_str(), wordColour, 0);
            }
        }
        penX += wordWidth;
        lineUsed = true;
        m_word.clear();
    };
    // Blanks and tabs end a word and add one space width. A newline ends the line. Other bytes
    // below 32 are dropped. A word takes the current colour when its first character arrives.
    auto plain = [&](char c) {
        if (c == ' ' || c == '\t') {
            flush();
            penX += blank;
            lineUsed = true;
        } else if (c == '\n') {
            flush();
            newLine();
        } else if (static_cast<unsigned char>(c) >= 32) {
            if (m_word.empty())
                wordColour = colour;
            m_word.push_back(c);
        }
    };

    const char* text = m_display;
    for (std::size_t i = 0; text[i] != '\0';) {
        if (text[i] != '\\') {
            plain(text[i]);
            ++i;
            continue;
        }
        // A backslash starts an inline code. The code's full length is skipped whatever its kind,
        // so unknown codes disappear from the text.
        const DefInlineCode code = DefReadInlineCode(text + i);
        i += code.length;
        switch (code.kind) {
            case DEF_CODE_BREAK:
                flush();
                newLine();
                break;
            case DEF_CODE_TAB:
                flush();
                // Advances by the code's value in space widths. Example: value 4 with a 6-pixel
                // blank moves the pen 24 pixels.
                penX += blank * static_cast<float>(code.value);
                lineUsed = true;
                break;
            case DEF_CODE_COLOUR:
                // The part of a word before the code keeps the colour it began in.
                flush();
                colour = code.value;
                break;
            case DEF_CODE_VARIABLE:
                if (const ConsoleVar* variable = DefConsoleVarAt(code.value)) {
                    // The variable's text goes through plain, so it wraps and breaks like the rest
                    // of the text, but a backslash in it stays a literal character.
                    for (const char* v = variable->ValueToText(); *v; ++v)
                        plain(*v);
                }
                break;
            default:
                break;
        }
    }
    flush();
    // There is always at least one line, even for empty text.
    lineCount = line + 1;
    // Gaps are counted only between lines. Example: 3 lines of 20 pixels with a gap of 2 total 64
    // pixels, times scaleY.
    const float total = static_cast<float>((lineCount - 1) * gap + lineCount * h) * scaleY;
    scrollable = total > static_cast<float>(box.bottom - box.top);
}

void GuiTextBox::RollingDraw(const Box& box)
{
    // The rolling copy is built from the display text once and then kept until SetSourceText
    // clears it.
    if (!m_rolling)
        m_rolling = GuiLocalizeQuoted(m_display);
    if (!m_rolling)
        return;
    IDirect3DDevice8* device = g_render.device;
    D3DVIEWPORT8 saved = {};
    if (device) {
        device->GetViewport(&saved);
        D3DVIEWPORT8 clip = {};
        // The viewport clips the text to the box. Its origin is clamped at zero and its size at
        // one pixel, because the DWORD fields cannot take negative values.
        clip.X = static_cast<DWORD>(box.left > 0 ? box.left : 0);
        clip.Y = static_cast<DWORD>(box.top > 0 ? box.top : 0);
        clip.Width = static_cast<DWORD>(box.right > box.left ? box.right - box.left : 1);
        clip.Height = static_cast<DWORD>(box.bottom > box.top ? box.bottom - box.top : 1);
        clip.MinZ = 0.0f;
        clip.MaxZ = 1.0f;
        device->SetViewport(&clip);
    }
    const float textScale = GuiScaleToScreen(textSize);
    const s32_t step = LineHeight() + GuiScaleByHeight(2);
    const s32_t middle = (box.left + box.right) / 2;
    // Each line's y is box.top plus line times step minus rise, so a growing rise moves every line
    // up.
    const s32_t rise = static_cast<s32_t>(rollingPosition);
    s32_t line = 0;
    u32_t lineColour = colour;
    m_word.clear();
    // Draws the gathered line at the box middle, then starts the next line in the current colour.
    // An empty line draws nothing but still takes a step.
    auto drawLine = [&]() {
        if (!m_word.empty()) {
            RenderSetState(D3DRS_TEXTUREFACTOR, lineColour | 0x00FFFFFFu);
            DrawFontText(font, false, middle, box.top + line * step - rise, textScale, m_word.c_str(), lineColour, 2);
        }
        m_word.clear();
        ++line;
        lineColour = colour;
    };
    const char* text = m_rolling;
    for (std::size_t i = 0; text[i] != '\0';) {
        // Lines end only at newlines and break codes; there is no wrapping, so a long line is cut
        // off by the viewport.
        if (text[i] == '\n') {
            drawLine();
            ++i;
            continue;
        }
        if (text[i] != '\\') {
            if (static_cast<unsigned char>(text[i]) >= 32) {
                if (m_word.empty())
                    lineColour = colour;
                m_word.push_back(text[i]);
            }
            ++i;
            continue;
        }
        const DefInlineCode code = DefReadInlineCode(text + i);
        i += code.length;
        if (code.kind == DEF_CODE_BREAK) {
            drawLine();
        } else if (code.kind == DEF_CODE_COLOUR) {
            colour = code.value;
            if (m_word.empty())
                lineColour = colour;
        } else if (code.kind == DEF_CODE_TAB) {
            // A tab code becomes that many spaces within the line.
            m_word.append(code.value, ' ');
        } else if (code.kind == DEF_CODE_VARIABLE) {
            if (const ConsoleVar* variable = DefConsoleVarAt(code.value))
                m_word += variable->ValueToText();
        }
    }
    drawLine();
    // Example: a frame time of 0.5 adds 15 pixels. Nothing here resets the position; OnActivate
    // does that.
    rollingPosition += g_gui.frameTime * kRollingPixelsPerSecond;
    if (device)
        device->SetViewport(&saved);
}

GuiTextRange GuiTextBox::VisibleRange()
{
    GuiTextRange range;
    // The range keeps its default value when there is no text or font, when the text has zero
    // height, or when all of it fits in the box.
    if (!m_display || !font)
        return range;
    const Box box = PixelBox(m_lastOffsetX, m_lastOffsetY, m_lastScaleX, m_lastScaleY);
    // Only drawing changes the colour for good.
    const u32_t kept = colour;
    Layout(box, m_lastScaleX, m_lastScaleY, false);
    colour = kept;
    const s32_t h = LineHeight();
    const float total = static_cast<float>((lineCount - 1) * GuiScaleByHeight(2) + lineCount * h);
    if (!(total > 0.0f))
        return range;
    // ratio is the visible fraction of the text. Example: a 100-pixel box and a total of 400 give
    // ratio 0.25, and with offset -150 the range runs from 0.375 to 0.625.
    const float ratio = static_cast<float>(box.bottom - box.top) / total;
    if (ratio >= 1.0f)
        return range;
    range.start = static_cast<float>(std::abs(scrollOffset)) / total;
    range.end = range.start + ratio;
    if (range.end > 1.0f)
        range.end = 1.0f;
    return range;
}
