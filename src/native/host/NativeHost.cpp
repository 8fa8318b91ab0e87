// Run start, the service loop and the hand-back of commands.
#include "native/host/NativeHost.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/NumText.h"

namespace miqor {

// Delegates with a default NativeLib, so the library is only opened when first needed.
NativeHost::NativeHost(Machine& mach) : NativeHost(mach, std::make_unique<NativeLib>()) {}

NativeHost::NativeHost(Machine& mach, std::unique_ptr<NativeLib> lib) : m(mach), lib_(std::move(lib)) {
    // Paired with the removal in the destructor, so the machine never calls a destroyed host.
    m.subs.add(this);
}

NativeHost::~NativeHost() { m.subs.remove(this); }

void bytesWritten(Machine& m) {
    // A process-wide counter. When it wraps to zero or below it restarts at 1, so the generation
    // stored in StsReg stays positive.
    static std::atomic<int32_t> next{0};
    int32_t g = ++next;
    if (g <= 0) g = next = 1;
    m.StsReg[qor::kStsPgGen] = g;
}

bool NativeHost::startNative(Machine&) {
    // Busy is set around the start so that StartDll, which returns at once while Busy is set,
    // cannot start a second run inside this one.
    m.Busy = 1;
    ClcStDllTr();
    m.Busy = 0;
    return true;
}

void NativeHost::programReread(Machine&) {
    // Only a run set up by ClcStDllTr (DLLSt 1) keeps a byte copy to refresh.
    if (m.DLLSt != 1) return;
    const size_t n = static_cast<size_t>(m.PgLen) + qor::kPgTail + 1;
    // Unlike DllTxtRc, this resizes to exactly PgLen plus the tail and zeroes it, so a shorter
    // text also shrinks the buffer.
    m.PgByt.assign(n, 0);
    std::vector<uint8_t>().swap(m.GrfPgByt);  // a graph segment sizes it when it starts
    segLen_ = 0;
    DllTxtRc();
}

bool NativeHost::engineVersion(Machine&, std::u16string& text) {
    // The first version cell is divided by 10000, so 12345 gives the number 1.2345. The second
    // cell follows in brackets.
    text = u"QOR.DLL_Version " + numText16(m.StsReg[qor::kStsVer1] / 10000.0) + u"[" +
           longText16(m.StsReg[qor::kStsVer2]) + u"]";
    return true;
}

bool NativeHost::available(std::string& err) {
    if (lib_->load()) return true;
    err = lib_->error();
    return false;
}

long double NativeHost::extX() const {
    long double v = 0;
    // Copies the first ten bytes of MemF, the engine's extended X, into a zeroed long double, so
    // the bytes past those ten stay zero.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(m.MemF), 10);
    return v;
}

std::string NativeHost::extXText() const {
    long double v = extX();
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    // %.21Lg prints 21 significant digits and drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

// ---------------------------------------------------------------------------
// F12.
void NativeHost::StartDll() {
    if (m.Busy) return;
    // While a run is active, F12 only releases a pending halt; without one it just shows the
    // running notice in both labels.
    if (m.PgON != Pg::Idle) {
        if (m.HLTON == Hlt::None) {
            m.ui.setCaption(LblId::L2, u"プログラム実行中");
            m.ui.setCaption(LblId::L4, u"プログラム実行中");
            return;
        }
        m.HltOfTr();
        return;
    }
    // After an abort that was already reported, the graph area is reset before a new run.
    if (m.AbortCd == kAbortReported) {
        m.cv.setPrintScale();
        m.cv.clear();
    }
    // A negative PgStCntrl tells ClcStDllTr this is not a label start; with a halt release pending
    // it takes the resume path.
    m.PgStCntrl = -1;
    m.Busy = 1;
    ClcStDllTr();
    m.Busy = 0;
}

void NativeHost::ClcStDllTr() {
    m.CallName = Eng::DLL;
    Long* S = m.StsReg;
    // A resume keeps the registers and position the engine stopped with and goes straight to the
    // service loop.
    if (m.PgStCntrl < 0 && m.HltOff != Hlt::None) {
        // Resumption after a halt release, which has set the entry mode.
        m.ui.setCaption(LblId::L2, u"");
        m.CnclSw = false;
        m.HltOff = Hlt::None;
    } else {
        // A fresh start marks the native engine as running and resets the call count for this run.
        m.VBDLLTr = Eng::DLL;
        m.DLLSt = 1;
        m.DLLTr = 1;
        m.GrfTr = 0;
        m.CnclSw = false;
        calls = 0;
        // DLLSt -1 records a start that failed before any engine call.
        if (!m.PgStTr1()) {
            m.DLLSt = -1;
            m.DLLTr = 0;
            return;
        }
        // The program bytes must be copied before PgStTr2 and before the first engine call reads
        // them.
        DllTxtRc();
        m.PgStTr2();
        S[qor::kStsPos] = 0;
        S[qor::kStsMode] = qor::kModeStartTop;
        // The number of steps per engine call comes from the OtCnt setting.
        m.IntReg[qor::kIntPeriod] = m.cfg.OtCnt;
        if (m.cfg.PgStP == 1) {
            S[qor::kStsMode] = qor::kModeStartAt;
            // The engine position is a 0-based absolute offset: a caret of 5 behind a front part
            // of 100 characters gives 104.
            S[qor::kStsPos] = m.ui.caret() + static_cast<Long>(m.tb.TFXFront.size()) - 1;
        }
        if (m.PgStCntrl >= 0) {
            // The label's offset from a fresh scan of this text.
            Long lbl = m.PgStCntrl;
            // The label number is saved first because PgStCntrl is overwritten before LblTr scans.
            m.PgStCntrl = -2;
            m.LblTr();
            if (m.AbortCd) return;
            S[qor::kStsMode] = qor::kModeStartAt;
            // Label numbers above 10000 give position -1, so the engine starts at the top.
            S[qor::kStsPos] = (lbl <= 10000 ? m.LblTbl[static_cast<size_t>(lbl)] : 0) - 1;
        }
    }
    DLLPg();
    // Both an abort and a normal end leave graph-segment mode off.
    if (m.AbortCd != 0 || m.PgON == Pg::Idle) {
        m.GrfTr = 0;
        return;
    }
    if (m.HLTON != Hlt::None) {
        // The release puts NVBINI back into X; keep the value shown now.
        m.NVBINI = m.X();
        m.HltTr();
    }
}

void NativeHost::DllTxtRc() {
    // The buffer only grows here; bytes from PgLen to its end are zeroed below, so the engine sees
    // zeros past the text.
    const size_t need = static_cast<size_t>(m.PgLen) + qor::kPgTail + 1;
    if (m.PgByt.size() < need) m.PgByt.assign(need, 0);
    m.StsReg[qor::kStsRgnEnd] = m.PgLen - 1;
    uint8_t* b = m.PgByt.data();
    const char16_t* t = m.PgTxt.data();
    // Only the low byte of each UTF-16 unit is kept; a unit 0x3042 becomes 0x42.
    for (Long i = 0; i < m.PgLen; ++i) b[i] = static_cast<uint8_t>(t[i] & 0xFF);
    std::fill(m.PgByt.begin() + m.PgLen, m.PgByt.end(), 0);
    // A new generation number tells the engine its decoded form of the old bytes is stale.
    bytesWritten(m);
}

bool NativeHost::loadOrReport() {
    // The library is loaded once; after a failed load, later calls keep failing without a second
    // search.
    if (lib_->loaded() || lib_->load()) return true;
    // The description chosen depends on whether the library was missing or only its entry point.
    const bool noEntry = lib_->errNmbr() == NativeLib::kErrNoEntry;
    m.ui.setCaption(LblId::L2, u"DLLエラー  ErrNmbr = " + longText16(lib_->errNmbr()));
    std::u16string desc =
        noEntry ? u"ネイティブエンジンの入口 SbDl が見つからない" : u"ネイティブエンジン libqor.so が見つからない";
    m.PlatErr(lib_->errNmbr(), desc + u"\r\n" + u16(lib_->error()), u"DLLPg");
    return false;
}

int32_t NativeHost::callEngine() {
    // Inside a graph segment the engine runs over the segment's own bytes, so its positions are
    // relative to GrfStDll.
    uint8_t* pg = m.GrfTr == 1 ? m.GrfPgByt.data() : m.PgByt.data();
    ++calls;
    return lib_->entry()(0, m.IntReg, m.StsReg, m.DllCallStck, m.ChrReg, m.DllLblTbl, m.MemM,
                         reinterpret_cast<uint8_t*>(m.MemF), reinterpret_cast<uint8_t*>(m.MemXE), m.MemN, m.GrfReg,
                         m.OpReg, pg);
}

// ---------------------------------------------------------------------------
// The service loop.
void NativeHost::DLLPg() {
    // Errors raised while serving return codes are reported under DLLPg.
    m.err.ErrProc = u"DLLPg";
    if (!loadOrReport()) return;
    Long* S = m.StsReg;
    // A key halt raised inside the engine resumes at its next position. A halt raised inside a
    // built-in command re-runs that command at PgPtINI first. Other halt kinds are simply cleared.
    if (m.HltOff == Hlt::DllFrmKey) {
        m.HltOff = Hlt::None;
        if (!vbStep(S[qor::kStsPos] + 1)) return;
    } else if (m.HltOff == Hlt::VBCode || m.HltOff == Hlt::FrmKey) {
        m.HltOff = Hlt::None;
        if (!vbStep(m.PgPtINI + 1)) return;
    } else if (m.HltOff != Hlt::None) {
        m.HltOff = Hlt::None;
    }
    // A limit of 1e300 or more counts as no limit.
    const bool limited = m.stepLimit < 1e300;
    Long period = m.IntReg[qor::kIntPeriod], lastSet = period;
    while (m.PgSt != 0) {
        if (S[qor::kStsStop] != 0) break;
        if (m.VBDLLTr != Eng::DLL) m.VBDLLTr = Eng::DLL;
        if (limited) {
            // A step limit shortens the last period, so that the engine
            // returns after exactly the last allowed step.
            if (m.IntReg[qor::kIntPeriod] != lastSet) period = m.IntReg[qor::kIntPeriod];
            const double left = m.stepLimit - stepsDone();
            // With limit 1000, 995 steps done and period 100, the last call runs 5 steps. Less
            // than one step left still runs one.
            lastSet = left < period ? static_cast<Long>(left < 1 ? 1 : left) : period;
            m.IntReg[qor::kIntPeriod] = lastSet;
        }
        const int32_t code = callEngine();
        SbDlTr = code;
        // The range note is kept for the whole iteration (the show and @ cases read it) but
        // cleared in the register once its caption is shown.
        xNote_ = m.ChrReg[qor::kChrRangeNote];
        if (Long note = xNote_; note != 0) {
            if (note == qor::kNoteTooSmall) m.ui.setCaption(LblId::L4, u"tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0");
            else if (note == qor::kNoteTooLarge) m.ui.setCaption(LblId::L4, u"±10^+308 < tmp(DLL)");
            m.ChrReg[qor::kChrRangeNote] = 0;
        }
        switch (code) {
            case qor::kRetPeriod: m.yield(); break;
            case qor::kRetPlot2D: m.plot2D(); break;
            case qor::kRetPlot3D: m.plot3D(); break;
            case qor::kRetGrfText: textAtPoint(); break;
            case qor::kRetColour:
            case qor::kRetColour2:
            case qor::kRetColour2Pal: colourService(code); break;
            case qor::kRetShow:
            case qor::kRetPrint:
            case qor::kRetData: {
                // X beyond the double range is shown from the engine's own X.
                const std::u16string ext = xNote_ != 0 ? extShowText() : std::u16string();
                const std::u16string* xt = xNote_ != 0 ? &ext : nullptr;
                if (code == qor::kRetShow) m.cmdShowLbl(xt);
                else if (code == qor::kRetPrint) m.cmdShowGraph(xt);
                else m.cmdShowData(xt);
                // Each command served for the engine counts in FXPGC2.
                m.FXPGC2 += 1;
                break;
            }
            case qor::kRetHandBack:
                // On failure the run is already ended or halted, so the stop-code handling after
                // the loop is skipped.
                if (!FXPGDLL()) return;
                break;
            case qor::kRetSeg2D:
            case qor::kRetSeg2DAxes:
            case qor::kRetSeg3D:
            case qor::kRetSeg3DAxes: DllTxtRcGrf(code); break;
            case qor::kRetSegEnd: segmentEnd(); break;
            case qor::kRetDate: {
                // The engine leaves its cursor on "$" or on the letter after it.
                Long p = S[qor::kStsPos];
                const std::vector<uint8_t>& pg = m.GrfTr == 1 ? m.GrfPgByt : m.PgByt;
                // The bounds check keeps a stray engine position from reading past the byte
                // buffer.
                bool onDollar = p >= 0 && static_cast<size_t>(p) < pg.size() && pg[static_cast<size_t>(p)] == '$';
                Long base = m.GrfTr == 1 ? m.GrfStDll : 0;
                m.VBDLLTr = Eng::DLLVB;
                m.PgPt = base + (onDollar ? p + 1 : p);  // the "$"
                m.PgCh = m.at(m.PgPt);
                // A "$" as the last character of the program has no letter to read.
                if (m.PgPt + 1 > m.PgLen) {
                    m.Err(ek::ErMsg, u"$_", u"FXPG");
                    return;
                }
                m.DateTr();
                if (m.AbortCd) return;
                // The built-in position goes back to the engine's 0-based, segment-relative form.
                S[qor::kStsPos] = m.PgPt - 1 - base;
                // The new X returns to the engine through OpReg, and mode NewX makes it pick the
                // value up.
                m.OpReg[qor::kOpX] = m.IntX();
                S[qor::kStsMode] = qor::kModeNewX;
                m.FXPGC2 += 1;
                break;
            }
            // Leaves the loop directly, skipping the abort, cancel and step-limit checks, to
            // process the stop code.
            case qor::kRetStopped: goto afterLoop;
            case qor::kRetEnd:
                m.EEnd = 1;
                // EndPt is 1-based and absolute: engine position 9 in a segment starting at 200
                // gives 210.
                m.EndPt = S[qor::kStsPos] + 1 + (m.GrfTr == 1 ? m.GrfStDll : 0);
                m.PgEndTr();
                break;
            case qor::kRetHalt:
                // The stop code is set and the loop returns at once, so afterLoop does not touch
                // it.
                S[qor::kStsStop] = 81;
                m.HLTON = Hlt::DllCode;
                return;
            case qor::kRetError: ErrDLL(); break;
            default: {  // end of the region
                m.EndPt = S[qor::kStsPos] + 1 + (m.GrfTr == 1 ? m.GrfStDll : 0);
                // The region end prints X with print mode 4 before ending the run.
                m.PrntPtX = 4;
                const std::u16string ext = xNote_ != 0 ? extShowText() : std::u16string();
                m.printX(xNote_ != 0 ? &ext : nullptr);
                m.PgEndTr();
                break;
            }
        }
        // Returning here also skips the stop-code handling after the loop.
        if (m.AbortCd != 0 || m.CnclSw) return;
        // At the limit the run stops before the next step; when only blanks
        // are left, one more call ends it normally without a step.
        if (limited && m.PgON != Pg::Idle && stepsDone() >= m.stepLimit && !onlyBlanksLeft()) {
            // Busy is cleared before PgOfTr ends the run.
            m.Busy = 0;
            m.PgOfTr();
        }
    }
afterLoop:
    // Stop code 8 becomes 80 and sets a key halt unless another halt is already set. Codes 9 and
    // 99 are cleared and end the run. Any other code is left as it is.
    switch (S[qor::kStsStop]) {
        case 8:
            S[qor::kStsStop] = 80;
            if (m.HLTON == Hlt::None) m.HLTON = Hlt::DllKey;
            break;
        case 9:
        case 99:
            S[qor::kStsStop] = 0;
            m.PgOfTr();
            break;
        default: break;
    }
}

std::u16string NativeHost::extShowText() const { return u16(numTextExt(extX())); }

double NativeHost::stepsDone() const {
    // The engine's step count, a high part kept in OpReg, and the built-in interpreter's steps
    // together.
    return static_cast<double>(m.IntReg[qor::kIntSteps]) + m.OpReg[qor::kOpStepsHi] + m.steps();
}

bool NativeHost::onlyBlanksLeft() const {
    // Inside a graph segment the answer is always false, so the limit check stops the run.
    if (m.GrfTr == 1) return false;
    const Long end = m.StsReg[qor::kStsRgnEnd];
    // A position already at or past the region end leaves nothing to scan and counts as only
    // blanks.
    for (Long i = m.StsReg[qor::kStsPos] + 1; i <= end; ++i) {
        // A position outside the byte buffer counts as real content, not blanks.
        if (i < 0 || static_cast<size_t>(i) >= m.PgByt.size()) return false;
        const uint8_t b = m.PgByt[static_cast<size_t>(i)];
        if (b != ' ' && b != '\r' && b != '\n') return false;
    }
    return true;
}

// One command of the built-in interpreter at a 1-based position.
bool NativeHost::vbStep(Long pgPt) {
    // PgPt is 1-based; after FXPG the engine position is set to PgPt-1, the 0-based index of the
    // next character.
    m.PgPt = pgPt;
    m.FXPG();
    m.StsReg[qor::kStsPos] = m.PgPt - 1;
    if (m.AbortCd != 0 || m.PgON == Pg::Idle) return false;
    // A key halt during the command resumes in the engine right after it.
    return m.HLTON == Hlt::None;
}

bool NativeHost::FXPGDLL() {
    Long* S = m.StsReg;
    const char16_t C = static_cast<char16_t>(S[qor::kStsCmd]);
    // In a graph segment only "@" may be handed back; anything else is reported and the run
    // returns.
    if (m.GrfTr == 1 && C != u'@') {
        m.Err(ek::ErMsg, u"gS[gs]～gEの間では使用できないコード", u"DLLPg");
        return false;
    }
    m.VBDLLTr = Eng::DLLVB;
    // Inside a graph segment the engine's offsets are relative to it.
    const Long base = m.GrfTr == 1 ? m.GrfStDll : 0;
    if (C == u'@' || (C == u'P' && S[qor::kStsLetter] == 'J')) {
        // The engine consumed the letter; the command reads it again.
        m.PgPt = S[qor::kStsPos] + base;
        m.PgCh = m.at(m.PgPt);
        if (C == u'@') {
            // "@" as the last character of the program has no letter to read.
            if (m.PgPt + 1 > m.PgLen) {
                m.Err(ek::ErMsg, u"@_", u"FXPG");
                return false;
            }
            // The conversions of X cannot take a value beyond the double
            // range: the overflow report, not a conversion of the stale cell.
            const Long letter = S[qor::kStsLetter];
            // letter > 0 matters: strchr with 0 would match the string's terminator.
            if (xNote_ == qor::kNoteTooLarge && letter > 0 && letter < 128 &&
                std::strchr("AUbhdt", static_cast<int>(letter))) {
                m.PlatErr(kErrOverflow, u"オーバーフローしました。", u"DLLPg");
                return false;
            }
            // X is passed to the built-in command through NmbrReg, and the mode tells the engine
            // to clear its operands on return.
            m.NmbrReg = m.OpReg[qor::kOpX];
            S[qor::kStsMode] = qor::kModeClearOps;
            m.VBTr1();
        } else {
            m.PrntTr();
        }
        if (m.AbortCd) return false;
        S[qor::kStsPos] = m.PgPt - 1 - base;
        VBStepSw = false;
    } else {
        // For other P commands the built-in step begins one character earlier than for other
        // handed-back codes.
        if (C == u'P') S[qor::kStsPos] -= 1;
        VBStepSw = true;
    }
    // Commands the engine did not consume are run whole by the built-in interpreter from the
    // engine's position.
    if (VBStepSw) return vbStep(S[qor::kStsPos] + 1);
    m.FXPGC2 += 1;
    // Control goes back to the native engine for the next call.
    m.VBDLLTr = Eng::DLL;
    return true;
}

}  // namespace miqor
