// The F11 engine's decoded runs against its character loop: the same
// program on two machines, one reading every command from the text, must
// end in the same state to the last bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/Decoded.h"
#include "support/TestRun.h"

using namespace miqor;
using namespace miqor::test;

namespace {

struct Both {
    TestRun dec, ref;
    void run(const std::string& p, double limit) {
        dec.m->stepLimit = ref.m->stepLimit = limit;
        setDecodedRuns(false);
        ref.run(p);
        setDecodedRuns(true);
        dec.run(p);
    }
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Everything a run leaves behind that a decoded command can touch.
void expectSame(const Machine& a, const Machine& b, const std::string& p) {
    ASSERT_TRUE(sameBits(a.OpReg[qor::kOpX], b.OpReg[qor::kOpX]))
        << p << "\nX " << a.OpReg[qor::kOpX] << " " << b.OpReg[qor::kOpX];
    ASSERT_TRUE(sameBits(a.OpReg[qor::kOpY], b.OpReg[qor::kOpY])) << p;
    ASSERT_TRUE(sameBits(a.OpReg[qor::kOpAdd], b.OpReg[qor::kOpAdd])) << p;
    ASSERT_EQ(a.IntReg[qor::kIntX], b.IntReg[qor::kIntX]) << p;
    ASSERT_EQ(a.Ch4XD, b.Ch4XD) << p;
    ASSERT_EQ(a.Ch4PM, b.Ch4PM) << p;
    ASSERT_TRUE(sameBits(a.NmbrReg, b.NmbrReg)) << p;
    ASSERT_EQ(std::memcmp(a.MemN, b.MemN, sizeof(double) * kMemNN), 0) << p;
    ASSERT_EQ(std::memcmp(a.MemM, b.MemM, sizeof(Long) * kMemMN), 0) << p;
    ASSERT_EQ(a.MemX, b.MemX) << p;
    ASSERT_EQ(a.CallN, b.CallN) << p;
    ASSERT_EQ(a.CallStck, b.CallStck) << p;
    ASSERT_EQ(a.PgPt, b.PgPt) << p;
    ASSERT_EQ(a.EndPt, b.EndPt) << p;
    ASSERT_EQ(a.FXPGC0, b.FXPGC0) << p;
    ASSERT_EQ(a.FXPGC1, b.FXPGC1) << p;
    ASSERT_EQ(a.FXPGC2, b.FXPGC2) << p;
    ASSERT_EQ(a.AbortCd, b.AbortCd) << p;
    ASSERT_EQ(a.PgOFF, b.PgOFF) << p;
    ASSERT_EQ(a.err.lastReport, b.err.lastReport) << p;
    ASSERT_EQ(a.err.lastReportPos, b.err.lastReportPos) << p;
    ASSERT_EQ(a.err.lastReportProc, b.err.lastReportProc) << p;
}

}  // namespace

TEST(Decoded, AgreesWithTheCharacterLoop) {
    // Each line aims at one way a decoded command could part from its
    // handler: rounding, limits, overflows, exits, the call stack, the
    // step limit falling inside a loop, text beyond ASCII.
    const char* programs[] = {
        "0n5 0n2 :L1 1000 LN5I_ N5 ni2 G1 _ N2",
        "123456789012345678 N0 1234567890123456789 n1 99999999999999999999 m2 2147483648 m3",
        "1.5 n1 2E3 n2 12.25E1 n3 N1 N2 N3",        // literals the general reader reads
        "5 n0001 N1 m000000000000000000002 M2 NE",  // leading zeros, an "E" after a cell
        "2147483647 m1 mI1 M1",                     // M overflows: the handler reports
        "2147483647 m1 1 mi1",
        "-2147483648 m1 mD1",
        "1E308 n1 N1 ni1 1E308 n2 NI2 nd2",  // N overflows
        "7 mC3 MC3 4 nC2 NC2 xC9 XC9 3 Ni4 Nd4 MI5 MD6 Mi7 Md8 XI1 XD2",
        "3 m0 0 m1 :L1 30 LM1*_ G1 _ M1",  // loop steps * I D
        "-2 n0 0 n1 :L1 -20 LN1*_ G1 _ 5 x1 :L2 0 LX1D_ G2 _",
        "0m1 :L1 5 LM1I2 G1 0123456789 N1",  // digit exits
        "0n1 :L1 5 LN1I9 G1",                // an exit past the end
        "0n1 :L1 5 LN1I_ G1",                // no "_" after the exit
        "0n1 :L1 5 LN2051I_ G1 _ LN2050I_ LM24001I_ LX1051I_",
        "5 n1 3 Z=_ 1 _ Z<_ 2 _ Z>_ 3 _ Z<=_ Z>=_ zN1=_ 4 _ zN1<=1 5 zN1>=_ 6 _ zM1<_ zX1>_ Z==_",
        "G5",
        "C5",
        ":L1 C1",
        "R",
        "G10001",
        "G1.5 :L1 :L2 7",
        "G1E :L1 8",
        ":L1 N1 nI1 1000 zN1=_ C2 G1 _ N1 G9 :L2 R :L9",
        "3 :L12 + 4= :L5 * 6 ( 2 + 3 ) = 1/0= 5",
        "1 n1 ;comment N1 G2\n :L2 2 ni1 N1",
        "1 n1 \u3042 N1",  // a character beyond ASCII
        "4 n1 \u3031 5 n2",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
        ":L1 G1",  // runs to the step limit
        "0m1 :L1 C2 G1 :L2 mI1 R",
        // Cells and labels through memory: rounding halves to even, limits,
        // negative and out-of-range cells, the bank holding the number.
        "5 m1 7 nM1 NM1 2.5 n2 3 mN2 MN2 -0.5 n3 4 xN3 XN3 -1.5 n4 NN4",
        "2050.5 n1 NN1 2049.5 n1 1 nIN1 NIN1 20051 m1 NM1 mM1 2051 x1 nX1 MNM20051",
        "3 m1 9 mIM1 MDM1 mCM1 MCM1 4 niM1 ndM1 MiM1 MdM1 nCM1 NCM1 XiM1 xDM1",
        "2147483647 m5 5 m1 mIM1 mIM1",
        "0 m1 3 m2 :L1 20 LMM2I_ G1 _ 1 zMM2<_ 2 _ zNM2=_ 3 _ zXM2>=_ 4 _",
        "2 m9 0 n2 :L1 -4 LNM9D_ G1 _ 24001 m9 LMM9I_ 24002 m9 zMM9=_ -1 m9 zNM9<_",
        "1.5 n1 GN1 :L2 5 2.5 n1 GN1",
        "-1 m1 NM1",
        "-3 m2 zMM2=_ 4 _",
        "20050 m3 mIM3 MM3 20051 m3 MM3",
        "1050 m4 XM4 1051 m4 xM4",
        "3 m1 CM1 G9 :L3 7 R :L9 2 n2 GN2 :L2 4 10001 m3 GM3",
        "0 m1 5 m2 :L5 mI1 100 zM1<_ CM2 _ M1",
        // The operators and their pending operations: order, "=", errors
        // after a part of the work is done.
        "2*3+4/2-1= 7- 3+4* 5= 1/3*3= 2*3*4/ 6 + 1E15*1E15= 2147483647.5+1=",
        "5/0= 3+ 2/0= 1E308*10= 1E308+1E308= 1 1E308*10+ 4=",
        "1E308 + 1 * 1E308 + 5= -1E308-1E308= 3 (1+2)*3= 2-(3*4",
        "0n1 :L1 1000 LN1I_ N1*2+1= ni2 N1/3- 2= G1 _ N2",
    };
    Both b;
    for (const char* p : programs) {
        for (double limit : {30000.0, 1.0, 7.0, 333.0, 10001.0}) {
            b.run(p, limit);
            expectSame(*b.dec.m, *b.ref.m, std::string(p) + " limit " + std::to_string(limit));
        }
    }
}

TEST(Decoded, RandomProgramsAgree) {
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
        "2050",
        "2051",
        "20050",
        "10000",
        "99999999999999999999",
        "1E308",
        "-1",
        "0.5",
        "(",
        ")",
        "N3",
        "n3",
        "M3",
        "m3",
        "X3",
        "x3",
        "nI3",
        "mD3",
        "mI3",
        "ni3",
        "mi3",
        "NM3",
        "mCN3",
        "Ni2050",
        "MI20050",
        ":L1",
        ":L2",
        ":L3",
        "G1",
        "G2",
        "G3",
        "C1",
        "C2",
        "C3",
        "R",
        "LN3I_",
        "LM3D_",
        "LX3*1",
        "LM3I_",
        "LN3*_",
        "Z<_",
        "Z=1",
        "zN3>=_",
        "zM3<2",
        "zX3=_",
        " 3",
        " 0",
        " 100",
        "2147483647",
        "1000000",
        "NX3",
        "xM3",
        "mIM3",
        "MDN3",
        "niM3",
        "LMM3I_",
        "LNX3*_",
        "zNM3<_",
        "zMM3=1",
        "GM3",
        "CN3",
        "GX3",
    };
    const int n = std::getenv("MIQOR_RANDOM_RUNS") ? std::atoi(std::getenv("MIQOR_RANDOM_RUNS")) : 1500;
    uint32_t seed = std::getenv("MIQOR_RANDOM_SEED") ? std::atoi(std::getenv("MIQOR_RANDOM_SEED")) : 777;
    auto rnd = [&seed](uint32_t k) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % k;
    };
    Both b;  // memories carry over from run to run on both machines
    for (int i = 0; i < n; ++i) {
        std::string p;
        const int len = 1 + static_cast<int>(rnd(40));
        for (int j = 0; j < len; ++j) p += frags[rnd(sizeof frags / sizeof *frags)];
        b.run(p, 3000);
        expectSame(*b.dec.m, *b.ref.m, p);
    }
}

TEST(Decoded, LongTextsAreHeldOnce) {
    // A run keeps the box's text and one program text: the joined text
    // becomes the program text, the native engine's byte copies are not
    // made for the F11 engine, and a finished run lets the program go.
    std::string p = "1 n1 ";
    while (p.size() < 200000) p += "N1 ni2 ; a line of a long program\n";
    TestRun t;
    t.m->stepLimit = 10;
    Machine& m = t.run(p);
    EXPECT_EQ(t.caption(LblId::L3).rfind("PgOFF", 0), 0u);
    EXPECT_TRUE(m.tb.TFXAll.empty());
    EXPECT_TRUE(m.PgByt.empty());
    EXPECT_TRUE(m.GrfPgByt.empty());
    EXPECT_LT(m.PgTxt.capacity(), 1000u);  // released at the end
    TestRun t2;                            // a fresh box: the first run left the text in pages
    Machine& m2 = t2.run(p);
    EXPECT_FALSE(t2.failed());
    EXPECT_EQ(m2.MemN[2], 1.0 * ((p.size() - 5) / 34));
    EXPECT_LT(m2.PgTxt.capacity(), 1000u);
}
