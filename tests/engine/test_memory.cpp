// Memory commands N, n, M, m, X, x and the clearing of the banks.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

namespace {

// A memory cell named like the commands do: 'N', 'X' or 'M' and a number.
double cell(const Machine& m, char bank, int k) {
    switch (bank) {
        case 'N': return m.MemN[k];
        case 'X': return m.MemX[static_cast<size_t>(k)];
        default: return m.MemM[k];
    }
}

}  // namespace

TEST(Memory, Operations) {
    struct Case {
        const char* prog;
        double x, y;
        int32_t intX;
        char bank;
        int k;
        double v;  // the cell afterwards
    } cases[] = {
        {"5n3 N3", 5, 5, 5, 'N', 3, 5},
        {"5x3 1 X3", 5, 1, 1, 'X', 3, 5},
        {"7m0 2m1 M1", 2, 2, 2, 'M', 1, 2},
        {"2.5 N7", 0, 2.5, 2, 'N', 7, 0},   // recalling N keeps IntX
        {"3.7m0", 3.7, 0.1, 3, 'M', 0, 3},  // M stores IntX, not X
        {"3.7=m0", 3.7, 0.1, 4, 'M', 0, 4},
        {"9m0 3.7 M0", 9, 3.7, 9, 'M', 0, 9},
        {"2n5 N5.5", 2.5, 2, 0, 'N', 5, 2},  // "." ends the cell number
        // counting and adding leave X alone; upper-case I, D push, i, d do not
        {"4n3 1 nI3", 1, 4, 1, 'N', 3, 5},
        {"4n3 1 NI3", 1, 1, 1, 'N', 3, 5},
        {"4n3 1 nD3", 1, 4, 1, 'N', 3, 3},
        {"4x3 1 XD3", 1, 1, 1, 'X', 3, 3},
        {"10n3 4 Nd3", 4, 10, 4, 'N', 3, 6},
        {"10n3 4 ni3", 4, 10, 4, 'N', 3, 14},
        {"10x3 4 xd3", 4, 10, 4, 'X', 3, 6},
        {"10m3 4.9 mi3", 4.9, 10, 4, 'M', 3, 14},
        {"10m3 4 Md3", 4, 10, 4, 'M', 3, 6},
        {"10m3 4 MI3", 4, 4, 4, 'M', 3, 11},
        {"10m3 4 mD3", 4, 10, 4, 'M', 3, 9},
        // exchange; upper-case C only pushes
        {"4n3 9 nC3", 4, 9, 9, 'N', 3, 9},
        {"4x3 9 xC3", 4, 9, 9, 'X', 3, 9},
        {"5m2 9 mC2", 5, 9, 5, 'M', 2, 9},
        {"4n3 9 NC3", 9, 9, 9, 'N', 3, 4},
        {"5m2 9 MC2", 9, 9, 9, 'M', 2, 5},
        // indirect cell numbers, alone and after a modifier
        {"12m4 3n12 0 NM4", 3, 0, 0, 'N', 12, 3},
        {"3m1 7 nM1", 7, 3, 7, 'N', 3, 7},
        {"2n0 5 xN0", 5, 2, 5, 'X', 2, 5},
        {"1x9 6x1 0 XX9", 6, 0, 0, 'X', 1, 6},
        {"2.5n0 8m2 1 MN0", 8, 1, 8, 'M', 2, 8},  // N0 = 2.5 names cell 2
        {"3m1 2 niM1 niM1", 2, 3, 2, 'N', 3, 4},
        {"3m1 2 mIM1", 2, 3, 2, 'M', 3, 1},
        {"4x1 mCX1 M4", 4, 0, 4, 'M', 4, 4},
        // the limits of the banks
        {"1n2050 N2050", 1, 1, 1, 'N', 2050, 1},
        {"1x1050 X1050", 1, 1, 1, 'X', 1050, 1},
        {"1m20050 M20050", 1, 1, 1, 'M', 20050, 1},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_FALSE(t.failed()) << c.prog << ": " << t.report();
            EXPECT_EQ(m.X(), c.x) << c.prog;
            EXPECT_EQ(m.Y(), c.y) << c.prog;
            EXPECT_EQ(m.IntX(), c.intX) << c.prog;
            EXPECT_EQ(cell(m, c.bank, c.k), c.v) << c.prog;
        }();
}

