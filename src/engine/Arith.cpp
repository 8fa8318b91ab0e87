// The pending-operator machine and the bracket stack.
#include <cmath>

#include "engine/Machine.h"

namespace miqor {

namespace {
inline bool isXD(char16_t c) { return c == u'*' || c == u'/'; }
inline bool isPM(char16_t c) { return c == u'+' || c == u'-'; }
constexpr char16_t kTr = u'T';  // "Tr": the pending operation was carried out
}  // namespace

// Computes Y times X, or Y divided by X for any other Ch4XD, into X; dividing by zero reports an
// error and leaves X unchanged.
void Machine::F4XD() {
    double v;
    if (Ch4XD == u'*') {
        v = Y() * X();
    } else {
        if (X() == 0) {
            Err(ek::ErMsg, u"÷0", u"F4XD");
            return;
        }
        v = Y() / X();
    }
    if (!checkFinite(v)) return;
    X() = v;
}

void Machine::F4PM() {
    // AddReg holds the left operand of the pending + or -, saved when that operator was read.
    double v = Ch4PM == u'+' ? AddReg() + X() : AddReg() - X();
    if (!checkFinite(v)) return;
    X() = v;
}

// Carries out the pending * / and then the pending + - (before a + - or
// "="); false after an error.
static inline bool finishPending(Machine& m) {
    if (isXD(m.Ch4XD)) {
        m.F4XD();
        if (m.AbortCd) return false;
        // Marks the pending * / as done so a later "=" or + - does not apply it again.
        m.Ch4XD = kTr;
    }
    if (isPM(m.Ch4PM)) {
        m.F4PM();
        if (m.AbortCd) return false;
    }
    return true;
}

void Machine::F4Tr() {
    char16_t c = PgCh;
    if (isPM(c)) {
        if (!finishPending(*this)) return;
        Ch4PM = c;
        // Example "2+3*4+": at the second +, 3*4 gives 12, then 2+12 gives 14, which AddReg keeps
        // as the next left operand.
        AddReg() = X();
    } else if (isXD(c)) {
        if (isXD(Ch4XD)) {
            F4XD();
            if (AbortCd) return;
        }
        Ch4XD = c;
    } else {  // "="
        if (!finishPending(*this)) return;
        Ch4PM = kTr;
        if (inLongRange(X())) IntX() = toLong(X());
    }
}

void Machine::Cnt4() {
    if (PgCh == u'[' || PgCh == u'(') {
        CNo += 1;
        // Nesting stops at 50: a 51st opening resets CNo to 50, reports an error and saves
        // nothing.
        if (CNo >= 51) {
            CNo = 50;
            Err(ek::ErMsg, u"カッコは 50重 まで", u"Cnt4");
            return;
        }
        size_t i = static_cast<size_t>(CNo);
        BrcXD[i] = Ch4XD;
        BrcPM[i] = Ch4PM;
        BrcX[i] = X();
        BrcAdd[i] = AddReg();
        Ch4XD = Ch4PM = u' ';
        return;
    }
    if (CNo <= 0) {
        Err(ek::ErMsg, u"[ or (  がない", u"Cnt4");
        return;
    }
    if (isXD(Ch4XD)) {
        F4XD();
        if (AbortCd) return;
    }
    if (isPM(Ch4PM)) {
        F4PM();
        if (AbortCd) return;
    }
    size_t i = static_cast<size_t>(CNo);
    Ch4XD = BrcXD[i];
    Ch4PM = BrcPM[i];
    // The X saved at the opening goes to Y, so an operator pending outside the bracket takes it as
    // its left operand and the bracket's result as its right.
    Y() = BrcX[i];
    AddReg() = BrcAdd[i];
    CNo -= 1;
}

}  // namespace miqor
