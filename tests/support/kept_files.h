// What the atomic writer keeps of a file, told so that a failing comparison reads: its answers by
// name and a file's mode in octal.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/file_system.h"

inline void PrintTo(AtomicWriteResult result, std::ostream* out)
{
    switch (result) {
        case AtomicWriteResult::Written:
            *out << "Written";
            return;
        case AtomicWriteResult::ReadOnly:
            *out << "ReadOnly";
            return;
        case AtomicWriteResult::Failed:
            *out << "Failed";
            return;
    }
    *out << "AtomicWriteResult(" << static_cast<int>(result) << ")";
}

// "0640"; "missing" when there is no file.
inline std::string ModeText(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return "missing";
    char text[16];
    std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}
