#include "game/accounts/saved_objects.h"

#include <cmath>
#include <cstring>

#include "actors/actor.h"
#include "actors/weapons/projectile.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/path_follower.h"
#include "core/strings/text_case.h"
#include "map/registry/world_registry.h"

namespace {

bool SameName(const char* a, const char* b)
{
    return std::strlen(a) == std::strlen(b) && CompareNoCase(a, b) == 0;
}

}  // namespace

void CollectWorldObjects(WorldObjects& objects, bool withDestroyed)
{
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        DynamicObject* object = all[i];
        if (!object)
            continue;
        switch (object->GetTypeId()) {
            case OBJECT_TYPE_ACTOR:
                objects.actors.push_back(static_cast<Actor*>(object));
                break;
            case OBJECT_TYPE_WEAPON:
                objects.weapons.push_back(static_cast<Weapon*>(object));
                break;
            case OBJECT_TYPE_VEHICLE:
                objects.vehicles.push_back(static_cast<Vehicle*>(object));
                break;
            case OBJECT_TYPE_PROJECTILE:
                objects.projectiles.push_back(static_cast<Projectile*>(object));
                break;
            default:
                break;
        }
    }
    if (!withDestroyed)
        return;
    // A destroyed structure or map object waits in the destroy queue while its replacement stands
    // in its place in the world.
    for (u32_t i = 0; i < DestroyQueueCount(); ++i) {
        DynamicObject* queued = DestroyQueueGet(i);
        const s32_t type = queued ? queued->GetTypeId() : 0;
        if ((type == OBJECT_TYPE_STRUCTURE || type == OBJECT_TYPE_MAP_OBJECT) && queued->destroyedReplacement &&
            !queued->replacedOriginal)
            objects.destroyed.push_back(queued);
    }
}

void ClearWeaponLinks(const std::vector<Weapon*>& weapons)
{
    for (Weapon* weapon : weapons) {
        weapon->owner = nullptr;
        weapon->previousOwner = nullptr;
    }
}

void DropAllItems(const std::vector<Actor*>& actors, std::vector<Weapon*>& weapons)
{
    // In slot order, so that taking them back in record order fills the same slots.
    for (Actor* actor : actors) {
        while (actor->weaponCount > 0) {
            int slot = 0;
            while (slot < kActorWeaponSlots && !(actor->weapons[slot] && actor->weaponOwned[slot]))
                ++slot;
            if (slot < kActorWeaponSlots)
                actor->selectedSlot = static_cast<u8_t>(slot);
            Weapon* dropped = actor->DropItem(1);
            if (!dropped)
                break;
            weapons.push_back(dropped);
        }
    }
}

void GiveItemsBack(const std::vector<Weapon*>& weapons)
{
    for (Weapon* weapon : weapons) {
        if (Actor* owner = weapon->previousOwner)
            owner->TakeItem(weapon);
    }
}

void FillRecord(SavedObjectState& record, DynamicObject* object)
{
    record.name = object->name;
    record.position = object->GetPosition();
    record.rotation = object->GetRotation();
    record.kind = static_cast<u32_t>(object->GetTypeId());
    if (record.kind == OBJECT_TYPE_ACTOR) {
        const Actor* actor = static_cast<const Actor*>(object);
        record.rotation = {actor->GetPitch(), actor->GetHeading(), record.rotation.z};
    }
    std::memset(record.kindArea, 0, sizeof record.kindArea);
    if (record.kind == OBJECT_TYPE_ACTOR || record.kind == OBJECT_TYPE_WEAPON || record.kind == OBJECT_TYPE_VEHICLE ||
        record.kind == OBJECT_TYPE_PROJECTILE)
        object->SaveState(&record);
}

std::vector<Actor*> ActorsOfRecords(const std::vector<SavedObjectState>& records, const std::vector<Actor*>& actors)
{
    std::vector<Actor*> found(records.size(), nullptr);
    std::vector<bool> taken(actors.size(), false);
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].kind != OBJECT_TYPE_ACTOR)
            continue;
        for (size_t a = 0; a < actors.size() && !found[r]; ++a) {
            if (!taken[a] && SameName(actors[a]->name.Text(), records[r].name.Text())) {
                taken[a] = true;
                found[r] = actors[a];
            }
        }
    }
    return found;
}

Actor* NamedHolder(const char* kept, u32_t fieldSize, const Vector3& near, const std::vector<SavedObjectState>& records,
                   const std::vector<Actor*>& recordActors)
{
    const size_t length = strnlen(kept, fieldSize);
    if (length == 0)
        return nullptr;
    // A name that fills its field may be the start of a longer one.
    const bool cut = length >= fieldSize - 1;
    Actor* nearest = nullptr;
    float best = 0.0f;
    for (size_t r = 0; r < records.size() && r < recordActors.size(); ++r) {
        const SavedObjectState& record = records[r];
        if (!recordActors[r])
            continue;
        const char* name = record.name.Text();
        const bool named = cut ? std::strlen(name) >= length && CompareNoCaseN(name, kept, length) == 0
                               : std::strlen(name) == length && CompareNoCase(name, kept) == 0;
        if (!named)
            continue;
        // A carried weapon was laid at its holder's feet for the record, a seated soldier stands in
        // his vehicle: of the soldiers the name fits, the holder is the nearest.
        const float dx = record.position.x - near.x;
        const float dz = record.position.z - near.z;
        const float distance = dx * dx + dz * dz;
        if (!nearest || distance < best) {
            nearest = recordActors[r];
            best = distance;
        }
    }
    return nearest;
}

