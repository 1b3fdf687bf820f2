// Every sound name the packed sample gives resolves to one of its files, found as the game finds it:
// the sound script's blocks (with their "property path" folders), the materials' hit and footstep
// sets ("material\" + name), the bullets' hit, fly-by and burst sets, the missions' ambient sounds and
// music, and the message voices of each locale's "messages.asc" (in "voice\_common\" unless a
// "sounddir" line moves them); and every sound block an object definition names is in the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/def_file.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "core/strings/text_case.h"
#include "tests/core/sound/sound_fixture.h"
#include "support/test_paths.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(TestDataDir() + "/../../data/sample").lexically_normal();

struct SoundName {
    std::string name;
    bool variants;  // a set's name: the file itself or its first numbered variant "<name>_0"
    std::string from;
};

class SampleSoundNames : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        std::string error;
        ASSERT_TRUE(BfsPackFolder(kSample.string().c_str(), "main.bfs", error)) << error;
        ASSERT_TRUE(VFSInit());
        CreateScriptCache();
        StartSound();
    }
    void TearDown() override
    {
        DestroyScriptCache();
        DefFileFreeAll();
        SoundTest::TearDown();
        VFSShutdown();
    }

    // The files of a sample folder, as the archive names them ("object\actors\soldier.def").
    static std::vector<std::string> SampleFiles(const char* folder, const char* extension)
    {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSample / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != extension)
                continue;
            std::string name = fs::relative(entry.path(), kSample).string();
            std::replace(name.begin(), name.end(), '/', '\\');
            files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    void FromSoundScript()
    {
        ScriptFile* script = GetScriptFile("sound", false);
        ASSERT_NE(script, nullptr);
        for (const ScriptSection* block : script->Root()->children) {
            std::string folder;
            for (const ScriptCommand& line : block->commands) {
                if (CompareNoCase(line.Keyword(), "property") == 0 && CompareNoCase(line.Word(1), "path") == 0)
                    folder = line.Word(2);
                if (CompareNoCase(line.Keyword(), "sound") != 0)
                    continue;
                for (int word = 3; word < line.WordCount(); ++word)
                    if (line.Word(word)[0])
                        names.push_back({folder + "\\" + line.Word(word), true,
                                         "script\\sound.scr <" + std::string(block->Name()) + ">"});
            }
        }
    }

    void FromMaterials()
    {
        ScriptFile* script = GetScriptFile("material", false);
        ASSERT_NE(script, nullptr);
        for (const ScriptSection* material : script->Root()->children) {
            for (const ScriptSection* part : material->children) {
                const std::string from =
                    "script\\material.scr <" + std::string(material->Name()) + "> <" + part->Name() + ">";
                const bool steps = CompareNoCase(part->Name(), "STEP") == 0;
                const bool sounding =
                    CompareNoCase(part->Name(), "HIT") == 0 || CompareNoCase(part->Name(), "GRENADE") == 0;
                for (size_t i = 0; i < part->commands.size() && (steps ? i < 3 : sounding && i < 1); ++i)
                    if (part->commands[i].Word(2)[0])
                        names.push_back({std::string("material\\") + part->commands[i].Word(2), true, from});
            }
        }
    }

    void FromBullets()
    {
        ScriptFile* script = GetScriptFile("bullet", false);
        ASSERT_NE(script, nullptr);
        for (const ScriptSection* bullet : script->Root()->children) {
            for (const ScriptCommand& line : bullet->commands) {
                if (CompareNoCase(line.Keyword(), "property") != 0)
                    continue;
                const char* key = line.Word(1);
                // The last word that names a sound: the burst names its three levels.
                int last = 0;
                if (CompareNoCase(key, "sound_explo") == 0)
                    last = 5;
                else if (CompareNoCase(key, "sound_hit") == 0 || CompareNoCase(key, "sound_fly") == 0)
                    last = 3;
                for (int word = 3; word <= last; ++word)
                    names.push_back(
                        {line.Word(word), true, "script\\bullet.scr <" + std::string(bullet->Name()) + ">"});
            }
        }
    }

    void FromMissions()
    {
        for (const std::string& file : SampleFiles("mission", ".def")) {
            DefFile* definition = DefFileLoad(file.c_str());
            ASSERT_NE(definition, nullptr) << file;
            for (const DefEntry* entry = definition->first; entry; entry = entry->next) {
                if (CompareNoCase(entry->key.Text(), "sound") == 0)
                    names.push_back({entry->Value(0), true, file});
                else if (CompareNoCase(entry->key.Text(), "envsound") == 0)
                    names.push_back({entry->Value(0), false, file});
            }
            DefFileRelease(definition);
        }
    }

    // The folder carries over from the common list to a language's, as the voices are loaded.
    void FromMessages()
    {
        std::vector<std::string> lists = {"locale\\_common\\messages.asc"};
        for (const std::string& file : SampleFiles("locale", ".asc"))
            if (file.size() > 13 && file.compare(file.size() - 13, 13, "\\messages.asc") == 0 &&
                file.find("_common") == std::string::npos)
                lists.push_back(file);
        std::string folder = "voice\\_common\\";
        for (const std::string& file : lists) {
            DefFile* list = DefFileLoad(file.c_str());
            ASSERT_NE(list, nullptr) << file;
            for (const DefEntry* entry = list->first; entry; entry = entry->next) {
                if (CompareNoCase(entry->key.Text(), "sounddir") == 0)
                    folder = std::string(entry->Value(0)) + "\\";
                else if (entry->valueCount >= 2)
                    names.push_back({folder + entry->Value(1), false, file + " " + entry->key.Text()});
            }
            DefFileRelease(list);
        }
    }

    // The sound blocks the object definitions name ("soundset", "weapon_sound"), with their files.
    std::vector<std::pair<std::string, std::string>> BlocksNamed()
    {
        std::vector<std::pair<std::string, std::string>> blocks;
        for (const std::string& file : SampleFiles("object", ".def")) {
            DefFile* definition = DefFileLoad(file.c_str());
            EXPECT_NE(definition, nullptr) << file;
            if (!definition)
                continue;
            for (const DefEntry* entry = definition->first; entry; entry = entry->next)
                if (CompareNoCase(entry->key.Text(), "soundset") == 0 ||
                    CompareNoCase(entry->key.Text(), "weapon_sound") == 0)
                    blocks.emplace_back(entry->Value(0), file);
            DefFileRelease(definition);
        }
        return blocks;
    }

    bool Named(const char* name) const
    {
        return std::any_of(names.begin(), names.end(),
                           [&](const SoundName& n) { return CompareNoCase(n.name.c_str(), name) == 0; });
    }

    std::vector<SoundName> names;
};

