/*
 * Runs started particle sets frame by frame and hands each live particle to the host. StartSet
 * finds a set, instantiates it, and appends three things to the lists of g_running under one
 * shared index: the instance, its age in milliseconds and its placement. FrameStep then calls
 * StepInstance on each instance and removes those whose emitters have all finished. Each step
 * starts waiting emitters once their delays have passed, evaluates the definitions' curves, and
 * places the emitters from pins, weapon, placement or spawn rotation. It then spawns, moves and
 * expires particles and fills each particle's info for the host. RunningCreate must run before
 * anything can start; RunningDelete and EndInstance release the host pins.
 */
#include "plugins/ptk/particle_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/ptk/controllers.h"
#include "plugins/ptk/emitter_def.h"
#include "plugins/ptk/host_binding.h"

namespace ptk {

// Three lists kept in step by index: the instances, their ages and their placements; every add and
// remove touches all three so the indices stay aligned.
RunningLists g_running;

namespace {
constexpr float kTwoPi = 6.282f;  // the shapes' angle range
// The range of a new particle's starting spin angle.
constexpr float kFullTurn = 6.2831855f;

// The frame's seconds, kept for the whole step.
float g_frameSeconds = 0.0f;

// The atlas grid's side: below 1 one cell, above the limit the limit (a definition made in code may
// skip the reader's bound).
std::int32_t GridSide(const EmitterDef& def)
{
    if (def.texScale < 1)
        return 1;
    return def.texScale > kTexScaleLimit ? kTexScaleLimit : def.texScale;
}

// Converts to int without undefined behaviour: NaN gives 0, and values beyond the largest float
// below 2^31 are clamped to ±2147483520 before the cast.
std::int32_t Truncate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483520;
    if (value <= -2147483520.0f)
        return -2147483520;
    return static_cast<std::int32_t>(value);
}

// A 0..1 colour component as a byte: 0.5 gives 127, 1.0 gives 255; only the low 8 bits are kept,
// so values outside 0..1 wrap.
std::uint32_t LowByte(float component)
{
    return static_cast<std::uint32_t>(Truncate(component * 255.0f)) & 0xFFu;
}

// Row-vector transform, v times m, with the translation taken from m[12..14]; the result is built
// in r first so out may be the same array as v.
void TransformPoint(const float v[3], const float m[16], float out[3])
{
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
    std::memcpy(out, r, sizeof r);
}

// As TransformPoint without the translation row; ApplyMatrix relies on the temporary to turn
// baseDir in place.
void TransformDirection(const float v[3], const float m[16], float out[3])
{
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
    std::memcpy(out, r, sizeof r);
}

// A zero vector is left as it is rather than divided by zero.
void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// The matrix's rows as the host's axes (9 floats) and position (3 floats), and back.
void SplitMatrix(const float m[16], float axes[9], float position[3])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            axes[r * 3 + c] = m[r * 4 + c];
        position[r] = m[12 + r];
    }
}

// The inverse of SplitMatrix: the last column is reset to (0, 0, 0, 1) whatever the matrix held
// there.
void JoinMatrix(const float axes[9], const float position[3], float m[16])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r * 4 + c] = axes[r * 3 + c];
        m[r * 4 + 3] = 0.0f;
        m[12 + r] = position[r];
    }
    m[15] = 1.0f;
}

void FetchPinTransform(Link& link)
{
    // Links without a registered pin, or a host without the callback, keep their current matrix.
    if (link.pin == -1 || !g_runtime.pinGetTransform)
        return;
    // A removed pin leaves the outputs as they are: the link keeps its last transform.
    float axes[9];
    float position[3];
    // The current matrix is passed in as the in/out value, so the host only has to overwrite what
    // it knows.
    SplitMatrix(link.matrix, axes, position);
    g_runtime.pinGetTransform(link.pin, axes, position);
    JoinMatrix(axes, position, link.matrix);
}

