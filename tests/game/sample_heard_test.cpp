// What the sample mission sounds like, heard from outside the program: the program itself (a child
// process on the packed sample, "-m map_01", its mission on the test clock at 50 ms a frame from a
// fixed tick) plays on the sound library's wave-file writer (OpenAL Soft's "wave" backend, chosen by
// ALSOFT_DRIVERS and given its file by a configuration file that ALSOFT_CONF names), which writes what
// the device plays into "heard.wav" as it plays, at the pace of the wall clock, at the sample's own
// rate. The test reads that file and finds in it where each of the sample's sounds begins.
//
// The play, by keys and the mouse only: the player takes the rifle with its slot key, fires one shot
// (a left click), reloads (the reload key), turns by the mouse and runs (the forward and run keys
// held) over the open ground, stands still, walks to the jeep and gets in (the use key held, a left
// click), sits while its engine starts idling and drives off. As he sits down a guard, set down far
// off, fires one round away from him (the test pulls the guard's trigger through his fire operation:
// on this map a soldier sees no farther than about 225 units, too near for the sound's travel to
// show, and a round aimed at the player would bring its fly-by and hit to his ears before the shot).
// Every other soldier is out of play. In the jeep the music is stopped and the engine waits a second
// before idling: the distant shot is heard in that quiet.
//
// Telling the sounds apart: each is found by its shape, the normalised cross-correlation of its
// file's first 100 ms with the recording (the device runs at the files' rate, so the recording holds
// them sample for sample, scaled and mixed with the rest).
//
// The wave file's time and the play's: the writer renders from the moment the device starts, in step
// with the wall clock, so the file's size as it grows tells when that was. The child notes in
// "frames.txt", as each drawn frame begins, its number, its tick on the test clock, the wall clock
// (microseconds) and the wave file's size; and it holds each frame to at least its 50 ms on the wall
// clock, so that sounds a frame apart are never closer in the file than in the game. A sound found in
// the file is put in the frame that was under way at its wall-clock time and given that frame's tick:
// the checks are in game time, whatever the machine's speed, give or take a frame.
//
// Without a sound device (the null driver, or none at all) the same play, up to the standing, runs
// to its end and prints nothing on the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actors/actor.h"
#include "actors/vehicles/vehicle.h"
#include "actors/weapons/weapon.h"
#include "ai/soldier/ai_interface.h"
#include "core/frame_view.h"
#include "core/input/actions.h"
#include "core/sound/sound_system.h"
#include "game/game_state.h"
#include "game/game_test_hooks.h"
#include "game/view/player_view.h"
#include "map/materials/material.h"
#include "map/materials/material_table.h"
#include "platform/audio.h"
#include "platform/test_input.h"
#include "platform/win32.h"
#include "scene/views/first_person_view.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/sound_match.h"
#include "support/sound_levels.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wav_reader.h"
#include "tests/game/sample_walk.h"

