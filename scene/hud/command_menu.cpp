/*
 * Draws the command menu as a column of numbered lines over a dark translucent backdrop, and marks
 * in the world the objects the menu points at. CommandMenuDraw measures every line first so that
 * the backdrop can be sized and drawn under all of them. It then tints the font with the given
 * colour and draws the lines through Column, passing each to the tracer set with
 * CommandMenuSetLineTracer. CommandMenuDrawIndicators marks the selected entry's target in green
 * and remembered targets in red.
 */
#include "scene/hud/command_menu.h"

#include <algorithm>
#include <cstdio>

#include "render/draw2d/bitmap_font.h"
#include "render/draw2d/hud_input.h"
#include "render/draw2d/primitives_2d.h"
#include "render/device/render_context.h"
#include "render/device/state_cache.h"
#include "render/draw2d/text_draw.h"
#include "scene/hud/hud_overlays.h"
#include "scene/passes/scene_passes.h"

namespace {

// Null means no tracer; when set, it receives each menu line's text, place and highlight before
// the line is drawn.
CommandMenuLineTracer g_tracer = nullptr;

struct Column {
    const Font* font;
    int x, y, lineHeight;
    float size;
    D3DCOLOR colour;
    s32_t extra;

    // Traces and draws at the current y, then steps y down one line height, so lines stack in call
    // order.
    void Line(const char* text, bool highlighted)
    {
        if (g_tracer)
            g_tracer({text, x, y, highlighted});
        DrawFontText(font, highlighted, x, y, size, text, colour, extra);
        y += lineHeight;
    }
};

// The dark, nearly opaque ground of the menu's lines (the radio replies' ground).
constexpr D3DCOLOR kGroundColour = 0xF0101410u;

// Blends by source alpha, takes colour and alpha from the diffuse only, disables stage 1 and
// unbinds the texture, so the quad shows as flat translucent kGroundColour.
void Ground(int left, int top, int right, int bottom)
{
    RenderSetState(D3DRS_ALPHABLENDENABLE, TRUE);
    RenderSetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderSetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderSetColorOp(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
    RenderSetAlphaOp(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
    RenderSetColorOp(1, D3DTOP_DISABLE, ~0u, ~0u);
    RenderSetAlphaOp(1, D3DTOP_DISABLE, ~0u, ~0u);
    RenderSetTexture(0, nullptr);
    Draw2DQuadEx(left, right, top, bottom, kGroundColour, kGroundColour, kGroundColour, kGroundColour, 0.0f, 0.0f, 1.0f,
                 1.0f);
}

}  // namespace

void CommandMenuSetLineTracer(CommandMenuLineTracer tracer)
{
    g_tracer = tracer;
}

void CommandMenuDraw(float x, float y, s32_t extra, const CommandMenuEntries* entries, s32_t selected, D3DCOLOR colour,
                     bool showTitle)
{
    const CommandMenuState& menu = g_hudInput.commandMenu;
    if (!entries || !menu.font)
        return;
    const float size = GuiScaleToScreen(menu.textSize);
    // x and y are fractions of the screen; for example, x = 0.1 on an 800-pixel-wide screen puts
    // the column at pixel 80.
    Column column = {menu.font,
                     static_cast<int>(static_cast<float>(g_render.screenWidth) * x),
                     static_cast<int>(static_cast<float>(g_render.screenHeight) * y),
                     static_cast<int>(static_cast<float>(menu.font->GetCharHeight()) * size),
                     size,
                     colour,
                     extra};
    char title[160];
    if (showTitle) {
        // Falls back to "Global" when no item is open or the item has no name.
        const char* name = menu.openItem && menu.openItem->name ? menu.openItem->name : "Global";
        std::snprintf(title, sizeof title, "- %s -", name);
    }
    char text[160];
    // The menu's ground first, under every line, so that the pale text reads over a white sky and a
    // dark land alike.
    s32_t lines = (showTitle ? 1 : 0) + 2;
    // The line count covers the optional title, the ".." and "x" lines and one line per entry, so
    // a title with 3 entries makes 6 lines.
    int widest = menu.font->GetTextWidth(showTitle ? title : "..");
    s32_t k = 0;
    for (const CommandMenuItem* entry : *entries) {
        ++k;
        ++lines;
        std::snprintf(text, sizeof text, "%d.  %s", k, entry && entry->name ? entry->name : "");
        widest = std::max(widest, menu.font->GetTextWidth(text));
    }
    // A quarter of the line height, at least 2 pixels: a line height of 20 gives 5.
    const int margin = std::max(2, column.lineHeight / 4);
    // Text widths are unscaled font units, so the widest is multiplied by size.
    Ground(column.x - margin, column.y - margin,
           column.x + static_cast<int>(static_cast<float>(widest) * size) + margin,
           column.y + lines * column.lineHeight + margin);

    RenderSetState(D3DRS_TEXTUREFACTOR, colour);
    RenderSetAlphaOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    RenderSetColorOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    if (showTitle)
        column.Line(title, false);
    // Selection numbering: 0 is "..", 1 to n are the entries and n + 1 is "x".
    column.Line("..", selected == 0);
    k = 0;
    for (const CommandMenuItem* entry : *entries) {
        ++k;
        std::snprintf(text, sizeof text, "%d.  %s", k, entry && entry->name ? entry->name : "");
        column.Line(text, selected == k);
    }
    column.Line("x", selected == k + 1);
    // Puts the factor back to white so later draws are not tinted.
    RenderSetState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
}

void CommandMenuDrawIndicators()
{
    const CommandMenuState& menu = g_hudInput.commandMenu;
    constexpr D3DCOLOR kHighlighted = 0xFF00FF00u;
    constexpr D3DCOLOR kRemembered = 0xFFFF0000u;
    HudReadViewport();
    // A selection from 1 to the entry count maps to the entry at selection - 1; any other value
    // marks nothing.
    if (g_hudInput.flags.commandMenuOpen && menu.entries && menu.selection >= 1 &&
        static_cast<std::size_t>(menu.selection) <= menu.entries->size()) {
        const CommandMenuItem* entry = (*menu.entries)[static_cast<std::size_t>(menu.selection) - 1];
        if (entry && entry->target)
            HudDrawObjectMarker(entry->target, kHighlighted);
    }
    const u8_t* flags = g_scenePassGame.indicatorFlags;
    if (flags[0] && flags[1] && menu.rememberedSecond && menu.rememberedSecond->target)
        HudDrawObjectMarker(menu.rememberedSecond->target, kRemembered);
    if (flags[2] && menu.rememberedThird && menu.rememberedThird->target)
        HudDrawObjectMarker(menu.rememberedThird->target, kRemembered);
}