namespace {

Actor* WeaponRecordHolder(const SavedObjectState& record, const std::vector<SavedObjectState>& records,
                          const std::vector<Actor*>& recordActors)
{
    char kept[WEAPON_STATE_NAME_SIZE + 1] = {};
    std::memcpy(kept, record.kindArea, WEAPON_STATE_NAME_SIZE);
    return NamedHolder(kept, WEAPON_STATE_NAME_SIZE, record.position, records, recordActors);
}

void ApplyWeaponRecord(const SavedObjectState& record, Actor* owner, Weapon* weapon)
{
    weapon->previousOwner = owner;
    weapon->SetPosition(record.position);
    weapon->SetRotation(record.rotation);
    DynObjectUpdateGrid(weapon);
    SavedObjectState state = record;
    weapon->LoadState(&state);
    if (owner)
        owner->TakeItem(weapon);
}

}  // namespace

void ApplyWeaponRecords(const std::vector<SavedObjectState>& records, const std::vector<Actor*>& recordActors,
                        std::vector<Weapon*>& weapons)
{
    // Weapons of one name are not alike (a soldier's rifle and the player's are made from different
    // definitions): each soldier takes back the very weapon he carried where he can.
    std::vector<const SavedObjectState*> left;
    std::vector<Actor*> leftOwners;
    for (const SavedObjectState& record : records) {
        if (record.kind != OBJECT_TYPE_WEAPON)
            continue;
        Actor* owner = WeaponRecordHolder(record, records, recordActors);
        auto carried = weapons.end();
        for (auto at = weapons.begin(); owner && at != weapons.end() && carried == weapons.end(); ++at) {
            if ((*at)->previousOwner == owner && SameName((*at)->name.Text(), record.name.Text()))
                carried = at;
        }
        if (carried == weapons.end()) {
            left.push_back(&record);
            leftOwners.push_back(owner);
            continue;
        }
        Weapon* weapon = *carried;
        weapons.erase(carried);
        ApplyWeaponRecord(record, owner, weapon);
    }
    for (size_t i = 0; i < left.size(); ++i) {
        const SavedObjectState& record = *left[i];
        auto chosen = weapons.end();
        for (auto at = weapons.begin(); at != weapons.end(); ++at) {
            if (!SameName((*at)->name.Text(), record.name.Text()))
                continue;
            if (chosen == weapons.end() || ((*chosen)->previousOwner && !(*at)->previousOwner))
                chosen = at;
            if (!(*chosen)->previousOwner)
                break;
        }
        if (chosen == weapons.end())
            continue;
        Weapon* weapon = *chosen;
        weapons.erase(chosen);
        ApplyWeaponRecord(record, leftOwners[i], weapon);
    }
}

void ApplyActorRecord(Actor* actor, const SavedObjectState& record)
{
    actor->SetPosition(record.position);
    actor->SetHeading(record.rotation.y);
    actor->SetPitch(record.rotation.x);
    actor->ClearDecals();
    DynObjectUpdateGrid(actor);
    SavedObjectState state = record;
    actor->LoadState(&state);
    // The record tells whether the soldier was walking a route, but keeps no route: the state load
    // emptied the follower, and one still flagged as moving would steer to the goal it last held, of
    // the play the load abandons (where shots came from, say: the player), or the world's origin for
    // a follower that never had one. The soldier stands instead; his rules and his mission script,
    // started again by the load, give him his next move.
    if (actor->follower)
        actor->follower->Stop();
}

void RemoveAllProjectiles()
{
    ProjectileTableClear();
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        if (all[i] && all[i]->GetTypeId() == OBJECT_TYPE_PROJECTILE)
            ProjectileTableAdd(static_cast<Projectile*>(all[i]));
    }
    ProjectileTableDestroyAll();
    ProjectileTableClear();
}

void StoreHandKinds(std::vector<SavedObjectState>& records, const std::vector<u32_t>& kinds)
{
    for (size_t i = 0; i < records.size() && i < kinds.size(); ++i) {
        u8_t* word = records[i].kindArea + ACTOR_STATE_SLOT_KIND;
        for (int b = 0; b < 4; ++b)
            word[b] = static_cast<u8_t>(kinds[i] >> (8 * b));
    }
}

std::vector<u32_t> HandKinds(const std::vector<Actor*>& actors)
{
    std::vector<u32_t> kinds;
    kinds.reserve(actors.size());
    for (const Actor* actor : actors) {
        const Weapon* inHand = actor->selectedSlot < kActorWeaponSlots ? actor->weapons[actor->selectedSlot] : nullptr;
        kinds.push_back(inHand ? inHand->slotType : 0u);
    }
    return kinds;
}

void RestoreHandKinds(const std::vector<Actor*>& actors, const std::vector<u32_t>& kinds)
{
    for (size_t i = 0; i < actors.size() && i < kinds.size(); ++i) {
        Actor* actor = actors[i];
        if (actor->weaponCount && actor->SelectWeaponKind(static_cast<s32_t>(kinds[i])))
            actor->SwapWeaponNodes(static_cast<u16_t>(kinds[i]));
        // The weapons given back went into the hand one after another: the one of the kept kind stays
        // there, every other one hangs where it hung before.
        const Weapon* selected =
            actor->selectedSlot < kActorWeaponSlots ? actor->weapons[actor->selectedSlot] : nullptr;
        if (selected && selected->slotType == kinds[i])
            actor->HangWeaponsAsSelected();
    }
}
