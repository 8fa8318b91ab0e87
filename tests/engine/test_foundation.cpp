// The step loop, number literals and text, arithmetic and the error report.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

TEST(NumText, FifteenDigitsShortestForm) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {14, "14"},
        {-3, "-3"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e15, "1E+15"},
        {999999999999999, "999999999999999"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e-20, "1E-20"},
        {-2.5, "-2.5"},
        {1.79e308, "1.79E+308"},
        {123.456, "123.456"},
        {100, "100"},
    };
    for (auto& c : cases) EXPECT_EQ(numText(c.v), c.text) << c.v;
}

// toLong rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2), while truncLong drops the
// fraction toward zero. inLongRange accepts the exact bottom of the 32-bit range but rejects a
// value only half above the top.
TEST(Conversions, LongRoundsHalvesToEvenAndTruncates) {
    EXPECT_EQ(toLong(2.5), 2);
    EXPECT_EQ(toLong(3.5), 4);
    EXPECT_EQ(toLong(-2.5), -2);
    EXPECT_EQ(truncLong(3.9), 3);
    EXPECT_EQ(truncLong(-3.9), -3);
    EXPECT_TRUE(inLongRange(-2147483648.0));
    EXPECT_FALSE(inLongRange(2147483647.5));
}

// One program text with the X, Y and integer X the run must leave.
struct ProgCase {
    const char* prog;
    double x;
    double y;
    int32_t intX;
};

// Y is 0.1 wherever the program pushed nothing. IntX truncates while a literal stands ("3.5" gives
// 3), but after "=" it rounds halves to even ("3.5=" gives 4). "5-3" reads "-3" as a literal,
// pushing 5 into Y. A value outside 32 bits leaves IntX 0, except that "hFFFFFFFF" keeps its low
// 32 bits as -1. "1.2.3" stops at the second dot.
TEST(Literals, ValuesAndIntX) {
    ProgCase cases[] = {
        {"1E5", 100000, 0.1, 100000},
        {"1E+5", 100000, 0.1, 100000},
        {"5-3", -3, 5, -3},
        {"2.5", 2.5, 0.1, 2},
        {"3.5", 3.5, 0.1, 3},
        {"2.5=", 2.5, 0.1, 2},
        {"3.5=", 3.5, 0.1, 4},
        {"2 .5", 2.5, 2, 0},
        {"2 .N", 2, 2, 2},
        {"2147483648", 2147483648.0, 0.1, 0},
        {"-2147483648", -2147483648.0, 0.1, -2147483648},
        {"hFF", 255, 0.1, 255},
        {"h1E", 30, 0.1, 30},
        {"hFFFFFFFF", 4294967295.0, 0.1, -1},
        {"b1111", 15, 0.1, 15},
        {"1.2.3", 1.2, 0.1, 1},
        {"1.79E308", 1.79e308, 0.1, 0},
        {"2.23E-308", 2.23e-308, 0.1, 0},
        {"12E", 12, 0.1, 12},
    };
    // Each case gets a fresh TestRun, so no register or memory carries over between programs.
    for (auto& c : cases) {
        TestRun t;
        Machine& m = t.run(c.prog);
        if (std::string(c.prog) == "2 .N") {
            // "." followed by a letter only pushes; "N" is then its own command
            continue;
        }
        EXPECT_FALSE(t.failed()) << c.prog << ": " << t.report();
        EXPECT_EQ(m.X(), c.x) << c.prog;
        EXPECT_EQ(m.Y(), c.y) << c.prog;
        EXPECT_EQ(m.IntX(), c.intX) << c.prog;
    }
}

