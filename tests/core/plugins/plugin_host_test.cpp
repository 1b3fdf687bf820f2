// The plug-in host with real ".plg" libraries built from tests/plugins: loading order, events,
// faults of plug-ins, version warnings, the lookups a plug-in makes, and unloading and reloading.
// Each test plug-in writes what it receives to "plugin_trace.txt" in the working folder.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/frame_view.h"
#include "core/log.h"
#include "core/plugins/plugin_host.h"
#include "core/winos.h"
#include "game/game_state.h"
#include "gui/gui_test_hooks.h"
#include "platform/test_input.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The log is opened in the folder the test process starts in, before any test changes folder.
const std::string g_logPath = [] {
    // getcwd returns null when the path does not fit the 4096-byte buffer, and the path then falls
    // back to a relative "./zintar.log".
    char folder[4096];
    return std::string(getcwd(folder, sizeof folder) ? folder : ".") + "/zintar.log";
}();

constexpr u32_t kCallHostEntry = 0x7F0001;  // the trace plug-in calls the host entry named by the parameter

// One entry per message the host prints through the print hook, in order; SetUp clears it so each
// test sees only its own.
std::vector<std::string> g_printed;

// Longer messages are cut to the 2048-byte buffer by vsnprintf; the text keeps its newline and the
// return value is always 0.
int CapturePrint(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_printed.emplace_back(text);
    return 0;
}

// Creates folder/plugins when needed; copy_file with default options throws when the file already
// exists, so each plug-in can be copied once per folder.
void CopyPlugin(const fs::path& folder, const char* fileName)
{
    fs::create_directories(folder / "plugins");
    fs::copy_file(fs::path(TestPluginDir()) / fileName, folder / "plugins" / fileName);
}

// A final newline adds no empty line, and a last line without one is still kept.
std::vector<std::string> ReadLines(const fs::path& path)
{
    std::istringstream text(ReadFileBytes(path.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The trace with the details of "init" lines dropped.
std::vector<std::string> TraceSummary(const fs::path& path = "plugin_trace.txt")
{
    std::vector<std::string> lines = ReadLines(path);
    for (std::string& line : lines) {
        // Cuts each line just after ": init", dropping the space and the addresses: in "Good
        // plugin: init block=..." the match is at 11, so the line is cut to 17 characters, "Good
        // plugin: init".
        const size_t details = line.find(": init ");
        if (details != std::string::npos)
            line.resize(details + 6);
    }
    return lines;
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& wanted)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line == wanted ? 1 : 0;
    return count;
}

// The key=value words of each "init" line of the plug-in.
std::vector<std::map<std::string, std::string>> InitReports(const std::string& pluginName)
{
    std::vector<std::map<std::string, std::string>> reports;
    const std::string prefix = pluginName + ": init ";
    for (const std::string& line : ReadLines("plugin_trace.txt")) {
        // rfind from position 0 only tests whether the line starts with the prefix, so event lines
        // and other plug-ins' lines are skipped.
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::map<std::string, std::string> words;
        std::istringstream text(line.substr(prefix.size()));
        for (std::string word; text >> word;) {
            // Split at the first '='; a word without one gets itself as both key and value because
            // npos + 1 wraps to 0, and a repeated key keeps its last value.
            const size_t equals = word.find('=');
            words[word.substr(0, equals)] = word.substr(equals + 1);
        }
        reports.push_back(words);
    }
    return reports;
}

std::uintptr_t Hex(const std::string& text)
{
    return static_cast<std::uintptr_t>(std::stoull(text, nullptr, 16));
}

std::uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer);
}

s32_t CommandsNamed(const char* name)
{
    s32_t count = 0;
    // Counts every entry with this exact name, so a command registered twice reads 2.
    for (ConsoleVar* var = CVarListHead(); var; var = var->next)
        count += std::string(var->name.Text()) == name ? 1 : 0;
    return count;
}

class PluginHostTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The plug-ins look the host up through the global dictionary.
        RegisterHostInterface(g_pluginHost);
        // The hook in place is kept and put back in TearDown before the base tear-down, so later
        // tests print where they did before.
        m_previousHook = GetPluginPrintHook();
        SetPluginPrintHook(CapturePrint);
        g_printed.clear();
    }
    void TearDown() override
    {
        SetPluginPrintHook(m_previousHook);
        TempDirTest::TearDown();
    }
    void Copy(const char* fileName) { CopyPlugin(fs::current_path(), fileName); }