namespace {

constexpr int kFrameMs = 50;
// The clock's first tick: it seeds the mission's generator, so the same tick plays the same play.
constexpr DWORD kClockStart = 8200000;
const char* const kNotes = "heard.txt";
const char* const kFramesFile = "frames.txt";
const char* const kWaveFile = "heard.wav";
const char* const kGuard = "guard_e";

constexpr int Frames(int ms)
{
    return (ms + kFrameMs - 1) / kFrameMs;
}

// How long the mission settles, each quiet stretch between the player's sounds, the run, the
// standing, the seat and the drive last (ms), and the most any step may take.
constexpr int kSettleMs = 1000;
constexpr int kQuietMs = 1500;
constexpr int kRunMs = 4000;
constexpr int kStandMs = 2500;
constexpr int kSeatedMs = 5000;
constexpr int kDriveMs = 2000;
constexpr int kMostStepMs = 20000;
// The guard from the player's eye (world units): beyond 200 a sound is heard later by its distance;
// within 1000 it is still played.
constexpr float kGuardDistance = 450.0f;
// The guard's rounds, once the jeep's starter has run (the engine idles then, far below the crack
// of a shot), a second apart. A delayed sound starts on its channel where that channel played last and
// moves to its own place with the next pass of the sound update, and a bird may call over it: its
// start is then not its own, and another round is heard.
constexpr int kGuardShots = 3;
constexpr int kGuardFirstShotMs = 1500;
constexpr int kGuardShotEveryMs = 1000;
// The player walks to the jeep until his feet are this near its middle.
constexpr float kNearTheJeep = 30.0f;

enum Step { SELECT, SHOOT, RELOAD, TURN, RUN, STAND, TO_JEEP, WALK, AIM, USE, SEATED, DRIVE, DONE };
const char* const kStepNames[] = {"select", "shoot", "reload", "turn",   "run",   "stand", "to jeep",
                                  "walk",   "aim",   "use",    "seated", "drive", "done"};

struct HeardPlay {
    bool whole = true;  // the whole play; else up to the standing
    int frames = 0;
    Step step = SELECT;
    int stepFrame = 0;
    std::string events;            // "event <name>: <frame>" lines
    std::string surface = "none";  // the material under the player as he ran
    std::string modes;             // the modes his body showed as he ran, one digit a frame
    float ran = 0.0f;              // units his feet went on the ground while running
    Vector3 runFrom = {};
    bool reloadSeen = false;      // the body or the view reloaded after the reload key
    float guardDistance = -1.0f;  // from the player's eye as the guard fired
    std::FILE* frameTable = nullptr;
    std::chrono::steady_clock::time_point paceFrom;
    bool quitTyped = false;
    std::string screen;
    std::string note;
};
HeardPlay g_play;

void Event(const char* name, int frame)
{
    g_play.events += std::string("event ") + name + ": " + std::to_string(frame) + "\n";
}

void Next(Step step)
{
    g_play.step = step;
    g_play.stepFrame = g_play.frames;
    Event(kStepNames[step], g_play.frames);
}

int Key(int action)
{
    return sample_walk::KeyBoundTo(action);
}

void Finish(const char* note = nullptr)
{
    if (note && g_play.note.empty())
        g_play.note = std::string(note) + " (step " + kStepNames[g_play.step] + ")";
    for (int action : {ACTION_MOVE_FORWARD, ACTION_RUN, ACTION_QUICKMODE})
        PlatformInjectKey(Key(action), false);
    PlatformInjectMouseButton(0, false);
    sample_walk::TypeQuitOnce(g_play.quitTyped);
}

// The name of the material whose footsteps the sound layer plays now; "none" without one.
std::string SurfaceName()
{
    for (u32_t i = 0; i < MaterialCount(); ++i)
        if (MaterialAt(i) && &MaterialAt(i)->surface == g_sound.surface)
            return MaterialAt(i)->name;
    return "none";
}

Weapon* Rifle(Actor* player)
{
    for (Weapon* weapon : player->weapons)
        if (weapon && std::string(weapon->name.Text()) == "rifle")
            return weapon;
    return nullptr;
}

// The guard set down kGuardDistance south of the player's eye, on his spot from here on.
void SetDownTheGuard(Actor* guard)
{
    const float* eye = GameGetViewPos();
    sample_walk::HoldSoldierAt(guard, eye[0], eye[2] - kGuardDistance);
}

// The guard, held on his spot, fires one round south, away from the player; his distance from the
// player's eye then is noted.
void GuardFires(Actor* guard, int frame, int shot)
{
    const Vector3 at = guard->GetPosition();
    const float* eye = GameGetViewPos();
    sample_walk::TurnSoldierTo(guard, at.x, at.z - 100.0f);
    const unsigned rounds = sample_walk::RoundsInGun(guard);
    // A yaw of pi aims along -z.
    guard->FireAt(3.14159265f, 0.0f, false, true);
    if (sample_walk::RoundsInGun(guard) >= rounds) {
        Finish("the guard did not fire");
        return;
    }
    const float dx = at.x - eye[0], dy = at.y - eye[1], dz = at.z - eye[2];
    g_play.guardDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    Event(("guard shot " + std::to_string(shot)).c_str(), frame);
}

void Play(Actor* player, Vehicle* jeep, int frame)
{
    const int in = frame - g_play.stepFrame;
    if (in > Frames(kMostStepMs)) {
        Finish("a step took too long");
        return;
    }
    float yaw = 0.0f, pitch = 0.0f;
    switch (g_play.step) {
        case SELECT: {
            Weapon* rifle = Rifle(player);
            if (!rifle) {
                Finish("the player carries no rifle");
                break;
            }
            sample_walk::TapKeyAt(Key(ACTION_SET_CSW + static_cast<int>(rifle->slotType)), in, 1);
            if (in >= Frames(kQuietMs) && player->WeaponInHand() == rifle && !g_firstPersonView.switching)
                Next(SHOOT);
            break;
        }
        case SHOOT:
            if (in == 1) {
                Event("click", frame);
                PlatformInjectMouseButton(0, true);
            } else if (in == 2) {
                PlatformInjectMouseButton(0, false);
            } else if (in >= Frames(kQuietMs)) {
                Next(RELOAD);
            }
            break;
        case RELOAD: {
            if (in == 1)
                Event("reload key", frame);
            sample_walk::TapKeyAt(Key(ACTION_RELOAD), in, 1);
            const bool reloading = player->reloading || g_firstPersonView.reloading;
            g_play.reloadSeen = g_play.reloadSeen || reloading;
            if (in > 3 && !reloading && g_play.events.find("event reload end") == std::string::npos)
                Event("reload end", frame);
            if (in >= Frames(kQuietMs) && !reloading)
                Next(TURN);
            break;
        }
        case TURN:
            // South, into the open, running: the forward key, with the run key unless he always runs
            // (the run key then slows him to a walk).
            if (sample_walk::LookTowards(3.14159265f, 0.0f)) {
                PlatformInjectKey(Key(ACTION_MOVE_FORWARD), true);
                PlatformInjectKey(Key(ACTION_RUN), !player->alwaysRun);
                g_play.runFrom = player->GetPosition();
                Next(RUN);
            }
            break;
        case RUN:
            sample_walk::LookTowards(3.14159265f, 0.0f);
            g_play.surface = SurfaceName();
            g_play.ran = sample_walk::Flat(player->GetPosition(), g_play.runFrom);
            g_play.modes += static_cast<char>('0' + std::clamp(player->GetShownMode() + 1, 0, 9));
            if (in >= Frames(kRunMs)) {
                PlatformInjectKey(Key(ACTION_MOVE_FORWARD), false);
                PlatformInjectKey(Key(ACTION_RUN), false);
                Next(STAND);
            }
            break;
        case STAND:
            if (in < Frames(kStandMs))
                break;
            if (!g_play.whole) {
                Next(DONE);
                Finish();
                break;
            }
            Next(TO_JEEP);
            break;
        case TO_JEEP:
            sample_walk::Towards(jeep, yaw, pitch);
            if (sample_walk::LookTowards(yaw, 0.0f)) {
                PlatformInjectKey(Key(ACTION_MOVE_FORWARD), true);
                Next(WALK);
            }
            break;
        case WALK:
            sample_walk::Towards(jeep, yaw, pitch);
            sample_walk::LookTowards(yaw, 0.0f);
            if (sample_walk::Flat(player->GetPosition(), jeep->GetPosition()) < kNearTheJeep) {
                PlatformInjectKey(Key(ACTION_MOVE_FORWARD), false);
                Next(AIM);
            }
            break;
        case AIM:
            sample_walk::Towards(jeep, yaw, pitch);
            if (in > 5 && sample_walk::LookTowards(yaw, pitch))
                Next(USE);
            break;
        case USE: {
            Actor* guard = sample_walk::SoldierNamed(kGuard);
            if (!guard) {
                Finish("the guard is missing");
                break;
            }
            if (in == 1) {
                SetDownTheGuard(guard);
                PlatformInjectKey(Key(ACTION_QUICKMODE), true);
            } else if (in == 3) {
                PlatformInjectMouseButton(0, true);
            } else if (in == 4) {
                PlatformInjectMouseButton(0, false);
            } else if (in == 6) {
                PlatformInjectKey(Key(ACTION_QUICKMODE), false);
            } else if (in > 6 && player->inVehicle && g_game.playerVehicle == jeep) {
                Next(SEATED);
            } else if (in > 60) {
                Finish("the use on the jeep did not seat him");
            }
            break;
        }
        case SEATED:
            if (Actor* guard = sample_walk::SoldierNamed(kGuard)) {
                const Vector3 at = guard->GetPosition();
                sample_walk::HoldSoldierAt(guard, at.x, at.z);
                for (int shot = 0; shot < kGuardShots; ++shot)
                    if (in == Frames(kGuardFirstShotMs + shot * kGuardShotEveryMs))
                        GuardFires(guard, frame, shot + 1);
            }
            if (in >= Frames(kSeatedMs)) {
                PlatformInjectKey(Key(ACTION_MOVE_FORWARD), true);
                Next(DRIVE);
            }
            break;
        case DRIVE:
            if (in >= Frames(kDriveMs)) {
                Next(DONE);
                Finish();
            }
            break;
        case DONE:
            break;
    }
}

// The wall clock held to the test clock (a frame begun early waits until its time has passed), and
// the frame's line in the frame table.
void PaceAndNoteFrame(int frame)
{
    const auto now = std::chrono::steady_clock::now();
    if (frame == 1) {
        g_play.paceFrom = now;
        g_play.frameTable = std::fopen(kFramesFile, "w");
    }
    std::this_thread::sleep_until(g_play.paceFrom + std::chrono::milliseconds((frame - 1) * kFrameMs));
    struct stat wave = {};
    const long long waveBytes = stat(kWaveFile, &wave) == 0 ? static_cast<long long>(wave.st_size) : 0;
    const long long wallUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (g_play.frameTable)
        std::fprintf(g_play.frameTable, "%d %lu %lld %lld\n", frame, static_cast<unsigned long>(GetTickCount()), wallUs,
                     waveBytes);
}

std::string Notes()
{
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "clock start: %lu\nframe ms: %d\nframes: %d\nguard distance: %.1f\n",
                  static_cast<unsigned long>(kClockStart), kFrameMs, g_play.frames,
                  static_cast<double>(g_play.guardDistance));
    return numbers + g_play.events + "step: " + kStepNames[g_play.step] + "\nsurface: " + g_play.surface +
           "\nran: " + std::to_string(g_play.ran) + "\nshown modes while running (mode + 1): " + g_play.modes +
           "\nreload seen: " + (g_play.reloadSeen ? "yes" : "no") +
           "\nquit: " + (g_play.quitTyped ? "typed" : "never") + "\nscreen: " + g_play.screen +
           "\nnote: " + g_play.note + "\n";
}

