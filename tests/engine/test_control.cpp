// Labels, jumps, calls and returns, the loop test L and the compares Z, z.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

TEST(Control, Programs) {
    struct Case {
        const char* prog;
        double x;
        int n;  // N memory to check
        double v;
    } cases[] = {
        // the sum of 1..100
        {"0n5 0n2 :L1 100 LN5I_ N5 ni2 G1 _ N2", 5050, 5, 100},
        // a factorial in a subroutine
        {"5n0 C100 N1 G9 :L100 1n1 :L2 N0 Z<_ N1*N0=n1 nD0 G2 _ R :L9", 120, 0, 0},
        // recursive: N1 = N0! by calling down to 1
        {"6n0 1n1 C1 N1 G9 :L1 N0 Z<_ N1*N0=n1 nD0 C1 _ R :L9", 720, 0, 0},
        // labels and jumps through memories
        {"7m2 GM2 1E :L7 2", 2, 0, 0},
        {"7.4n2 GN2 1E :L7 3", 3, 0, 0},
        {"6.5x2 GX2 1E :L6 4", 4, 0, 0},  // 6.5 rounds to 6
        {"G0 1E :L0 5", 5, 0, 0},
        {"G10000 1E :L10000 6", 6, 0, 0},
        {"G5 :L5 1E :L5 2", 2, 0, 0},  // a later label replaces an earlier one
        {"G5.6 1E :L6 7", 7, 0, 0},    // the label number is rounded
        // L: steps I, D, *, indirect counters, every bank
        {"5n0 0n1 :L1 20 LN1*_ nI2 G1 _", 20, 2, 4},
        {"10m1 :L1 0 LM1D_ nI2 G1 _", 0, 2, 10},
        {"3m0 :L1 5 LNM0I_ nI2 G1 _", 5, 3, 5},
        {"3x0 :L1 2 LXX0I_ nI2 G1 _", 2, 2, 2},
        // leaving through a digit: 10 * t characters further on
        {"0 Z<10123456789 7n3", 7, 3, 7},
        {"0n1 0 LN1I1 9n1 .........", 0, 1, 0},
        {"1~ Z<201234567890123456789 8n3", 8, 3, 8},
        {"0 Z<9 12", 0, 0, 0},  // past the end: the run ends
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_FALSE(t.failed()) << c.prog << ": " << t.report();
            EXPECT_EQ(m.X(), c.x) << c.prog;
            if (c.n) { EXPECT_EQ(m.MemN[c.n], c.v) << c.prog; }
            EXPECT_EQ(m.CallN, 0) << c.prog;
        }();
}

TEST(Control, CompareOperators) {
    // Z compares 0 with X; z compares a memory cell with X. The block
    // between the target "_" and the next "_" runs when the condition holds.
    struct Case {
        const char* op;
        double v, x;
        bool holds;
    } cases[] = {
        {"=", 0, 0, true},   {"=", 0, 1, false},   {"==", 2, 2, true},  {"<", 0, 1, true},   {"<", 0, 0, false},
        {"<", 0, -1, false}, {"<=", 0, 0, true},   {"<=", 1, 0, false}, {">", 0, -1, true},  {">", 0, 0, false},
        {">=", 0, 0, true},  {">=", -1, 0, false}, {"<", -2, -1, true}, {">", 3, 2.5, true},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.v) + " " + std::to_string(c.x));
            char buf[160];
            const bool zeroZ = c.v == 0;
            if (zeroZ) {
                std::snprintf(buf, sizeof buf, "%.17g Z%s_ 1n1 _ 2n2", c.x, c.op);
                TestRun t;
                Machine& m = t.run(buf);
                ASSERT_FALSE(t.failed()) << buf << ": " << t.report();
                EXPECT_EQ(m.MemN[1], c.holds ? 1 : 0) << buf;
                EXPECT_EQ(m.MemN[2], 2) << buf;
            }
            for (const char* ref : {"N5", "X5", "NM0"}) {
                std::snprintf(buf, sizeof buf, "5m0 %.17g%s5 %.17g z%s%s_ 1n1 _ 2n2", c.v, ref[0] == 'X' ? "x" : "n",
                              c.x, ref, c.op);
                TestRun t;
                Machine& m = t.run(buf);
                ASSERT_FALSE(t.failed()) << buf << ": " << t.report();
                EXPECT_EQ(m.MemN[1], c.holds ? 1 : 0) << buf;
                EXPECT_EQ(m.MemN[2], 2) << buf;
            }
        }();
    // z with the M bank compares the cell with X
    TestRun t;
    Machine& m = t.run("3m4 3.5 zM4<_ 1n1 _");
    EXPECT_EQ(m.MemN[1], 1);
}

