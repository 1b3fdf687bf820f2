// The mission script read from "mission.msal" and run on test envelopes whose methods complete at
// once ("Step"), never ("Hold") or record their argument cells ("Note").
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ai/envelopes/envelope_retire.h"
#include "ai/msal/mission_script_runner.h"
#include "ai/msal/msal_reader.h"
#include "ai/msal/msal_runtime.h"
#include "ai/rules/script_events.h"
#include "core/mission_timers.h"
#include "ai/script_mission_fixture.h"

namespace {

// A code-kind envelope that registers itself by name and offers three one-argument script methods.
// The reader looks up a command such as Step by the name with "MSAL" put in front, as the
// "MSALFoo" error case below shows. MSALStep records its argument and completes at once. MSALHold
// only counts, so its command stays open until the test calls CompleteMSALCommand itself. MSALNote
// records four argument cells.
class ScriptedEnvelope : public Envelope {
public:
    explicit ScriptedEnvelope(const char* envelopeName)
    {
        kind = ENVELOPE_KIND_CODE;
        name.Assign(envelopeName);
        // Methods are found per envelope kind through this class, so the name must match the kind
        // set above.
        scriptClass = ScriptClassRegistry::RegisterClass("CodeEnvelope");
        AddMethod(ScriptMethodOf(&ScriptedEnvelope::MSALStep), "MSALStep", 1);
        AddMethod(ScriptMethodOf(&ScriptedEnvelope::MSALHold), "MSALHold", 1);
        AddMethod(ScriptMethodOf(&ScriptedEnvelope::MSALNote), "MSALNote", 1);
        // Registration is what lets "Members { A }" and envelope-naming cells find this object, so
        // each envelope must be built before Load.
        EnvelopeRegister(this);
    }
    // Completing inside the call lets the runner go straight on to the next command, so a list of
    // Steps runs through within one MSALStartAll.
    void MSALStep(ScriptArgWord* args)
    {
        steps.push_back(MSALArg(args, 0).AsInt());
        CompleteMSALCommand();
    }
    void MSALHold(ScriptArgWord*) { ++holds; }
    // Reads cells 0 to 3 whatever the command gave; every Note in these tests passes four.
    void MSALNote(ScriptArgWord* args)
    {
        for (int i = 0; i < 4; ++i)
            notes.push_back(MSALArg(args, i));
    }
    // Arguments of MSALStep in call order.
    std::vector<int> steps;
    // Number of MSALHold calls.
    int holds = 0;
    // Cells from MSALNote, four per call, in argument order.
    std::vector<MSALCell> notes;
};

// Fixture over the mission-script base: it makes envelopes, loads script text and searches console
// 0.
class MSAL : public ScriptMission {
protected:
    // The envelope is never deleted here. Tests that loop reset the registry with
    // EnvelopeDestroyAll before making new ones.
    ScriptedEnvelope* Scripted(const char* envelopeName) { return new ScriptedEnvelope(envelopeName); }
    void Load(const std::string& text) { LoadScript(text); }
    // First runner of the named list; at(0) throws std::out_of_range when the list has none.
    static MSALRunner* RunnerOf(const char* list) { return MSALFindList(list)->runners.at(0); }
    // True when any console line contains the text as a substring.
    static bool ConsoleHas(const std::string& text)
    {
        for (const std::string& line : Console()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

// LA reaches End(1) at once, while LB stops at Hold inside the same group 1. A must wait there
// until B also reaches End(1); then both go on to their Step in the same call.
TEST_F(MSAL, TwoListsMeetAtTheirEndAndGoOnTogether)
{
    ScriptedEnvelope* a = Scripted("A");
    ScriptedEnvelope* b = Scripted("B");
    Load(
        "List LA { Begin(1) End(1) Step(1) } Members { A }\n"
        "List LB { Begin(1) Hold() End(1) Step(2) } Members { B }\n");
    MSALStartAll();
    // A is waiting at End(1) for B.
    EXPECT_TRUE(a->steps.empty());
    EXPECT_EQ(b->holds, 1);
    EXPECT_FALSE(ConsoleHas("Synchronized"));
    // Completing B's Hold lets B reach End(1), which releases both lists.
    b->CompleteMSALCommand();
    EXPECT_EQ(a->steps, std::vector<int>{1});
    EXPECT_EQ(b->steps, std::vector<int>{2});
    // The expected line lists the members in order, with two trailing spaces.
    EXPECT_TRUE(ConsoleHas("Synchronized: A B  "));
    // Once both have gone on, no sync group is left open.
    EXPECT_EQ(MSALActiveGroupCount(), 0);
}

// B holds before joining group 1. Alive, it keeps A waiting at End(1); marked destroyed, it no
// longer counts and A goes on. C begins group 2 but ends group 3, which no other list joins, and
// the test expects it to wait in both passes.
TEST_F(MSAL, ADestroyedPartnerDoesNotHoldTheGroupAndALoneMemberNeverGoesOn)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        // Each pass starts from an empty script and envelope registry, so the names A, B and C
        // register anew.
        MSALUnloadMission();
        EnvelopeDestroyAll();
        ScriptedEnvelope* a = Scripted("A");
        ScriptedEnvelope* b = Scripted("B");
        ScriptedEnvelope* c = Scripted("C");
        // Set before Load, so the flag is already in place when the lists start.
        b->destroyed = destroyed ? 1 : 0;
        Load(
            "List LA { Begin(1) End(1) Step(1) } Members { A }\n"
            "List LB { Hold() Begin(1) End(1) } Members { B }\n"
            "List LC { Begin(2) End(3) Step(3) } Members { C }\n");
        MSALStartAll();
        EXPECT_EQ(a->steps.size(), destroyed ? 1u : 0u);
        EXPECT_TRUE(c->steps.empty());
    }
}

// Wait is read with and without spaces. After exactly 1000 ms the wait is not over; one
// millisecond later it ends, but only when the runner executes the command again.
TEST_F(MSAL, AWaitEndsOnTheFirstReExecutionAfterItsTime)
{
    for (const char* text : {"Wait(1000)", "Wait( 1000 )", "Wait (1000)"}) {
        SCOPED_TRACE(text);
        MSALUnloadMission();
        EnvelopeDestroyAll();
        ScriptedEnvelope* a = Scripted("A");
        Load(std::string("List L { ") + text + " Step(1) } Members { A }");
        MSALStartAll();
        MSALRunner* runner = RunnerOf("L");
        PlatformTestClockAdvance(1000);
        runner->ExecuteCurrent();
        EXPECT_TRUE(a->steps.empty());
        PlatformTestClockAdvance(1);
        EXPECT_TRUE(a->steps.empty());  // time alone moves nothing
        runner->ExecuteCurrent();
        EXPECT_EQ(a->steps, std::vector<int>{1});
    }
}

// B is defined before LA, so Call(B) resolves, runs B's commands and returns to Step(8). D comes
// after LC, so Call(D) does not resolve and C never reaches Step(9).
TEST_F(MSAL, CallFindsEarlierListsOnlyAndComesBackAfterTheCall)
{
    ScriptedEnvelope* a = Scripted("A");
    ScriptedEnvelope* c = Scripted("C");
    Load(
        "List B { CriticalBegin() CriticalEnd() }\n"
        "List LA { Call(B) Step(8) } Members { A }\n"
        "List LC { Call(D) Step(9) } Members { C }\n"
        "List D { Step(10) }\n");
    MSALStartAll();
    EXPECT_EQ(a->steps, std::vector<int>{8});
    EXPECT_TRUE(ConsoleHas("'0' sublist ended."));
    EXPECT_TRUE(c->steps.empty());
}

// One reader input and the console line it should produce.
struct ReaderErrorCase {
    const char* text;
    const char* line;  // expected on console 0; empty: no line at all
};

// Each input is read on a cleared console 0. A faulty input is expected to produce only its
// message, and the "Weather" block is expected to pass without any message.
TEST_F(MSAL, ReaderReportsEachFaultAndGoesOn)
{
    Scripted("A");
    const ReaderErrorCase cases[] = {
        {"List L { Foo() }", "MSAL Error: Could not map method 'MSALFoo' in the VTable"},
        {"Weather { }", ""},
        {"Xy", "MSAL Error: Unknown word 'Xy'!"},
        {"List L Wait", "MSAL Error: { expected!"},
        {"List L { Step(1) } Members { nobody }", "MSAL Error: Unknown envelope 'nobody'!"},
        {"List L { Step(1)", "MSAL Error: Unexpected end of file found!"},
        {"List L { Step(1) \xFF }", "MSAL Error: Unexpected end of file found!"},
    };
    for (const ReaderErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        MSALUnloadMission();
        ConClear(0);
        Load(c.text);
        // An empty expected line means the console must stay empty.
        if (c.line[0])
            EXPECT_TRUE(ConsoleHas(c.line));
        else
            EXPECT_TRUE(Console().empty());
    }
    MSALUnloadMission();
    // The error names the file as the folder joined to "mission.msal" with a backslash.
    MSALLoadMission("mission\\none");
    EXPECT_TRUE(ConsoleHas("Error loading MSAL 'mission\\none\\mission.msal'!"));
}

// Method names map to one id shared by every kind; each kind then resolves that id to its own
// method, or to none.
TEST_F(MSAL, MethodIdsAreMappedByNameForEveryKind)
{
    // A second class with only one of the methods: each name keeps one id, each kind its own method.
    struct Other : Envelope {
        // A virtual-kind envelope on the stack, never registered, whose only method is
        // ScriptObject::Hide under the name MSALHold.
        Other()
        {
            kind = ENVELOPE_KIND_VIRTUAL;
            scriptClass = ScriptClassRegistry::RegisterClass("VirtualEnvelope");
            AddMethod(&ScriptObject::Hide, "MSALHold", 1);
        }
    } other;
    Scripted("A");
    // Even an empty script is read before the type table is queried.
    Load("");
    EnvelopeTypeTable* table = MSALTypeTable();
    const s32_t step = table->MapMethod("MSALStep");
    const s32_t hold = table->MapMethod("MSALHold");
    EXPECT_NE(step, hold);
    EXPECT_EQ(table->MapMethod("MSALStep"), step);
    // The virtual kind has no MSALStep, so the shared id resolves to nothing for it.
    EXPECT_EQ(table->GetMethod(ENVELOPE_KIND_VIRTUAL, step), nullptr);
    ASSERT_NE(table->GetMethod(ENVELOPE_KIND_VIRTUAL, hold), nullptr);
    EXPECT_STREQ(table->GetMethod(ENVELOPE_KIND_VIRTUAL, hold)->name, "MSALHold");
    EXPECT_STREQ(table->GetMethod(ENVELOPE_KIND_CODE, step)->name, "MSALStep");
    // An unknown name gets -1, not a new id.
    EXPECT_EQ(table->MapMethod("MSALNothing"), -1);

    // A kind whose class is not known names that class, spelled as the table spells it.
    ASSERT_EQ(ScriptClassRegistry::FindClass("AABoxEnvenlope"), nullptr);
    // Two kinds with no known class: the box kind, whose class name the table knows but the
    // registry does not, and kind 1, which has an empty class name. Each lookup returns null and
    // logs the line shown.
    for (const auto& [kind, line] :
         {std::pair{ENVELOPE_KIND_BOX, "for envelope type 'AABoxEnvenlope'"}, std::pair{1, "for envelope type ''"}}) {
        ConClear(0);
        EXPECT_EQ(table->GetMethod(kind, hold), nullptr);
        EXPECT_TRUE(ConsoleHas("MSAL Error: Unknown method id 'MSALStep' " + std::string(line))) << kind;
    }
}

// In a file's list, text naming an envelope becomes an envelope cell. "0", "-0" and "12" become
// float cells of 0, 0 and 12.
TEST_F(MSAL, NumbersStayNumbersAndOtherTextNamesAnEnvelope)
{
    ScriptedEnvelope* a = Scripted("A");
    Load("List L { Note(A,0,-0,12) } Members { A }");
    MSALStartAll();
    ASSERT_EQ(a->notes.size(), 4u);
    EXPECT_EQ(a->notes[0].AsEnvelope(), a);
    // Checks cells 1 and 2, the "0" and "-0".
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(a->notes[i].IsFloat());
        EXPECT_EQ(a->notes[i].AsFloat(), 0.0f);
    }
    EXPECT_EQ(a->notes[3].AsFloat(), 12.0f);