void ApplyMatrix(Link& link)
{
    // The weapon's transform replaces the link matrix in place before the emitters are placed from
    // it.
    if (link.followsWeapon && g_runtime.weaponTransform) {
        float axes[9];
        float position[3];
        SplitMatrix(link.matrix, axes, position);
        g_runtime.weaponTransform(axes, position);
        JoinMatrix(axes, position, link.matrix);
    }
    for (RunningEmitter& emitter : link.group->emitters) {
        // Each emitter's place is its template offset carried through the link matrix; its
        // direction is turned by the matrix and re-normalised.
        TransformPoint(emitter.offset, link.matrix, emitter.pos);
        TransformDirection(emitter.baseDir, link.matrix, emitter.baseDir);
        Normalise(emitter.baseDir);
    }
}

// The value of a per-particle controller at the particle's age into the definition's variable;
// false when the parameter is per emitter or has no controller.
bool EvaluatePerParticle(const EmitterDef& def, ParticleParameter parameter, std::int32_t age)
{
    // The age is in milliseconds and the curve time is in hundredths of it: age 250 evaluates at
    // 2.5.
    Controller* controller = def.perParticle[parameter];
    if (def.perEmitter[parameter] != 0 || !controller)
        return false;
    controller->Evaluate(static_cast<float>(age) * 0.01f);
    return true;
}

void ShapePosition(const EmitterDef& def, const float p[3], float out[3])
{
    // Shapes 1 and 2 are a ring and a disc of the radius on the XZ plane at p's height; 3 is a
    // width by height rectangle on that plane; 4 is a cube of side length; 5 and 6 fill and cover
    // a ball of the radius; any other shape emits from p itself.
    switch (def.shape) {
        case 1: {
            const float a = RandomUniform(0.0f, kTwoPi);
            out[0] = p[0] + def.radius * std::cos(a);
            out[1] = p[1];
            out[2] = p[2] + def.radius * std::sin(a);
            return;
        }
        case 2: {
            const float a = RandomUniform(0.0f, kTwoPi);
            const float r = RandomUniform(0.0f, def.radius);
            out[0] = p[0] + r * std::cos(a);
            out[1] = p[1];
            out[2] = p[2] + r * std::sin(a);
            return;
        }
        case 3: {
            const float x = RandomUniform(p[0] - def.width / 2, p[0] + def.width / 2);
            const float z = RandomUniform(p[2] - def.height / 2, p[2] + def.height / 2);
            out[0] = x;
            out[1] = p[1];
            out[2] = z;
            return;
        }
        case 4:
            for (int c = 0; c < 3; ++c)
                out[c] = RandomUniform(p[c] - def.length / 2, p[c] + def.length / 2);
            return;
        case 5:
        case 6: {
            const float a = RandomUniform(0.0f, kTwoPi);
            const float b = RandomUniform(0.0f, kTwoPi);
            // Shape 5 draws the distance, shape 6 always uses the full radius; b spans a full
            // turn, so points land on both halves.
            const float r = def.shape == 5 ? RandomUniform(0.0f, def.radius) : def.radius;
            out[0] = p[0] + r * std::cos(b) * std::cos(a);
            out[1] = p[1] + r * std::sin(b);
            out[2] = p[2] + r * std::cos(b) * std::sin(a);
            return;
        }
        default:
            std::memcpy(out, p, 3 * sizeof(float));
            return;
    }
}

void UpdateLook(const RunningEmitter& emitter, Particle& particle)
{
    // The controllers write into the definition's rgb and a; without a per-particle controller the
    // particle takes whatever the definition last held.
    const EmitterDef& def = *emitter.def;
    EvaluatePerParticle(def, PARAM_COLOR, particle.age);
    std::memcpy(particle.rgb, def.rgb, sizeof particle.rgb);
    EvaluatePerParticle(def, PARAM_ALPHA, particle.age);
    particle.alpha = def.a;
}

void UpdateSpeed(const RunningEmitter& emitter, Particle& particle)
{
    const EmitterDef& def = *emitter.def;
    EvaluatePerParticle(def, PARAM_VELOCITY, particle.age);
    particle.speed = def.vel + particle.speedOffset;
}

