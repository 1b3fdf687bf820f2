/*
 * Takes the restart snapshot in g_restartInfo and applies it again, through the record helpers
 * that savegames also use. RestartInfoSave strips every actor's items so that each weapon gets its
 * own record, fills the records for actors, weapons and vehicles in that order, then hands the
 * items back. RestartInfoLoad strips the items again and restores each object from its record.
 * After RestartInfoFree a load does nothing.
 */
#include "game/accounts/restart_info.h"

#include <cstring>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "core/log.h"
#include "core/strings/text_case.h"
#include "game/mission/objectives.h"
#include "game/player/player_control.h"
#include "game/player/player_foot_control.h"
#include "game/view/player_view.h"
#include "game/accounts/saved_objects.h"
#include "map/registry/world_registry.h"
#include "scene/passes/decal_list.h"
#include "world/objects/dyn_objects_passes.h"

RestartInfo g_restartInfo;

void RestartInfoSave()
{
    Log("Saving restart info...");
    RestartInfoFree();
    const float* view = GameGetViewPos();
    std::memcpy(g_restartInfo.viewPosition, view, sizeof g_restartInfo.viewPosition);
    g_restartInfo.viewYaw = GameGetYaw();
    g_restartInfo.viewPitch = GameGetPitch();
    g_restartInfo.objectives = ObjectivesCapture();

    WorldObjects world;
    CollectWorldObjects(world, false);
    ClearWeaponLinks(world.weapons);
    // The hand kinds are read before the drop below empties every hand. StoreHandKinds writes them
    // into the first records, which belong to the actors because the actors are filled first.
    const std::vector<u32_t> hands = HandKinds(world.actors);
    DropAllItems(world.actors, world.weapons);

    std::vector<SavedObjectState>& records = g_restartInfo.records;
    // After the drop, world.weapons also holds the dropped weapons, so every weapon, carried or
    // lying, gets exactly one record.
    records.resize(world.actors.size() + world.weapons.size() + world.vehicles.size());
    size_t n = 0;
    for (Actor* actor : world.actors)
        FillRecord(records[n++], actor);
    for (Weapon* weapon : world.weapons) {
        // The magazines are filled before the record is taken, so each restart brings the weapon
        // back loaded.
        weapon->FillMagazines();
        FillRecord(records[n++], weapon);
    }
    for (Vehicle* vehicle : world.vehicles)
        FillRecord(records[n++], vehicle);
    StoreHandKinds(records, hands);
    g_restartInfo.valid = true;

    // Each dropped weapon goes back to the actor it fell from, and that actor takes its kept kind
    // in hand again, so play goes on as before the save.
    GiveItemsBack(world.weapons);
    RestoreHandKinds(world.actors, hands);
    Log("done\n");
}

int RestartInfoLoad()
{
    // Without a snapshot the world is left untouched and the caller gets 0.
    if (!g_restartInfo.valid)
        return 0;
    Log("Loading restart info...");
    RemoveAllProjectiles();
    WorldObjects world;
    CollectWorldObjects(world, false);
    ClearWeaponLinks(world.weapons);

    float* view = GameGetViewPos();
    std::memcpy(view, g_restartInfo.viewPosition, sizeof g_restartInfo.viewPosition);
    GameSetPlayerPos(view);
    for (int axis = 0; axis < 3; ++axis)
        g_playerFoot.previousPosition[axis] = view[axis];
    GameSetYawPitch(g_restartInfo.viewYaw, g_restartInfo.viewPitch);
    DropAllItems(world.actors, world.weapons);

    const std::vector<Actor*> recordActors = ActorsOfRecords(g_restartInfo.records, world.actors);
    ApplyWeaponRecords(g_restartInfo.records, recordActors, world.weapons);
    for (size_t r = 0; r < g_restartInfo.records.size(); ++r) {
        const SavedObjectState& record = g_restartInfo.records[r];
        if (Actor* actor = recordActors[r]) {
            ApplyActorRecord(actor, record);
            // Every restored actor starts again with full oxygen, whatever the record holds.
            actor->oxygen = actor->oxygenMax;
        }
        for (Vehicle* vehicle : world.vehicles) {
            // Vehicles are matched to records by name, without regard to case. Several vehicles of
            // one name all take that record.
            if (record.kind != OBJECT_TYPE_VEHICLE || CompareNoCase(vehicle->name.Text(), record.name.Text()) != 0)
                continue;
            // Back in place and at rest, in the rotation it has now; its first update settles it.
            vehicle->SetGroundPosition(record.position.x, record.position.y, record.position.z);
            vehicle->SetPosition(record.position);
            vehicle->firstUpdatePending = 1;
            vehicle->ClearDecals();
            DynObjectUpdateGrid(vehicle);
            vehicle->SetSpeed(0.0f);
        }
    }
    DecalListClear();
    DynObjectsClearDecals();
    // What was done since the start is undone with the world: the handlers' OnInit after the restart
    // offers the mission afresh.
    ObjectivesRestore(g_restartInfo.objectives);
    Log("done\n");
    return 1;
}

void RestartInfoFree()
{
    g_restartInfo.records.clear();
    // This gives the records' memory back. Setting valid to false makes the next RestartInfoLoad
    // return 0.
    g_restartInfo.records.shrink_to_fit();
    g_restartInfo.objectives.clear();
    g_restartInfo.valid = false;
}
