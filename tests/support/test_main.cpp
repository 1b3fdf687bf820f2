// The main of every test program. Engine assertions end the process, so the tests that check them
// run the failing statement in a child. By the time such a test runs, the render device (Mesa) and
// the sound device (OpenAL) may have started threads of their own, and a child that is only forked
// inherits none of them yet joins them on exit; the threadsafe style starts the child as a fresh
// run of this program instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/object_holders.h"
#include "support/run_program.h"

namespace {

// The folder the death tests' children run in, made by the test run and named to them here.
constexpr const char* kDeathTestFolderVariable = "ZINTAR_DEATH_TEST_FOLDER";
constexpr const char* kDeathTestChildFlag = "--gtest_internal_run_death_test";

bool g_deathTestChild = false;

// A death test's child starts in the folder the test run started in, and the engine opens its log
// "zintar.log" there anew ("w") while the statics are built: the run's own log would be cut under it,
// and a later test that reads it would find a run of zero bytes where its text was. So the child moves
// into a folder of its own before any other static is built (the lowest priority a program may use;
// glibc hands the program's arguments to it). The child needs nothing of the run's folder: it runs its
// test again from the fixture's start, and the fixtures that use files make folders of their own.
// Those folders are made in the temporary folder, which is the death tests' folder too: the child dies
// before its fixture can remove them, and the run removes them with its folder.
__attribute__((constructor(101))) void EnterTheDeathTestFolder(int argc, char** argv, char**)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kDeathTestChildFlag, std::strlen(kDeathTestChildFlag)) == 0)
            g_deathTestChild = true;
    }
    const char* folder = std::getenv(kDeathTestFolderVariable);
    if (!g_deathTestChild || !folder)
        return;
    if (::chdir(folder) != 0)
        std::fprintf(stderr, "cannot enter the death tests' folder %s\n", folder);
    ::setenv("TMPDIR", folder, 1);
}

// The death tests' folder of this run: made before the tests, removed with its logs after them.
class DeathTestFolder {
public:
    DeathTestFolder()
    {
        std::error_code failure;
        std::string pattern = (std::filesystem::temp_directory_path(failure) / "zintar_death_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot create the death tests' folder from %s\n", pattern.c_str());
            return;
        }
        m_path = pattern;
        ::setenv(kDeathTestFolderVariable, m_path.c_str(), 1);
    }
    ~DeathTestFolder()
    {
        if (m_path.empty())
            return;
        std::error_code failure;
        std::filesystem::remove_all(m_path, failure);
    }
    DeathTestFolder(const DeathTestFolder&) = delete;
    DeathTestFolder& operator=(const DeathTestFolder&) = delete;

private:
    std::string m_path;
};

}  // namespace

int main(int argc, char** argv)
{
    // A child started for one job does that job and nothing else.
    if (AskedChildJob())
        std::exit(RunAskedChildJob());
    // The tests play missions, or pieces of them, without the program's start: the game's holders let
    // go of what a mission retires or deletes as the start sets them to.
    GameSetForgetHooks();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    if (g_deathTestChild)
        return RUN_ALL_TESTS();
    const DeathTestFolder deathTestFolder;
    return RUN_ALL_TESTS();
}
