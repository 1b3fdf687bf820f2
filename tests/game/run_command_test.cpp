// The run command (scripts/run) started a second time beside a zintar already running from the same
// run folder: the running program must keep its own plug-in, archive, videos and log; and the sample's
// settings put in the run folder once, where a player edits them. The command runs in a copy of the
// source tree whose setup, build, packer and program are small stand-ins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A program of the stand-in tree: a shell script, executable.
void Script(const fs::path& root, const std::string& relative, const std::string& body)
{
    ASSERT_TRUE(WriteFileBytes(root / relative, "#!/bin/sh\n" + body)) << relative;
    fs::permissions(root / relative, fs::perms::owner_all, fs::perm_options::add);
}

// The stand-ins' inputs of one round: the packer copies "content" of the sample folder into the
// archive; the program writes its log from the plug-in it finds.
void Sources(const fs::path& root, const std::string& round)
{
    ASSERT_TRUE(WriteFileBytes(root / "data/sample/content", "archive " + round));
    ASSERT_TRUE(WriteFileBytes(root / "data/sample/component/gui/intro.avi", "video " + round));
    ASSERT_TRUE(WriteFileBytes(root / "build-run/bin/plugins/ptk.plg", "plugin " + round));
    ASSERT_TRUE(WriteFileBytes(root / "data/sample/config.def", "riwidth = 800\nround = " + round + "\n"));
}

// The path as one word of a shell line, whatever it holds.
std::string ShellWord(const std::string& path)
{
    std::string word = "'";
    for (char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// What a file descriptor opened before reads now, from its start.
std::string ReadHeld(int descriptor)
{
    std::string bytes;
    char buffer[256];
    off_t at = 0;
    for (ssize_t got; (got = pread(descriptor, buffer, sizeof(buffer), at)) > 0; at += got)
        bytes.append(buffer, static_cast<size_t>(got));
    return bytes;
}

std::string ReadPath(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return "(missing)";
    std::string bytes = ReadHeld(descriptor);
    close(descriptor);
    return bytes;
}

// The stand-in tree: the run command and its stand-ins; answers the line that runs the command.
std::string StandInTree(const fs::path& root)
{
    fs::create_directories(root / "scripts");
    fs::copy_file(TestDataDir() + "/../../scripts/run", root / "scripts/run");
    Script(root, "scripts/setup", "exit 0\n");
    Script(root, "scripts/build", "exit 0\n");
    Script(root, "build-run/bin/bfs_pack", "cat \"$1/content\" > \"$2\"\n");
    Script(root, "build-run/bin/zintar", "echo \"log of $(cat plugins/ptk.plg)\" > zintar.log\n");
    return "bash " + ShellWord(root / "scripts/run") + " >/dev/null 2>&1";
}

TEST(RunCommand, ARunningProgramKeepsItsOwnFilesWhenTheCommandRunsAgain)
{
    TempDir root;
    const std::string command = StandInTree(root.Path());

    Sources(root.Path(), "1");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The first program holds its files open, as a running zintar does.
    const char* const kFiles[] = {"run/main.bfs", "run/plugins/ptk.plg", "run/component/gui/intro.avi",
                                  "run/zintar.log"};
    const std::string kFirst[] = {"archive 1", "plugin 1", "video 1", "log of plugin 1\n"};
    int held[4];
    for (int i = 0; i < 4; ++i) {
        held[i] = open((root / kFiles[i]).c_str(), O_RDONLY);
        ASSERT_GE(held[i], 0) << kFiles[i];
        EXPECT_EQ(ReadHeld(held[i]), kFirst[i]) << kFiles[i];
    }

    Sources(root.Path(), "2");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string kSecond[] = {"archive 2", "plugin 2", "video 2", "log of plugin 2\n"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kFiles[i]);
        EXPECT_EQ(ReadHeld(held[i]), kFirst[i]) << "the running program's copy";
        EXPECT_EQ(ReadPath(root / kFiles[i]), kSecond[i]) << "the new program's";
        close(held[i]);
    }
    // The first program's log is still there to read; no half-installed file is left behind.
    EXPECT_EQ(ReadPath(root / "run/zintar.log.old"), kFirst[3]);
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "run"))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), root / "run").string());
    EXPECT_EQ(names, (std::set<std::string>{"main.bfs", "plugins/ptk.plg", "component/gui/intro.avi", "zintar.log",
                                            "zintar.log.old", "config.def"}));
}

