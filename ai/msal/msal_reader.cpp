/*
 * Parses mission script text into named command lists and their runner members, and keeps the type
 * table that maps method names to each envelope kind's script methods. MSALLoadMission reads the
 * file through the VFS; MSALLoadText appends an end mark, runs the Reader, and then gathers the
 * runners each End sync point expects. BuildCommand makes commands both for file lists and for
 * statements that MSALParseStatement parses at run time, where a default envelope may stand for
 * name arguments. The lists, their runners and the type table are global and are freed together by
 * MSALUnloadMission; MSALForgetEnvelope clears argument cells that point at an envelope.
 */
#include "ai/msal/msal_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/msal/mission_script_runner.h"
#include "ai/msal/msal_runtime.h"
#include "ai/rules/script_events.h"
#include "core/strings/colour_codes.h"
#include "core/console/console.h"
#include "core/files/vfs.h"

namespace {
// The class name each envelope kind's methods come from ("" for kinds without a class).
constexpr const char* kKindClassNames[MSAL_ENVELOPE_KINDS] = {
    "DOEnvelope",    "", "AABoxEnvenlope", "ZoneEnvelope", "", "", "VirtualEnvelope", "CodeEnvelope", "PointEnvelope",
    "CameraEnvelope"};
// Appended after the text so the Reader stops without checking a length; a byte of this value
// inside the text also ends reading there.
constexpr unsigned char kEndMark = 0xFF;
// Characters of an error line, prefix included; vsnprintf cuts anything longer.
constexpr size_t kErrorTextLimit = 128;

// Every list in load order; a list's index is its position here.
std::vector<MSALCommandList*> g_lists;
// Created by the first load and kept until MSALUnloadMission deletes it.
EnvelopeTypeTable* g_typeTable = nullptr;

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a whole argument text as an integer; out-of-range values are clamped.
s32_t ReadInteger(const char* text)
{
    // strtoll stops at the first non-digit and gives 0 when there is none, so "12abc" reads 12 and
    // "x" reads 0; 5000000000 is clamped to 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<s32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A name argument of a method call: a number stays a number. Any text that converts to 0 and is not
// written as a number names an envelope (the default one in program-made lists); a "0" written as a
// number names an envelope only in file lists and only when one has that name.
MSALCell ArgumentCell(const std::string& text, Envelope* defaultEnvelope)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    const bool numeric = !text.empty() && end && *end == '\0';
    // value == value is false only for NaN. For example, "3.5" becomes a number at once, and a NaN
    // text that converted fully goes to the numeric branch below.
    if (value != 0.0f && value == value)
        return MSALCell::FromFloat(value);
    if (numeric) {
        // Only file lists, which have no default envelope, look up an envelope named like the
        // number.
        if (!defaultEnvelope) {
            if (Envelope* named = EnvelopeFind(text.c_str()))
                return MSALCell::FromEnvelope(named);
        }
        return MSALCell::FromFloat(0.0f);
    }
    if (defaultEnvelope)
        return MSALCell::FromEnvelope(defaultEnvelope);
    // Any other text, including the empty piece between two commas, is looked up in the envelope
    // table by that name.
    return MSALCell::FromEnvelope(EnvelopeFind(text.c_str()));
}

MSALCommand* BuildCommand(const std::string& name, const std::string& arguments, Envelope* defaultEnvelope)
{
    MSALCommand* command = new MSALCommand;
    // Flow keywords are matched by name first; any other name is a method call mapped as "MSAL"
    // plus the name, so MoveTo maps MSALMoveTo.
    if (name == "Begin" || name == "End" || name == "Wait") {
        command->kind = name == "Begin" ? MSAL_BEGIN : name == "End" ? MSAL_END : MSAL_WAIT;
        command->value = ReadInteger(arguments.c_str());
    } else if (name == "Call") {
        command->kind = MSAL_CALL;
        // The called list must already exist, so a Call to a list defined later in the file keeps
        // null.
        command->called = MSALFindList(arguments.c_str());
    } else if (name == "ITFSync") {
        command->kind = MSAL_ITF_SYNC;
        // ITFSync(name,5) keeps "name" as text and 5 as value; without a comma, the whole argument
        // is the text and the value is 0.
        const size_t comma = arguments.find(',');
        command->text = arguments.substr(0, comma);
        command->value = comma == std::string::npos ? 0 : ReadInteger(arguments.c_str() + comma + 1);
    } else if (name == "CriticalBegin" || name == "CriticalEnd") {
        command->kind = name == "CriticalBegin" ? MSAL_CRITICAL_BEGIN : MSAL_CRITICAL_END;
    } else if (name == "WaitForEvent") {
        command->kind = MSAL_WAIT_FOR_EVENT;
        ScriptEventList* events = ScriptGlobalEventList();
        // The event is looked up now; an unknown name leaves the command without an event.
        command->event = events ? events->Find(arguments.c_str()) : nullptr;
    } else {
        const s32_t id = g_typeTable ? g_typeTable->MapMethod(("MSAL" + name).c_str()) : -1;
        // An unmapped method yields no command, so nothing is appended for that statement;
        // MapMethod has already printed the error.
        if (id < 0) {
            delete command;
            return nullptr;
        }
        command->kind = MSAL_METHOD;
        command->value = id;
        // Arguments are split at every comma, so "A,,3" gives three cells and the middle one comes
        // from an empty piece; empty arguments still give one cell.
        size_t start = 0;
        for (;;) {
            const size_t comma = arguments.find(',', start);
            const std::string piece =
                arguments.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            command->arguments.push_back(ArgumentCell(piece, defaultEnvelope).Word());
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return command;
}

// The reader over a buffer that ends with the end mark.
class Reader {
public:
    // The buffer must end with kEndMark and outlive the reader, since text points into it.
    explicit Reader(const std::string& buffer) : text(reinterpret_cast<const unsigned char*>(buffer.data())) {}

    void Run()
    {
        for (;;) {
            SkipBlanksAndComments();
            if (AtEnd())
                return;
            if (Peek() == '{' || Peek() == '}' || Peek() == '(' || Peek() == ')') {
                ++pos;  // stray punctuation at the top level belongs to no word
                continue;
            }
            // A top-level Members block adds runners to the most recently read list; a word
            // shorter than two characters is dropped without an error.
            const std::string word = Word();
            if (word == "List")
                ReadList();
            else if (word == "Members")
                ReadMembers(g_lists.empty() ? nullptr : g_lists.back());
            else if (word == "Weather")
                continue;
            else if (word.size() >= 2)
                MSALError("Unknown word '%s'!", word.c_str());
        }
    }

private:
    unsigned char Peek() const { return text[pos]; }
    bool AtEnd() const { return text[pos] == kEndMark; }

    void SkipBlanksAndComments()
    {
        while (!AtEnd()) {
            if (IsBlank(Peek())) {
                ++pos;
            } else if (Peek() == '#') {
                // A "#" comment runs to the end of the line; the newline is then skipped as a
                // blank.
                while (!AtEnd() && Peek() != '\n')
                    ++pos;
            } else {
                return;
            }
        }
    }
    // Characters up to a blank, a bracket, a comment or the end mark.
    std::string Word()
    {
        // An empty word comes back when the current character is a bracket or "#", and callers use
        // that to detect punctuation.
        std::string word;
        while (!AtEnd() && !IsBlank(Peek()) && Peek() != '{' && Peek() != '}' && Peek() != '(' && Peek() != ')' &&
               Peek() != '#')
            word.push_back(static_cast<char>(text[pos++]));
        return word;
    }
    bool ExpectOpeningBrace()
    {
        SkipBlanksAndComments();
        if (!AtEnd() && Peek() == '{') {
            ++pos;
            return true;
        }
        // A missing brace is not consumed; the caller then gives up on the block.
        MSALError("{ expected!");
        return false;
    }

    // Past blanks and comments: true at the block's end (its "}" taken) or at the file's end (reported).
    bool BlockEnds()
    {
        SkipBlanksAndComments();
        // At the end mark the error is printed and the block counts as closed, so every reading
        // loop ends.
        if (AtEnd()) {
            MSALError("Unexpected end of file found!");
            return true;
        }
        if (Peek() == '}') {
            ++pos;
            return true;
        }
        return false;
    }

    void ReadList()
    {
        SkipBlanksAndComments();
        const std::string name = Word();
        if (!ExpectOpeningBrace())
            return;
        // The list is added before its commands are read, so a Call inside it finds the list
        // itself; names are not checked for duplicates.
        MSALCommandList* list = MSALAddList(name.c_str(), false);
        for (;;) {
            if (BlockEnds())
                return;
            const std::string statement = Word();
            if (statement == "Members") {
                ReadMembers(list);
                continue;
            }
            SkipBlanksAndComments();
            if (AtEnd())
                continue;  // reported at the top of the loop
            // A statement without "(" is reported; an empty word means a stray character, which is
            // skipped one byte at a time.
            if (Peek() != '(') {
                if (statement.empty()) {
                    MSALError("Unexpected '%c'!", static_cast<char>(Peek()));
                    ++pos;
                } else {
                    MSALError("( expected after '%s'!", statement.c_str());
                }
                continue;
            }
            ++pos;
            std::string arguments;
            // Blanks inside the parentheses are dropped, so "MoveTo( A , 3 )" gives the argument
            // text "A,3".
            while (!AtEnd() && Peek() != ')') {
                if (!IsBlank(Peek()))
                    arguments.push_back(static_cast<char>(Peek()));
                ++pos;
            }
            // An unclosed "(" reads up to the end mark and the statement is dropped; BlockEnds
            // then reports the end of the file.
            if (AtEnd())
                continue;
            ++pos;
            if (MSALCommand* command = BuildCommand(statement, arguments, nullptr))
                list->Append(command);
        }
    }

    // Each name gets one runner on the list; a name already on the list is skipped, and an
    // envelope keeps the first runner made for it as its own.
    void ReadMembers(MSALCommandList* list)
    {
        if (!ExpectOpeningBrace())
            return;
        for (;;) {
            if (BlockEnds())
                return;
            std::string name = Word();
            if (name.empty()) {
                ++pos;  // a bracket inside the block
                continue;
            }
            Envelope* envelope = EnvelopeFind(name.c_str());
            if (!envelope) {
                MSALError("Unknown envelope '%s'!", name.c_str());
                continue;
            }
            // In a Members block read before any List, names are still checked, but no runner is
            // made.
            if (!list)
                continue;
            const bool present = std::any_of(list->runners.begin(), list->runners.end(),
                                             [envelope](const MSALRunner* r) { return r->envelope == envelope; });
            if (present)
                continue;
            MSALRunner* runner = new MSALRunner(envelope, list);
            list->runners.push_back(runner);
            if (!envelope->runner)
                envelope->runner = runner;
        }
    }

    const unsigned char* text;
    size_t pos = 0;
};

// Every runner of a list that holds an "End" is expected at that sync point.
void CollectExpectedMembers()
{
    for (MSALCommandList* list : g_lists) {
        // For each End command, its value picks the sync record, and each runner of that list is
        // added once; Ends with the same value in two lists combine both lists' runners.
        for (MSALCommand* command = list->first; command; command = command->next) {
            if (command->kind != MSAL_END)
                continue;
            MSALExpectedMembers* expected = MSALExpectedFor(command->value);
            for (MSALRunner* runner : list->runners) {
                if (std::find(expected->runners.begin(), expected->runners.end(), runner) == expected->runners.end())
                    expected->runners.push_back(runner);
            }
        }
    }
}

void CreateTables()
{
    if (!g_typeTable)
        g_typeTable = new EnvelopeTypeTable;
    // Called on every load, while the type table is made only once until unload.
    MSALRuntimeCreate();
}
}  // namespace

MSALCommandList::~MSALCommandList()
{
    // The list owns its runners and commands; commands are freed by following the next links from
    // first.
    for (MSALRunner* runner : runners)
        delete runner;
    while (first) {
        MSALCommand* next = first->next;
        delete first;
        first = next;
    }
}

void MSALCommandList::Append(MSALCommand* command)
{
    // Appends at the tail of the doubly linked list; first is set on the first append.
    command->previous = last;
    command->next = nullptr;
    if (last)
        last->next = command;
    else
        first = command;
    last = command;
}

EnvelopeTypeTable::EnvelopeTypeTable()
{
    for (s32_t kind = 0; kind < MSAL_ENVELOPE_KINDS; ++kind) {
        // Classes not registered yet stay null and MapMethod tries them again later; kinds with an
        // empty class name never get a class.
        if (kKindClassNames[kind][0])
            classes[kind] = ScriptClassRegistry::FindClass(kKindClassNames[kind]);
    }
}

s32_t EnvelopeTypeTable::MapMethod(const char* name)
{
    // A class registered after the table was made (its first object came later) joins it now.
    for (s32_t kind = 0; kind < MSAL_ENVELOPE_KINDS; ++kind) {
        if (classes[kind] || !kKindClassNames[kind][0])
            continue;
        classes[kind] = ScriptClassRegistry::FindClass(kKindClassNames[kind]);
        if (classes[kind]) {
            // A newly found class fills in every name mapped so far, so each existing id stays
            // valid for all kinds.
            for (size_t id = 0; id < names.size(); ++id)
                methods[kind][id] = classes[kind]->methods.Find(names[id].c_str());
        }
    }
    // An id is the index of its name in names and is shared by all kinds; a new name gets the next
    // index and a null slot in each kind's array.
    size_t id = std::find(names.begin(), names.end(), name) - names.begin();
    const bool known = id < names.size();
    if (!known) {
        names.emplace_back(name);
        for (auto& kindMethods : methods)
            kindMethods.push_back(nullptr);
    }
    bool found = false;
    for (s32_t kind = 0; kind < MSAL_ENVELOPE_KINDS; ++kind) {
        if (!classes[kind])
            continue;
        // Each call maps the name again for every kind that has a class.
        methods[kind][id] = classes[kind]->methods.Find(name);
        found = found || methods[kind][id];
    }
    if (found)
        return static_cast<s32_t>(id);
    // A new name that no kind provides is removed again so ids stay dense; with 5 names mapped, an
    // unknown sixth leaves the size at 5.
    if (!known) {
        names.pop_back();
        for (auto& kindMethods : methods)
            kindMethods.pop_back();
    }
    MSALError("Could not map method '%s' in the VTable", name);
    return -1;
}

const ScriptMethod* EnvelopeTypeTable::GetMethod(s32_t kind, s32_t id)
{
    if (kind < 0 || kind >= MSAL_ENVELOPE_KINDS || id < 0 || static_cast<size_t>(id) >= names.size())
        return nullptr;
    // Even when the kind's class is known, the slot is null if that class lacks the method.
    if (classes[kind])
        return methods[kind][id];
    // The line names the kind's class; the method named is the first one mapped, as every kind's
    // array holds it first, or the id when no kind has a class to map into.
    for (const ScriptClass* known : classes) {
        if (known) {
            MSALError("Unknown method id '%s' for envelope type '%s'", names[0].c_str(), kKindClassNames[kind]);
            return nullptr;
        }
    }
    MSALError("Unknown method id '%d' for envelope type '%s'", id, kKindClassNames[kind]);
    return nullptr;
}

void MSALError(const char* format, ...)
{
    // One byte more than the limit for the terminator; longer messages are cut.
    char text[kErrorTextLimit + 1];
    const int prefix = std::snprintf(text, sizeof text, "MSAL Error: ");
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + prefix, sizeof text - static_cast<size_t>(prefix), format, args);
    va_end(args);
    ConPrint(0, ERROR_COLOUR "%s\n", text);
}

void MSALLoadText(const char* text, u32_t size)
{
    CreateTables();
    // A null text is read as empty; the copy gets the end mark, so the caller's buffer needs none.
    std::string buffer(text ? text : "", text ? size : 0);
    buffer.push_back(static_cast<char>(kEndMark));
    Reader(buffer).Run();
    // Runs after all lists are read, so every runner is known by then.
    CollectExpectedMembers();
}

void MSALLoadMission(const char* folder)
{
    CreateTables();
    // The file is always mission.msal in the given folder, joined with a backslash.
    const std::string path = std::string(folder ? folder : "") + "\\mission.msal";
    u32_t size = 0;
    char* data = VFSLoadFile(path.c_str(), &size);
    if (!data) {
        ConPrint(0, "Error loading MSAL '%s'!\n", path.c_str());
        return;
    }
    MSALLoadText(data, size);
    // The loaded buffer can be released here because MSALLoadText works on its own copy.
    delete[] data;
}

void MSALUnloadMission()
{
    // The runtime is freed first; each list's destructor then deletes its runners and commands.
    MSALRuntimeFree();
    for (MSALCommandList* list : g_lists)
        delete list;
    g_lists.clear();
    g_lists.shrink_to_fit();
    delete g_typeTable;
    g_typeTable = nullptr;
}

const std::vector<MSALCommandList*>& MSALLists()
{
    return g_lists;
}

MSALCommandList* MSALFindList(const char* name)
{
    for (MSALCommandList* list : g_lists) {
        // Names are compared exactly, including case, and the first list with a name wins.
        if (list->name == name)
            return list;
    }
    return nullptr;
}

EnvelopeTypeTable* MSALTypeTable()
{
    return g_typeTable;
}

MSALCommand* MSALParseStatement(const char* text, Envelope* defaultEnvelope)
{
    std::string name;
    std::string arguments;
    const char* c = text ? text : "";
    // Blanks anywhere in the name or the arguments are dropped, and text after ")" is ignored; an
    // unclosed "(" takes the arguments to the end of the string.
    while (*c && *c != '(') {
        if (!IsBlank(static_cast<unsigned char>(*c)))
            name.push_back(*c);
        ++c;
    }
    if (*c != '(') {
        MSALError("( expected after '%s'!", name.c_str());
        return nullptr;
    }
    for (++c; *c && *c != ')'; ++c) {
        if (!IsBlank(static_cast<unsigned char>(*c)))
            arguments.push_back(*c);
    }
    return BuildCommand(name, arguments, defaultEnvelope);
}

MSALCommandList* MSALAddList(const char* name, bool inactive)
{
    MSALCommandList* list = new MSALCommandList;
    list->name = name ? name : "";
    list->inactive = inactive ? 1 : 0;
    // The index is the list's position in g_lists.
    list->index = static_cast<s32_t>(g_lists.size());
    g_lists.push_back(list);
    return list;
}

void MSALForgetEnvelope(const Envelope* envelope)
{
    if (!envelope)
        return;
    // Cells that name the envelope get an envelope cell with no envelope, so later calls see null
    // instead of that pointer.
    const ScriptArgWord none = MSALCell::FromEnvelope(nullptr).Word();
    for (MSALCommandList* list : g_lists) {
        for (MSALCommand* command = list->first; command; command = command->next) {
            for (ScriptArgWord& word : command->arguments) {
                if (MSALCell::FromWord(word).AsEnvelope() == envelope)
                    word = none;
            }
        }
    }
}