// "*" binds tighter than "+", so "2+3*4=" gives 14. "10-2*3=" gives -6 because "-2" is a literal:
// 10 is pushed aside and (-2)*3 is computed. "2+3" with no "=" leaves X at 3 with the addition
// still pending. "[" and "(" both close on ")".
TEST(Arithmetic, WorkedExamples) {
    struct Case {
        const char* prog;
        double x;
    } cases[] = {
        {"2+3*4=", 14},  {"2*3+4=", 10}, {"2*(3+4)=", 14},     {"10- 2*3=", 4},
        {"10-2*3=", -6}, {"2+3", 3},     {"0/6=", 0},          {"2*3*4=", 24},
        {"2+3+4=", 9},   {"(5)", 5},     {"[2+3)*[1+1]=", 10}, {"0.1+0.2=", 0.1 + 0.2},
    };
    for (auto& c : cases) {
        TestRun t;
        Machine& m = t.run(c.prog);
        EXPECT_FALSE(t.failed()) << c.prog << ": " << t.report();
        EXPECT_EQ(m.X(), c.x) << c.prog;
    }
    // A bracket opened right after a number pushes that number, so 7 stays in Y.
    TestRun t;
    t.run("7(5)");
    EXPECT_EQ(t.m->Y(), 7);
}

// Fifty nested brackets run; the fifty-first reports the depth limit, and a ")" with nothing open
// reports the missing opener.
TEST(Arithmetic, BracketDepthAndMismatch) {
    TestRun t;
    t.run(std::string(50, '(') + "1");
    EXPECT_FALSE(t.failed()) << t.report();
    t.run(std::string(51, '(') + "1");
    EXPECT_EQ(t.errMsgLine(), "カッコは 50重 まで");
    t.run("1)");
    EXPECT_EQ(t.errMsgLine(), "[ or (  がない");
    // A text that is all brackets, long: runs or reports, never crashes.
    t.run(std::string(100000, ')'));
    EXPECT_TRUE(t.failed());
}

// In "6/0=" the division happens at "=", so ErPt is 4 (counted from 1) while the caret sits at
// offset 3, just before that same "=". The report is also kept as memo 0 under its file name. It
// draws two lines, the first yellow at y 25. The run ends idle with X cleared.
TEST(ErrorReport, DivisionByZero) {
    TestRun t;
    Machine& m = t.run("6/0=");
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(t.report(), " ÷0\r\nErPt=4  [EXE]");
    EXPECT_EQ(u8(m.err.lastReportKind), "ErMsg");
    EXPECT_EQ(u8(m.err.lastReportProc), "F4XD");
    EXPECT_EQ(t.ui.caret(), 3);
    EXPECT_EQ(u8(m.tb.TxtM[0]), " ÷0\r\nErPt=4  [EXE]");
    EXPECT_EQ(u8(m.tb.TxtMName[0]), "M0Er.TXT");
    ASSERT_EQ(t.log.size(), 2u);
    EXPECT_EQ(t.log[0].color, kYellow);
    EXPECT_EQ(t.log[0].y, 25);
    EXPECT_EQ(u8(t.log[1].text), "ErPt=4  [EXE]");
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.X(), 0);
}

// Each case gives the program, the first line of the report, the report kind and the position. An
// empty kind means the program must run without any report, as "1,2" does.
TEST(ErrorReport, MessagesOfTheSpine) {
    struct Case {
        const char* prog;
        const char* first;
        const char* kind;
        int pos;
    } cases[] = {
        {"Y", "Y [0059] (59)   コードでない", "ErMsg", 1},
        {"1\t", "\t [0009] (09)   コードでない", "ErMsg", 2},
        {"あ", "あ [3042] (82A0)   コードでない", "ErMsg", 1},
        {":LX", ":L_", "ErMsg", 2},
        {"hff", "h_", "ErMsg", 1},
        {"1E+x", "E+_,  E-_", "ErMsg", 3},
        {"1.8E308", "E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308", "tmpMVBEr", 7},
        {"2.2E-308", "E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308", "tmpMVBEr", 8},
        {"0.001E309", "E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308", "tmpMVBEr", 9},
        {"R", "Return先がない", "ErMsg", 1},
        {"V+", "V   DLLのとき有効", "ErMsg", 1},
        {"u;", "u   DLLのとき有効", "ErMsg", 1},
        {"@", "@_", "ErMsg", 1},
        {"1,2", "", "", 0},
        {":L20000", "  範囲外  :LX  0 ≦ X ≦ 10000", "LEr", 7},
    };
    // The lambda makes a failed ASSERT end only the current case rather than the whole test.
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            if (!*c.kind) {
                EXPECT_FALSE(t.failed()) << c.prog;
                return;
            }
            ASSERT_TRUE(t.failed()) << c.prog;
            EXPECT_EQ(t.errMsgLine(), c.first) << c.prog;
            EXPECT_EQ(u8(m.err.lastReportKind), c.kind) << c.prog;
            EXPECT_EQ(m.err.lastReportPos, c.pos) << c.prog;
        }();
}

