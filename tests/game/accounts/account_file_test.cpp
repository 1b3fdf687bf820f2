// Account files: the bytes of a new account against an independent writer, round trips, merging,
// the limits of texts and counts, and writes that never lose the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "account_fixture.h"
#include "core/files/uff_file.h"
#include "platform/file_system.h"
#include "support/kept_files.h"

namespace {

// Little-endian bytes written the plain way, apart from the engine's writers.
struct Bytes {
    // Grows only by appending, so the fields land in the order the calls are made.
    std::string data;
    // Keeps the low eight bits alone, which lets U32 pass unmasked shifts: U32(0x0102) gives 02 01
    // 00 00.
    void U8(unsigned v) { data += static_cast<char>(v & 0xFF); }
    void U32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            U8(v >> (8 * i));
    }
    // A text is its length as four bytes followed by its characters with no terminator: Text("pw")
    // gives 02 00 00 00 'p' 'w', and Text("") just four zero bytes.
    void Text(const std::string& t)
    {
        U32(static_cast<unsigned>(t.size()));
        data += t;
    }
};

// The whole file of an account whose record is `record`: header, data, then the directory of the
// empty "account" entry and its child, both at offset 8.
std::string AccountFileBytes(const std::string& name, const std::string& record)
{
    // The header is eight bytes long, so the record starts at offset 8, the offset both directory
    // entries name.
    Bytes file;
    file.data = "UFF 1.0\n" + record;
    // The directory begins right after the record: for a 100-byte record it sits at 108, and that
    // number is written as the file's last four bytes.
    const unsigned directory = static_cast<unsigned>(file.data.size());
    file.U32(2);  // names
    file.U32(2);  // entries
    // Entry 0 "account": no sibling, child 1, no parent, offset 8, size 0, name 0.
    file.U8(0xFF), file.U8(1), file.U8(0xFF), file.U32(8), file.U32(0), file.U8(0);
    // Entry 1: no sibling, no child, parent 0, offset 8, the record's size, name 1.
    file.U8(0xFF), file.U8(0xFF), file.U8(0), file.U32(8), file.U32(static_cast<unsigned>(record.size())), file.U8(1);
    // The name table's size counts both terminators: "account" and its zero are 8 bytes, "bob" and
    // its zero 4 more, 12 in all.
    file.U32(static_cast<unsigned>(std::string("account").size() + 1 + name.size() + 1));
    file.data += std::string("account") + '\0' + name + '\0';
    file.U32(directory);
    return file.data;
}

// The expected record is built field by field in the writer's order: name, display name, password
// and language as texts, the mode count 3, two empty four-byte counts for each of the three modes,
// 255 key bytes, twelve texts of which only the last (the picture) is set, a zero count, one zero
// byte per mode, then each option as a name and value pair.
TEST_F(AccountTest, ANewAccountsFileMatchesTheFormat)
{
    ASSERT_EQ(Create("bob", "pw"), 0);
    PlayerAccount* bob = AccountFindByName("bob");
    Bytes record;
    for (const char* text : {"bob", "bob", "pw", language.String()})
        record.Text(text);
    record.U32(3);
    for (int i = 0; i < 6; ++i)
        record.U32(0);
    for (int a = 0; a < 255; ++a)
        record.U8(bob->keyBindings[a]);
    for (int i = 0; i < 11; ++i)
        record.Text("");
    record.Text("component\\gui\\player_picture\\default.dds");
    record.U32(0);
    for (int i = 0; i < 3; ++i)
        record.U8(0);
    for (int i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        record.Text(kAccountOptionNames[i]);
        const ConsoleVar* cvar = FindCVar(kAccountOptionNames[i]);
        // An option that has a console variable of the same name takes its live text; any other
        // falls back to the account's own stored value.
        record.Text(cvar ? cvar->ValueToText() : bob->optionValues[i].Text());
    }
    EXPECT_EQ(FileOf("bob"), AccountFileBytes("bob", record.data));
    // The default bindings put DIK_W on the first action.
    EXPECT_EQ(bob->keyBindings[0], KeyCodeFromName("DIK_W"));
}

