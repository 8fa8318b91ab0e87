// Jumps and calls (G, C), the loop test L and the compares Z, z.
//
// L and Z/z never jump to labels: when a loop ends or a condition fails
// they leave through their target character, a digit t (go on 10 * t
// characters further) or "_" (go on after the next "_" in the text).
#include <cmath>

#include "engine/Machine.h"
#include "engine/Operand.h"

namespace miqor {

using namespace op;

namespace {

// Leaves through the target character after PgPt. `start` is the position
// of the command letter; messages begin with the characters read so far.
void leave(Machine& m, Long start, const char16_t* proc) {
    const Long before = m.PgPt;
    char16_t t = m.next();
    if (t >= u'1' && t <= u'9') {
        Long to = m.PgPt + 10 * static_cast<Long>(t - u'0');
        m.PgPt = to > m.PgLen ? m.PgLen : to;
        return;
    }
    if (t == u'_') {
        size_t from = static_cast<size_t>(m.PgPt);  // 0-based index of the character after t
        size_t hit = m.PgTxt.find(u'_', from);
        if (hit != std::u16string::npos && hit < static_cast<size_t>(m.PgLen)) {
            m.PgPt = static_cast<Long>(hit) + 1;
            return;
        }
        failText(m, ek::ErMsg, start, before, u"   文字列の最後を示す _ がない", proc);
        return;
    }
    failText(m, ek::ErMsg, start, before, u"_  (1～9, _)", proc);
}

// Goes on after the target character (the loop body or the block).
inline void skipTarget(Machine& m) {
    if (m.PgPt < m.PgLen) ++m.PgPt;
}

// Reads a cell reference of L, Z and z after the bank letter: digits, or
// a bank letter and digits for a cell number held in that bank. PgCh is
// the first character of the reference. Sets k to the cell number checked
// against the storage of `bank`. False when an error was reported.
inline bool cellRef(Machine& m, Bank bank, Long start, const char16_t* proc, Long& k) {
    char16_t c = m.PgCh;
    Bank via = kNoBank;
    if (!isDigit(c)) {
        via = bankOf(c);
        if (via != kNoBank) c = m.next();
        if (!isDigit(c)) {
            failText(m, ek::ErMsg, start, m.PgPt - 1, u"_", proc);
            return false;
        }
    }
    if (!readNumber(m, 2)) return false;
    double n = m.NmbrReg;
    if (via != kNoBank) {
        Long j = 0;
        if (roundIndex(n, kStorage[via], j) != Idx::Ok) {
            indexErr(m, proc);
            return false;
        }
        n = cellValue(m, via, j);
    }
    if (roundIndex(n, kStorage[bank], k) != Idx::Ok) {
        indexErr(m, proc);
        return false;
    }
    return true;
}

}  // namespace

void Machine::Cnt1() {
    const Long start = PgPt;
    const char16_t C = PgCh;
    char16_t c = next();
    double label;
    if (isDigit(c)) {
        if (!readNumber(*this, 2)) return;
        label = NmbrReg;
    } else {
        Bank b = bankOf(c);
        if (b == kNoBank) {
            ui.setCaption(LblId::L4, u"");
            failText(*this, ek::ErMsg, start, start, u"_", u"Cnt1");
            return;
        }
        if (!isDigit(next())) {
            ui.setCaption(LblId::L4, u"");
            failText(*this, ek::ErMsg, start, start, u"_ _", u"Cnt1");
            return;
        }
        if (!readNumber(*this, 2)) return;
        Long n = 0;
        switch (roundIndex(NmbrReg, kUsable[b], n)) {
            case Idx::Ok: break;
            case Idx::Over: fail(*this, rangeKind(b), u"", u"Cnt1"); return;
            case Idx::Neg: indexErr(*this, u"Cnt1"); return;
        }
        label = cellValue(*this, b, n);
    }
    Long k = 0;
    switch (roundIndex(label, 10000, k)) {
        case Idx::Ok: break;
        case Idx::Over: failText(*this, ek::LEr, start, start, u"", u"Cnt1"); return;
        case Idx::Neg: indexErr(*this, u"Cnt1"); return;
    }
    if (C == u'C') {
        if (CallN >= 100) {
            fail(*this, ek::ErMsg, u"Callは 100重 まで", u"Cnt1");
            return;
        }
        const Long to = LblTbl[static_cast<size_t>(k)];
        if (to == 0) {
            fail(*this, ek::ErMsg, u"コール先( :L_ )がない", u"Cnt1");
            return;
        }
        CallN += 1;
        CallStck[static_cast<size_t>(CallN)] = PgPt;
        PgPt = to;
        return;
    }
    const Long to = LblTbl[static_cast<size_t>(k)];
    if (to == 0) {
        fail(*this, ek::ErMsg, u"ジャンプ先( :L_ )がない", u"Cnt1");
        return;
    }
    PgPt = to;
}

void Machine::CntL() {
    const Long start = PgPt;
    const Bank bank = bankOf(next());
    if (bank == kNoBank) {
        fail(*this, ek::ErMsg, u"L_", u"CntL");
        return;
    }
    next();
    Long k = 0;
    if (!cellRef(*this, bank, start, u"CntL", k)) return;
    const char16_t s = next();
    if (s != u'I' && s != u'D' && s != u'*') {
        failText(*this, ek::ErMsg, start, PgPt - 1, u"_", u"CntL");
        return;
    }
    if (bank == kBankM) {
        Long& cnt = MemM[k];
        if (cnt == IntX()) {
            leave(*this, start, u"CntL");
            return;
        }
        int64_t step = s == u'I' ? 1 : (s == u'D' ? -1 : MemM[0]);
        int64_t v = cnt + step;
        if (v < INT32_MIN || v > INT32_MAX) {
            overflowErr(*this, u"CntL");
            return;
        }
        cnt = static_cast<Long>(v);
    } else {
        double& cnt = bank == kBankN ? MemN[k] : MemX[static_cast<size_t>(k)];
        if (cnt == X()) {
            leave(*this, start, u"CntL");
            return;
        }
        double step = s == u'I' ? 1.0 : (s == u'D' ? -1.0 : (bank == kBankN ? MemN[0] : MemX[0]));
        double v = cnt + step;
        if (!std::isfinite(v)) {
            overflowErr(*this, u"CntL");
            return;
        }
        cnt = v;
    }
    skipTarget(*this);
}

void Machine::CntZ() {
    const Long start = PgPt;
    double v = 0;
    if (PgCh == u'z') {
        const Bank bank = bankOf(next());
        if (bank == kNoBank) {
            fail(*this, ek::ErMsg, u"z_", u"CntZ");
            return;
        }
        next();
        Long k = 0;
        if (!cellRef(*this, bank, start, u"CntZ", k)) return;
        v = cellValue(*this, bank, k);
    }
    const char16_t o = next();
    if (o != u'=' && o != u'<' && o != u'>') {
        failText(*this, ek::ErMsg, start, PgPt - 1, u"_", u"CntZ");
        return;
    }
    const bool orEqual = at(PgPt + 1) == u'=';
    if (orEqual) next();
    const double x = X();
    bool holds;
    if (o == u'=') holds = v == x;
    else if (o == u'<') holds = v < x || (orEqual && v == x);
    else holds = v > x || (orEqual && v == x);
    if (holds) skipTarget(*this);
    else leave(*this, start, u"CntZ");
}

}  // namespace miqor