    // A program-made list: names become the default envelope, "0" stays 0.0.
    a->notes.clear();
    // A program-made list for A: Begin opens it, each Add parses one command with A as the
    // envelope for names, and End closes it. Here "x" becomes A, and cell 2 (the 10) is not
    // checked.
    MSALExtBegin(a);
    MSALExtAdd("Note(x,0,10,-700)", a);
    MSALExtEnd();
    ASSERT_EQ(a->notes.size(), 4u);
    EXPECT_EQ(a->notes[0].AsEnvelope(), a);
    EXPECT_TRUE(a->notes[1].IsFloat());
    EXPECT_EQ(a->notes[1].AsFloat(), 0.0f);
    EXPECT_EQ(a->notes[3].AsFloat(), -700.0f);
}

// A command's cell naming an envelope that was retired since the script was read (a weapon lying in
// the world, taken) names none when the command runs, in a file's list and a program-made one; the
// other cells stay.
TEST_F(MSAL, ACellNamingARetiredEnvelopeNamesNone)
{
    // Each list holds first and runs Note only after the rifle is retired. The file's list names
    // the rifle in cell 0, and B's program-made list names it through its default envelope.
    ScriptedEnvelope* a = Scripted("A");
    ScriptedEnvelope* b = Scripted("B");
    ScriptedEnvelope* rifle = Scripted("rifle");
    Load("List L { Hold() Note(rifle,1,A,2) } Members { A }");
    MSALStartAll();
    MSALExtBegin(b);
    MSALExtAdd("Hold()", b);
    MSALExtAdd("Note(x,3,0,4)", rifle);
    MSALExtEnd();
    // Retired after both lists are read, so the cells were filled while the rifle still existed.
    EnvelopeRetire(rifle);

    // Advance moves the file's runner past Hold, so Note runs now.
    RunnerOf("L")->Advance();
    ASSERT_EQ(a->notes.size(), 4u);
    EXPECT_EQ(a->notes[0].AsEnvelope(), nullptr) << "the file's cell still names the retired rifle";
    EXPECT_EQ(a->notes[1].AsFloat(), 1.0f);
    EXPECT_EQ(a->notes[2].AsEnvelope(), a);
    // B's own runner carries the program-made list; advancing it runs its Note.
    MSALEnvelopeRunner(b)->Advance();
    ASSERT_EQ(b->notes.size(), 4u);
    EXPECT_EQ(b->notes[0].AsEnvelope(), nullptr) << "the program-made cell still names the retired rifle";
    EXPECT_EQ(b->notes[3].AsFloat(), 4.0f);
}

// Inside an ExtSync bracket, group id 0 in Begin and End is expected to become 1000, and the base
// then moves to 1001. Outside a bracket, Begin is dropped with a warning, leaving the list empty.
TEST_F(MSAL, ProgramMadeSyncIdsStartAtTheBaseAndOutsideASyncAreDropped)
{
    ScriptedEnvelope* a = Scripted("A");
    Load("");
    MSALExtSyncBegin();
    MSALExtBegin(a);
    MSALExtAdd("Begin(0)", a);
    MSALExtAdd("End(0)", a);
    MSALExtAdd("Hold()", a);
    // The list being built is the last one while the Ext calls are open; it is taken before
    // ExtEnd.
    MSALCommandList* list = MSALLists().back();
    MSALExtEnd();
    MSALExtSyncEnd();
    // A sync command's value is its group id.
    EXPECT_EQ(list->first->value, 1000);
    EXPECT_EQ(list->first->next->value, 1000);
    EXPECT_EQ(MSALSyncIdBase(), 1001);

    MSALExtBegin(a);
    MSALExtAdd("Begin(0)", a);
    MSALCommandList* unsynced = MSALLists().back();
    MSALExtEnd();
    EXPECT_EQ(unsynced->first, nullptr);
    EXPECT_TRUE(ConsoleHas("MSAL Warning: common sync not open while creating dynamic list (sync cmd ignored)!"));
}

// B's event fired before the script was read and is already seen when B reaches its wait. A's
// event fires afterwards and releases A at once. C waits on ITFSync(clock,1) and is expected to go
// on after three ticks of 1.0.
TEST_F(MSAL, EventsAndTimersReleaseTheirWaiters)
{
    ScriptedEnvelope* a = Scripted("A");
    ScriptedEnvelope* b = Scripted("B");
    ScriptedEnvelope* c = Scripted("C");
    ScriptEvent* alarm = ScriptGlobalEventList()->Add("alarm");
    ScriptEvent* early = ScriptGlobalEventList()->Add("early");
    early->Fire(nullptr, nullptr);
    Load(
        "List LA { WaitForEvent(alarm) Step(1) } Members { A }\n"
        "List LB { WaitForEvent(early) Step(2) } Members { B }\n"
        "List LC { ITFSync(clock,1) Step(3) } Members { C }\n");
    MSALStartAll();
    EXPECT_TRUE(a->steps.empty());
    EXPECT_EQ(b->steps, std::vector<int>{2});
    alarm->Fire(nullptr, nullptr);
    EXPECT_EQ(a->steps, std::vector<int>{1});
    EXPECT_TRUE(c->steps.empty());
    for (int frame = 0; frame < 3; ++frame)
        TimersTick(1.0f);
    EXPECT_EQ(c->steps, std::vector<int>{3});
}

// Top calls down a chain of 10000 lists, Self calls itself, and Many holds 100000 commands. The
// runner must refuse nesting past 64 and get to the end of Many's commands without overflowing the
// stack.
TEST_F(MSAL, LongChainsAndSelfCallsRunWithoutDeepRecursion)
{
    Scripted("A");
    std::string text = "List L0 { Step(1) }\n";
    for (int i = 1; i < 10000; ++i)
        text += "List L" + std::to_string(i) + " { Call(L" + std::to_string(i - 1) + ") }\n";
    text += "List Self { Call(Self) Step(2) } Members { A }\nList Many { ";
    for (int i = 0; i < 100000; ++i)
        text += "CriticalBegin() ";
    text += "Step(3) } Members { A }\nList Top { Call(L9999) } Members { A }\n";
    Load(text);
    MSALStartAll();
    EXPECT_TRUE(ConsoleHas("MSAL Error: lists nested deeper than 64"));
    // The test expects Many's runner to have no current command after the start.
    EXPECT_FALSE(RunnerOf("Many")->command);
}

}  // namespace
