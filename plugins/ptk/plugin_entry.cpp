/*
 * Connects the particle plug-in to its host. HookProc filters event codes and hands the rest to
 * Dispatch, which turns each event into a registry rebuild, a frame step, a set start or a running
 * query. The registries exist from MapLoaded until UnloadAll, and g_loaded records that. The
 * host's file search calls LoadSetFile for each set file it finds, after MapLoaded has created the
 * registries.
 */
#include "plugins/ptk/plugin_entry.h"

#include <memory>

#include "plugins/ptk/effect_sets.h"
#include "plugins/ptk/emitter_def.h"
#include "plugins/ptk/file_loader.h"
#include "plugins/ptk/host_binding.h"
#include "plugins/ptk/particle_runtime.h"
#include "plugins/ptk/script_objects.h"

namespace ptk {
namespace {
constexpr std::size_t kSetPathCapacity = 256;
bool g_loaded = false;

// Reads one set file the host found; the set is kept whether or not it parsed.
void LoadSetFile(const char* name, const char* folder)
{
    char path[kSetPathCapacity];
    // A name that does not fit the path buffer is skipped rather than cut.
    if (!JoinName(path, sizeof path, folder, name, "") || !g_sets)
        return;
    std::size_t size = 0;
    std::unique_ptr<char[]> text(LoadThroughHost(path, &size));
    if (!text)
        return;
    ParticleSet* set = new ParticleSet;
    set->Read(text.get(), path);
    FinaliseEmitterDefs();
    // A negative Append means the list did not take the set, so it is deleted here; otherwise the
    // list owns it.
    if (g_sets->Append(set) < 0)
        delete set;
}

std::int32_t MapLoaded()
{
    // A second map-loaded event with no unload in between first tears down the previous
    // registries, so they are never built twice over.
    if (g_loaded)
        UnloadAll();
    TypesCreate();
    EmitterDefsCreate();
    SystemsCreate();
    CopyRuntimeEntries();
    SetsCreate();
    RunningCreate();
    g_loaded = true;
    // The host hears whether any particle set was there to load.
    return g_host.vfsFindFile ? g_host.vfsFindFile("object\\gfx\\", "set", &LoadSetFile, 0) : 0;
}

float Value(const float* value)
{
    // A coordinate the request leaves null counts as zero.
    return value ? *value : 0.0f;
}

std::int32_t Dispatch(std::uint32_t code, PluginWord parameter)
{
    switch (code) {
        case HookParticlesMapLoaded:
            return MapLoaded();
        case HookParticlesMapUnloaded:
            UnloadAll();
            return 0;
        case HookParticlesFrame: {
            const float seconds = g_host.frameTime ? *g_host.frameTime : 0.0f;
            const float ms = seconds * 1000.0f;
            // Non-positive, NaN or out-of-range times give a zero step: NaN fails both
            // comparisons, and the upper bound keeps the cast inside int32_t. Example: 0.016 s
            // gives 16.0 ms and a step of 16.
            FrameStep(ms > 0.0f && ms < 2147483520.0f ? static_cast<std::int32_t>(ms) : 0);
            return 0;
        }
        case HookParticlesEffectEvent: {
            const auto* event = reinterpret_cast<const ParticleEffectEvent*>(parameter);
            // A missing event answers 0 here, where the other start events answer -1.
            if (!event)
                return 0;
            return StartSet(event->effectName, StartKind::Object, reinterpret_cast<void*>(event->object), nullptr,
                            nullptr);
        }
        case HookParticlesSpawn: {
            const auto* request = reinterpret_cast<const ParticleSpawnRequest*>(parameter);
            if (!request)
                return -1;
            const float position[3] = {Value(request->x), Value(request->y), Value(request->z)};
            const float direction[3] = {Value(request->dx), Value(request->dy), Value(request->dz)};
            return StartSet(request->effectName, StartKind::Position, nullptr, position, direction);
        }
        case HookParticlesValue: {
            const auto* event = reinterpret_cast<const ParticleValueEvent*>(parameter);
            if (!event)
                return -1;
            return StartSet(event->effectName, StartKind::Weapon, nullptr, nullptr, nullptr);
        }
        case HookParticlesReset:
            StopAll();
            return 0;
        case HookParticlesEffectRunning: {
            auto* query = reinterpret_cast<ParticleRunningQuery*>(parameter);
            if (!query)
                return -1;
            const std::int32_t running = SpawnedSetRunning(query->effectName, query->position);
            // Only a 1, or a 0 over a negative field, is written: a field already holding 0 or 1
            // keeps it when the answer is 0, and -1 is never stored.
            if (running == 1 || (running == 0 && query->running < 0))
                query->running = running;
            return running;
        }
        default:
            break;
    }
    // Unhandled codes answer their offset from HookParticlesMapLoaded, as HookProc does for the
    // codes it filters out.
    return static_cast<std::int32_t>(code - HookParticlesMapLoaded);
}

char* HostFallback(const char* name, std::size_t* size)
{
    return LoadThroughHost(name, size);
}
}  // namespace

void UnloadAll()
{
    SetsDelete();
    RunningDelete();
    TypesDelete();
    SystemsDelete();
    EmitterDefsDelete();
    g_loaded = false;
}

bool IsLoaded()
{
    return g_loaded;
}
}  // namespace ptk

PLUGIN_EXPORT PluginVersion GetVer()
{
    return 0x10000;
}

PLUGIN_EXPORT const char* const* GetInfo()
{
    // The array is static, so the pointer handed to the host stays valid after the call.
    static const char* const info[kPluginInfoCount] = {"Particle plugin", "Plugin for particles",
                                                       "the zintar developers", "zintar"};
    return info;
}

PLUGIN_EXPORT std::int32_t InitCommunication(HostCallbackBlock* block)
{
    ptk::BindHost(block);
    ptk::SetWholeFileFallback(&ptk::HostFallback);
    return 0;
}

PLUGIN_EXPORT std::int32_t HookProc(std::uint32_t code, PluginWord parameter)
{
    // Codes outside MapLoaded to Reset, other than the running query, are answered without
    // touching any state.
    if ((code < HookParticlesMapLoaded || code > HookParticlesReset) && code != HookParticlesEffectRunning)
        return static_cast<std::int32_t>(code - HookParticlesMapLoaded);
    // Any exception ends as 0, so nothing thrown reaches the host.
    try {
        return ptk::Dispatch(code, parameter);
    } catch (...) {
        return 0;
    }
}

PLUGIN_EXPORT void PtkTestSetTickSource(std::uint32_t (*source)())
{
    ptk::SetTickSource(source);
}