private:
    PluginPrintFn m_previousHook = nullptr;
};

TEST_F(PluginHostTest, LoadsPluginsInNameOrderAndSendsEventsInThatOrder)
{
    // b_thrower is copied first yet loads second, so the order follows the file names; notes.txt
    // is neither loaded nor reported.
    Copy("b_thrower.plg");
    Copy("a_good.plg");
    ASSERT_TRUE(WriteFileBytes("plugins/notes.txt", "not a plug-in"));

    PluginHost host;
    host.LoadFolder("plugins");
    ASSERT_EQ(host.PluginCount(), 2);
    EXPECT_STREQ(host.Plugin(0)->Name(), "Good plugin");
    EXPECT_STREQ(host.Plugin(0)->Path(), "plugins\\a_good.plg");
    EXPECT_STREQ(host.Plugin(1)->Name(), "Thrower plugin");
    EXPECT_EQ(host.Plugin(0)->Type(), 7);

    // The result is the last answering plug-in's.
    EXPECT_EQ(host.Broadcast(HookGameModsInit, 0), 22);
    // Trace codes are decimal hook numbers, HookGameModsInit showing as 30003; every plug-in is
    // initialised before any event is sent.
    EXPECT_EQ(TraceSummary(), (std::vector<std::string>{
                                  "Good plugin: init",
                                  "Thrower plugin: init",
                                  "Good plugin: event 30003 0",
                                  "Thrower plugin: event 30003 0",
                              }));
    EXPECT_TRUE(g_printed.empty());
}

TEST_F(PluginHostTest, ThrowingPluginIsStoppedAndTheOthersGoOn)
{
    Copy("a_good.plg");
    Copy("b_thrower.plg");
    PluginHost host;
    host.LoadFolder("plugins");
    ASSERT_EQ(host.PluginCount(), 2);

    // The thrower throws on its first frame event, so 11 is the good plug-in's answer; later
    // broadcasts skip the stopped plug-in, which printed one message and stays loaded.
    EXPECT_EQ(host.Broadcast(HookFrame, 0), 11);
    host.Broadcast(HookFrame, 0);
    host.Broadcast(HookGuiReady, 0);

    EXPECT_EQ(g_printed, std::vector<std::string>{"Exception occured in plugin 'Thrower plugin'. Plugin stopped.\n"});
    EXPECT_TRUE(host.Plugin(1)->IsStopped());
    EXPECT_TRUE(host.Plugin(1)->IsLoaded());
    EXPECT_FALSE(host.Plugin(0)->IsStopped());
    const std::vector<std::string> trace = TraceSummary();
    EXPECT_EQ(CountLines(trace, "Good plugin: event 40000 0"), 2u);
    EXPECT_EQ(CountLines(trace, "Good plugin: event 50000 0"), 1u);
    // The thrower's one traced frame event is the one it failed on; later HookFrame and
    // HookGuiReady events do not reach it.
    EXPECT_EQ(CountLines(trace, "Thrower plugin: event 40000 0"), 1u);
    EXPECT_EQ(CountLines(trace, "Thrower plugin: event 50000 0"), 0u);
}

struct VersionCase {
    const char* file;
    int major;
    int minor;
    const char* warning;  // null: none
};

void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << c.file;
}

class PluginVersions : public PluginHostTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PluginVersions, NewerPluginsAreWarnedAboutAndUsedAnyway)
{
    const VersionCase& c = GetParam();
    Copy(c.file);
    PluginHost host;
    PluginRecord* record = host.LoadPluginFile("plugins", c.file);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->VersionMajor(), c.major);
    EXPECT_EQ(record->VersionMinor(), c.minor);
    // A newer version gives exactly one warning at load and nothing more; the plug-in still
    // answers events.
    EXPECT_EQ(g_printed, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    EXPECT_FALSE(record->IsStopped());
    EXPECT_NE(host.Broadcast(HookFrame, 0), 0);
}

// A minor-only difference is written with a leading dot (".2 > .1"), a major one as plain numbers
// ("1 > 0").
INSTANTIATE_TEST_SUITE_P(
    Versions, PluginVersions,
    ::testing::Values(VersionCase{"a_good.plg", 0, 1, nullptr},
                      VersionCase{"c_newer_minor.plg", 0, 2,
                                  "Warning, version of plugin 'Minor plugin' is newer than server(.2 > .1).\n"},
                      VersionCase{"c_newer_major.plg", 1, 0,
                                  "Warning, version of plugin 'Major plugin' is newer than server(1 > 0).\n"}));

