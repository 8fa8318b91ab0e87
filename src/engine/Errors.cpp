// The error report: record, capture of the platform error, the report text
// on the graph area and in text memory 0, and the reset that ends the run.
#include <cmath>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
// Only the range kinds get a suffix here; a non-null result also makes the report text below
// include the message.
const char16_t* rangeText(const std::u16string& kind) {
    if (kind == ek::TmpMEr) return u"  範囲外   -2147483648 ≦ X ≦ 2147483647";
    if (kind == ek::tmpMVBEr) return u"  範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308";
    if (kind == ek::LEr) return u"  範囲外  :LX  0 ≦ X ≦ 10000";
    if (kind == ek::MEr) return u"  範囲外   MX  0 ≦ X ≦ 20050";
    if (kind == ek::NEr) return u"  範囲外   NX  0 ≦ X ≦ 2050";
    if (kind == ek::XEr) return u"  範囲外   XN  0 ≦ N ≦ 1050";
    if (kind == ek::JEr) return u"  範囲外   JX  0 ≦ X ≦ 22000";
    if (kind == ek::AEr) return u"  範囲外   XN  0 ≦ N ≦ 1000";
    return nullptr;
}
}  // namespace

// Records the message, kind and procedure, then reports at once through ErrEXE.
void Machine::Err(const char16_t* kind, const std::u16string& msg, const char16_t* proc) {
    err.ErrMsg = msg;
    err.ErrKind = kind;
    err.ErrProc = proc;
    ErrEXE(kind);
}

// The number and description stay pending until ErrEXE copies the number into ErrNmbr and builds
// the detail text from both.
void Machine::PlatErr(Long nmbr, const std::u16string& desc, const char16_t* proc) {
    err.PlatErrNmbr = nmbr;
    err.PlatErrDesc = desc;
    err.ErrMsg.clear();
    err.ErrKind = ek::OnEr;
    err.ErrProc = proc;
    ErrEXE(ek::OnEr);
}

bool Machine::checkFinite(double v, const char16_t* proc) {
    if (std::isfinite(v)) return true;
    PlatErr(kErrOverflow, u"オーバーフローしました。", proc);
    return false;
}

void Machine::unknownChar() {
    static const char16_t* hex = u"0123456789ABCDEF";
    char16_t c = PgCh;
    std::u16string m;
    m += c;
    m += u" [";
    // The message holds the character, its UTF-16 code as four hex digits (u'A' gives 0041) and
    // its cp932Hex text.
    for (int sh = 12; sh >= 0; sh -= 4) m += hex[(c >> sh) & 0xF];
    m += u"] (";
    m += cp932Hex(c);
    m += u")   コードでない";
    Err(ek::ErMsg, m, u"FXPG");
}

void Machine::ErrEXE(const std::u16string& kindIn) {
    std::u16string kind = kindIn;
    subs.errorReported(*this);
    bool wasBusy = Busy != 0;
    Busy = 0;
    // Capture the platform error.
    err.ErrSeen = 1;
    err.ErrNmbr = err.PlatErrNmbr;
    cv.foreColor = kYellow;
    // The cancel number ends here without a report: it sets AbortCd, restores the print colour and
    // clears the pending number.
    if (err.ErrNmbr != 0) {
        if (err.ErrNmbr == kErrCancel) {
            AbortCd = kErrCancel;
            cv.foreColor = ga.PFClr;
            err.PlatErrNmbr = 0;
            return;
        }
        if (err.ErrNmbr == 11 && !wasBusy && err.forcedStop) err.ErrDtl = u"MIQOR.EXEの処理中止";
        else err.ErrDtl = err.PlatErrDesc + u"\r\nErrNmbr = " + longText16(err.ErrNmbr) + u"\r\n";
    } else {
        err.ErrDtl.clear();
    }
    // Text memory 0 holds the detail for now; ErrINI later replaces it with the full report.
    tb.TxtM[0] = err.ErrDtl;
    tb.TxtMName[0] = u"M0Er.TXT";
    Long nmbr = err.ErrNmbr;
    err.PlatErrNmbr = 0;
    err.PlatErrDesc.clear();
    err.forcedStop = false;
    // This number, when raised by either of the two text-file open procedures, is reported as a
    // message kind with its own text.
    if (nmbr == 62 && (err.ErrProc == u"TxtFOpn" || err.ErrProc == u"TxtFMOpn")) {
        kind = ek::ErMsg;
        err.ErrMsg = u"標準のテキストファイルでない";
    }
    if (const char16_t* rt = rangeText(kind)) err.ErrMsg += rt;
    std::u16string R;
    bool range = rangeText(kind) != nullptr;
    // A platform error reports only its detail. Message and range kinds report the message and
    // then the detail, and any other kind starts empty.
    if (kind == ek::OnEr) R = err.ErrDtl;
    else if (kind == ek::ErMsg || kind == ek::ErMsgNPg || range) R = u" " + err.ErrMsg + u"\r\n" + err.ErrDtl;
    Long P;
    // The reported position is 0 when DLLSt is -1. When DLLSt is 1 and VBDLLTr is Eng::DLL, it
    // comes from StsReg (plus GrfStDll when GrfTr is 1). Otherwise it is the cursor PgPt.
    if (DLLSt == -1) P = 0;
    else if (DLLSt == 1 && VBDLLTr == Eng::DLL) P = StsReg[qor::kStsPos] + 1 + (GrfTr == 1 ? GrfStDll : 0);
    else P = PgPt;
    if (kind != ek::OnEr && kind != ek::ErMsgNPg) R += u"ErPt=" + longText16(P) + u"  [EXE]";
    err.lastReport = R;
    err.lastReportKind = kind;
    err.lastReportProc = err.ErrProc;
    err.lastReportPos = P;
    ErrINI(R, P);
}