// Builds an object whose kind area holds bytes at kind-specific places, so the round trip can
// check that each kind's part of the area survives; kinds other than 2, 4 and 11 get nothing
// written there.
SavedObjectState Object(const char* name, u32_t kind)
{
    SavedObjectState object;
    object.name.Assign(name);
    object.kind = kind;
    object.position.x = 1.5f;
    object.rotation.z = -2.0f;
    u8_t* area = object.kindArea;
    if (kind == 2) {
        area[0] = 7;
        area[4] = 9;
    } else if (kind == 4) {
        // Fifteen characters and their terminator fill bytes 0 to 15 exactly, so the text at 16
        // starts right after.
        std::strcpy(reinterpret_cast<char*>(area), "fifteen chars..");
        std::strcpy(reinterpret_cast<char*>(area + 16), "b");
        area[32] = 1;
        area[33] = 2;
    } else if (kind == 11) {
        area[0] = 7;
        // Thirty-one characters and the terminator take bytes 28 to 59, just before byte 60.
        std::strcpy(reinterpret_cast<char*>(area + 28), "a text of thirty-one characters");
        area[60] = 9;
        const float y = 4.0f;
        std::memcpy(area + 20, &y, 4);
    }
    return object;
}

TEST_F(AccountTest, AFullAccountRoundTrips)
{
    PlayerAccount account;
    account.name.Assign("full");
    account.password.Assign("pw");
    account.SetDefaultKeys();
    account.gameModLists.push_back({EngineString("deathmatch"), {EngineString("a"), EngineString("b")}});
    // Each mode gets two missions that differ only in case and savegames under two names that
    // differ only in case; the reads below expect each pair to end up as one.
    for (s32_t mode = 0; mode < 3; ++mode) {
        SetSinglePlayerMode(mode);
        account.AddCompletedCampaign(("campaign" + std::to_string(mode)).c_str());
        account.AddCompletedMission("map_01");
        account.AddCompletedMission("MAP_01");
        Savegame savegame;
        // Pitch 0.25 plus the mode, so the mode 2 savegames carry 2.25.
        savegame.viewPitch = 0.25f + static_cast<float>(mode);
        savegame.records = {Object("jeep", 2), Object("crate", 4), Object("guard", 11), Object("tree", 7)};
        u8_t* crate = savegame.records[1].kindArea;
        crate[34] = 3;
        // Bytes 36 and 38 become 1 and 2, bytes 40 and 41 become 0xFF.
        for (u8_t b : {36, 38, 40, 41})
            crate[b] = b == 36 ? 1 : (b == 38 ? 2 : 0xFF);
        crate[42] = 0xFF;
        account.GetMissionSavegames("map_01").AddSavegame(savegame);
        // The second savegame gets a fresh crate, so its byte 34 must read back 0 rather than the
        // 3 set above.
        savegame.records[1] = Object("crate", 4);
        account.GetMissionSavegames("Map_01").AddSavegame(savegame);
    }
    // Put back to mode 0 before the write, so the check below shows that writing and reading leave
    // the mode as they found it.
    SetSinglePlayerMode(0);
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);

    PlayerAccount read;
    ASSERT_TRUE(AccountReadRecord(read, bytes.data(), static_cast<u32_t>(bytes.size())));
    std::vector<u8_t> again;
    AccountWriteRecord(read, again);
    // Writing what was read gives the same bytes, so the reader keeps everything the writer
    // stores.
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(SinglePlayerMode(), 0) << "the mode is put back";
    ASSERT_EQ(read.modes[2].savegames.size(), 1u) << "two entries of one mission are one";
    const Savegame& second = read.modes[2].savegames[0].savegames[1];
    EXPECT_EQ(second.viewPitch, 2.25f);
    ASSERT_EQ(second.records.size(), 4u);
    EXPECT_EQ(second.records[1].kindArea[34], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(second.records[2].kindArea + 28), "a text of thirty-one characters");
    EXPECT_EQ(second.valid, 1);
    EXPECT_FALSE(second.areasWhole) << "the file keeps a part of the actors' areas";
    EXPECT_EQ(read.modes[1].completedMissions.size(), 1u);
    EXPECT_STREQ(read.gameModLists[0].strings[1].Text(), "b");
}

