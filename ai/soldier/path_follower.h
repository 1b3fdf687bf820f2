// The movement controller of a soldier's body: the goal it walks to, the route of waypoints that
// leads there around obstacles, and an envelope it may follow. With the AI debug display on, each
// planned route is drawn for a second.
//
// A followed envelope is not owned: a plain walk, a stop and a reset let it go, and so does every
// follower at once when the envelope is retired or deleted (PathFollowerForgetEnvelope), so that no
// steer reads an envelope that is gone.
#pragma once
#include "core/types.h"

class Envelope;

constexpr u32_t PATH_WAYPOINT_POOL = 64;

// One point of a route: the zone that produced it, its x and z, and its neighbours.
struct PathWaypoint {
    void* zone = nullptr;
    u32_t word = 0;
    float x = 0.0f;
    float z = 0.0f;
    PathWaypoint* previous = nullptr;
    PathWaypoint* next = nullptr;
};

// A goal: x, z, the ground height at (x, z), and how near counts as reached.
struct PathGoal {
    float x = 0.0f;
    float z = 0.0f;
    float y = 0.0f;
    float tolerance = 0.0f;
    u32_t words[3] = {};
};

class PathFollower {
public:
    PathFollower() = default;
    ~PathFollower();
    // The route's waypoints point into the follower's own pool, and a follower with a target is kept
    // in the followers' list by its address: it is never copied.
    PathFollower(const PathFollower&) = delete;
    PathFollower& operator=(const PathFollower&) = delete;

    // Stops, forgets the route (no current waypoint, the pool empty) and clears the state words.
    void Reset();
    // Sets the stopped flag, clears the moving state and lets go of the followed envelope.
    void Stop();
    // The current goal as (x, ground height, z).
    void GetGoal(Vector3* out) const;
    // The next free record of the pool, cleared, at the position when one is given; null when all
    // 64 are in use.
    PathWaypoint* AllocWaypoint(const Vector3* position);
    // A plain walk: lets go of the followed envelope, then plans a route from one point to another
    // round the obstacles (a start waypoint at the first point, then the detours) and makes the first
    // waypoint after the start the goal. A destination within 5 units of the last one planned keeps
    // the current route.
    void PlanTo(const Vector3& from, const Vector3& to);
    // Follows the envelope at the offset: stores both and plans to the envelope's position plus the
    // offset (not turned). A null envelope is no target: the follower lets go of the one it had.
    void MoveToEnvelope(const Vector3& from, const Vector3& offset, Envelope* envelope);
    // The followed envelope, null when none.
    const Envelope* TargetEnvelope() const { return targetEnvelope; }
    // Plans anew from the point to the followed point (TrackEnvelopeGoal), keeping the envelope;
    // nothing without one.
    void ReplanToTarget(const Vector3& from);
    // The followed point: the envelope's position plus the offset turned by its heading (an object's
    // yaw, a camera envelope's own angle, else none); (0, 0, 0) without a target envelope.
    void TrackEnvelopeGoal(Vector3* out) const;
    // Advances to the next waypoint of the route; stops when there is none.
    void NextWaypoint();

    u8_t moving = 0;
    u32_t stateWord = 0;
    PathGoal previousGoal;
    PathGoal goal;
    Vector3 targetOffset;
    PathWaypoint waypoints[PATH_WAYPOINT_POOL];
    u32_t waypointCount = 0;
    PathWaypoint* current = nullptr;  // null when no route is followed
    float lastDestinationX = 1e30f;
    float lastDestinationZ = 1e30f;
    float arrivalRadius = 20.0f;
    u8_t stopped = 0;
    u32_t replanTick = 0;  // when the route to a target envelope was last planned
    // Patrol: on the path, walking it backward (back-and-forth paths), the current point, and a pause.
    u8_t patrolActive = 0;
    u8_t patrolBackward = 0;
    u32_t patrolIndex = 0;
    u8_t patrolWaiting = 0;
    u32_t patrolWaitTime = 0;
    u32_t patrolWaitStart = 0;

private:
    // PlanTo without letting the envelope go: the road of the envelope's own moves.
    void PlanRoute(const Vector3& from, const Vector3& to);
    // Sets the followed envelope; a follower holding one is in the followers' list, one without is not.
    void SetTarget(Envelope* envelope);
    friend void PathFollowerForgetEnvelope(const Envelope* envelope);

    Envelope* targetEnvelope = nullptr;  // not owned
    PathFollower* previousFollowing = nullptr;
    PathFollower* nextFollowing = nullptr;
};

// Every follower whose target is the envelope lets it go, keeping the route it has; the envelope is
// compared, never read. The envelopes' forget hook calls it as an envelope is retired or deleted.
void PathFollowerForgetEnvelope(const Envelope* envelope);
