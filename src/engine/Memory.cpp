// Memory commands N, n, M, m, X, x and the clearing of the memory banks.
//
//   L digits          direct cell
//   L R digits        cell number taken from cell (digits) of bank R (N, M, X)
//   L c [R] digits    with a modifier c: i (+= X), d (-= X), I (+= 1),
//                     D (-= 1), C (exchange; upper-case C only pushes)
//
// Upper-case letters push (Y = X) except with "i" and "d"; the M bank works
// with IntX instead of X.
#include <cmath>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/Operand.h"

namespace miqor {

using namespace op;

namespace {
inline bool isModifier(char16_t c) { return c == u'i' || c == u'd' || c == u'I' || c == u'D' || c == u'C'; }
[[gnu::cold, gnu::noinline]] void negativeCell(Machine& m) { m.PlatErr(9, u"MmryNo < 0", u"Mmry"); }

}  // namespace

void Machine::Mmry() {
    const char16_t L = PgCh;
    const Long start = PgPt;
    const bool upper = L == u'N' || L == u'M' || L == u'X';
    const Bank bank = bankOf(upper ? L : static_cast<char16_t>(L - (u'a' - u'A')));

    char16_t c = next();
    char16_t mod = 0;
    Bank via = kNoBank;
    if (isModifier(c)) {
        mod = c;
        c = next();
    }
    if (!isDigit(c)) {
        via = bankOf(c);
        if (via != kNoBank) c = next();
        if (!isDigit(c)) {
            failText(*this, ek::ErMsg, start, PgPt - 1, u"_", u"Mmry");
            return;
        }
    }
    if (!readNumber(*this, 3)) return;
    double n = NmbrReg;  // digits: a whole number, not negative
    if (via != kNoBank) {
        if (!(n <= kUsable[via])) {
            fail(*this, rangeKind(via), u"MNX", u"Mmry");
            return;
        }
        n = cellValue(*this, via, static_cast<Long>(n));
    }
    // The bank's limit is tested against the number as it is; the cell is
    // the number rounded.
    if (!(n <= kUsable[bank])) {
        fail(*this, rangeKind(bank), u"MNX", u"Mmry");
        return;
    }
    if (via != kNoBank) {
        n = n < -1 ? -1 : roundEven(n);
        if (n < 0) {
            negativeCell(*this);
            return;
        }
    }
    const Long k = static_cast<Long>(n);

    if (upper && mod != u'i' && mod != u'd') Y() = X();
    if (bank == kBankM) {
        Long& cell = MemM[k];
        int64_t v;
        switch (mod) {
            case 0:
                if (upper) {
                    IntX() = cell;
                    X() = cell;
                } else {
                    cell = IntX();
                }
                return;
            case u'C':
                if (!upper) {
                    Long old = cell;
                    cell = IntX();
                    IntX() = old;
                    Y() = X();
                    X() = old;
                }
                return;
            case u'i': v = static_cast<int64_t>(cell) + IntX(); break;
            case u'd': v = static_cast<int64_t>(cell) - IntX(); break;
            case u'I': v = static_cast<int64_t>(cell) + 1; break;
            default: v = static_cast<int64_t>(cell) - 1; break;  // 'D'
        }
        if (v < INT32_MIN || v > INT32_MAX) {
            overflowErr(*this, u"Mmry");
            return;
        }
        cell = static_cast<Long>(v);
        return;
    }

    double& cell = bank == kBankN ? MemN[k] : MemX[static_cast<size_t>(k)];
    double v;
    switch (mod) {
        case 0:
            if (upper) X() = cell;
            else cell = X();
            return;
        case u'C':
            if (!upper) {
                double old = cell;
                cell = X();
                Y() = X();
                X() = old;
            }
            return;
        case u'i': v = cell + X(); break;
        case u'd': v = cell - X(); break;
        case u'I': v = cell + 1; break;
        default: v = cell - 1; break;  // 'D'
    }
    if (!std::isfinite(v)) {
        overflowErr(*this, u"Mmry");
        return;
    }
    cell = v;
}

void Machine::MmryINI() {
    MemJ.clearAll();
    std::fill(MemXE, MemXE + kMemXEN, 0);
    std::fill(MemX.begin(), MemX.end(), 0.0);
    std::fill(MemN, MemN + kMemNN, 0.0);
    std::fill(MemM, MemM + kMemMN, 0);
    ui.setCaption(LblId::L2, u"メモリ( N, M, X, J )を消去");
}

}  // namespace miqor