TEST_F(AccountTest, LimitsOfTextsCountsAndModes)
{
    PlayerAccount account;
    account.name.Assign("limits");
    account.leaderMessage.Assign(std::string(200, 'x').c_str());
    // 300 missions are more than a one-byte count can hold; the read expects exactly 255.
    for (int i = 0; i < 300; ++i)
        account.GetMissionSavegames(("m" + std::to_string(i)).c_str());
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);
    PlayerAccount read;
    ASSERT_TRUE(AccountReadRecord(read, bytes.data(), static_cast<u32_t>(bytes.size())));
    EXPECT_EQ(read.leaderMessage.Length(), 127u) << "a text is cut to what can be read back";
    EXPECT_EQ(read.modes[0].savegames.size(), 255u) << "the one-byte count never wraps";

    // A mode count of 2 fills modes 0 and 1 and leaves mode 2 empty.
    Bytes two;
    // Name "two", then three empty texts for display name, password and language.
    for (const char* text : {"two", "", "", ""})
        two.Text(text);
    two.U32(2);
    // Each of the two modes gets an empty list, then a list of one text, "done", which the read
    // must place in completedMissions.
    for (int mode = 0; mode < 2; ++mode) {
        two.U32(0);
        two.U32(1);
        two.Text("done");
    }
    for (int a = 0; a < 255; ++a)
        two.U8(0);
    for (int i = 0; i < 12; ++i)
        two.Text("");
    // The zero count, then one mission-count byte for each of the two modes, not three.
    two.U32(0);
    two.U8(0), two.U8(0);
    for (int i = 0; i < 2 * ACCOUNT_OPTION_COUNT; ++i)
        two.Text("");
    PlayerAccount fromTwo;
    ASSERT_TRUE(AccountReadRecord(fromTwo, reinterpret_cast<const u8_t*>(two.data.data()),
                                  static_cast<u32_t>(two.data.size())));
    EXPECT_EQ(fromTwo.modes[0].completedMissions.size(), 1u);
    EXPECT_EQ(fromTwo.modes[1].completedMissions.size(), 1u);
    EXPECT_TRUE(fromTwo.modes[2].completedMissions.empty());
}

