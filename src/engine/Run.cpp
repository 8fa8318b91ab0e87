// Run start, the step loop, the label scan and the end of a run.
#include <cmath>
#include <cstdio>

#include <optional>

#include "engine/Decoded.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/Operand.h"

namespace miqor {

namespace {
// Only ASCII '0' to '9' count, so full-width digits never start or extend a label number.
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// Each named register and memory pointer is aimed at the matching array of the one SharedArrays
// object allocated here (sh). The branch character arrays start as spaces, the same state PgINI
// leaves them in.
Machine::Machine(Surface& s, Canvas& c) : ui(s), cv(c), sh(new SharedArrays) {
    IntReg = sh->IntReg;
    StsReg = sh->StsReg;
    DllCallStck = sh->DllCallStck;
    ChrReg = sh->ChrReg;
    DllLblTbl = sh->DllLblTbl;
    MemM = sh->MemM;
    MemF = sh->MemF;
    MemXE = sh->MemXE;
    MemN = sh->MemN;
    GrfReg = sh->GrfReg;
    OpReg = sh->OpReg;
    BrcXD.fill(u' ');
    BrcPM.fill(u' ');
}

Machine::~Machine() = default;

// Rounds to the nearest integer under the current rounding mode. With the default mode, 2.5 gives
// 2 and 3.5 gives 4. Callers check inLongRange first.
Long toLong(double v) { return static_cast<Long>(std::nearbyint(v)); }
// The bounds of a signed 32-bit value, both inclusive. A NaN fails both comparisons and so counts
// as out of range.
bool inLongRange(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }
// Truncates toward zero, so -2.7 gives -2.
Long truncLong(double v) { return static_cast<Long>(std::trunc(v)); }

// The whole main text, with the shown page between the front and rear pages.
std::u16string Machine::joinedText() const { return tb.TFXFront + ui.mainText() + tb.TFXRear; }

// ---------------------------------------------------------------------------
// F11: the start command with its guards.
void Machine::StartVB() {
    // A run in progress keeps Busy set while it yields; a second start then
    // only says so.
    if (PgON != Pg::Idle && (HLTON == Hlt::None || subs.timerHolds(*this))) {
        ui.setCaption(LblId::L2, u"プログラム実行中");
        ui.setCaption(LblId::L4, u"プログラム実行中");
        return;
    }
    // Busy stays set for the whole of ClcStVBTr, so a start that arrives while a run is yielding
    // inside it does nothing.
    if (Busy) return;
    // Reached only for a halted run that no timer holds. Such a run is released through HltOfTr
    // instead of being started anew.
    if (PgON != Pg::Idle) {
        HltOfTr();
        return;
    }
    // After a reported error, the graph area gets its print scale back and is cleared before the
    // new run.
    if (AbortCd == kAbortReported) {
        cv.setPrintScale();
        cv.clear();
    }
    // -1 means no start label, so ClcStVBTr either resumes a run or starts from the text.
    PgStCntrl = -1;
    Busy = 1;
    ClcStVBTr();
    Busy = 0;
}

// There are two ways in. It resumes when the native engine has handed the run back (DllStVBTr 1),
// or when a "," or Esc halt is being released; in that case it continues one past PgPtINI.
// Otherwise it reads the program anew and starts at the top or at the caret. When PgStCntrl holds
// a label number, it starts just after that label instead. Both ways then run FXPG and, on a halt,
// HltTr.
void Machine::ClcStVBTr() {
    CallName = Eng::VB;
    bool resume = false;
    if (PgStCntrl < 0) {
        if (DllStVBTr == 1) {
            DllStVBTr = 0;
            resume = true;
        } else if (HltOff == Hlt::VBCode || HltOff == Hlt::FrmKey) {
            ui.setCaption(LblId::L2, u"");
            HltOff = Hlt::None;
            PgPt = PgPtINI + 1;
            resume = true;
        }
    }
    if (!resume) {
        VBDLLTr = Eng::VB;
        DLLSt = 0;
        DLLTr = 0;
        if (!PgStTr1()) return;
        PgStTr2();
        // The caret counts within the shown page, so the front page's length makes it absolute,
        // and +1 makes it 1-based. For example, a front page of 20000 characters and caret 5 give
        // PgPt 20006.
        if (cfg.PgStP == 1) PgPt = ui.caret() + static_cast<Long>(tb.TFXFront.size()) + 1;
        if (PgStCntrl >= 0) {
            Long lbl = PgStCntrl;
            PgStCntrl = -2;
            LblTr();
            if (AbortCd) return;
            // LblTbl holds the position of the label's last digit, so +1 starts on the character
            // after the label. A missing label (entry 0) or a number above 10000 starts at the
            // top. LblTrSw is now 1, so FXPG does not scan again.
            PgPt = (lbl <= 10000 ? LblTbl[static_cast<size_t>(lbl)] : 0) + 1;
        }
    }
    FXPG();
    if (AbortCd) return;
    if (HLTON != Hlt::None) HltTr();
}

bool Machine::extractProgram(const std::u16string& all) {
    // The program ends before the first ":E" (either case).
    size_t cut = all.size();
    // For example, "1+2:E;note" gives cut 3 and the program "1+2".
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == u':' && (all[i + 1] == u'E' || all[i + 1] == u'e')) {
            cut = i;
            break;
        }
    }
    if (cut > 0x7FFFFF00u) cut = 0x7FFFFF00u;
    // The program text is the start of the joined text, not a copy of it;
    // the joined text is rebuilt before every use.
    if (&all == &tb.TFXAll.str() && tb.TFXAll.buffer()) {
        // The program takes a part of the joined text's own buffer. The joined text then lets go
        // of that buffer, so the program text is its only holder.
        PgTxt.assign(tb.TFXAll.buffer(), 0, cut);
        tb.TFXAll.clear();
    } else {
        PgTxt.assign(std::u16string_view(all).substr(0, cut));
    }
    programTextChanged();
    PgLen = static_cast<Long>(PgTxt.size());
    // The native engine's byte copies are made when it runs.
    std::vector<uint8_t>().swap(PgByt);
    std::vector<uint8_t>().swap(GrfPgByt);
    // An empty program makes PgStTr1 fail, so no run starts.
    return PgLen > 0;
}