void OnFrame(bool present)
{
    if (!present)
        return;
    const int frame = sample_walk::BeginDrawnFrame(g_play.frames, kFrameMs, kNotes, Notes);
    PaceAndNoteFrame(frame);
    if (g_play.quitTyped)
        return;
    const sample_walk::PlayerAndJeep found = sample_walk::FindPlayerAndJeep();
    if (!found) {
        Finish("the player or the jeep is missing");
        return;
    }
    if (frame < Frames(kSettleMs))
        return;
    if (frame == Frames(kSettleMs)) {
        // Alone on the field: no soldier walks, calls or fires on his own.
        sample_walk::TakeOutOfPlayAllBut(nullptr, found.player);
        Next(SELECT);
        return;
    }
    Play(found.player, found.jeep, frame);
}

int PlayHeard(bool whole)
{
    g_play = HeardPlay();
    g_play.whole = whole;
    const int exitCode = sample_walk::PlayAndNote(kClockStart, {-1, nullptr, OnFrame}, &g_play.screen, kNotes, Notes);
    if (g_play.frameTable)
        std::fclose(g_play.frameTable);
    return exitCode;
}

int PlayWhole()
{
    return PlayHeard(true);
}

int PlayToTheStanding()
{
    return PlayHeard(false);
}

int PlayToTheStandingWithoutADevice()
{
    AudioChooseDevice(AudioDeviceChoice::None);
    return PlayHeard(false);
}