void Spawn(RunningEmitter& emitter)
{
    const EmitterDef& def = *emitter.def;
    Particle particle;
    // Zeroed as a whole so the info union and every unset field start at zero; the lifetime set
    // next is overwritten once the spread is known.
    std::memset(&particle, 0, sizeof particle);
    particle.kind = def.ptkType;
    particle.lifetime = 10000;
    particle.frame = -1;
    particle.rgb[0] = particle.rgb[1] = particle.rgb[2] = 1.0f;
    particle.alpha = 1.0f;
    particle.angle = RandomUniform(0.0f, kFullTurn);
    const float lifeSpread = RandomUniform(-def.rLife, def.rLife);
    const float speedSpread = RandomUniform(-def.rVel, def.rVel);
    ShapePosition(def, emitter.pos, particle.pos);
    // Types up to 4 use the emitter's direction, already turned by the link; the others use the
    // definition's raw direction. A zero direction gets a random, unnormalised one.
    const float* direction = def.ptkType <= 4 ? emitter.baseDir : def.dir;
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f) {
        for (int c = 0; c < 3; ++c)
            particle.dir[c] = RandomUniform(-1.0f, 1.0f);
    } else {
        std::memcpy(particle.dir, direction, sizeof particle.dir);
    }
    // Truncated separately: ptkLife 2000 with a spread of 300.7 gives 2300 ms.
    particle.lifetime = Truncate(def.ptkLife) + Truncate(lifeSpread);
    // Type 7 is a mesh particle and keeps size 0; FillInfo scales its matrix by the definition
    // alone.
    if (def.ptkType != 7)
        particle.size = RandomUniform(def.minSiz, def.maxSiz);
    UpdateLook(emitter, particle);
    particle.speedOffset = speedSpread;
    UpdateSpeed(emitter, particle);
    if (def.ptkType == 4) {
        ++emitter.spawnCount;
        // A grid below 1 by 1 counts as one cell; no texture count cycles over one texture.
        const std::int32_t grid = GridSide(def);
        std::int32_t cycle = grid == 1 ? def.texture : grid * grid;
        if (cycle < 1)
            cycle = 1;
        // The count is raised before the modulo, so with grid 2 (cycle 4) successive particles get
        // frames 1, 2, 3, 0; with grid 1 and texture 3 they get 1, 2, 0.
        particle.frame = emitter.spawnCount % cycle;
        particle.cell = 1.0f / static_cast<float>(grid);
    }
    emitter.particles.push_back(particle);
}

void UpdateParticle(const RunningEmitter& emitter, Particle& particle)
{
    const EmitterDef& def = *emitter.def;
    const float s = g_frameSeconds;
    // Only a per-particle direction controller resets the direction, and it is turned by the spawn
    // rotation when the set was started at a position.
    if (EvaluatePerParticle(def, PARAM_DIR, particle.age)) {
        if (emitter.hasRotation)
            TransformDirection(def.dir, emitter.rotation, particle.dir);
        else
            std::memcpy(particle.dir, def.dir, sizeof particle.dir);
    }
    UpdateSpeed(emitter, particle);
    // Gravity bends the direction rather than a velocity, so the speed factor below scales it too.
    particle.dir[1] -= s * def.grav;
    for (int c = 0; c < 3; ++c)
        particle.pos[c] += s * particle.speed * particle.dir[c];
    EvaluatePerParticle(def, PARAM_ROTATION, particle.age);
    particle.angle += def.rotationSign * s * def.rot;
    UpdateLook(emitter, particle);
    const std::int32_t step = Truncate(s * 1000.0f);
    // Age is clamped at the lifetime, so EmitterStep's age >= lifetime test drops the particle on
    // the next step; at 16 ms per frame the step is 16.
    particle.age = particle.age + step > particle.lifetime ? particle.lifetime : particle.age + step;
    // Kind 3 stays on the ground plane whatever it moves by.
    if (particle.kind == 3)
        particle.pos[1] = 0.0f;
}