bool Machine::PgStTr1() {
    PgStINI();
    // The order matters: PgStINI resets the run state before the pages are joined and the program
    // is cut out of them.
    if (!tb.Txt32KRcCrsr()) return false;  // join the pages (the page shown may move)
    if (!extractProgram(tb.TFXAll)) return false;
    PgPt = 1;
    ClcDt.clear();
    dataRecOn = false;
    // The native engine's step count (low and high parts) and the built-in counters FXPGC0 to
    // FXPGC2 all restart at zero for each run.
    IntReg[qor::kIntSteps] = 0;
    OpReg[qor::kOpStepsHi] = 0;
    StsReg[qor::kStsRgnStart] = 0;
    FXPGC0 = FXPGC1 = 0;
    FXPGC2 = 0;
    std::fill(MemF, MemF + kMemFN, 0);
    textChanged = false;
    // Kept so that EndCr 1 can put the caret back here when the run ends.
    StartPt = ui.caret();
    subs.runStarted(*this);
    return true;
}

void Machine::PgStTr2() {
    PgSt = 1;
    PgON = Pg::On;
    ui.setBusyPointer(true);
    ui.setCaption(LblId::L3, engText(CallName));
    // The start time, from which PgEndTr works out the elapsed seconds.
    TClc_PgSt = ui.msClock();
    subs.runStarted(*this);
}

void Machine::PgStINI() {
    CallStck.fill(0);
    std::fill(DllCallStck, DllCallStck + kDllCallStckN, 0);
    PgByt.clear();
    GrfPgByt.clear();
    AbortCd = 0;
    err.clearForRun();
    // Idle until PgStTr2 sets the run on.
    PgON = Pg::Idle;
    PgOFF = PgSt = PgEnd = 0;
    StsReg[qor::kStsStop] = 0;
    EEnd = 0;
    HLTON = Hlt::None;
    HltOff = Hlt::None;
    CallN = 0;
    CNo = 0;
    Ch4XD = Ch4PM = u' ';
    LblTrSw = 0;
    DllStVBTr = 0;
    ChrReg[qor::kChrErrC3] = ChrReg[qor::kChrErrC4] = 48;
    PrntPtX = 4;
    GrfReg[qor::kGrfColour] = ga.PFClr;
    GrfReg[qor::kGrfColour2] = ga.PLClr;
    cv.foreColor = ga.PFClr;
    cv.setPrintScale();
    ga.GrfPtSw = 0;
    IntX() = 0;
    X() = (DLLSt == 1) ? 0.001 : 0.1;
    for (LblId id : {LblId::L1, LblId::L2, LblId::L3, LblId::L4}) ui.setLabelColor(id, cfg.LblClr);
    for (LblId id : {LblId::L2, LblId::L3, LblId::L4, LblId::L6, LblId::L7, LblId::L8}) ui.setCaption(id, u"");
}