const bool g_wholeJob = RegisterChildJob("heard_sample_play", PlayWhole);
const bool g_shortJob = RegisterChildJob("heard_sample_play_to_the_standing", PlayToTheStanding);
const bool g_noDeviceJob =
    RegisterChildJob("heard_sample_play_to_the_standing_without_a_device", PlayToTheStandingWithoutADevice);

// ---- the parent's reading of the play ----

const std::string kSampleSounds = TestDataDir() + "/../../data/sample/sound/";

// A sound of the sample ("weapons\rifle_shot" and the like, under sound\) at the recording's rate;
// empty when its file does not read.
std::vector<float> SampleSound(const std::string& name, int rate, std::string& error)
{
    WavSound sound;
    if (!ReadWav(ReadFileBytes(kSampleSounds + name + ".wav"), sound, error)) {
        error = name + ".wav: " + error;
        return {};
    }
    return Resampled(sound.mono, sound.sampleRate, rate);
}

// The file names of a set, as the game loads them: the name, then its numbered variants up to the
// first that is missing.
std::vector<std::string> SetNames(const std::string& name)
{
    std::vector<std::string> names;
    if (std::ifstream(kSampleSounds + name + ".wav"))
        names.push_back(name);
    for (int k = 0; std::ifstream(kSampleSounds + name + "_" + std::to_string(k) + ".wav"); ++k)
        names.push_back(name + "_" + std::to_string(k));
    return names;
}

// The STEP lines of a material in the sample's "material" script: interval (ms) and sound name.
struct StepLine {
    int interval = 0;
    std::string name;
};
std::vector<StepLine> StepLines(const std::string& material)
{
    std::istringstream script(ReadFileBytes(TestDataDir() + "/../../data/sample/script/material.scr"));
    std::vector<StepLine> lines;
    std::string line;
    bool inMaterial = false, inStep = false;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "<" + material + ">")
            inMaterial = true;
        else if (word == "</" + material + ">")
            inMaterial = false;
        else if (inMaterial && word == "<STEP>")
            inStep = true;
        else if (word == "</STEP>")
            inStep = false;
        else if (inMaterial && inStep && word == "sound") {
            StepLine step;
            words >> step.interval >> step.name;
            if (!step.name.empty() && step.name.back() == ';')
                step.name.pop_back();
            lines.push_back(step);
        }
    }
    return lines;
}

