// The orbit of the third-person camera: the point it turns round over the player, its distance, and
// how far out its eye stands this frame (the game draws it in where the land is in the way).
#pragma once

constexpr float kCameraOrbitLift = 10.0f;
constexpr float kCameraOrbitDistance = 30.0f;

// The distance of the orbit's eye from its target along the orbit's line, for every third-person
// camera set up from now on (kCameraOrbitDistance until set).
void RenderSetOrbitReach(float reach);
float RenderOrbitReach();
