#include "game/accounts/account_file.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/files/byte_io.h"
#include "core/console/console.h"
#include "core/console/console_var.h"
#include "core/strings/finite_number.h"
#include "core/log.h"
#include "core/files/uff_file.h"
#include "actors/actor.h"
#include "game/accounts/account_cvars.h"
#include "game/accounts/accounts.h"
#include "game/accounts/campaign_chronology.h"
#include "game/accounts/current_account.h"
#include "game/accounts/player_account.h"
#include "game/mission/objectives.h"
#include "platform/file_system.h"

namespace {

constexpr u32_t kStoredModes = 3;
constexpr u32_t kMaxMissionsPerMode = 255;
// The block after the options that holds each savegame's objectives: a reader of the older form,
// which ends with the options, finds it by this mark. A file without savegames that keep
// objectives is written in the older form, byte for byte.
constexpr u8_t kObjectivesTag[4] = {'O', 'B', 'J', 'S'};
// The block after that (or after the options) that holds the stance of each actor of each savegame,
// which the objects' records leave out: a file whose savegames hold no actor but standing ones is
// written without it, and one written without it loads every actor standing.
constexpr u8_t kStancesTag[4] = {'P', 'O', 'S', 'E'};

class VectorWriter : public LittleEndianWrites<VectorWriter> {
public:
    explicit VectorWriter(std::vector<u8_t>& bytes) : out(bytes) {}
    bool WriteBytes(const void* data, size_t count)
    {
        const auto* p = static_cast<const u8_t*>(data);
        out.insert(out.end(), p, p + count);
        return true;
    }
    void Text(const EngineString& text)
    {
        const u32_t n = text.Length() < ACCOUNT_TEXT_MAX ? text.Length() : ACCOUNT_TEXT_MAX;
        WriteU32(n);
        WriteBytes(text.Text(), n);
    }
    // A count that includes the terminating zero, then the text and the zero.
    void ZeroText(const char* field, size_t capacity)
    {
        const size_t length = strnlen(field, capacity - 1);
        WriteU32(static_cast<u32_t>(length + 1));
        WriteBytes(field, length);
        WriteU8(0);
    }
    void Floats(const float* values)
    {
        for (int i = 0; i < 3; ++i)
            WriteF32(values[i]);
    }

private:
    std::vector<u8_t>& out;
};

// Reads with every count checked against the bytes left.
class RecordReader {
public:
    RecordReader(const u8_t* data, u32_t size) : in(data, size) {}
    bool Ok() const { return ok && in.Ok(); }
    bool AtEnd() const { return in.Remaining() == 0; }
    size_t Position() const { return in.Position(); }
    // Whether the bytes that follow are the tag; nothing is read.
    bool NextIs(const u8_t (&tag)[4]) const
    {
        return Ok() && in.Remaining() >= sizeof tag && std::memcmp(in.Cursor(), tag, sizeof tag) == 0;
    }
    // A field whose bytes are all there but whose value cannot be taken (a savegame's damage): the
    // reader goes on past it, and the savegame holding it is refused on its own.
    void Damage() { damaged = true; }
    bool TakeDamage()
    {
        const bool was = damaged;
        damaged = false;
        return was;
    }
    u32_t U32()
    {
        u32_t value = 0;
        ok = in.ReadU32(value) && ok;
        return value;
    }
    u8_t U8()
    {
        u8_t value = 0;
        ok = in.ReadU8(value) && ok;
        return value;
    }
    // A count of items each at least `itemBytes` long: refused when they cannot all be there.
    u32_t Count(u32_t itemBytes)
    {
        const u32_t n = U32();
        if (itemBytes && n > in.Remaining() / itemBytes)
            ok = false;
        return ok ? n : 0;
    }
    EngineString Text()
    {
        const u32_t n = U32();
        if (n > ACCOUNT_TEXT_MAX || !in.Need(n)) {
            ok = false;
            return EngineString();
        }
        char buffer[ACCOUNT_TEXT_MAX + 1] = {};
        in.ReadBytes(buffer, n);
        return EngineString(buffer);  // up to the first zero byte
    }
    // A savegame's text: one longer than its field is passed over whole and marks the damage.
    EngineString SavedText()
    {
        const u32_t n = U32();
        if (!in.Need(n)) {
            ok = false;
            return EngineString();
        }
        if (n > ACCOUNT_TEXT_MAX) {
            in.Skip(n);
            Damage();
            return EngineString();
        }
        char buffer[ACCOUNT_TEXT_MAX + 1] = {};
        in.ReadBytes(buffer, n);
        return EngineString(buffer);
    }
    void ZeroText(char* field, size_t capacity)
    {
        const u32_t n = U32();
        if (!in.Need(n)) {
            ok = false;
            return;
        }
        if (n == 0 || n > capacity) {
            in.Skip(n);
            Damage();
            return;
        }
        in.ReadBytes(field, n);
        field[n - 1] = '\0';
    }
    void Skip(u32_t count) { ok = in.Skip(count) && ok; }
    void Floats(float* values)
    {
        for (int i = 0; i < 3; ++i)
            ok = in.ReadF32(values[i]) && ok;
    }
    void Bytes(void* out, u32_t count) { ok = in.ReadBytes(out, count) && ok; }
    bool Fail()
    {
        ok = false;
        return false;
    }
    float F32()
    {
        float value = 0.0f;
        ok = in.ReadF32(value) && ok;
        return value;
    }
    u16_t U16()
    {
        u16_t value = 0;
        ok = in.ReadU16(value) && ok;
        return value;
    }

private:
    ByteReader in;
    bool ok = true;
    bool damaged = false;
};

// Where the account file's fields stand in a record's kind area (the objects' own saved layouts).
constexpr u32_t kWeaponHolderAt = 0;
constexpr u32_t kWeaponNameAt = 16;
constexpr u32_t kWeaponNameSize = 16;
constexpr u32_t kWeaponFirstByteAt = 32;
constexpr u32_t kWeaponSecondByteAt = 33;
constexpr u32_t kWeaponCountAt = 34;
constexpr u32_t kWeaponValuesAt = 36;
constexpr u32_t kProjectileOriginAt = 4;
constexpr u32_t kProjectileDirectionAt = 16;
constexpr u32_t kProjectileNameAt = 28;
constexpr u32_t kProjectileNameSize = 32;
constexpr u32_t kProjectileSecondWordAt = 60;
static_assert(kWeaponValuesAt + 2 * SAVEGAME_WEAPON_VALUES_MAX <= SAVED_OBJECT_KIND_AREA_SIZE);

u32_t GetU32(const u8_t* at)
{
    return u32_t(at[0]) | u32_t(at[1]) << 8 | u32_t(at[2]) << 16 | u32_t(at[3]) << 24;
}

void PutU32(u8_t* at, u32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<u8_t>(value >> (8 * i));
}

float GetF32(const u8_t* at)
{
    const u32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutF32(u8_t* at, float value)
{
    u32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(at, bits);
}

void WriteVector(VectorWriter& out, const Vector3& v)
{
    out.WriteF32(v.x);
    out.WriteF32(v.y);
    out.WriteF32(v.z);
}

// Saved positions and angles: a value no map holds marks the savegame damaged.
void ReadSavedFloats(RecordReader& in, float* values)
{
    in.Floats(values);
    if (!AllWithinSavedRange(values, 3))
        in.Damage();
}

void ReadVector(RecordReader& in, Vector3& v)
{
    float values[3] = {};
    ReadSavedFloats(in, values);
    v = {values[0], values[1], values[2]};
}

void WriteAreaVector(VectorWriter& out, const u8_t* at)
{
    for (int i = 0; i < 3; ++i)
        out.WriteF32(GetF32(at + 4 * i));
}

void ReadAreaVector(RecordReader& in, u8_t* at)
{
    float values[3] = {};
    ReadSavedFloats(in, values);
    for (int i = 0; i < 3; ++i)
        PutF32(at + 4 * i, values[i]);
}

void WriteObject(VectorWriter& out, const SavedObjectState& record)
{
    const u8_t* area = record.kindArea;
    out.Text(record.name);
    out.WriteU32(record.kind);
    WriteVector(out, record.position);
    WriteVector(out, record.rotation);
    if (record.kind == 2) {
        out.WriteU32(GetU32(area));
        out.WriteU32(GetU32(area + 4));
    } else if (record.kind == 4) {
        // The reader refuses more values than the area holds: never write a file it would refuse.
        const u32_t n =
            area[kWeaponCountAt] < SAVEGAME_WEAPON_VALUES_MAX ? area[kWeaponCountAt] : SAVEGAME_WEAPON_VALUES_MAX;
        out.WriteU8(area[kWeaponSecondByteAt]);
        out.WriteU8(area[kWeaponFirstByteAt]);
        out.WriteU8(static_cast<u8_t>(n));
        for (u32_t i = 0; i < n; ++i)
            out.WriteU16(static_cast<u16_t>(area[kWeaponValuesAt + 2 * i] | area[kWeaponValuesAt + 2 * i + 1] << 8));
        out.ZeroText(reinterpret_cast<const char*>(area + kWeaponHolderAt), kWeaponNameSize);
        out.ZeroText(reinterpret_cast<const char*>(area + kWeaponNameAt), kWeaponNameSize);
    } else if (record.kind == 11) {
        out.ZeroText(reinterpret_cast<const char*>(area + kProjectileNameAt), kProjectileNameSize);
        WriteAreaVector(out, area + kProjectileOriginAt);
        WriteAreaVector(out, area + kProjectileDirectionAt);
        out.WriteU32(GetU32(area));
        out.WriteU32(GetU32(area + kProjectileSecondWordAt));
    }
}

bool ReadObject(RecordReader& in, SavedObjectState& record)
{
    u8_t* area = record.kindArea;
    record.name = in.SavedText();
    record.kind = in.U32();
    ReadVector(in, record.position);
    ReadVector(in, record.rotation);
    if (record.kind == 2) {
        PutU32(area, in.U32());
        PutU32(area + 4, in.U32());
    } else if (record.kind == 4) {
        area[kWeaponSecondByteAt] = in.U8();
        area[kWeaponFirstByteAt] = in.U8();
        u8_t n = in.U8();
        // More values than the area holds would run past it: they are passed over.
        if (n > SAVEGAME_WEAPON_VALUES_MAX) {
            in.Skip(2u * n);
            in.Damage();
            n = 0;
        }
        area[kWeaponCountAt] = n;
        for (u8_t i = 0; i < n && in.Ok(); ++i) {
            const u16_t value = in.U16();
            area[kWeaponValuesAt + 2 * i] = static_cast<u8_t>(value);
            area[kWeaponValuesAt + 2 * i + 1] = static_cast<u8_t>(value >> 8);
        }
        in.ZeroText(reinterpret_cast<char*>(area + kWeaponHolderAt), kWeaponNameSize);
        in.ZeroText(reinterpret_cast<char*>(area + kWeaponNameAt), kWeaponNameSize);
    } else if (record.kind == 11) {
        in.ZeroText(reinterpret_cast<char*>(area + kProjectileNameAt), kProjectileNameSize);
        ReadAreaVector(in, area + kProjectileOriginAt);
        ReadAreaVector(in, area + kProjectileDirectionAt);
        PutU32(area, in.U32());
        PutU32(area + kProjectileSecondWordAt, in.U32());
    }
    return in.Ok();
}

// A mission's savegames in the order the record holds them: each refused one at its place among the
// others, those whose place is past the last savegame after it.
template <typename Visit, typename VisitRefused>
void ForEachSavegameOf(const MissionSavegames& mission, Visit visit, VisitRefused visitRefused)
{
    size_t next = 0;
    for (size_t i = 0; i < mission.savegames.size(); ++i) {
        for (; next < mission.refused.size() && mission.refused[next].place <= i; ++next)
            visitRefused(mission.refused[next]);
        visit(mission.savegames[i]);
    }
    for (; next < mission.refused.size(); ++next)
        visitRefused(mission.refused[next]);
}

// The savegames as the record holds them: per mode its first 255 missions, each with its savegames.
template <typename Visit, typename VisitRefused>
void ForEachStoredSavegame(const PlayerAccount& account, Visit visit, VisitRefused visitRefused)
{
    for (const AccountModeProgress& mode : account.modes) {
        const size_t count = mode.savegames.size() < kMaxMissionsPerMode ? mode.savegames.size() : kMaxMissionsPerMode;
        for (size_t i = 0; i < count; ++i)
            ForEachSavegameOf(mode.savegames[i], visit, visitRefused);
    }
}

void WriteKept(VectorWriter& out, const std::vector<u8_t>& bytes)
{
    if (!bytes.empty())
        out.WriteBytes(bytes.data(), bytes.size());
}

// The tag, the number of savegames the record holds, then for each in the record's order: a byte
// telling whether it keeps objectives and, when it does, their count and one byte a state.
// A refused savegame's entry is written back as it was read (a kept byte 0 when the record it came
// from had no block).
void WriteObjectivesBlock(VectorWriter& out, const PlayerAccount& account)
{
    u32_t savegames = 0;
    bool kept = false;
    ForEachStoredSavegame(
        account,
        [&](const Savegame& savegame) {
            ++savegames;
            kept = kept || savegame.objectivesKept;
        },
        [&](const RefusedSavegame& refused) {
            ++savegames;
            kept = kept || (!refused.objectives.empty() && refused.objectives[0] != 0);
        });
    if (!kept)
        return;
    out.WriteBytes(kObjectivesTag, sizeof kObjectivesTag);
    out.WriteU32(savegames);
    ForEachStoredSavegame(
        account,
        [&](const Savegame& savegame) {
            out.WriteU8(savegame.objectivesKept ? 1 : 0);
            if (!savegame.objectivesKept)
                return;
            const size_t count = savegame.objectives.size() < static_cast<size_t>(OBJECTIVE_NUMBERS)
                                     ? savegame.objectives.size()
                                     : static_cast<size_t>(OBJECTIVE_NUMBERS);
            out.WriteU8(static_cast<u8_t>(count));
            for (size_t n = 0; n < count; ++n)
                out.WriteU8(savegame.objectives[n] ? 1 : 0);
        },
        [&](const RefusedSavegame& refused) {
            if (refused.objectives.empty())
                out.WriteU8(0);
            else
                WriteKept(out, refused.objectives);
        });
}

// An actor record's stance as the stance block stores it: a code beyond the three stances (an area
// no actor filled) is stored as standing, which is what a load makes of it.
u8_t SavedStance(const SavedObjectState& record)
{
    const s32_t pose = static_cast<s32_t>(GetU32(record.kindArea + ACTOR_STATE_POSE));
    return pose >= ACTOR_POSE_STAND && pose <= ACTOR_POSE_PRONE ? static_cast<u8_t>(pose) : 0;
}

u32_t ActorRecords(const Savegame& savegame)
{
    u32_t actors = 0;
    for (const SavedObjectState& record : savegame.records)
        actors += record.kind == OBJECT_TYPE_ACTOR ? 1 : 0;
    return actors;
}

// The tag, the number of savegames the record holds, then for each in the record's order: the number
// of its actor records and one byte a stance, in the order of those records. A refused savegame's
// entry is written back as it was read (its actors standing when the record it came from had no block).
void WriteStancesBlock(VectorWriter& out, const PlayerAccount& account)
{
    u32_t savegames = 0;
    bool kept = false;
    ForEachStoredSavegame(
        account,
        [&](const Savegame& savegame) {
            ++savegames;
            for (const SavedObjectState& record : savegame.records)
                kept = kept || (record.kind == OBJECT_TYPE_ACTOR && SavedStance(record) != 0);
        },
        [&](const RefusedSavegame& refused) {
            ++savegames;
            // After the actor count, the stances.
            for (size_t i = 4; i < refused.stances.size(); ++i)
                kept = kept || refused.stances[i] != 0;
        });
    if (!kept)
        return;
    out.WriteBytes(kStancesTag, sizeof kStancesTag);
    out.WriteU32(savegames);
    ForEachStoredSavegame(
        account,
        [&](const Savegame& savegame) {
            out.WriteU32(ActorRecords(savegame));
            for (const SavedObjectState& record : savegame.records) {
                if (record.kind == OBJECT_TYPE_ACTOR)
                    out.WriteU8(SavedStance(record));
            }
        },
        [&](const RefusedSavegame& refused) {
            if (!refused.stances.empty()) {
                WriteKept(out, refused.stances);
                return;
            }
            out.WriteU32(refused.actors);
            for (u32_t i = 0; i < refused.actors; ++i)
                out.WriteU8(0);
        });
}

// A savegame read from the record, added to its mission once the whole record has been read.
struct ReadSavegame {
    s32_t mode = 0;
    size_t entry = 0;      // its mission's place in the mode's list
    EngineString mission;  // as the file names it
    u32_t number = 0;      // its place in its mission entry of the file, from 1
    Savegame savegame;
    bool refused = false;
    // Where its bytes stand in the record, kept as they are when it is refused; a block the record
    // does not have leaves its span empty.
    size_t recordAt = 0, recordEnd = 0;
    size_t objectivesAt = 0, objectivesEnd = 0;
    size_t stancesAt = 0, stancesEnd = 0;
};

// The objectives block after the options, when there is one; the reader fails when its bytes do
// not fit the savegames read. A savegame whose objectives are not states is refused alone.
void ReadObjectivesBlock(RecordReader& in, std::vector<ReadSavegame>& savegames)
{
    if (!in.NextIs(kObjectivesTag))
        return;
    in.Skip(sizeof kObjectivesTag);
    if (in.U32() != savegames.size()) {
        in.Fail();
        return;
    }
    for (ReadSavegame& read : savegames) {
        read.objectivesAt = in.Position();
        const u8_t kept = in.U8();
        if (kept == 0) {
            read.objectivesEnd = in.Position();
            continue;
        }
        const u8_t count = in.U8();
        std::vector<u8_t> states(count);
        if (count)
            in.Bytes(states.data(), count);
        if (!in.Ok())
            return;
        read.objectivesEnd = in.Position();
        bool whole = kept == 1 && count <= OBJECTIVE_NUMBERS;
        for (u8_t state : states)
            whole = whole && state <= 1;
        if (!whole) {
            read.refused = true;
            continue;
        }
        read.savegame.objectives = std::move(states);
        read.savegame.objectivesKept = true;
    }
}

// The stance block, when there is one, into the actors' areas; the reader fails when its counts do
// not fit the savegames read. A stance that is none loads its actor standing, as a record without
// the block does: the rest of the savegame is sound, and the write puts standing in its place.
void ReadStancesBlock(RecordReader& in, std::vector<ReadSavegame>& savegames)
{
    if (!in.NextIs(kStancesTag))
        return;
    in.Skip(sizeof kStancesTag);
    if (in.U32() != savegames.size()) {
        in.Fail();
        return;
    }
    for (ReadSavegame& read : savegames) {
        read.stancesAt = in.Position();
        if (in.U32() != ActorRecords(read.savegame)) {
            in.Fail();
            return;
        }
        for (SavedObjectState& record : read.savegame.records) {
            if (record.kind != OBJECT_TYPE_ACTOR)
                continue;
            const u8_t stance = in.U8();
            PutU32(record.kindArea + ACTOR_STATE_POSE, stance <= ACTOR_POSE_PRONE ? stance : u32_t{ACTOR_POSE_STAND});
        }
        if (!in.Ok())
            return;
        read.stancesEnd = in.Position();
    }
}

// Sets the single-player mode for a scope and puts the old one back.
struct ModeScope {
    s32_t saved = SinglePlayerMode();
    ~ModeScope() { SetSinglePlayerMode(saved); }
};

}  // namespace

std::string AccountFilePath(const char* name)
{
    return std::string("accounts\\") + (name ? name : "") + ".acc";
}

std::string AccountFileOf(const PlayerAccount& account)
{
    return account.fileName.IsEmpty() ? AccountFilePath(account.name.Text()) : std::string(account.fileName.Text());
}

void AccountWriteRecord(PlayerAccount& account, std::vector<u8_t>& bytes)
{
    VectorWriter out(bytes);
    out.Text(account.name);
    out.Text(account.playerName);
    out.Text(account.password);
    out.Text(account.language);
    out.WriteU32(kStoredModes);
    for (const AccountModeProgress& mode : account.modes) {
        out.WriteU32(static_cast<u32_t>(mode.completedCampaigns.size()));
        for (const EngineString& campaign : mode.completedCampaigns)
            out.Text(campaign);
        out.WriteU32(static_cast<u32_t>(mode.completedMissions.size()));
        for (const EngineString& mission : mode.completedMissions)
            out.Text(mission);
    }
    out.WriteBytes(account.keyBindings, ACCOUNT_BINDING_COUNT);
    for (const EngineString& message : account.globalMessages)
        out.Text(message);
    for (const EngineString& message : account.teamMessages)
        out.Text(message);
    out.Text(account.leaderMessage);
    out.Text(account.picture);
    out.WriteU32(static_cast<u32_t>(account.gameModLists.size()));
    for (const GameModStringList& list : account.gameModLists) {
        out.Text(list.gameMod);
        out.WriteU32(static_cast<u32_t>(list.strings.size()));
        for (const EngineString& text : list.strings)
            out.Text(text);
    }
    ModeScope mode;
    for (s32_t m = 0; m < ACCOUNT_MODE_SLOTS; ++m) {
        SetSinglePlayerMode(m);
        const std::vector<MissionSavegames>& missions = account.modes[m].savegames;
        // The count is one byte: a mode keeps its first 255 missions in the file.
        const u32_t count =
            missions.size() < kMaxMissionsPerMode ? static_cast<u32_t>(missions.size()) : kMaxMissionsPerMode;
        out.WriteU8(static_cast<u8_t>(count));
        for (u32_t i = 0; i < count; ++i) {
            out.Text(missions[i].mission);
            out.WriteU32(static_cast<u32_t>(missions[i].savegames.size() + missions[i].refused.size()));
            ForEachSavegameOf(
                missions[i],
                [&](const Savegame& savegame) {
                    out.Floats(savegame.viewPosition);
                    out.WriteF32(savegame.viewYaw);
                    out.WriteF32(savegame.viewPitch);
                    out.WriteU32(static_cast<u32_t>(savegame.records.size()));
                    for (const SavedObjectState& record : savegame.records)
                        WriteObject(out, record);
                },
                [&](const RefusedSavegame& refused) { WriteKept(out, refused.record); });
        }
    }
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        out.Text(account.optionNames[i]);
        out.Text(account.optionValues[i]);
    }
    WriteObjectivesBlock(out, account);
    WriteStancesBlock(out, account);
}

