// Every text key the sample mission can raise reads as words, over the packed sample: the radio
// reports of its groups (the keys a fallen member's group forms from its name), the game messages of
// its handlers, of the orders of its command menu and of the engine, the command menu's captions,
// and the objectives its handlers list and its briefing includes. A key without a text shows the key
// itself to the player ("global: messages._gm_outpost4_down").
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/files/def_file.h"
#include "core/files/vfs.h"
#include "gui/texts/def_script.h"
#include "gui/texts/gui_locale.h"
#include "support/test_paths.h"
#include "support/vfs_fixture.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace {

// The keys of the game messages the engine raises on its own, whatever the mission: the player's
// death and drowning, vehicles, weapons taken and dropped, friendly fire, a squadmate's reload and
// route's end, savegames and restarts, and the three code countdowns.
const char* const kEngineMessages[] = {
    "messages._gm_player_dead",   "messages._gm_you_drowned",     "messages._gm_vehicle_taken",
    "messages._gm_vehicle_left",  "messages._gm_havealready",     "messages._gm_only_weapon",
    "messages._gm_checkfire",     "messages._gm_reload",          "messages._gm_low_ammo",
    "messages._gm_move_end",      "messages._gm_game_loaded",     "messages._gm_game_restarted",
    "messages._gm_exe5_code_red", "messages._gm_exe5_code_green", "messages._gm_exe5_code_blue",
    "messages._gm_exec_code_red", "messages._gm_exec_code_green", "messages._gm_exec_code_blue",
    "messages._gm_count1",        "messages._gm_count2",          "messages._gm_count3",
    "messages._gm_count4",        "messages._gm_count5"};

// The envelope methods that speak, with the keys each can say; a handler or a command-menu order
// that calls one raises them all in time.
std::vector<std::string> SpokenBy(const std::string& method)
{
    if (method == "ReportHealth") {
        std::vector<std::string> keys;
        for (int health = 0; health <= 100; ++health)
            keys.push_back("messages._gm_health" + std::to_string(health));
        return keys;
    }
    if (method == "MoveTo" || method == "MSALMoveTo" || method == "MSALMoveToPt")
        return {"messages._gm_move_start", "messages._gm_move_end"};
    if (method == "LockTargetOrMoveTo")  // a point moves him, a thing sends him to take it
        return {"messages._gm_move_start", "messages._gm_move_end", "messages._gm_follow_player"};
    if (method == "FollowPlayer" || method == "TakeObject")
        return {"messages._gm_follow_player"};
    if (method == "ReportPosition")
        return {"messages._gm_position", "messages._gm_position_move"};
    if (method == "ReportSight")
        return {"messages._gm_target_free", "messages._gm_target_sight"};
    if (method == "ReportStatus")
        return {"messages._gm_status_ready", "messages._gm_status_noready"};
    if (method == "MSALEliminate")
        return {"messages._gm_sector_clear"};
    return {};
}

// Every match of the pattern's first group in the text.
std::vector<std::string> Matches(const std::string& text, const char* pattern)
{
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

class SampleMessageTexts : public VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        std::string error;
        ASSERT_TRUE(BfsPackFolder(TestDataDir() + "/../../data/sample", "main.bfs", error)) << error;
        ConStartup();
        ASSERT_TRUE(VFSInit());
        m_keptLanguage = CVarListFind("language")->String();
        CVarListFind("language")->SetString("eng");
        DefScriptsInit();
    }
    void TearDown() override
    {
        DefScriptsFree();
        DefFileFreeAll();
        CVarListFind("language")->SetString(m_keptLanguage.c_str());
        ConShutdown();
        VfsTest::TearDown();
    }
    // A file of the packed sample; the test stops when it is missing.
    static std::string SampleFile(const char* name)
    {
        const std::optional<std::string> bytes = VfsReadAll(name);
        EXPECT_TRUE(bytes.has_value()) << name;
        return bytes.value_or("");
    }
    // The keys of the list that the locale gives no text: the lookup hands such a key back as it is.
    static std::string Untexted(const std::vector<std::string>& keys)
    {
        std::string missing;
        for (const std::string& key : keys) {
            char* text = GuiFindLocaleText(key.c_str());
            if (!text || !*text || key == text)
                missing += " " + key;
            delete[] text;
        }
        return missing;
    }

    std::string m_keptLanguage;
};