// The bands sounds are listened for in, where each is loud and the music (a plucked bass line and an
// organ chord, low-passed at 2.5 kHz, the pluck's attack reaching higher) and the jeep's engine (under
// 1 kHz) are not: the footsteps and the reload's clicks and rustles in the middle band, under the
// birds' chirps (2.6 to 4.7 kHz); a far shot's crack in the high band; the rest whole.
struct Band {
    const char* name;
    float lowHz;
    float highHz;
};
constexpr Band kWhole = {"whole", 0.0f, 0.0f};
constexpr Band kMiddle = {"middle band", 1000.0f, 2400.0f};
constexpr Band kHigh = {"high band", 2500.0f, 9000.0f};

std::vector<float> InBand(const std::vector<float>& samples, int rate, const Band& band)
{
    return band.highHz > 0.0f ? BandPassed(samples, rate, band.lowHz, band.highHz) : samples;
}

struct FrameRow {
    int frame = 0;
    unsigned long tick = 0;
    long long wallUs = 0;
    long long waveBytes = 0;
};

// The recording read against the play: when the device started on the wall clock, and each sample's
// frame and tick.
class Hearing {
public:
    bool Read(const std::string& folder, std::string& error)
    {
        if (!ReadWav(ReadFileBytes(folder + "/" + kWaveFile), m_sound, error))
            return false;
        std::istringstream table(ReadFileBytes(folder + "/" + kFramesFile));
        FrameRow row;
        while (table >> row.frame >> row.tick >> row.wallUs >> row.waveBytes)
            m_rows.push_back(row);
        // The file's size tells how much the writer had rendered: it renders in step with the wall
        // clock from the device's start, and never ahead of it, so the least gap is the start.
        bool found = false;
        for (const FrameRow& at : m_rows) {
            const long long written = at.waveBytes - static_cast<long long>(m_sound.dataOffset);
            if (written <= 0)
                continue;
            const long long start = at.wallUs - written / m_sound.frameBytes * 1000000LL / m_sound.sampleRate;
            m_startUs = found ? std::min(m_startUs, start) : start;
            found = true;
        }
        if (!found)
            error = "the frame table never saw the wave file grow";
        return found;
    }

    // The recording in the band (made once).
    const std::vector<float>& Samples(const Band& band)
    {
        std::vector<float>& kept = m_bands[band.name];
        if (kept.empty())
            kept = InBand(m_sound.mono, m_sound.sampleRate, band);
        return kept;
    }
    int Rate() const { return m_sound.sampleRate; }

    // The row of the frame under way when the sample was played; null before the first frame.
    const FrameRow* RowAt(std::size_t sample) const
    {
        const long long wall = m_startUs + static_cast<long long>(sample) * 1000000LL / m_sound.sampleRate;
        auto after = std::upper_bound(m_rows.begin(), m_rows.end(), wall,
                                      [](long long value, const FrameRow& row) { return value < row.wallUs; });
        return after == m_rows.begin() ? nullptr : &*(after - 1);
    }

    // Ms of game time from the clock start to the sample; -1 before the first frame.
    long long TickAt(std::size_t sample) const
    {
        const FrameRow* row = RowAt(sample);
        return row ? static_cast<long long>(row->tick - kClockStart) : -1;
    }

    // The first sample played in the frame.
    std::size_t SampleOfFrame(int frame) const
    {
        for (const FrameRow& row : m_rows)
            if (row.frame >= frame) {
                const long long sample = (row.wallUs - m_startUs) * m_sound.sampleRate / 1000000LL;
                return sample > 0 ? static_cast<std::size_t>(sample) : 0;
            }
        return m_sound.mono.size();
    }

    long long TickOfFrame(int frame) const { return static_cast<long long>(frame) * kFrameMs; }

    // The RMS level (dBFS) in the band of the 100 ms from the sample on.
    float LevelAt(std::size_t sample, const Band& band)
    {
        const std::vector<float>& samples = Samples(band);
        const std::size_t end = std::min(samples.size(), sample + static_cast<std::size_t>(Rate() / 10));
        std::vector<float> stretch(samples.begin() + static_cast<long>(std::min(sample, end)),
                                   samples.begin() + static_cast<long>(end));
        const std::vector<float> level = RmsLevels(stretch, static_cast<int>(stretch.size()));
        return level.empty() ? -120.0f : level[0];
    }

private:
    WavSound m_sound;
    std::map<std::string, std::vector<float>> m_bands;
    std::vector<FrameRow> m_rows;
    long long m_startUs = 0;
};

// A sound heard: which, where in the file and in the play, how surely and how loud.
struct Heard {
    std::string sound;
    const char* band = "";
    std::size_t at = 0;
    long long tick = 0;  // ms of game time from the clock start
    int frame = 0;
    float score = 0.0f;
    float levelDb = 0.0f;
};