// Savegames keep the objectives of their mission: per savegame, across modes and merged entries,
// beside savegames from files written before they were kept.
TEST_F(AccountTest, SavegamesKeepTheirObjectivesThroughTheFile)
{
    PlayerAccount account;
    account.name.Assign("kept");
    Savegame done;
    done.objectivesKept = true;
    done.objectives = {1, 0, 0, 1, 0, 0};
    Savegame older;  // read from a file of the older form: no objectives
    Savegame none;
    none.objectivesKept = true;
    none.objectives = {0, 0, 0, 0, 0, 0};
    account.GetMissionSavegames("map_01").AddSavegame(done);
    account.GetMissionSavegames("map_01").AddSavegame(older);
    SetSinglePlayerMode(2);
    account.GetMissionSavegames("map_02").AddSavegame(none);
    // An entry with no savegame in mode 2; the one at index 0 is still map_02.
    account.GetMissionSavegames("map_03");
    // Merges with map_02 by name regardless of case, which gives mode 2 its second savegame.
    account.GetMissionSavegames("Map_02").AddSavegame(done);
    SetSinglePlayerMode(0);
    std::vector<u8_t> bytes;
    AccountWriteRecord(account, bytes);

    PlayerAccount read;
    ASSERT_TRUE(AccountReadRecord(read, bytes.data(), static_cast<u32_t>(bytes.size())));
    const std::vector<Savegame>& first = read.modes[0].savegames.at(0).savegames;
    const std::vector<Savegame>& third = read.modes[2].savegames.at(0).savegames;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(third.size(), 2u);
    // The entries hold references into first and third, so they must not outlive read.
    const struct {
        const char* which;
        const Savegame& savegame;
        bool kept;
        std::vector<u8_t> objectives;
    } expected[] = {
        {"done, mode 0", first[0], true, {1, 0, 0, 1, 0, 0}},
        {"older, mode 0", first[1], false, {}},
        {"none done, mode 2", third[0], true, {0, 0, 0, 0, 0, 0}},
        {"done, mode 2, second entry of the name", third[1], true, {1, 0, 0, 1, 0, 0}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.which);
        EXPECT_EQ(e.savegame.objectivesKept, e.kept);
        EXPECT_EQ(e.savegame.objectives, e.objectives);
    }
    std::vector<u8_t> again;
    AccountWriteRecord(read, again);
    EXPECT_EQ(again, bytes);
}

// An account file of the older form, which ends with the options, loads with its savegames; they
// keep no objectives, and an account whose savegames keep none is written in that form again.
TEST_F(AccountTest, AnAccountFileOfTheOlderFormLoadsWithItsSavegames)
{
    Bytes record;
    // Name, display name, password and language, followed by the mode count and two empty counts
    // for each of the three modes.
    for (const char* text : {"old", "Old Soldier", "pw", "eng"})
        record.Text(text);
    record.U32(3);
    for (int i = 0; i < 6; ++i)
        record.U32(0);
    for (int a = 0; a < 255; ++a)
        record.U8(0);
    for (int i = 0; i < 12; ++i)
        record.Text("");
    record.U32(0);
    // Mode 0: the mission "map_01" with one savegame: the view, yaw 0.5, no objects.
    record.U8(1);
    record.Text("map_01");
    record.U32(1);
    for (int i = 0; i < 3; ++i)
        record.U32(0);
    // The IEEE single bits of 0.5, which the read must place in viewYaw.
    record.U32(0x3F000000u);
    record.U32(0);
    record.U32(0);
    record.U8(0), record.U8(0);
    for (int i = 0; i < ACCOUNT_OPTION_COUNT; ++i) {
        record.Text(kAccountOptionNames[i]);
        record.Text("");
    }
    // AccountsInit then loads the file from the accounts folder, as it would at start-up.
    WriteFileBytes(TempPath() + "/accounts/old.acc", AccountFileBytes("old", record.data));
    AccountsInit();
    PlayerAccount* old = AccountFindByName("old");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->modes[0].savegames.size(), 1u);
    ASSERT_EQ(old->modes[0].savegames[0].savegames.size(), 1u);
    const Savegame& savegame = old->modes[0].savegames[0].savegames[0];
    EXPECT_EQ(savegame.viewYaw, 0.5f);
    EXPECT_EQ(savegame.valid, 1);
    EXPECT_FALSE(savegame.objectivesKept);
    std::vector<u8_t> bytes;
    AccountWriteRecord(*old, bytes);
    // A byte-for-byte match shows that nothing is appended after the options when no savegame
    // keeps objectives.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), record.data);
}

