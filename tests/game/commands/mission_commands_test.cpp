// The mission flow's commands: the mode text, "config.def" and its whole-or-nothing write, the
// lines of the file a rewrite keeps, the display-mode change on a device, the script listing, the briefing's weapons and where an added
// weapon is put on an actor.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/core_cvars.h"
#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "game/game_cvars.h"
#include "game/commands/mission_commands.h"
#include "game/mission_objects/object_factory.h"
#include "gui/screens/gui.h"
#include "platform/d3d8_test_hooks.h"
#include "platform/file_system.h"
#include "render/render_cvars.h"
#include "render/device/render_device.h"
#include "scene/draw_records/draw_lists.h"
#include "support/engine_log.h"
#include "support/files.h"
#include "support/kept_files.h"
#include "support/keep_var.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/test_window.h"
#include "tools/bfs_pack/bfs_pack.h"
#include "world/objects/dynamic_object.h"

namespace {

// The console's lines from one on, each with its own line end; with a start given, only the lines
// that begin with it.
std::string JoinedConsole(int console, size_t from, const std::string& start = "")
{
    // Lines before `from` are skipped. An empty start compares zero characters, so every line
    // matches it.
    const std::vector<std::string> lines = engine_log::ConsoleLines(console);
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].compare(0, start.size(), start) == 0)
            text += lines[i];
    }
    return text;
}

TEST(ModeText, UpToThreeNumbersEndedByBlanksXOrB)
{
    const struct {
        const char* text;
        int count;
        s32_t numbers[3];
    } cases[] = {
        {"800 600 32b", 3, {800, 600, 32}},
        {"1024x768x32", 3, {1024, 768, 32}},
        {"1280 x 1024 x 16", 3, {1280, 1024, 16}},
        {"640 480 16 99", 3, {640, 480, 16}},
        {"800 600", 2, {800, 600, 0}},
        {"800", 1, {800, 0, 0}},
        {"", 0, {0, 0, 0}},
        {"bx ", 0, {0, 0, 0}},
        {"99999999999999 5", 2, {999999999, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with -1 so that each case also proves the slots it leaves unparsed are written as
        // 0.
        s32_t numbers[3] = {-1, -1, -1};
        EXPECT_EQ(ParseModeText(c.text, numbers), c.count);
        EXPECT_EQ(numbers[0], c.numbers[0]);
        EXPECT_EQ(numbers[1], c.numbers[1]);
        EXPECT_EQ(numbers[2], c.numbers[2]);
    }
    s32_t numbers[3] = {7, 7, 7};
    // Null text returns 0 and still zeroes the output.
    EXPECT_EQ(ParseModeText(nullptr, numbers), 0);
    EXPECT_EQ(numbers[0], 0);
}

// Sets each of the nineteen variables the file holds to a fixed value, so a write can be compared
// byte for byte against kGoldenConfig.
class GraphSettings : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ConStartup();
        // Known values for every line of the file.
        const char* const values[][2] = {
            {"rbwindowed", "true"},      {"riwidth", "800"},       {"riheight", "600"},
            {"rirefresh", "75"},         {"rbdrawstats", "false"}, {"rbshowboxes", "false"},
            {"rbtraceraytest", "false"}, {"rbactordirs", "false"}, {"rbdrawfps", "true"},
            {"rbshowpins", "false"},     {"rbshowzones", "false"}, {"gbtop", "false"},
            {"gbthirdperson", "false"},  {"gbfastmove", "false"},  {"gbghost", "false"},
            {"gbwalk", "true"},          {"gb_godmode", "true"},   {"gui_cursorinfo", "false"},
            {"gbteskenable", "false"},
        };
        for (const auto& value : values) {
            ConsoleVar* variable = FindCVar(value[0]);
            ASSERT_NE(variable, nullptr) << value[0];
            variable->SetFromText(value[1]);
        }
        // Cleared so that each test can tell whether the apply asked for the restart message.
        g_gui.lastMessageKey.Assign("");
    }
    void TearDown() override
    {
        // Removes any atomic-write hook a test installed, so a hook that fails writes cannot reach
        // the next test.
        SetAtomicWriteTestHook(nullptr);
        ConShutdown();
        TempDirTest::TearDown();
    }
    KeepAllVars m_keep;
};