void EmitterStep(RunningEmitter& emitter)
{
    if (emitter.state != 1)
        return;
    const EmitterDef& def = *emitter.def;
    const std::uint32_t now = TickNow();
    const std::int64_t lifetime = Truncate(def.lifetime);
    // The tick difference is taken as a signed 32-bit value, so it stays correct when the tick
    // counter wraps.
    const std::int64_t elapsed = static_cast<std::int32_t>(now - emitter.startTick);
    // A looping emitter past its lifetime restarts: the new start tick and the reset prevPos keep
    // the transform pass from jumping, and lastEmission 0 lets it emit on the next step.
    if (elapsed > lifetime && def.loop == 1) {
        emitter.state = 1;
        emitter.startTick = now;
        std::memcpy(emitter.prevPos, emitter.pos, sizeof emitter.pos);
        emitter.lastEmission = 0;
    } else if (static_cast<std::int64_t>(Truncate(def.freq)) + emitter.lastEmission < now && elapsed < lifetime) {
        emitter.lastEmission = now;
        // A controller may drive Quant past what the file was allowed.
        const std::int32_t wanted = Truncate(def.quant);
        const std::int32_t quant = wanted > kQuantLimit ? kQuantLimit : wanted;
        for (std::int32_t i = 0; i < quant; ++i)
            Spawn(emitter);
    }
    auto& particles = emitter.particles;
    // Dead particles go before the update, so particles spawned this step are moved once in the
    // same frame.
    particles.erase(
        std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles.end());
    for (Particle& particle : particles)
        UpdateParticle(emitter, particle);
    // Right after a restart this is 0, so a looping emitter with a non-negative lifetime never
    // reaches state 2.
    const std::int64_t since = static_cast<std::int32_t>(now - emitter.startTick);
    if (particles.empty() && since > lifetime)
        emitter.state = 2;
}

void FillInfo(const RunningEmitter& emitter, Particle& particle)
{
    const EmitterDef& def = *emitter.def;
    EvaluatePerParticle(def, PARAM_SCALE, particle.age);
    if (particle.kind == 7) {
        ParticleMeshInfo& mesh = particle.mesh;
        mesh.kind = 7;
        mesh.environmentColour = def.colorbyenv != 0 ? 1 : 0;
        // Scale, then the turn about the axis through (1, 1, 1), then the place (row vectors).
        const float k = 0.57735026f;
        const float c = std::cos(particle.angle);
        const float s = std::sin(particle.angle);
        const float t = 1.0f - c;
        const float turn[9] = {t * k * k + c,     t * k * k + s * k, t * k * k - s * k,
                               t * k * k - s * k, t * k * k + c,     t * k * k + s * k,
                               t * k * k + s * k, t * k * k - s * k, t * k * k + c};
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col)
                mesh.matrix[r * 4 + col] = def.scale * turn[r * 3 + col];
            mesh.matrix[r * 4 + 3] = 0.0f;
            mesh.matrix[12 + r] = particle.pos[r];
        }
        mesh.matrix[15] = 1.0f;
        // Mesh particles pass the definition's mesh handle where billboards pass a texture.
        mesh.animIndex = static_cast<std::uint32_t>(def.meshHandle);
        return;
    }
    ParticleInfo& info = particle.info;
    info.kind = static_cast<std::uint32_t>(particle.kind);
    info.environmentColour = def.colorbyenv != 0 ? 1 : 0;
    std::memcpy(info.position, particle.pos, sizeof info.position);
    // Half the drawn size: scale 2 and size 10 give 5 times 2, that is 10.
    info.halfSize = def.scale * particle.size * 0.5f;
    std::int32_t textureIndex = def.texture;
    if (particle.kind == 4) {
        const std::int32_t grid = GridSide(def);
        // A one-cell grid uses the whole image and cycles through separate textures by frame.
        if (grid == 1) {
            textureIndex = particle.frame;
            info.rect[0] = 0.0f;
            info.rect[1] = 1.0f;
            info.rect[2] = 0.0f;
            info.rect[3] = 1.0f;
        } else {
            const float cell = particle.cell;
            // Rows count from the top while V counts from the bottom: grid 4, frame 6 gives column
            // 2 and row 1, so U and V both run from 0.5 to 0.75.
            const std::int32_t column = particle.frame % grid;
            const std::int32_t row = particle.frame / grid;
            info.rect[0] = static_cast<float>(column) * cell;
            info.rect[1] = static_cast<float>(column + 1) * cell;
            info.rect[2] = static_cast<float>(grid - row) * cell - cell;
            info.rect[3] = static_cast<float>(grid - row) * cell;
        }
    }
    if (particle.kind == 2 || particle.kind == 5 || particle.kind == 6)
        std::memcpy(info.vector, particle.dir, sizeof info.vector);
    // The angle's bits are copied into value as they are, whatever that field's type is.
    std::memcpy(&info.value, &particle.angle, sizeof info.value);
    info.textureIndex = static_cast<std::uint32_t>(def.TextureHandle(textureIndex));
    info.alphaTest = def.alphatest != 0 ? 1 : 0;
    // Packed as alpha, red, green, blue from the high byte down.
    info.colour = LowByte(particle.alpha) << 24 | LowByte(particle.rgb[0]) << 16 | LowByte(particle.rgb[1]) << 8 |
                  LowByte(particle.rgb[2]);
    info.sourceBlend = SourceBlend(def.srcblend);
    info.destinationBlend = DestinationBlend(def.destblend);
}

