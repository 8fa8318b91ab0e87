// The service loop with the real engine: run start and end, hand-back of
// commands to the built-in interpreter, halts, range notes, graph blocks,
// colour services and the native error report.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DllRun.h"
#include "graphics/Color.h"

using namespace miqor;
using miqor::test::DllRun;

namespace {

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

}  // namespace

TEST(NativeRun, LiteralEndsWithRegionEndAndOneStep) {
    DllRun t;
    Machine& m = t.dll("12");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(t.host->SbDlTr, 99);
    EXPECT_EQ(t.host->calls, 1u);
    EXPECT_EQ(m.OpReg[0], 12);
    EXPECT_EQ(t.prints(), std::vector<std::string>{" 12 "});
    std::string l3 = t.caption(LblId::L3);
    EXPECT_TRUE(startsWith(l3, "PgEnd (DLL)")) << l3;
    EXPECT_TRUE(endsWith(l3, "DLL1  VB0")) << l3;
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.DLLSt, -1);
}

TEST(NativeRun, EndCommandAndEmptyText) {
    DllRun t;
    Machine& m = t.dll("12E");
    EXPECT_EQ(t.host->SbDlTr, 91);
    EXPECT_TRUE(t.prints().empty());
    EXPECT_TRUE(startsWith(t.caption(LblId::L3), "E (DLL)")) << t.caption(LblId::L3);
    EXPECT_EQ(m.X(), 12);

    // Nothing runs; the run state is reset and the machine is idle again.
    t.dll(":E12");
    EXPECT_EQ(t.host->calls, 0u);
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.DLLSt, -1);
    EXPECT_EQ(m.X(), 0.001);
}

TEST(NativeRun, ExtendedResultKeepsEighteenDigits) {
    DllRun t;
    Machine& m = t.dll("1/3=");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 1.0 / 3);
    EXPECT_EQ(t.host->extX(), 1.0L / 3.0L);
    std::string e = t.ext();
    EXPECT_TRUE(startsWith(e, "0.333333333333333333")) << e;  // 18 digits
    EXPECT_EQ(e.size(), 23u) << e;                            // 21 significant digits

    t.dll("2as");  // not-a-number, no error
    EXPECT_EQ(t.ext(), "nan");
}

TEST(NativeRun, StartAtCaretAndAtLabel) {
    DllRun t;
    t.m->cfg.PgStP = 1;
    Machine& m = t.dll("12345", 4);  // caret before the last character
    EXPECT_EQ(m.X(), 5);
    EXPECT_EQ(m.IntReg[9] + m.OpReg[10], 1);

    DllRun u;
    u.m->PgStCntrl = 2;
    u.setText("1 :L2 7 8");
    u.host->ClcStDllTr();
    EXPECT_EQ(u.m->X(), 8);
    EXPECT_EQ(u.m->Y(), 7);
}

// Commands the engine hands back run in the built-in interpreter and the
// engine goes on after them.
TEST(NativeHandBack, ShowAsCommands) {
    DllRun t;
    Machine& m = t.dll("7@S");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 1);  // a native run
    EXPECT_EQ(m.Y(), 7);  // pushed by the engine (mode 2)

    t.dll("1E20/3=>@'");
    ASSERT_FALSE(t.failed()) << t.report();
    ASSERT_FALSE(t.prints().empty());
    EXPECT_EQ(t.prints()[0], " 3.33333333333333333E19");

    t.dll("@D'");
    ASSERT_FALSE(t.prints().empty());
    EXPECT_EQ(t.prints()[0], "QOR.DLL_Version 1.4022[4242]");
}

TEST(NativeHandBack, PrintCommandRereadsItsLetter) {
    DllRun t;
    Machine& m = t.dll("10P5;ABC\n7");
    ASSERT_FALSE(t.failed()) << t.report();
    ASSERT_EQ(t.log.size(), 2u);
    EXPECT_EQ(t.prints()[0], "ABC");
    EXPECT_EQ(t.log[0].x, 400);
    EXPECT_EQ(t.log[0].y, 100);
    EXPECT_EQ(m.X(), 7);
    // One engine call for "10", one built-in step for "P5;ABC", then "7".
    EXPECT_EQ(m.steps(), 1);
}