// The nineteen lines in the order the write produces them, with the size at 1024x768 and every
// other value as SetUp set it.
const char* const kGoldenConfig =
    "rbwindowed true\n"
    "riwidth 1024\n"
    "riheight 768\n"
    "rirefresh 75\n"
    "rbdrawstats false\n"
    "rbshowboxes false\n"
    "rbtraceraytest false\n"
    "rbactordirs false\n"
    "rbdrawfps true\n"
    "rbshowpins false\n"
    "rbshowzones false\n"
    "gbtop false\n"
    "gbthirdperson false\n"
    "gbfastmove false\n"
    "gbghost false\n"
    "gbwalk true\n"
    "gb_godmode true\n"
    "gui_cursorinfo false\n"
    "gbteskenable false\n";

TEST_F(GraphSettings, ANewSizeWritesTheNineteenLinesAndTheSameSizeWritesNothing)
{
    gs_graphmode.SetString("1024 768 32b");
    EXPECT_EQ(GameApplyGraphSettings(nullptr), 0);
    EXPECT_EQ(ReadFileBytes("config.def"), kGoldenConfig);
    EXPECT_EQ(riwidth.Int(), 1024);
    EXPECT_EQ(riheight.Int(), 768);
    EXPECT_STREQ(g_gui.lastMessageKey.Text(), "_fnmsg_restart_game");
    // After a finished write, no temporary file with the atomic-write suffix is left next to
    // config.def.
    EXPECT_FALSE(std::filesystem::exists(std::string("config.def") + ATOMIC_WRITE_SUFFIX));

    std::filesystem::remove("config.def");
    g_gui.lastMessageKey.Assign("");
    // Same width and height with different bits. Even though the file was removed, nothing is
    // written and no message is set, so only the size decides whether a write happens.
    gs_graphmode.SetString("1024x768x16");
    EXPECT_EQ(GameApplyGraphSettings(nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists("config.def"));
    EXPECT_STREQ(g_gui.lastMessageKey.Text(), "");
}

// The sample's "config.def" with lines a player added: one setting with a Windows line end, a
// comment, a size line in the form without blanks (the rewrite owns it, so it must go) and a last
// line without its line end.
std::string ConfigWithPlayerLines()
{
    // The sample file sits outside the test data folder, reached relative to it. The appended last
    // line deliberately has no line end.
    return ReadFileBytes(TestDataDir() + "/../../data/sample/config.def") +
           "rbshadows = true\r\n# my own settings\nriwidth=1280\ngs_serverport = 17001";
}

// The names the lines of a console script set, in their order (blank lines and comments left out).
std::vector<std::string> NamesSetBy(const std::string& script)
{
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from < script.size()) {
        std::size_t end = script.find('\n', from);
        end = end == std::string::npos ? script.size() : end;
        // The name runs up to the first blank, '=', CR or LF, so "riwidth=1280" gives "riwidth".
        // On a last line without a line end, find_first_of returns npos, and substr stops at the
        // end of the text.
        const std::string name = script.substr(from, script.find_first_of(" =\r\n", from) - from);
        // Comment lines and names that are not console variables are not counted.
        if (!name.empty() && name[0] != '#' && FindCVar(name.c_str()))
            names.push_back(name);
        from = end + 1;
    }
    return names;
}

// Each variable's text after a start runs "config.def" as the working folder holds it; the
// variables are put back after.
std::vector<std::string> ValuesAfterAStart(const std::vector<std::string>& names)
{
    KeepAllVars start;
    // Runs the file as a start would, and expects 0 from it.
    EXPECT_EQ(ConExecFile("config.def"), 0);
    std::vector<std::string> values;
    for (const std::string& name : names)
        values.emplace_back(FindCVar(name.c_str())->ValueToText());
    return values;
}