bool AccountReadRecord(PlayerAccount& account, const u8_t* data, u32_t size)
{
    RecordReader in(data, size);
    account.name = in.Text();
    account.playerName = in.Text();
    account.password = in.Text();
    account.language = in.Text();
    const u32_t modeCount = in.U32();
    if (!in.Ok() || modeCount > kStoredModes)
        return false;
    ModeScope mode;
    for (u32_t m = 0; m < modeCount && in.Ok(); ++m) {
        SetSinglePlayerMode(static_cast<s32_t>(m));
        for (u32_t n = in.Count(4), i = 0; i < n && in.Ok(); ++i)
            account.AddCompletedCampaign(in.Text().Text());
        for (u32_t n = in.Count(4), i = 0; i < n && in.Ok(); ++i)
            account.AddCompletedMission(in.Text().Text());
    }
    in.Bytes(account.keyBindings, ACCOUNT_BINDING_COUNT);
    for (EngineString& message : account.globalMessages)
        message = in.Text();
    for (EngineString& message : account.teamMessages)
        message = in.Text();
    account.leaderMessage = in.Text();
    account.picture = in.Text();
    for (u32_t lists = in.Count(8), i = 0; i < lists && in.Ok(); ++i) {
        GameModStringList list;
        list.gameMod = in.Text();
        for (u32_t n = in.Count(4), j = 0; j < n && in.Ok(); ++j)
            list.strings.push_back(in.Text());
        account.gameModLists.push_back(std::move(list));
    }
    // The savegames wait for the objectives block after the options before they join their missions.
    std::vector<ReadSavegame> savegames;
    for (u32_t m = 0; m < modeCount && in.Ok(); ++m) {
        SetSinglePlayerMode(static_cast<s32_t>(m));
        const u8_t missions = in.U8();
        for (u8_t i = 0; i < missions && in.Ok(); ++i) {
            const EngineString name = in.Text();
            const MissionSavegames& entry = account.GetMissionSavegames(name.Text());
            const size_t entryAt = static_cast<size_t>(&entry - account.CurrentMode().savegames.data());
            // A savegame has at least its five header words and its object count.
            for (u32_t n = in.Count(24), s = 0; s < n && in.Ok(); ++s) {
                savegames.emplace_back();
                ReadSavegame& read = savegames.back();
                read.mode = static_cast<s32_t>(m);
                read.entry = entryAt;
                read.mission = name;
                read.number = s + 1;
                Savegame& savegame = read.savegame;
                in.TakeDamage();
                read.recordAt = in.Position();
                ReadSavedFloats(in, savegame.viewPosition);
                float angles[2] = {in.F32(), in.F32()};
                if (!AllWithinSavedRange(angles, 2))
                    in.Damage();
                savegame.viewYaw = angles[0];
                savegame.viewPitch = angles[1];
                // An object has at least its name count, kind and two vectors.
                const u32_t objects = in.Count(32);
                savegame.records.resize(objects);
                for (u32_t o = 0; o < objects && in.Ok(); ++o)
                    ReadObject(in, savegame.records[o]);
                read.recordEnd = in.Position();
                // A savegame whose bytes are whole but whose values are not is refused alone: the
                // account and its other savegames stay.
                read.refused = in.TakeDamage() && in.Ok();
                savegame.valid = 1;
                savegame.areasWhole = false;
            }
        }
    }
    for (s32_t i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        account.optionNames[i] = in.Text();
        account.optionValues[i] = in.Text();
    }
    ReadObjectivesBlock(in, savegames);
    ReadStancesBlock(in, savegames);
    // The record fills its entry: bytes left over mean a count that lied, and what was read after
    // it cannot be trusted.
    if (!in.Ok() || !in.AtEnd())
        return false;
    for (ReadSavegame& read : savegames) {
        MissionSavegames& entry = account.modes[read.mode].savegames[read.entry];
        if (!read.refused) {
            entry.AddSavegame(std::move(read.savegame));
            continue;
        }
        // Not offered, but kept as the file holds it: a refusal never erases a savegame from disk.
        Log("WARNING: savegame %u of mission '%s' in account '%s' refused\n", static_cast<unsigned>(read.number),
            read.mission.Text(), account.name.Text());
        RefusedSavegame kept;
        kept.record.assign(data + read.recordAt, data + read.recordEnd);
        kept.objectives.assign(data + read.objectivesAt, data + read.objectivesEnd);
        kept.stances.assign(data + read.stancesAt, data + read.stancesEnd);
        kept.actors = ActorRecords(read.savegame);
        kept.place = entry.savegames.size();
        entry.refused.push_back(std::move(kept));
    }
    return true;
}