// Refused while a run exists. Otherwise it empties every memory, label table, branch table, text
// memory and the program, reloads the settings and then resets the run state.
void Machine::PgINI() {
    if (PgON != Pg::Idle) {
        ui.setCaption(LblId::L2, u"プログラムの終了が必要");
        ui.setCaption(LblId::L4, u"プログラムの終了が必要");
        return;
    }
    for (auto& s : MemA) s.clear();
    std::fill(DllLblTbl, DllLblTbl + kDllLblTblN, 0);
    std::fill(ChrReg, ChrReg + kChrRegN, 0);
    std::fill(IntReg, IntReg + kIntRegN, 0);
    std::fill(StsReg, StsReg + kStsRegN, 0);
    std::fill(MemF, MemF + kMemFN, 0);
    std::fill(LblTbl.begin(), LblTbl.end(), 0);
    BrcX.fill(0);
    BrcAdd.fill(0);
    BrcXD.fill(u' ');
    BrcPM.fill(u' ');
    for (auto& t : tb.TxtM) t.clear();
    for (auto& t : tb.TxtMName) t.clear();
    PgTxt.clear();
    PgLen = 0;
    PgStCntrl = -1;
    Busy = 0;
    DLLSt = -1;
    ui.setBusyPointer(false);
    std::fill(MemN, MemN + kMemNN, 0.0);
    std::fill(MemM, MemM + kMemMN, 0);
    std::fill(MemX.begin(), MemX.end(), 0.0);
    MemJ.clearAll();
    std::fill(MemXE, MemXE + kMemXEN, 0);
    ui.setCaption(LblId::L2, u"メモリ( N, M, X, J )を消去");
    subs.reloadSettings(*this);
    PgStINI();
    ui.setCaption(LblId::L2, u"プログラムを初期化");
}

// ---------------------------------------------------------------------------
void Machine::LblTr() {
    // The scan records each ":L<n>" at the position of its last digit. For ":L12+" at p 5, the
    // digits sit at 7 and 8, so LblTbl[12] becomes 8 and the scan goes on at 9. A repeated label
    // keeps its later position. LblTrSw 1 tells FXPG that the scan is done. PgPt is restored only
    // on success.
    LblTrSw = 1;
    Long saved = PgPt;
    std::fill(LblTbl.begin(), LblTbl.end(), 0);
    Long p = 1;
    while (p <= PgLen) {
        char16_t c = at(p);
        if (c == u';') {
            while (p <= PgLen && at(p) != u'\r') ++p;
            if (p > PgLen) break;
            ++p;
            continue;
        }
        if (c == u':') {
            char16_t d = at(p + 1);
            // "::" ends the scan, so labels after it are never recorded.
            if (d == u':') break;
            if (d == u'L' && isDigit(at(p + 2))) {
                Long q = p + 2;
                // Kept as a double so that a long run of digits cannot overflow before the 10000
                // check.
                double n = 0;
                while (isDigit(at(q))) {
                    n = n * 10 + (at(q) - u'0');
                    ++q;
                }
                if (n > 10000) {
                    // The error is reported at the label's last digit.
                    PgPt = q - 1;
                    Err(ek::LEr, u"", u"LblTr");
                    return;
                }
                LblTbl[static_cast<size_t>(n)] = q - 1;
                p = q;
                continue;
            }
        }
        ++p;
    }
    PgPt = saved;
}

