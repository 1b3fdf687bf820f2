// One-shot particle effects for the particle plug-ins, and the lookup of named effects.
#include "scene/plugin_bridges/particle_effects.h"

#include <cstdio>
#include <cstring>

#include "core/strings/finite_number.h"
#include "core/plugins/plugin_host.h"
#include "map/registry/world_registry.h"
#include "render/render_cvars.h"
#include "scene/plugin_bridges/particle_host.h"
#include "scene/scene_state.h"

void ParticleSpawnEffect(const char* name, const Vector3& position, const Vector3& direction)
{
    // With "rbparticles" off nothing is sent, yet SpawnOnce still marks the object as spawned
    // afterwards.
    if (!rbparticles.Bool())
        return;
    // The plug-in reads the six floats through the request's pointers during the call.
    float values[6] = {position.x, position.y, position.z, direction.x, direction.y, direction.z};
    // A null name is sent as an empty string; the six pointers point into the local array, so a
    // plug-in may read them only during the Broadcast call.
    ParticleSpawnRequest request = {name ? name : "", &values[0], &values[1], &values[2],
                                    &values[3],       &values[4], &values[5]};
    g_pluginHost.Broadcast(HookParticlesSpawn, reinterpret_cast<std::uintptr_t>(&request));
}

ParticleEffect* ParticleEffectFind(s32_t kind, const char* name)
{
    // The length test and memcmp together demand an exact match, so a prefix of a stored name
    // never matches; a null name matches only entries whose name is empty.
    const char* wanted = name ? name : "";
    const u32_t length = static_cast<u32_t>(std::strlen(wanted));
    for (s32_t slot = 0; slot < PARTICLE_EFFECT_SLOTS; ++slot) {
        ParticleEffect* effect = g_scene.particleEffects[slot];
        if (effect && effect->kind == kind && effect->name.Length() == length &&
            std::memcmp(effect->name.Text(), wanted, length) == 0)
            return effect;
    }
    return nullptr;
}

namespace {
// Scales each "pos" value: "1.5" becomes 15.0 world units.
constexpr float kUnitsPerParamUnit = 10.0f;

float ReadFloat(const EngineString& text)
{
    return FiniteFloatOrZero(text.Text());
}
}  // namespace

ParticleEffectObject::ParticleEffectObject() = default;

bool ParticleEffectObject::SetParam(const char* key, const EngineString* values, int count)
{
    if (!key || (count > 0 && !values))
        return false;
    // Each key must arrive with its exact number of values; "pos" with two values falls through to
    // false without moving the object.
    if (std::strcmp(key, "pos") == 0 && count == 3) {
        SetPosition({ReadFloat(values[0]) * kUnitsPerParamUnit, ReadFloat(values[1]) * kUnitsPerParamUnit,
                     ReadFloat(values[2]) * kUnitsPerParamUnit});
        return true;
    }
    // The rotation is acknowledged so the caller sees success, but nothing is stored.
    if (std::strcmp(key, "rot") == 0 && count == 3)
        return true;
    if (std::strcmp(key, "set") == 0 && count == 1) {
        effectName.Assign(values[0].Text());
        return true;
    }
    return false;
}

void ParticleEffectObject::SpawnOnce()
{
    if (spawned)
        return;
    ParticleSpawnEffect(effectName.Text(), GetPosition(), spawnDirection);
    // Set even when ParticleSpawnEffect sent no request, so a later "rbparticles" change does not
    // start the effect unless Rearm clears this.
    spawned = 1;
}

bool ParticleEffectObject::EffectEnded()
{
    if (!spawned)
        return false;
    const Vector3 at = GetPosition();
    const float position[3] = {at.x, at.y, at.z};
    // ParticleEffectRunning answers -1 with particles off or when no plug-in replies, so only an
    // explicit 0 counts as ended.
    return ParticleEffectRunning(effectName.Text(), position) == 0;
}

void ParticleEffectObjectsRearm()
{
    DynamicObject** all = nullptr;
    s32_t count = 0;
    DynObjectsGet(&all, &count);
    for (s32_t i = 0; i < count; ++i) {
        // dynamic_cast skips every dynamic object that is not a particle-effect object.
        if (auto* effect = dynamic_cast<ParticleEffectObject*>(all[i]))
            effect->Rearm();
    }
}