bool Finished(const RunningInstance& instance)
{
    // An instance without links counts as finished and is removed on its first frame.
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        for (const RunningEmitter& emitter : instance.links.At(l)->group->emitters) {
            if (emitter.state != 2)
                return false;
        }
    }
    return true;
}

void RemoveRunning(std::int32_t index)
{
    // Detached so the list does not free the instance itself; EndInstance releases its pins and
    // deletes it, and the age and placement at the same index go with it.
    RunningInstance* instance = g_running.instances->Detach(index);
    EndInstance(instance);
    g_running.ages->RemoveAt(index);
    g_running.placements->RemoveAt(index);
}

void StepInstance(RunningInstance& instance, std::int32_t age, const Placement& placement, std::int32_t ms)
{
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        Link& link = *instance.links.At(l);
        // A link is not looked at until its own delay has passed; each emitter then also waits for
        // its own delay on top of it.
        if (link.delay > age)
            continue;
        for (RunningEmitter& emitter : link.group->emitters) {
            // The sum is widened so two large delays cannot overflow.
            if (emitter.state == 0 && static_cast<std::int64_t>(link.delay) + emitter.delay <= age) {
                emitter.state = 1;
                emitter.startTick = TickNow();
                std::memcpy(emitter.prevPos, emitter.pos, sizeof emitter.pos);
            }
        }
    }
    for (std::int32_t l = 0; l < instance.links.Count(); ++l)
        std::memcpy(instance.links.At(l)->pos, placement.pos, sizeof placement.pos);
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        Link& link = *instance.links.At(l);
        for (RunningEmitter& emitter : link.group->emitters) {
            if (emitter.state == 0)
                continue;
            EmitterDef& def = *emitter.def;
            // The curve time is the link-relative age in tenths of a second; a looping definition
            // wraps it over its lifetime: t 2500 and lifetime 1000 give 5.
            std::int32_t t = age - link.delay;
            if (t < 0)
                t = 0;
            std::int32_t curveTime = t / 100;
            if (def.loop) {
                const std::int32_t lifetime = Truncate(def.lifetime);
                curveTime = t < 1 || lifetime <= 0 ? 0 : (t % lifetime) / 100;
            }
            def.Evaluate(static_cast<float>(curveTime));
            // The emitter's direction restarts from the freshly evaluated definition each frame
            // before the link turns it.
            std::memcpy(emitter.baseDir, def.dir, sizeof emitter.baseDir);
        }
    }
    // Placing comes after evaluation so pins, the weapon and the placement act on this frame's
    // directions.
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        Link& link = *instance.links.At(l);
        if (link.pinned) {
            FetchPinTransform(link);
            ApplyMatrix(link);
            continue;
        }
        for (RunningEmitter& emitter : link.group->emitters) {
            if (emitter.def->perEmitter[PARAM_DIR] == 1)
                TransformDirection(emitter.baseDir, link.matrix, emitter.baseDir);
        }
        // Positions are only rebuilt when the placement moves; lastPlacement starts at zero, so a
        // placement at the origin leaves them untouched.
        if (link.pos[0] != link.lastPlacement[0] || link.pos[1] != link.lastPlacement[1] ||
            link.pos[2] != link.lastPlacement[2]) {
            for (RunningEmitter& emitter : link.group->emitters) {
                for (int c = 0; c < 3; ++c)
                    emitter.pos[c] = link.pos[c] + emitter.offset[c];
            }
            std::memcpy(link.lastPlacement, link.pos, sizeof link.pos);
        }
        // A weapon-following link takes its positions from the weapon matrix, replacing the
        // offsets set above.
        if (link.followsWeapon)
            ApplyMatrix(link);
    }
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        for (RunningEmitter& emitter : instance.links.At(l)->group->emitters)
            EmitterStep(emitter);
    }
    // With transform 1 the particles are carried by the emitter's move since the last step: a move
    // from (0, 0, 0) to (1, 0, 2) adds (1, 0, 2) to each of them.
    for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
        for (RunningEmitter& emitter : instance.links.At(l)->group->emitters) {
            if (emitter.def->transform != 1)
                continue;
            float moved[3];
            for (int c = 0; c < 3; ++c)
                moved[c] = emitter.pos[c] - emitter.prevPos[c];
            for (Particle& particle : emitter.particles) {
                for (int c = 0; c < 3; ++c)
                    particle.pos[c] += moved[c];
            }
            std::memcpy(emitter.prevPos, emitter.pos, sizeof emitter.pos);
        }
    }
    if (g_runtime.addParticleInfo) {
        for (std::int32_t l = 0; l < instance.links.Count(); ++l) {
            for (RunningEmitter& emitter : instance.links.At(l)->group->emitters) {
                for (Particle& particle : emitter.particles) {
                    // The info is written into the particle's own union and handed over by
                    // pointer.
                    FillInfo(emitter, particle);
                    g_runtime.addParticleInfo(&particle.info);
                }
            }
        }
    }
    (void)ms;
}
}  // namespace