// A new size rewrites the file the next start runs: every other line a start reads stays, and that
// start sets every variable as the old file did but the size. The file it replaces may be loose or
// the packed one the archive holds.
TEST_F(GraphSettings, TheRewriteKeepsEveryLineItDoesNotOwn)
{
    const std::string old = ConfigWithPlayerLines();
    // The rewrite keeps these lines of the old file after the golden lines. "riwidth=1280" is
    // dropped because the rewrite owns that setting, the CR LF line is kept byte for byte, and the
    // last line gains its line end.
    const std::string kept =
        "gs_curprimaryweapon = carried_rifle\n"
        "gs_cursecondaryweapon =\n"
        "gs_curexplosiveweapon =\n"
        "gs_curexpdevicesweapon =\n"
        "gs_grenadeweapon = carried_grenade\n"
        "gballmissions = true\n"
        "gs_photos = photo_gate photo_huts\n"
        "gs_briefinglandmap = map_01_land\n"
        "rbshadows = true\r\n"
        "# my own settings\n"
        "gs_serverport = 17001\n";
    const std::vector<std::string> names = NamesSetBy(old);
    ASSERT_TRUE(WriteFileBytes("config.def", old));
    // What a start sets from the old file, with only the size changed to 1024 by 768. This is what
    // a start from the rewritten file must produce.
    std::vector<std::string> wanted = ValuesAfterAStart(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "riwidth")
            wanted[i] = "1024";
        else if (names[i] == "riheight")
            wanted[i] = "768";
    }
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "loose");
        std::filesystem::remove("config.def");
        if (packed) {
            std::string error;
            // In the packed round, config.def exists only inside main.bfs, so the apply has to
            // read the archive's copy and write a loose file.
            ASSERT_TRUE(WriteFileBytes("packed/config.def", old));
            ASSERT_TRUE(BfsPackFolder("packed", "main.bfs", error)) << error;
            ASSERT_TRUE(VFSInit());
        } else {
            ASSERT_TRUE(WriteFileBytes("config.def", old));
        }
        riwidth.SetInt(800);
        riheight.SetInt(600);
        gs_graphmode.SetString("1024 768 32b");
        EXPECT_EQ(GameApplyGraphSettings(nullptr), 0);
        // Shut down first, so that the reads after it see the loose file the apply wrote rather
        // than the archive's copy.
        VFSShutdown();
        EXPECT_EQ(ReadFileBytes("config.def"), kGoldenConfig + kept);
        EXPECT_EQ(ValuesAfterAStart(names), wanted);
        // A rewrite of the rewritten file writes the same bytes.
        riwidth.SetInt(800);
        EXPECT_EQ(GameApplyGraphSettings(nullptr), 0);
        EXPECT_EQ(ReadFileBytes("config.def"), kGoldenConfig + kept);
    }
}

