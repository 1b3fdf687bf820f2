// The player as the mission start hangs his weapons (the rifle in his hand, the hand grenade where
// its definition pins it), seen from outside: a switch by the weapon keys' selection moves both nodes
// in the next animation steps, the weapon taken into the hand to "xhand_r" and the one put away to
// its carry dummy on the torso, away from the hand; and back again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_motion.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "game/game_cvars.h"
#include "game/mission_objects/object_factory.h"
#include "platform/d3dx8_math.h"
#include "platform/test_clock.h"
#include "render/render_cvars.h"
#include "support/keep_var.h"
#include "tests/actors/sample_soldier_fixture.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

class WeaponCarry : public soldier_test::SampleSoldierFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleSoldierFixture::SetUp());
        gbthirdperson.SetBool(true);
        NewPlayer();
        GameAddWeaponToActor("carried_rifle", m_player, 1);
        GiveGrenade();
    }
    void TearDown() override
    {
        DropPlayer();
        SampleSoldierFixture::TearDown();
    }

    // The player's body with no weapon yet, in place of the one before.
    void NewPlayer()
    {
        DropPlayer();
        m_player = (new AIInterface())->body;
        ApplyDefFile("object\\actors\\player_common.def", m_player);
        g_frameView.player = m_player;
    }
    void DropPlayer()
    {
        g_frameView.player = nullptr;
        if (m_player) {
            m_player->DetachAI();
            delete m_player;
        }
        m_player = nullptr;
    }
    // The hand grenade hung where its definition pins it, as the mission start hangs it; then, as
    // after his first update in the mission, a selection puts the weapon before away.
    void GiveGrenade()
    {
        GameAddWeaponToActor("rgd5", m_player, 0);
        m_player->firstUpdateDone = true;
    }
    // The selection of the kind, then the animation steps that move the weapons' nodes.
    void Select(u32_t kind)
    {
        ASSERT_TRUE(m_player->SelectWeaponKind(static_cast<s32_t>(kind)));
        for (int step = 0; step < 4; ++step) {
            g_frameView.frameTime = 0.05f;
            ActorAnimationStep(m_player);
            PlatformTestClockAdvance(50);
        }
    }

    Weapon* OfKind(u32_t kind) const
    {
        for (Weapon* weapon : m_player->weapons) {
            if (weapon && weapon->slotType == kind)
                return weapon;
        }
        return nullptr;
    }

    // The name of the carrier's dummy the weapon's node hangs at.
    std::string HungAt(const Weapon* weapon) const
    {
        const GraphNode* node = m_player->WeaponNode(weapon);
        if (!node || !node->GetParent())
            return "(no node)";
        s32_t at = -1, own = -1;
        node->GetAttachPoint(&at, &own);
        const AnimMesh* mesh = node->GetParent()->GetAnimMesh();
        if (!mesh || at < 0 || mesh->frames_c == 0 || static_cast<u32_t>(at) >= mesh->frames[0].meshes_c)
            return "(no dummy)";
        return mesh->MeshName(mesh->frames[0].meshes[at]);
    }

    // Where the weapon's node is in the world.
    Vector3 WorldPosition(const Weapon* weapon) const
    {
        GraphNode* node = m_player->WeaponNode(weapon);
        if (!node)
            return {};
        D3DXMATRIX world;
        node->UpdateTransform(&world);
        return {world._41, world._42, world._43};
    }

    KeepVar m_view{gbthirdperson};
    Actor* m_player = nullptr;
};

TEST_F(WeaponCarry, AWeaponPutAwayHangsAtItsCarryDummyAndNotAtTheHand)
{
    Weapon* rifle = OfKind(WEAPON_SLOT_PRIMARY);
    Weapon* grenade = OfKind(WEAPON_SLOT_GRENADE);
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(grenade, nullptr);
    ASSERT_EQ(m_player->WeaponInHand(), rifle);

    const struct {
        const char* name;
        u32_t kind;
        Weapon* inHand;
        Weapon* putAway;
        const char* carry;
    } rows[] = {
        {"the grenade taken in hand", WEAPON_SLOT_GRENADE, grenade, rifle, "pin"},
        {"the rifle taken back", WEAPON_SLOT_PRIMARY, rifle, grenade, "xtorso_b01"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Select(row.kind));
        EXPECT_EQ(m_player->WeaponInHand(), row.inHand);
        EXPECT_EQ(HungAt(row.inHand), "xhand_r") << "the weapon taken is not in the hand";
        EXPECT_EQ(HungAt(row.putAway), row.carry)
            << "the " << row.putAway->name.Text() << " put away hangs at \"" << HungAt(row.putAway)
            << "\", wanted its carry dummy \"" << row.carry << "\"";
        const Vector3 hand = WorldPosition(row.inHand), carried = WorldPosition(row.putAway);
        const float apart =
            std::sqrt((hand.x - carried.x) * (hand.x - carried.x) + (hand.y - carried.y) * (hand.y - carried.y) +
                      (hand.z - carried.z) * (hand.z - carried.z));
        EXPECT_GT(apart, 2.0f) << "the " << row.putAway->name.Text() << " put away hangs " << apart
                               << " units from the weapon in hand, wanted away from the hand";
    }
}

// A definition may name the weapon's carry dummy before or after the line that first hangs its model
// (at the hand): either way the weapon put away goes to the dummy named, not back to the hand.
TEST_F(WeaponCarry, TheDummyItsDefinitionPinsItAtHoldsWhicheverLineComesFirst)
{
    const char* const hang = "anim rifle torso : xhand_r ..\\weapon\\rifle : x1";
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } rows[] = {
        {"pin_inactive before the model's line", {"weapon rifle", "type PRIMARY", "pin_inactive pin", hang}},
        {"the model's line before pin_inactive", {"weapon rifle", "type PRIMARY", hang, "pin_inactive pin"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NewPlayer();
        for (const std::string& line : row.lines)
            ASSERT_TRUE(weapon_test::ApplyLine(*m_player, line)) << line;
        GiveGrenade();
        Weapon* rifle = OfKind(WEAPON_SLOT_PRIMARY);
        ASSERT_NE(rifle, nullptr);
        ASSERT_EQ(m_player->WeaponInHand(), rifle);
        ASSERT_EQ(HungAt(rifle), "xhand_r");
        ASSERT_NO_FATAL_FAILURE(Select(WEAPON_SLOT_GRENADE));
        EXPECT_EQ(HungAt(rifle), "pin") << "the rifle put away hangs at \"" << HungAt(rifle)
                                        << "\", wanted the dummy its definition names, \"pin\"";
    }
}

}  // namespace
