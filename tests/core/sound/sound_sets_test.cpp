// Waves cached by name, instances, sound sets with their picks, and the sound script.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "support/engine_log.h"
#include "tests/core/sound/sound_fixture.h"

using namespace sound_test;

namespace {

class SoundSetsTest : public SoundTest {
protected:
    // Every test reads scripts, so the script cache lives for the whole test; TearDown destroys it
    // and shuts the virtual file system before the base class shuts sound down.
    void SetUp() override
    {
        SoundTest::SetUp();
        CreateScriptCache();
    }
    void TearDown() override
    {
        DestroyScriptCache();
        VFSShutdown();
        SoundTest::TearDown();
    }
    // 441 frames by default, a hundredth of a second at 44.1 kHz; the path is relative to the
    // test's folder.
    static void Wave(const std::string& path, int frames = 441)
    {
        WaveShape shape;
        shape.frames = frames;
        ASSERT_TRUE(WriteWave(path, shape));
    }
    // A table read from a one-section script.
    std::unique_ptr<SoundSetTable> Table(const std::string& body, const char* section = "obj")
    {
        // Wraps the body in one <obj> section and rebuilds the script cache so the rewritten file
        // is read rather than a copy cached by an earlier call; the caller owns the returned
        // table.
        WriteFileBytes("script/sound.scr", "<obj>" + body + "</obj>");
        DestroyScriptCache();
        CreateScriptCache();
        return std::unique_ptr<SoundSetTable>(LoadSoundSets(&object, section));
    }

    PlacedObject object{{0.0f, 0.0f, 0.0f}};
};

TEST_F(SoundSetsTest, VariantsAreTheBaseAndItsNumberedRunUpToTheFirstGap)
{
    struct Case {
        const char* folder;  // "" for names without a folder
        std::vector<const char*> files;
        s32_t variants;
    };
    // c0 counts its base and both numbered files; c1 stops at the gap before shot_2 and counts
    // only shot_0; c3 has no shot_0, so shot_1 lies past the gap and only the base counts; c4 has
    // no file; the last case has no folder line.
    const std::vector<Case> cases = {
        {"c0", {"shot", "shot_0", "shot_1"}, 3},
        {"c1", {"shot_0", "shot_2"}, 1},
        {"c2", {"shot_0", "shot_1"}, 2},
        {"c3", {"shot", "shot_1"}, 1},
        {"c4", {}, 0},
        {"", {"shot", "shot_0"}, 2},
    };
    for (const Case& c : cases)
        for (const char* file : c.files)
            Wave(std::string("sound/") + c.folder + (c.folder[0] ? "/" : "") + file + ".wav");
    // Started only once every file of every case is written.
    StartSound();
    ASSERT_TRUE(object.sound->CreateAudioPath());
    for (const Case& c : cases) {
        // The folder comes from a "property path" line; without one the name is looked up directly
        // under sound\.
        const std::string folderLine = c.folder[0] ? std::string("property path ") + c.folder + ";" : "";
        std::unique_ptr<SoundSetTable> table = Table(folderLine + "sound 0 fire shot;");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->Set(SOUND_FIRE), nullptr) << c.folder;
        EXPECT_EQ(table->Set(SOUND_FIRE)->Count(0), c.variants) << c.folder;
    }
}

