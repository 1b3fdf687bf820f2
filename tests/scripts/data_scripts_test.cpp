// The data scripts (scripts/sample_*, tools/*/make) run on a copy of the source tree with the tools of
// this build: each remakes the committed sample files byte for byte (the textures, sounds and voices
// that ImageMagick, sox and espeak-ng make too, which no other test reads back from their maker), and
// each stops at once, before it writes anything, with one line naming what is missing: a program not
// installed (a "convert" that is not ImageMagick's counts as none) or a tool of ours not built.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(TestDataDir() + "/../..").lexically_normal();
const fs::path kBuild = fs::path(TestBinDir()).parent_path();

class DataScripts : public TempDirTest {
protected:
    // A copy of what the scripts read and write: the scripts, the tools' own scripts and descriptions, data/.
    fs::path CopyTree()
    {
        const fs::path copy = fs::path(TempPath()) / "tree";
        fs::create_directories(copy);
        for (const char* folder : {"scripts", "tools", "data"})
            fs::copy(kSourceRoot / folder, copy / folder, fs::copy_options::recursive);
        return copy;
    }

    // Runs the script of the copy with the arguments; its standard error in `errors`.
    ProgramResult Run(const fs::path& copy, const std::string& script, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeLimit, const ProgramEnvironment& environment = {})
    {
        const fs::path folder = fs::path(TempPath()) / "run";
        fs::create_directories(folder);
        std::vector<std::string> args = {"/bin/bash", (copy / script).string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        const ProgramResult result = RunProgram(args, environment, folder.string(), timeLimit);
        errors = ReadFileBytes((folder / "stderr.txt").string());
        return result;
    }

    // Every file of the copy's data/ that is not the committed one byte for byte, or is not there.
    static std::string Differences(const fs::path& copy)
    {
        std::string found;
        const fs::path committed = kSourceRoot / "data";
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(copy / "data")) {
            if (!entry.is_regular_file())
                continue;
            const fs::path relative = fs::relative(entry.path(), copy / "data");
            if (!fs::exists(committed / relative))
                found += "\n  data/" + relative.string() + ": written, but not committed";
            else if (ReadFileBytes(entry.path().string()) != ReadFileBytes((committed / relative).string()))
                found += "\n  data/" + relative.string() + ": not the committed file";
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(committed)) {
            const fs::path relative = fs::relative(entry.path(), committed);
            if (entry.is_regular_file() && !fs::exists(copy / "data" / relative))
                found += "\n  data/" + relative.string() + ": removed";
        }
        return found;
    }

    std::string errors;
};

// ffmpeg is large, and only the GUI videos need it: scripts/setup installs it on request (--data).
bool FfmpegInstalled()
{
    return fs::exists("/usr/bin/ffmpeg");
}

// A script and what it needs; each is a test of its own, so that each has the test's time to itself.
struct Remake {
    const char* script;
    bool takesBuild;  // the build folder its tools come from (the blood texture's script needs none)
    bool needsFfmpeg;
};

class DataScriptRemakes : public DataScripts, public ::testing::WithParamInterface<Remake> {};

TEST_P(DataScriptRemakes, TheCommittedFilesByteForByte)
{
    const Remake& c = GetParam();
    if (c.needsFfmpeg && !FfmpegInstalled())
        GTEST_SKIP() << c.script << " not run: ffmpeg is not installed (scripts/setup --data installs it)";
    // The script and our tools run as programs of their own on a copy of the tree, whatever ran before
    // in this process: a whole run in another order would only make the same minutes of files again.
    NoteTestWithAChild();
    const fs::path copy = CopyTree();
    const ProgramResult result =
        Run(copy, c.script, c.takesBuild ? std::vector<std::string>{kBuild.string()} : std::vector<std::string>{},
            std::chrono::minutes(10));
    ASSERT_TRUE(result.exited && result.exitCode == 0) << c.script << " failed (exit code " << result.exitCode << "):\n"
                                                       << errors;
    const std::string differences = Differences(copy);
    EXPECT_TRUE(differences.empty()) << "the committed files are not what " << c.script
                                     << " makes (run it and commit what it writes):" << differences;
}