// "Apply" writes the file the player keeps as he keeps it: where "config.def" is a link, the file it
// names (the link stays); a file keeps its mode; a file he made read-only is left as it is, the new size
// holds for this run, and one line says so and how to keep it. Made writable, the same "Apply" again
// keeps the size.
TEST_F(GraphSettings, ApplyWritesThroughALinkKeepsTheModeAndLeavesAReadOnlyFile)
{
    namespace fs = std::filesystem;
    const std::string old = "rbwindowed true\ngballmissions = true\n";
    const std::string applied = kGoldenConfig + std::string("gballmissions = true\n");
    const std::string line =
        "config.def is read-only and left as it is: the display mode 1024x768 is not kept for "
        "the next start; make it writable (chmod u+w config.def) and apply again\n";
    const struct {
        const char* name;
        bool link;
        const char* mode;  // octal, as chmod takes it
    } cases[] = {
        {"a plain file", false, "0640"},
        {"a link", true, "0600"},
        {"a read-only file", false, "0444"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the link round, the player's real file is mine/settings.def, and config.def is a
        // symbolic link to it.
        const std::string kept = c.link ? "mine/settings.def" : "config.def";
        fs::remove(kept);
        ASSERT_TRUE(WriteFileBytes(kept, old));
        // The mode text is read as octal, so "0640" gives the permission bits chmod expects.
        ASSERT_EQ(::chmod(kept.c_str(), static_cast<mode_t>(std::stoul(c.mode, nullptr, 8))), 0);
        // The link is made only when it does not already exist. The remove at the end of each
        // round deletes config.def itself, the link in the link round.
        if (c.link && !fs::is_symlink("config.def"))
            fs::create_symlink("mine/settings.def", "config.def");
        // A file counts as read-only when the owner's write bit is clear, as in 0444.
        const bool readOnly = (std::stoul(c.mode, nullptr, 8) & S_IWUSR) == 0;
        riwidth.SetInt(800);
        riheight.SetInt(600);
        g_gui.lastMessageKey.Assign("");
        gs_graphmode.SetString("1024 768 32b");
        const size_t consoleFrom = engine_log::ConsoleLines(0).size();
        const size_t logFrom = engine_log::LogSize();

        // A read-only file makes the apply return -1, yet riwidth is 1024 afterwards either way.
        EXPECT_EQ(GameApplyGraphSettings(nullptr), readOnly ? -1 : 0);
        EXPECT_EQ(ReadFileBytes(kept), readOnly ? old : applied) << "what " << kept << " holds";
        EXPECT_EQ(fs::is_symlink("config.def"), c.link);
        // The rewrite keeps the file's mode and does not replace it with a default one.
        EXPECT_EQ(ModeText(kept), c.mode) << "the file's mode";
        EXPECT_EQ(riwidth.Int(), 1024) << "the size holds for this run";
        EXPECT_STREQ(g_gui.lastMessageKey.Text(), readOnly ? "" : "_fnmsg_restart_game");
        // The read-only case prints exactly that one line on console 0 and logs it too. A write
        // that succeeds prints nothing there.
        EXPECT_EQ(JoinedConsole(0, consoleFrom), readOnly ? line : "");
        const std::string logged = engine_log::LogFrom(logFrom);
        EXPECT_EQ(logged.find(line) != std::string::npos, readOnly) << "the log:\n" << logged;
        if (readOnly) {
            fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
            // riwidth already reads 1024, but after the refused write this apply still writes the
            // file and sets the restart message.
            EXPECT_EQ(GameApplyGraphSettings(nullptr), 0) << "the same mode applied again";
            EXPECT_EQ(ReadFileBytes(kept), applied);
            EXPECT_STREQ(g_gui.lastMessageKey.Text(), "_fnmsg_restart_game");
        }
        fs::remove("config.def");
    }
}

TEST_F(GraphSettings, AModeTextWithoutASizeIsRefusedAndWritesNothing)
{
    ASSERT_TRUE(WriteFileBytes("config.def", "rbwindowed false\n"));
    // None of these gives both a width and a height above zero: there are no numbers, only one, a
    // zero size, or letters alone. Each returns -1, leaves the file and riwidth (800 from SetUp)
    // as they were, and sets no message.
    for (const char* text : {"", "1024", "0 0 32", "x b"}) {
        SCOPED_TRACE(text);
        gs_graphmode.SetString(text);
        EXPECT_EQ(GameApplyGraphSettings(nullptr), -1);
        EXPECT_EQ(ReadFileBytes("config.def"), "rbwindowed false\n");
        EXPECT_EQ(riwidth.Int(), 800);
        EXPECT_STREQ(g_gui.lastMessageKey.Text(), "");
    }
}

TEST_F(GraphSettings, AWriteThatStopsHalfWayLeavesTheOldFileWhole)
{
    ASSERT_TRUE(WriteFileBytes("config.def", "rbwindowed false\n"));
    gs_graphmode.SetString("1024 768 32b");
    // The disk fails half-way through the temporary file.
    SetAtomicWriteTestHook([](AtomicWriteStage stage, const char*) { return stage != ATOMIC_WRITE_HALF_WRITTEN; });
    EXPECT_EQ(GameApplyGraphSettings(nullptr), -1);
    EXPECT_EQ(ReadFileBytes("config.def"), "rbwindowed false\n");
    EXPECT_FALSE(std::filesystem::exists(std::string("config.def") + ATOMIC_WRITE_SUFFIX));
    EXPECT_STREQ(g_gui.lastMessageKey.Text(), "");
}

TEST_F(GraphSettings, AProcessKilledInTheMiddleOfTheWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(WriteFileBytes("config.def", "rbwindowed false\n"));
    // The child writes config.def and kills itself half way, so no cleanup of any kind runs. The
    // parent then checks what is left on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetAtomicWriteTestHook([](AtomicWriteStage stage, const char*) {
            if (stage == ATOMIC_WRITE_HALF_WRITTEN)
                raise(SIGKILL);
            return true;
        });
        const std::string text = GameConfigText();
        // The child calls the atomic write directly with the same text the apply would write.
        PlatformWriteFileAtomically("config.def", text.data(), text.size());
        // _exit skips atexit handlers and static destructors, so the child never runs the test
        // framework's shutdown code.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child died from the signal rather than finishing its write.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileBytes("config.def"), "rbwindowed false\n");
    // The next write takes the torn temporary file's place.
    const std::string text = GameConfigText();
    // A torn temporary file left by the killed child does not stop the next write, and no
    // temporary file remains after it.
    ASSERT_EQ(PlatformWriteFileAtomically("config.def", text.data(), text.size()), AtomicWriteResult::Written);
    EXPECT_EQ(ReadFileBytes("config.def"), text);
    EXPECT_FALSE(std::filesystem::exists(std::string("config.def") + ATOMIC_WRITE_SUFFIX));
}