TEST(Control, CallDepth) {
    // L1 calls itself while M0 < limit: the depth reaches the limit
    TestRun t;
    Machine& m = t.run("0m0 C1 G9 :L1 mI0 100 zM0<_ C1 _ R :L9 M0");
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 100);
    t.run("0m0 C1 G9 :L1 mI0 101 zM0<_ C1 _ R :L9 M0");
    ASSERT_TRUE(t.failed());
    EXPECT_EQ(t.errMsgLine(), "Callは 100重 まで");
    EXPECT_EQ(t.m->err.lastReportPos, 30);  // the "1" of the inner "C1"
}

TEST(Control, LoopsAndJumpsStopAtTheStepLimit) {
    for (const char* p : {":L1 G1", "2m0 :L1 7 LM1*_ G1 _", ":L1 C2 G1 :L2 R"}) {
        TestRun t;
        t.m->stepLimit = 5000;
        Machine& m = t.run(p);
        EXPECT_FALSE(t.failed()) << p;
        EXPECT_EQ(m.PgON, Pg::Idle) << p;
        EXPECT_EQ(t.caption(LblId::L3).rfind("PgOFF", 0), 0u) << p;
    }
}

TEST(Control, LabelScan) {
    TestRun t;
    t.run("G5 :: :L5 1");  // "::" closes the label area
    EXPECT_EQ(t.errMsgLine(), "ジャンプ先( :L_ )がない");
    t.run("G5 ;:L5\n 1");  // labels in comments do not count
    EXPECT_EQ(t.errMsgLine(), "ジャンプ先( :L_ )がない");
    Machine& m = t.run("G5 ;c\n 1E :L5 2 ;:L5");
    EXPECT_EQ(m.X(), 2);
    // a label executed in sequence is skipped, its digits only
    t.run("3 :L12 + 4=");
    EXPECT_EQ(t.m->X(), 7);
    EXPECT_EQ(t.m->NmbrReg, 4);
    t.run("2 :L1E5 7");  // the "E" ends the run, in sequence as after "G1"
    EXPECT_EQ(t.m->X(), 2);
    EXPECT_EQ(t.caption(LblId::L3).rfind("E (VB)", 0), 0u);
    t.run("2 G1 :L1E5 7");
    EXPECT_EQ(t.m->X(), 2);
    t.run(":L10001 1");
    EXPECT_EQ(t.errMsgLine(), "  範囲外  :LX  0 ≦ X ≦ 10000");
    EXPECT_EQ(u8(t.m->err.lastReportProc), "LblTr");
}

