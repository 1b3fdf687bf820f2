/*
 * Plans a soldier's route and steps its goal along it, optionally tracking a moving envelope.
 * PlanRoute resets the moving flags and records the start as the previous goal. Unless the
 * destination is near the last one planned, it refills the waypoint pool from a start record, lets
 * BuildPathAroundObstacles link the detours, and aims the goal at the first waypoint after the
 * start. NextWaypoint then shifts the goal along the next links until the route runs out. Every
 * follower holding a target envelope sits in the intrusive list g_following, which SetTarget alone
 * maintains, so PathFollowerForgetEnvelope can reach every holder.
 */
#include "ai/soldier/path_follower.h"

#include <cmath>

#include "actors/actor.h"
#include "actors/actor_cvars.h"
#include "actors/obstacle_tree.h"
#include "ai/envelopes/camera_envelope.h"
#include "ai/envelopes/envelope.h"
#include "map/terrain/terrain_height.h"
#include "render/draw2d/debug_primitives.h"
#include "world/objects/dynamic_object.h"

namespace {

constexpr float kGoalTolerance = 0.1f;
// Five units squared. A destination moved 3 in x and 4 in z gives exactly 25, which is not below
// the limit, so it is planned anew.
constexpr float kReplanDistanceSq = 25.0f;
constexpr float kHalfPi = 1.5707963f;
// The planned route as the AI debug display shows it: opaque black lines a unit above the ground,
// and a cross at its end, each for a second.
constexpr u32_t kRouteShownMs = 1000;
constexpr u32_t kRouteColour = 0xFF000000u;

float GroundHeight(float x, float z)
{
    return MapTerrainHeight(x, z, nullptr, nullptr);
}

void DrawRoute(const PathWaypoint* start)
{
    // A route of only the start record draws no lines, just the cross on the start.
    const PathWaypoint* last = start;
    for (const PathWaypoint* w = start; w && w->next; w = w->next) {
        const Vector3 a{w->x, GroundHeight(w->x, w->z) + 1.0f, w->z};
        const Vector3 b{w->next->x, GroundHeight(w->next->x, w->next->z) + 1.0f, w->next->z};
        DebugLineAdd(&a, &b, kRouteColour, kRouteColour, kRouteShownMs);
        last = w->next;
    }
    const Vector3 end{last->x, GroundHeight(last->x, last->z) + 1.0f, last->z};
    DebugCrossAdd(&end, kRouteColour, kRouteShownMs);
}

// The heading an envelope's offset turns with: a soldier's yaw a quarter turn on, another object's
// rotation about the vertical, a camera envelope's own angle; none for other envelopes.
float EnvelopeHeading(const Envelope* envelope)
{
    if (envelope->kind == ENVELOPE_KIND_CAMERA)
        return static_cast<const CameraEnvelope*>(envelope)->heading;
    const DynamicObject* object =
        envelope->kind == ENVELOPE_KIND_OBJECT ? static_cast<const DOEnvelope*>(envelope)->object : nullptr;
    if (!object)
        return 0.0f;
    if (object->GetTypeId() == OBJECT_TYPE_ACTOR)
        return static_cast<const Actor*>(object)->GetHeading() + kHalfPi;
    return object->GetRotation().y;
}

// The followers that hold a target envelope, linked through their own records (no allocation).
PathFollower* g_following = nullptr;

}  // namespace

// Unlinks the follower so the list never keeps the address of a destroyed record.
PathFollower::~PathFollower()
{
    SetTarget(nullptr);
}

void PathFollower::SetTarget(Envelope* envelope)
{
    // Membership follows from the old target alone. Swapping one envelope for another leaves the
    // follower where it is in the list.
    const bool listed = targetEnvelope != nullptr;
    targetEnvelope = envelope;
    // Pushes the follower on the front of the list.
    if (envelope && !listed) {
        previousFollowing = nullptr;
        nextFollowing = g_following;
        if (g_following)
            g_following->previousFollowing = this;
        g_following = this;
    } else if (!envelope && listed) {
        // With no previous record this follower is the head, so the head moves on to its
        // successor.
        if (previousFollowing)
            previousFollowing->nextFollowing = nextFollowing;
        else
            g_following = nextFollowing;
        if (nextFollowing)
            nextFollowing->previousFollowing = previousFollowing;
        previousFollowing = nextFollowing = nullptr;
    }
}

void PathFollowerForgetEnvelope(const Envelope* envelope)
{
    if (!envelope)
        return;
    for (PathFollower* follower = g_following; follower;) {
        // The successor is read first, because SetTarget(nullptr) clears this follower's links.
        PathFollower* next = follower->nextFollowing;
        if (follower->targetEnvelope == envelope)
            follower->SetTarget(nullptr);
        follower = next;
    }
}