void EndInstance(RunningInstance* instance)
{
    if (!instance)
        return;
    for (std::int32_t l = 0; l < instance->links.Count(); ++l) {
        Link& link = *instance->links.At(l);
        // Pins are released while the links still exist, then marked -1 so nothing fetches them
        // again.
        if (link.pin != -1 && g_runtime.unregisterPin)
            g_runtime.unregisterPin(link.pin);
        link.pin = -1;
    }
    delete instance;
}

void RunningCreate()
{
    // Ends anything already running, so calling it twice starts from empty lists.
    RunningDelete();
    g_running.instances = new OwnedPtrList<RunningInstance>(100);
    g_running.ages = new OwnedPtrList<std::int32_t>(100);
    g_running.placements = new OwnedPtrList<Placement>(100);
}

void RunningDelete()
{
    // Each instance is ended first and then detached, so deleting the list below does not delete
    // it a second time.
    if (g_running.instances) {
        for (std::int32_t i = 0; i < g_running.instances->Count(); ++i)
            EndInstance(g_running.instances->At(i));
        // The instances are gone: the list must not delete them again.
        while (g_running.instances->Count() > 0)
            g_running.instances->Detach(g_running.instances->Count() - 1);
    }
    delete g_running.instances;
    delete g_running.ages;
    delete g_running.placements;
    // The lists become null, and StartSet, FrameStep and the others then do nothing.
    g_running = {};
}

