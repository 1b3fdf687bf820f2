#include "game/view/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "actors/vehicles/vehicle.h"
#include "core/frame_view.h"
#include "game/game_cvars.h"
#include "game/game_state.h"
#include "game/player/player_control.h"
#include "game/view/game_view.h"
#include "game/view/player_view.h"
#include "map/trace/map_trace.h"
#include "render/camera.h"
#include "render/camera_orbit.h"
#include "world/objects/dynamic_object.h"

namespace {

// The orbit's eye is pulled in by this much of its line at a time while the land under it is too near.
constexpr float kReachStep = 0.5f;
// Halvings of the turn between a pitch the land holds off and the level one: about a ten-thousandth of
// a radian, finer than a mouse step.
constexpr int kHoldHalvings = 14;
// How far beside the column under the eye the second look down goes.
constexpr float kBesideEdge = 0.0134f;

Vector3 Along(const Vector3& from, const Vector3& direction, float t)
{
    return {from.x + direction.x * t, from.y + direction.y * t, from.z + direction.z * t};
}

// The land (or a map mesh) between the two points, over the repetitions of the world: the fraction of
// the way where it is met, or none.
bool LandBetween(const Vector3& from, const Vector3& to, float* fraction)
{
    const float start[3] = {from.x, from.y, from.z}, end[3] = {to.x, to.y, to.z};
    MapTraceInfo info;
    info.flags = TRACE_TILED;
    info.ignoreObject = nullptr;
    info.objOptions = 0;
    if (!MapTrace(start, end, &info))
        return false;
    if (fraction)
        *fraction = info.fraction;
    return true;
}

// The land within the clearance under the point. A column exactly on an edge between two faces can
// slip through both: a second one beside it.
bool LandUnder(const Vector3& point)
{
    for (const float beside : {0.0f, kBesideEdge}) {
        const Vector3 top = {point.x + beside, point.y, point.z + beside};
        if (LandBetween(top, {top.x, top.y - kOrbitLandClearance, top.z}, nullptr))
            return true;
    }
    return false;
}

// The orbit's line as the camera builds it: the eye lies at the reach times this from the target.
Vector3 OrbitLine(float yaw, float pitch)
{
    return {std::sin(yaw), std::cos(pitch), std::cos(yaw)};
}

// The land between the target and the eye: the fraction of the way where it is first met, or none. A
// line that runs exactly along an edge between two faces can slip through both (it did over the flat
// land's grid lines, putting the eye under the land): a second one beside it.
bool LandAlongOrbit(const Vector3& target, const Vector3& eye, float* fraction)
{
    bool met = false;
    for (const float beside : {0.0f, kBesideEdge}) {
        float at = 1.0f;
        if (LandBetween({target.x + beside, target.y, target.z + beside}, {eye.x + beside, eye.y, eye.z + beside},
                        &at) &&
            (!met || at < *fraction)) {
            *fraction = at;
            met = true;
        }
    }
    return met;
}

// How far out along the line the land leaves the eye, or less than the nearest reach where it would
// draw it in nearer.
float ReachClearOfLand(const Vector3& target, float yaw, float pitch)
{
    const Vector3 line = OrbitLine(yaw, pitch);
    const float length = std::sqrt(line.x * line.x + line.y * line.y + line.z * line.z);
    float reach = kCameraOrbitDistance;
    float fraction = 0.0f;
    if (LandAlongOrbit(target, Along(target, line, reach), &fraction))
        reach = reach * fraction - kOrbitLandClearance / length;
    // A line that runs close over a slope meets no land and still puts the eye within the clearance of
    // it, where the near plane cuts into the land: drawn in until the land under it is clear.
    while (reach >= kOrbitNearestReach && LandUnder(Along(target, line, reach)))
        reach -= kReachStep / length;
    return reach;
}

// The nearest reach at these angles: out of the player's body, and seated, the clearance beyond where
// the line leaves the box of his vehicle (from a point within it; the eye inside that box looked from
// within the vehicle or the seated soldier, a view all black).
float NearestReach(const Vector3& target, float yaw, float pitch, DynamicObject* ridden)
{
    if (!ridden)
        return kOrbitNearestReach;
    float box[6];
    ridden->GetGeometryBounds(box);
    const Vector3 line = OrbitLine(yaw, pitch);
    const float from[3] = {target.x, target.y, target.z}, along[3] = {line.x, line.y, line.z};
    float out = 1e30f;
    for (int axis = 0; axis < 3; ++axis) {
        if (from[axis] < box[axis] || from[axis] > box[axis + 3])
            return kOrbitNearestReach;
        if (along[axis] > 0.0f)
            out = std::min(out, (box[axis + 3] - from[axis]) / along[axis]);
        else if (along[axis] < 0.0f)
            out = std::min(out, (box[axis] - from[axis]) / along[axis]);
    }
    const float length = std::sqrt(line.x * line.x + line.y * line.y + line.z * line.z);
    return std::max(kOrbitNearestReach, out + kOrbitLandClearance / length);
}

bool LeavesNearestReach(const Vector3& target, float yaw, float pitch, DynamicObject* ridden)
{
    return ReachClearOfLand(target, yaw, pitch) >= NearestReach(target, yaw, pitch, ridden);
}

}  // namespace