// Broken plug-in files and plug-ins without required exports (also run under the sanitizers).
class PluginHostRobustness : public PluginHostTest {};

TEST_F(PluginHostRobustness, MissingInfoExportsReportTheLibraryHandleAndKeepTheRecord)
{
    Copy("d_no_info.plg");
    PluginHost host;
    PluginRecord* record = host.LoadPluginFile("plugins", "d_no_info.plg");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->IsLoaded());
    // Without the info exports the only identity is the library handle, written as a decimal
    // integer through std::to_string of its address.
    EXPECT_EQ(g_printed,
              std::vector<std::string>{"Error loading plugin '" + std::to_string(Address(record->Module())) + "'\n"});
    EXPECT_EQ(record->Name(), nullptr);
    EXPECT_EQ(host.PluginCount(), 1);
    // What the bind had set stays: the hook answers.
    EXPECT_EQ(host.Broadcast(HookFrame, 0), 55);
    EXPECT_EQ(TraceSummary(), (std::vector<std::string>{"No info plugin: init", "No info plugin: event 40000 0"}));
}

TEST_F(PluginHostRobustness, MissingHookProcStopsThePluginAtItsFirstEvent)
{
    Copy("e_no_hook.plg");
    PluginHost host;
    PluginRecord* record = host.LoadPluginFile("plugins", "e_no_hook.plg");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(g_printed.empty());
    EXPECT_FALSE(record->IsStopped());

    // Loading prints nothing; the first event finds no hook procedure, answers 0 and stops the
    // plug-in, and the second broadcast adds no second message.
    EXPECT_EQ(host.Broadcast(HookFrame, 0), 0);
    host.Broadcast(HookFrame, 0);
    EXPECT_EQ(g_printed, std::vector<std::string>{"Exception occured in plugin 'No hook plugin'. Plugin stopped.\n"});
    EXPECT_TRUE(record->IsStopped());
}

TEST_F(PluginHostRobustness, FilesThatAreNoPluginsLoadNothing)
{
    PluginHost host;
    host.LoadFolder("plugins");  // no such folder
    fs::create_directories("plugins");
    host.LoadFolder("plugins");
    // Each is a .plg that is not a loadable library: an empty file, plain text, an ELF header
    // followed by 0xff bytes, and below a folder with that ending.
    ASSERT_TRUE(WriteFileBytes("plugins/empty.plg", ""));
    ASSERT_TRUE(WriteFileBytes("plugins/text.plg", "not a library"));
    // The literal is split after "\x7f" because a hex escape takes every hex digit that follows,
    // and the "E" would join it.
    ASSERT_TRUE(WriteFileBytes("plugins/elf.plg", std::string("\x7f"
                                                              "ELF\x02\x01\x01",
                                                              7) +
                                                      std::string(64, '\xff')));
    fs::create_directories("plugins/folder.plg");
    host.LoadFolder("plugins");
    EXPECT_EQ(host.LoadPluginFile("plugins", "missing.plg"), nullptr);
    EXPECT_EQ(host.LoadPluginFile(std::string(300, 'x').c_str(), "a_good.plg"), nullptr);
    EXPECT_EQ(host.PluginCount(), 0);
    EXPECT_EQ(host.Broadcast(HookFrame, 0), 0);
    EXPECT_TRUE(g_printed.empty());
}

TEST_F(PluginHostTest, PluginFindsHostEntriesThroughItsCallbackBlock)
{
    static ConsoleVar probe("plgtest_probe", CVAR_INT, "7");
    g_frameView.frameTime = 0.025f;
    Copy("a_good.plg");
    PluginHost host;
    PluginRecord* record = host.LoadPluginFile("plugins", "a_good.plg");
    ASSERT_NE(record, nullptr);

    // Each key names an entry the plug-in looked up; its value is the address it got, in
    // hexadecimal.
    const auto reports = InitReports("Good plugin");
    ASSERT_EQ(reports.size(), 1u);
    const auto& found = reports[0];
    EXPECT_EQ(Hex(found.at("block")), Address(record->CallbackBlock()));
    EXPECT_EQ(Hex(found.at("framedtime")), Address(&g_frameView.frameTime));
    // The plug-in reads the float through the address it found and prints it.
    EXPECT_EQ(found.at("value"), "0.025");
    EXPECT_EQ(Hex(found.at("cvar")), Address(CVarListHeadAddress()));
    EXPECT_EQ(Hex(found.at("FindCVar")), reinterpret_cast<std::uintptr_t>(&FindCVar));
    EXPECT_EQ(Hex(found.at("probe")), Address(&probe));
    EXPECT_EQ(Hex(found.at("ConPrint")), reinterpret_cast<std::uintptr_t>(&ConPrint));
    // Lookups are exact: "conprint" finds nothing while "ConPrint" does, and "getValue" is no
    // entry, both giving a null address.
    EXPECT_EQ(Hex(found.at("conprint")), 0u);
    EXPECT_EQ(Hex(found.at("getValue")), 0u);
}