// Each test brings up the renderer on a test window. The D3D8 test hooks record every device
// creation attempt and can make chosen depth formats fail. m_linesBefore marks where this test's
// console output begins.
class SetMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConStartup();
        ASSERT_EQ(RenderInit(m_window.Handle()), 0);
        SceneDrawListsInit();
        D3D8TestClearCreateAttempts();
        m_linesBefore = engine_log::ConsoleLines(0).size();
    }
    void TearDown() override
    {
        // Clears the list of failing depth formats before the renderer is shut down.
        D3D8TestFailDepthFormats(nullptr, 0);
        RenderShutdown(false);
        ConShutdown();
    }
    // The depth format of each recorded creation attempt, in the order they were tried.
    static std::vector<D3DFORMAT> DepthFormatsTried()
    {
        const D3D8CreateAttempt* attempts = nullptr;
        const int count = D3D8TestCreateAttempts(&attempts);
        std::vector<D3DFORMAT> formats;
        for (int i = 0; i < count; ++i)
            formats.push_back(attempts[i].depthFormat);
        return formats;
    }
    TestWindow m_window;
    KeepVar m_width{riwidth};
    KeepVar m_height{riheight};
    KeepVar m_windowed{rbwindowed};
    size_t m_linesBefore = 0;
};

TEST_F(SetMode, TheSixFormatsAreTriedInOrderAndAFailurePrintsTheErrorLine)
{
    rbwindowed.SetBool(true);
    const D3DFORMAT all[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D16};
    // All four depth formats fail, so every attempt fails.
    D3D8TestFailDepthFormats(all, 4);
    riwidth.SetInt(64);
    EXPECT_EQ(GameSetMode("96 72 32"), -1);
    // Six attempts for four formats: D24X8 and D16 are each tried twice, in exactly this order.
    EXPECT_EQ(DepthFormatsTried(), (std::vector<D3DFORMAT>{D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D24X8,
                                                           D3DFMT_D16, D3DFMT_D16}));
    EXPECT_EQ(JoinedConsole(0, m_linesBefore),
              "\x0E\x02"
              "Error while setting display mode !\n");
    // A mode that fails to set leaves riwidth as it was.
    EXPECT_EQ(riwidth.Int(), 64);
}

TEST_F(SetMode, ASetModeReportsItselfAndMissingBitsCountAsZero)
{
    rbwindowed.SetBool(true);
    EXPECT_EQ(GameSetMode("96 72 32"), 0);
    EXPECT_EQ(riwidth.Int(), 96);
    EXPECT_EQ(riheight.Int(), 72);
    EXPECT_EQ(GameSetMode("80x60"), 0);
    // Both lines begin with "Mode set". The second text has no bits, so they are printed as 0.
    EXPECT_EQ(JoinedConsole(0, m_linesBefore, "Mode set"), "Mode set to 96x72 32bit\nMode set to 80x60 0bit\n");
    EXPECT_EQ(riwidth.Int(), 80);

    // Cleared so that the check below sees only attempts made by the two calls that follow.
    D3D8TestClearCreateAttempts();
    // A single number, or no text at all, returns -1 before any device creation is tried.
    EXPECT_EQ(GameSetMode("640"), -1);
    EXPECT_EQ(GameSetMode(nullptr), -1);
    EXPECT_TRUE(DepthFormatsTried().empty()) << "too few numbers try no mode";
    EXPECT_EQ(riwidth.Int(), 80);
}

// Each test runs in its own temporary folder, with a script cache created before it and destroyed
// after it.
class ScriptListing : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ConStartup();
        CreateScriptCache();
    }
    void TearDown() override
    {
        DestroyScriptCache();
        ConShutdown();
        TempDirTest::TearDown();
    }
};

