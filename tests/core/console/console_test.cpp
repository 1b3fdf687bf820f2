// The consoles: line stores, the typed command line, console lines and console scripts.
#include "core/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/console_var.h"
#include "core/core_cvars.h"
#include "platform/file_system.h"
#include "platform/win32.h"
#include "render/render_cvars.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/vfs_fixture.h"

namespace {

// Variables registered for these tests, one for each value type the console reads. Because
// tfconmatch_b is defined after tfconmatch_a, it is registered later.
ConsoleVar tbconflag("tbconflag", CVAR_BOOL, "false");
ConsoleVar ticonnumber("ticonnumber", CVAR_INT, "0");
ConsoleVar tsconname("tsconname", CVAR_STRING, "");
ConsoleVar tfconmatch_a("tfconmatch_a", CVAR_FLOAT, "1.5");
ConsoleVar tfconmatch_b("tfconmatch_b", CVAR_FLOAT, "2.5");
ConsoleVar tvconvector("tvconvector", CVAR_VECTOR, "(0,0,0)");
ConsoleVar tcconcolour("tcconcolour", CVAR_COLOUR, "(255,255,255,255)");

// Reads a console line by age. The store keeps its newest line in the last slot, so fromNewest
// counts back from index capacity - 1; for example, capacity 10 and fromNewest 2 reads slot 7. A
// null slot becomes "<empty>" so that EXPECT_EQ can compare it as a string.
std::string Line(int console, int fromNewest)
{
    const char* line = ConLines(console)[ConLineCapacity(console) - 1 - fromNewest];
    return line ? line : "<empty>";
}

// Sends each character as one key press. The cast through unsigned char makes bytes above 127
// arrive as 128..255 rather than as negative values.
void Type(const std::string& text)
{
    for (char c : text)
        ConKeyInput(static_cast<unsigned char>(c));
}

class ConsoleTest : public VfsTest {
protected:
    // Each test starts with freshly started, empty consoles on top of the file-system fixture.
    void SetUp() override
    {
        VfsTest::SetUp();
        ConStartup();
    }
    void TearDown() override
    {
        // Resets the shown page before shutdown, so a page picked by one test is not still shown
        // in the next.
        ConSetCurrent(-1);
        ConShutdown();
        VfsTest::TearDown();
    }
};

TEST_F(ConsoleTest, EachConsoleKeepsItsNewestLinesInTheLastSlot)
{
    const int capacities[] = {1024, 1024, 1024, 10, 10};
    for (int console = 0; console < 5; ++console) {
        SCOPED_TRACE(console);
        ASSERT_EQ(ConLineCapacity(console), capacities[console]);
        for (int i = 1; i <= capacities[console] + 1; ++i)
            ConPrint(console, "line %d\n", i);
        EXPECT_EQ(Line(console, 0), "line " + std::to_string(capacities[console] + 1) + "\n");
        // The first line went out when the store was full.
        EXPECT_STREQ(ConLines(console)[0], "line 2\n");
        // Clearing empties the store, so even the newest slot reads as null.
        ConClear(console);
        EXPECT_EQ(Line(console, 0), "<empty>");
    }
}

// EXPECT_EXIT runs the call in a child process, which must exit with code 3 and print the
// assertion text.
TEST_F(ConsoleTest, AnIndexThatIsNoConsoleEndsTheProgram)
{
    // Indices are unsigned: -1 is past the last console as well.
    for (const int console : {static_cast<int>(CON_MAX_CONSOLES), -1}) {
        SCOPED_TRACE(console);
        EXPECT_EXIT(ConClear(console), ::testing::ExitedWithCode(3), "Assertion 'con_index < CON_MAX_CONSOLES' failed");
    }
    // The last valid index clears without exiting, which pins the boundary from the other side.
    ConClear(static_cast<int>(CON_MAX_CONSOLES) - 1);
}

TEST_F(ConsoleTest, PiecesJoinAnOpenLineOrScroll)
{
    // The prints go to console 3 in order, and newestFirst lists the lines expected from the
    // newest slot backwards.
    struct Case {
        std::vector<std::string> prints;
        std::vector<std::string> newestFirst;
    };
    // As a worked case, "a\nb" then "c\nd\n" gives "a\n" closed, "b" left open, "c" joining it as
    // "bc\n", and "d\n" as a new line. With no line yet, "\rfirst" simply starts one, and an empty
    // print stores nothing.
    const Case cases[] = {
        {{"abc", "def\n"}, {"abcdef\n", "<empty>"}},
        {{"one\n", "two\n"}, {"two\n", "one\n"}},
        // Text after the last newline stays as an open line and the next print continues it.
        {{"a\nb"}, {"b", "a\n"}},
        {{"a\nb", "c\nd\n"}, {"d\n", "bc\n", "a\n"}},
        // A leading carriage return replaces the newest line.
        {{"old\n", "keep\n", "\rnew\n"}, {"new\n", "old\n"}},
        {{"\rfirst"}, {"first", "<empty>"}},
        {{""}, {"<empty>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prints.back());
        // Clearing makes each case start from an empty store. Console 3 has only 10 slots, so no
        // case comes near pushing lines out.
        ConClear(3);
        for (const std::string& text : c.prints)
            ConPrint(3, "%s", text.c_str());
        for (size_t i = 0; i < c.newestFirst.size(); ++i)
            EXPECT_EQ(Line(3, static_cast<int>(i)), c.newestFirst[i]) << "line " << i;
    }
}

TEST_F(ConsoleTest, ProgressBarReplacesTheNewestLine)
{
    ConPrint(1, "Loading\n");
    // Each bar overwrites the newest line. The first overwrites "Loading\n" and the second
    // overwrites the first, so only one line remains.
    ConPrintProgressBar(1, 4, 1);
    ConPrintProgressBar(1, 4, 3);
    // The expected text is compared byte for byte, including its closing newline.
    EXPECT_EQ(Line(1, 0), "\x0E\x04\x80\x81\x81\x81\x85\x82\n");
    EXPECT_EQ(Line(1, 1), "<empty>");
}

TEST_F(ConsoleTest, MessageLinesCarryTheirTickStamps)
{
    const u32_t before = GetTickCount();
    ConPrint(CON_MESSAGE_CONSOLE, "first\n");
    // The message console holds 10 lines, so slot 9 carries the stamp of the newest one.
    const u32_t stamp = ConMessageStamps()[9];
    // Unsigned subtraction keeps this check valid if the tick count wraps between reads: the stamp
    // must fall between before and now.
    EXPECT_LE(stamp - before, GetTickCount() - before);
    ConPrint(CON_MESSAGE_CONSOLE, "second\n");
    // A new line moves the older stamps down one slot with their lines, so the first stamp is now
    // in slot 8.
    EXPECT_EQ(ConMessageStamps()[8], stamp);
    EXPECT_NE(ConMessageStamps()[9], 0u);
    // Slot 7 never received a line, so its stamp is still zero.
    EXPECT_EQ(ConMessageStamps()[7], 0u);
}

TEST_F(ConsoleTest, PrintingBeforeStartupOrAfterShutdownKeepsNothing)
{
    // The console is shut down early. It is started again before TearDown shuts it down once more,
    // so startup and shutdown stay paired.
    ConShutdown();
    ConPrint(0, "lost\n");
    // With the console shut down there is no store at all, and the print was dropped rather than
    // kept for later.
    EXPECT_EQ(ConLines(0), nullptr);
    ConStartup();
    EXPECT_EQ(Line(0, 0), "<empty>");
}

TEST_F(ConsoleTest, ExecLinesSetVariables)
{
    struct Case {
        const char* line;
        ConsoleVar* cvar;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"tbconflag", &tbconflag, "false", "true"},  // only the name: a boolean flips
        {"tbconflag", &tbconflag, "true", "false"},
        {"tbconflag = 1", &tbconflag, "false", "true"},
        {"tbconflag true", &tbconflag, "false", "true"},
        {"tbconflag=0\r\n", &tbconflag, "true", "false"},
        {" tbconflag = 1", &tbconflag, "false", "false"},  // a leading blank: no name, nothing happens
        {"tbconflag == 1", &tbconflag, "true", "false"},   // one '=' is skipped; "= 1" reads as 0
        {"TBCONFLAG = 1", &tbconflag, "false", "false"},   // names are exact
        {"ticonnumber\t=\t-17\n", &ticonnumber, "0", "-17"},
        {"tsconname = map_02\r\n", &tsconname, "x", "map_02"},
        {"tsconname = \"two words\"\r\n", &tsconname, "x", "two words"},
        {"tsconname=  spaced out  \n", &tsconname, "x", "spaced out  "},
        {"tsconname = \r\n", &tsconname, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case first sets its own starting value, because several cases run in a row on the
        // same variable.
        c.cvar->SetFromText(c.before);
        // Passing true runs the line silently: no echo and no error line, as the next test shows.
        ConExec(c.line, true);
        EXPECT_STREQ(c.cvar->ValueToText(), c.after);
    }
}

TEST_F(ConsoleTest, ExecEchoesAndReportsUnknownNamesOnTheShownPage)
{
    // With page 2 shown, both the echo and any error go to console 2.
    ConSetCurrent(2);
    ConExec("nosuchname = 3", false);
    // A loud run prints three lines, oldest first: the typed line, a blank line, then the error.
    EXPECT_EQ(Line(2, 2), "nosuchname = 3\n");
    EXPECT_EQ(Line(2, 1), "\n");
    EXPECT_EQ(Line(2, 0), "Error: No such variable\n");

    ConExec("nosuchname = 3", true);
    EXPECT_EQ(Line(2, 2), "nosuchname = 3\n");  // nothing more printed
    EXPECT_EQ(Line(2, 0), "Error: No such variable\n");

    // With no page shown, output goes to console 0.
    ConSetCurrent(-1);
    // With no page shown, the echo still lands on console 0, even for a known name.
    ConExec("tbconflag", false);
    EXPECT_EQ(Line(0, 0), "tbconflag\n");
}

TEST_F(ConsoleTest, TypingCompletesAndRunsTheCommandLine)
{
    // Saved here so the real setting can be put back at the end of the test.
    const bool consolesBefore = gbconsoles.Bool();
    ConSetCurrent(0);
    // Tab turns the unique prefix into the full name followed by a space.
    Type("gbcon\t");
    EXPECT_STREQ(ConCommandLine(), "gbconsoles ");
    Type("tru");
    Type("x\b");  // Backspace drops the last character
    // Enter runs the line: the line is echoed to page 0, the variable is set to true, and the
    // command line is emptied.
    Type("e\r");
    EXPECT_TRUE(gbconsoles.Bool());
    EXPECT_EQ(ConCommandLength(), 0);
    EXPECT_EQ(Line(0, 0), "gbconsoles true\n");
    gbconsoles.SetBool(consolesBefore);
}

TEST_F(ConsoleTest, TabCompletion)
{
    struct Case {
        const char* typed;
        const char* commandLine;
        std::vector<std::string> newestFirst;
    };
    const Case cases[] = {
        {"tsconn", "tsconname ", {"<empty>"}},
        {"zzznothing", "zzznothing", {"No such command/variable\n"}},
        // Matches are listed from the list head: the variable registered last comes first.
        {"tfconmatch", "tfconmatch", {"tfconmatch_a 1.5\n", "tfconmatch_b 2.5\n", "\n"}},
    };
    ConSetCurrent(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // ConClear empties the console's lines, not the command line, so each case is erased
        // separately below.
        ConClear(1);
        Type(c.typed);
        Type("\t");
        EXPECT_STREQ(ConCommandLine(), c.commandLine);
        for (size_t i = 0; i < c.newestFirst.size(); ++i)
            EXPECT_EQ(Line(1, static_cast<int>(i)), c.newestFirst[i]) << "line " << i;
        // Backspace is pressed until the command line is empty, so the next case types onto an
        // empty line.
        while (ConCommandLength() > 0)
            ConKeyInput('\b');
    }
}

TEST_F(ConsoleTest, CommandLineHoldsAtMost256Characters)
{
    ConSetCurrent(4);
    Type(std::string(256, 'a'));
    EXPECT_EQ(ConCommandLength(), 256);
    // A 257th character is refused, and a notice goes to the shown page.
    Type("b");
    EXPECT_EQ(ConCommandLength(), 256);
    EXPECT_EQ(Line(4, 0), "Command line is limited to 256 characters.\n");
    // Characters outside 32..127 are ignored.
    ConKeyInput('\b');
    ConKeyInput(0x01);
    ConKeyInput(0xE9);
    EXPECT_EQ(ConCommandLength(), 255);
    // Enter submits the 255 characters, which leaves the command line empty.
    Type("\r");
}

TEST_F(ConsoleTest, KeysActOnlyWhileAPageIsShown)
{
    // With no page shown, typed keys do not reach the command line.
    ConSetCurrent(-1);
    Type("abc");
    EXPECT_EQ(ConCommandLength(), 0);

    ConSetCurrent(4);
    // On page 4, PageUp leaves the scroll offset at 0.
    ConPageKey(VK_PRIOR);
    EXPECT_EQ(ConScrollOffset(), 0);

    ConSetCurrent(3);
    // On page 3, twelve PageUp presses stop at an offset of 10.
    for (int i = 0; i < 12; ++i)
        ConPageKey(VK_PRIOR);
    EXPECT_EQ(ConScrollOffset(), 10);
    ConPageKey(VK_NEXT);
    EXPECT_EQ(ConScrollOffset(), 9);
    // Running a line scrolls back to the newest line, and PageDown cannot go below 0.
    ConExec("tbconflag", true);
    EXPECT_EQ(ConScrollOffset(), 0);
    ConPageKey(VK_NEXT);
    EXPECT_EQ(ConScrollOffset(), 0);

    // Toggling the page that is shown hides it, and toggling another page shows that one.
    ConTogglePage(3);
    EXPECT_EQ(ConCurrentPage(), -1);
    ConTogglePage(2);
    EXPECT_EQ(ConCurrentPage(), 2);
}

TEST_F(ConsoleTest, ScriptsRunFromDiskThenTheArchives)
{
    struct Saved {
        ConsoleVar& cvar;
        std::string text;
    };
    // These engine variables are changed by the scripts, and are put back at the end so that later
    // tests see their old values.
    Saved saved[] = {{riwidth, riwidth.ValueToText()},
                     {riheight, riheight.ValueToText()},
                     {rbwindowed, rbwindowed.ValueToText()},
                     {tsconname, tsconname.String()}};

    const std::string windowsScript =
        "riwidth = 1024\r\nriheight = 768\r\nrbwindowed = true\r\ntsconname = from_disk\r\n";
    const std::string archiveScript = "riwidth = 640\nriheight = 480\nrbwindowed = false\ntsconname = from_archive\n";
    ASSERT_TRUE(WriteTestArchive("main.bfs", {{"config.def", archiveScript}, {"other.cfg", "riwidth = 320\n"}}));
    ASSERT_TRUE(VFSInit());
    // The disk copy is written after VFSInit. That still works because the disk is checked again
    // on every open.
    ASSERT_TRUE(WriteFileBytes("config.def", windowsScript));

    // The disk copy wins over the archive entry, and its CRLF line ends read the same as LF.
    EXPECT_EQ(ConExecFile("config.def"), 0);
    EXPECT_EQ(riwidth.Int(), 1024);
    EXPECT_EQ(riheight.Int(), 768);
    EXPECT_TRUE(rbwindowed.Bool());
    EXPECT_STREQ(tsconname.String(), "from_disk");

    // Once the disk file is removed, the same name resolves to the copy in main.bfs.
    ASSERT_TRUE(PlatformRemoveFile("config.def"));
    EXPECT_EQ(ConExecFile("config.def"), 0);
    EXPECT_EQ(riwidth.Int(), 640);
    EXPECT_EQ(riheight.Int(), 480);
    EXPECT_FALSE(rbwindowed.Bool());
    EXPECT_STREQ(tsconname.String(), "from_archive");

    // A script found nowhere returns -1 and changes nothing.
    EXPECT_EQ(ConExecFile("missing.cfg"), -1);
    EXPECT_EQ(riwidth.Int(), 640);

    for (Saved& s : saved)
        s.cvar.SetFromText(s.text.c_str());
}

// A script line that names no console variable is left out, and the log says which (file and line);
// settings, blank lines and comments are not reported, and damaged bytes show as '?'. A setting
// written after blanks names none (the name starts the line): it is left out and named too.
TEST_F(ConsoleTest, ScriptLinesThatNameNoVariableAreLoggedWithTheirPlace)
{
    struct Saved {
        ConsoleVar& cvar;
        std::string text;
    } saved[] = {{riwidth, riwidth.ValueToText()}};
    // VFSInit fails without main.bfs, so a small archive is written even though the script itself
    // is on disk.
    ASSERT_TRUE(WriteTestArchive("main.bfs", {{"other.cfg", "riwidth = 320\n"}}));
    ASSERT_TRUE(VFSInit());
    // The script's lines are: 1 a setting, 2 blank, 3 a comment, 4 a misspelt name, 5 two damaged
    // bytes, 6 a comment, 7 "zzz", 8 an indented setting, 9 blanks only, 10 and 11 indented
    // comments.
    ASSERT_TRUE(WriteFileBytes("junk.def",
                               "riwidth = 640\n\n# a note\nriwdth = 800\n\xfe\xff junk\n"
                               "// another note\nzzz\n  riwidth = 800\n \t\r\n\t# an indented note\n"
                               "  // another\n"));
    // The log size is taken first, so that only the lines this run writes are compared.
    const size_t log = engine_log::LogSize();
    EXPECT_EQ(ConExecFile("junk.def"), 0);
    EXPECT_EQ(riwidth.Int(), 640);
    const std::string written = engine_log::LogFrom(log);
    EXPECT_EQ(written,
              "junk.def:4: no console variable \"riwdth\": the line is left out\n"
              "junk.def:5: no console variable \"??\": the line is left out\n"
              "junk.def:7: no console variable \"zzz\": the line is left out\n"
              "junk.def:8: the line starts with a blank and names no console variable (\"riwidth\" must start "
              "the line): the line is left out\n");
    for (Saved& s : saved)
        s.cvar.SetFromText(s.text.c_str());
}

// A script value that its variable cannot read is logged with its file and line, and the variable
// takes what its type's rule makes of the text (a non-finite number is refused and the old value stays);
// values read whole log nothing.
TEST_F(ConsoleTest, ScriptValuesTheVariableCannotReadAreLoggedWithTheirPlace)
{
    // Each case starts the variable at start, runs one script line with value, and expects the
    // text form after plus whether the line was logged.
    struct Case {
        ConsoleVar& cvar;
        const char* start;
        const char* value;  // as the script line gives it
        const char* after;  // the variable's text form after the line
        bool logged;
    };
    // As worked cases: "12px" reads 12 and is logged, "99999999999" is clamped to 2147483647,
    // "1e99" is refused so 1.5 stays, and an empty float reads 0 and is logged while an empty bool
    // just toggles. Missing vector parts become 0 and missing colour parts become 1.
    const Case cases[] = {
        {tbconflag, "true", "maybe", "false", true},
        {tbconflag, "false", "True", "false", true},
        {tbconflag, "false", "trueish", "true", true},
        {tbconflag, "false", "true", "true", false},
        {tbconflag, "true", "false", "false", false},
        {tbconflag, "false", "7", "true", false},
        {tbconflag, "false", "", "true", false},  // the toggle
        {ticonnumber, "5", "abc", "0", true},
        {ticonnumber, "5", "12px", "12", true},
        {ticonnumber, "5", "99999999999", "2147483647", true},
        {ticonnumber, "5", "-12", "-12", false},
        {tfconmatch_a, "1.5", "fast", "0", true},
        {tfconmatch_a, "1.5", "1e99", "1.5", true},
        {tfconmatch_a, "1.5", "", "0", true},
        {tfconmatch_a, "1.5", "2.25", "2.25", false},
        {tsconname, "keep", "\"", "keep", true},
        {tsconname, "keep", "\"\"", "keep", true},
        {tsconname, "keep", "", "", false},
        {tsconname, "keep", "\"two words\"", "two words", false},
        {tvconvector, "(1,2,3)", "(4,5)", "(4, 5, 0)", true},
        {tvconvector, "(1,2,3)", "up", "(0, 0, 0)", true},
        {tvconvector, "(1,2,3)", "(4, 5, 6)", "(4, 5, 6)", false},
        {tcconcolour, "(9,9,9,9)", "(255,128,0)", "(255, 128, 0, 1)", true},
        {tcconcolour, "(9,9,9,9)", "red", "(1, 1, 1, 1)", true},
        {tcconcolour, "(9,9,9,9)", "(255, 128, 0, 255)", "(255, 128, 0, 255)", false},
        // Blanks may stand around every part, comma and parenthesis, before and after the value.
        {tvconvector, "(1,2,3)", "(4 , 5 , 6)", "(4, 5, 6)", false},
        {tvconvector, "(1,2,3)", "(4,5,6 )", "(4, 5, 6)", false},
        {tvconvector, "(1,2,3)", "( 4 ,5,\t6\t)", "(4, 5, 6)", false},
        {tvconvector, "(1,2,3)", "  (4, 5, 6)  ", "(4, 5, 6)", false},
        {tvconvector, "(1,2,3)", "(4 , 5 )", "(4, 5, 0)", true},
        {tvconvector, "(1,2,3)", "(4, 5, 6) 7", "(4, 5, 6)", true},
        {tvconvector, "(1,2,3)", "(4, nan, 6)", "(1, 2, 3)", true},
        {tcconcolour, "(9,9,9,9)", "(10, 200, 10, 255 )", "(10, 200, 10, 255)", false},
        {tcconcolour, "(9,9,9,9)", "(10 ,200 ,10 ,255)", "(10, 200, 10, 255)", false},
        {tcconcolour, "(9,9,9,9)", "( 10, 200, 10, 255 )  ", "(10, 200, 10, 255)", false},
        {tcconcolour, "(9,9,9,9)", "(10 , 200 )", "(10, 200, 1, 1)", true},
    };
    ASSERT_TRUE(WriteTestArchive("main.bfs", {{"other.cfg", "riwidth = 320\n"}}));
    ASSERT_TRUE(VFSInit());
    for (const Case& c : cases) {
        // The name comes from the variable itself, so the script line and the expected log line
        // both use exactly that name.
        const std::string name = c.cvar.name.Text();
        SCOPED_TRACE(name + " = " + c.value);
        c.cvar.SetFromText(c.start);
        ASSERT_TRUE(WriteFileBytes("bad.def", std::string("# a setting\r\n") + name + " = " + c.value + "\r\n"));
        const size_t log = engine_log::LogSize();
        EXPECT_EQ(ConExecFile("bad.def"), 0);
        EXPECT_STREQ(c.cvar.ValueToText(), c.after);
        const std::string written = engine_log::LogFrom(log);
        // The expected log line is built from the name, the raw value and the variable's text form
        // after the line.
        const std::string line =
            "bad.def:2: console variable \"" + name + "\" cannot read \"" + c.value + "\": it is now " + c.after + "\n";
        // Logged cases only need to contain this line, while unlogged cases must log nothing at
        // all.
        if (c.logged)
            EXPECT_NE(written.find(line), std::string::npos) << written;
        else
            EXPECT_EQ(written, "");
        // The variable's own reader, without the script line around it, agrees on both counts.
        c.cvar.SetFromText(c.start);
        c.cvar.SetFromText(c.value);
        EXPECT_STREQ(c.cvar.ValueToText(), c.after);
        // The whole-text check holds exactly in the cases the script run leaves unlogged.
        EXPECT_EQ(CVarReadsWholeText(c.cvar, c.value), !c.logged);
    }
    // Puts these variables back to the values they were declared with.
    tbconflag.SetFromText("false");
    ticonnumber.SetFromText("0");
    tfconmatch_a.SetFromText("1.5");
    tsconname.SetFromText("");
}

}  // namespace