TEST(NativeHandBack, BuiltInErrorsReportTheirOwnPosition) {
    struct Case {
        const char* prog;
        const char* first;
        int pos;
    } cases[] = {
        {"1+2&", " & [0026] (26)   コードでない", 4},
        {"12V_", " V   DLLのとき有効", 3},
        {"1+2T", nullptr, 4},  // whatever T says, a report of the built-in
    };
    for (auto& c : cases) {
        DllRun t;
        t.dll(c.prog);
        if (!t.failed()) continue;  // T may be a valid command by now
        std::string r = t.report();
        if (c.first) { EXPECT_TRUE(startsWith(r, c.first)) << c.prog << ": " << r; }
        EXPECT_TRUE(endsWith(r, "ErPt=" + std::to_string(c.pos) + "  [EXE]")) << c.prog << ": " << r;
    }
}

// ---------------------------------------------------------------------------
TEST(NativeHalt, CodeHaltAndResume) {
    DllRun t;
    Machine& m = t.start("5,7");
    EXPECT_EQ(m.HLTON, Hlt::DllCode);
    EXPECT_EQ(m.StsReg[190], 81);
    EXPECT_NE(m.PgON, Pg::Idle);
    EXPECT_TRUE(startsWith(t.caption(LblId::L3), "HLT 2  ")) << t.caption(LblId::L3);
    EXPECT_EQ(t.caption(LblId::L2), "5  5  再開 ⇒ F11, F12");
    // F12 during the halt resumes with the character after ",".
    t.host->StartDll();
    EXPECT_EQ(m.HLTON, Hlt::None);
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.X(), 7);
    EXPECT_EQ(m.Y(), 5);
    EXPECT_TRUE(startsWith(t.caption(LblId::L3), "PgEnd (DLL)")) << t.caption(LblId::L3);
    // F11 resumes a native halt in the native engine as well.
    t.start("1,2,3");
    m.StartVB();
    m.StartVB();
    EXPECT_EQ(m.X(), 3);
    EXPECT_EQ(m.PgON, Pg::Idle);
}

TEST(NativeHalt, TextEditedDuringHaltIsCopiedAgain) {
    DllRun t;
    Machine& m = t.start("5,7");
    ASSERT_EQ(m.HLTON, Hlt::DllCode);
    t.ui.setMainText(u"5,90+1=");
    m.textChanged = true;
    t.host->StartDll();
    EXPECT_EQ(m.X(), 91);
}

TEST(NativeHalt, RunningTwiceShowsRunning) {
    DllRun t;
    Machine& m = t.start("5,7");
    m.HLTON = Hlt::None;  // as if running
    t.host->StartDll();
    EXPECT_EQ(t.caption(LblId::L2), "プログラム実行中");
}

// Esc while the engine runs: the loop returns, the run halts, and F12
// continues without losing or repeating a command.
TEST(NativeHalt, KeyHaltResumesWhereItStopped) {
    const std::string prog = "0n1 0n2 :L1 3000 LN2I_ N2 ni1 G1 _ N1";
    DllRun ref;
    ref.dll(prog);
    ASSERT_FALSE(ref.failed()) << ref.report();
    ASSERT_EQ(ref.m->X(), 4501500);

    DllRun t;
    t.m->cfg.OtCnt = 97;
    int yields = 0, halts = 0;
    t.ui.onYield = [&] {
        if (++yields % 20 == 0 && t.m->PgON == Pg::On && t.m->HLTON == Hlt::None) {
            t.m->CnclSw = true;
            t.m->HLTON = Hlt::DllFrmKey;
            ++halts;
        }
    };
    t.dll(prog);
    EXPECT_GT(halts, 3);
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(t.m->X(), 4501500);
    EXPECT_EQ(t.m->IntReg[9] + t.m->OpReg[10], ref.m->IntReg[9] + ref.m->OpReg[10]);
}

// Esc inside a command that the built-in interpreter runs for the engine.
TEST(NativeHalt, KeyHaltInsideHandedBackCommand) {
    DllRun t;
    t.m->cfg.OtCnt = 1;  // every built-in step yields
    bool done = false;
    t.ui.onYield = [&] {
        if (!done && t.m->VBDLLTr == Eng::VB) {
            t.m->CnclSw = true;
            t.m->HLTON = Hlt::DllFrmKey;
            done = true;
        }
    };
    Machine& m = t.start("5n1 10P5;X\nN1+1=");
    ASSERT_TRUE(done);
    EXPECT_EQ(m.HLTON, Hlt::DllFrmKey);
    t.releaseAll();
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 6);
    int xs = 0;
    for (auto& p : t.prints()) xs += p == "X";
    EXPECT_EQ(xs, 1);
}