TEST_F(PluginHostTest, UnloadRemovesThePluginsCommandsAndLoadBindsItAgain)
{
    const char* command = "plgtest_cmd_a_good";
    Copy("a_good.plg");
    {
        PluginHost host;
        PluginRecord* record = host.LoadPluginFile("plugins", "a_good.plg");
        ASSERT_NE(record, nullptr);
        // Binding registers the plug-in's one command, and calling its handler writes "command
        // first" to the trace.
        ASSERT_EQ(CommandsNamed(command), 1);
        EXPECT_EQ(record->CreatedCommandCount(), 1);
        CVarListFind(command)->value.handler("first");

        // A disabled plug-in gets no events: parameter 1 never shows in the trace, while 2 after
        // re-enabling does.
        record->SetEnabled(false);
        host.Broadcast(HookFrame, 1);
        record->SetEnabled(true);
        host.Broadcast(HookFrame, 2);

        // Unloading removes the command but keeps the record's name; enabling without a library
        // leaves it stopped, so parameter 3 is not traced either.
        record->Unload();
        EXPECT_FALSE(record->IsLoaded());
        EXPECT_TRUE(record->IsStopped());
        EXPECT_EQ(CommandsNamed(command), 0);
        EXPECT_STREQ(record->Name(), "Good plugin");
        record->SetEnabled(true);  // no library: nothing to enable
        EXPECT_TRUE(record->IsStopped());
        host.Broadcast(HookFrame, 3);

        // Load binds the library again, registering the command anew and clearing the stop.
        ASSERT_TRUE(record->Load());
        EXPECT_TRUE(record->IsLoaded());
        EXPECT_FALSE(record->IsStopped());
        EXPECT_EQ(CommandsNamed(command), 1);
        CVarListFind(command)->value.handler("second");
        host.Broadcast(HookFrame, 4);

        // Bound twice, with the same block both times.
        const auto reports = InitReports("Good plugin");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(Hex(reports[0].at("block")), Address(record->CallbackBlock()));
        EXPECT_EQ(Hex(reports[1].at("block")), Address(record->CallbackBlock()));
    }
    EXPECT_EQ(CommandsNamed(command), 0);
    EXPECT_EQ(TraceSummary(), (std::vector<std::string>{
                                  "Good plugin: init",
                                  "Good plugin: command first",
                                  "Good plugin: event 40000 2",
                                  "Good plugin: init",
                                  "Good plugin: command second",
                                  "Good plugin: event 40000 4",
                              }));
}

// The plug-ins load before the consoles exist: what the host reports on them at start-up must reach
// the log, or a plug-in that failed to bind is reported nowhere.
TEST_F(PluginHostTest, StartUpReportsBindErrorsAndVersionWarningsInTheLog)
{
    // Sorted by name, the two newer versions warn first, then d_no_info, the third record, fails
    // its info lookup.
    Copy("c_newer_major.plg");
    Copy("c_newer_minor.plg");
    Copy("d_no_info.plg");
    const std::string marker = "-- plug-ins at start-up --\n";
    Log("%s", marker.c_str());

    LoadPlugins();
    ASSERT_EQ(g_pluginHost.PluginCount(), 3);
    // The handle is read while the library is still loaded, since the error line in the log names
    // it.
    const std::string handle = std::to_string(Address(g_pluginHost.Plugin(2)->Module()));
    UnloadPlugins();

    const std::string log = ReadFileBytes(g_logPath);
    // rfind finds this run's marker, so lines from earlier tests in the same log are ignored.
    const size_t start = log.rfind(marker);
    ASSERT_NE(start, std::string::npos);
    // "Loading plugins..." ends without a newline, so the messages follow it on the same line and
    // "done" closes the block.
    EXPECT_EQ(log.substr(start + marker.size()),
              "Loading plugins..."
              "Warning, version of plugin 'Major plugin' is newer than server(1 > 0).\n"
              "Warning, version of plugin 'Minor plugin' is newer than server(.2 > .1).\n"
              "Error loading plugin '" +
                  handle +
                  "'\n"
                  "done\n");
}