TEST(Control, Errors) {
    struct Case {
        const char* prog;
        const char* first;  // first line of the report (OnEr: the whole report)
        const char* kind;
        const char* proc;
        int pos;
    } cases[] = {
        {"G5", "ジャンプ先( :L_ )がない", "ErMsg", "Cnt1", 2},
        {"1 C12 :L1", "コール先( :L_ )がない", "ErMsg", "Cnt1", 5},
        {"G10001", "G  範囲外  :LX  0 ≦ X ≦ 10000", "LEr", "Cnt1", 6},
        {"C20000", "C  範囲外  :LX  0 ≦ X ≦ 10000", "LEr", "Cnt1", 6},
        {"20000m1 GM1", "G  範囲外  :LX  0 ≦ X ≦ 10000", "LEr", "Cnt1", 11},
        {"G", "G_", "ErMsg", "Cnt1", 2},
        {"Cx", "C_", "ErMsg", "Cnt1", 2},
        {"GN", "G_ _", "ErMsg", "Cnt1", 3},
        {"CMx", "C_ _", "ErMsg", "Cnt1", 3},
        {"GN2051", "  範囲外   NX  0 ≦ X ≦ 2050", "NEr", "Cnt1", 6},
        {"GX1051", "  範囲外   XN  0 ≦ N ≦ 1050", "XEr", "Cnt1", 6},
        {"GM20051", "  範囲外   MX  0 ≦ X ≦ 20050", "MEr", "Cnt1", 7},
        {"1~=m1 GM1", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "Cnt1", 9},
        {"R", "Return先がない", "ErMsg", "FXPG", 1},
        {"C1 :L1 R R", "Return先がない", "ErMsg", "FXPG", 8},
        // L
        {"L", "L_", "ErMsg", "CntL", 2},
        {"LQ5I_", "L_", "ErMsg", "CntL", 2},
        {"LN I_", "LN_", "ErMsg", "CntL", 3},
        {"LNQ5I_", "LN_", "ErMsg", "CntL", 3},
        {"LNM I_", "LNM_", "ErMsg", "CntL", 4},
        {"LN5Q_", "LN5_", "ErMsg", "CntL", 4},
        {"LXN12", "LXN12_", "ErMsg", "CntL", 6},
        {"0n5 0 LN5Ix", "LN5I_  (1～9, _)", "ErMsg", "CntL", 11},
        {"0n5 0 LN5I", "LN5I_  (1～9, _)", "ErMsg", "CntL", 11},
        {"0n5 0 LN5I_", "LN5I   文字列の最後を示す _ がない", "ErMsg", "CntL", 11},
        {"LN2052I_", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "CntL", 6},
        {"LM24002I_", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "CntL", 7},
        {"1~=m1 LNM1I_", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "CntL", 10},
        {"3000n1 LXN1I_", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "CntL", 11},
        {"2147483647m1 0 LM1I_", "オーバーフローしました。\r\nErrNmbr = 6\r\n", "OnEr", "CntL", 19},
        // Z, z
        {"Zx_", "Z_", "ErMsg", "CntZ", 2},
        {"Z", "Z_", "ErMsg", "CntZ", 2},
        {"zQ", "z_", "ErMsg", "CntZ", 2},
        {"zN5x_", "zN5_", "ErMsg", "CntZ", 4},
        {"zNx", "zN_", "ErMsg", "CntZ", 3},
        {"1 Z=x", "Z=_  (1～9, _)", "ErMsg", "CntZ", 5},
        {"1~ Z<=0", "Z<=_  (1～9, _)", "ErMsg", "CntZ", 7},
        {"1 zN3=_", "zN3=   文字列の最後を示す _ がない", "ErMsg", "CntZ", 7},
        {"zM24002=_", "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n", "OnEr", "CntZ", 7},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            t.ui.captions[LblId::L4] = u"before";
            Machine& m = t.run(c.prog);
            ASSERT_TRUE(t.failed()) << c.prog;
            std::string kind = u8(m.err.lastReportKind);
            EXPECT_EQ(kind, c.kind) << c.prog;
            EXPECT_EQ(kind == "OnEr" ? t.report() : t.errMsgLine(), c.first) << c.prog;
            EXPECT_EQ(u8(m.err.lastReportProc), c.proc) << c.prog;
            EXPECT_EQ(m.err.lastReportPos, c.pos) << c.prog;
            EXPECT_EQ(t.ui.caret(), std::min<int>(c.pos - 1, static_cast<int>(m.PgTxt.size()))) << c.prog;
        }();
    // the two syntax errors of G and C also empty Lbl4
    TestRun t;
    t.ui.captions[LblId::L4] = u"before";
    t.run("Gx");
    EXPECT_EQ(t.caption(LblId::L4), "");
}

