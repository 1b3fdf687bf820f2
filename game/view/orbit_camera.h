// The view from outside (gbthirdperson): the camera orbits the point over the player at the orbit's
// angles, its eye drawn in along the line to that point where the land stands in the way, so that it
// never looks from within the land or from under it, on foot or seated. It is never drawn into the
// player's body, nor into the box of the vehicle he sits in: where the land would take it nearer, the
// orbit's pitch is held instead.
#pragma once
#include "core/types.h"
#include "game/player/slide_move.h"

class DynamicObject;

// The eye keeps this far from the land: along the orbit's line before the land it meets, and above
// the land under it.
constexpr float kOrbitLandClearance = 2.0f;
// The eye stands at least this far out along the orbit's line. The line's level part grows one unit a
// unit of reach, so the eye then stands this far from the upright through the player at every pitch:
// out of his body (the radius the game moves him with), with room for the near plane.
constexpr float kOrbitNearestReach = kPlayerRadius + 1.5f;

// How far from the target (the point over the player) the orbit's eye may stand at these angles: the
// whole orbit distance when the land leaves it clear, else drawn in along the line to the target
// until the eye is the clearance before the land in the way and the clearance above the land under
// it, but never nearer than the nearest reach. Seated (ridden: the vehicle he sits in, null on foot),
// the nearest reach is also the clearance out of the vehicle's box, through which the line leaves it.
float OrbitReachOverLand(const Vector3& target, float yaw, float pitch, DynamicObject* ridden = nullptr);

// The pitch the orbit keeps at these angles: the one given where the land leaves the eye the nearest
// reach; else the pitch next to it, towards the eye level with the target, where the land just does
// (the eye going up or down from level is what brings it near the land under or over the player);
// the one given when not even level does.
float OrbitPitchOverLand(const Vector3& target, float yaw, float pitch, DynamicObject* ridden = nullptr);

// The orbit's pitch and reach for this frame from the player's place and the orbit's angles (the
// whole distance while the view is not from outside or there is no player): the pitch is held where
// the land would draw the eye nearer than the nearest reach, or (seated) into his vehicle's box. Every
// camera set up from outside this frame stands there.
void OrbitFollowPlayer();

// The player's camera from outside: the orbit round the point over the player, with the view's field
// of view, exactly as the frame's passes set it up and draw it (the frame saves it for the HUD's
// marks). eye is the viewer's position. Without the player's object, the orbit round the point over
// the player's place.
void OrbitSetupPlayerCamera(const float* eye);