// A host entry is a plain function with no context, so the record to unload reaches it through
// this global.
PluginRecord* g_recordToUnload = nullptr;

void UnloadRecordUnderCall()
{
    g_recordToUnload->Unload();
}

TEST_F(PluginHostTest, UnloadAskedDuringThePluginsOwnCallWaitsUntilTheCallReturns)
{
    // Registered on the global host, once per process, through a static set by a lambda; later
    // runs of the test reuse the entry.
    static bool registered = [] {
        g_pluginHost.RegisterHostEntry(reinterpret_cast<void*>(&UnloadRecordUnderCall), "plgtest_unload");
        return true;
    }();
    ASSERT_TRUE(registered);
    Copy("a_good.plg");
    PluginHost host;
    g_recordToUnload = host.LoadPluginFile("plugins", "a_good.plg");
    ASSERT_NE(g_recordToUnload, nullptr);

    // The parameter is the entry's name as a C string; the plug-in calls the entry, so Unload is
    // asked while the plug-in's own call is still running, and "called back" is still its last
    // trace line.
    host.Broadcast(kCallHostEntry, reinterpret_cast<std::uintptr_t>("plgtest_unload"));
    EXPECT_FALSE(g_recordToUnload->IsLoaded());
    EXPECT_TRUE(g_recordToUnload->IsStopped());
    EXPECT_EQ(TraceSummary().back(), "Good plugin: called back");
    EXPECT_TRUE(g_printed.empty());
}

// The whole program with two plug-ins in its folder "plugins", run in a child process of its own:
// start-up events, then the frame event on every pass of the menu loop until the menu quits, after
// kMenuPasses passes however fast the machine runs them.
constexpr int kMenuPasses = 4;
int g_menuPasses = 0;

bool QuitAfterSomePasses(s32_t* stateWord)
{
    // With kMenuPasses at 4, passes 1 to 3 keep the menu up and pass 4 writes LOOP_QUIT and
    // returns false, so four menu frames run.
    if (++g_menuPasses < kMenuPasses)
        return true;
    *stateWord = LOOP_QUIT;
    return false;
}

int RunProgramWithPlugins()
{
    GuiSetTestFrameHook(QuitAfterSomePasses);
    // An empty command line starts no mission, so the program stays in its menu loop until the
    // hook quits it.
    char commandLine[] = "";
    const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOW);
    GuiSetTestFrameHook(nullptr);
    return exitCode;
}

// Registered during static initialisation, so the child job can be found by name before any test
// runs.
const bool g_programJob = RegisterChildJob("plugin_host_program", RunProgramWithPlugins);

TEST(PluginHostProgram, PluginsGetStartUpEventsAndTheFrameEventOnEveryMenuPass)
{
    TempDir folder;
    const fs::path path = folder.Path();
    // The child runs in this folder with a windowed config and both plug-ins, so its log and trace
    // are read from there.
    ASSERT_TRUE(WriteTestArchive((path / "main.bfs").string(), {{"config.def", "rbwindowed = 1\n"}}));
    CopyPlugin(path, "a_good.plg");
    CopyPlugin(path, "b_thrower.plg");

    const ProgramResult result = RunChildJob("plugin_host_program", path);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << ReadFileBytes((path / "stderr.txt").string());
    EXPECT_NE(ReadFileBytes((path / "zintar.log").string()).find("Loading plugins...done\n"), std::string::npos);

    std::vector<std::string> good, thrower;
    for (const std::string& line : TraceSummary(path / "plugin_trace.txt"))
        (line.rfind("Good", 0) == 0 ? good : thrower).push_back(line);
    const std::vector<std::string> startUp = {"init", "event 30003 0", "event 50000 0"};
    ASSERT_EQ(good.size(), startUp.size() + kMenuPasses) << "a frame event for each menu pass";
    for (size_t i = 0; i < good.size(); ++i)
        EXPECT_EQ(good[i], "Good plugin: " + (i < startUp.size() ? startUp[i] : "event 40000 0")) << i;
    // The thrower gets the three start-up events and one frame event, the one it fails on, and
    // nothing after.
    EXPECT_EQ(thrower, (std::vector<std::string>{"Thrower plugin: init", "Thrower plugin: event 30003 0",
                                                 "Thrower plugin: event 50000 0", "Thrower plugin: event 40000 0"}));
}

}  // namespace
