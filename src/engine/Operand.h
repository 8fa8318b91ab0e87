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
inline const char16_t* rangeKind(Bank b) {
    return b == kBankN ? ek::NEr : (b == kBankX ? ek::XEr : ek::MEr);
}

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
inline bool readNumber(Machine& m, int mode) {
    const Long len = m.PgLen;
    const char16_t* s = m.PgTxt.data();
    Long p = m.PgPt;
    uint64_t v = 0;
    int nd = 0;
    while (p >= 1 && p <= len) {
        char16_t c = s[p - 1];
        if (c < u'0' || c > u'9') break;
        if (nd < 19) v = v * 10 + static_cast<uint64_t>(c - u'0');
        ++nd;
        ++p;
    }
    if (nd > 0 && nd <= 18) {
        char16_t t = m.at(p);
        bool plain = true;
        if (t == u'.' && mode == 2) plain = false;
        if (t == u'E') {
            char16_t u = m.at(p + 1);
            if (isDigit(u) || u == u'+' || u == u'-') plain = false;
        }
        if (plain) {
            m.NmbrReg = static_cast<double>(v);
            m.PgPt = p - 1;
            return true;
        }
    }
    if (nd == 0) {
        // The reader would take a leading "E" as the end command and give
        // no value; here a number is required.
        Long q = m.PgPt;
        while (m.at(q) == u' ') ++q;
        if (m.at(q) == u'E') {
            m.PgPt = q;
            m.Err(ek::ErMsg, u"数字でない", u"NmbrTr");
            return false;
        }
    }
    m.NmbrTr(0, mode);
    if (m.AbortCd) return false;
    if (m.EEnd == 1) {
        // NmbrTr left PgPt after the "E": step back onto the number's last
        // character so that the "E" runs as the end command.
        m.EEnd = 0;
        m.PgPt -= 2;
    }
    return true;
}

// Rounds a real cell or label number (halves to even). Over: above the
// limit or not a number; Neg: negative after rounding.
enum class Idx { Ok, Over, Neg };
inline Idx roundIndex(double v, double limit, Long& out) {
    double r = std::nearbyint(v);
    if (!(r <= limit)) return Idx::Over;
    if (r < 0) return Idx::Neg;
    out = static_cast<Long>(r);
    return Idx::Ok;
}

// The program text from position a to b inclusive (for messages).
inline std::u16string textOf(const Machine& m, Long a, Long b) {
    std::u16string t;
    for (Long p = a; p <= b; ++p) {
        char16_t c = m.at(p);
        if (c) t += c;
    }
    return t;
}

// Reports a cell number outside a bank's storage, as the platform reports
// a subscript out of range.
inline void indexErr(Machine& m, const char16_t* proc) {
    m.PlatErr(9, u"インデックスが有効範囲にありません。", proc);
}

// Powers of ten 1E-308 .. 1E+308, each the double nearest to its value.
const double* pow10Table();
inline double pow10i(int n) { return pow10Table()[n + 308]; }

}  // namespace miqor::op
