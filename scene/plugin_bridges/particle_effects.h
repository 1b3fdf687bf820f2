// Particle effects as the world objects raise them: one-shot effects sent to the particle plug-ins,
// and the table of named effects that an object can attach to its nodes.
#pragma once
#include "core/strings/engine_string.h"
#include "core/types.h"
#include "world/objects/graph_obj.h"

class GraphNode;

constexpr s32_t PARTICLE_EFFECT_SLOTS = 1024;

// An entry of the effect table.
class ParticleEffect {
public:
    virtual ~ParticleEffect() = default;
    virtual void Update() {}
    // Binds the effect to a graphic node.
    virtual void Attach(GraphNode* /*node*/, s32_t /*flag*/) {}

    s32_t kind = 0;
    EngineString name;
};

// When "rbparticles" is on, asks the particle plug-ins for the named effect at the position,
// pointing along the direction.
void ParticleSpawnEffect(const char* name, const Vector3& position, const Vector3& direction);
// The first effect of the table (g_scene.particleEffects) with this kind and exactly this name,
// or null. No operation adds an entry to the table, so the answer is null.
ParticleEffect* ParticleEffectFind(s32_t kind, const char* name);

// Every particle-effect object of the world asks for its effect again on its next update: a reset
// of the particles (a mission restart, a savegame loaded) stopped the effects they had started.
void ParticleEffectObjectsRearm();

// A world object that starts one particle effect at its place on its first update (class
// "particle"). The effect then lives in the plug-in: destroying the object does not stop it.
class ParticleEffectObject : public GraphObj {
public:
    ParticleEffectObject();

    // The first update asks for the effect; later ones do nothing. With "rbparticles" off no
    // request is sent, but the object still counts as spawned.
    void Update() override { SpawnOnce(); }
    // "pos" x y z (tenths of world units), "rot" (accepted, not kept) and "set" name, compared
    // exactly and each with its number of values; anything else answers false and changes nothing.
    bool SetParam(const char* key, const EngineString* values, int count) override;

    void SpawnOnce();
    bool Spawned() const { return spawned != 0; }
    // The particles were reset: the next update asks for the effect again.
    void Rearm() { spawned = 0; }
    // The effect it asked for has run its course in the plug-in: false before it was asked for,
    // while it runs, and when no plug-in can tell.
    bool EffectEnded();
    // After a reset: the effect had ended at the moment the world is put back to, so the next
    // update asks for nothing.
    void KeepEnded() { spawned = 1; }
    const EngineString& EffectName() const { return effectName; }

private:
    s32_t spawned = 0;
    EngineString effectName;
    float scale = 1.0f;
    Vector3 spawnDirection = {0.0f, 1.0f, 0.0f};
};
