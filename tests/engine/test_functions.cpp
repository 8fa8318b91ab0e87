// Function commands: values against <cmath>, rounding, powers, digit
// groups, factorial, the hyperbolic functions and every error message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "support/TestRun.h"

using namespace miqor;
using miqor::test::TestRun;

namespace {

constexpr double kPi = std::numbers::pi;

// v rounded to 15 significant digits as the machine rounds.
double r15(double v) {
    // Static, so one TestRun is built on the first call and every later expected value reuses its
    // machine's N45Tr rather than a separate rounding written in the test.
    static TestRun t;
    return t.m->N45Tr(v, 15);
}

std::string lit(double v) {  // a literal that reads back as v exactly
    char b[40];
    // Seventeen significant digits in %G form are enough for any double to read back unchanged;
    // only the magnitude is printed, so for example 1e10 gives 10000000000.
    std::snprintf(b, sizeof b, "%.17G", std::fabs(v));
    // The sign becomes a trailing ~, the negation the programs here use (as in 3.7~I), so
    // lit(-0.5) gives "0.5~".
    return std::string(b) + (v < 0 ? "~" : "");
}

}  // namespace

// Each command runs on a literal built by lit, so X starts bit for bit equal to v. Sines, cosines,
// tangents, squares and reciprocals must match the library result exactly. Arc tangents,
// logarithms and hyperbolic values are compared after r15, so the engine is expected to round
// those to 15 digits.
TEST(Functions, ValuesAreTheLibraryValues) {
    const double args[] = {0.5, 1, 2.25, 3, 10, 123.456, 1e-7, 1e10, 0.7853981633974483};
    for (double a : args) {
        // Both signs of each argument run, so the ~ suffix is exercised for every command; the
        // degree variants multiply by π/180 before the library call.
        for (double v : {a, -a}) {
            struct F {
                const char* cmd;
                double want;
            } fs[] = {
                {"s", std::sin(v)},
                {"c", std::cos(v)},
                {"t", std::tan(v)},
                {"sd", std::sin(v * (kPi / 180))},
                {"cd", std::cos(v * (kPi / 180))},
                {"td", std::tan(v * (kPi / 180))},
                {"at", r15(std::atan(v))},
                {"atd", r15(std::atan(v) * (180 / kPi))},
                {"D", v * v},
                {"d", 1 / v},
                {"hs", r15(std::sinh(v))},
                {"hc", r15(std::cosh(v))},
                {"ht", r15(std::tanh(v))},
                {"has", r15(std::asinh(v))},
            };
            // The lambda is invoked at once so that ASSERT_FALSE and the early return end only
            // this one command, not the loops over the remaining commands and arguments.
            for (auto& f : fs)
                [&] {
                    std::string p = lit(v) + f.cmd;
                    SCOPED_TRACE(p);
                    TestRun t;
                    Machine& m = t.run(p);
                    // hs, hc and ht (first letter h, second not a) have a limit of 709.7 on |v|,
                    // while has is excluded; among the arguments only ±1e10 exceed it, so for
                    // example 10000000000hs must fail.
                    if (f.cmd[0] == 'h' && f.cmd[1] != 'a' && std::fabs(v) > 709.7) {
                        // beyond the double range of sinh and cosh: reported, X not computed
                        EXPECT_TRUE(t.failed());
                        return;
                    }
                    // Stops this command on any report, so an X left behind by a failing step is
                    // never compared.
                    ASSERT_FALSE(t.failed()) << p << ": " << t.report();
                    EXPECT_EQ(m.X(), f.want) << p;
                }();
            // Square root and logarithms are checked only for positive arguments; zero and
            // negative ones are error cases in the Errors test.
            if (v > 0) {
                struct G {
                    const char* cmd;
                    double want;
                } gs[] = {
                    {"r", std::sqrt(v)},
                    {"la", r15(std::log10(v))},
                    {"le", r15(std::log(v))},
                    {"lb", r15(std::log2(v))},
                };
                // No lambda here: the run is not asserted to succeed, only its X is compared, with
                // the program text in the failure message.
                for (auto& g : gs) {
                    std::string p = lit(v) + g.cmd;
                    TestRun t;
                    EXPECT_EQ(t.run(p).X(), g.want) << p;
                }
            }
        }
    }
}

