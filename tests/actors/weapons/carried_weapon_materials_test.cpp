// What a round strikes on a soldier of the sample has a material, weapons in hand as well as the
// body: every soldier definition with the weapons hung on him as his definition hangs them, or as
// the mission start hangs the player's from the weapon templates. A mesh without one refuses the
// impact's decal with a red console line at every hit; a weapon reads as metal, the body as flesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/actor.h"
#include "ai/soldier/ai_interface.h"
#include "core/files/def_file.h"
#include "core/frame_view.h"
#include "game/mission_objects/object_factory.h"
#include "map/materials/material.h"
#include "map/materials/material_table.h"
#include "tests/actors/weapons/weapon_test_support.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"
#include "world/nodes/mesh_selection.h"
#include "world/nodes/object_trace.h"

namespace {

// A weapon template the mission start hangs on the player: its name, then the body node, that node's
// dummy and the weapon's own dummy it is hung by (the values $0 to $2 of the template).
struct Hung {
    const char* weaponTemplate;
    const char* node;
    const char* nodeDummy;
    const char* ownDummy;
};

struct Carrier {
    const char* definition;   // under "object\", applied as the mission's object loader applies it
    Hung hung;                // weaponTemplate null: none
    const char* weaponNodes;  // the nodes the weapons hang on, blank-separated
};

const Carrier kCarriers[] = {
    {"actors\\soldier", {}, "rifle"},
    {"actors\\guard", {}, "rifle"},
    {"actors\\patrol", {}, "rifle"},
    {"actors\\squadmate", {}, "rifle"},
    {"actors\\scout", {}, "rifle"},
    {"actors\\player_common", {"weapons\\carried_rifle", "torso", "xhand_r", "x1"}, "rifle"},
    {"actors\\player_common", {"weapons\\vss", "torso", "xhand_r", "x1"}, "rifle"},
    {"actors\\player_common", {"weapons\\carried_grenade", "torso", "xtorso_b01", "x2"}, "grenade"},
    {"actors\\player_common", {"weapons\\rgd5", "torso", "xtorso_b01", "x2"}, "grenade"},
    {"actors\\netsoldier", {"weapons\\carried_rifle", "torso", "xhand_r", "x1"}, "rifle"},
};

bool IsWeaponNode(const char* weaponNodes, const char* name)
{
    const std::string list = std::string(" ") + weaponNodes + " ";
    return list.find(std::string(" ") + name + " ") != std::string::npos;
}

class CarriedWeaponMaterials : public weapon_test::WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        MaterialsLoad();
        m_savedPlayer = g_frameView.player;
        g_frameView.player = nullptr;
    }
    void TearDown() override
    {
        g_frameView.player = m_savedPlayer;
        WeaponFixture::TearDown();
        MaterialsFree();
    }
    DynamicObject* m_savedPlayer = nullptr;
};

TEST_F(CarriedWeaponMaterials, EveryMeshARoundCanStrikeOnASampleSoldierHasAMaterial)
{
    for (const Carrier& carrier : kCarriers) {
        const std::string row =
            std::string(carrier.definition) +
            (carrier.hung.weaponTemplate ? std::string(" with ") + carrier.hung.weaponTemplate : "");
        SCOPED_TRACE(row);
        AIInterface* ai = new AIInterface();
        Actor* soldier = ai->body;
        soldier->name.Assign("carrier");
        ASSERT_TRUE(GameApplyTemplateToObject(carrier.definition, soldier));
        if (carrier.hung.weaponTemplate) {
            EngineString values[4] = {EngineString(carrier.hung.weaponTemplate), EngineString(carrier.hung.node),
                                      EngineString(carrier.hung.nodeDummy), EngineString(carrier.hung.ownDummy)};
            DefEntry line;
            line.key.Assign("template");
            line.values = values;
            line.valueCount = 4;
            EXPECT_TRUE(GameApplyTemplateToObject(carrier.hung.weaponTemplate, soldier, &line));
            line.values = nullptr;
        }
        int weaponMeshes = 0;
        std::vector<GraphNode*> nodes = {soldier->GetRootNode()};
        while (!nodes.empty()) {
            GraphNode* node = nodes.back();
            nodes.pop_back();
            for (s32_t c = 0; c < node->GetChildCount(); ++c)
                nodes.push_back(node->GetChild(c));
            const AnimMesh* mesh = node->GetAnimMesh();
            if (!mesh || !mesh->frames_c)
                continue;
            const bool weapon = IsWeaponNode(carrier.weaponNodes, node->GetName());
            const AnimFrame& shown = mesh->frames[node->WholeFrame()];
            for (u32_t i = 0; i < node->FrameZeroMeshCount() && i < shown.meshes_c; ++i) {
                Material* material = nullptr;
                // As a round's trace picks the mesh and its material.
                if (!MeshSelectedForTest(*node, i, shown.meshes[i], soldier->previousLodLevel, MESH_TEST_TRACE,
                                         OBJTRACE_NORMAL | OBJTRACE_ALPHA | OBJTRACE_MATERIAL, &material))
                    continue;
                const std::string where =
                    std::string("mesh '") + mesh->MeshName(shown.meshes[i]) + "' of node '" + node->GetName() + "'";
                const char* wanted = weapon ? "metal" : "flesh";
                weaponMeshes += weapon ? 1 : 0;
                if (!material) {
                    ADD_FAILURE() << where << " has no material: a round striking it prints \"Could not create "
                                  << "decal\"; wanted \"" << wanted << "\"";
                    continue;
                }
                EXPECT_STREQ(material->name, wanted) << where;
            }
        }
        EXPECT_GT(weaponMeshes, 0) << "no mesh of the nodes '" << carrier.weaponNodes << "' can be struck";
        soldier->DetachAI();
        delete soldier;
    }
}

}  // namespace