int32_t WindowLayout::errYStep() const {
    double frac = ScrMd - std::floor(ScrMd);
    switch (WndLayout) {
        // Layout 0 with TPSz0 = 1 and a fractional ScrMd part of 0.3 steps 2500 down per report;
        // with a part of 0.7, only 1000.
        case 0: return toLong(TPSz0 * (frac < 0.55 ? 2500 : 1000));
        case 2: return toLong(TPSzL * 1000);
        case 3: return toLong(TPSzP * 1000);
        case 4: return toLong(TPSzT * 1500);
        case 5: return toLong(TPSzS * (SmlSz < 0.55 ? 2500 : 1000));
        default: return 700;
    }
}

void Machine::ErrINI(const std::u16string& R, Long P) {
    ui.stopTimers();
    subs.errorReported(*this);
    ui.setCaption(LblId::L10, u"");
    ui.setCaption(LblId::L11, u"");
    ui.setCaption(LblId::L12, u"");
    ui.showMainWindow();
    PgStCntrl = -1;
    PgON = Pg::Idle;
    err.ErrProc.clear();
    PgOFF = PgSt = 0;
    HLTON = Hlt::None;
    HltOff = Hlt::None;
    ui.setBusyPointer(false);
    DLLSt = -1;
    if (!startingUp) ga.GrfPtSw = 0;
    ui.setCaption(LblId::L3, u"");
    err.ErrMsg.clear();
    tb.TxtM[0] = R;
    tb.TxtMName[0] = u"M0Er.TXT";
    yield();
    ui.hideDataText();
    cv.setPrintScale();
    // The first report of a run prints at ErrYPt. Each later one, while AbortCd stays
    // kAbortReported, goes one layout step lower.
    if (AbortCd == kAbortReported) {
        err.ErrYPt += ui.layout.errYStep();
    } else {
        AbortCd = kAbortReported;
    }
    // Past 1800 the graph area is cleared and reports start again at the top.
    if (err.ErrYPt > 1800) {
        cv.clear();
        err.ErrYPt = 25;
    }
    cv.currentX = 0;
    cv.currentY = err.ErrYPt;
    cv.foreColor = kYellow;
    size_t logFrom = cv.printLog ? cv.printLog->size() : 0;
    // Print line by line.
    size_t s = 0;
    // Each CRLF-ended line prints from x = 0, and a last piece without CRLF is printed as well. A
    // text ending in CRLF stops once s reaches its size.
    while (s <= R.size()) {
        size_t e = R.find(u"\r\n", s);
        if (e == std::u16string::npos) {
            if (s < R.size()) cv.print(R.substr(s));
            break;
        }
        cv.currentX = 0;
        cv.print(R.substr(s, e - s));
        s = e + 2;
    }
    cv.foreColor = ga.PFClr;
    if (cv.printLog) err.reportPrints.emplace_back(logFrom, cv.printLog->size());
    for (int i = 0; i <= 5; ++i) ChrReg[100 + i] = ChrReg[i];
    if (!startingUp) {
        Long C = P;
        // P is 1-based and the caret 0-based, so a position of 0 still puts the caret at the
        // start. The cursor is then moved beyond the end of the text.
        if (C < 1) C = 1;
        tb.setAbsCaret(C - 1);
        PgPt = PgLen + 2;
    }
}

}  // namespace miqor