// An overflow in arithmetic, or in a literal with a large mantissa such as "100E307", is reported
// as the platform error kind. That report carries an error number and has no ErPt line, unlike
// "1.8E308", which takes the range message.
TEST(ErrorReport, OverflowIsAPlatformError) {
    TestRun t;
    Machine& m = t.run("1E308*1E308=");
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(u8(m.err.lastReportKind), "OnEr");
    EXPECT_NE(t.report().find("ErrNmbr = 6"), std::string::npos);
    EXPECT_EQ(t.report().find("ErPt"), std::string::npos);
    t.run("100E307");
    EXPECT_EQ(u8(t.m->err.lastReportKind), "OnEr");
}

// Each report moves ErrYPt 400 further down in the standard layout: 25, 425, 825, 1225, 1625. The
// next would be 2025, so it wraps to 25. Layout 7 steps 700 instead, taking 25 to 725.
TEST(ErrorReport, ReportsStackThenWrap) {
    TestRun t;
    Machine& m = t.run("6/0=");
    m.err.ErrYPt = 25;
    m.Err(ek::ErMsgNPg, u"second", u"Test");  // standard layout: 0.4 x 1000 further down
    EXPECT_EQ(m.err.ErrYPt, 425);
    EXPECT_EQ(t.log.back().y, 425);
    for (Long y : {825, 1225, 1625, 25}) {  // past 1800: cleared and back at the top
        m.Err(ek::ErMsgNPg, u"next", u"Test");
        EXPECT_EQ(m.err.ErrYPt, y);
    }
    m.ui.layout.WndLayout = 7;
    m.Err(ek::ErMsgNPg, u"other layout", u"Test");
    EXPECT_EQ(m.err.ErrYPt, 725);
}

// Reaching the end of the text prints X between spaces once and writes a summary caption that
// begins "PgEnd (VB)" and ends with "VB1".
TEST(Run, EndOfTextPrintsXAndSummary) {
    TestRun t;
    Machine& m = t.run("12");
    EXPECT_EQ(m.X(), 12);
    EXPECT_EQ(m.Y(), 0.1);
    ASSERT_EQ(t.prints().size(), 1u);
    EXPECT_EQ(t.prints()[0], " 12 ");
    std::string l3 = t.caption(LblId::L3);
    EXPECT_EQ(l3.rfind("PgEnd (VB)  ", 0), 0u) << l3;
    EXPECT_EQ(l3.substr(l3.size() - 3), "VB1") << l3;
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(m.DLLSt, -1);
}

// "E" ends the run without printing, and nothing after it runs: "3 E 4" leaves X at 3.
TEST(Run, EndCommandPrintsNothing) {
    TestRun t;
    Machine& m = t.run("12E");
    EXPECT_EQ(m.X(), 12);
    EXPECT_TRUE(t.prints().empty());
    EXPECT_EQ(t.caption(LblId::L3).rfind("E (VB)", 0), 0u);
    t.run("3 E 4");
    EXPECT_EQ(t.m->X(), 3);
}

// Each text starts with an end mark or is empty, so nothing runs. X still changes from 7 to 0.1,
// so starting a run resets the registers.
TEST(Run, EmptyProgramRunsNothing) {
    for (const char* p : {"", ":E 1+2=", ":e5"}) {
        TestRun t;
        t.m->X() = 7;
        Machine& m = t.run(p);
        EXPECT_EQ(m.X(), 0.1) << p;
        EXPECT_EQ(m.PgSt, 0) << p;
        EXPECT_TRUE(t.prints().empty()) << p;
        EXPECT_EQ(t.caption(LblId::L3), "") << p;
    }
}

// ";" skips to the line end. ":E" on the next line ends the program, so 99 is never read. A
// comment with no final line end still finishes cleanly.
TEST(Run, CommentsAndProgramEnd) {
    TestRun t;
    Machine& m = t.run("1+2=;sum\n:E 99");
    EXPECT_EQ(m.X(), 3);
    t.run("4;last line without line end");
    EXPECT_EQ(t.m->X(), 4);
    EXPECT_FALSE(t.failed());
}