TEST(Control, RandomProgramsEndCleanly) {
    // Random texts built from the commands of memories, control flow and
    // functions, with digits and labels: each run ends, by its end, an
    // error report or the step limit.
    static const char* frags[] = {
        "N",
        "n",
        "M",
        "m",
        "X",
        "x",
        "i",
        "d",
        "I",
        "D",
        "C",
        "G",
        "R",
        "L",
        "Z",
        "z",
        "_",
        "=",
        "<",
        ">",
        "*",
        "+",
        "-",
        "/",
        ".",
        ":L",
        "^",
        "!",
        "Q",
        "q",
        "s",
        "c",
        "t",
        "a",
        "l",
        "e",
        "p",
        "h",
        "A",
        "B",
        "F",
        "f",
        "|",
        "~",
        " ",
        "E",
        ";",
        "\n",
        "0",
        "1",
        "2",
        "5",
        "9",
        "10",
        "100",
        "2050",
        "2051",
        "20050",
        "24001",
        "10000",
        "10001",
        "99999999999",
        "1E308",
        "-1",
        "0.5",
        "(",
        ")",
        "`",
        "r",
        "g",
        "b",
        "hs",
        "ha",
        "tg",
        ">>",
        ">A",
        "::",
        // whole commands, so that runs get past their first few steps
        "N3",
        "n3",
        "M3",
        "m3",
        "X3",
        "x3",
        "nI3",
        "mD3",
        "NM3",
        "xX3",
        "mCN3",
        "Ni2050",
        "MI20050",
        ":L1",
        ":L2",
        ":L3",
        "G1",
        "G2",
        "C1",
        "C2",
        "GM3",
        "CN3",
        "R",
        "LN3I_",
        "LM3D_",
        "LX3*1",
        "LNM3I_",
        "Z<_",
        "Z=1",
        "zN3>=_",
        "zM3<2",
        "zXN3=_",
        " 3",
        " 0",
        " 1",
        " 100",
        "s",
        "hs",
        "la",
        "!",
        "^2",
        "^N3",
        "q5",
        "Q5",
        "=",
        "+",
        "*",
    };
    const int n = std::getenv("MIQOR_RANDOM_RUNS") ? std::atoi(std::getenv("MIQOR_RANDOM_RUNS")) : 1500;
    uint32_t seed = std::getenv("MIQOR_RANDOM_SEED") ? std::atoi(std::getenv("MIQOR_RANDOM_SEED")) : 12345;
    auto rnd = [&seed](uint32_t k) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % k;
    };
    TestRun t;  // one machine: memories carry over from run to run
    t.m->stepLimit = 2000;
    int failed = 0, ended = 0, stopped = 0;
    const bool trace = std::getenv("MIQOR_RANDOM_TRACE") != nullptr;  // each text to stderr
    for (int i = 0; i < n; ++i) {
        std::string p;
        int len = 1 + static_cast<int>(rnd(40));
        for (int j = 0; j < len; ++j) p += frags[rnd(sizeof frags / sizeof *frags)];
        if (trace) std::fprintf(stderr, "%s\n---\n", p.c_str());
        Machine& m = t.run(p);
        ASSERT_EQ(m.PgON, Pg::Idle) << p;
        ASSERT_LE(m.CallN, 100) << p;
        ASSERT_GE(m.CallN, 0) << p;
        ASSERT_TRUE(std::isfinite(m.X()) && std::isfinite(m.Y()) && std::isfinite(m.AddReg())) << p;
        ++(t.failed() ? failed : (t.caption(LblId::L3).rfind("PgOFF", 0) == 0 ? stopped : ended));
    }
    // the mix reaches both the end of the text and the error report
    EXPECT_GT(failed, 0);
    EXPECT_GT(ended, 0);
    std::printf("random programs: %d reports, %d ends, %d stopped at the step limit\n", failed, ended, stopped);
}