// Hand-picked programs with their exact final X. Several check how commands split: 30s d is sine
// then reciprocal rather than sine in degrees, 2Bd is 2 to the power 2 then reciprocal, giving
// 0.25, and 2s 3 ends with the literal 3.
TEST(Functions, Table) {
    struct Case {
        const char* prog;
        double x;
    } cases[] = {
        {"30sd", 0.49999999999999994},
        {"30s d", 1 / std::sin(30.0)},
        {"1.56tg", std::tan(1.56)},
        {"1.5705tg", 0},
        {"1.6tg", std::tan(1.6)},
        {"4tg", std::tan(4.0)},
        {"1.5705~tg", 0},
        // arc functions: rounded to 15 digits, "d" gives degrees
        {"0.3as", r15(std::asin(0.3))},
        {"0.3ac", r15(std::acos(0.3))},
        {"1as", r15(kPi / 2)},
        {"1~as", r15(-kPi / 2)},
        {"1~ac", r15(kPi)},
        {"0ac", r15(kPi / 2)},
        {"1acd", 0},
        {"0.5~ac", 2.0943951023932},
        {"1atd", 45},
        {"0.5asd", 30},
        {"1asd", 90},
        // logarithms; "l" at the end of the text is log10
        {"2la", 0.301029995663981},
        {"100l", 2},
        {"8lb", 3},
        {"1le", 0},
        // constants, integer and fraction parts
        {"e", std::numbers::e},
        {"p", kPi},
        {"3.7I", 3},
        {"3.7~I", -3},
        {"3.75F", 0.75},
        {"3.75~F", -0.75},
        {"3.75Ff", 0.75},
        {"2.1234567891Fq", 0.123456789},
        {"2.9999999996Fq", 1},
        {"1.5Fq9", 9},
        // powers of ten and two
        {"3A", 1000},
        {"2.5A", 100},
        {"3.5A", 10000},
        {"23A", 1e23},
        {"308A", 1e308},
        {"308~A", 1e-308},
        {"3.9B", 8},
        {"1B", 2},
        {"10Bf", 1024},
        {"1~B", 0.5},
        {"1023B", std::ldexp(1.0, 1023)},
        {"1023~B", std::ldexp(1.0, -1023)},
        // "^": the base without its sign, literal and memory exponents
        {"2^10", 1024},
        {"2~^2", 4},
        {"4^0.5", 2},
        {"2^-2", 0.25},
        {"2^+3", 8},
        {"2n3 3^N3", 9},
        {"2m3 3^M3", 9},
        {"0.5x3 9^X3", 3},
        {"0^0", 1},
        // factorial
        {"5!", 120},
        {"0!", 1},
        {"1!", 1},
        {"3.9!", 6},
        {"0.5~!", 1},
        {"22!", 1124000727777607680000.0},
        {"170!", 7.257415615307999e306},
        // rounding to n significant digits: q halves away from zero, Q to even
        {"2.5q1", 3},
        {"2.5Q1", 2},
        {"3.5Q1", 4},
        {"2.5~q1", -3},
        {"2.5~Q1", -2},
        {"123456Q3", 123000},
        {"0.000123456Q3", 0.000123},
        {"1.25Q2", 1.2},
        {"1.35Q2", 1.4},
        {"5Q", 5},
        {"5.55q ", 5.55},
        {"1.23456789q:", 1.23},
        {"123456.7qA", 123456.7},
        {"1.2345678901234567qE", 1.2345678901235},
        {"1.5qF", 1.5},
        {"1.5q0", 1.5},
        {"0q3", 0},
        {"5.55q 3", 3},
        {"9.96Q2", 10},
        {"1E-300*1E-20=Q1", 1e-320},
        // hyperbolic functions, rounded to 15 digits
        {"30hsd", r15(std::sinh(30 * (kPi / 180)))},
        {"1hasd", r15(std::asinh(1.0) * (180 / kPi))},
        {"2hac", r15(std::acosh(2.0))},
        {"1hac", 0},
        {"0.5hat", r15(std::atanh(0.5))},
        {"0.5~hat", r15(std::atanh(-0.5))},
        {"0.5hatd", r15(std::atanh(0.5) * (180 / kPi))},
        {"709.7hs", r15(std::sinh(709.7))},
        {"709.75~hs", r15(std::sinh(-709.75))},
        {"709.75~ht", -1},
        {"1E-300*1E-10=hs", 1e-300 * 1e-10},
        {"1E-300*1E-10=at", 1e-300 * 1e-10},
        {"1E-300*1E-10=q3", 1e-300 * 1e-10},
        {"1E10~has", r15(std::asinh(-1e10))},
        {"1E300has", r15(std::asinh(1e300))},
        // the following command is not taken as a suffix
        {"2s 3", 3},
        {"2Bd", 0.25},
    };
    // Immediately invoked, so a failed ASSERT returns from this case only and the remaining cases
    // still run.
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_FALSE(t.failed()) << c.prog << ": " << t.report();
            EXPECT_EQ(m.X(), c.x) << c.prog;
        }();
}