// An account is written as the player keeps its file: where it is a link, the file the link names
// (the link stays); a file keeps its mode; a file he made read-only is left as it is, the account in
// memory keeps its change, and one line says so and how to keep it: the next save after he makes it
// writable does.
TEST_F(AccountTest, AWriteGoesThroughALinkKeepsTheModeAndLeavesAReadOnlyFile)
{
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        const char* account;
        bool link;
        const char* mode;  // octal, as chmod takes it
    } cases[] = {
        {"a plain file", "plain", false, "0640"},
        {"a link", "linked", true, "0600"},
        {"a read-only file", "locked", false, "0440"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.account;
        ASSERT_EQ(Create(name.c_str()), 0);
        const std::string file = "accounts/" + name + ".acc";
        // In the link case the real file lives in mine/ and accounts/linked.acc is a relative
        // link, "../mine/linked.acc", resolved from the accounts folder.
        const std::string kept = c.link ? "mine/" + name + ".acc" : file;
        if (c.link) {
            fs::create_directories("mine");
            fs::rename(file, kept);
            fs::create_symlink("../" + kept, file);
        }
        // The mode text is parsed in base 8, so "0440" lacks the owner-write bit and marks the
        // read-only case.
        ASSERT_EQ(::chmod(kept.c_str(), static_cast<mode_t>(std::stoul(c.mode, nullptr, 8))), 0);
        const std::string before = ReadFileBytes(kept);
        PlayerAccount* account = AccountFindByName(name.c_str());
        ASSERT_NE(account, nullptr);
        account->leaderMessage.Assign("kept for this run");
        const bool readOnly = (std::stoul(c.mode, nullptr, 8) & S_IWUSR) == 0;
        // Taken before the save, so LogFrom returns only the lines the save wrote.
        const size_t logFrom = engine_log::LogSize();

        // The save reports failure only for the read-only file, which is left unchanged byte for
        // byte.
        EXPECT_EQ(AccountSave(*account), !readOnly);
        const std::string after = ReadFileBytes(kept);
        EXPECT_EQ(after == before, readOnly) << "what " << kept << " holds";
        EXPECT_EQ(after.find("kept for this run") != std::string::npos, !readOnly) << "the change in " << kept;
        EXPECT_EQ(fs::is_symlink(file), c.link);
        // The mode after the write must equal the one set before, in every case.
        EXPECT_EQ(ModeText(kept), c.mode) << "the file's mode";
        EXPECT_STREQ(account->leaderMessage.Text(), "kept for this run");
        const std::string line = "account file '" + file +
                                 "' is read-only and left as it is: its changes hold for this run only; make it "
                                 "writable (chmod u+w " +
                                 file + ") and the next save keeps them\n";
        const std::string logged = engine_log::LogFrom(logFrom);
        EXPECT_EQ(logged.find(line) != std::string::npos, readOnly) << "the log:\n" << logged;
        // No case, read-only included, may log a failed write.
        EXPECT_EQ(logged.find("could not be written"), std::string::npos) << "the log:\n" << logged;
        if (readOnly) {
            // Once the owner can write the file again, the same in-memory change is saved.
            fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
            EXPECT_TRUE(AccountSave(*account));
            EXPECT_NE(ReadFileBytes(kept).find("kept for this run"), std::string::npos) << "the next save";
        }
    }
}

TEST_F(AccountTest, AFailedWriteLeavesThePreviousFile)
{
    ASSERT_EQ(Create("bob"), 0);
    const std::string before = FileOf("bob");
    PlayerAccount* bob = AccountFindByName("bob");
    bob->leaderMessage.Assign(std::string(100, 'm').c_str());
    for (int i = 0; i < 200; ++i)
        bob->GetMissionSavegames(("mission" + std::to_string(i)).c_str());
    // Files may grow to a few hundred bytes: the new file fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 600 bytes is less than this account's file with 200 missions and a 100-character message, so
    // the write stops part-way.
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = AccountSave(*bob);
    // Restored before the checks so that a failing assertion cannot leave the limit in place for
    // later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(FileOf("bob"), before);
    // The half-written file beside the account's file must be gone as well, not only the old file
    // kept.
    EXPECT_FALSE(std::filesystem::exists(TempPath() + "/accounts/bob.acc" + ATOMIC_WRITE_SUFFIX));
}

}  // namespace
