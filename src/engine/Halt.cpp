// Halts: the halt command, entering a halt and releasing it, and the stop
// keys of the window.
#include <cstdio>

#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

void Machine::HltCode() {
    StsReg[qor::kStsStop] = 82;
    HLTON = Hlt::VBCode;
}

std::u16string Machine::runSummaryTail() const {
    char tbuf[32];
    std::snprintf(tbuf, sizeof tbuf, "%.2f", DfTmClc);
    return u16(tbuf) + u"s  DLL" + numText16(static_cast<double>(IntReg[qor::kIntSteps]) + OpReg[qor::kOpStepsHi]) +
           u"  VB" + numText16(steps());
}

void Machine::HltTr() {
    THltSt = TClc_PgEnd = ui.msClock();
    const bool keyHalt = HLTON == Hlt::DllKey || HLTON == Hlt::DllFrmKey || HLTON == Hlt::FrmKey;
    const bool timer = subs.timerHolds(*this);  // the countdown timer drives the run
    if (keyHalt) {
        if (timer) subs.halting(*this);  // it pauses and keeps its remaining time
        Busy = 0;
    }
    yield();
    if (HLTON == Hlt::VBCode || HLTON == Hlt::FrmKey) {
        NVBINI = X();
        PgPtINI = HltLC = PgPt;
    } else {
        HltLC = StsReg[qor::kStsPos] + 1 + (GrfTr == 1 ? GrfStDll : 0);
    }
    HltLX = IntX();
    HltDX = X();
    if (!timer) {
        HltSX = longText16(HltLX) + u"  " + numText16(HltDX) + u"  再開 ⇒ F11, F12";
        ui.setCaption(LblId::L2, HltSX);
    } else if (keyHalt) {
        HltSX = u"Tm 再開 ⇒ F11, F12";
        ui.setCaption(LblId::L2, HltSX);
    }
    DfTmClc = (TClc_PgEnd - TClc_PgSt) / 1000.0;
    L3Cptn = u"HLT " + longText16(HltLC) + u"  " + runSummaryTail();
    ui.setCaption(LblId::L3, L3Cptn);
    yield();
    if (cfg.HltCr == 1) tb.setAbsCaret(HltLC - 1);
    if (timer) {
        // The timer releases the run: a key halt becomes a code halt.
        if (HLTON == Hlt::DllKey || HLTON == Hlt::DllFrmKey) HLTON = Hlt::DllCode;
        else if (HLTON == Hlt::FrmKey) HLTON = Hlt::VBCode;
    }
}

void Machine::HltOfTr() {
    DfTmHlt = (ui.msClock() - THltSt) / 1000.0;
    StsReg[qor::kStsStop] = 0;
    HltOff = HLTON;
    const bool codeHalt = HLTON == Hlt::DllCode || HLTON == Hlt::VBCode;
    if (codeHalt && textChanged && GrfTr == 0) {
        // The text was edited during the halt: join it again and take the
        // program from it; the run goes on at the same position.
        if (!tb.Txt32KRcCrsr()) return;
        extractProgram(tb.TFXAll);
        textChanged = false;
        subs.programReread(*this);
    }
    ui.setCaption(LblId::L3, u"HLT OFF (" + std::u16string(engText(VBDLLTr)) + u")  " + L3Cptn);
    yield();
    HLTON = Hlt::None;
    LblTrSw = 0;
    StsReg[qor::kStsMode] = 9;
    X() = NVBINI;
    if (subs.releasing(*this)) return;  // a key halt paused the countdown: it resumes the run
    ui.setCaption(LblId::L2, u"");
    ui.setBusyPointer(true);
    if (HltOff == Hlt::DllKey || HltOff == Hlt::DllCode || HltOff == Hlt::DllFrmKey) {
        subs.startNative(*this);
    } else {
        Busy = 1;
        ClcStVBTr();
        Busy = 0;
    }
}

// ---------------------------------------------------------------------------
// Stop keys. They only set flags or end the run; a loop in progress sees
// the change at its next step end.

void Machine::haltKey() {
    CnclSw = true;
    if ((PgON == Pg::Timer || PgON == Pg::TimerEnded) && subs.timerHolds(*this)) {
        const bool halted = HLTON != Hlt::None;
        HLTON = DLLSt == 1 ? Hlt::DllFrmKey : Hlt::FrmKey;
        if (halted) HltTr();  // the loop is not running: halt at once
        return;
    }
    if (PgON != Pg::On) return;
    if (HLTON == Hlt::VBCode || HLTON == Hlt::DllCode) {
        CnclSw = false;
        return;
    }
    HLTON = DLLSt == 1 ? Hlt::DllFrmKey : Hlt::FrmKey;
}

void Machine::stopKey() {
    Busy = 0;
    if (PgON != Pg::Idle) PgOfTr();
}

void Machine::forcedStopKey() {
    subs.forcedStop(*this);
    if (PgON != Pg::Idle) PgOfTr();
    Busy = 0;
    err.forcedStop = true;
    PlatErr(11, u"", u"FMainKey");
}

void Machine::resetRunClock() {
    TClc_PgSt = ui.msClock();
    ui.setCaption(LblId::L3, u"0[Sec]");
}

}  // namespace miqor