TEST_F(SoundSetsTest, ScriptLinesGiveLevelsParametersAndProperties)
{
    for (const char* name : {"a", "b", "c"})
        Wave(std::string("sound/s/") + name + ".wav");
    StartSound();
    struct Case {
        const char* line;
        s32_t property;
        std::vector<s32_t> levels;  // variants per level; empty: no set stored
        s32_t parameter;
    };
    // Each word after the property fills the next level and the number before it becomes
    // extraParam; the cases show keywords and property names read without regard to case, "12ms"
    // read as 12 and "x" as 0, a missing file leaving its level empty while the next word still
    // fills level 1, and an unknown property, no words or another keyword storing no set, while
    // "fire" with no wave words still stores an empty set.
    for (const Case& c : {
             Case{"sound 250 fire a b c;", SOUND_FIRE, {1, 1, 1}, 250},
             Case{"SOUND 12ms Fire a;", SOUND_FIRE, {1, 0, 0}, 12},
             Case{"sound x death_head b a;", SOUND_DEATH_HEAD, {1, 1, 0}, 0},
             Case{"sound 5 grenade_near missing a ;", SOUND_GRENADE_NEAR, {0, 1, 0}, 5},
             Case{"sound 5 no_such_property a;", 0, {}, 0},
             Case{"sound 5 fire;", SOUND_FIRE, {0, 0, 0}, 5},
             Case{"sound 5;", 0, {}, 0},
             Case{"other 5 fire a;", 0, {}, 0},
         }) {
        std::unique_ptr<SoundSetTable> table = Table(std::string("property path s;") + c.line);
        ASSERT_NE(table, nullptr);
        // The table takes the section's name.
        EXPECT_EQ(table->name.Text(), std::string("obj"));
        const SoundSet* set = table->Set(c.property);
        if (c.levels.empty()) {
            // Where no set is stored, every slot of the table is null.
            for (const SoundSet* stored : table->sets)
                EXPECT_EQ(stored, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(set, nullptr) << c.line;
        for (s32_t level = 0; level < MAX_SOUND_LODS; ++level)
            EXPECT_EQ(set->Count(level), c.levels[static_cast<size_t>(level)]) << c.line << " level " << level;
        EXPECT_EQ(set->extraParam, c.parameter) << c.line;
        // GetParam gives the stored set's extraParam.
        EXPECT_EQ(table->GetParam(c.property), c.parameter);
    }
}

TEST_F(SoundSetsTest, APropertyNamedTwiceKeepsItsLastSet)
{
    Wave("sound/a.wav");
    Wave("sound/b.wav");
    StartSound();
    // The second line replaces the first: its parameter 2 stands, and its second word, a, fills
    // level 1.
    std::unique_ptr<SoundSetTable> table = Table("sound 1 fire a; sound 2 fire b a;");
    ASSERT_NE(table->Set(SOUND_FIRE), nullptr);
    EXPECT_EQ(table->GetParam(SOUND_FIRE), 2);
    EXPECT_EQ(table->Set(SOUND_FIRE)->Count(1), 1);
}

TEST_F(SoundSetsTest, AMissingSectionReadsTheRootAndAMissingScriptGivesNothing)
{
    StartSound();
    // A section not in the script yields the root's table, named GLOBAL.
    std::unique_ptr<SoundSetTable> table = Table("", "nowhere");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name.Text(), std::string("GLOBAL"));
    // With the script file gone and the cache rebuilt, no table is made.
    std::filesystem::remove("script/sound.scr");
    DestroyScriptCache();
    CreateScriptCache();
    EXPECT_EQ(LoadSoundSets(&object, "obj"), nullptr);
}

TEST(SoundPropertyTest, NamesMatchWithoutRegardToCase)
{
    struct Case {
        const char* name;
        s32_t index;
    };
    // Indices match names case-insensitively; a trailing space, an empty name and null all give 0,
    // which here means no property.
    for (const Case& c : {Case{"aim", 1}, Case{"Fire", 2}, Case{"SWITCH_FROM_EMPTY", 10}, Case{"grenade_near", 26},
                          Case{"fire ", 0}, Case{"", 0}, Case{nullptr, 0}})
        EXPECT_EQ(SoundPropertyIndex(c.name), c.index) << (c.name ? c.name : "null");
}

// Picks need instances only as distinct pointers.
class SoundPickTest : public testing::Test {
protected:
    // Each call appends new instances to the fixture's one set at the given level, so calls add
    // up; IndexOf maps an instance back to its creation order, or -1.
    SoundSet& SetOf(int variants, s32_t level = 0)
    {
        for (int i = 0; i < variants; ++i) {
            instances.push_back(std::make_unique<SoundInstance>());
            set.Add(instances.back().get(), level);
        }
        return set;
    }
    int IndexOf(const SoundInstance* instance) const
    {
        for (size_t i = 0; i < instances.size(); ++i)
            if (instances[i].get() == instance)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::unique_ptr<SoundInstance>> instances;
    SoundSet set;
};

TEST_F(SoundPickTest, TwoVariantsWithoutRepeatAlternateFromTheSecond)
{
    SetOf(2);
    // With two variants and no repeat only the other one can be chosen, so from lastPick 0 the
    // picks run 1, 0, 1, ... whatever the seed.
    for (u32_t seed : {1u, 7u, 12345u}) {
        EngineSRand(seed);
        set.lastPick = 0;
        for (int pick = 0; pick < 10; ++pick)
            EXPECT_EQ(IndexOf(set.Pick(true, 0)), pick % 2 == 0 ? 1 : 0) << seed;
    }
}

TEST(SoundNoRepeatTest, PicksNeverGiveThePreviousVariant)
{
    for (int variants : {3, 4, 7}) {
        std::vector<std::unique_ptr<SoundInstance>> instances;
        SoundSet set;
        for (int i = 0; i < variants; ++i) {
            instances.push_back(std::make_unique<SoundInstance>());
            set.Add(instances.back().get(), 0);
        }
        auto IndexOf = [&](const SoundInstance* instance) {
            for (size_t i = 0; i < instances.size(); ++i)
                if (instances[i].get() == instance)
                    return static_cast<int>(i);
            return -1;
        };
        EngineSRand(99);
        std::vector<int> seen(static_cast<size_t>(variants), 0);
        int previous = -1;
        // 500 no-repeat picks from seed 99: never the previous index, lastPick always the index
        // just given, and every variant reached at least once.
        for (int pick = 0; pick < 500; ++pick) {
            const int index = IndexOf(set.Pick(true, 0));
            ASSERT_NE(index, previous) << variants;
            ASSERT_EQ(index, set.lastPick);
            ++seen[static_cast<size_t>(index)];
            previous = index;
        }
        for (int count : seen)
            EXPECT_GT(count, 0) << variants;
    }
}

TEST_F(SoundPickTest, PlainPicksFollowTheEngineGeneratorAndKeepTheLastPick)
{
    SetOf(5);
    set.lastPick = 3;
    // Reseeding reproduces the picks as EngineRand() % 5, one draw per pick, so pick k matches the
    // k-th draw after the seed.
    EngineSRand(4242);
    std::vector<int> first;
    for (int pick = 0; pick < 20; ++pick)
        first.push_back(IndexOf(set.Pick(false, 0)));
    EngineSRand(4242);
    for (int pick = 0; pick < 20; ++pick) {
        const int expected = EngineRand() % 5;
        EXPECT_EQ(first[static_cast<size_t>(pick)], expected);
    }
    // Plain picks leave lastPick at 3, and Last(0) returns the instance at that index.
    EXPECT_EQ(set.lastPick, 3);
    EXPECT_EQ(set.Last(0), instances[3].get());
}

TEST_F(SoundPickTest, EmptyLevelsFallBackToLevelZeroOnlyThroughTheTable)
{
    SetOf(2, 0);
    SoundSetTable table("t");
    SoundSet* owned = new SoundSet();
    // The table's set holds only instance 0, at level 0.
    owned->Add(instances[0].get(), 0);
    ASSERT_TRUE(table.AddSet("fire", owned));
    // AddSet refuses a name that is no property and a null set, returning false.
    EXPECT_FALSE(table.AddSet("nothing", owned));
    EXPECT_FALSE(table.AddSet("fire", nullptr));

    // Level 2 is empty: the set alone gives null, while the table falls back to level 0 and finds
    // instance 0; a variant past the set's one, a property with no set and GetParam for that
    // property give null or 0.
    EXPECT_EQ(owned->Pick(false, 2), nullptr);
    EXPECT_EQ(table.Pick(SOUND_FIRE, false, 2), instances[0].get());
    EXPECT_EQ(table.Get(SOUND_FIRE, 0, 1), instances[0].get());
    EXPECT_EQ(table.Get(SOUND_FIRE, 1, 0), nullptr);
    EXPECT_EQ(table.Pick(SOUND_RELOAD, false, 0), nullptr);
    EXPECT_EQ(table.GetParam(SOUND_RELOAD), 0);
    EXPECT_EQ(owned->Get(0, 3), nullptr);
    EXPECT_EQ(owned->Last(5), nullptr);
}

TEST_F(SoundSetsTest, AWaveIsLoadedOnceAndTheLoadersFolderComesFirst)
{
    // The same name on disk (1000 frames) and in the archive (2000 frames); another only in the archive.
    Wave("sound/both.wav", 1000);
    WaveShape longer;
    longer.frames = 2000;
    // Written before VFSInit: a 2000-frame both.wav, a wave found only in the archive, and a file
    // that begins like RIFF but holds nothing more.
    ASSERT_TRUE(WriteTestArchive("main.bfs", {{"sound/both.wav", WaveBytes(longer)},
                                              {"sound/packed.wav", WaveBytes(longer)},
                                              {"sound/broken.wav", "RIFF but nothing more"}}));
    ASSERT_TRUE(VFSInit());
    StartSound();

    SoundWave* both = SoundWaveGet("both");
    ASSERT_NE(both, nullptr);
    // 1000 frames: the disk file in the test folder wins over the archive's.
    EXPECT_EQ(both->segment->FrameCount(), 1000u);
    // Lookups ignore case and return the cached wave; its name keeps the .wav extension.
    EXPECT_EQ(SoundWaveGet("BOTH"), both);
    EXPECT_EQ(both->name.Text(), std::string("both.wav"));

    SoundWave* packed = SoundWaveGet("packed");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->segment->FrameCount(), 2000u);
    EXPECT_EQ(SoundWaveGet("broken"), nullptr);
    EXPECT_EQ(SoundWaveGet("missing"), nullptr);
    // Two waves cached after five lookups: the repeat reuses its entry and the failed names,
    // broken and missing, store none.
    EXPECT_EQ(g_sound.waves.count, 2);

    ASSERT_TRUE(object.sound->CreateAudioPath());
    SoundInstance* music = SoundLoad(nullptr, "both", SOUND_MODE_MUSIC);
    SoundInstance* gui = SoundLoad(object.sound, "Both", SOUND_MODE_GUI);
    SoundInstance* own = SoundLoad(object.sound, "both", SOUND_MODE_OBJECT);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(own, nullptr);
    // Three instances share the one wave; music and GUI sounds use the default path, the object's
    // sound uses its object's path, and its buffer stays null.
    EXPECT_EQ(both->m_nInstanceCount, 3);
    EXPECT_EQ(music->audioPath, g_sound.defaultPath);
    EXPECT_EQ(gui->audioPath, g_sound.defaultPath);  // GUI sounds are always flat
    EXPECT_EQ(own->audioPath, object.sound->audioPath);
    EXPECT_EQ(own->buffer, nullptr);
}

// A name that resolves to no file is named in the log once, the first time it is asked for. A set
// whose files are only numbered variants, and the numbered run that ends at the first gap, are no
// missing files.
TEST_F(SoundSetsTest, ANameWithoutAFileIsLoggedOnceWhenFirstAskedFor)
{
    for (const char* name : {"shot", "shot_0", "only_0", "only_1"})
        Wave(std::string("sound/s/") + name + ".wav");
    StartSound();
    ASSERT_TRUE(object.sound->CreateAudioPath());
    // Only log text written from here on is read.
    const size_t logStart = engine_log::LogSize();
    const std::string script =
        "property path s; sound 0 fire shot; sound 0 echo only; sound 0 reload gone; sound 0 aim gone;";
    std::unique_ptr<SoundSetTable> table = Table(script);
    ASSERT_NE(table, nullptr);
    // fire counts shot and shot_0 and echo counts only_0 and only_1, while reload and aim share
    // "s\gone", which gets a single warning between them.
    EXPECT_EQ(table->Set(SOUND_FIRE)->Count(0), 2);
    EXPECT_EQ(table->Set(SOUND_ECHO)->Count(0), 2);
    EXPECT_EQ(table->Set(SOUND_RELOAD)->Count(0), 0);
    // Asked for again, by another object's table or by a loader of single files.
    table = Table(script);
    EXPECT_EQ(SoundLoad(nullptr, "music\\none", SOUND_MODE_MUSIC), nullptr);
    EXPECT_EQ(SoundLoad(nullptr, "music\\none", SOUND_MODE_MUSIC), nullptr);
    EXPECT_NE(SoundLoad(nullptr, "s\\shot", SOUND_MODE_VOICE), nullptr);
    // Asked for first while a step's line waits for its "done": the warning is a line of its own.
    Log("\nInitializing mission 'map_01'...");
    EXPECT_EQ(SoundLoad(nullptr, "ambient\\none", SOUND_MODE_OBJECT), nullptr);
    Log("done\n");

    std::vector<std::string> soundLines;
    std::istringstream log(engine_log::LogFrom(logStart));
    // Keeps lines that mention sound or the mission step, dropping the rest of the log.
    for (std::string line; std::getline(log, line);)
        if (line.find("sound") != std::string::npos || line.find("Sound") != std::string::npos ||
            line.find("Initializing") != std::string::npos)
            soundLines.push_back(line);
    const std::vector<std::string> expected = {
        "WARNING: sound 's\\gone' not found", "WARNING: sound 'music\\none' not found",
        "Initializing mission 'map_01'...", "WARNING: sound 'ambient\\none' not found"};
    EXPECT_EQ(soundLines, expected);
}

TEST_F(SoundSetsTest, InstancesPlayLoopAndStopOnlyTheirOwnSound)
{
    // One second of tone, longer than any play here lasts.
    Wave("sound/tone.wav", 44100);
    StartSound();
    SoundInstance* music = SoundLoad(nullptr, "tone", SOUND_MODE_MUSIC);
    SoundInstance* voice = SoundLoad(nullptr, "tone", SOUND_MODE_VOICE);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(voice, nullptr);

    ASSERT_TRUE(music->Play(true, false));
    ASSERT_TRUE(music->Play(true, false));  // already looping: not started twice
    EXPECT_EQ(g_sound.performance->PlayingVoiceCount(), 1);

    voice->PlayOnPath(SoundDefaultPath(), false);
    EXPECT_EQ(g_sound.performance->PlayingVoiceCount(), 2);
    EXPECT_TRUE(voice->Stop());
    EXPECT_TRUE(music->IsPlaying());
    // Stopping an instance that is not playing returns false.
    EXPECT_FALSE(voice->Stop());

    // -800 is in the units the fixture's GainOf converts, 10^(-800/2000), about 0.40 of full gain;
    // music plays on the default path, so the default buffer reads the value back.
    EXPECT_TRUE(music->SetVolume(-800));
    LONG volume = 0;
    g_sound.defaultBuffer->GetVolume(&volume);
    EXPECT_EQ(volume, -800);
    EXPECT_TRUE(music->Stop());
    EXPECT_EQ(g_sound.performance->PlayingVoiceCount(), 0);

    // A sound played once and ended may be looped again.
    ASSERT_TRUE(voice->Play(false, false));
    // Stopping the segment through the performance ends the one-shot play as if it had finished,
    // before it is looped again.
    g_sound.performance->StopEx(voice->segment, 0, 0);
    EXPECT_TRUE(voice->Play(true, false));
    EXPECT_TRUE(voice->IsPlaying());
}

}  // namespace
