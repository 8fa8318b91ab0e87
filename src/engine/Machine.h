// The machine state of the calculation language and the built-in
// interpreter. One Machine object lives as long as the program; the eleven
// arrays shared with the native engine are allocated once and never move.
#pragma once
#include <array>
#include <cstdlib>
#include <new>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/Fonts.h"
#include "engine/ErrorRecord.h"
#include "engine/GraphArea.h"
#include "engine/RunSettings.h"
#include "engine/States.h"
#include "engine/Subsystem.h"
#include "engine/StringBank.h"
#include "engine/Surface.h"
#include "engine/TextBoxes.h"
#include "native/qor/SbDl.h"

namespace miqor {

using Long = int32_t;

// Sizes of the shared arrays (cells).
constexpr int kIntRegN = 202, kStsRegN = 202, kDllCallStckN = 102, kChrRegN = 202, kDllLblTblN = 10002, kMemMN = 24002,
              kMemFN = 5012, kMemXEN = 2702, kMemNN = 2052, kGrfRegN = 12, kOpRegN = 12;

// The eleven arrays handed to the native engine, in their fixed order,
// followed by the arrays only the built-in interpreter uses.
struct SharedArrays {
    Long IntReg[kIntRegN];
    Long StsReg[kStsRegN];
    Long DllCallStck[kDllCallStckN];
    Long ChrReg[kChrRegN];
    Long DllLblTbl[kDllLblTblN];
    Long MemM[kMemMN];
    Long MemF[kMemFN];    // 2000 extended reals of 10 bytes
    Long MemXE[kMemXEN];  // extended X memories, 10 bytes each
    double MemN[kMemNN];
    double GrfReg[kGrfRegN];
    double OpReg[kOpRegN];

    // Zeroed by the allocator: pages no command touches are never written.
    static void* operator new(size_t n) {
        void* p = std::calloc(1, n);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p) { std::free(p); }
};

// The shared arrays are the native engine's: same cells, same order.
static_assert(kIntRegN == qor::kIntRegCells && kStsRegN == qor::kStsRegCells && kDllCallStckN == qor::kCallStckCells &&
              kChrRegN == qor::kChrRegCells && kDllLblTblN == qor::kLblTblCells && kMemMN == qor::kMemMCells &&
              kMemNN == qor::kMemNCells && kGrfRegN == qor::kGrfRegCells && kOpRegN == qor::kOpRegCells);
static_assert(sizeof(SharedArrays::MemF) == qor::kMemFBytes && sizeof(SharedArrays::MemXE) == qor::kMemXEBytes);

// Error kinds.
namespace ek {
constexpr const char16_t* ErMsg = u"ErMsg";
constexpr const char16_t* ErMsgNPg = u"ErMsgNPg";
constexpr const char16_t* OnEr = u"OnEr";
constexpr const char16_t* TmpMEr = u"TmpMEr";
constexpr const char16_t* tmpMVBEr = u"tmpMVBEr";
constexpr const char16_t* LEr = u"LEr";
constexpr const char16_t* MEr = u"MEr";
constexpr const char16_t* NEr = u"NEr";
constexpr const char16_t* XEr = u"XEr";
constexpr const char16_t* JEr = u"JEr";
constexpr const char16_t* AEr = u"AEr";
}  // namespace ek

// Platform error numbers used by the capture step (and kErrCancel, States.h).
constexpr Long kErrOverflow = 6;

class Machine {
public:
    Machine(Surface& ui, Canvas& canvas);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Surface& ui;
    Canvas& cv;
    Subsystems subs;  // settings, files, search, comm, database, print, pictures, media

    // ---- shared arrays ---------------------------------------------------
    std::unique_ptr<SharedArrays> sh;
    Long* IntReg;
    Long* StsReg;
    Long* DllCallStck;
    Long* ChrReg;
    Long* DllLblTbl;
    Long* MemM;
    Long* MemF;
    Long* MemXE;
    double* MemN;
    double* GrfReg;
    double* OpReg;

    // ---- built-in arrays -------------------------------------------------
    std::array<Long, 102> CallStck{};
    std::vector<Long> LblTbl = std::vector<Long>(10002, 0);
    std::array<double, 52> BrcX{}, BrcAdd{};
    std::array<char16_t, 52> BrcXD{}, BrcPM{};
    std::vector<double> MemX = std::vector<double>(1052, 0.0);
    std::vector<std::u16string> MemA = std::vector<std::u16string>(1002);
    StringBank MemJ{22002};