INSTANTIATE_TEST_SUITE_P(
    EachScript, DataScriptRemakes,
    ::testing::Values(Remake{"scripts/sample_map", true, false}, Remake{"scripts/sample_objects", true, false},
                      Remake{"scripts/sample_veg", true, false}, Remake{"scripts/sample_water", false, false},
                      Remake{"scripts/sample_rain", false, false}, Remake{"scripts/sample_particles", true, false},
                      Remake{"tools/sky_objects/make", true, false}, Remake{"tools/gui_pictures/make", false, false},
                      Remake{"scripts/sample_sounds", false, false},
                      Remake{"tools/gui_pictures/make_controls", false, false},
                      Remake{"tools/blood_texture/make", false, false}, Remake{"tools/gui_media/make", false, true}),
    [](const ::testing::TestParamInfo<Remake>& remake) {
        std::string name;
        for (const char* c = remake.param.script; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(DataScripts, EachStopsAtOnceNamingWhatIsMissing)
{
    const fs::path emptyBuild = fs::path(TempPath()) / "empty_build";
    fs::create_directories(emptyBuild);
    const std::string empty = emptyBuild.string();
    const std::string notBuilt = " is not built in " + empty + ": build it first (scripts/build " + empty + ")\n";
    const std::string noImageMagick =
        ": ImageMagick is not installed (no 'convert' of ImageMagick): run scripts/setup --data\n";
    struct Case {
        const char* script;
        std::string missing;  // "convert", "sox", "espeak-ng" or "ffmpeg", or "build" (an empty build folder)
        std::string line;     // the line the script stops with
    };
    const Case cases[] = {
        {"scripts/sample_map", "convert", "sample_map" + noImageMagick},
        {"scripts/sample_map", "build", "sample_map: map_author" + notBuilt},
        {"scripts/sample_objects", "convert", "sample_objects" + noImageMagick},
        {"scripts/sample_objects", "build", "sample_objects: outpost_make" + notBuilt},
        {"scripts/sample_veg", "convert", "sample_veg" + noImageMagick},
        {"scripts/sample_veg", "build", "sample_veg: aff_make" + notBuilt},
        {"scripts/sample_water", "convert", "sample_water" + noImageMagick},
        {"scripts/sample_rain", "convert", "sample_rain" + noImageMagick},
        {"scripts/sample_particles", "build", "sample_particles: aff_make" + notBuilt},
        {"scripts/sample_meshes", "build", "sample_meshes: aff_make" + notBuilt},
        {"scripts/sample_sky", "build", "sample_sky: sky_make" + notBuilt},
        {"scripts/sample_fonts", "build", "sample_fonts: font_make" + notBuilt},
        {"tools/sky_objects/make", "convert", "sky_objects" + noImageMagick},
        {"tools/sky_objects/make", "build", "sky_objects: aff_make" + notBuilt},
        {"tools/gui_pictures/make", "convert", "gui_pictures" + noImageMagick},
        {"tools/gui_pictures/make", "sox", "gui_pictures: sox is not installed: run scripts/setup --data\n"},
        {"tools/gui_pictures/make_controls", "convert", "gui_pictures" + noImageMagick},
        {"scripts/sample_sounds", "sox", "sample_sounds: sox is not installed: run scripts/setup --data\n"},
        {"scripts/sample_sounds", "espeak-ng", "sample_sounds: espeak-ng is not installed: run scripts/setup --data\n"},
        {"tools/gui_media/make", "ffmpeg", "gui_media: ffmpeg is not installed: run scripts/setup --data\n"},
        {"tools/gui_media/make", "convert", "gui_media" + noImageMagick},
        {"tools/vehicle_meshes/make", "build", "vehicle_meshes: aff_make" + notBuilt},
        {"tools/weapon_meshes/make", "build", "weapon_meshes: aff_make" + notBuilt},
    };
    // Each program a script asks for, with the version line by which the script knows it is installed.
    struct Program {
        std::string name;
        const char* version;
    };
    const Program programs[] = {{"convert", "Version: ImageMagick (a stand-in)"},
                                {"sox", "sox:      SoX (a stand-in)"},
                                {"espeak-ng", "eSpeak NG text-to-speech: (a stand-in)"},
                                {"ffmpeg", "ffmpeg version (a stand-in)"}};
    const fs::path copy = CopyTree();
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const Case& c : cases) {
        const std::string label = std::string(c.script) + " without " + c.missing;
        SCOPED_TRACE(label);
        // Stand-ins ahead of the real programs on the path: the missing one answers as a program that is
        // not there does, and the others as installed ones (and refuse any work), so the script stops
        // for this one whichever of them the machine has: ffmpeg, say, only comes with setup's --data.
        const fs::path only = fs::path(TempPath()) / ("only_" + c.missing);
        if (!fs::exists(only)) {
            fs::create_directories(only);
            for (const Program& program : programs) {
                std::ofstream script(only / program.name);
                if (program.name == c.missing)
                    script << "#!/bin/sh\necho \"" << program.name << ": not installed here\" >&2\nexit 127\n";
                else
                    script << "#!/bin/sh\ncase \"$1\" in -version | --version) echo '" << program.version
                           << "'; exit 0 ;; esac\necho \"" << program.name
                           << ": a stand-in, run past the check of another program\" >&2\nexit 1\n";
                script.close();
                fs::permissions(only / program.name, fs::perms::owner_all);
            }
        }
        // Stopping at once takes a moment; a script that went on to build or draw is cut short.
        const bool noBuild = c.missing == "build";
        const ProgramResult result = Run(copy, c.script, {noBuild ? empty : kBuild.string()}, std::chrono::seconds(60),
                                         {{"PATH", only.string() + ":" + path}});
        EXPECT_TRUE(result.exited && result.exitCode != 0)
            << label << ": went on (exit code " << result.exitCode << ")";
        EXPECT_EQ(errors, c.line) << label << ": not the one line wanted";
        const std::string differences = Differences(copy);
        EXPECT_TRUE(differences.empty()) << label << ": wrote before it stopped:" << differences;
        if (!differences.empty()) {
            fs::remove_all(copy / "data");
            fs::copy(kSourceRoot / "data", copy / "data", fs::copy_options::recursive);
        }
    }
}

}  // namespace
