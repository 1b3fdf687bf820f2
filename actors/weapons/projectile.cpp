// The projectile object, its saved record and the retire table.
#include "actors/weapons/projectile.h"

#include <cstring>

#include "actors/actor_state.h"
#include "actors/weapons/weapon.h"
#include "core/files/byte_io.h"
#include "core/sound/sound_sets.h"
#include "core/strings/text_case.h"
#include "map/registry/world_registry.h"
#include "platform/win32.h"
#include "world/nodes/graph_node.h"
#include "world/nodes/object_trace.h"
#include "world/objects/saved_object_state.h"

namespace {

// A box this far round the root stands for a flying projectile.
constexpr float kFlyingHalfSize = 0.1f;

// A table of rounds doubled (made with `first` slots when it has none), its `count` rounds kept;
// false when the doubled size no longer fits.
bool GrowRounds(Projectile**& table, u32_t& capacity, u32_t count, u32_t first)
{
    // For example, 1024 becomes 2048, and an empty table gets `first` slots. When doubling wraps
    // around (capacity 2^31 gives 0), grown is not larger than capacity, and the table stays as it
    // is.
    const u32_t grown = capacity ? capacity * 2 : first;
    if (grown <= capacity)
        return false;
    // The new slots start null, and only the first `count` entries are copied over.
    Projectile** slots = new Projectile*[grown]();
    for (u32_t i = 0; i < count; ++i)
        slots[i] = table[i];
    delete[] table;
    table = slots;
    capacity = grown;
    return true;
}

// The retire table starts at 1024 slots and doubles when a step retires more, so that no
// retirement is ever lost.
bool GrowRetireTable()
{
    return GrowRounds(g_actors.retiredProjectiles, g_actors.retiredCapacity, g_actors.retiredCount,
                      PROJECTILE_TABLE_SLOTS);
}

// The launch list starts at 64 entries and doubles when one AI step fires more rounds.
constexpr u32_t kLaunchListStart = 64;

bool GrowLaunchList()
{
    return GrowRounds(g_actors.launchedRounds, g_actors.launchedCapacity, g_actors.launchedCount, kLaunchListStart);
}

// Compacts the list in place and keeps its order. Every entry equal to the projectile is dropped.
void ForgetLaunch(const Projectile* projectile)
{
    u32_t kept = 0;
    for (u32_t i = 0; i < g_actors.launchedCount; ++i) {
        if (g_actors.launchedRounds[i] != projectile)
            g_actors.launchedRounds[kept++] = g_actors.launchedRounds[i];
    }
    g_actors.launchedCount = kept;
}

bool SameName(const EngineString& name, const char* text)
{
    // Null text is compared as the empty string.
    return CompareNoCase(name.Text(), text ? text : "") == 0;
}

}  // namespace

float NoRayHit(const Vector3&, const Vector3&, ObjectTraceBlock*)
{
    return OBJTRACE_NO_HIT;
}

const char* DefaultObjectFolder()
{
    return "object\\";
}

Projectile::Projectile()
{
    typeId = OBJECT_TYPE_PROJECTILE;
    // Starts at the origin with zero rotation.
    SetPosition({});
    SetRotation({});
    lastUpdateTick = GetTickCount();
}

Projectile::~Projectile()
{
    // A round that is still listed leaves the launch list, so ProjectileLaunchWindowFly never
    // reaches a deleted round.
    if (launchNoted)
        ForgetLaunch(this);
    delete flySounds;
    delete hitSounds;
    delete explosionSounds;
    flySounds = hitSounds = explosionSounds = nullptr;
    // Joins the neighbouring copies to each other, so the template's list stays connected without
    // this one.
    UnlinkFromTemplate();
    weapon = nullptr;
}

void Projectile::Render()
{
    // The comparison is strict: with a draw delay of 50, the model is first drawn at 51 ms of
    // flight.
    if (flightClock > drawDelay && visible)
        GraphObj::Render();
}

float Projectile::TraceRay(const Vector3& origin, const Vector3& along, ObjectTraceBlock* hit)
{
    return NoRayHit(origin, along, hit);
}

const char* Projectile::GetObjectFolder() const
{
    return DefaultObjectFolder();
}