bool AccountReadFile(PlayerAccount& account, UffFile& file)
{
    if (!file.IsOpen() || file.EntryCount() < 1)
        return false;
    // The record stands at the first entry's data position: "account" is empty and its child,
    // which holds the record, starts at the same offset.
    s32_t entry = 0;
    if (file.GetEntrySize(entry) == 0 && file.GetFirstChild(entry) >= 0)
        entry = file.GetFirstChild(entry);
    u32_t size = 0;
    u8_t* data = file.ReadWholeEntry(entry, size);
    if (!data)
        return false;
    const bool ok = AccountReadRecord(account, data, size);
    delete[] data;
    return ok;
}

namespace {

// A write that did not happen is said where the player and the log see it: the account in memory
// holds what the file does not.
bool ReportUnwritten(const std::string& path)
{
    ConPrint(0, "ERROR : account file '%s' could not be written\n", path.c_str());
    Log("ERROR : account file '%s' could not be written\n", path.c_str());
    return false;
}

}  // namespace

bool AccountSave(PlayerAccount& account)
{
    // Only the account whose settings the variables hold takes them: another one (chosen in the list
    // and not logged in, or refused at a start with "-m") keeps its own, the play mode among them.
    for (s32_t i = 0; &account == GetCurrentAccount() && i < ACCOUNT_OPTION_COUNT; ++i) {
        const ConsoleVar* cvar = FindCVar(account.optionNames[i].Text());
        if (cvar == &as_spmod)
            account.optionValues[i].Assign(AccountModeNameToKeep());
        else if (cvar)
            account.optionValues[i].Assign(cvar->ValueToText());
    }
    const std::string path = AccountFileOf(account);
    if (!AccountNameIsSafe(account.name.Text()))
        return ReportUnwritten(path);
    PlatformCreateDirectories("accounts");
    std::vector<u8_t> record;
    AccountWriteRecord(account, record);
    char* bytes = nullptr;
    std::size_t size = 0;
    bool written = false;
    {
        UffWriter writer(PlatformOpenMemoryStream(&bytes, &size));
        if (writer.IsOpen()) {
            const s32_t top = writer.BeginEntry("account", -1);
            writer.EndEntry();
            writer.BeginEntry(account.name.Text(), top);
            writer.Write(record.data(), static_cast<u32_t>(record.size()));
            writer.EndEntry();
            written = writer.Finish();
        }
    }
    // The old file is replaced only by a whole new one, and one the player made read-only not at all:
    // the account in memory holds its changes for this run, and the next save after he makes the file
    // writable keeps them.
    const AtomicWriteResult result =
        written ? PlatformWriteFileAtomically(path.c_str(), bytes, size) : AtomicWriteResult::Failed;
    std::free(bytes);
    if (result == AtomicWriteResult::ReadOnly) {
        // Named as the disk spells it ("accounts/bob.acc"), so that the command can be typed as it stands.
        std::string file;
        if (!PlatformResolvePath(path.c_str(), file))
            file = path;
        const std::string line = "account file '" + file +
                                 "' is read-only and left as it is: its changes hold for this run only; make it "
                                 "writable (chmod u+w " +
                                 file + ") and the next save keeps them\n";
        ConPrint(0, "%s", line.c_str());
        Log("%s", line.c_str());
        return false;
    }
    return result == AtomicWriteResult::Written || ReportUnwritten(path);
}