    // ---- registers -------------------------------------------------------
    double& X() { return OpReg[qor::kOpX]; }
    double& Y() { return OpReg[qor::kOpY]; }
    double& AddReg() { return OpReg[qor::kOpAdd]; }
    Long& IntX() { return IntReg[qor::kIntX]; }

    double NmbrReg = 0;
    Long IntTmp = 0;

    // ---- program text ----------------------------------------------------
    TextSlice PgTxt;  // the start of the joined text, not a copy of it
    Long PgLen = 0;
    Long PgPt = 0;
    char16_t PgCh = 0;  // 0 = past the end
    std::vector<uint8_t> PgByt, GrfPgByt;

    // Read-next-character.
    char16_t next() {
        ++PgPt;
        PgCh = (PgPt >= 1 && PgPt <= PgLen) ? PgTxt[static_cast<size_t>(PgPt - 1)] : 0;
        return PgCh;
    }
    // Character at a 1-based position, 0 outside the text.
    char16_t at(Long p) const { return (p >= 1 && p <= PgLen) ? PgTxt[static_cast<size_t>(p - 1)] : 0; }

    // Pending operators: ' ' none, 'T' carried out ("Tr").
    char16_t Ch4PM = u' ', Ch4XD = u' ';
    int16_t CallN = 0, CNo = 0, LblTrSw = 0, FXTr = 0, EEnd = 0;

    // ---- run state -------------------------------------------------------
    Pg PgON = Pg::Idle;  // run state
    int16_t PgSt = 0, PgEnd = 0, PgOFF = 0;
    Hlt HLTON = Hlt::None, HltOff = Hlt::None;  // halt asked for; halt being released
    Long PgPtINI = 0;
    Long StartPt = 0;
    Long EndPt = 0;
    Eng CallName = Eng::VB, VBDLLTr = Eng::VB;  // engine of the run; of the current command
    int16_t DLLSt = -1, DLLTr = 0, DllStVBTr = 0;
    double TClc_PgSt = 0, TClc_PgEnd = 0, DfTmClc = 0;
    std::u16string ClcDt;
    std::u16string L3Cptn;
    Long FXPGC0 = 0, FXPGC1 = 0;
    double FXPGC2 = 0;
    int16_t Busy = 0;
    bool CnclSw = false;
    bool dataRecOn = false;  // recording flag of the j/J commands
    bool textChanged = false;

    Long PgStCntrl = -1;  // start label of the next run, -1 from the top

    // ---- print position --------------------------------------------------
    int16_t PrntPt = 0, PrntPtX = 4;
    double PrntRow = 0;

    Long AbortCd = kAbortNone;  // abort code, tested at every step end (States.h)
    bool startingUp = false;    // the program is starting: a report keeps the caret

    // ---- owned state -------------------------------------------------------
    ErrorRecord err;              // error record and last report (Errors.cpp)
    RunSettings cfg;              // current and initial copies of the settings
    TextBoxes tb{*this, ui};      // main text pages, data box tail, text memories (TextBox.cpp)
    GraphArea ga{*this, ui, cv};  // scales, position display, fonts, colours (Graph.cpp, GraphShow.cpp)

    // Menu operation guard: false when the operation must not run.
    bool menuOpBegin(bool idleOnly = false);
    void menuOpEnd();

    // What the windows and the runner's steps report; they call these and
    // leave the fields above to the machine.
    void dialogCancelled() { AbortCd = kErrCancel; }  // the operation ends as a cancelled dialog
    bool enterBusy() {                                // a window operation starts; false while another one runs
        if (Busy) return false;
        Busy = 1;
        return true;
    }
    void leaveBusy() { Busy = 0; }
    void stopRun() {  // end a run that waits in a yield (closing, a signal)
        Busy = 0;
        PgOfTr();
    }
    void promptEntered() {  // Enter in the prompt box ends the prompt's wait
        PgON = Pg::Idle;
        AbortCd = 0;
    }
    void setStartingUp(bool on) { startingUp = on; }
    void noteTextEdited() { textChanged = true; }  // the main box changed while a program may be halted
    void setStepLimit(double n) { stepLimit = n; }
    void StrtINI();

    // ====================================================================
    // Run control
    void ClcStVBTr();
    bool PgStTr1();
    // PgTxt = the text up to the first ":E", with fresh byte copies; false when empty.
    bool extractProgram(const std::u16string& all);
    void PgStTr2();
    void PgStINI();
    void PgINI();
    void LblTr();
    void FXPG();
    void PgEndTr();
    void PgOfTr();
    // F11: the whole start command with its guards.
    void StartVB();
    std::u16string joinedText() const;  // front + shown page + rear
    void yield() { ui.yield(); }