TEST_F(ScriptListing, TheTreeIsPrintedWithThreeBlanksPerLevel)
{
    ASSERT_TRUE(WriteFileBytes("script/listed.scr",
                               "<menu>\n"
                               "  title main;\n"
                               "  <button>\n"
                               "    pos 1 2 3;\n"
                               "    hidden;\n"
                               "  </button>\n"
                               "  <empty>\n"
                               "  </empty>\n"
                               "</menu>\n"
                               "version 2;\n"));
    const size_t before = engine_log::ConsoleLines(0).size();
    EXPECT_EQ(GamePrintScript("listed"), 0);
    // Statements at a level are printed before that level's blocks, so the trailing "version 2;"
    // comes first under <GLOBAL>. Each level adds three blanks, and an empty block still prints
    // both its opening and closing lines.
    EXPECT_EQ(JoinedConsole(0, before),
              "-----Script 'listed'-----\n"
              "<GLOBAL>\n"
              "   version 2;\n"
              "   <menu>\n"
              "      title main;\n"
              "      <button>\n"
              "         pos 1 2 3;\n"
              "         hidden;\n"
              "      </button>\n"
              "      <empty>\n"
              "      </empty>\n"
              "   </menu>\n"
              "</GLOBAL>\n");

    const size_t afterListing = engine_log::ConsoleLines(0).size();
    GamePrintScript("missing");
    // Ends the current console line so that the error message is joined as one whole line.
    ConPrint(0, "\n");
    EXPECT_EQ(JoinedConsole(0, afterListing), "No such script file: missing\n");
}

// An object that keeps what the weapon template sets on it.
class ArmedObject : public DynamicObject {
public:
    // Records only the values of "attach", replacing any recorded earlier, and answers true for
    // every key.
    bool SetParam(const char* key, const EngineString* values, int count) override
    {
        if (std::string(key) == "attach") {
            attached.clear();
            for (int i = 0; i < count; ++i)
                attached.emplace_back(values[i].Text());
        }
        return true;
    }
    std::vector<std::string> attached;
};

TEST_F(ScriptListing, AnAddedWeaponGoesToTheHandOrWhereItsInactivePinSays)
{
    const struct {
        const char* pinLine;
        u8_t inHand;
        std::vector<std::string> attached;
    } cases[] = {
        {"", 1, {"torso", "xhand_r", "x1"}},
        {"pin_inactive xtorso_b\n", 1, {"torso", "xhand_r", "x1"}},
        {"", 0, {"legs", "xleg_r02", "x2"}},
        {"pin_inactive xtorso_b\n", 0, {"torso", "xtorso_b", "x2"}},
        {"pin_inactive xleg_l01\n", 0, {"legs", "xleg_l01", "x2"}},
        {"pin_inactive t\n", 0, {"legs", "t", "x2"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinLine);
        SCOPED_TRACE(static_cast<int>(c.inHand));
        // A new file name for each case, so no case can reuse a template that was read for an
        // earlier one.
        const std::string name = "gun" + std::to_string(round++);
        ASSERT_TRUE(WriteFileBytes("object/weapons/" + name + ".def", std::string(c.pinLine) + "attach $0 $1 $2\n"));
        ArmedObject actor;
        GameAddWeaponToActor(name.c_str(), &actor, c.inHand);
        EXPECT_EQ(actor.attached, c.attached);
    }
    DefFileFreeAll();
}

TEST_F(ScriptListing, TheBriefingTakesTheWeaponsTheMissionChooses)
{
    KeepAllVars keep;
    dsmap.SetString("m_brief");
    gs_curprimaryweapon.SetString("old_primary");
    gs_cursecondaryweapon.SetString("old_secondary");
    // setprimary replaces the primary weapon. setexplosive has no value, and the secondary key is
    // absent, so the secondary weapon keeps its old text.
    ASSERT_TRUE(WriteFileBytes("mission/m_brief/mission.wpn", "setprimary rifle\nsetexplosive\n"));
    ASSERT_TRUE(WriteFileBytes("mission/m_brief/mission.inf", "gs_briefing = read\n"));
    // Filling the quick mission information also runs mission.inf, which sets gs_briefing, and
    // marks the quick mission as chosen.
    EXPECT_EQ(FindCVar("gx_fillquickmissioninfo")->value.handler(nullptr), 0);
    EXPECT_TRUE(GameQuickMissionChosen());
    EXPECT_STREQ(gs_curprimaryweapon.String(), "rifle");
    EXPECT_STREQ(gs_cursecondaryweapon.String(), "old_secondary") << "an absent key leaves its variable";
    EXPECT_STREQ(FindCVar("gs_briefing")->String(), "read");
    // Filling the full mission information clears that mark.
    EXPECT_EQ(FindCVar("gx_fillmissioninfo")->value.handler(nullptr), 0);
    EXPECT_FALSE(GameQuickMissionChosen());
    DefFileFreeAll();
}

}  // namespace