// ---------------------------------------------------------------------------
void Machine::FXPG() {
    VBDLLTr = Eng::VB;
    if (LblTrSw == 0) {
        LblTr();
        if (AbortCd) return;
    }
    // Each step reads with next() from the position after PgPt, so this step back makes the first
    // step read PgPt itself.
    PgPt -= 1;
    const bool vb = CallName == Eng::VB;
    const bool limited = stepLimit < 1e300;  // only headless runs set a step limit
    // The F11 engine runs the decoded program; a single command handed over
    // by the native engine is read from the text.
    std::optional<DecodedProgram> dec;
    // Only the F11 engine runs from the decoded form, and only when decodedRuns() allows it.
    if (vb && decodedRuns()) dec.emplace(*this);
    for (;;) {
        if (dec && AbortCd == 0 && DLLTr != 1 && PgON != Pg::Idle && HLTON == Hlt::None) {
            // Steps with no step-end event among them run as one batch.
            int64_t quiet = cfg.OtCnt > FXPGC1 ? cfg.OtCnt - FXPGC1 - 1 : INT32_MAX;
            // The batch is also capped so that FXPGC0 reaches 10000 exactly and no further. At
            // 9990, at most 10 steps run. At 10000, no batch runs until stepEnd resets the count.
            if (FXPGC0 < 10000) quiet = std::min<int64_t>(quiet, 10000 - FXPGC0);
            else quiet = 0;
            if (limited)
                quiet =
                    static_cast<int64_t>(std::min(static_cast<double>(quiet), std::floor(stepLimit - FXPGC2 - FXPGC1)));
            if (quiet > 0) {
                const int32_t ran = dec->runBatch(static_cast<int32_t>(quiet));
                FXPGC1 += ran;
                FXPGC0 += ran;
            }
        }
        ++FXPGC1;
        const DecodedProgram::Ins* d = dec ? dec->at(PgPt) : nullptr;
        if (d) {
            // The limit is tested before the step runs. PgPt goes back to just before the step's
            // source, so the stop leaves the run at that step.
            if (limited && FXPGC1 + FXPGC2 > stepLimit && PgON != Pg::Idle) {
                FXPGC1 -= 1;
                PgPt = d->src - 1;
                Busy = 0;
                PgOfTr();
                return;
            }
            // A decoded step that runs completely skips the text dispatch and sync. Otherwise the
            // step is carried out from the text at its source position.
            if (dec->runBatch(1) == 1) goto stepEnd;
            PgPt = d->src;
            PgCh = at(PgPt);
        } else {
            // Blanks and line breaks are skipped within the same step count.
            do next();
            while (PgCh == u' ' || PgCh == u'\r' || PgCh == u'\n');
            if (PgPt > PgLen) {
                // Reaching the end of the text removes the count of a step that never ran, resets
                // the print column and ends the run normally.
                PgPt -= 1;
                FXPGC1 -= 1;
                PrntPtX = 4;
                printX();
                EndPt = PgPt;
                PgEndTr();
                return;
            }
            // A step limit stops the run before the step beyond it, as the
            // stop key would; reaching the end of the text right after the
            // last allowed step is still a normal end.
            if (limited && FXPGC1 + FXPGC2 > stepLimit && PgON != Pg::Idle) {
                FXPGC1 -= 1;
                PgPt -= 1;
                Busy = 0;
                PgOfTr();
                return;
            }
        }
        switch (PgCh) {
            case u'0':
            case u'1':
            case u'2':
            case u'3':
            case u'4':
            case u'5':
            case u'6':
            case u'7':
            case u'8':
            case u'9':
                // fastLiteral is tried first. cmdLiteral reads the literal when it declines.
                if (!op::fastLiteral(*this)) cmdLiteral();
                break;
            case u'.': cmdFraction(); break;
            case u'-':
                // A "-" directly before a digit starts a negative literal; otherwise it is an
                // operator.
                if (isDigit(at(PgPt + 1))) cmdLiteral();
                else F4Tr();
                break;
            case u':': cmdColon(); break;
            case u'G':
            case u'C': Cnt1(); break;
            case u'R': cmdReturn(); break;
            case u'L': CntL(); break;
            case u'Z':
            case u'z': CntZ(); break;
            case u'+':
            case u'*':
            case u'/':
            case u'=': F4Tr(); break;
            case u'[':
            case u'(':
            case u']':
            case u')': Cnt4(); break;
            case u'N':
            case u'n':
            case u'M':
            case u'm':
            case u'X':
            case u'x': Mmry(); break;
            default:
                // The inner switch runs only when FX() leaves FXTr at 0 and raises no abort.
                FXTr = 1;
                FX();
                if (AbortCd) break;
                if (FXTr) break;
                switch (PgCh) {
                    case u'g': cmdGraph(); break;
                    case u'`': cmdShowLbl(); break;
                    case u'\'': cmdShowGraph(); break;
                    case u'"': cmdShowData(); break;
                    case u'h': {
                        char16_t d = at(PgPt + 1);
                        // "h" followed by s, c, t or a goes to HyprFn, and "h" followed by 0-9 or
                        // A-F is a hexadecimal literal.
                        if (d == u's' || d == u'c' || d == u't' || d == u'a') HyprFn();
                        else if (isDigit(d) || (d >= u'A' && d <= u'F')) cmdHex();
                        else Err(ek::ErMsg, u"h_", u"FXPG");
                        break;
                    }
                    case u'b': cmdBin(); break;
                    case u'T': TimerTr(); break;
                    case u'J':
                    case u'j':
                    case u'U': RecTr(); break;
                    case u';':
                        while (PgPt <= PgLen && at(PgPt) != u'\r') ++PgPt;
                        // A line feed right after the carriage return is also skipped.
                        if (at(PgPt + 1) == u'\n') ++PgPt;
                        break;
                    case u'P': PrntTr(); break;
                    case u'%':
                        if (at(PgPt + 1) == u'G') break;  // "%G": the G runs next
                        CntrlTr();
                        break;
                    case u'#':
                        // "#" needs at least five more characters of text, and X must fit a 32-bit
                        // value. The rounded X goes to TmpSetTr.
                        if (PgPt + 5 > PgLen) {
                            Err(ek::ErMsg, u"#_", u"FXPG");
                            break;
                        }
                        if (!inLongRange(X())) {
                            Err(ek::TmpMEr, u"#", u"FXPG");
                            break;
                        }
                        IntTmp = toLong(X());
                        TmpSetTr();
                        break;
                    case u'V': Err(ek::ErMsg, u"V   DLLのとき有効", u"FXPG"); break;
                    case u'u': Err(ek::ErMsg, u"u   DLLのとき有効", u"FXPG"); break;
                    case u'@':
                        // Both "@" and "$" need one more character after them.
                        if (PgPt + 1 > PgLen) {
                            Err(ek::ErMsg, u"@_", u"FXPG");
                            break;
                        }
                        // The show-as commands read this copy of X.
                        NmbrReg = X();
                        VBTr1();
                        break;
                    case u'$':
                        if (PgPt + 1 > PgLen) {
                            Err(ek::ErMsg, u"$_", u"FXPG");
                            break;
                        }
                        DateTr();
                        break;
                    // A halt returns at once, without the step-end counting.
                    case u',': HltCode(); return;
                    case u'E':
                        // EEnd 1 makes PgEndTr show "E" and place the caret one before the "E".
                        EEnd = 1;
                        EndPt = PgPt;
                        PgEndTr();
                        return;  // also when a timer keeps PgON at 3
                    case u'_': break;
                    default: unknownChar(); break;
                }
        }
        // Brings the decoded state up to date after a step carried out from the text.
        if (dec) dec->sync();
    stepEnd:
        // Every OtCnt steps, FXPGC1 is folded into FXPGC2, so FXPGC2 + FXPGC1 is the step count.
        // Only the native engine yields here.
        if (FXPGC1 == cfg.OtCnt) {
            FXPGC1 = 0;
            FXPGC2 += cfg.OtCnt;
            if (!vb) yield();
        }
        if (vb) {
            // The built-in engine yields each time FXPGC0 reaches 10000.
            if (FXPGC0 == 10000) {
                FXPGC0 = 0;
                yield();
            } else {
                ++FXPGC0;
            }
        }
        // The loop ends on an abort, a handover to the native engine, the end of the run or a
        // halt.
        if (AbortCd != 0 || DLLTr == 1 || PgON == Pg::Idle || HLTON != Hlt::None) return;
    }
}