void PathFollower::Reset()
{
    Stop();
    current = nullptr;
    waypointCount = 0;
    stateWord = 0;
    stopped = 0;
    // The far-off sentinel makes the next plan's distance test fail, so the route is always built
    // again.
    lastDestinationX = lastDestinationZ = 1e30f;
}

void PathFollower::Stop()
{
    stopped = 1;
    moving = 0;
    stateWord = 0;
    SetTarget(nullptr);
}

void PathFollower::GetGoal(Vector3* out) const
{
    *out = {goal.x, goal.y, goal.z};
}

PathWaypoint* PathFollower::AllocWaypoint(const Vector3* position)
{
    if (waypointCount >= PATH_WAYPOINT_POOL)
        return nullptr;
    // The pool is bump-allocated and refilled only once waypointCount drops to zero. Records of an
    // earlier route are then overwritten.
    PathWaypoint* waypoint = &waypoints[waypointCount++];
    *waypoint = PathWaypoint();
    if (position) {
        waypoint->x = position->x;
        waypoint->z = position->z;
    }
    return waypoint;
}

void PathFollower::PlanTo(const Vector3& from, const Vector3& to)
{
    SetTarget(nullptr);
    PlanRoute(from, to);
}

void PathFollower::PlanRoute(const Vector3& from, const Vector3& to)
{
    moving = 1;
    stateWord = 0;
    stopped = 0;
    // The previous goal is set to the start even when the current route is kept below.
    previousGoal.x = from.x;
    previousGoal.z = from.z;
    previousGoal.y = from.y;
    previousGoal.tolerance = kGoalTolerance;
    goal.tolerance = kGoalTolerance;
    const float dx = to.x - lastDestinationX;
    const float dz = to.z - lastDestinationZ;
    // The moving and stopped flags are already reset here, but the waypoints, goal and current are
    // left as they were.
    if (dx * dx + dz * dz < kReplanDistanceSq)
        return;

    // The pool restarts here, so the start record is always the first one and never null.
    waypointCount = 0;
    PathWaypoint* start = AllocWaypoint(&from);
    BuildPathAroundObstacles(start, to, this);
    if (gbdebugai.Bool())
        DrawRoute(start);
    // When the builder links nothing after the start, the start itself becomes the goal.
    PathWaypoint* first = start->next ? start->next : start;
    goal.x = first->x;
    goal.z = first->z;
    // The goal's height is read from the terrain, not from the destination's y.
    goal.y = GroundHeight(first->x, first->z);
    lastDestinationX = to.x;
    lastDestinationZ = to.z;
    current = first;
}

void PathFollower::MoveToEnvelope(const Vector3& from, const Vector3& offset, Envelope* envelope)
{
    // The target is set before the null test, so a null envelope still takes the follower off the
    // list.
    SetTarget(envelope);
    targetOffset = offset;
    if (!envelope)
        return;
    const Vector3 at = envelope->GetPosition();
    PlanRoute(from, {at.x + offset.x, at.y + offset.y, at.z + offset.z});
}

void PathFollower::ReplanToTarget(const Vector3& from)
{
    if (!targetEnvelope)
        return;
    Vector3 to;
    TrackEnvelopeGoal(&to);
    PlanRoute(from, to);
}

void PathFollower::TrackEnvelopeGoal(Vector3* out) const
{
    if (!targetEnvelope) {
        *out = Vector3{};
        return;
    }
    const Vector3 at = targetEnvelope->GetPosition();
    const float h = EnvelopeHeading(targetEnvelope);
    // The offset is rotated by the heading. At heading 0 (s 0, c 1), an offset (2, 0, 3) lands at
    // (at.x + 3, at.y, at.z + 2).
    const float s = std::sin(h), c = std::cos(h);
    const Vector3& o = targetOffset;
    *out = {at.x + o.x * s + o.z * c, at.y + o.y, at.z + o.x * c - o.z * s};
}

void PathFollower::NextWaypoint()
{
    if (!current) {
        Stop();
        return;
    }
    previousGoal = goal;
    // On the last waypoint its next link is null, so the goal stays on it and current becomes
    // null. The call after that stops.
    const PathWaypoint* target = current->next ? current->next : current;
    goal.x = target->x;
    goal.z = target->z;
    goal.y = GroundHeight(target->x, target->z);
    goal.tolerance = kGoalTolerance;
    current = current->next;
}