void Projectile::GetGeometryBounds(float* box)
{
    if (IsTimedExplosive()) {
        GraphObj::GetGeometryBounds(box);
        return;
    }
    // For example, a root at (10, 2, 5) gives the box (9.9, 1.9, 4.9) to (10.1, 2.1, 5.1).
    const Vector3 p = root->GetPosition();
    box[0] = p.x - kFlyingHalfSize;
    box[1] = p.y - kFlyingHalfSize;
    box[2] = p.z - kFlyingHalfSize;
    box[3] = p.x + kFlyingHalfSize;
    box[4] = p.y + kFlyingHalfSize;
    box[5] = p.z + kFlyingHalfSize;
}

void Projectile::LinkToTemplate(Projectile* head)
{
    // Unlinking first keeps a copy from sitting in two lists. A null head, or the projectile
    // itself, leaves it unlinked.
    UnlinkFromTemplate();
    if (!head || head == this)
        return;
    // Inserted right after the head: the head, then this copy, then the previous first copy.
    source = head;
    previousCopy = head;
    nextCopy = head->nextCopy;
    if (nextCopy)
        nextCopy->previousCopy = this;
    head->nextCopy = this;
}

void Projectile::UnlinkFromTemplate()
{
    // When this copy was first in the list, previousCopy is the head, so the head's nextCopy moves
    // on.
    if (previousCopy)
        previousCopy->nextCopy = nextCopy;
    if (nextCopy)
        nextCopy->previousCopy = previousCopy;
    previousCopy = nextCopy = nullptr;
    source = nullptr;
}

bool Projectile::WriteState(u8_t* area, u32_t size) const
{
    if (!area || size < PROJECTILE_STATE_SIZE)
        return false;
    // Seven floats (28 bytes), the 32-byte name field and the 4-byte clock come to 64 bytes, which
    // is PROJECTILE_STATE_SIZE.
    ByteBufferWriter out(area, PROJECTILE_STATE_SIZE);
    // GetPosition is called through a non-const pointer.
    const Vector3 position = const_cast<Projectile*>(this)->GetPosition();
    out.WriteF32(currentSpeed);
    for (const float value : {position.x, position.y, position.z, direction.x, direction.y, direction.z})
        out.WriteF32(value);
    // The weapon's name, cut to 31 characters; the rest of the field is zero.
    u8_t nameField[PROJECTILE_STATE_NAME_SIZE] = {};
    if (weapon) {
        const char* text = weapon->name.Text();
        const size_t length = std::strlen(text);
        // For example, a 40-character name keeps 31 characters, followed by the field's zeros.
        std::memcpy(nameField, text, length < PROJECTILE_STATE_NAME_SIZE - 1 ? length : PROJECTILE_STATE_NAME_SIZE - 1);
    }
    out.WriteBytes(nameField, sizeof nameField);
    out.WriteU32(flightClock);
    return out.Ok();
}

bool Projectile::ReadState(const u8_t* area, u32_t size)
{
    if (!area || size < PROJECTILE_STATE_SIZE)
        return false;
    // Everything is read into locals, and nothing is assigned unless the whole read succeeded. The
    // name field is skipped, so the weapon link is not restored from the record.
    ByteReader in(area, PROJECTILE_STATE_SIZE);
    float speed = 0.0f;
    float values[6] = {};
    in.ReadF32(speed);
    for (float& value : values)
        in.ReadF32(value);
    in.Skip(PROJECTILE_STATE_NAME_SIZE);
    u32_t clock = 0;
    in.ReadU32(clock);
    if (!in.Ok())
        return false;
    direction = {values[3], values[4], values[5]};
    SetPosition({values[0], values[1], values[2]});
    flightClock = clock;
    currentSpeed = speed;
    return true;
}

void Projectile::SaveState(SavedObjectState* state)
{
    // The result is not checked; WriteState returns false without writing when the kind area is
    // smaller than the record.
    if (state)
        WriteState(state->kindArea, sizeof state->kindArea);
}

void Projectile::LoadState(SavedObjectState* state)
{
    if (state)
        ReadState(state->kindArea, sizeof state->kindArea);
}

void ProjectileTableClear()
{
    // Only the pointers are dropped; the projectiles are not deleted.
    for (u32_t i = 0; i < g_actors.retiredCount; ++i)
        g_actors.retiredProjectiles[i] = nullptr;
    g_actors.retiredCount = 0;
}