constexpr float kLeastScore = 0.6f;
// The player's own steps are within this of the middle level of those he ran with.
constexpr float kOwnStepsWithinDb = 10.0f;

// Every sound of the names heard between the frames (from the first sample of `fromFrame` to that of
// `toFrame`) in the band, in the order of the file.
std::vector<Heard> Listen(Hearing& hearing, const std::vector<std::string>& names, int fromFrame, int toFrame,
                          const Band& band, std::string& error)
{
    std::vector<Heard> heard;
    const std::size_t from = hearing.SampleOfFrame(fromFrame), to = hearing.SampleOfFrame(toFrame);
    const std::vector<float>& recording = hearing.Samples(band);
    for (const std::string& name : names) {
        const std::vector<float> sound = InBand(SampleSound(name, hearing.Rate(), error), hearing.Rate(), band);
        if (sound.empty())
            continue;
        const auto length = static_cast<std::size_t>(hearing.Rate() / 10);
        const auto apart = static_cast<std::size_t>(hearing.Rate() / 20);
        for (const SoundMatch& match : FindSound(recording, from, to, sound, length, kLeastScore, apart)) {
            const FrameRow* row = hearing.RowAt(match.at);
            heard.push_back({name, band.name, match.at, hearing.TickAt(match.at), row ? row->frame : 0, match.score,
                             hearing.LevelAt(match.at, band)});
        }
    }
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) { return a.at < b.at; });
    return heard;
}

// The matches of sounds that begin alike (the sample's footsteps are one noise filtered and cut to
// different lengths: each variant matches the others, also a step's tail a little after its start)
// taken as one sound each: the best match of those that begin within 125 ms of each other, under
// half the shortest interval of two steps.
std::vector<Heard> OnePerSound(const std::vector<Heard>& heard, int rate)
{
    std::vector<Heard> kept;
    for (const Heard& sound : heard) {
        if (!kept.empty() && sound.at - kept.back().at < static_cast<std::size_t>(rate / 8)) {
            if (sound.score > kept.back().score)
                kept.back() = sound;
            continue;
        }
        kept.push_back(sound);
    }
    return kept;
}

// The sounds heard, a line each; a sound matched again and again, each within 200 ms of the one
// before (a looped engine), is one line with the count of its matches and the time of the last.
std::string Table(const Hearing& hearing, const std::vector<Heard>& heard)
{
    std::string table = "   file s   frame  game ms  score  level dBFS  sound (band)\n";
    for (std::size_t i = 0; i < heard.size();) {
        const Heard& sound = heard[i];
        std::size_t last = i;
        while (last + 1 < heard.size() && heard[last + 1].sound == sound.sound &&
               heard[last + 1].at - heard[last].at < static_cast<std::size_t>(hearing.Rate() / 5))
            ++last;
        char line[200];
        std::snprintf(line, sizeof line, "%9.3f  %6d  %7lld  %5.2f  %10.1f  %s (%s)",
                      static_cast<double>(sound.at) / hearing.Rate(), sound.frame, sound.tick,
                      static_cast<double>(sound.score), static_cast<double>(sound.levelDb), sound.sound.c_str(),
                      sound.band);
        table += line;
        if (last > i)
            table += ", matched " + std::to_string(last - i + 1) + " times until game ms " +
                     std::to_string(heard[last].tick);
        table += "\n";
        i = last + 1;
    }
    return heard.empty() ? "nothing heard\n" : table;
}

std::vector<Heard> Only(const std::vector<Heard>& heard, const std::vector<std::string>& names, long long fromTick,
                        long long toTick)
{
    std::vector<Heard> kept;
    for (const Heard& sound : heard)
        if (sound.tick >= fromTick && sound.tick <= toTick &&
            std::find(names.begin(), names.end(), sound.sound) != names.end())
            kept.push_back(sound);
    return kept;
}

std::string Conf(const std::string& folder)
{
    // The device at the sample's rate, in floats (no dither), in stereo without head-related filters.
    return "[general]\nchannels = stereo\nsample-type = float32\nfrequency = 22050\nperiod_size = 256\n"
           "hrtf = false\n[wave]\nfile = " +
           folder + "/" + kWaveFile + "\n";
}