// Each group of mission.aig reports a fallen member as "_gm_" + its name + his place in the group +
// "_down", the last one as "_gm_" + its name + "team_down": every such key of every group has a text.
TEST_F(SampleMessageTexts, EveryRadioReportOfTheSamplesGroupsHasAText)
{
    std::istringstream lines(SampleFile("mission\\map_01\\mission.aig"));
    std::vector<std::pair<std::string, int>> groups;  // name, members
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, name;
        words >> word;
        if (word == "group" && words >> name)
            groups.emplace_back(name, 0);
        else if (word == "add" && !groups.empty())
            ++groups.back().second;
    }
    ASSERT_GE(groups.size(), 2u) << "the outpost and the player's squad";
    for (const auto& [name, members] : groups) {
        SCOPED_TRACE(name);
        EXPECT_GT(members, 0);
        std::vector<std::string> keys = {"messages._gm_" + name + "team_down"};
        for (int place = 1; place <= members; ++place)
            keys.push_back("messages._gm_" + name + std::to_string(place) + "_down");
        EXPECT_EQ(Untexted(keys), "") << "radio reports without a text";
    }
}

// The messages the handlers send by name (GameMessage), the ones the envelope methods say that the
// handlers and the command menu's orders call, the engine's own, and the command menu's captions all
// have texts; the objectives the handlers list and the briefing includes stand in the map's texts.
TEST_F(SampleMessageTexts, EveryMessageCaptionAndObjectiveTheSampleRaisesHasAText)
{
    const std::string handlers = SampleFile("mission\\map_01\\mission.hnd");
    const std::string menu = SampleFile("script\\menu.scr");
    const std::string missionScript = SampleFile("mission\\map_01\\mission.msal");
    std::string scripts = handlers + missionScript;
    for (const char* name : {"mission\\map_01\\events.txt", "mission\\map_01\\timeline.txt", "script\\ai\\script.txt",
                             "script\\guard.txt", "script\\patrol.txt"})
        scripts += SampleFile(name);

    std::vector<std::string> keys(std::begin(kEngineMessages), std::end(kEngineMessages));
    const std::vector<std::string> named = Matches(scripts, R"re("(messages\.[A-Za-z0-9_]+)")re");
    ASSERT_FALSE(named.empty()) << "the supplies' message of the crate's handler";
    keys.insert(keys.end(), named.begin(), named.end());
    std::vector<std::string> methods = Matches(handlers + missionScript, R"(\b([A-Z][A-Za-z]+)\s*\()");
    for (const std::string& method : Matches(menu, R"(DOEnvelope:([A-Za-z]+))"))
        methods.push_back(method);
    size_t spoken = 0;
    for (const std::string& method : methods) {
        const std::vector<std::string> said = SpokenBy(method);
        spoken += said.size();
        keys.insert(keys.end(), said.begin(), said.end());
    }
    EXPECT_GT(spoken, 0u) << "the soldiers' reports of the handlers and the menu's orders";
    const std::vector<std::string> captions = Matches(menu, R"(\n\s*[A-Z]+\s+([a-z_]+\.[a-z_]+)\s)");
    EXPECT_GE(captions.size(), 10u) << "the command menu's ten items";
    keys.insert(keys.end(), captions.begin(), captions.end());
    EXPECT_EQ(Untexted(keys), "") << "keys without a text";

    // The objectives: the keys of the handlers and of the events (which list them with their colours)
    // in the map's texts, and the briefing's includes of them.
    std::vector<std::string> objectives = Matches(handlers + SampleFile("mission\\map_01\\events.txt"),
                                                  R"re(GuiAddObjective\("[^"]*",\s*"([^"]+)"\s*[,)])re");
    ASSERT_GE(objectives.size(), 2u);
    for (const std::string& included :
         Matches(SampleFile("script\\briefing.frm"), R"re(<inc source="map_01\.([^"]+)">)re"))
        objectives.push_back(included);
    for (const std::string& key : objectives) {
        const char* text = DefScriptGetText("locale\\eng\\map_01.asc", key.c_str());
        EXPECT_TRUE(text && *text) << key;
    }
}

}  // namespace
