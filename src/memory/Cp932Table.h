// The built-in CP932 table (generated from the system's converter by
// tools/cp932/gen_cp932_table.cpp). Use the functions of memory/Codec.h.
#pragma once
#include <cstdint>

namespace miqor::cp932 {

constexpr unsigned kLeadCount = 60;    // 81..9F, E0..FC
constexpr unsigned kTrailCount = 189;  // 40..FC (7F holds no character)

// Two-byte codes row by row: the UTF-16 unit, 0 where no character.
extern const char16_t kRows[kLeadCount * kTrailCount];

// A unit whose saved code is not the lowest code that reads as it
// (code 0: the unit is not saved at all).
struct Exception {
    char16_t unit;
    uint16_t code;
};
extern const Exception kSaved[];
extern const unsigned kSavedCount;

}  // namespace miqor::cp932