class SampleHeard : public TempDirTest {
protected:
    std::string Play(const char* job, const ProgramEnvironment& environment)
    {
        std::string error;
        EXPECT_TRUE(sample_walk::PrepareSampleFolder(error)) << error;
        const ProgramResult run = RunChildJob(job, TempPath(), environment, std::chrono::seconds(900));
        EXPECT_TRUE(run.exited) << job << " did not end: " << ReadFileBytes(TempPath() + "/stderr.txt");
        EXPECT_EQ(run.exitCode, 0) << job;
        const std::string notes = ReadFileBytes(TempPath() + "/" + kNotes);
        EXPECT_EQ(sample_walk::Line(notes, "quit"), "typed") << notes;
        EXPECT_EQ(sample_walk::Line(notes, "note"), "") << notes;
        EXPECT_EQ(sample_walk::Line(notes, "step"), "done") << notes;
        return notes;
    }
};

// Ms of game time from the clock start to the frame in which the event was noted.
long long EventTick(const std::string& notes, const char* event)
{
    return static_cast<long long>(sample_walk::Number(notes, (std::string("event ") + event).c_str())) * kFrameMs;
}

int EventFrame(const std::string& notes, const char* event)
{
    return sample_walk::Number(notes, (std::string("event ") + event).c_str());
}

