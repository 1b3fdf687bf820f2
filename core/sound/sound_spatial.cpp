// The mission's spatial sounds (ambient emitters that loop or repeat at random intervals) and its music.
#include "core/assert.h"
#include "core/frame_view.h"
#include "core/random.h"
#include "core/sound/sound_system.h"
#include "platform/audio.h"

void AddSpatialSound(SoundSource* source)
{
    // The check passes only while fewer than 63 sounds are held (62 + 1 < 64); a null source is
    // checked but not stored.
    ENGINE_ASSERT_TEXT(g_sound.spatialCount + 1 < MAX_SPATIAL_SOUNDS, "nSpatialSoundsCount + 1 < MAX_SPATIAL_SOUNDS");
    if (!source)
        return;
    g_sound.spatial[g_sound.spatialCount++] = source;
}

s32_t SoundSpatialCount()
{
    return g_sound.spatialCount;
}

// The record owns each source: it is released, deleted and its slot cleared, and the count ends at
// zero.
void SoundFreeSpatialSounds()
{
    for (s32_t i = 0; i < g_sound.spatialCount; ++i) {
        if (SoundSource* source = g_sound.spatial[i]) {
            source->Release();
            delete source;
        }
        g_sound.spatial[i] = nullptr;
    }
    g_sound.spatialCount = 0;
}

void SoundSetMusic(SoundInstance* music)
{
    g_sound.music = music;
}

void SoundResumeAll()
{
    if (g_sound.heldForSeat)
        return;
    if (g_sound.music) {
        // This sets -800 hundredths of a decibel on the instance's buffer, or nothing if it has
        // none; Play with loop set leaves music that is still playing as it is.
        g_sound.music->SetVolume(-800);
        g_sound.music->Play(true, false);
    }
    for (s32_t i = 0; i < g_sound.spatialCount; ++i)
        if (g_sound.spatial[i])
            g_sound.spatial[i]->StartOwnSound();
}

void SoundStopAll()
{
    if (g_sound.music)
        g_sound.music->Stop();
    for (s32_t i = 0; i < g_sound.spatialCount; ++i)
        if (g_sound.spatial[i])
            g_sound.spatial[i]->StopOwnSound();
}

void SoundHoldForSeat(bool seated)
{
    // Repeated notices of the same seat change nothing, so the per-frame call costs one compare.
    if (seated == g_sound.heldForSeat)
        return;
    if (seated) {
        SoundStopAll();
        g_sound.heldForSeat = true;
    } else {
        // Out of the seat under an open screen (a game mode's world runs on behind it): the screen's
        // close starts them.
        g_sound.heldForSeat = false;
        if (!g_frameView.screenOpen)
            SoundResumeAll();
    }
}

void SoundSource::StartOwnSound()
{
    // Only sources in repeat mode 0 loop here; UpdateRepeat plays those in mode 1.
    if (repeatMode != 0)
        return;
    SoundInstance* instance = ownSet.Pick(false, 0);
    if (!instance || !instance->segment)
        return;
    // Instances of one wave share its segment, so infinite repeats hold for this play alone and
    // are set back to 0; the state is dropped because StopOwnSound stops by audio path.
    instance->segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    if (IDirectMusicSegmentState* state = PlaySegment(instance->segment))
        state->Release();
    instance->segment->SetRepeats(0);
}

void SoundSource::StopOwnSound()
{
    SoundInstance* instance = ownSet.Last(0);
    if (!instance || !audioPath || !g_sound.performance)
        return;
    // Only what plays on this source stops: the same wave elsewhere in the world plays on.
    g_sound.performance->StopEx(audioPath, 0, 0);
}

void SoundSource::UpdateRepeat(u32_t now)
{
    if (repeatMode != 1)
        return;
    // Unsigned: a play time already passed wraps to a huge wait above longest and plays now, as
    // does one under 100 ms away; with longest 5000 and the next play 2000 ms ahead, nothing
    // happens.
    const u32_t wait = nextPlayTime - now;
    const u32_t longest = longestInterval > 0 ? static_cast<u32_t>(longestInterval) : 0;
    if (wait >= 100 && wait <= longest)
        return;
    SoundInstance* instance = ownSet.Pick(false, 0);
    if (!instance || !instance->segment)
        return;
    instance->segment->SetRepeats(0);
    PlaySegment(instance->segment, false);
    const double r = EngineRand();
    // The pick is scaled by 32767: with shortest 1000, longest 5000 and r 16384, the delay comes
    // to about 3000 ms.
    double delay = shortestInterval + r * (static_cast<double>(longestInterval) - shortestInterval) / 32767.0;
    if (delay < 0.0)
        delay = 0.0;
    nextPlayTime = now + static_cast<u32_t>(delay);
}