// Checks Y and IntX as well as X. Constants e and p push the earlier 7 into Y, and so do the
// function cases, since each one reads its own literal after 7. IntX holds the integer part of the
// last literal read, e.g. 3 for 7 3.75Fq and 2 for 7 2^3. When that literal exceeds int32, as
// 2147483648.5 does, IntX keeps the 7 from before.
TEST(Functions, RegistersBesideX) {
    struct Case {
        const char* prog;
        double x, y;
        int32_t intX;
    } cases[] = {
        {"7 e", std::numbers::e, 7, 7},
        {"7 p", kPi, 7, 7},  // push
        {"7 3s", std::sin(3.0), 7, 3},
        {"7 3!", 6, 7, 3},  // no push
        {"7 3.7I", 3, 7, 3},
        {"7 2147483648.5I", 2147483648.0, 7, 7},
        {"7 3.75Fq", 0.75, 7, 3},
        {"7 2^3", 8, 7, 2},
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
        }();
}

// >> splits X into digit groups: the first nine significant digits go to cell 2, the following
// ones to cell 3 and the decimal exponent to cell 4. X becomes the exponent and Y the original
// value, and the sign is carried into both groups. Rounding can carry, so 9.999999999999998>>
// yields 100000000 with exponent 1. A single > on 123 stores 123 itself. >A, >B and >C recall
// cells 2, 3 and 4 into X.
TEST(Functions, DigitGroups) {
    struct Case {
        const char* prog;
        int32_t hi, lo, ex;  // IntReg cells 2, 3, 4
        double x, y;
        int32_t intX;
    } cases[] = {
        {"123.456>>", 123456000, 0, 2, 2, 123.456, 123456000},
        {"123>", 123, 0, 2, 2, 123, 123},
        {"2.5>", 2, 0, 0, 0, 2.5, 2},
        {"0.3~>", 0, 0, 0, 0, -0.3, 0},
        {"0>", 0, 0, 0, 0, 0, 0},
        {"0>>", 0, 0, 0, 0, 0, 0},
        {"1E20>", 100000000, 0, 20, 20, 1e20, 100000000},
        {"1.23456789012345>>", 123456789, 12345000, 0, 0, 1.23456789012345, 123456789},
        {"1.23456789012345~>>", -123456789, -12345000, 0, 0, -1.23456789012345, -123456789},
        {"9.999999999999998>>", 100000000, 0, 1, 1, 9.999999999999998, 100000000},
        {"9.999999999999998~>>", -100000000, 0, 1, 1, -9.999999999999998, -100000000},
        {"1E-5>>", 100000000, 0, -5, -5, 1e-5, 100000000},
        {"1E-300*1E-20=>>", 999988867, 182683000, -321, -321, 1e-320, 999988867},  // a subnormal
        {"1.7E308>>", 170000000, 0, 308, 308, 1.7e308, 170000000},
        {"123.456>> >A", 123456000, 0, 2, 123456000, 2, 123456000},
        {"123.456>> >C", 123456000, 0, 2, 2, 2, 2},
        {"1.23456789012345>> >B", 123456789, 12345000, 0, 12345000, 0, 12345000},
        {"5 >X", 0, 0, 0, 5, 5, 5},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_FALSE(t.failed()) << c.prog << ": " << t.report();
            EXPECT_EQ(m.IntReg[2], c.hi) << c.prog;
            EXPECT_EQ(m.IntReg[3], c.lo) << c.prog;
            EXPECT_EQ(m.IntReg[4], c.ex) << c.prog;
            EXPECT_EQ(m.X(), c.x) << c.prog;
            EXPECT_EQ(m.Y(), c.y) << c.prog;
            EXPECT_EQ(m.IntX(), c.intX) << c.prog;
        }();
}

