#include "game/accounts/savegame.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/actor.h"
#include "actors/weapons/projectile.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "ai/envelopes/envelope.h"
#include "ai/envelopes/envelope_table.h"
#include "ai/soldier/ai_runtime.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/frame_view.h"
#include "core/input/input.h"
#include "core/log.h"
#include "core/sound/sound_source.h"
#include "core/strings/text_case.h"
#include "game/accounts/account_file.h"
#include "game/accounts/current_account.h"
#include "game/game_cvars.h"
#include "game/mission/game_flow.h"
#include "game/mission/game_messages.h"
#include "game/mission/mission_end.h"
#include "game/mission/objectives.h"
#include "game/game_state.h"
#include "game/mission_objects/object_factory.h"
#include "game/accounts/player_account.h"
#include "game/player/player_control.h"
#include "game/player/player_foot_control.h"
#include "game/player/player_state.h"
#include "game/view/player_view.h"
#include "game/accounts/saved_objects.h"
#include "gui/screens/gui.h"
#include "gui/screens/gui_in_game.h"
#include "map/registry/world_registry.h"
#include "platform/win32.h"
#include "render/render_cvars.h"
#include "scene/plugin_bridges/particle_effects.h"
#include "scene/plugin_bridges/particle_host.h"
#include "scene/hud/screen_fade.h"

ConsoleVar gx_savegame("gx_savegame", SavegameSaveCommand);
ConsoleVar gx_loadgame("gx_loadgame", GameLoadGameCommand);

namespace {

// The mission's savegames of the current account; null without an account.
MissionSavegames* CurrentMissionSavegames()
{
    PlayerAccount* account = GetCurrentAccount();
    return account ? &account->GetMissionSavegames(GameCurrentMapName().Text()) : nullptr;
}

// A whole decimal number and nothing else; false for anything else.
bool ParseIndex(const char* text, long& value)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n'))
        ++end;
    return errno == 0 && end && *end == '\0';
}

struct RestartTransfer {
    RestartTransfer() { g_game.savingRestart = true; }
    ~RestartTransfer() { g_game.savingRestart = false; }
};

Vector3 Normalised(Vector3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
        v = {v.x / length, v.y / length, v.z / length};
    return v;
}

void RebuildProjectiles(const Savegame& savegame, const std::vector<Weapon*>& weapons)
{
    for (Weapon* weapon : weapons) {
        for (const SavedObjectState& record : savegame.records) {
            if (record.kind != OBJECT_TYPE_PROJECTILE)
                continue;
            char firedBy[33] = {};
            std::memcpy(firedBy, record.kindArea + 28, 32);
            if (CompareNoCase(firedBy, weapon->name.Text()) != 0)
                continue;
            Projectile* projectile = weapon->SpawnProjectile();
            if (!projectile)
                continue;
            SavedObjectState state = record;
            projectile->LoadState(&state);
            projectile->direction = Normalised(projectile->direction);
            projectile->flightDirection = projectile->direction;
            const Vector3 at = projectile->GetPosition();
            projectile->launchPosition = at;
            projectile->previousPosition = at;
            projectile->arcStartPosition = at;
            projectile->lastUpdateTick = GetTickCount();
            projectile->arcStartTick = projectile->lastUpdateTick;
            if (!DynObjectAdd(projectile))
                delete projectile;
        }
    }
}

void ApplyVehicleRecord(Vehicle* vehicle, const SavedObjectState& record, const Savegame& savegame,
                        const std::vector<Actor*>& recordActors)
{
    vehicle->SetGroundPosition(record.position.x, record.position.y, record.position.z);
    vehicle->SetPosition(record.position);
    vehicle->SetRotation(record.rotation);
    vehicle->ClearDecals();
    DynObjectUpdateGrid(vehicle);
    // A record read from the account file has no vehicle state: an area of zeros would put the
    // wheels' contact points at the origin. Position and rotation stand alone then.
    if (!savegame.areasWhole)
        return;
    SavedObjectState state = record;
    vehicle->LoadState(&state);
    const u8_t* area = record.kindArea;
    u32_t occupants = 0;
    std::memcpy(&occupants, area + VEHICLE_STATE_OCCUPANTS, 4);
    for (u32_t i = 0; i < occupants && i < VEHICLE_STATE_NAME_COUNT; ++i) {
        char occupant[VEHICLE_STATE_NAME_SIZE + 1] = {};
        std::memcpy(occupant, area + VEHICLE_STATE_NAMES + i * VEHICLE_STATE_NAME_SIZE, VEHICLE_STATE_NAME_SIZE);
        if (Actor* seated =
                NamedHolder(occupant, VEHICLE_STATE_NAME_SIZE, record.position, savegame.records, recordActors))
            seated->TakeItem(vehicle);
    }
}