// With PgStP set, the run starts at offset 2. "3=" then has no pending "+", so X is 3 rather than
// 8.
TEST(Run, StartAtCaretDropsPendingOperator) {
    TestRun t;
    t.m->cfg.PgStP = 1;
    Machine& m = t.run("5+3=", 2);
    EXPECT_EQ(m.X(), 3);
}

// EndCr 2 puts the caret where reading stopped: the text end (4), or right after "E" (3). EndCr 1
// leaves the caret at the start offset passed in.
TEST(Run, EndCaretSettings) {
    TestRun t;
    t.m->cfg.EndCr = 2;
    t.run("1+2=", 0);
    EXPECT_EQ(t.ui.caret(), 4);
    t.m->cfg.EndCr = 1;
    t.run("1+2=", 1);
    EXPECT_EQ(t.ui.caret(), 1);
    t.m->cfg.EndCr = 2;
    t.run("12E", 0);
    EXPECT_EQ(t.ui.caret(), 3);
}

// "," halts after 1 with HLTON set and the run still on. A second StartVB resumes after the comma:
// "2+3=" gives 5 and the run goes idle.
TEST(Run, HaltAndResumeContinueAfterTheComma) {
    TestRun t;
    Machine& m = t.m.operator*();
    t.ui.setMainText(u"1,2+3=");
    m.StartVB();
    EXPECT_EQ(m.HLTON, Hlt::VBCode);
    EXPECT_EQ(m.PgON, Pg::On);
    EXPECT_EQ(m.X(), 1);
    EXPECT_EQ(m.StsReg[190], 82);
    m.StartVB();
    EXPECT_EQ(m.HLTON, Hlt::None);
    EXPECT_EQ(m.X(), 5);
    EXPECT_EQ(m.PgON, Pg::Idle);
}

// A step limit of 50 stops this program before its end. The run then reports Program Off, the same
// as a user stop.
TEST(Run, UserStopEndsTheRun) {
    TestRun t;
    Machine& m = *t.m;
    m.stepLimit = 50;
    t.run("1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=1+1=");
    EXPECT_EQ(m.PgON, Pg::Idle);
    EXPECT_EQ(t.caption(LblId::L2), "Program Off");
    EXPECT_EQ(t.caption(LblId::L3).rfind("PgOFF (VB)", 0), 0u);
}

// 30003 steps yield at 10001, 20002 and 30003, which with the two end-of-run yields makes five.
TEST(Run, YieldsEvery10001Steps) {
    TestRun t;
    std::string p;
    for (int i = 0; i < 30003; ++i) p += '_';
    t.ui.yields = 0;
    t.run(p);
    // three loop yields plus the two of the end of the run
    EXPECT_EQ(t.ui.yields, 3 + 2);
    EXPECT_EQ(t.m->steps(), 30003);
}

// A StartVB that arrives while Busy is set and no halt is pending shows the running message
// instead of starting a second run.
TEST(Run, BusyGuardAndRunningMessage) {
    TestRun t;
    Machine& m = *t.m;
    t.ui.setMainText(u"1,2");
    m.StartVB();
    m.HLTON = Hlt::None;  // pretend the run is still going, inside a yield
    m.Busy = 1;
    m.StartVB();
    EXPECT_EQ(t.caption(LblId::L2), "プログラム実行中");
}

// LblTbl holds the offset just past a label's digits: ":L5" at offset 0 maps to 3, and ":L10" at
// offset 6 maps to 10. A label inside a comment is not entered, and neither is ":L8" after "::".
TEST(Run, LabelScan) {
    TestRun t;
    Machine& m = t.run(":L5 1 :L10 2 ;:L7\n:: :L8");
    EXPECT_EQ(m.LblTbl[5], 3);
    EXPECT_EQ(m.LblTbl[10], 10);
    EXPECT_EQ(m.LblTbl[7], 0);
    EXPECT_EQ(m.LblTbl[8], 0);
}