TEST(Functions, FactorialIsTheNearestDouble) {
    // exact products up to 22!, then the gamma function within rounding
    double f = 1;
    // Stops at 170, the largest argument ! accepts; 171! is a reported error in the Errors test.
    for (int n = 0; n <= 170; ++n) {
        // For n 0 and 1 f stays 1, the value of both 0! and 1!.
        if (n > 1) f *= n;
        TestRun t;
        double x = t.run(std::to_string(n) + "!").X();
        if (n <= 22) EXPECT_EQ(x, f) << n;
        else EXPECT_NEAR(x / std::tgamma(n + 1.0), 1, 1e-13) << n;
    }
}

// Every case must fail. The test checks the report kind, the procedure named in the report and the
// X left behind. Where pos is nonzero it also checks the reported position and the caret.
TEST(Functions, Errors) {
    // Whole report texts for the OnEr kind, each ending in an ErrNmbr line with CRLF; for these
    // the full report is compared, not just its first line.
    const char* kArg = "プロシージャの呼び出し、または引数が不正です。\r\nErrNmbr = 5\r\n";
    const char* kOvf = "オーバーフローしました。\r\nErrNmbr = 6\r\n";
    const char* kIdx = "インデックスが有効範囲にありません。\r\nErrNmbr = 9\r\n";
    struct Case {
        const char* prog;
        const char* first;  // first line of the report (OnEr: the whole report)
        const char* kind;
        // Procedure named in the report: FX for most commands here, HyprFn for the hyperbolic
        // ones, and NmbrTr when the text after ^N is not a number.
        const char* proc;
        int pos;   // 0: not checked
        double x;  // X after the report
    } cases[] = {
        {"0d", "1÷0", "ErMsg", "FX", 2, 0},
        {"1~r", "√[-]", "ErMsg", "FX", 3, -1},
        {"0la", "log[0]", "ErMsg", "FX", 3, 0},
        {"1~le", "log[-]", "ErMsg", "FX", 4, -1},
        {"0l", "log[0]", "ErMsg", "FX", 2, 0},
        {"2lx", "l_", "ErMsg", "FX", 3, 2},
        {"0lx", "log[0]", "ErMsg", "FX", 3, 0},
        {"2ax", "a_", "ErMsg", "FX", 3, 2},
        {"2a", "a_", "ErMsg", "FX", 3, 2},
        {"309A", "範囲外   X A  |X| ≦ 308", "ErMsg", "FX", 4, 309},
        {"308.5~A", "範囲外   X A  |X| ≦ 308", "ErMsg", "FX", 7, -308.5},
        {"1024B", "範囲外   X B  |X| ≦ 1023", "ErMsg", "FX", 5, 1024},
        {"1023.5~B", "範囲外   X B  |X| ≦ 1023", "ErMsg", "FX", 8, -1023.5},
        {"171!", "範囲外   X!   X ≦ 170", "ErMsg", "FX", 4, 171},
        {"1~!", "範囲外   X!   0 < X", "ErMsg", "FX", 3, -1},
        {"2^Q", "^_   Q [51]", "ErMsg", "FX", 3, 2},
        {"2^.5", "^_   . [2E]", "ErMsg", "FX", 3, 2},
        {"2^あ", "^_   あ [3042]", "ErMsg", "FX", 3, 2},
        {"2^", "^_    [0]", "ErMsg", "FX", 3, 2},
        {"2^ 3", "^_     [20]", "ErMsg", "FX", 3, 2},
        {"2^N2051", "^  範囲外   NX  0 ≦ X ≦ 2050", "NEr", "FX", 7, 2},
        {"2^M20051", "^  範囲外   MX  0 ≦ X ≦ 20050", "MEr", "FX", 8, 2},
        {"2^X1051", "^  範囲外   XN  0 ≦ N ≦ 1050", "XEr", "FX", 7, 2},
        {"2^NE", "数字でない", "ErMsg", "NmbrTr", 4, 2},
        {"2^N-1", kIdx, "OnEr", "FX", 0, 2},
        {"2~as", kArg, "OnEr", "FX", 0, -2},
        {"1.0000001ac", kArg, "OnEr", "FX", 0, 1.0000001},
        {"1E200D", kOvf, "OnEr", "FX", 0, 1e200},
        {"1E-300*1E-10=d", kOvf, "OnEr", "FX", 0, 1e-300 * 1e-10},
        {"10^400", kOvf, "OnEr", "FX", 0, 10},
        {"0^-1", kOvf, "OnEr", "FX", 0, 0},
        {"1.79E308Q2", kOvf, "OnEr", "FX", 0, 1.79e308},
        {"1.79E308~q2", kOvf, "OnEr", "FX", 0, -1.79e308},
        // hyperbolic functions
        {"800hs", "hs  x(800) > 709.7", "ErMsg", "HyprFn", 5, 800},
        {"710hc", "hc  x(710) > 709.7", "ErMsg", "HyprFn", 5, 710},
        {"709.8ht", "ht  x(709.8) > 709.7", "ErMsg", "HyprFn", 7, 709.8},
        {"50000htd", "ht  x(872.664625997165) > 709.7", "ErMsg", "HyprFn", 8, 50000 * (kPi / 180)},
        {"0.5hac", "hac  x(0.5) < 1", "ErMsg", "HyprFn", 6, 0.5},
        {"1hat", "hat  x^2 (1) ≧ 1", "ErMsg", "HyprFn", 4, 1},
        {"1.5~hat", "hat  x^2 (-1.5) ≧ 1", "ErMsg", "HyprFn", 7, -1.5},
        {"1hax", "a_", "ErMsg", "HyprFn", 4, 1},
        {"710~hs", kOvf, "OnEr", "HyprFn", 0, -710},
        {"710~ht", kOvf, "OnEr", "HyprFn", 0, -710},
    };
    for (auto& c : cases)
        [&] {
            SCOPED_TRACE(c.prog);
            TestRun t;
            Machine& m = t.run(c.prog);
            ASSERT_TRUE(t.failed()) << c.prog;
            std::string kind = u8(m.err.lastReportKind);
            EXPECT_EQ(kind, c.kind) << c.prog;
            // OnEr reports are compared whole against the constants above; the other kinds only by
            // the first line of the message.
            EXPECT_EQ(kind == "OnEr" ? t.report() : t.errMsgLine(), c.first) << c.prog;
            EXPECT_EQ(u8(m.err.lastReportProc), c.proc) << c.prog;
            // X keeps the value that failed, after any step already done. 50000htd leaves
            // 50000·π/180, so the degree conversion precedes the range check, and 2^Q leaves the
            // base 2.
            EXPECT_EQ(m.X(), c.x) << c.prog;
            if (c.pos) {
                EXPECT_EQ(m.err.lastReportPos, c.pos) << c.prog;
                // The caret goes to pos - 1, bounded by the size of PgTxt; for 0d, pos 2 puts it
                // at 1, just before the d.
                EXPECT_EQ(t.ui.caret(), std::min<int>(c.pos - 1, static_cast<int>(m.PgTxt.size()))) << c.prog;
            }
        }();
}

// Every literal must give X and NmbrReg exactly as std::strtod reads it. That includes digit runs
// longer than a double holds and forms with a point, an exponent or leading zeros.
TEST(Functions, PlainLiteralsReadAsTheGeneralReaderDoes) {
    // Runs of digits take a short path; values and IntX must not differ
    // from the general reader's (which takes the other forms).
    for (const char* d : {"0", "7", "2147483647", "2147483648", "4294967296", "123456789012345678",
                          "1234567890123456789", "99999999999999999999", "9007199254740993", "12.5", "12E2", "00012"}) {
        TestRun t;
        // The 5 entered first must end up in Y, showing that the literal pushes like any number.
        Machine& m = t.run(std::string("5 ") + d);
        ASSERT_FALSE(t.failed()) << d;
        double want = std::strtod(d, nullptr);
        EXPECT_EQ(m.X(), want) << d;
        EXPECT_EQ(m.Y(), 5) << d;
        EXPECT_EQ(m.NmbrReg, want) << d;
        // IntX takes the literal only while it fits int32: 2147483647 sets it, while 2147483648
        // and anything larger leave the 5 from before.
        EXPECT_EQ(m.IntX(), want <= 2147483647.0 ? static_cast<int32_t>(want) : 5) << d;
    }
}