TEST(Memory, ValuesSurviveRunsUntilCleared) {
    TestRun t;
    t.run("5n7 6x7 8m7 E");
    Machine& m = t.run("N7+X7+M7=");
    EXPECT_EQ(m.X(), 19);
    m.MemJ[3] = u"j";
    m.MmryINI();
    EXPECT_EQ(m.MemN[7], 0);
    EXPECT_EQ(m.MemX[7], 0);
    EXPECT_EQ(m.MemM[7], 0);
    EXPECT_TRUE(m.MemJ[3].empty());
    EXPECT_EQ(m.X(), 19);  // the registers are left alone
    EXPECT_EQ(t.caption(LblId::L2), "メモリ( N, M, X, J )を消去");
}

TEST(Memory, Errors) {
    struct Case {
        const char* prog;
        const char* first;  // first line of the report (OnEr: the whole report)
        const char* kind;
        int pos;
    } cases[] = {
        {"N2051", "MNX  範囲外   NX  0 ≦ X ≦ 2050", "NEr", 5},
        {"x1051", "MNX  範囲外   XN  0 ≦ N ≦ 1050", "XEr", 5},
        {"M20051", "MNX  範囲外   MX  0 ≦ X ≦ 20050", "MEr", 6},
        {"nI99999999999999999999", "MNX  範囲外   NX  0 ≦ X ≦ 2050", "NEr", 22},
        // indirect: first the bank that holds the number, then the bank used
        {"NM20051", "MNX  範囲外   MX  0 ≦ X ≦ 20050", "MEr", 7},
        {"mN2051", "MNX  範囲外   NX  0 ≦ X ≦ 2050", "NEr", 6},
        {"XX1051", "MNX  範囲外   XN  0 ≦ N ≦ 1050", "XEr", 6},
        {"3000m1 NM1", "MNX  範囲外   NX  0 ≦ X ≦ 2050", "NEr", 10},
        {"1050.6n0 XN0", "MNX  範囲外   XN  0 ≦ N ≦ 1050", "XEr", 12},
        // syntax
        {"NQ3", "N_", "ErMsg", 2},
        {"N 3", "N_", "ErMsg", 2},
        {"NN 3", "NN_", "ErMsg", 3},
        {"NiXa", "NiX_", "ErMsg", 4},
        {"mdq", "md_", "ErMsg", 3},
        {"xC", "xC_", "ErMsg", 3},
        {"M", "M_", "ErMsg", 2},
        {"XIM.", "XIM_", "ErMsg", 4},
        // platform errors: a negative cell number, overflows
        {"1~=m1 NM1", "MmryNo < 0\r\nErrNmbr = 9\r\n", "OnEr", 9},
        {"0.6~n1 xN1", "MmryNo < 0\r\nErrNmbr = 9\r\n", "OnEr", 10},
        {"2147483647m1 mI1", "オーバーフローしました。\r\nErrNmbr = 6\r\n", "OnEr", 16},
        {"2147483647m1 1 Mi1", "オーバーフローしました。\r\nErrNmbr = 6\r\n", "OnEr", 18},
        {"1E308n1 ni1", "オーバーフローしました。\r\nErrNmbr = 6\r\n", "OnEr", 11},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_TRUE(t.failed()) << c.prog;
            std::string kind = u8(m.err.lastReportKind);
            EXPECT_EQ(kind, c.kind) << c.prog;
            EXPECT_EQ(kind == "OnEr" ? t.report() : t.errMsgLine(), c.first) << c.prog;
            EXPECT_EQ(u8(m.err.lastReportProc), "Mmry") << c.prog;
            EXPECT_EQ(m.err.lastReportPos, c.pos) << c.prog;
            EXPECT_EQ(t.ui.caret(), std::min<int>(c.pos - 1, static_cast<int>(m.PgTxt.size()))) << c.prog;
        }();
    // after an error the cell is unchanged
    TestRun t;
    t.run("2147483647m1 mI1");
    EXPECT_EQ(t.m->MemM[1], 2147483647);
    t.run("1E308n1 ni1");
    EXPECT_EQ(t.m->MemN[1], 1E308);
}

TEST(Memory, EndCommandAfterTheCellNumber) {
    TestRun t;
    Machine& m = t.run("4n5 1 N5E 7");
    EXPECT_FALSE(t.failed()) << t.report();
    EXPECT_EQ(m.X(), 4);
    EXPECT_EQ(t.caption(LblId::L3).rfind("E (VB)", 0), 0u);
}
