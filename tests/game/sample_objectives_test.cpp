// The sample mission's objectives screen over the packed sample data: the mission's handlers list
// the two objectives with the map's own texts when the mission starts, and again, not twice, when it
// is restarted. And the supply crate as the objectives stand at each start (a load among them).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/script/global_functions.h"
#include "ai/envelopes/handler_fixture.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/files/script_file.h"
#include "core/files/vfs.h"
#include "game/mission/objectives.h"
#include "gui/texts/def_script.h"
#include "gui/screens/game_screen_lists.h"
#include "gui/screens/gui.h"
#include "gui/lists/gui_list_box.h"
#include "gui/screens/screen_manager.h"
#include "support/files.h"
#include "tools/bfs_pack/bfs_pack.h"

namespace {

class SampleObjectives : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        std::string error;
        ASSERT_TRUE(BfsPackFolder(ZINTAR_TEST_DATA_DIR "/../../data/sample", "main.bfs", error)) << error;
        ConStartup();
        ASSERT_TRUE(VFSInit());
        RegisterGlobalScriptFunctions();
        m_keptMap = CVarListFind("dsmap")->String();
        m_keptLanguage = CVarListFind("language")->String();
        CVarListFind("dsmap")->SetString("map_01");
        CVarListFind("language")->SetString("eng");
        DefScriptsInit();  // the markup texts the GUI's start-up makes ready
        GuiLoadGameScreens();
        ASSERT_TRUE(CompileSampleMission({{"mission_watch", "hMission"}}));
    }
    void TearDown() override
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        GuiShutdown();
        DestroyScriptCache();
        VFSShutdown();
        ConShutdown();
        CVarListFind("dsmap")->SetString(m_keptMap.c_str());
        CVarListFind("language")->SetString(m_keptLanguage.c_str());
        HandlerTest::TearDown();
    }
    static std::vector<std::string> Rows(const GuiListBox& list)
    {
        std::vector<std::string> rows;
        for (u32_t i = 0; i < list.ItemCount(); ++i)
            rows.emplace_back(list.ItemText(i));
        return rows;
    }

    std::string m_keptMap;
    std::string m_keptLanguage;
};

TEST_F(SampleObjectives, TheStartAndEveryRestartListTheTwoObjectivesWithTheMapsTexts)
{
    GuiListBox* list = GuiFindLoadedList("OBJECTIVES", "objectives");
    ASSERT_NE(list, nullptr) << "the objectives screen holds the list the mission names";
    EXPECT_EQ(list->ItemCount(), 0u);
    const std::vector<std::string> expected = {
        "Take the supplies: the crate on your left at the start (hold the use key and click on it).",
        "Then reach the outpost's gate."};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EnvelopeResetAll();  // the mission start's, then the restart's
        EXPECT_EQ(Rows(*list), expected);
        ASSERT_EQ(list->ItemColourCount(), 2u);
        EXPECT_EQ(list->ItemColour(0), list->textColour);
        EXPECT_EQ(list->ItemColour(1), list->textColour);
    }
}

}  // namespace

namespace {

// The supply crate and the spare crate under the sample's own handlers.
class SampleSupplies : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        ConStartup();
        RegisterGlobalScriptFunctions();
        ASSERT_TRUE(CompileSampleMission({{"supplies", "hSupplyCrate"}, {"spare", "hSpareCrate"}}));
    }
    void TearDown() override
    {
        EnvelopeTableDeleteAll();
        ObjectivesReset();
        ConShutdown();
        HandlerTest::TearDown();
    }
    static s32_t SuppliesTaken()
    {
        s32_t n = 0;
        char** lines = ConLines(0);
        for (int i = 0; lines && i < ConLineCapacity(0); ++i)
            n += lines[i] && std::string(lines[i]).find("Supplies taken") != std::string::npos ? 1 : 0;
        return n;
    }
};

// Each start (the mission's, a restart's, a load's) shows the crates as objective 0 stands: with the
// supplies taken the crate is used (no label, nothing to use) and the spare crate is out; the crate
// gives its supplies once.
TEST_F(SampleSupplies, EachStartShowsTheCratesAsTheSuppliesObjectiveStands)
{
    Envelope* crate = EnvelopeFind("supplies");
    Envelope* spare = EnvelopeFind("spare");
    const struct {
        const char* start;
        bool taken;
    } starts[] = {{"the mission's", false}, {"a load after the supplies", true}, {"a load before them", false}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.start);
        ObjectivesReset();
        if (start.taken)
            ObjectiveComplete(0);
        EnvelopeResetAll();
        EXPECT_EQ(crate->disabled, start.taken ? 1 : 0);
        EXPECT_EQ(crate->visible, 1);
        EXPECT_EQ(spare->visible, start.taken ? 1 : 0);
        EXPECT_TRUE(ObjectiveGet(0) == start.taken) << "a start leaves the objectives as they are";
    }
    // Offered: used once; a second use gives nothing, and neither does a use after a load that
    // found the supplies taken.
    crate->Interact();
    crate->Interact();
    EXPECT_EQ(SuppliesTaken(), 1);
    EXPECT_TRUE(ObjectiveGet(0));
    EXPECT_EQ(spare->visible, 1);
    EnvelopeResetAll();
    crate->Interact();
    EXPECT_EQ(SuppliesTaken(), 1);
}

}  // namespace
