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
    return u16(tbuf) + u"s  DLL" + numText16(static_cast<double>(IntReg[qor::kIntSteps]) + OpReg[qor::kOpStepsHi]) + u"  VB" +
           numText16(steps());
}

void Machine::HltTr() {
    THltSt = TClc_PgEnd = ui.msClock();
    const bool keyHalt = HLTON == Hlt::DllKey || HLTON == Hlt::DllFrmKey || HLTON == Hlt::FrmKey;
    if (keyHalt) Busy = 0;
    yield();
    if (HLTON == Hlt::VBCode || HLTON == Hlt::FrmKey) {
        NVBINI = X();
        PgPtINI = HltLC = PgPt;
    } else {
        HltLC = StsReg[qor::kStsPos] + 1 + (GrfTr == 1 ? GrfStDll : 0);
    }
    HltLX = IntX();
    HltDX = X();
    HltSX = longText16(HltLX) + u"  " + numText16(HltDX) + u"  再開 ⇒ F11, F12";
    ui.setCaption(LblId::L2, HltSX);
    DfTmClc = (TClc_PgEnd - TClc_PgSt) / 1000.0;
    L3Cptn = u"HLT " + longText16(HltLC) + u"  " + runSummaryTail();
    ui.setCaption(LblId::L3, L3Cptn);
    yield();
    if (cfg.HltCr == 1) setAbsCaret(HltLC - 1);
}

void Machine::HltOfTr() {
    DfTmHlt = (ui.msClock() - THltSt) / 1000.0;
    StsReg[qor::kStsStop] = 0;
    HltOff = HLTON;
    const bool codeHalt = HLTON == Hlt::DllCode || HLTON == Hlt::VBCode;
    if (codeHalt && textChanged && GrfTr == 0) {
        // The text was edited during the halt: join it again and take the
        // program from it; the run goes on at the same position.
        if (!Txt32KRcCrsr()) return;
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