void Machine::cmdColon() {
    // For ":L25" with PgPt 10, the digits sit at 12 and 13. PgPt is left on 13 and NmbrReg becomes
    // 25.
    char16_t d = at(PgPt + 1);
    if (d == u'L') {
        if (!isDigit(at(PgPt + 2))) {
            // The error is reported at the "L".
            ++PgPt;
            Err(ek::ErMsg, u":L_", u"FXPG");
            return;
        }
        // The label's digits, read as the label scan reads them (an "E"
        // after them is the end command, as after a jump to the label).
        PgPt += 2;
        double n = 0;
        while (isDigit(at(PgPt))) {
            n = n * 10 + (at(PgPt) - u'0');
            ++PgPt;
        }
        --PgPt;
        NmbrReg = n;
        return;
    }
    ++PgPt;  // ":" skips the next character
}

void Machine::cmdReturn() {
    // Only call depths 1 to 100 are valid. Depth 0 means there is nothing to return to.
    if (CallN < 1 || CallN > 100) {
        Err(ek::ErMsg, u"Return先がない", u"FXPG");
        return;
    }
    // The return position is popped from the stack.
    PgPt = CallStck[static_cast<size_t>(CallN)];
    CallN -= 1;
}

void Machine::cmdGraph() {
    char16_t c = next();
    switch (c) {
        case u'X':
            // gX, gY and gZ push: X moves to Y, and X takes the matching graph register. The
            // lowercase forms store X into the register instead.
            Y() = X();
            X() = GrfReg[1];
            break;
        case u'Y':
            Y() = X();
            X() = GrfReg[2];
            break;
        case u'Z':
            Y() = X();
            X() = GrfReg[3];
            break;
        case u'x': GrfReg[1] = X(); break;
        case u'y': GrfReg[2] = X(); break;
        case u'z': GrfReg[3] = X(); break;
        case u'P': plot2D(); break;
        case u'p': plot3D(); break;
        default: GrfCmd(c); break;
    }
}

