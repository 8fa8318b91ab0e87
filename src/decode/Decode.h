// Decoded programs: one command of the program bytes turned into an
// instruction that an engine can run without reading the text again.
//
// The decoder works on the program bytes of a region [start, lim] (bytes
// outside it read as 0) and on a cursor c, the offset of the last byte
// consumed (start - 1 before the first command). It skips blanks the way
// the character loops do and decodes the command after them: literals are
// converted, the operand of a memory command, a loop head, a condition and
// a jump is read once, and the exits of loops and conditions are found. What
// it cannot prove safe (errors, limits, the rare commands, the commands that
// return to the host) it leaves to the engine's character loop (kSlow), so
// every error code and position stays what the character loop reports.
//
// Standard C++ only, no allocation, no library beyond libc and libm: the
// native engine links it statically.
#pragma once

#include <cstdint>

namespace qdec {

using LD = long double;

// Language limits the decoder checks (the engines check the same).
inline constexpr int32_t kMaxLabel = 10000;
inline constexpr int32_t kMaxMemX = 1050;
inline constexpr int32_t kMaxMemN = 2050;
inline constexpr int32_t kMaxMemM = 20050;
inline constexpr int32_t kMaxFracDigits = 4932;

// Fraction digits of a literal ("." and digits): v collects the digits, n
// counts them for the scale 10^-n. Digits beyond the 40th significant one
// lie far below the extended precision: they are read but not added, so
// that no intermediate overflows; leading zeros only scale. A scale above
// kFracZeroDigits gives a fraction below the smallest extended value: 0.
inline constexpr int kFracSigDigits = 40;
inline constexpr int32_t kFracZeroDigits = 4990;
inline void fracDigit(LD& v, int32_t& n, int& sig, int d) {
    if (sig >= kFracSigDigits) return;
    v = v * 10 + (d - '0');
    ++n;
    if (v != 0) ++sig;
}

enum Op : uint8_t {
    kSlow,     // run by the character loop for one step (errors, returns, region end)
    kCold,     // a command with a general handler (functions, graph, "u", ...)
    kNop,      // "_", a label, a comment up to CR LF, ":" and a byte
    kLit,      // Y = X, X = v; IntX = ixv when setIx
    kLitNeg,   // the same for a negative literal (the next "." subtracts)
    kFrac,     // "." and n digits (not a step): X +- v / 10^n
    kDot,      // "." without digits (not a step)
    kExp,      // "E" and a signed exponent n (not a step): X * 10^n
    kRclN,     // N k
    kRclM,     // M k
    kRclX,     // X k
    kStoN,     // n k
    kStoM,     // m k
    kStoX,     // x k
    kAddN,     // ni k
    kAddM,     // mi k
    kMem,      // any memory command c with modifier mod on cell k
    kMemInd,   // the same with the index in memory `via` cell k
    kLoop,     // L kind k step exit
    kLoopInd,  // the same with the counter's index in memory `via` cell k
    kCondZ,    // Z cmp exit (X against 0)
    kCondz,    // z kind k cmp exit
    kCondzInd,
    kJmp,     // G k
    kCall,    // C k
    kJmpInd,  // G and C through memory `via` cell k
    kCallInd,
    kRet,     // R
    kAddSub,  // + - = (c)
    kMulDiv,  // * / (c)
    kOpen,    // ( [
    kClose,   // ) ]
    kAbs,     // |
    kNeg,     // ~
    kSqr,     // D
    kInv,     // d
    // Common forms of the above, told apart for speed.
    kLoopNI,   // L N k I exit
    kLoopMI,   // L M k I exit
    kRclInd,   // N M X through memory
    kStoInd,   // n m x through memory
    kIncM,     // mI k
    kDecM,     // mD k
    kSqrt,     // r
    kSin,      // s, c, t in radians (c)
    kLitLoop,  // a literal whose next instruction is kLoopNI or kLoopMI (set by the engine)
    kLitCond,  // a literal whose next instruction is kCondz or kCondzInd (set by the engine)
    kOpCount
};

// Comparisons of Z and z.
enum Cmp : uint8_t { kEq, kLt, kGt, kLe, kGe };

struct Ins {
    uint8_t op = kSlow;
    uint8_t c = 0;        // command byte
    uint8_t mod = 0;      // memory modifier (0 i d I D C), loop step (I D *), comparison (Cmp)
    uint8_t kind = 0;     // memory kind of a loop or condition (M N X)
    uint8_t via = 0;      // indirect references: the memory kind holding the index
    uint8_t setIx = 0;    // literals: IntX takes ixv
    int32_t at = -1;      // the cursor the command was decoded at
    int32_t src = -1;     // offset of the command byte
    int32_t end = -1;     // cursor after the command (-1: known only when it has run)
    int32_t k = 0;        // memory or label index, digits of ".", exponent of "E"
    int32_t exitAt = -1;  // cursor after leaving a loop or condition (-1: no "_" follows)
    int32_t ixv = 0;
    // Left to the engine: index of the next instruction, of the exit or jump
    // target, and the label offset that target was found for.
    int32_t nx = -1;
    int32_t jx = -1;
    int32_t jt = -1;
    int32_t pad = 0;
    LD v = 0;  // literal value; digits of "." as a number
};

// Decodes the command after cursor c (start - 1 <= c <= lim + 1). The
// text form reads characters beyond ASCII as 0x80 (no command).
void decodeAt(const uint8_t* pg, int32_t start, int32_t lim, int32_t c, Ins& out);
void decodeAt(const char16_t* pg, int32_t start, int32_t lim, int32_t c, Ins& out);

// Non-transferring instructions: execution continues at `end`.
inline bool fallsThrough(const Ins& d) {
    switch (d.op) {
        case kSlow:
        case kCold:
        case kJmp:
        case kCall:
        case kJmpInd:
        case kCallInd:
        case kRet: return false;
        default: return true;
    }
}

}  // namespace qdec