    // Output helpers
    void PrntC();
    // The show commands print X; a native run whose X the double cell cannot
    // hold passes the text of its extended X instead.
    void printX(const std::u16string* xText = nullptr);
    void printText(const std::u16string& s) { cv.print(s); }
    std::u16string graphNumText(double v) const;  // leading/trailing blank form
    void appendDataLine(const std::u16string& s);

    // Errors
    void Err(const char16_t* kind, const std::u16string& msg, const char16_t* proc);
    void ErrEXE(const std::u16string& kind);
    void ErrINI(const std::u16string& report, Long pos);
    void PlatErr(Long nmbr, const std::u16string& desc, const char16_t* proc);
    // Checks an operation's result; reports an overflow. True when fine.
    bool checkFinite(double v, const char16_t* proc = u"FXPG");
    void unknownChar();

    // Numbers
    void NmbrTr(int skipOne, int mode);
    void NTrH();
    void BinA();
    void NTrInt();
    bool NTrIntEnd = false;  // NTrInt reached the end of the text
    double N45Tr(double v, int n);
    void cmdLiteral();
    void cmdFraction();
    void cmdHex();
    void cmdBin();

    // Arithmetic
    void F4Tr();
    void F4XD();
    void F4PM();
    void Cnt4();

    // Groups built in their own files; each returns with AbortCd set on error.
    void FX();      // functions: sets FXTr = 0 when it does not know PgCh
    void HyprFn();  // "h" followed by s, c, t, a
    void Mmry();
    void MmryINI();  // clears the N, M, X, J and extended X memories
    void Cnt1();     // G and C
    void CntL();
    void CntZ();
    void cmdColon();
    void cmdReturn();
    void cmdGraph();
    void GrfCmd(char16_t c);                                   // every other g letter
    void cmdShowLbl(const std::u16string* xText = nullptr);    // `
    void cmdShowGraph(const std::u16string* xText = nullptr);  // '
    void cmdShowData(const std::u16string* xText = nullptr);   // "
    void PrntTr();
    void VBTr1();
    // Print commands and formats (Print.cpp, ShowAs.cpp)
    bool MDtRcTr();  // validates cfg.MDtRc; reports and returns false when wrong
    void PrntChShw();
    void PrntJ();
    void PrntMDt();
    bool endAfterNumber();                        // ends the run when a number ended with "E"
    void printAtColumn(const std::u16string& s);  // next column position, step 2
    std::u16string extDisplayText() const;        // IntReg 2, 3, 4
    double DgrReg[21] = {};
    void CntrlTr();
    void TimerTr();
    void RecTr();
    void TmpSetTr();
    void DateTr();
    void HltCode();
    void HltTr();                           // enter a halt
    void HltOfTr();                         // release a halt (second F11)
    std::u16string runSummaryTail() const;  // "0.25s  DLL0  VB1204"
    double THltSt = 0, DfTmHlt = 0, NVBINI = 0, HltDX = 0;
    Long HltLC = 0, HltLX = 0;
    std::u16string HltSX;
    double TmrScHltTm = 0;
    // Stop keys (Halt.cpp).
    void haltKey();        // Esc
    void stopKey();        // Shift+Ctrl+Alt+key
    void forcedStopKey();  // Ctrl+Alt+Space
    void resetRunClock();  // Alt+Z

    double stepLimit = 1e300;  // stop as the stop key would after this many steps

    int16_t GrfTr = 0;
    Long GrfStDll = 0, GrfEndDll = 0;

    // Step counter total.
    double steps() const { return FXPGC1 + FXPGC2; }

    void plot2D();
    void plot3D();

    // Graph area commands shared with the native engine's service loop.
    // Each returns false when the value is out of range; nothing is
    // reported then.
    bool GrfJPrnt(double n);             // text of J memory n at the graph point
    bool GrfClr16(int cell, double n);   // palette entry n into cell 0 or 10
    bool GrfClr16M(int cell, double n);  // colour value n into cell 0 or 10
};

// Conversion of a real to a Long: nearest, halves to even. Callers check
// the range first.
Long toLong(double v);
bool inLongRange(double v);
// Truncation toward zero.
Long truncLong(double v);

}  // namespace miqor