// ---------------------------------------------------------------------------
void Machine::PgEndTr() {
    if (AbortCd == 0) {
        // Everything in this block runs only when no abort is set. The stop flag and PgON are
        // reset in every case.
        yield();
        TClc_PgEnd = ui.msClock();
        DfTmClc = (TClc_PgEnd - TClc_PgSt) / 1000.0;
        ui.setBusyPointer(false);
        // "E" for the end command, "PgOFF" for a stop, "PgEnd" for the end of the text.
        const char16_t* word = EEnd == 1 ? u"E" : (PgOFF == 2 ? u"PgOFF" : u"PgEnd");
        char tbuf[32];
        std::snprintf(tbuf, sizeof tbuf, "%.2f", DfTmClc);
        // For example "PgEnd (VB)  1.23s  DLL0  VB500": the word, the engine, the seconds, the
        // native step count and the built-in step count.
        L3Cptn = std::u16string(word) + u" (" + engText(VBDLLTr) + u")  " + u16(tbuf) + u"s  DLL" +
                 numText16(static_cast<double>(IntReg[qor::kIntSteps]) + OpReg[qor::kOpStepsHi]) + u"  VB" +
                 numText16(steps());
        ui.setCaption(LblId::L3, L3Cptn);
        yield();
        // The program text is done with: a long one is not kept beside the
        // pages the caret placement may cut anew.
        PgLen = 0;
        PgTxt.clear();
        programTextChanged();
        // After "E" the caret goes just before the "E", clamped at 0.
        Long endCaret = EEnd == 1 ? EndPt - 1 : EndPt;
        if (endCaret < 0) endCaret = 0;
        if (cfg.EndCr == 1) ui.setCaret(StartPt);
        else if (cfg.EndCr == 2) tb.setAbsCaret(endCaret);
        DLLSt = -1;
        PgSt = 0;
        PgOFF = 0;
        HLTON = Hlt::None;
        HltOff = Hlt::None;
        DllStVBTr = 0;
        PgLen = 0;
        if (cfg.ClcRc == 1) ui.setClipboardText(numText16(X()));
        // Recorded data is saved only when some exists, recording is on and the run took at least
        // 100 seconds.
        if (!ClcDt.empty() && dataRecOn && DfTmClc >= 100) subs.saveRecordedData(*this);
        subs.runEnded(*this);
    }
    StsReg[qor::kStsStop] = 0;
    // A run whose timer is still armed becomes TimerEnded rather than Idle.
    PgON = (PgON == Pg::Timer) ? Pg::TimerEnded : Pg::Idle;
}

void Machine::PgOfTr() {
    subs.stopped(*this);
    PgOFF = 2;
    // A stop ends at the caret's absolute position.
    EndPt = ui.caret() + static_cast<Long>(tb.TFXFront.size());
    PgEndTr();
    // Set after PgEndTr, so it follows the end captions.
    ui.setCaption(LblId::L2, u"Program Off");
}

}  // namespace miqor
