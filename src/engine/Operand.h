// Operand readers shared by the memory, control-flow and function commands:
// number operands, cell numbers with their range checks, and the texts of
// the messages built from the characters a command has read.
//
// Everything on the success path works on the program text in place; strings
// are built only when an error is reported.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Machine.h"

namespace miqor::op {

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Memory banks as the commands name them.
enum Bank : int { kNoBank = -1, kBankN = 0, kBankX = 1, kBankM = 2 };

inline Bank bankOf(char16_t c) {
    switch (c) {
        case u'N': return kBankN;
        case u'X': return kBankX;
        case u'M': return kBankM;
        default: return kNoBank;
    }
}

// Cells the memory commands may use, and the storage behind them.
constexpr double kUsable[3] = {2050, 1050, 20050};
constexpr double kStorage[3] = {2051, 1051, 24001};
inline const char16_t* rangeKind(Bank b) { return b == kBankN ? ek::NEr : (b == kBankX ? ek::XEr : ek::MEr); }

// The value of cell k (k already checked against the storage).
inline double cellValue(const Machine& m, Bank b, Long k) {
    switch (b) {
        case kBankN: return m.MemN[k];
        case kBankX: return m.MemX[static_cast<size_t>(k)];
        default: return static_cast<double>(m.MemM[k]);
    }
}

// Reads the number that starts at PgPt, as the number reader does in the
// given mode, and leaves PgPt on its last character and the value in
// NmbrReg. A plain run of digits is read here directly; anything else
// (fractions, exponents, signs) goes through NmbrTr. An end command "E"
// right after the number is left in place to run as the next command.
// Returns false when an error was reported.
bool readNumberSlow(Machine& m, int mode, int digits);
inline bool readNumber(Machine& m, int mode) {
    const Long len = m.PgLen;
    const char16_t* s = m.PgTxt.data();
    Long p = m.PgPt;  // at least 1: commands read their operands after their letter
    uint64_t v = 0;
    int nd = 0;
    for (;;) {
        if (p > len) break;
        const char16_t c = s[p - 1];
        if (c < u'0' || c > u'9') {
            if (c == u'E' || (c == u'.' && mode == 2)) return readNumberSlow(m, mode, nd);
            break;
        }
        if (++nd > 18) return readNumberSlow(m, mode, nd);
        v = v * 10 + static_cast<uint64_t>(c - u'0');
        ++p;
    }
    if (nd == 0) return readNumberSlow(m, mode, nd);
    m.NmbrReg = static_cast<double>(v);
    m.PgPt = p - 1;
    return true;
}

// A number literal that is a plain run of digits (the common case inside
// loops), read without the general reader: push, X = the literal, IntX
// follows. False, with nothing changed, when the literal needs the general
// reader (a fraction, an exponent or end command, very many digits).
inline bool fastLiteral(Machine& m) {
    const Long len = m.PgLen;
    const char16_t* s = m.PgTxt.data();
    Long p = m.PgPt;  // on the first digit
    uint64_t v = 0;
    for (int nd = 0; p <= len; ++p) {
        char16_t c = s[p - 1];
        if (c < u'0' || c > u'9') {
            if (c == u'.' || c == u'E') return false;
            break;
        }
        if (++nd > 18) return false;
        v = v * 10 + static_cast<uint64_t>(c - u'0');
    }
    m.Y() = m.X();
    m.X() = m.NmbrReg = static_cast<double>(v);
    if (v <= 2147483647u) m.IntX() = static_cast<Long>(v);
    m.PgPt = p - 1;
    return true;
}

// Nearest integer, halves to even, for |v| < 2^51: the addition rounds in
// the default rounding mode (no library call; needs IEEE arithmetic, that
// is no -ffast-math).
inline double roundEven(double v) {
    constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
    return (v + kMagic) - kMagic;
}

// Rounds a real cell or label number (halves to even). Over: above the
// limit or not a number; Neg: negative after rounding.
enum class Idx { Ok, Over, Neg };
inline Idx roundIndex(double v, double limit, Long& out) {
    if (!(v < limit + 1)) return Idx::Over;
    if (v < -1) return Idx::Neg;
    double r = roundEven(v);
    if (r > limit) return Idx::Over;
    if (r < 0) return Idx::Neg;
    out = static_cast<Long>(r);
    return Idx::Ok;
}

// Error reports, kept out of the commands' fast paths: a fixed message,
// and a message made of the program text from `from` to `to` and a tail.
[[gnu::cold, gnu::noinline]] void fail(Machine& m, const char16_t* kind, const char16_t* msg, const char16_t* proc);
[[gnu::cold, gnu::noinline]] void failText(Machine& m, const char16_t* kind, Long from, Long to, const char16_t* tail,
                                           const char16_t* proc);
// A cell number outside a bank's storage, reported as the platform
// reports a subscript out of range.
[[gnu::cold, gnu::noinline]] void indexErr(Machine& m, const char16_t* proc);
// An overflow of a result.
[[gnu::cold, gnu::noinline]] void overflowErr(Machine& m, const char16_t* proc);

// Powers of ten 1E-308 .. 1E+308, each the double nearest to its value.
const double* pow10Table();
inline double pow10i(int n) { return pow10Table()[n + 308]; }

}  // namespace miqor::op
