// The view from outside (gbthirdperson): the camera orbits the point over the player at the orbit's
// angles, its eye drawn in along the line to that point where the land stands in the way, so that it
// never looks from within the land or from under it, on foot or seated.
#pragma once
#include "core/types.h"

// The eye keeps this far from the land: along the orbit's line before the land it meets, and above
// the land under it.
constexpr float kOrbitLandClearance = 2.0f;

// How far from the target (the point over the player) the orbit's eye may stand at these angles: the
// whole orbit distance when the land leaves it clear, else drawn in along the line to the target
// until the eye is the clearance before the land in the way and the clearance above the land under
// it (0 at the most).
float OrbitReachOverLand(const Vector3& target, float yaw, float pitch);

// The orbit's reach for this frame from the player's place and the orbit's angles (the whole
// distance while the view is not from outside or there is no player); every camera set up from
// outside this frame stands there.
void OrbitFollowPlayer();

// The player's camera from outside: the orbit round the point over the player, with the view's field
// of view, exactly as the frame's passes set it up and draw it (the frame saves it for the HUD's
// marks). eye is the viewer's position. Without the player's object, the orbit round the point over
// the player's place.
void OrbitSetupPlayerCamera(const float* eye);