TEST_F(SampleSoundNames, EveryNameResolvesToAFileOfTheSample)
{
    FromSoundScript();
    FromMaterials();
    FromBullets();
    FromMissions();
    FromMessages();
    // The full-screen video player asks for this one itself, whatever the video.
    names.push_back({"intro", false, "the intro video"});
    std::string unresolved;
    for (const SoundName& n : names) {
        const bool found = SoundLoad(nullptr, n.name.c_str(), SOUND_MODE_OBJECT) ||
                           (n.variants && SoundLoad(nullptr, (n.name + "_0").c_str(), SOUND_MODE_OBJECT));
        if (!found)
            unresolved += "\n  '" + n.name + "' (" + n.from + ")";
    }
    EXPECT_TRUE(unresolved.empty()) << "names without a file under sound\\:" << unresolved;

    // Each kind of sound has its place in the data: were one gone, the list above would not miss it.
    const char* const placed[] = {
        "weapons\\rifle_shot", "weapons\\rifle_echo",        "weapons\\rifle_reload",
        "weapons\\rifle_aim",  "weapons\\grenade_throw",     "weapons\\grenade_burst_near",
        "material\\wood_hit",  "material\\step_ground_walk", "material\\step_wood_run",
        "soldier\\who_there",  "soldier\\grenade_near",      "soldier\\death_torso",
        "vehicles\\jeep_idle", "vehicles\\jeep_destroy",     "ambient\\birds",
        "music\\outpost",      "voice\\_common\\checkfire",  "voice\\_common\\health50",
    };
    std::string unplaced;
    for (const char* name : placed)
        if (!Named(name))
            unplaced += " " + std::string(name);
    EXPECT_TRUE(unplaced.empty()) << "sounds the sample's data does not name:" << unplaced;
}

TEST_F(SampleSoundNames, EverySoundBlockAnObjectNamesIsInTheSoundScript)
{
    ScriptFile* script = GetScriptFile("sound", false);
    ASSERT_NE(script, nullptr);
    std::string missing, named;
    for (const auto& [block, file] : BlocksNamed()) {
        named += " " + block;
        if (!script->Root()->FindChild(block.c_str()))
            missing += "\n  <" + block + "> (" + file + ")";
    }
    EXPECT_TRUE(missing.empty()) << "blocks not in script\\sound.scr:" << missing;
    // The soldiers, the jeep, the rifle and the grenade each name theirs.
    for (const char* block : {" soldier", " jeep", " rifle", " grenade"})
        EXPECT_NE(named.find(block), std::string::npos) << "no definition names the block" << block << ":" << named;
}

}  // namespace
