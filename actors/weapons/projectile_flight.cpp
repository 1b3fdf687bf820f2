// A projectile's flight and its end: the closed-form ballistic arc, the traces of each step against
// the map, the objects, the indoor meshes and the water, the hit the nearest record gives, and what
// the impact makes of the projectile (stop, bounce, ricochet, pass through, explode).
//
// A projectile may outlive its weapon (the weapon lets go of its copies when it is deleted): every
// read of the weapon or its owner is guarded, and retiring goes to the retire table directly.
#include <cmath>

#include "actors/actor.h"
#include "actors/actor_cvars.h"
#include "actors/weapons/projectile.h"
#include "actors/trace_material.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/ai_events.h"
#include "ai/envelopes/envelope.h"
#include "core/console/console.h"
#include "core/frame_view.h"
#include "core/random.h"
#include "core/sound/sound.h"
#include "core/sound/sound_sets.h"
#include "core/sound/sound_system.h"
#include "game/view/game_hits.h"
#include "map/meshes/map_mesh.h"
#include "map/trace/map_trace.h"
#include "map/materials/material.h"
#include "map/octree/octree_geometry.h"
#include "map/land_maps/water_layers.h"
#include "map/registry/world_registry.h"
#include "platform/win32.h"
#include "render/draw2d/debug_primitives.h"
#include "render/render_cvars.h"
#include "render/textures/texture_manager.h"
#include "scene/plugin_bridges/particle_effects.h"
#include "world/decals/decal_builders.h"
#include "world/nodes/graph_node.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kUnitsPerMetre = 10.0f;
// Equals 9.81 times kUnitsPerMetre; PositionAt uses half of it (49.05) and SpeedAt uses it whole.
constexpr float kGravity = 98.1f;  // world units per second squared
// How long the debug path segments and crosses stay drawn; both are passed as the last argument of
// the debug draw calls.
constexpr u32_t kPathMs = 15000;
constexpr u32_t kHitMarkMs = 20000;
constexpr u32_t kWhite = 0xFFFFFFFFu;
constexpr u32_t kCyan = 0xFF00FFFFu;
constexpr u32_t kBlack = 0xFF000000u;
constexpr u32_t kRed = 0xFFFF0000u;
constexpr u32_t kGreen = 0xFF00FF00u;
constexpr u32_t kBlue = 0xFF0000FFu;
// Trace requests of a flying projectile: the map with normals, tiles, vegetation, face sets,
// objects and water; objects with normals, alpha and material (a lying charge lets ground-clip
// meshes ignore the alpha).
constexpr u32_t kFlightTraceFlags = 0x5F;
constexpr u32_t kFlightObjectOptions = 0x07;
constexpr u32_t kChargeObjectOptions = 0x47;
// The alpha threshold shared by the flight traces in TestHit and the blast sight trace in Explode.
constexpr u8_t kAlphaThreshold = 0xA0;
// The line of sight of a blast.
constexpr u32_t kSightTraceFlags = 0x12;
constexpr u32_t kSightObjectOptions = 0x0A;
// The fly-by sound is heard within 16 units.
constexpr float kFlyByRangeSquared = 256.0f;
// An indoor trace that returns no fraction covers the whole step.
constexpr float kWholeStep = 1.0f;

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Add(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Scale(const Vector3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged rather than divided by zero, so callers may get a zero
// direction.
Vector3 Normalised(const Vector3& v)
{
    const float length = Length(v);
    return length > 0.0f ? Scale(v, 1.0f / length) : v;
}

// Keeps rounding from pushing an acos argument past ±1, where acos has no real result.
float Clamp1(float value)
{
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

// A draw in [0, 1]; StopDecision and ResolveImpact compare it against fixed cut-offs.
float RandUnit()
{
    return static_cast<float>(EngineRand()) / static_cast<float>(ENGINE_RAND_MAX);
}

// Retiring does not return from the caller; each caller returns or stops using the projectile by
// its own logic after this.
void Retire(Projectile* projectile)
{
    ProjectileTableAdd(projectile);
}

// Null both when the weapon is gone and when it has no owner.
Actor* OwnerOf(const Projectile* projectile)
{
    return projectile->weapon ? projectile->weapon->owner : nullptr;
}

void PlayOnce(SoundSet* set, const Vector3& point)
{
    if (set)
        PlayTempSound(point, set->Pick(false, 0), false);
}

// Takes the first water layer that has a material, so one material stands for all water; null when
// there are no layers or none has a material.
Material* WaterMaterial()
{
    WaterLayer* layers = MapGetWaterLayers();
    for (int i = 0; layers && i < MAP_WATER_LAYER_COUNT; ++i)
        if (layers[i].material)
            return layers[i].material;
    return nullptr;
}

// Stops at resistance 0, passes at 2 and 3 (may-continue set again), stops for an actor without a
// material, else the step's draw decides (60 % stop).
bool StopDecision(Projectile* projectile, bool actorHit, const Material* material, float r)
{
    // This order matters: an actor hit with no material stops before any other case, and
    // resistance 0 stops before the 2 and 3 pass rule is tried.
    if (actorHit && !material)
        return true;
    if (material && material->resistance == 0)
        return true;
    if (material && (material->resistance == 2 || material->resistance == 3)) {
        projectile->mayContinue = 1;
        return false;
    }
    // Only materials with no other rule, or no material at all, reach this; with r = 0.7 the round
    // stops, with r = 0.3 it goes on.
    return r >= 0.6f;
}

}  // namespace

// Returns true when the indoor trace's hit should be used in place of the map trace's; with no map
// hit, indoor wins whether or not it hit anything, and TakeHit also requires indoorHit.
bool ProjectileIndoorWins(bool mapHit, const MapTraceInfo& mapRecord, const Vector3& previous, float indoorDistance)
{
    if (!mapHit)
        return true;
    // An object hit is compared by the trace's own object distance; on a tie the map record wins.
    if (mapRecord.resultKind & TRACE_RESULT_OBJECT_BIT)
        return indoorDistance < mapRecord.objDistance;
    // A surface hit is compared by its distance from the step start: a map hit 3 units away loses
    // to an indoor hit at 2.
    return Length(Sub(mapRecord.hitPoint, previous)) > indoorDistance;
}

// t is in milliseconds since arcStartTick; each axis moves direction × muzzleVelocity ×
// kUnitsPerMetre per second, and y also falls by half of gravity times seconds squared.
Vector3 Projectile::PositionAt(float t) const
{
    const Vector3& s = arcStartPosition;
    const Vector3& u = direction;
    const float v = muzzleVelocity;
    // Example: direction (1,0,0), muzzleVelocity 300, t = 1000 gives x = start + 3000 and y =
    // start − 49.05.
    return {(u.x * t * 10.0f * v) * 0.001f + s.x, (u.y * t * 10.0f * v) * 0.001f + s.y - t * t * 49.05f * 1e-6f,
            (u.z * t * 10.0f * v) * 0.001f + s.z};
}

// Speed in metres per second at t milliseconds into the current arc, from the derivative of
// PositionAt's arc.
float Projectile::SpeedAt(float t) const
{
    const Vector3& u = direction;
    const float v = muzzleVelocity * kUnitsPerMetre;
    // Only the vertical component changes with time; t × 0.001 turns milliseconds into seconds.
    const Vector3 velocity = {u.x * v, u.y * v - kGravity * t * 0.001f, u.z * v};
    // ×0.1 turns units back into metres: horizontal 3000 and vertical −98.1 give a length of about
    // 3001.6, so about 300.2.
    return Length(velocity) * 0.1f;
}

void Projectile::Update()
{
    // The round flew this frame's step ahead of the registry (FlyFirstStep): a second step now would
    // trace on from wherever its first one left it, a stopped round from its hit point.
    if (flownAhead) {
        flownAhead = 0;
        return;
    }
    // Alternates every update so consecutive debug crosses alternate between cyan and black.
    debugColourToggle = debugColourToggle ? 0 : 1;
    const u32_t now = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right across a tick counter wrap.
    flightClock += now - lastUpdateTick;
    // A retired projectile skips sounds and hit tests, and lastUpdateTick stays at its old value.
    if (Fly())
        return;
    // Runs after Fly has moved the projectile, so the fly-by range and the hit test both see the
    // new position.
    UpdateSounds();
    TestHit();
    lastUpdateTick = now;
}

// Fired within this frame, the round has flown nothing yet; its first step would be 0 long. Its arc
// and flight clock begin a step earlier, as if it had left the muzzle when the frame began: the
// whole path stays the closed-form arc, only sampled a frame ahead.
void Projectile::FlyFirstStep(u32_t stepMs)
{
    arcStartTick -= stepMs;
    lastUpdateTick -= stepMs;
    Update();
    // Set after Update, not before it, or Update would return at once and no first step would be
    // flown.
    flownAhead = 1;
}

bool Projectile::Fly()
{
    // The fuse counts flightClock, which adds up real update time, not arcStartTick, which each
    // bounce resets; an explosive with fuseTime 0 explodes on impact in ResolveImpact instead.
    if (bulletType == BULLET_TYPE_EXPLOSIVE && fuseTime != 0 && flightClock >= fuseTime) {
        Explode();
        Retire(this);
        return true;
    }
    if (flightClock >= lifeTime) {
        Retire(this);
        return true;
    }
    // Saved before moving: TestHit traces from here to the new position, and ResolveImpact takes
    // the incoming direction from it.
    previousPosition = GetPosition();
    // ResolveImpact resets arcStartTick and arcStartPosition at every bounce or pass, so each new
    // arc starts from its own hit point.
    const float t = static_cast<float>(GetTickCount() - arcStartTick);
    currentSpeed = SpeedAt(t);
    const Vector3 p = PositionAt(t);
    SetPosition(p);
    const Vector3 d = Sub(p, previousPosition);
    const float lengthSq = Dot(d, d);
    // A step shorter than 0.001 keeps the last flightDirection instead of normalising a near-zero
    // vector.
    if (lengthSq > 1e-6f) {
        flightDirection = Normalised(d);
        if (visible) {
            Vector3 rotation = GetRotation();
            // Pitch from the vertical part: level flight gives 0, straight up gives −π/2 and
            // straight down gives +π/2.
            rotation.x = std::acos(Clamp1(flightDirection.y)) - kHalfPi;
            SetRotation(rotation);
        }
    }
    if (rbprojectile.Bool()) {
        DebugLineAdd(&previousPosition, &p, kWhite, kWhite, kPathMs);
        DebugCrossAdd(&p, debugColourToggle ? kCyan : kBlack, kPathMs);
    }
    // The trail is spawned at the step's start, not its end.
    ParticleSpawnEffect(trailParticle.Text(), previousPosition, {0.0f, 0.0f, 0.0f});
    DynObjectUpdateGrid(this);
    return false;
}

void Projectile::TestHit()
{
    // One draw per step, used for the stop decision and stored as hitSound.
    const float r = RandUnit();
    hitThisStep = 0;
    const Vector3 c = GetPosition();
    const Vector3 previous = previousPosition;

    MapTraceInfo first;
    first.flags = kFlightTraceFlags;
    first.objOptions = IsTimedExplosive() ? kChargeObjectOptions : kFlightObjectOptions;
    first.objAlphaThreshold = kAlphaThreshold;
    Actor* owner = OwnerOf(this);
    first.ignoreObject = mayContinue && owner ? owner : nullptr;
    first.hitObject = nullptr;
    first.hitMapMesh = nullptr;
    first.hitMesh = nullptr;
    first.hitWater = 0;
    first.resultKind = TRACE_RESULT_NONE;
    first.objDistance = OBJTRACE_NO_HIT;
    first.objMaterial = nullptr;
    first.objHitNode = nullptr;
    // Copied before either trace, so both records start from the same request.
    MapTraceInfo second = first;
    lastTraceOptions = first.objOptions;
    lastTraceIgnored = first.ignoreObject;

    const float stepLength = Length(Sub(c, previous));
    // f is passed on unchanged, so an indoor hit is taken as lying a whole step length away.
    float f = kWholeStep;
    bool indoorHit = false;
    bool mapHit = false;
    // A step of 0.001 or shorter traces nothing, so TakeHit finds no hit and returns.
    if (stepLength > 0.001f) {
        const float a[3] = {previous.x, previous.y, previous.z};
        const float b[3] = {c.x, c.y, c.z};
        // Each trace fills its own record; TakeHit then picks one of them.
        indoorHit = WorldTraceIndoor(a, b, &second) != 0;
        mapHit = MapTrace(a, b, &first);
    }
    TakeHit(first, mapHit, second, indoorHit, f, r);
}

void Projectile::TakeHit(MapTraceInfo& first, bool mapHit, MapTraceInfo& second, bool indoorHit, float f, float r)
{
    const Vector3 c = GetPosition();
    const Vector3 previous = previousPosition;
    const float stepLength = Length(Sub(c, previous));
    if (rbprojectile.Bool() && indoorHit) {
        // The debug cross marks the point a fraction f along the step.
        const Vector3 mark = Add(previous, Scale(Sub(c, previous), f));
        DebugCrossAdd(&mark, kRed, kHitMarkMs);
    }
    const float indoorDistance = stepLength * f;
    MapTraceInfo* record = &first;
    // The map record stays in use unless the indoor trace hit and beats it.
    if ((mapHit || indoorHit) && ProjectileIndoorWins(mapHit, first, previous, indoorDistance) && indoorHit)
        record = &second;
    if (!mapHit && !indoorHit)
        return;

    // Water is handled first and does not return, so the same record may then also give an object
    // or surface hit.
    if (record->hitWater) {
        hitThisStep = 1;
        if (Material* water = WaterMaterial()) {
            PlayTempSound(record->waterPoint, water->hit.sounds.Pick(false, 0), false);
            // The splash is raised 0.05 above the water point and faces straight up.
            ParticleSpawnEffect(water->hit.effect, Add(record->waterPoint, {0.0f, 0.05f, 0.0f}), {0.0f, 1.0f, 0.0f});
        }
        inWater = 1;
    }

    if (record->resultKind & TRACE_RESULT_OBJECT_BIT) {
        hitNormal = record->objNormal;
        if (rbprojectile.Bool())
            DebugCrossAdd(&record->objHitPoint, kGreen, kHitMarkMs);
        // An object at least as far as this step's length is not reached yet, so the projectile
        // flies on; a water hit above has still set hitThisStep.
        if (stepLength <= std::fabs(record->objDistance))
            return;
        DynamicObject* object = record->hitObject;
        if (gbdebuginfo.Bool())
            ConPrint(4, "Obj %s Child %s Pos %4.3f %4.3f %4.3f\n", object ? object->name.Text() : "",
                     record->objHitNode ? record->objHitNode->GetName() : "", record->objHitPoint.x,
                     record->objHitPoint.y, record->objHitPoint.z);
        hitThisStep = 1;
        const Vector3 point = record->objHitPoint;
        // ResolveImpact reads GetPosition as the hit point and measures the incoming direction
        // from previousPosition, so the position must be moved first.
        SetPosition(point);
        const bool actorHit = object && object->typeId == OBJECT_TYPE_ACTOR;
        if (object) {
            active = IsTimedExplosive();
            damageA = weight;
            damageB = currentSpeed;
            hitSound = r;
            object->OnProjectileHit(record, HitRecord());
            // No shot decal for timed explosives or for an object whose envelope reports a
            // destroyed state.
            if (!IsTimedExplosive() && !(object->envelope && object->envelope->IsDestroyedState()))
                DecalCreateAtHit(point, &hitNormal, record->objMaterial, DecalShotOf());
            // Blood is drawn on non-actors and on dead actors only.
            if (rbdrawblood.Bool() && (!actorHit || static_cast<Actor*>(object)->isDead))
                DecalCreateBlood(static_cast<GraphObj*>(object), point, &hitNormal, record->objMaterial, DecalShotOf());
        }
        // record->objMaterial may be null; StopDecision then stops on an actor and otherwise
        // leaves it to r.
        const bool stop = StopDecision(this, actorHit, record->objMaterial, r);
        ResolveImpact(object, point, record->objMaterial, stop);
        return;
    }

    if (rbprojectile.Bool())
        DebugCrossAdd(&record->hitPoint, kBlue, kHitMarkMs);
    hitThisStep = 1;
    hitNormal = record->normal;
    const Vector3 point = record->hitPoint;
    SetPosition(point);
    Material* material = SurfaceMaterial(*record);
    const bool stop = StopDecision(this, false, material, r);
    ResolveImpact(nullptr, point, material, stop);
    // Read after ResolveImpact, which may have cut muzzleVelocity, so a slowed ricochet plays no
    // surface sound.
    if (material && muzzleVelocity >= 20.0f)
        PlayOnce(&material->hit.sounds, point);
}

void Projectile::UpdateSounds()
{
    // Plays at most once per projectile, and never for timed explosives.
    if (IsTimedExplosive() || flySoundPlayed)
        return;
    // The source's set is used when there is a source, else the projectile's own.
    SoundSet* sounds = source ? source->flySounds : flySounds;
    if (!sounds)
        return;
    // An orphaned projectile has no owner: it is nobody's, not the player's.
    Actor* owner = OwnerOf(this);
    if (owner && owner == g_frameView.player)
        return;
    const float* view = g_frameView.viewPos;
    const Vector3 p = GetPosition();
    const Vector3 d = {p.x - view[0], p.y - view[1], p.z - view[2]};
    // Within 16 units (e.g. 12 away gives 144 ≤ 256) each step plays with even odds until a sound
    // is actually picked.
    if (Dot(d, d) <= kFlyByRangeSquared && (EngineRand() & 1)) {
        if (SoundInstance* flyBy = sounds->Pick(false, 0)) {
            flyBy->PlayOnPath(SoundDefaultPath(), false);
            flySoundPlayed = 1;
        }
    }
}

void Projectile::ResolveImpact(DynamicObject* hitObject, const Vector3& hitPoint, Material* material, bool stop)
{
    // AI notices come before any outcome, so explosions, stops and bounces all reach nearby
    // soldiers.
    Actor* shooterActor = shooter;
    if (IsTimedExplosive())
        AINotifyGrenade(hitPoint, 20.0f, hitObject);
    else
        AIRaiseEventInRadius(AI_EVENT_IMPACT, hitPoint, 10.0f, hitObject, shooterActor ? shooterActor->ai : nullptr);
    // Impact explosives keep the point, normal and material for Explode's decal; fuse explosives
    // reach Explode without them and get no decal.
    if (bulletType == BULLET_TYPE_EXPLOSIVE && fuseTime == 0) {
        explosionDecalMaterial = material;
        explosionNormal = hitNormal;
        explosionPoint = hitPoint;
        Explode();
        Retire(this);
        return;
    }
    const float r = RandUnit();
    SoundSet* hitSet = source ? source->hitSounds : hitSounds;
    // The ricochet sound needs a material that allows ricochets and an even-odds draw, separate
    // from the draw TestHit made.
    if (material && hitSet && !material->hit.noRicochet && r < 0.5f && !IsTimedExplosive())
        PlayOnce(hitSet, hitPoint);
    // With no weapon the projectile is neither retired here nor sent on; it keeps its arc.
    if (!weapon)
        return;
    // Timed explosives never retire here; other rounds retire on a stop, when they may not
    // continue, under rbpenetrate, or in water.
    if (!IsTimedExplosive() && (stop || !mayContinue || rbpenetrate.Bool() || inWater))
        Retire(this);
    if (mayContinue) {
        // Distance in metres since the current arc began, so since the last bounce: 2500 units is
        // 250 m, over 200, so speed is also cut to a fifth.
        const float travelled = Length(Sub(hitPoint, arcStartPosition)) * 0.1f;
        // A speed factor q in [0.1, 0.2] for this hit.
        const float q = static_cast<float>(EngineRand()) * 0.1f / static_cast<float>(ENGINE_RAND_MAX) + 0.1f;
        arcStartPosition = hitPoint;
        const Vector3 here = GetPosition();
        if (IsTimedExplosive()) {
            // A zero normal would reflect v straight back into −v; it and an exact up normal both
            // become (0, 0.999, 0).
            if ((hitNormal.x == 0.0f && hitNormal.y == 0.0f && hitNormal.z == 0.0f) ||
                (hitNormal.x == 0.0f && hitNormal.y == 1.0f && hitNormal.z == 0.0f))
                hitNormal = {0.0f, 0.999f, 0.0f};
            // Resistance 3 lets a charge through on its incoming line at full speed, set 0.01 past
            // the hit point so the next trace starts beyond it.
            if (material && material->resistance == 3) {
                const Vector3 n = Normalised(Sub(here, previousPosition));
                direction = n;
                arcStartPosition = Add(arcStartPosition, Scale(n, 0.01f));
                SetPosition(arcStartPosition);
            } else if (material) {
                // Mirror reflection 2(v·n)n − v with v pointing back along the path: falling
                // straight onto (0,1,0) gives v = (0,1,0) and a new direction straight up.
                const Vector3 v = Normalised(Sub(previousPosition, here));
                const Vector3& nrm = hitNormal;
                direction = Sub(Scale(nrm, 2.0f * Dot(v, nrm)), v);
                muzzleVelocity *= material->velocityResistance;
                if (travelled > 200.0f)
                    muzzleVelocity *= 0.2f;
                // At 0 only the gravity term of PositionAt moves it, and the bounce particle below
                // is skipped.
                if (muzzleVelocity <= 1.0f)
                    muzzleVelocity = 0.0f;
                hitNormal = Scale(hitNormal, 0.01f);
                arcStartPosition = Add(arcStartPosition, hitNormal);
                SetPosition(arcStartPosition);
            }
            // With no material the charge keeps its direction and speed but still restarts its arc
            // from the hit point.
            arcStartTick = GetTickCount();
            if (material && !inWater && !material->grenade.noParticle && muzzleVelocity > 1.0f)
                ParticleSpawnEffect(material->grenade.effect, Add(hitPoint, Scale(hitNormal, 0.05f)), hitNormal);
            explosionDecalMaterial = material;
            explosionNormal = hitNormal;
            explosionPoint = hitPoint;
            // Returns before the hit particle at the end, so a bouncing charge shows only its
            // grenade effect.
            return;
        }
        // Penetration compares the round's density p with the material's m (0.5 without a
        // material); p runs linearly from initialDensity to finalDensity over range, e.g. 2 to 0.5
        // over 100 at 50 travelled gives 1.25.
        float m = 0.5f;
        float p = initialDensity + (finalDensity - initialDensity) * travelled / range;
        const s32_t materialResistance = material ? material->resistance : -1;
        const bool passes = materialResistance == 2 || materialResistance == 3;
        if (material) {
            // Resistance 1 makes p exceed m, so it always ricochets; 2 and 3 make p equal m, so
            // those always take the pass branch.
            m = material->density;
            if (materialResistance == 1)
                p = material->density + 1.0f;
            else if (passes)
                p = material->density;
        }
        // Any material that is not 2 or 3 ends continuation, so the next hit stops the round.
        if (!passes)
            mayContinue = 0;
        if (p > m) {
            const Vector3 v = Normalised(Sub(previousPosition, here));
            const Vector3 nrm = Normalised(hitNormal);
            hitNormal = nrm;
            const Vector3 reflected = Sub(Scale(nrm, 2.0f * Dot(v, nrm)), v);
            muzzleVelocity *= q;
            if (travelled > 200.0f)
                muzzleVelocity *= 0.2f;
            // The spread limit a: above 500, 30 − (v − 500) × 0.04 (600 gives 26); otherwise 1.57
            // − acos(v·n), which is 1.57 head-on and near 0 at a grazing angle.
            const float a = muzzleVelocity > 500.0f ? 30.0f - (muzzleVelocity - 500.0f) * 0.04f
                                                    : 1.57f - std::acos(Clamp1(Dot(v, nrm)));
            // j1 and j2 are uniform in [−a, a]: one along the horizontal axis across the
            // reflection, one straight up or down.
            const float j1 = static_cast<float>(EngineRand()) * 2.0f * a / static_cast<float>(ENGINE_RAND_MAX) - a;
            const float j2 = static_cast<float>(EngineRand()) * 2.0f * a / static_cast<float>(ENGINE_RAND_MAX) - a;
            const Vector3 side = Normalised({-reflected.z, 0.0f, reflected.x});
            const Vector3 d = Add(Add(reflected, Scale(side, j1)), {0.0f, j2, 0.0f});
            if (visible) {
                Vector3 rotation = GetRotation();
                // The yaw comes from d.x; d is not normalised, and Clamp1 keeps acos defined.
                rotation.y = kHalfPi - std::acos(Clamp1(d.x));
                SetRotation(rotation);
            }
            direction = d;
            // Unlike the other branches, a ricochet is not nudged off the surface: its arc
            // restarts exactly at the hit point.
            arcStartTick = GetTickCount();
            ricocheted = 1;
        } else {
            const Vector3 n = Normalised(Sub(here, previousPosition));
            Vector3 d = n;
            if (!passes) {
                muzzleVelocity *= q;
                if (travelled > 200.0f)
                    muzzleVelocity *= 0.2f;
                // A negative a gives the same range [−|a|, |a|] as a positive one.
                const float a = muzzleVelocity > 500.0f ? 30.0f - (muzzleVelocity - 500.0f) * 0.04f : -1.0466667f;
                const float j1 = static_cast<float>(EngineRand()) * 2.0f * a / static_cast<float>(ENGINE_RAND_MAX) - a;
                const float j2 = static_cast<float>(EngineRand()) * 2.0f * a / static_cast<float>(ENGINE_RAND_MAX) - a;
                const Vector3 side = Normalised({-n.z, 0.0f, n.x});
                d = Add(Add(n, Scale(side, j1)), {0.0f, j2, 0.0f});
                if (visible) {
                    Vector3 rotation = GetRotation();
                    rotation.y = kHalfPi - std::acos(Clamp1(d.x));
                    SetRotation(rotation);
                }
            }
            direction = d;
            // The new arc starts 0.01 along the new direction so the next trace begins past the
            // surface.
            arcStartPosition = Add(arcStartPosition, Scale(d, 0.01f));
            SetPosition(arcStartPosition);
            arcStartTick = GetTickCount();
        }
    }
    // Water hits set inWater and get no surface particle.
    if (material && !inWater)
        ParticleSpawnEffect(material->hit.effect, Add(hitPoint, Scale(hitNormal, 0.05f)), hitNormal);
}

void Projectile::Explode()
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    const Vector3 centre = GetPosition();
    // Damage falls off linearly in squared distance: with radius 10, a target 5 away gets (1 −
    // 25/100) = 75 % of damage.
    const float r2 = radius * radius;
    SoundSet* blast = source ? source->explosionSounds : explosionSounds;
    // No blast sound once the player actor is dead; the sound goes through sound LOD and travel
    // delay like a shot.
    if (blast && !(PlayerActor() && PlayerActor()->isDead)) {
        const s32_t level = SoundLodForPoint(centre);
        const u32_t delay = SoundTravelDelay(centre);
        if (SoundInstance* bang = blast->Pick(true, level)) {
            if (delay == 0)
                bang->PlayOnPath(SoundDefaultPath(), false);
            else
                QueueTempSound(GetTickCount() + delay, bang->segment, centre, false);
        }
    }
    // Only impact explosions have set a decal material; a fuse explosion in the air leaves none.
    if (explosionDecalMaterial)
        DecalCreateExplosion(explosionPoint, &explosionNormal, explosionDecalMaterial, DecalShotOf());
    // A radius of 0 reaches nothing (and divides nothing by it).
    for (s32_t i = 0; i < count && r2 > 0.0f; ++i) {
        DynamicObject* object = objects[i];
        const Vector3 d = Sub(object->GetPosition(), centre);
        const float d2 = Dot(d, d);
        switch (object->typeId) {
            case OBJECT_TYPE_ACTOR: {
                Actor* actor = static_cast<Actor*>(object);
                if (actor->isDead)
                    break;
                // The blast reaches actors within the radius, not only those in line of sight:
                if (d2 <= r2) {
                    MapTraceInfo sight;
                    sight.flags = kSightTraceFlags;
                    sight.objOptions = kSightObjectOptions;
                    sight.objAlphaThreshold = kAlphaThreshold;
                    // The sight trace ignores its target, so only something in between blocks it.
                    sight.ignoreObject = actor;
                    sight.hitObject = nullptr;
                    sight.hitMapMesh = nullptr;
                    sight.hitMesh = nullptr;
                    sight.hitWater = 0;
                    sight.objDistance = OBJTRACE_NO_HIT;
                    const Vector3 to = actor->GetPosition();
                    const float a[3] = {centre.x, centre.y, centre.z};
                    const float b[3] = {to.x, to.y, to.z};
                    // A clear line, or a distance under the square root of 0.4 (about 0.63) of the
                    // radius, lets damage through walls.
                    if (!MapTrace(a, b, &sight) || d2 < 0.4f * r2) {
                        float amount = (1.0f - d2 / r2) * damage;
                        // Only lying actors that are not also crouched take half.
                        if (actor->prone && !actor->crouched)
                            amount *= 0.5f;
                        actor->ApplyDamage(1, 0.0f, amount);
                        GameModNotifyHit(this);
                    }
                }
                // The view shakes within screenShake[0] × 10 units, independent of the blast
                // radius and the sight trace; a radius of 0 skips it with the whole loop.
                if (actor == g_frameView.player && d2 <= screenShake[0] * screenShake[0] * 100.0f)
                    GameShakeViewNearHit(this, d2);
                break;
            }
            // Non-actor objects take the same falloff with no sight test.
            case OBJECT_TYPE_STRUCTURE:
            case OBJECT_TYPE_VEHICLE:
            case OBJECT_TYPE_MAP_OBJECT:
            case OBJECT_TYPE_TREE:
                if (d2 <= r2)
                    object->ApplyDamage(1, 0.0f, (1.0f - d2 / r2) * damage);
                break;
            default:
                break;
        }
    }
    // Anything that hit this step or lies still gets the ground explosion; a fuse running out in
    // flight gets the air burst.
    const char* particle = hitThisStep || muzzleVelocity <= 1.0f ? explosionParticle.Text() : airBurstParticle.Text();
    ParticleSpawnEffect(particle, centre, {0.0f, 0.0f, 0.0f});
    // Soldiers within 150 hear the explosion, credited to the shooter, who may be null.
    AIRaiseEventInRadius(AI_EVENT_EXPLOSION, centre, 150.0f, shooter, shooter ? shooter->ai : nullptr);
}
