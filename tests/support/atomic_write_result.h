// The answers of the atomic writer by name, so that a failing comparison says which it saw.
#pragma once
#include <ostream>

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
