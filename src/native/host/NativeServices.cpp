// Services of the native engine's return codes that touch the graph area,
// and the report of the engine's errors.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/NumText.h"
#include "native/host/NativeHost.h"
#include "native/qor/ErrText.h"

namespace miqor {

namespace {
// |IntX| without overflow at the lowest Long.
double absIntX(Long v) { return std::fabs(static_cast<double>(v)); }
}  // namespace

// gJ: text of a J memory at the graph point.
void NativeHost::textAtPoint() {
    if (m.GrfJPrnt(absIntX(m.IntX()))) return;
    if (m.AbortCd) return;
    m.ChrReg[qor::kChrErrCode] = 78;
    m.ChrReg[qor::kChrErrPos] = m.StsReg[qor::kStsPos] + 1;
    ErrDLL();
}

// gC, gLc, gLC: the colour of |IntX| into cell 0 or 10, checked.
void NativeHost::colourService(int32_t code) {
    const double v = absIntX(m.IntX());
    const Long pos = m.StsReg[qor::kStsPos] + 1;
    switch (code) {
        case qor::kRetColour:
            if (!m.GrfClr16(qor::kGrfColour, v)) failService(u"16色(0～15) ", pos);
            break;
        case qor::kRetColour2:
            if (!m.GrfClr16M(qor::kGrfColour2, v)) failService(u"16M色(0～FFFF) ", pos);
            break;
        default:
            if (!m.GrfClr16(qor::kGrfColour2, v)) failService(u"16色(0～15) ", pos);
            break;
    }
}

void NativeHost::failService(const std::u16string& msg, Long pos) {
    m.err.ErrMsg = msg;
    m.ChrReg[qor::kChrErrCode] = 200;
    m.ChrReg[qor::kChrErrPos] = pos;
    ErrDLL();
}

// gS, gSL, gs, gsL: the block up to "gE" runs as a program of its own.
void NativeHost::DllTxtRcGrf(int32_t code) {
    Long* S = m.StsReg;
    // 1-based position of the opening command's last character. A block
    // opened inside another block has a segment offset: make it absolute.
    const Long last = S[qor::kStsPos] + 1 + (m.GrfTr == 1 ? m.GrfStDll : 0);
    const Long cmdLen = (code == qor::kRetSeg2DAxes || code == qor::kRetSeg3DAxes) ? 3 : 2;
    m.GrfTr = 1;
    S[qor::kStsRgnStart] = 0;
    S[qor::kStsMode] = qor::kModeGrfStart;
    S[qor::kStsPos] = last;
    m.GrfStDll = last;
    Long p = 0;
    for (Long i = last; i < m.PgLen; ++i) {
        char16_t a = m.PgTxt[static_cast<size_t>(i - 1)], b = m.PgTxt[static_cast<size_t>(i)];
        if ((a == u'g' || a == u'G') && (b == u'E' || b == u'e')) {
            p = i;
            break;
        }
    }
    if (p == 0) {
        // Reported at the "g" of the opening command.
        m.GrfTr = 0;
        S[qor::kStsPos] = last - 1;
        failService(u"gE がない", last - cmdLen + 1);
        return;
    }
    S[qor::kStsRgnEnd] = p - m.GrfStDll;
    m.GrfEndDll = p + 1;
    // Characters GrfStDll + 1 .. p + 1: the block and its closing "gE".
    const Long len = p + 1 - m.GrfStDll;
    const size_t need = static_cast<size_t>(std::max(len, segLen_)) + qor::kPgTail + 1;
    if (m.GrfPgByt.size() < need) m.GrfPgByt.resize(need, 0);
    const char16_t* t = m.PgTxt.data() + m.GrfStDll;
    for (Long i = 0; i < len; ++i) m.GrfPgByt[static_cast<size_t>(i)] = static_cast<uint8_t>(t[i] & 0xFF);
    std::fill(m.GrfPgByt.begin() + len, m.GrfPgByt.begin() + static_cast<long>(need), 0);
    segLen_ = len;
    bytesWritten(m);
    DllGrphTr(code);
}

// The frame of a block.
void NativeHost::DllGrphTr(int32_t code) {
    switch (code) {
        case qor::kRetSeg2D: m.ga.GEx(0); break;
        case qor::kRetSeg2DAxes: m.ga.GEx(1); break;
        case qor::kRetSeg3D: m.ga.GExZ(0); break;
        default: m.ga.GExZ(1); break;
    }
}

// gE: back to the whole program after the block.
void NativeHost::segmentEnd() {
    Long* S = m.StsReg;
    if (m.GrfTr != 1) {
        failService(u"gS がない", S[qor::kStsPos]);
        return;
    }
    m.GrfTr = 0;
    m.ga.GrfEndTr();
    if (m.AbortCd) return;
    S[qor::kStsRgnEnd] = m.PgLen - 1;
    S[qor::kStsMode] = qor::kModeGrfEnd;
    S[qor::kStsRgnStart] = 0;
    // After "gE" the program goes on behind it; after a return to a call
    // made before the segment, behind that call (cell 152 holds it).
    if (S[qor::kStsSegCalls] != -1) S[qor::kStsPos] = m.GrfEndDll - 1;
    S[qor::kStsSegCalls] = 0;
}

// ---------------------------------------------------------------------------
// The report of an error found by the engine or by a service (code 200).
void NativeHost::ErrDLL() {
    m.subs.errorReported(m);
    m.Busy = 0;
    // Capture the platform error, as every report does.
    m.err.ErrSeen = 1;
    m.err.ErrNmbr = m.err.PlatErrNmbr;
    m.cv.foreColor = kYellow;
    if (m.err.ErrNmbr != 0) {
        if (m.err.ErrNmbr == kErrCancel) {
            m.AbortCd = kErrCancel;
            m.cv.foreColor = m.ga.PFClr;
            m.err.PlatErrNmbr = 0;
            return;
        }
        m.err.ErrDtl = m.err.PlatErrDesc + u"\r\nErrNmbr = " + longText16(m.err.ErrNmbr) + u"\r\n";
    } else {
        m.err.ErrDtl.clear();
    }
    m.tb.TxtM[0] = m.err.ErrDtl;
    m.tb.TxtMName[0] = u"M0Er.TXT";
    m.err.PlatErrNmbr = 0;
    m.err.PlatErrDesc.clear();

    Long* C = m.ChrReg;
    for (int i = qor::kChrErrC5; i <= qor::kChrErrC7; ++i)
        if (C[i] == 0) C[i] = 95;
    const std::u16string msg = u16(qor::errDllMessage(C, u8(m.err.ErrMsg)));
    if (C[0] == 7 || C[0] == 8) C[qor::kChrErrPos] = C[qor::kChrErrPos2];
    const Long P = qor::errDllPos(C, m.GrfTr == 1, m.GrfStDll);
    m.IntTmp = P;
    const std::u16string R = u16(qor::errDllReport(u8(msg), u8(m.err.ErrDtl), P));
    m.err.lastReport = R;
    m.err.lastReportKind = ek::ErMsg;
    m.err.lastReportProc = u"DLLPg";
    m.err.lastReportPos = P;
    m.GrfTr = 0;
    m.ErrINI(R, P);
}

}  // namespace miqor