// The reader has put every destroyed object back: the one of the record is destroyed again, its
// replacement standing where the record says, without the destruction's effects.
void ApplyDestroyedRecord(const SavedObjectState& record)
{
    DynamicObject* original = DynObjectFind(record.name.Text());
    if (!original || original->GetTypeId() != static_cast<s32_t>(record.kind) || !original->destroyedReplacement)
        return;
    DynamicObject* replacement = original->destroyedReplacement;
    if (replacement->sound)
        replacement->sound->StopOwnSound();
    DynObjectRemove(original);
    replacement->SetPosition(record.position);
    replacement->SetRotation(record.rotation);
    DestroyQueueRemove(replacement);
    DestroyQueueAdd(original);
    DynObjectAdd(replacement);
}

// The mission's particle-effect objects whose effect had run its course: a record each (name and
// place, no state of its own), so that loading does not start that effect again.
std::vector<DynamicObject*> EndedEffectObjects()
{
    std::vector<DynamicObject*> ended;
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        auto* effect = dynamic_cast<ParticleEffectObject*>(all[i]);
        if (effect && !effect->name.IsEmpty() && effect->EffectEnded())
            ended.push_back(effect);
    }
    return ended;
}

void KeepEndedEffects(const Savegame& savegame)
{
    for (const SavedObjectState& record : savegame.records) {
        if (record.kind != OBJECT_TYPE_GRAPHIC || record.name.IsEmpty())
            continue;
        if (auto* effect = dynamic_cast<ParticleEffectObject*>(DynObjectFind(record.name.Text())))
            effect->KeepEnded();
    }
}

}  // namespace

void SavegameWrite(Savegame& savegame)
{
    Log("Saving game...");
    const float* view = GameGetViewPos();
    std::memcpy(savegame.viewPosition, view, sizeof savegame.viewPosition);
    savegame.viewYaw = GameGetYaw();
    savegame.viewPitch = GameGetPitch();
    // What the player achieved belongs to the snapshot: the mission's handlers read it again when
    // the savegame is loaded.
    savegame.objectives = ObjectivesCapture();
    savegame.objectivesKept = true;
    savegame.parachuteDescent = g_playerFoot.parachuteDescent;
    savegame.descentKept = true;
    for (EngineString& item : savegame.itemNames)
        item.Clear();
    if (const Actor* player = PlayerActor()) {
        for (int i = 0; i < kActorCarriedItems && i < SAVEGAME_ITEM_NAMES; ++i) {
            if (player->carriedItems[i])
                savegame.itemNames[i] = player->carriedItems[i]->name;
        }
    }
    WorldObjects world;
    CollectWorldObjects(world, true);
    const std::vector<u32_t> hands = HandKinds(world.actors);
    ClearWeaponLinks(world.weapons);
    DropAllItems(world.actors, world.weapons);

    const std::vector<DynamicObject*> endedEffects = EndedEffectObjects();
    std::vector<SavedObjectState> records(world.actors.size() + world.weapons.size() + world.vehicles.size() +
                                          world.projectiles.size() + world.destroyed.size() + endedEffects.size());
    size_t n = 0;
    for (Actor* actor : world.actors)
        FillRecord(records[n++], actor);
    for (Weapon* weapon : world.weapons)
        FillRecord(records[n++], weapon);
    for (Vehicle* vehicle : world.vehicles)
        FillRecord(records[n++], vehicle);
    for (Projectile* projectile : world.projectiles)
        FillRecord(records[n++], projectile);
    for (DynamicObject* object : world.destroyed)
        FillRecord(records[n++], object);
    for (DynamicObject* object : endedEffects)
        FillRecord(records[n++], object);
    StoreHandKinds(records, hands);
    savegame.records = std::move(records);
    savegame.areasWhole = true;

    GiveItemsBack(world.weapons);
    RestoreHandKinds(world.actors, hands);
    Log("done\n");
}

