// Start and end of the sound system, and the global record every sound file shares.
#include "core/sound/sound.h"

#include <cstdio>

#include "core/frame_view.h"
#include "core/log.h"
#include "core/sound/sound_system.h"
#include "map/registry/world_registry.h"
#include "platform/audio.h"
#include "platform/file_system.h"
#include "world/objects/dynamic_object.h"

// The one record every sound file shares; its default member values are the silent state that
// SoundIsRunning reports as not running.
SoundSystem g_sound;

namespace {

// Every timing test in the sound files reads this through SoundNow; SoundSetClock swaps it, and
// null puts GetTickCount back.
DWORD (*g_soundClock)() = GetTickCount;

// Releases and frees every performance object; the record is then as before SoundInit.
void ReleaseDevice()
{
    if (g_sound.listener) {
        g_sound.listener->Release();
        g_sound.listener = nullptr;
    }
    if (g_sound.defaultBuffer) {
        g_sound.defaultBuffer->Release();
        g_sound.defaultBuffer = nullptr;
    }
    if (g_sound.defaultPath) {
        g_sound.defaultPath->Release();
        g_sound.defaultPath = nullptr;
    }
    // CloseDown comes after the objects taken from the performance are released, and before the
    // loader and the performance itself; nulling each pointer lets a second call, or a later
    // SoundInit, find nothing left to release.
    if (g_sound.performance)
        g_sound.performance->CloseDown();
    if (g_sound.loader) {
        g_sound.loader->Release();
        g_sound.loader = nullptr;
    }
    if (g_sound.performance) {
        g_sound.performance->Release();
        g_sound.performance = nullptr;
    }
}

void ForEachWorldSource(void (*action)(SoundSource&))
{
    DynamicObject** objects = nullptr;
    s32_t count = 0;
    DynObjectsGet(&objects, &count);
    for (s32_t i = 0; i < count; ++i)
        if (objects[i] && objects[i]->sound)
            action(*objects[i]->sound);
}

// Only per-channel bookkeeping is cleared and nothing is released: lastUse 0 makes every channel
// count as free once the clock passes 1000 ms.
void ResetChannels()
{
    for (SoundChannel& channel : g_sound.channels) {
        channel.source.audioPathMade = false;
        channel.source.released = false;
        channel.source.position = {};
        channel.lastUse = 0;
        channel.followsListener = false;
    }
}

}  // namespace

u32_t SoundNow()
{
    return g_soundClock();
}

void SoundSetClock(DWORD (*clock)())
{
    g_soundClock = clock ? clock : GetTickCount;
}

Vector3 SoundViewerPosition()
{
    const float* view = g_frameView.viewPos;
    return {view[0], view[1], view[2]};
}

// Squared, so callers compare with squared ranges and need no root: (3, 4, 0) against the origin
// gives 25.
float SoundDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

IDirectMusicAudioPath8* SoundDefaultPath()
{
    return g_sound.defaultPath;
}

bool SoundIsRunning()
{
    return g_sound.performance != nullptr;
}

bool SoundInit(HWND window)
{
    Log("Initializing sound system...");
    // A second call while running keeps the devices it has and reports success.
    if (g_sound.performance)
        return true;

    if (FAILED(DirectMusicCreatePerformance(&g_sound.performance)))
        return false;
    // Every failure from here on goes through ReleaseDevice, so the performance pointer stays null
    // and SoundIsRunning stays false.
    if (FAILED(g_sound.performance->InitAudio(window, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL))) {
        // No sound device is no reason to stop: the game goes on without sound.
        Log("\nSound: %s, the game goes on without sound.\n", AudioLastError());
        ReleaseDevice();
        return false;
    }
    if (FAILED(DirectMusicCreateLoader(&g_sound.loader))) {
        ReleaseDevice();
        return false;
    }

    // If the current folder cannot be read, the folder stays empty; the extra room is for the
    // added "/sound".
    char folder[MAX_PATH + 8] = "";
    char current[MAX_PATH];
    if (PlatformCurrentFolder(current, sizeof(current)))
        std::snprintf(folder, sizeof(folder), "%s/sound", current);
    // Any result but S_OK is logged, success codes included; SoundWaveGet tries the archive's
    // "sound\" entries whenever a file load fails.
    if (g_sound.loader->SetSearchDirectory(folder, FALSE) != S_OK)
        Log("\nSound: Search path redirected to virtual file system.\n");

    g_sound.waves.Free();
    if (FAILED(g_sound.performance->CreateStandardAudioPath(DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, TRUE,
                                                            &g_sound.defaultPath))) {
        ReleaseDevice();
        return false;
    }
    // Unchecked: if this fails the buffer stays null, and SetVolume on instances of the flat path
    // returns false.
    g_sound.defaultPath->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, &g_sound.defaultBuffer);

    ResetChannels();
    for (SoundChannel& channel : g_sound.channels) {
        channel.source.CreateAudioPath();
        // The first channel whose path yields a listener supplies the shared one; AddRef gives the
        // record its own reference, which ReleaseDevice drops.
        if (!g_sound.listener && channel.source.listener) {
            g_sound.listener = channel.source.listener;
            g_sound.listener->AddRef();
        }
    }

    g_sound.spatialCount = 0;
    for (SoundSource*& slot : g_sound.spatial)
        slot = nullptr;
    for (TempSoundEntry& entry : g_sound.queue)
        entry = TempSoundEntry{};
    g_sound.lastPass = 0;
    g_sound.firstPassDone = false;
    // With firstPassDone false and this starting point, the next SoundUpdate runs at once, skips
    // the activity check and sees no movement unless the viewer has moved.
    g_sound.lastViewPosition = SoundViewerPosition();
    g_sound.viewMovement = {};
    SoundResetPlayer();

    SoundApplyVolumes();
    Log("done\n");
    return true;
}

void SoundForgetQueued()
{
    // A far sound still on its way belongs to the play it was heard in: heard after a leave, a load
    // or a restart, it would come from its old place, against the new viewer.
    for (TempSoundEntry& entry : g_sound.queue)
        entry = TempSoundEntry{};
}

// Channels, instances, waves and the device stay for the next mission.
void SoundFreeMission()
{
    SoundStopAll();
    g_sound.heldForSeat = false;
    SoundFreeSpatialSounds();
    SoundForgetQueued();
    ForEachWorldSource([](SoundSource& source) { source.Release(); });
}

void SoundShutdown()
{
    Log("Destroying sound...");
    SoundStopAll();
    g_sound.heldForSeat = false;
    SoundFreeSpatialSounds();
    for (SoundChannel& channel : g_sound.channels)
        channel.source.Release();

    SoundFreeMessageSounds();
    g_sound.music = nullptr;
    // Instances go before waves: each Release lowers its wave's instance count, and a wave's
    // destructor asserts that count is zero before it unloads.
    for (s32_t i = 0; i < g_sound.instances.count; ++i) {
        SoundInstance* instance = g_sound.instances[i];
        if (instance->playing)
            instance->Stop();
        instance->Release();
        delete instance;
    }
    g_sound.instances.Free();

    ForEachWorldSource([](SoundSource& source) { source.Release(); });

    for (s32_t i = 0; i < g_sound.waves.count; ++i)
        delete g_sound.waves[i];
    g_sound.waves.Free();
    g_sound.missingNames.clear();
    g_sound.pathSources.Free();
    SoundForgetQueued();

    // This comes last, because the waves unloaded and the instances stopped above still call on
    // the performance.
    ReleaseDevice();
    Log("done\n");
}
