// The virtual file system: loose files in the working folder over the archives "main.bfs" and
// "main01.bfs".."main09.bfs" (newest wins). One current file for the whole program.
#pragma once
#include <cstdint>

#include "core/types.h"

class UffFile;

constexpr int VFS_MAX_ARCHIVES = 10;
constexpr u8_t VFS_SCRAMBLE_KEY = 0x5B;

// Opens the archives; false when "main.bfs" is missing or invalid.
bool VFSInit();
void VFSShutdown();

// Makes the file current (closing whatever was open); disk first, then the archives newest first.
bool VFSOpenFile(const char* fileName, bool binary = true);
void VFSCloseFile();
u32_t VFSGetFileSize();
// Disk file: the number of bytes read. Archive file: 1 when the bytes (capped at what remains in
// the entry) were read, 0 otherwise.
int VFSReadFile(void* buffer, u32_t count);
// Next line of a file opened in text mode (newline kept); 0 at the end.
int VFSReadLine(char* buffer, int bufferSize);

using VFSFindCallback = void (*)(const char* name, const char* folder);
// Reports the matching entries of the folder, from disk, then from the archives; true when it
// reported any.
bool VFSFindFile(const char* folder, const char* extension, VFSFindCallback callback, bool allEntries);
// The modification time, in whole seconds, of what VFSOpenFile would open: the file's own on disk,
// else that of the newest archive holding it (an archive's entries carry no times of their own).
// False when neither has it.
bool VFSFileModifiedSeconds(const char* fileName, std::int64_t* seconds);
// What holds the file VFSOpenFile would open: its own disk file, else the newest archive holding it,
// with that archive's size and time as they were when it was opened (the bytes the program reads
// come from that archive, whatever was put in its place since). Whoever keeps something made from
// the file compares these for difference: a holder dated back or replaced in the same second is
// another holder all the same when its size or time differs.
struct VFSHolder {
    std::int64_t size = -1;     // bytes
    std::int64_t seconds = -1;  // modification time, whole seconds
    int slot = -1;              // the archive's slot; -1 for a disk file
    bool operator==(const VFSHolder&) const = default;
};
// False when neither disk nor an archive has the file, or its holder's size or time cannot be had.
bool VFSFileHolder(const char* fileName, VFSHolder* holder);
// True when folder\name exists on disk or in archive slots first..last (-1 = the newest).
bool VFSFileExists(const char* folder, const char* name, int firstSlot, int lastSlot);

// The whole file in a new[] buffer (the caller deletes it); null when it cannot be opened or read.
char* VFSLoadFile(const char* fileName, u32_t* sizeOut = nullptr);
// As VFSLoadFile with one zero byte after the data.
char* VFSLoadTextFile(const char* fileName, u32_t* sizeOut = nullptr);

// Unscrambles n bytes that start at position p0 of an archive entry's data.
void VFSUnscramble(u8_t* bytes, u32_t count, u32_t startPosition);
// The same from stored bytes into another buffer, in one pass.
void VFSUnscrambleCopy(u8_t* out, const u8_t* stored, u32_t count, u32_t startPosition);
// The inverse, used by the archive packer.
void VFSScramble(u8_t* bytes, u32_t count, u32_t startPosition);

// Archive table access for tests and tools.
int VFSArchiveCount();
UffFile* VFSArchive(int slot);