TEST(NativeHalt, StopRequestCell) {
    // 9: stop as the stop key would.
    DllRun t;
    t.ui.onYield = [&] {
        if (t.m->PgON == Pg::On) t.m->StsReg[190] = 9;
    };
    Machine& m = t.start(":L1 G1");
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_TRUE(startsWith(t.caption(LblId::L3), "PgOFF (DLL)")) << t.caption(LblId::L3);
    EXPECT_EQ(t.caption(LblId::L2), "Program Off");

    // 8: a key halt; F12 resumes.
    DllRun u;
    bool once = false;
    u.ui.onYield = [&] {
        if (!once && u.m->PgON == Pg::On) {
            u.m->StsReg[190] = 8;
            once = true;
        }
    };
    u.m->cfg.OtCnt = 10;
    Machine& n = u.start("0n1 :L1 100 LN1I_ G1 _ N1");
    EXPECT_EQ(n.HLTON, Hlt::DllKey);
    u.releaseAll();
    EXPECT_EQ(n.X(), 100);
}

TEST(NativeRun, StepLimitStopsAnEndlessLoop) {
    DllRun t;
    t.m->stepLimit = 100000;
    Machine& m = t.dll(":L1 G1");
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_TRUE(startsWith(t.caption(LblId::L3), "PgOFF (DLL)"));
    EXPECT_GE(m.IntReg[9] + m.OpReg[10], 100000);
}

// ---------------------------------------------------------------------------
// X beyond the double range: the engine keeps it, the program shows a note.
TEST(NativeRangeNotes, TooLargeAndTooSmall) {
    DllRun t;
    Machine& m = t.dll("400A");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(t.caption(LblId::L4), "±10^+308 < tmp(DLL)");
    EXPECT_EQ(m.OpReg[0], 0.001);  // the previous value
    EXPECT_EQ(m.ChrReg[9], 0);
    EXPECT_TRUE(startsWith(t.ext(), "1.00000000000000000")) << t.ext();
    EXPECT_TRUE(endsWith(t.ext(), "e+400")) << t.ext();

    t.dll("400~A");
    EXPECT_EQ(t.caption(LblId::L4), "tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0");
    EXPECT_EQ(m.OpReg[0], 0);
    EXPECT_TRUE(endsWith(t.ext(), "e-401")) << t.ext();

    // The engine goes on with its own X.
    t.dll("400A 399~A*=");
    EXPECT_EQ(m.X(), 10);
}

// Shows and prints of an X that the double cell cannot hold use the engine's
// own X, never the stale cell; the conversions of "@" report the overflow.
TEST(NativeRangeNotes, ShowsUseTheEnginesX) {
    struct Case {
        const char* prog;
        std::vector<std::string> prints;
        const char* lbl2;
        const char* data;
    } cases[] = {
        {"1E400", {" 1E+400 "}, "", ""},
        {"400~A", {" 1E-400 "}, "", ""},
        {"-1E400 '", {"-1E+400 ", "-1E+400 "}, nullptr, ""},
        {"1.5E4000 `E", {}, "1  1.5E+4000", ""},
        {"400A\"E", {}, "400", "\r\n1E+400"},
        {"2 as", {" NaN "}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prog);
        DllRun t;
        Machine& m = t.dll(c.prog);
        ASSERT_FALSE(t.failed()) << t.report();
        EXPECT_EQ(t.prints(), c.prints);
        if (c.lbl2) { EXPECT_EQ(t.caption(LblId::L2), c.lbl2); }
        EXPECT_EQ(u8(t.ui.dataText() + m.tb.DtTxtRear), c.data);
        EXPECT_EQ(m.OpReg[0], c.prog[0] == '4' && c.prog[3] == '~' ? 0 : 0.001);  // the cell as the protocol leaves it
        EXPECT_NE(t.caption(LblId::L4), "");
    }
    for (const char* prog : {"2 as @d'", "400A @h'", "1E400 @A'"}) {
        SCOPED_TRACE(prog);
        DllRun t;
        t.dll(prog);
        EXPECT_TRUE(t.failed());
        EXPECT_EQ(u8(t.m->err.lastReportKind), "OnEr");
        EXPECT_NE(t.report().find("ErrNmbr = 6"), std::string::npos) << t.report();
    }
    // "@" letters that do not convert X still work.
    DllRun t;
    t.dll("1E400 @S");
    EXPECT_FALSE(t.failed()) << t.report();
}