bool ProjectileTableAdd(Projectile* projectile)
{
    if (!projectile)
        return false;
    // A projectile retired twice in one step is stored once, so DestroyAll deletes it only once;
    // the repeat still counts as success.
    for (u32_t i = 0; i < g_actors.retiredCount; ++i) {
        if (g_actors.retiredProjectiles[i] == projectile)
            return true;
    }
    // The table grows only when it is full. If growth fails, the projectile is refused.
    if (g_actors.retiredCount == g_actors.retiredCapacity && !GrowRetireTable())
        return false;
    g_actors.retiredProjectiles[g_actors.retiredCount++] = projectile;
    return true;
}

void ProjectileTableDestroyAll()
{
    for (u32_t i = 0; i < g_actors.retiredCount; ++i) {
        Projectile* projectile = g_actors.retiredProjectiles[i];
        // The slot is nulled and the projectile taken out of the registry before it is deleted.
        g_actors.retiredProjectiles[i] = nullptr;
        DynObjectRemove(projectile);
        delete projectile;
    }
    g_actors.retiredCount = 0;
}

u32_t ProjectileTableCount()
{
    return g_actors.retiredCount;
}

u32_t ProjectileTableCapacity()
{
    return g_actors.retiredCapacity;
}

void ProjectileTableFree()
{
    delete[] g_actors.retiredProjectiles;
    g_actors.retiredProjectiles = nullptr;
    g_actors.retiredCapacity = 0;
    g_actors.retiredCount = 0;
    // Listed rounds are unflagged before the list is freed, so a later Note or destructor treats
    // them as not listed.
    for (u32_t i = 0; i < g_actors.launchedCount; ++i)
        g_actors.launchedRounds[i]->launchNoted = 0;
    delete[] g_actors.launchedRounds;
    g_actors.launchedRounds = nullptr;
    g_actors.launchedCapacity = 0;
    g_actors.launchedCount = 0;
    g_actors.launchWindowOpen = false;
}

void ProjectileLaunchWindowOpen()
{
    // Rounds left from an earlier window are unflagged, so they can be noted again.
    for (u32_t i = 0; i < g_actors.launchedCount; ++i)
        g_actors.launchedRounds[i]->launchNoted = 0;
    g_actors.launchedCount = 0;
    g_actors.launchWindowOpen = true;
}

void ProjectileLaunchNote(Projectile* projectile)
{
    // A round is listed at most once per window, and only while the window is open.
    if (!projectile || !g_actors.launchWindowOpen || projectile->launchNoted)
        return;
    // A round the list cannot take flies as it did before: first in the registry's update.
    if (g_actors.launchedCount == g_actors.launchedCapacity && !GrowLaunchList())
        return;
    g_actors.launchedRounds[g_actors.launchedCount++] = projectile;
    projectile->launchNoted = 1;
}

void ProjectileLaunchWindowFly(u32_t stepMs)
{
    // The window closes before any round flies, so a round fired during these steps is not listed.
    g_actors.launchWindowOpen = false;
    for (u32_t i = 0; i < g_actors.launchedCount; ++i) {
        Projectile* round = g_actors.launchedRounds[i];
        round->launchNoted = 0;
        round->FlyFirstStep(stepMs);
    }
    g_actors.launchedCount = 0;
}

u32_t ProjectileLaunchCount()
{
    return g_actors.launchedCount;
}

void ProjectileDetonateByName(const char* name)
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i) {
        DynamicObject* object = objects[i];
        if (!object || object->typeId != OBJECT_TYPE_PROJECTILE || !SameName(object->name, name))
            continue;
        Projectile* projectile = static_cast<Projectile*>(object);
        // Each match explodes first and is then passed to the weapon's retirement.
        projectile->Explode();
        Weapon::RetireProjectile(projectile);
    }
}

u32_t ProjectileTableCountByName(const char* name)
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    u32_t found = 0;
    for (s32_t i = 0; i < count; ++i) {
        const DynamicObject* object = objects[i];
        if (object && object->typeId == OBJECT_TYPE_PROJECTILE && SameName(object->name, name))
            ++found;
    }
    return found;
}