template <typename T>
std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SampleHeard, TheShotReloadRunStandJeepAndAFarShotAreHeardWhenAndAsTheyShouldBe)
{
    WriteFileBytes(TempPath() + "/alsoft.conf", Conf(TempPath()));
    const std::string notes =
        Play("heard_sample_play", {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", TempPath() + "/alsoft.conf"}});
    Hearing hearing;
    std::string error;
    ASSERT_TRUE(hearing.Read(TempPath(), error)) << error << "\n" << notes;
    const std::vector<StepLine> steps = StepLines(sample_walk::Line(notes, "surface"));
    ASSERT_EQ(steps.size(), 3u) << "the STEP lines of the material he ran on\n" << notes;
    const std::vector<std::string> shot = {"weapons/rifle_shot"}, reload = {"weapons/rifle_reload"};
    const std::vector<std::string> engine = {"vehicles/jeep_idle", "vehicles/jeep_accelerate"};
    std::vector<std::string> anyStep;
    for (const StepLine& line : steps)
        anyStep = Concat(anyStep, SetNames("material/" + line.name));
    ASSERT_FALSE(anyStep.empty()) << "no sound file for the footsteps of " << sample_walk::Line(notes, "surface");

    // Each sound listened for where the play may have made it (the whole file would take long).
    const int click = EventFrame(notes, "click"), reloadKey = EventFrame(notes, "reload key");
    const int run = EventFrame(notes, "run"), toJeep = EventFrame(notes, "to jeep");
    const int seated = EventFrame(notes, "seated"), done = EventFrame(notes, "done");
    std::vector<Heard> heard = Listen(hearing, shot, click - 2, click + Frames(600), kWhole, error);
    heard = Concat(heard, Listen(hearing, reload, reloadKey - 2, EventFrame(notes, "reload end") + 10, kMiddle, error));
    heard = Concat(heard, OnePerSound(Listen(hearing, anyStep, run - 2, toJeep, kMiddle, error), hearing.Rate()));
    heard = Concat(heard, OnePerSound(Listen(hearing, anyStep, seated - 2, done + 5, kMiddle, error), hearing.Rate()));
    heard = Concat(heard, Listen(hearing, engine, seated - 2, done + 5, kWhole, error));
    heard = Concat(heard, Listen(hearing, shot, seated - 2, done + 5, kHigh, error));
    ASSERT_EQ(error, "");
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) { return a.at < b.at; });
    std::string events;
    for (const char* event : {"click", "reload key", "reload end", "run", "stand", "to jeep", "seated", "guard shot 1",
                              "guard shot 2", "guard shot 3", "drive", "done"})
        events += "  " + std::string(event) + ": frame " + std::to_string(EventFrame(notes, event)) + ", game ms " +
                  std::to_string(EventTick(notes, event)) + "\n";
    const std::string told = "\nthe play's events:\n" + events + "heard:\n" + Table(hearing, heard);

    // The shot within half a second of the click.
    EXPECT_FALSE(Only(heard, shot, EventTick(notes, "click"), EventTick(notes, "click") + 500).empty())
        << "no shot heard within 500 ms of the click" << told;
    // The reload's sound after the reload key, by the end of the reload.
    EXPECT_FALSE(
        Only(heard, reload, EventTick(notes, "reload key"), EventTick(notes, "reload end") + 2 * kFrameMs).empty())
        << "no reload heard between the reload key and the reload's end" << told;

    // Running: a running step each time the material's interval has passed, a frame of 50 ms
    // apart at most (a step is due once more than the interval has passed), each step placed within
    // a frame. His steps are flat, all as loud; a soldier's are heard from where he walks, far
    // softer: those within kOwnStepsWithinDb of the middle level of the steps heard as he ran are his.
    const std::vector<Heard> allRan =
        Only(heard, anyStep, EventTick(notes, "run"), EventTick(notes, "stand") + kFrameMs);
    ASSERT_FALSE(allRan.empty()) << "no steps heard while he ran" << told;
    std::vector<float> ranLevels;
    for (const Heard& step : allRan)
        ranLevels.push_back(step.levelDb);
    std::sort(ranLevels.begin(), ranLevels.end());
    const float own = ranLevels[ranLevels.size() / 2] - kOwnStepsWithinDb;
    const auto hisOwn = [own](std::vector<Heard> found) {
        found.erase(std::remove_if(found.begin(), found.end(), [own](const Heard& step) { return step.levelDb < own; }),
                    found.end());
        return found;
    };
    const std::vector<Heard> ran = hisOwn(allRan);
    const int interval = steps[1].interval;
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < ran.size(); ++i)
        gaps.push_back(ran[i].tick - ran[i - 1].tick);
    std::sort(gaps.begin(), gaps.end());
    // The music's plucks now and then hide one: half of them are enough.
    ASSERT_GE(static_cast<int>(ran.size()), kRunMs / (interval + kFrameMs) / 2)
        << "running steps heard in " << kRunMs << " ms of running; the material's interval is " << interval << " ms"
        << told;
    EXPECT_GE(gaps.front(), interval - 2 * kFrameMs)
        << "the closest running steps, in ms of game time; the interval is " << interval << " ms" << told;
    EXPECT_GE(gaps[gaps.size() / 2], interval - kFrameMs)
        << "the middle gap between running steps, in ms of game time; the interval is " << interval << " ms" << told;
    EXPECT_LE(gaps[gaps.size() / 2], interval + 2 * kFrameMs)
        << "the middle gap between running steps, in ms of game time; the interval is " << interval << " ms" << told;

    // Standing still (once he has stopped) and seated in the jeep: no step of his; the engine idles
    // once the jeep has waited its second.
    EXPECT_TRUE(hisOwn(Only(heard, anyStep, EventTick(notes, "stand") + 500, EventTick(notes, "to jeep"))).empty())
        << "steps as loud as his own (" << own << " dBFS or more) heard while he stood still" << told;
    EXPECT_TRUE(hisOwn(Only(heard, anyStep, EventTick(notes, "seated"), EventTick(notes, "done"))).empty())
        << "steps as loud as his own (" << own << " dBFS or more) heard while he sat in the jeep" << told;
    EXPECT_FALSE(
        Only(heard, {engine[0]}, EventTick(notes, "seated") + 1000, EventTick(notes, "drive") + kFrameMs).empty())
        << "no idling engine heard while he sat in the jeep" << told;

    // The guard's shots, each heard after the time its sound takes to travel to the player: none
    // under 200 units, else the distance over 3300 units a second; the delayed sound is played by
    // the next pass of the sound update (every 50 ms) once due.
    const float distance = sample_walk::Decimal(notes, "guard distance");
    ASSERT_GT(distance, 200.0f) << notes;
    const auto travel = static_cast<long long>(distance / 3300.0f * 1000.0f);
    const std::vector<std::string> farShot = shot;
    int heardShots = 0;
    for (int i = 1; i <= kGuardShots; ++i) {
        const std::string event = "guard shot " + std::to_string(i);
        const long long fired = EventTick(notes, event.c_str());
        const std::vector<Heard> far = Only(heard, farShot, fired - kFrameMs, fired + kGuardShotEveryMs - kFrameMs);
        if (far.empty())
            continue;
        ++heardShots;
        EXPECT_GE(far[0].tick - fired, travel - kFrameMs)
            << "ms of game time from the guard's shot " << i << ", " << distance
            << " units away, to its sound; its travel takes " << travel << told;
        EXPECT_LE(far[0].tick - fired, travel + 50 + 2 * kFrameMs)
            << "ms of game time from the guard's shot " << i << ", " << distance
            << " units away, to its sound; its travel takes " << travel << told;
    }
    EXPECT_GE(heardShots, 1) << "of the guard's " << kGuardShots << " shots " << distance << " units away, heard"
                             << told;
}

// Without a sound card the program runs as it does with one, and the sound libraries' attempts
// stay off the terminal.
TEST_F(SampleHeard, WithoutASoundDeviceThePlayRunsSilentAndPrintsNothingOnTheTerminal)
{
    const char* const jobs[] = {"heard_sample_play_to_the_standing",
                                "heard_sample_play_to_the_standing_without_a_device"};
    for (const char* job : jobs) {
        SCOPED_TRACE(job);
        Play(job, {{"ALSOFT_DRIVERS", "null"}});
        EXPECT_EQ(ReadFileBytes(TempPath() + "/stderr.txt"), "") << "printed on the terminal's error stream";
    }
}

}  // namespace