bool SavegameApply(const Savegame& savegame)
{
    Log("Loading game...");
    RemoveAllProjectiles();
    ParticlesReset();
    // The mission's own effects rise again, but for those that had ended when the savegame was made.
    ParticleEffectObjectsRearm();
    KeepEndedEffects(savegame);
    DynObjectsRestoreReplaced();
    // The objectives as they stood at the save, before the envelopes start again: their OnInit
    // shows what is done (a used crate stays used), and the mission's end reads the same states.
    if (savegame.objectivesKept)
        ObjectivesRestore(savegame.objectives);
    EnvelopeResetAll();

    WorldObjects world;
    CollectWorldObjects(world, false);
    ClearWeaponLinks(world.weapons);
    float* view = GameGetViewPos();
    std::memcpy(view, savegame.viewPosition, sizeof savegame.viewPosition);
    GameSetYawPitch(savegame.viewYaw, savegame.viewPitch);
    GameSetPlayerPos(view);
    for (int axis = 0; axis < 3; ++axis)
        g_playerFoot.previousPosition[axis] = view[axis];
    DropAllItems(world.actors, world.weapons);

    RebuildProjectiles(savegame, world.weapons);
    const std::vector<Actor*> recordActors = ActorsOfRecords(savegame.records, world.actors);
    ApplyWeaponRecords(savegame.records, recordActors, world.weapons);
    for (size_t r = 0; r < savegame.records.size(); ++r) {
        const SavedObjectState& record = savegame.records[r];
        if (recordActors[r])
            ApplyActorRecord(recordActors[r], record);
        for (Vehicle* vehicle : world.vehicles) {
            if (CompareNoCase(vehicle->name.Text(), record.name.Text()) == 0 && record.kind == OBJECT_TYPE_VEHICLE)
                ApplyVehicleRecord(vehicle, record, savegame, recordActors);
        }
    }
    for (const SavedObjectState& record : savegame.records) {
        if (record.kind == OBJECT_TYPE_STRUCTURE || record.kind == OBJECT_TYPE_MAP_OBJECT)
            ApplyDestroyedRecord(record);
    }
    if (Actor* player = PlayerActor()) {
        player->ReleaseInventory();
        for (const EngineString& item : savegame.itemNames) {
            if (item.IsEmpty())
                continue;
            if (DynamicObject* object = DynObjectFind(item.Text()))
                player->TakeItem(object);
        }
    }
    // The soldiers' rules start again from their profiles, as on a restart: the rules that an alert
    // after the save enabled (a search, a fight) would otherwise go on with the restored soldiers,
    // and the profile's rules set again what the account file does not keep of a soldier (on patrol
    // or not, moving).
    AIRestartAll();
    // The player's eye at the height of the stance he was saved in, where the view was saved; no
    // change of stance or rise from a held crouch goes on from the play the load abandons.
    if (const Actor* player = PlayerActor()) {
        const ActorPose stance = player->GetActorPose();
        g_playerFoot.eyeHeight = stance == ACTOR_POSE_CROUCH  ? kPlayerEyeCrouch
                                 : stance == ACTOR_POSE_PRONE ? kPlayerEyeProne
                                                              : kPlayerEyeStand;
        g_playerFoot.eyeHeightPlaced = g_playerFoot.eyeHeight;
        g_playerFoot.poseChangeRunning = 0;
        g_playerFoot.rising = 0;
    }
    // The vehicles' first update after loading places them afresh.
    GameClearVehicleAuxFlags();
    Log("done\n");
    return true;
}

s32_t SavegameSaveCommand(const char* arguments)
{
    if (g_frameView.currentGameMod)
        return 0;
    long requested = -1;
    if (arguments && !ParseIndex(arguments, requested))
        requested = -1;
    PlayerAccount* account = GetCurrentAccount();
    if (!account) {
        LogFailure("acc");
        return -1;
    }
    RestartTransfer transfer;
    AccountModeProgress& mode = account->CurrentMode();
    MissionSavegames& mission = account->GetMissionSavegames(GameCurrentMapName().Text());
    if (requested != 0) {
        while (mission.savegames.size() > mode.savegameMark)
            mission.savegames.pop_back();
    }
    if (static_cast<s32_t>(mission.savegames.size()) >= mission.maxSavegames)
        return -1;
    mission.savegames.emplace_back();
    SavegameWrite(mission.savegames.back());
    mission.savegames.back().valid = 1;
    mode.savegameMark = static_cast<u32_t>(mission.savegames.size());
    // The savegame stays in memory for the next write; the player is not told it is on disk.
    if (!AccountSave(*account))
        return -1;
    ConPrint(4, "Game saved - %d more left.\n", mission.maxSavegames - static_cast<int>(mission.savegames.size()));
    return 0;
}

s32_t SavegameLoadCommand(const char*)
{
    if (g_frameView.currentGameMod)
        return 0;
    long index = -1;
    MissionSavegames* mission = CurrentMissionSavegames();
    if (!mission) {
        LogFailure("acc");
        return -1;
    }
    if (!ParseIndex(gs_load_slot_request.String(), index) || index < 0 ||
        static_cast<size_t>(index) >= mission->savegames.size())
        return -1;
    {
        RestartTransfer transfer;
        // The play loaded starts with no radio line or record of the one it replaces, and as clean
        // as a restart: no panel, binocular, object in use or far sound of that play.
        GuiClearPlayMessages();
        MissionResetPlayForNewRun();
        const Savegame& savegame = mission->savegames[static_cast<size_t>(index)];
        // Coming down by parachute as at the save; one without it (read from the account file) as
        // the mission starts, as the reset above left it.
        if (savegame.descentKept)
            g_playerFoot.parachuteDescent = savegame.parachuteDescent;
        SavegameApply(savegame);
        gbthirdperson.SetBool(false);
        if (DynamicObject* player = g_frameView.player)
            player->SetDrawn(false);
        g_input.guiMode = false;
        g_frameView.sound.playerDead = false;
        if (g_gui.currentScreen)
            g_gui.currentScreen->StopSounds();
        ConClear(4);
        GameShowMessage(nullptr, "messages._gm_game_loaded");
        ScreenFadeStart(1000, 0);
    }
    return 0;
}
