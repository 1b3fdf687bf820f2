// The player as the mission start hangs his weapons (the rifle in his hand, the hand grenade where
// its definition pins it), seen from outside: a switch by the weapon keys' selection moves both nodes
// in the next animation steps, the weapon taken into the hand to "xhand_r" and the one put away to
// its carry dummy on the torso, away from the hand; and back again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace {

class WeaponCarry : public soldier_test::SampleSoldierFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleSoldierFixture::SetUp());
        gbthirdperson.SetBool(true);
        m_player = (new AIInterface())->body;
        ApplyDefFile("object\\actors\\player_common.def", m_player);
        GameAddWeaponToActor("carried_rifle", m_player, 1);
        GameAddWeaponToActor("rgd5", m_player, 0);
        // As after his first update in the mission: a selection then puts the weapon before away.
        m_player->firstUpdateDone = true;
        g_frameView.player = m_player;
    }
    void TearDown() override
    {
        g_frameView.player = nullptr;
        if (m_player) {
            m_player->DetachAI();
            delete m_player;
        }
        SampleSoldierFixture::TearDown();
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
        ASSERT_TRUE(m_player->SelectWeaponKind(static_cast<s32_t>(row.kind)));
        for (int step = 0; step < 4; ++step) {
            g_frameView.frameTime = 0.05f;
            ActorAnimationStep(m_player);
            PlatformTestClockAdvance(50);
        }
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

}  // namespace
