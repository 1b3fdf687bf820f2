// The atomic writer against the files a player keeps as he keeps them: a name that is a link (to a
// file elsewhere, through a chain of relative links, to a file not there yet) has the file it names
// written and stays a link; a file keeps its mode and its owner; a file without its owner's write bit
// is left as it is, with an answer of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/kept_files.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string g_temporary;

bool NoteTemporary(AtomicWriteStage stage, const char* temporaryPath)
{
    if (stage == ATOMIC_WRITE_BEFORE_RENAME && temporaryPath)
        g_temporary = temporaryPath;
    return true;
}

TEST(AtomicWrite, WritesTheFileANameStandsForAndKeepsItsModeOrLeavesAReadOnlyOne)
{
    using Links = std::vector<std::pair<std::string, std::string>>;  // a link's name, its text
    struct Case {
        const char* name;
        Links links;         // made in this order; "run/config.def" first when it is a link
        const char* holder;  // the file the bytes go to, relative to the test's folder
        bool holderThere;    // the holder exists before the write, with "old" and `mode`
        mode_t mode;
        AtomicWriteResult wanted;
    };
    const Case cases[] = {
        {"a plain file", {}, "run/config.def", true, 0640, AtomicWriteResult::Written},
        {"a plain file with its set-group bit", {}, "run/config.def", true, 02660, AtomicWriteResult::Written},
        {"a link to a file elsewhere",
         {{"run/config.def", "@/mine/settings.def"}},
         "mine/settings.def",
         true,
         0600,
         AtomicWriteResult::Written},
        {"a chain of relative links",
         {{"run/config.def", "../keep/link.def"}, {"keep/link.def", "real/../real/settings.def"}},
         "keep/real/settings.def",
         true,
         0664,
         AtomicWriteResult::Written},
        {"a link to a file not there yet",
         {{"run/config.def", "../mine/new.def"}},
         "mine/new.def",
         false,
         0,
         AtomicWriteResult::Written},
        {"a read-only file", {}, "run/config.def", true, 0444, AtomicWriteResult::ReadOnly},
        {"a file without its owner's write bit", {}, "run/config.def", true, 0466, AtomicWriteResult::ReadOnly},
        {"a link to a read-only file",
         {{"run/config.def", "../mine/settings.def"}},
         "mine/settings.def",
         true,
         0400,
         AtomicWriteResult::ReadOnly},
        {"a loop of links",
         {{"run/config.def", "other.def"}, {"run/other.def", "config.def"}},
         "",
         false,
         0,
         AtomicWriteResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        fs::create_directories("run");
        struct stat before = {};
        if (c.holderThere) {
            ASSERT_TRUE(WriteFileBytes(c.holder, "old"));
            // Root may give the file away: the new file must be the same owner's. (The mode after the
            // owner: a change of owner clears the set-id bits.)
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(c.holder, 1234, 1234), 0);
            }
            ASSERT_EQ(::chmod(c.holder, c.mode), 0);
            ASSERT_EQ(::stat(c.holder, &before), 0);
        }
        for (const auto& [name, text] : c.links) {
            fs::create_directories(fs::path(name).parent_path());
            // "@" stands for the test's folder: an absolute link.
            fs::create_symlink(text[0] == '@' ? folder.Path() + text.substr(1) : text, name);
        }
        g_temporary.clear();
        SetAtomicWriteTestHook(NoteTemporary);
        const AtomicWriteResult result = PlatformWriteFileAtomically("run/config.def", "new", 3);
        SetAtomicWriteTestHook(nullptr);

        EXPECT_EQ(result, c.wanted);
        for (const auto& [name, text] : c.links)
            EXPECT_TRUE(fs::is_symlink(name)) << name << " is no longer a link";
        if (c.holder[0] != '\0') {
            const bool written = c.wanted == AtomicWriteResult::Written;
            EXPECT_EQ(ReadFileBytes(c.holder), written ? "new" : "old") << "what " << c.holder << " holds";
            EXPECT_FALSE(fs::exists(std::string(c.holder) + ATOMIC_WRITE_SUFFIX));
            // Beside the file itself, so that the rename stays within its folder.
            if (written) {
                EXPECT_EQ(fs::weakly_canonical(g_temporary),
                          fs::weakly_canonical(std::string(c.holder) + ATOMIC_WRITE_SUFFIX))
                    << "the temporary file's place";
            }
        }
        EXPECT_FALSE(fs::exists(std::string("run/config.def") + ATOMIC_WRITE_SUFFIX));
        if (c.holderThere) {
            struct stat after = {};
            ASSERT_EQ(::stat(c.holder, &after), 0);
            char wantedMode[16];
            std::snprintf(wantedMode, sizeof wantedMode, "0%o", static_cast<unsigned>(before.st_mode & 07777));
            EXPECT_EQ(ModeText(c.holder), wantedMode) << "the file's mode";
            EXPECT_EQ(after.st_uid, before.st_uid) << "the owner";
            EXPECT_EQ(after.st_gid, before.st_gid) << "the group";
        }
    }
}

// A write cut off before its rename leaves a temporary file; the next write makes its own anew and
// the file keeps its mode, whatever mode the one left behind had.
TEST(AtomicWrite, ATemporaryFileLeftBehindGivesTheFileNoModeOfItsOwn)
{
    TempDir folder;
    ASSERT_TRUE(WriteFileBytes("config.def", "old"));
    ASSERT_EQ(::chmod("config.def", 0640), 0);
    ASSERT_TRUE(WriteFileBytes(std::string("config.def") + ATOMIC_WRITE_SUFFIX, "torn"));
    ASSERT_EQ(::chmod((std::string("config.def") + ATOMIC_WRITE_SUFFIX).c_str(), 0777), 0);
    EXPECT_EQ(PlatformWriteFileAtomically("config.def", "new", 3), AtomicWriteResult::Written);
    EXPECT_EQ(ReadFileBytes("config.def"), "new");
    EXPECT_EQ(ModeText("config.def"), "0640");
}

}  // namespace