float OrbitReachOverLand(const Vector3& target, float yaw, float pitch, DynamicObject* ridden)
{
    return std::max(NearestReach(target, yaw, pitch, ridden), ReachClearOfLand(target, yaw, pitch));
}

float OrbitPitchOverLand(const Vector3& target, float yaw, float pitch, DynamicObject* ridden)
{
    if (LeavesNearestReach(target, yaw, pitch, ridden))
        return pitch;
    // Level on the same side of the target (the pitch turns the eye only up and down): the turn back to
    // it is the shortest one that can lift the eye off the land or bring it down from a roof.
    const float level = D3DX_PI / 2 + D3DX_PI * std::round((pitch - D3DX_PI / 2) / D3DX_PI);
    if (!LeavesNearestReach(target, yaw, level, ridden))
        return pitch;
    float clear = level, held = pitch;
    for (int i = 0; i < kHoldHalvings; ++i) {
        const float middle = 0.5f * (clear + held);
        (LeavesNearestReach(target, yaw, middle, ridden) ? clear : held) = middle;
    }
    return clear;
}

void OrbitFollowPlayer()
{
    RenderSetOrbitReach(kCameraOrbitDistance);
    if (!gbthirdperson.Bool() || !g_frameView.player)
        return;
    const Vector3 at = g_frameView.player->GetPosition();
    const Vector3 target = {at.x, at.y + kCameraOrbitLift, at.z};
    DynamicObject* ridden = g_game.playerVehicle;
    g_camera.thirdPersonPitch = OrbitPitchOverLand(target, g_camera.thirdPersonYaw, g_camera.thirdPersonPitch, ridden);
    RenderSetOrbitReach(OrbitReachOverLand(target, g_camera.thirdPersonYaw, g_camera.thirdPersonPitch, ridden));
}

void OrbitSetupPlayerCamera(const float* eye)
{
    // Without the player's object the passes orbit nothing (they look from the viewer's eye): the
    // saved view then turns round the point over the player's place.
    if (!g_frameView.player) {
        const float* at = GameGetPlayerPos();
        RenderSetupCameraFov90(at[0], at[1] + kCameraOrbitLift, at[2], 0.0f, 0.0f, 0.0f, RenderOrbitReach(),
                               g_camera.thirdPersonYaw, g_camera.thirdPersonPitch);
        return;
    }
    RenderSetupCamera(eye[0], eye[1], eye[2], GameGetYaw(), GameGetPitch(), g_frameView.roll, GameGetFieldOfView(), 1);
}
