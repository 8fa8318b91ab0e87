// Hot loops run as machine code: the same programs with the compiled tier
// switched off (QOR_NO_JIT) and on must end with every shared array, every
// return code and every counter equal. The loops run far more passes than
// it takes to compile them, and each leaves the compiled code somewhere
// else: at a loop end, a condition going the other way, a division by zero,
// a return to another place, an index out of range, a step period.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Host.h"

using qortest::Host;

namespace {

struct Case {
    const char* name;
    const char* text;
    int period;
};

Host runWith(bool compiled, const Case& c) {
    if (compiled) unsetenv("QOR_NO_JIT");
    else setenv("QOR_NO_JIT", "1", 1);
    Host h;
    h.IntReg[qor::kIntPeriod] = c.period;
    h.OpReg[qor::kOpX] = 0.25;
    for (int i = 0; i < 10; ++i) h.MemM[i] = 3 * i;
    h.run(c.text);
    unsetenv("QOR_NO_JIT");
    return h;
}

template <typename T> void expectSame(const std::vector<T>& a, const std::vector<T>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0) << what << " differs at " << i;
}

}  // namespace

TEST(Jit, CompiledLoopsLeaveWhatTheDecodedLoopLeaves) {
    const Case cases[] = {
        {"count", "0n5 0n2 :L1 3000 LN5I_ N5 ni2 G1 _ N2", 500},
        {"count, period 7", "0n5 0n2 :L1 3000 LN5I_ N5 ni2 G1 _ N2", 7},
        {"arithmetic", "0m1 0n2 :L1 900 LM1I_ M1*2+1= ni2 N2/3-1.5= n3 -2.5 x4 G1 _ N3", 500},
        {"pending operators across passes", "0m1 :L1 900 LM1I_ 2* M1 + G1 _ 1=", 13},
        {"brackets stay decoded", "0m1 :L1 400 LM1I_ (M1+1)*2= n3 G1 _", 500},
        {"division by zero", "0m1 :L1 900 LM1I_ M1-600= n4 1/N4= n5 G1 _", 500},
        {"square root of a negative", "0m1 :L1 900 LM1I_ M1-500= r n5 G1 _", 500},
        {"conditions both ways", "0m1 0m2 :L1 900 LM1I_ M1 zM3<_ mI2 _ M1 Z=_ mD2 _ G1 _ M2", 500},
        {"memory loop heads", "0n1 0x2 :L1 700 LN1I_ N1 D xi2 X2 xI2 G1 _ X2", 11},
        {"library functions", "0n1 0n2 :L1 300 LN1I_ N1 r s ni2 N1 c ni2 N1 t ni2 G1 _ N2", 7},
        {"recursion", "0 n2 1000 m20000 12 mM20000 C5 N2 G9\r\n:L5 2 zMM20000<_ MM20000 ni2 R _ MM20000 mI20000 "
                      "- 1 = mM20000 C5 MM20000 - 1 = mM20000 C5 mD20000 R\r\n:L9", 5},
        {"a routine rewritten by u; between two hot loops",
         "0n2 0m1 :L2 100 LM1I_ C1 ni2 G2 _ 1u;7\r\n0m1 :L3 100 LM1I_ C1 ni2 G3 _ N2 E\r\n:L1_3 R", 500},
        {"calls and returns", "0n1 0n2 :L1 900 LN1I_ C5 G1 _ N2 G9\r\n:L5 N1*2+1= ni2 R\r\n:L9", 500},
        {"nested loops and indices", "0m1 :L1 60 LM1I_ C2 G1 _ M1100 G9\r\n:L2 100m2 :L3 1100 LM2I_ M1 miM2 G3 _ R\r\n:L9",
         500},
        {"index out of range", "0m1 20000m9 :L1 900 LM1I_ M1 mM9 mI9 G1 _", 500},
        {"sieve", "0 m20003 1 m20001\r\n:L3 2000 LM20001I_ 0 mM20001 G3 _ 1 m20001\r\n"
                  ":L4 2000 LM20001I_ C7 G4 _ G99\r\n:L7 0 zMM20001=_ C6 _ R\r\n"
                  ":L6 mI20003 M20001*M20001= m20002\r\n:L8 2000 zM20002<=_ 1 mM20002 M20001 mi20002 G8 _ R\r\n:L99 M20003",
         500},
        {"extended values and negative literals", "0m1 :L1 900 LM1I_ -3.25 * X5 + 1.5E-3= xi6 X6 | ~ d x7 G1 _", 3},
        {"a return that goes elsewhere", "0m1 :L1 900 LM1I_ C5 G1 _ G9\r\n:L5 M1 zM3=_ 77m2 _ R\r\n:L9 M2", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Host a = runWith(false, c), b = runWith(true, c);
        EXPECT_EQ(a.codes, b.codes);
        expectSame(a.IntReg, b.IntReg, "IntReg");
        expectSame(a.StsReg, b.StsReg, "StsReg");
        expectSame(a.CallStck, b.CallStck, "CallStck");
        expectSame(a.ChrReg, b.ChrReg, "ChrReg");
        expectSame(a.MemM, b.MemM, "MemM");
        expectSame(a.MemF, b.MemF, "MemF");
        expectSame(a.MemXE, b.MemXE, "MemXE");
        expectSame(a.MemN, b.MemN, "MemN");
        expectSame(a.OpReg, b.OpReg, "OpReg");
    }
}

// A stop request reaches a compiled tight loop at its jump back.
TEST(Jit, StopKeyEndsACompiledTightLoop) {
    Host h;
    h.IntReg[qor::kIntPeriod] = 2000000000;
    h.load("0n1 :L1 N1+1= n1 G1");
    std::atomic<bool> started{false};
    std::thread stopper([&] {
        while (!started.load()) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        __atomic_store_n(&h.StsReg[qor::kStsStop], 9, __ATOMIC_RELAXED);
    });
    const auto t0 = std::chrono::steady_clock::now();
    started = true;
    const int code = h.call(qor::kModeStartTop);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    stopper.join();
    EXPECT_EQ(code, qor::kRetStopped);
    EXPECT_LT(ms, 30 + 50);
    EXPECT_GT(h.MemN[1], 1000);  // the loop ran compiled for a while
    EXPECT_EQ(h.X(), h.MemN[1]);
}
