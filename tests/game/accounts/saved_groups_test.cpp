// A mission's AI groups after a restart and after a savegame is loaded: each soldier is in the group
// the mission file put him in, his command stack under the group's commander as the file's reading
// left it, and his death is announced over the group's radio as in a new mission; a soldier that
// lies dead in the savegame stays out of the commander.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ai/envelopes/envelope_fixture.h"
#include "ai/squads/ai_groups.h"
#include "ai/squads/commanders.h"
#include "game/accounts/player_account.h"
#include "game/accounts/restart_info.h"
#include "game/accounts/savegame.h"
#include "game/game_state.h"
#include "gui/screens/gui.h"
#include "support/subtitle_layer.h"

namespace {

// The two roads back to a snapshot of the world: the restart information and a savegame.
struct Road {
    const char* name;
    void (*take)(Savegame& savegame);
    void (*apply)(const Savegame& savegame);
};

const Road kRoads[] = {
    {"restart",
     [](Savegame&) {
         g_game.savingRestart = true;
         RestartInfoSave();
         g_game.savingRestart = false;
     },
     [](const Savegame&) { ASSERT_EQ(RestartInfoLoad(), 1); }},
    {"savegame", [](Savegame& savegame) { SavegameWrite(savegame); },
     [](const Savegame& savegame) { ASSERT_TRUE(SavegameApply(savegame)); }},
};

class SavedGroups : public EnvelopeMission {
protected:
    const SubtitleLayerScope m_subtitleLayer;

    void SetUp() override
    {
        EnvelopeMission::SetUp();
        m_a = Body("a", 0.0f);
        m_b = Body("b", 10.0f);
        m_c = Body("c", 20.0f);
        WriteMissionFile("mission.aig", "group red 1\nadd a\nadd b\nadd c\n");
        AILoadGroups(kFolder);
        m_red = AIFindGroup("red");
        ASSERT_NE(m_red, nullptr);
        ASSERT_NE(m_red->commander, nullptr);
    }
    void TearDown() override
    {
        RestartInfoFree();
        EnvelopeMission::TearDown();
    }
    // The soldier shot dead: no health left, and his death.
    static void Kill(Actor* soldier)
    {
        soldier->GetAIEntity()->health = 0.0f;
        soldier->die(0, 0.0f);
    }
    // The radio's newest subtitle key when the soldier dies now.
    static std::string DeathReport(Actor* soldier)
    {
        g_gui.subtitleKey.Assign("");
        Kill(soldier);
        return g_gui.subtitleKey.Text();
    }
    // The group's commander: its command stacks and their strength.
    std::string Command() const
    {
        const AICommander* commander = m_red->commander;
        if (!commander)
            return "no commander";
        char text[64];
        std::snprintf(text, sizeof text, "%d stacks, strength %g", commander->stackCount,
                      static_cast<double>(commander->strengthSum));
        return text;
    }
    static s32_t TableEnvelopes()
    {
        s32_t count = 0;
        for (const Envelope* envelope : g_ai.envelopes)
            count += envelope ? 1 : 0;
        return count;
    }
    // The group and its commander as a new mission has them, the living soldiers given: each in the
    // group, the living ones' stacks under the commander at full strength, not engaged.
    void ExpectAsInANewMission(std::initializer_list<Actor*> living)
    {
        for (Actor* soldier : {m_a, m_b, m_c})
            EXPECT_EQ(soldier->ai->group, m_red) << soldier->name.Text();
        const std::string full = std::to_string(living.size()) + " stacks, strength " + std::to_string(living.size());
        EXPECT_EQ(Command(), full);
        const AICommander* commander = m_red->commander;
        ASSERT_NE(commander, nullptr);
        EXPECT_EQ(commander->group, m_red);
        EXPECT_EQ(commander->master, CommandMaster(AI_MASTER_REPORTING));
        for (Actor* soldier : living) {
            const AICommandStack* stack = soldier->ai->commandStack;
            ASSERT_NE(stack, nullptr) << soldier->name.Text();
            EXPECT_EQ(stack->commander, commander) << soldier->name.Text();
            EXPECT_EQ(stack->strength, AI_COMMAND_STACK_STRENGTH) << soldier->name.Text();
            EXPECT_EQ(stack->engaged, 0) << soldier->name.Text();
        }
        EXPECT_EQ(CommanderCount(), 1);
        EXPECT_EQ(CommandStackCount(), 3);
    }

    Actor* m_a = nullptr;
    Actor* m_b = nullptr;
    Actor* m_c = nullptr;
    AIGroup* m_red = nullptr;
};

// The snapshot of a new mission taken, then a play in which one soldier, or the whole group, died
// (its commander then dissolved), or nobody, then the road back: the group, its commander and the
// radio are those of a new mission, however often the road is taken, and the command point is the
// one it had.
TEST_F(SavedGroups, EachRoadBackToTheStartKeepsTheGroupsAndTheirRadio)
{
    const s32_t envelopes = TableEnvelopes();
    const struct {
        const char* play;
        std::initializer_list<Actor*> dying;
    } plays[] = {
        {"the second soldier died", {m_b}},
        {"the whole group died", {m_a, m_b, m_c}},
        {"nobody died", {}},
    };
    // Both snapshots of the new mission: the restart information and the savegame.
    Savegame savegame;
    for (const Road& road : kRoads)
        road.take(savegame);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        for (const auto& play : plays) {
            SCOPED_TRACE(play.play);
            // Each play starts from the snapshot: the one before ended with the whole group dead.
            road.apply(savegame);
            for (Actor* soldier : play.dying)
                Kill(soldier);
            road.apply(savegame);
            ExpectAsInANewMission({m_a, m_b, m_c});
            EXPECT_EQ(TableEnvelopes(), envelopes) << "no second command point";
            // The deaths after the road are announced as in a new mission, and leave the commander.
            EXPECT_EQ(DeathReport(m_b), "messages._gm_red2_down");
            EXPECT_EQ(Command(), "2 stacks, strength 2");
            EXPECT_EQ(DeathReport(m_a), "messages._gm_red1_down");
            EXPECT_EQ(DeathReport(m_c), "messages._gm_redteam_down");
            EXPECT_EQ(Command(), "no commander") << "its last soldier gone";
        }
    }
}

// A savegame made after a soldier died, loaded after a play in which he lives (the start taken back
// first): he lies dead again, out of the commander as his death had left him, and his group's radio
// counts him among the dead.
TEST_F(SavedGroups, ASoldierDeadInTheSavegameStaysOutOfTheCommander)
{
    Savegame start;
    SavegameWrite(start);
    EXPECT_EQ(DeathReport(m_b), "messages._gm_red2_down");
    Savegame afterTheDeath;
    SavegameWrite(afterTheDeath);
    ASSERT_TRUE(SavegameApply(start));
    ASSERT_FALSE(m_b->isDead);
    ExpectAsInANewMission({m_a, m_b, m_c});

    ASSERT_TRUE(SavegameApply(afterTheDeath));
    ASSERT_TRUE(m_b->isDead);
    ExpectAsInANewMission({m_a, m_c});
    ASSERT_NE(m_b->ai->commandStack, nullptr);
    EXPECT_EQ(m_b->ai->commandStack->commander, nullptr);
    EXPECT_EQ(DeathReport(m_a), "messages._gm_red1_down");
    EXPECT_EQ(DeathReport(m_c), "messages._gm_redteam_down");
}

}  // namespace
