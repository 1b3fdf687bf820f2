// Account files "accounts\" + name + ".acc": a "UFF 1.0" file whose entry "account" is empty and whose
// child, named by the account, holds the record, little-endian, field by field.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

struct PlayerAccount;
class UffFile;
class UffWriter;

// "accounts\" + name + ".acc".
std::string AccountFilePath(const char* name);
// The file the account lives in: the one it was read from, else "accounts\" + name + ".acc".
std::string AccountFileOf(const PlayerAccount& account);
// Copies the live settings into the account when they are its own (it logged in or was made last),
// then writes its file through a temporary file that replaces the old one only once it is whole.
// False when nothing was replaced, said on console 0 and in the log.
bool AccountSave(PlayerAccount& account);
// The record's bytes (texts cut to 127 bytes, at most 255 missions a mode). When a savegame keeps
// the mission's objectives, a block after the options holds those of every savegame; without one
// the record ends with the options, as files written before objectives were kept do. A savegame the
// read refused is written back as it was read, at its place among its mission's savegames.
void AccountWriteRecord(PlayerAccount& account, std::vector<u8_t>& out);
// Reads a record, with or without the objectives block; false, leaving the account incomplete, for
// bytes that do not form one. A savegame whose bytes are whole but whose values no load can take is
// refused alone (a line in the log) and kept aside in its mission's entry with its bytes.
bool AccountReadRecord(PlayerAccount& account, const u8_t* data, u32_t size);
// Opens the record of an account file and reads it; false when the file is not a whole account.
bool AccountReadFile(PlayerAccount& account, UffFile& file);
