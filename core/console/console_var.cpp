#include "core/console/console_var.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/strings/finite_number.h"
#include "core/log.h"

namespace {

// Constant-initialised, so static variables of any file can register before main.
ConsoleVar* g_cvarHead = nullptr;  // registered last
ConsoleVar* g_cvarTail = nullptr;  // registered first

char g_valueText[128];

constexpr float kColourScale = 0.003921569f;  // 1/255: colour text is on a 0 to 255 scale

const char* SkipBlanks(const char* text)
{
    while (*text != '\0' && static_cast<unsigned char>(*text) <= 32)
        ++text;
    return text;
}

bool OnlyBlanksLeft(const char* text)
{
    return *SkipBlanks(text) == '\0';
}

// What a text gives a variable of its type. The one reader behind both SetFromText and
// CVarReadsWholeText, so that the value a script line sets and the verdict on that line cannot part.
struct Reading {
    ConsoleVar::Value value{};    // the new value of a number, boolean, vector or colour
    bool changes = true;          // false: the value stays as it was
    bool nonFinite = false;       // a number that is not finite was refused
    bool whole = true;            // the whole text (blanks around it allowed) was a value of the type
    const char* chars = nullptr;  // a string: the characters it takes, and how many
    u32_t length = 0;
};

// A decimal integer by atoi's rules, held to the 32-bit range instead of overflowing. Whole when a
// number in that range was read and only blanks follow it.
s32_t ReadInt(const char* text, bool& whole)
{
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    whole = end != start && errno == 0 && number >= INT_MIN && number <= INT_MAX && OnlyBlanksLeft(end);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<s32_t>(number);
}

// "true" at the very start sets, any other text is read as a number (so "false" gives 0), and an
// empty text toggles. Whole for the two words, a number, or nothing.
u8_t ReadBool(const char* text, u8_t current, bool& whole)
{
    const char* word = SkipBlanks(text);
    if (*word == '\0') {
        whole = true;
        return current ? 0 : 1;
    }
    if (std::strncmp(word, "true", 4) == 0) {
        whole = OnlyBlanksLeft(word + 4);
        return 1;
    }
    const u8_t number = ReadInt(word, whole) != 0 ? 1 : 0;
    if (std::strncmp(word, "false", 5) == 0)
        whole = OnlyBlanksLeft(word + 5);
    return number;
}

// A number by atof's rules (0 for text without one). A number that is not finite as a float leaves
// the value as it was.
void ReadFloat(const char* text, Reading& reading)
{
    const char* start = SkipBlanks(text);
    const char* end = nullptr;
    float number = 0.0f;
    if (ReadFiniteFloat(start, number, &end) || end == start) {
        reading.value.asFloat = number;
        reading.whole = end != start && OnlyBlanksLeft(end);
        return;
    }
    reading.changes = false;
    reading.nonFinite = true;
    reading.whole = false;
}

// Vectors "(x, y, z)" and colours "(r, g, b, a)": blanks may stand around every part, comma and
// parenthesis. Parts the text does not give keep the start value; a part that is not finite leaves
// the whole value as it was.
void ReadParts(const char* text, int count, float start, Reading& reading)
{
    float read[4] = {start, start, start, start};
    const char* p = SkipBlanks(text);
    int got = 0;
    bool nonFinite = false;
    if (*p == '(') {
        ++p;
        while (got < count) {
            if (got > 0) {
                p = SkipBlanks(p);
                if (*p != ',')
                    break;
                ++p;
            }
            const char* end = nullptr;
            float part = 0.0f;
            const bool finite = ReadFiniteFloat(p, part, &end);
            if (end == p)
                break;
            if (finite)
                read[got] = part;
            nonFinite = nonFinite || !finite;
            ++got;
            p = end;
        }
    }
    p = SkipBlanks(p);
    reading.whole = got == count && !nonFinite && *p == ')' && OnlyBlanksLeft(p + 1);
    if (nonFinite) {
        reading.changes = false;
        reading.nonFinite = true;
        return;
    }
    std::memcpy(reading.value.raw, read, sizeof(float) * static_cast<size_t>(count));
}

// No double quote: the whole text. Otherwise what stands between the first and the last quote; no
// closing quote, or nothing between the quotes, leaves the value as it was.
void ReadString(const char* text, Reading& reading)
{
    const char* firstQuote = std::strchr(text, '"');
    if (!firstQuote) {
        reading.chars = text;
        reading.length = static_cast<u32_t>(std::strlen(text));
        return;
    }
    const char* lastQuote = std::strrchr(text, '"');
    if (lastQuote - firstQuote < 2) {
        reading.changes = false;
        reading.whole = false;
        return;
    }
    reading.chars = firstQuote + 1;
    reading.length = static_cast<u32_t>(lastQuote - firstQuote - 1);
}

Reading ReadText(const ConsoleVar& cvar, const char* text)
{
    Reading reading;
    if (!text)
        text = "";
    switch (cvar.type) {
        case CVAR_INT:
            reading.value.asInt = ReadInt(text, reading.whole);
            break;
        case CVAR_BOOL:
            reading.value.asBool = ReadBool(text, cvar.value.asBool, reading.whole);
            break;
        case CVAR_FLOAT:
            ReadFloat(text, reading);
            break;
        case CVAR_STRING:
            ReadString(text, reading);
            break;
        case CVAR_VECTOR:
            ReadParts(text, 3, 0.0f, reading);
            break;
        case CVAR_COLOUR:
            ReadParts(text, 4, 1.0f, reading);
            if (reading.changes) {
                for (float& part : reading.value.asColour)
                    part *= kColourScale;
            }
            break;
        default:
            reading.changes = false;
            break;
    }
    return reading;
}

void RefuseNonFinite(const char* name, const char* text)
{
    Log("WARNING: '%s' takes finite numbers, not '%s'\n", name, text);
}

// A colour part in its text form: times 255 plus a half, cut to an integer (held to the int range).
int ColourPartToInt(float part)
{
    const double scaled = part * 255.0 + 0.5;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (scaled <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(scaled);
}

}  // namespace

ConsoleVar::ConsoleVar(const char* varName, ConsoleVarType varType, const char* defaultText)
    : next(g_cvarHead), prev(nullptr), type(varType), name(varName)
{
    std::memset(&value, 0, sizeof value);
    if (g_cvarHead)
        g_cvarHead->prev = this;
    else
        g_cvarTail = this;
    g_cvarHead = this;

    // A string default is taken whole (quotes and all). An empty default leaves the value zero: read as
    // text it would toggle a boolean.
    if (!defaultText || defaultText[0] == '\0' || type == CVAR_COMMAND)
        return;
    if (type == CVAR_STRING)
        stringValue.Assign(defaultText);
    else
        SetFromText(defaultText);
}

ConsoleVar::ConsoleVar(const char* varName, ConsoleCommandHandler handler)
    : next(g_cvarHead), prev(nullptr), type(CVAR_COMMAND), name(varName)
{
    std::memset(&value, 0, sizeof value);
    value.handler = handler;
    if (g_cvarHead)
        g_cvarHead->prev = this;
    else
        g_cvarTail = this;
    g_cvarHead = this;
}

ConsoleVar::ConsoleVar(const char* varName, ConsoleCommandHandler handler, ConsoleControlHandler control)
    : ConsoleVar(varName, handler)
{
    controlHandler = control;
}

s32_t ConsoleVar::CallFromControl(const char* text, GuiControl* sender) const
{
    if (type != CVAR_COMMAND)
        return 0;
    if (sender && controlHandler)
        return controlHandler(text, sender);
    return value.handler ? value.handler(text) : 0;
}

ConsoleVar::~ConsoleVar()
{
    if (next)
        next->prev = prev;
    else
        g_cvarTail = prev;
    if (prev)
        prev->next = next;
    else
        g_cvarHead = next;
    next = nullptr;
    prev = nullptr;
}

s32_t ConsoleVar::SetFromText(const char* text)
{
    if (type == CVAR_COMMAND) {
        if (value.handler)
            value.handler(text);
        return 0;
    }
    const Reading reading = ReadText(*this, text);
    if (reading.nonFinite)
        RefuseNonFinite(name.Text(), text ? text : "");
    if (!reading.changes)
        return 0;
    if (type == CVAR_STRING) {
        EngineString taken;
        taken.SetChars(reading.chars, reading.length);
        stringValue.Assign(taken);
    } else {
        value = reading.value;
    }
    return 0;
}

// A string longer than the buffer is cut to its first 127 characters.
const char* ConsoleVar::ValueToText() const
{
    char* out = g_valueText;
    const size_t size = sizeof g_valueText;
    switch (type) {
        case CVAR_INT:
            std::snprintf(out, size, "%d", value.asInt);
            break;
        case CVAR_BOOL:
            std::snprintf(out, size, "%s", value.asBool ? "true" : "false");
            break;
        case CVAR_FLOAT:
            std::snprintf(out, size, "%g", static_cast<double>(value.asFloat));
            break;
        case CVAR_STRING:
            std::snprintf(out, size, "%s", stringValue.Text());
            break;
        case CVAR_VECTOR:
            std::snprintf(out, size, "(%g, %g, %g)", static_cast<double>(value.asVector[0]),
                          static_cast<double>(value.asVector[1]), static_cast<double>(value.asVector[2]));
            break;
        case CVAR_COLOUR:
            std::snprintf(out, size, "(%d, %d, %d, %d)", ColourPartToInt(value.asColour[0]),
                          ColourPartToInt(value.asColour[1]), ColourPartToInt(value.asColour[2]),
                          ColourPartToInt(value.asColour[3]));
            break;
        case CVAR_COMMAND:
            std::snprintf(out, size, "function");
            break;
        default:
            out[0] = '\0';
            break;
    }
    return out;
}

bool CVarReadsWholeText(const ConsoleVar& cvar, const char* text)
{
    return ReadText(cvar, text).whole;
}

ConsoleVar* AddCVarFn(const char* name, ConsoleCommandHandler handler)
{
    return new ConsoleVar(name, handler);
}

ConsoleVar* CVarListFind(const char* name)
{
    if (!name)
        return nullptr;
    for (ConsoleVar* cvar = g_cvarHead; cvar; cvar = cvar->next) {
        if (std::strcmp(cvar->name.Text(), name) == 0)
            return cvar;
    }
    return nullptr;
}

ConsoleVar* FindCVar(const char* name)
{
    return CVarListFind(name);
}

ConsoleVar** CVarListHeadAddress()
{
    return &g_cvarHead;
}

ConsoleVar* CVarListHead()
{
    return g_cvarHead;
}

ConsoleVar* CVarListTail()
{
    return g_cvarTail;
}