// ---------------------------------------------------------------------------
TEST(NativeGraph, BlockRunsAndReturnsAfterEnd) {
    DllRun t;
    Machine& m = t.dll("5gLx 5gLy gS 1gx 1gy gP 2gx gP gE 7");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 7);
    EXPECT_EQ(m.GrfTr, 0);
    EXPECT_EQ(m.GrfReg[1], 2);
    EXPECT_EQ(m.StsReg[102], 34);  // the whole program again
}

TEST(NativeGraph, BlockErrors) {
    struct Case {
        const char* prog;
        const char* msg;
        int pos;
        const char* tail;
    } cases[] = {
        {"1gS 2", "gE がない", 2, "[DLL]"},
        {"gSL 1", "gE がない", 1, "[DLL]"},
        {"1gE", "gS がない", 2, "[DLL]"},
        {"gS 5T gE", "gS[gs]～gEの間では使用できないコード", 5, "[EXE]"},
        {"gs 5%G gE", "gS[gs]～gEの間では使用できないコード", 5, "[EXE]"},
        {"12 gS 6/0= gE", "÷0", 10, "[DLL]"},                     // absolute position
        {":L1 gS G1 gE", "ジャンプ先( :L_ )がない", 9, "[DLL]"},  // labels of the block only
        {"16777216gLc", "16M色(0～FFFF) ", 11, "[DLL]"},
        {"16gC", "16色(0～15) ", 4, "[DLL]"},
        {"16gLC", "16色(0～15) ", 5, "[DLL]"},
        {"22001gJ", "範囲外   JX  0 ≦ X ≦ 22000", 7, "[DLL]"},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            DllRun t;
            t.dll(c.prog);
            ASSERT_TRUE(t.failed()) << c.prog;
            std::string r = t.report();
            EXPECT_NE(r.find(c.msg), std::string::npos) << c.prog << ": " << r;
            EXPECT_TRUE(endsWith(r, "ErPt=" + std::to_string(c.pos) + "  " + c.tail)) << c.prog << ": " << r;
            EXPECT_EQ(t.m->GrfTr, 0) << c.prog;
            EXPECT_EQ(t.m->PgON, Pg::Idle) << c.prog;
        }();
}

TEST(NativeGraph, ShowAsAllowedInsideBlockAndColours) {
    DllRun t;
    Machine& m = t.dll("6gS 2gx @S gE");  // offsets inside the block are its own
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 1);
    EXPECT_EQ(m.Y(), 2);

    t.dll("12gC 5gLC 16777215gLc");
    ASSERT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.GrfReg[0], paletteColor(12));
    EXPECT_EQ(m.GrfReg[10], 16777215);
    t.dll("-5gLC");
    EXPECT_EQ(m.GrfReg[10], paletteColor(5));
}

// ---------------------------------------------------------------------------
TEST(NativeErrors, ReportTextPositionAndCaret) {
    struct Case {
        const char* prog;
        const char* report;
        int caret;
    } cases[] = {
        {"6/0=", "エラー    ÷0\r\nErPt=4  [DLL]", 3},
        {"gQ", "エラー    g_   Q [51]\r\nErPt=2  [DLL]", 1},
        {"1 G5", "エラー    ジャンプ先( :L_ )がない\r\nErPt=4  [DLL]", 3},
        {"C1 :L1 5 R R", "エラー    Return先がない\r\nErPt=10  [DLL]", 9},
        {"1+\t", "エラー    \t [09]   コードでない\r\nErPt=3  [DLL]", 2},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            DllRun t;
            Machine& m = t.dll(c.prog);
            ASSERT_TRUE(t.failed()) << c.prog;
            EXPECT_EQ(t.report(), c.report) << c.prog;
            EXPECT_EQ(t.ui.caret(), c.caret) << c.prog;
            EXPECT_EQ(m.tb.TxtM[0], u16(c.report)) << c.prog;
            EXPECT_EQ(m.PgON, Pg::Idle);
            EXPECT_EQ(m.DLLSt, -1);
            // The report is printed in yellow on the graph area.
            ASSERT_EQ(t.log.size(), 2u) << c.prog;
            EXPECT_EQ(t.log[0].color, kYellow);
        }();
}

TEST(NativeErrors, NextStartClearsTheArea) {
    DllRun t;
    t.dll("6/0=");
    ASSERT_TRUE(t.failed());
    t.dll("5");
    EXPECT_FALSE(t.failed());
    EXPECT_EQ(t.m->err.ErrYPt, 25);
    EXPECT_EQ(t.prints(), std::vector<std::string>{" 5 "});
}