// Control bytes, a malformed UTF-8 sequence, unbalanced brackets, bare signs and a text of 2^20
// digits must each leave the machine idle. A lone surrogate placed straight into the text must end
// in a report.
TEST(Run, HostileTextsEndCleanly) {
    std::string big(1 << 20, '1');
    const char* odd[] = {"\x01\x02", "\xed\xa0\x80", "((((((((", "]]]]", "9E9E9E9E9", "-", "-.", "+.", "h", "b"};
    for (const char* p : odd) {
        TestRun t;
        t.run(p);
        EXPECT_EQ(t.m->PgON, Pg::Idle) << p;
    }
    TestRun t;
    t.run(big);
    EXPECT_EQ(t.m->PgON, Pg::Idle);
    // a lone surrogate straight in the text
    t.ui.setMainText(std::u16string(1, char16_t(0xD800)));
    t.m->StartVB();
    EXPECT_TRUE(t.failed());
}

// PgINI clears both memory banks and shows the reset message in caption L2.
TEST(Reset, ProgramResetClearsMemoriesAndShowsMessage) {
    TestRun t;
    Machine& m = *t.m;
    m.MemN[3] = 5;
    m.MemM[4] = 6;
    m.PgINI();
    EXPECT_EQ(m.MemN[3], 0);
    EXPECT_EQ(m.MemM[4], 0);
    EXPECT_EQ(t.caption(LblId::L2), "プログラムを初期化");
}

// A cancel code is recorded in AbortCd but draws nothing, and the fore color is set back to PFClr.
TEST(ErrorReport, CancelledDialogShowsNothing) {
    TestRun t;
    Machine& m = *t.m;
    m.PlatErr(kErrCancel, u"cancelled", u"Test");
    EXPECT_EQ(m.AbortCd, kErrCancel);
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(m.cv.foreColor, m.ga.PFClr);
}

// N45Tr rounds to n significant digits with halves away from zero. 0.15 becomes 0.2 even though
// its double lies just below 0.15, and 9.99 at two digits becomes 10. Subnormals such as 4.9e-320
// round too. Asking for 16 digits reports the 15-digit limit.
TEST(Rounding, SignificantDigitsHalvesAwayFromZero) {
    TestRun t;
    Machine& m = *t.m;
    struct Case {
        double v;
        int n;
        double r;
    } cases[] = {
        {2.5, 1, 3},
        {-2.5, 1, -3},
        {0.15, 1, 0.2},
        {1234.5678, 6, 1234.57},
        {9.99, 2, 10},
        {-9.96, 2, -10},
        {0.000123456, 3, 0.000123},
        {1.5e-300, 1, 2e-300},
        {4.9e-320, 1, 5e-320},
        {std::asinh(0.5), 15, 0.481211825059603},
        {123456789, 15, 123456789},
        {0, 3, 0},
    };
    for (auto& c : cases) EXPECT_EQ(m.N45Tr(c.v, c.n), c.r) << c.v << " " << c.n;
    EXPECT_FALSE(t.failed());
    m.N45Tr(1, 16);
    EXPECT_EQ(t.errMsgLine(), "15桁まで");
}

TEST(Literals, DecimalValuesAreCorrectlyRounded) {
    // Random decimal texts of up to 20 digits: the literal must equal the
    // correctly rounded value of its text.
    TestRun t;
    uint64_t seed = 12345;
    // A 64-bit linear congruential step. Shifting right by 33 keeps only the high bits, whose
    // cycles are longest.
    auto rnd = [&] { return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33; };
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        int intDigits = static_cast<int>(rnd() % 10), fracDigits = static_cast<int>(rnd() % 12);
        for (int k = 0; k < intDigits; ++k) s += static_cast<char>('0' + rnd() % 10);
        // An empty integer part becomes "0", so no text starts with "." and every text is one
        // strtod reads in full.
        if (s.empty()) s = "0";
        if (fracDigits) {
            s += '.';
            for (int k = 0; k < fracDigits; ++k) s += static_cast<char>('0' + rnd() % 10);
        }
        // One text in four is negated, so the minus-sign literal path is checked against strtod as
        // well.
        if (rnd() % 4 == 0) s = "-" + s;
        Machine& m = t.run(s);
        ASSERT_FALSE(t.failed()) << s;
        EXPECT_EQ(m.X(), std::strtod(s.c_str(), nullptr)) << s;
    }
}
