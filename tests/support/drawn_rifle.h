// The rifle in a soldier's hands as it is drawn: its grip dummy "x2" and muzzle dummy "x1" carried
// through the weapon node's world matrix in the node's current frame. The tests that check where a
// soldier's rifle points, where it reaches and where a shot leaves from read it here.
#pragma once

#include "core/types.h"

class Actor;
class GraphNode;

namespace drawn_rifle {

// The world place of the node's dummy of this name; false when the node's mesh has none.
bool DummyInWorld(GraphNode* node, const char* name, Vector3* place);

struct Rifle {
    Vector3 grip;    // "x2"
    Vector3 muzzle;  // "x1"
    Vector3 Barrel() const { return {muzzle.x - grip.x, muzzle.y - grip.y, muzzle.z - grip.z}; }
};

// The rifle the actor holds, as drawn; false when he holds none or its mesh lacks either dummy.
bool Of(const Actor* actor, Rifle* rifle);

}  // namespace drawn_rifle