std::int32_t StartSet(const char* name, StartKind kind, void* object, const float position[3], const float direction[3])
{
    // -1 when the lists are not set up or the set is unknown; 0 when an object start has no
    // object.
    if (!g_running.instances)
        return -1;
    if (kind == StartKind::Object && !object)
        return 0;
    const ParticleSet* set = FindParticleSet(name);
    if (!set)
        return -1;
    RunningInstance* instance = InstantiateSet(*set);
    instance->set = set;
    Placement* placement = new Placement{{0.0f, 0.0f, 0.0f}};
    for (std::int32_t l = 0; l < instance->links.Count(); ++l) {
        Link& link = *instance->links.At(l);
        switch (kind) {
            case StartKind::Object:
                // Pinned links follow a node of the object; the first transform is fetched at once
                // so the first frame is already in place.
                if (link.pinned && g_runtime.registerPinObject) {
                    link.pin = g_runtime.registerPinObject(object, link.node.c_str());
                    FetchPinTransform(link);
                }
                break;
            case StartKind::Position: {
                // Position starts turn every link toward the direction, and the emitters keep the
                // rotation for their per-particle direction controllers.
                SpawnRotation(direction[0], direction[1], direction[2], link.matrix);
                for (RunningEmitter& emitter : link.group->emitters) {
                    emitter.hasRotation = true;
                    std::memcpy(emitter.rotation, link.matrix, sizeof emitter.rotation);
                }
                break;
            }
            case StartKind::Weapon:
                // Weapon starts move every link with the weapon; pinned ones also follow a weapon
                // node.
                link.followsWeapon = true;
                if (link.pinned) {
                    if (g_runtime.conPrint)
                        g_runtime.conPrint(4, "%s", "fsdfa\n");
                    if (g_runtime.registerPinWeapon)
                        link.pin = g_runtime.registerPinWeapon(link.node.c_str());
                    FetchPinTransform(link);
                }
                break;
        }
    }
    if (kind == StartKind::Object)
        instance->object = object;
    if (kind == StartKind::Position)
        std::memcpy(placement->pos, position, sizeof placement->pos);
    // An instance the full list cannot hold releases its pins and goes at once.
    if (g_running.instances->Append(instance) < 0) {
        EndInstance(instance);
        delete placement;
        return -1;
    }
    std::int32_t* age = new std::int32_t(0);
    if (g_running.ages->Append(age) < 0)
        delete age;
    // The returned index is the placement's position in the lists, the same as the instance's when
    // all three appends succeed.
    const std::int32_t index = g_running.placements->Append(placement);
    if (index < 0)
        delete placement;
    return index;
}

std::int32_t SpawnedSetRunning(const char* name, const float position[3])
{
    const ParticleSet* set = g_running.instances ? FindParticleSet(name) : nullptr;
    if (!set)
        return -1;
    for (std::int32_t i = 0; i < g_running.instances->Count(); ++i) {
        const RunningInstance& instance = *g_running.instances->At(i);
        const Placement* placement = g_running.placements->At(i);
        // Only object-free instances of the same set at exactly the same position count; positions
        // are compared as floats with no tolerance.
        if (instance.set == set && !instance.object && placement && placement->pos[0] == position[0] &&
            placement->pos[1] == position[1] && placement->pos[2] == position[2])
            return 1;
    }
    return 0;
}

void StopAll()
{
    if (!g_running.instances)
        return;
    // Removes from the end so the indices still to visit stay valid.
    for (std::int32_t i = g_running.instances->Count() - 1; i >= 0; --i)
        RemoveRunning(i);
}

void FrameStep(std::int32_t ms)
{
    if (!g_running.instances)
        return;
    // Kept for the whole step, since UpdateParticle reads the frame time from it instead of taking
    // it as a parameter.
    g_frameSeconds = static_cast<float>(ms) * 0.001f;
    const Placement zero = {{0.0f, 0.0f, 0.0f}};
    for (std::int32_t i = 0; i < g_running.instances->Count(); ++i) {
        std::int32_t* age = g_running.ages->At(i);
        const Placement* placement = g_running.placements->At(i);
        // A missing age or placement steps as age 0 at the origin; the age advances only
        // afterwards, so the first step sees 0.
        StepInstance(*g_running.instances->At(i), age ? *age : 0, placement ? *placement : zero, ms);
        if (age)
            *age += ms;
    }
    // Finished instances are removed after every instance has stepped, going from the end so
    // removal does not shift unvisited indices.
    for (std::int32_t i = g_running.instances->Count() - 1; i >= 0; --i) {
        if (Finished(*g_running.instances->At(i)))
            RemoveRunning(i);
    }
}

}  // namespace ptk