// A loose "config.def" replaces the packed one whole: the first run puts the sample's whole file in the
// run folder for the player to edit, and a later run keeps the player's file, edited or his own.
TEST(RunCommand, TheSampleSettingsAreCopiedOnceAndThePlayersFileIsKept)
{
    TempDir root;
    const std::string command = StandInTree(root.Path());
    Sources(root.Path(), "1");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadPath(root / "run/config.def"), "riwidth = 800\nround = 1\n");

    const std::string edited = "riwidth = 800\nround = 1\ngbconsoles = true\n";
    root.Write("run/config.def", edited);
    Sources(root.Path(), "2");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadPath(root / "run/config.def"), edited);
    // Only at the run: the build step alone (scripts/test's) leaves the run folder's settings alone.
    fs::remove(root / "run/config.def");
    const std::string buildOnly = "ZINTAR_RUN_BUILD_ONLY=1 " + command;
    ASSERT_EQ(std::system(buildOnly.c_str()), 0);
    EXPECT_EQ(ReadPath(root / "run/config.def"), "(missing)");
}

// An earlier release's "Display modes" -> "Apply" cut config.def to its own 19 lines, without the lines
// the sample's missions, weapons and briefing need. The run gives back each line of the sample's file
// whose variable the player's file lacks, after the player's lines as they stand, and says so in one
// line; a file that lacks nothing is not written.
TEST(RunCommand, TheRunGivesBackTheSampleLinesACutConfigLacks)
{
    const std::string sample = ReadPath(TestDataDir() + "/../../data/sample/config.def");
    ASSERT_NE(sample, "(missing)");
    // What the earlier release's "Apply" wrote for a 1024 x 768 window.
    const std::string cut =
        "rbwindowed true\nriwidth 1024\nriheight 768\nrirefresh 0\nrbdrawstats false\nrbshowboxes false\n"
        "rbtraceraytest false\nrbactordirs false\nrbdrawfps false\nrbshowpins false\nrbshowzones false\n"
        "gbtop false\ngbthirdperson false\ngbfastmove false\ngbghost false\ngbwalk true\ngb_godmode false\n"
        "gui_cursorinfo false\ngbteskenable false\n";
    const std::string sampleOwnLines =
        "gs_curprimaryweapon = carried_rifle\ngs_cursecondaryweapon =\ngs_curexplosiveweapon =\n"
        "gs_curexpdevicesweapon =\ngs_grenadeweapon = carried_grenade\ngballmissions = true\n"
        "gs_photos = photo_gate photo_huts\ngs_briefinglandmap = map_01_land\n";
    const std::string said = "scripts/run: run/config.def lacked the sample's settings of ";
    const std::string ownNames =
        "gs_curprimaryweapon gs_cursecondaryweapon gs_curexplosiveweapon gs_curexpdevicesweapon gs_grenadeweapon "
        "gballmissions gs_photos gs_briefinglandmap";
    const std::string edited = "riwidth = 1024\n" + sample.substr(sample.find('\n') + 1) + "gbconsoles = true\n";
    struct Case {
        const char* name;
        std::string players;
        std::string wanted;  // run/config.def after the run
        std::string line;    // all the run says ("" for nothing)
    };
    const Case cases[] = {
        {"cut to the 19 lines", cut, cut + sampleOwnLines, said + ownNames + "; added with the sample's values\n"},
        {"the whole file, edited", edited, edited, ""},
        // A Windows file whose last line has no line end: its lines stay as they are; the added ones
        // start a line of their own.
        {"a Windows file of two lines", "riwidth = 640\r\nriheight = 480",
         "riwidth = 640\r\nriheight = 480\n"
         "rbwindowed = true\n" +
             sampleOwnLines,
         said + "rbwindowed " + ownNames + "; added with the sample's values\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const std::string command = StandInTree(root.Path());
        Sources(root.Path(), "1");
        root.Write("data/sample/config.def", sample);
        root.Write("run/config.def", c.players);
        // The run's own output, which the other tests throw away.
        const std::string run = command.substr(0, command.find(" >")) + " >'" + (root / "said.txt") + "' 2>&1";
        ASSERT_EQ(std::system(run.c_str()), 0);
        EXPECT_EQ(ReadPath(root / "run/config.def"), c.wanted) << "run/config.def after the run";
        EXPECT_EQ(ReadPath(root / "said.txt"), c.line) << "what the run said";
    }
}

// The give-back adds to the player's file and to nothing else: what he commented out stays off, a
// file that a link names gets the lines itself and the link stays, a file he made read-only is left
// as it is with one line saying what it lacks and how to add it. The checkout's path plays no part,
// whatever it holds; a second run finds nothing to add and says nothing (a read-only file's line
// again).
TEST(RunCommand, TheGiveBackKeepsThePlayersCommentsLinksAndReadOnlyFile)
{
    const std::string sample = ReadPath(TestDataDir() + "/../../data/sample/config.def");
    ASSERT_NE(sample, "(missing)");
    // The sample's lines but two the player commented out, one he wrote after blanks (the program
    // reads no variable there), and one with a comment of its own naming a variable.
    const std::string commented =
        "riwidth = 1024\nriheight = 768\nrbwindowed = true\ngs_curprimaryweapon = carried_rifle\n"
        "gs_cursecondaryweapon =\ngs_curexplosiveweapon =\ngs_curexpdevicesweapon =\n"
        "  gs_grenadeweapon = mine\n#gs_photos = photo_gate photo_huts\n  // gballmissions = false\n"
        "\t# no map in the briefing: gs_briefinglandmap\n";
    const std::string cut = "riwidth = 1024\nriheight = 768";
    const std::string cutGiven = cut + "\n" + sample.substr(sample.find("rbwindowed"));
    const std::string added = "; added with the sample's values\n";
    const std::string allNames =
        "rbwindowed gs_curprimaryweapon gs_cursecondaryweapon gs_curexplosiveweapon gs_curexpdevicesweapon "
        "gs_grenadeweapon gballmissions gs_photos gs_briefinglandmap";
    enum class Kind { kFile, kLink, kReadOnly };
    struct Case {
        const char* name;
        Kind kind;
        std::string players;
        std::string wanted;  // the player's file after the runs
        std::string said;    // what the first run says
        bool saidAgain;      // the second run says it again (else nothing)
    };
    const Case cases[] = {
        {"commented out", Kind::kFile, commented, commented + "gs_grenadeweapon = carried_grenade\n",
         "scripts/run: run/config.def lacked the sample's settings of gs_grenadeweapon" + added, false},
        {"a link", Kind::kLink, cut, cutGiven,
         "scripts/run: run/config.def lacked the sample's settings of " + allNames + added, false},
        {"read-only", Kind::kReadOnly, cut, cut,
         "scripts/run: run/config.def lacks the sample's settings of " + allNames +
             "; it is read-only and left as it is: add their lines from data/sample/config.def, or make it "
             "writable (chmod u+w run/config.def) and run again\n",
         true},
    };
    for (const char* checkout : {"checkout", "check\\tout 'b'"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + checkout);
            TempDir top;
            const fs::path root = top / checkout;
            const std::string command = StandInTree(root);
            Sources(root, "1");
            ASSERT_TRUE(WriteFileBytes(root / "data/sample/config.def", sample));
            // The file the player keeps: run/config.def itself, or a file of his that it links to.
            const fs::path players =
                c.kind == Kind::kLink ? fs::path(top / "mine/settings.def") : root / "run/config.def";
            ASSERT_TRUE(WriteFileBytes(players, c.players));
            if (c.kind == Kind::kLink) {
                fs::create_directories(root / "run");
                fs::create_symlink("../../mine/settings.def", root / "run/config.def");
            }
            if (c.kind == Kind::kReadOnly)
                fs::permissions(players, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            struct stat before;
            ASSERT_EQ(stat(players.c_str(), &before), 0);

            const std::string run =
                command.substr(0, command.find(" >")) + " >" + ShellWord(top / "said.txt") + " 2>&1";
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round == 0 ? "the first run" : "the second run");
                ASSERT_EQ(std::system(run.c_str()), 0);
                EXPECT_EQ(ReadPath(players), c.wanted) << "the player's file";
                EXPECT_EQ(ReadPath(top / "said.txt"), round == 0 || c.saidAgain ? c.said : std::string())
                    << "what the run said";
                EXPECT_EQ(fs::is_symlink(root / "run/config.def"), c.kind == Kind::kLink);
                struct stat after;
                ASSERT_EQ(stat(players.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "the player's file was replaced by another";
                EXPECT_EQ(after.st_mode, before.st_mode);
            }
            fs::permissions(players, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

}  // namespace
