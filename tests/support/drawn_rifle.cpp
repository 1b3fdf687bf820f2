/*
 * Finds a named dummy in a node's mesh and carries its origin through the node's world matrix at
 * the node's current frame; Of does this for the weapon in an actor's hand, first for the grip,
 * then for the muzzle.
 */
#include "support/drawn_rifle.h"

#include "actors/actor.h"
#include "platform/d3dx8_math.h"
#include "support/world_vectors.h"
#include "world/animation/anim_mesh.h"
#include "world/nodes/graph_node.h"

namespace drawn_rifle {

bool DummyInWorld(GraphNode* node, const char* name, Vector3* place)
{
    const AnimMesh* mesh = node ? node->GetAnimMesh() : nullptr;
    const s32_t index = mesh ? AnimMeshFindDummy(mesh, name) : -1;
    if (index < 0)
        return false;
    // The last frame record of a mesh with several repeats its first; a single-frame mesh has one.
    const u32_t frames = mesh->frames_c > 1 ? mesh->frames_c - 1 : 1;
    // The frame wraps over the distinct records: with frames_c 5 there are 4, so frame 7 maps to 7
    // % 4 = 3.
    const u32_t frame = static_cast<u32_t>(node->GetFrame()) % frames;
    D3DXMATRIX world;
    node->UpdateTransform(&world);
    *place = world_vectors::Apply(world, mesh->frames[frame].meshes[index].dummyFrame->origin, false);
    return true;
}

bool Of(const Actor* actor, Rifle* rifle)
{
    GraphNode* node = actor ? actor->WeaponNode(actor->WeaponInHand()) : nullptr;
    return DummyInWorld(node, "x2", &rifle->grip) && DummyInWorld(node, "x1", &rifle->muzzle);
}

}  // namespace drawn_rifle
