/*
 * TimeEventList keeps a doubly linked list of TimerNode objects read from "TimeEvent { ... }"
 * entries. Update ticks each node with the mission time less origin, then unlinks and deletes any
 * node whose Tick returns 0. Each TimeEvent looks up its event in the global list as the entry is
 * parsed, so that list has to be filled before the timeline is read. The single list lives in
 * g_ai.
 */
#include "ai/rules/time_events.h"

#include <cstring>

#include "ai/soldier/ai_log.h"
#include "ai/soldier/ai_state.h"
#include "ai/rules/script_events.h"
#include "ai/script/script_lexer.h"
#include "ai/script/named_values.h"
#include "core/files/vfs.h"

namespace {

// Reads an identifier and tells whether it is exactly `expected` (false without one).
bool ReadWord(const char*& cursor, char** word)
{
    // Only reads the identifier into *word; callers compare it themselves.
    return LexReadIdentifier(cursor, word);
}

}  // namespace

s32_t TimeEvent::Tick(u32_t time)
{
    if (!event)
        return 0;
    // The signed difference copes with the u32 clock wrapping: due 1000 and time 900 give -100, so
    // not due.
    if (static_cast<s32_t>(time - dueTime) < 0)
        return -1;
    lastFired = time;
    // The next due time counts from this tick, so a late tick shifts later firings; a period of 0
    // fires on each later Update.
    dueTime = time + period;
    s32_t result = 1;
    // With Times 3, remaining goes 2, 1, 0 and the third firing returns 0; Times 0 still fires
    // once, reaching -1.
    if (remaining != -1) {
        --remaining;
        result = remaining > 0 ? 1 : 0;
    }
    event->Fire(nullptr, nullptr);
    return result;
}

bool TimeEvent::Parse(const char*& cursor)
{
    if (LexPeekChar(cursor) != '{')
        return false;
    LexGetChar(cursor);
    LexSkipBlanks(cursor);
    while (LexPeekChar(cursor) != '}') {
        char* keyword = nullptr;
        if (!ReadWord(cursor, &keyword))
            return false;
        LexSkipBlanks(cursor);
        bool ok = true;
        s32_t number = 0;
        if (std::strcmp(keyword, "StartTime") == 0 || std::strcmp(keyword, "Periode") == 0 ||
            std::strcmp(keyword, "Times") == 0) {
            ok = LexReadNumber(cursor, &number);
            // The three keywords differ in their first letter, so it alone picks the field.
            if (ok && keyword[0] == 'S')
                dueTime = static_cast<u32_t>(number);
            else if (ok && keyword[0] == 'P')
                period = static_cast<u32_t>(number);
            else if (ok)
                remaining = number;
        } else if (std::strcmp(keyword, "Event") == 0) {
            char* name = nullptr;
            ok = ReadWord(cursor, &name);
            ScriptEventList* events = ScriptGlobalEventList();
            // An unknown event name fails the whole entry.
            event = ok && events ? events->Find(name) : nullptr;
            ok = ok && event != nullptr;
            ScriptFreeText(name);
        } else {
            ok = false;
        }
        ScriptFreeText(keyword);
        if (!ok)
            return false;
        LexSkipBlanks(cursor);
    }
    // Consumes the closing brace.
    LexGetChar(cursor);
    return true;
}

void TimeEventList::Create()
{
    if (!g_ai.timeEvents)
        g_ai.timeEvents = new TimeEventList();
}

void TimeEventList::Destroy()
{
    delete g_ai.timeEvents;
    g_ai.timeEvents = nullptr;
}

TimeEventList* TimeEventList::Instance()
{
    return g_ai.timeEvents;
}

bool TimeEventList::Load(const char* path)
{
    return Instance() && Instance()->LoadFile(path);
}

bool TimeEventList::Reload(const char* path, u32_t missionTime)
{
    TimeEventList* list = Instance();
    if (!list)
        return false;
    list->Clear();
    list->origin = missionTime;
    return list->LoadFile(path);
}

TimeEventList::~TimeEventList()
{
    Clear();
}

void TimeEventList::Clear()
{
    while (head) {
        TimerNode* node = head;
        head = node->next;
        delete node;
    }
    tail = nullptr;
    count = 0;
}

void TimeEventList::Append(TimerNode* node)
{
    node->previous = tail;
    node->next = nullptr;
    (tail ? tail->next : head) = node;
    tail = node;
    ++count;
}

void TimeEventList::Unlink(TimerNode* node)
{
    (node->previous ? node->previous->next : head) = node->next;
    (node->next ? node->next->previous : tail) = node->previous;
    --count;
}

bool TimeEventList::LoadFile(const char* path)
{
    char* text = VFSLoadTextFile(path);
    if (!text) {
        AILogPrintf("ERROR : file %snot open\n", path);
        return false;
    }
    SetScriptLine(1);
    Parse(text);
    delete[] text;
    return true;
}

bool TimeEventList::Parse(const char* text)
{
    const char* cursor = text;
    LexSkipBlanks(cursor);
    while (!LexAtEnd(cursor)) {
        char* word = nullptr;
        if (!ReadWord(cursor, &word))
            return false;
        const bool timeEvent = std::strcmp(word, "TimeEvent") == 0;
        ScriptFreeText(word);
        if (!timeEvent)
            return false;
        LexSkipBlanks(cursor);
        auto* node = new TimeEvent();
        // A broken entry is deleted and ends parsing; entries read before it stay.
        if (!node->Parse(cursor)) {
            delete node;
            return false;
        }
        Append(node);
        LexSkipBlanks(cursor);
    }
    return true;
}

void TimeEventList::Update(u32_t missionTime)
{
    const u32_t time = missionTime - origin;
    for (TimerNode* node = head; node;) {
        // Saved before Tick because the node may be deleted.
        TimerNode* next = node->next;
        if (node->Tick(time) == 0) {
            Unlink(node);
            delete node;
        }
        node = next;
    }
}
