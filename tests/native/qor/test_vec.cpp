// Multi-word arithmetic (V+, V-, V*, V/) against GMP, and the range
// commands VZ, Vz, VC, Vc with their checks.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

#include "Host.h"

using namespace qortest;

namespace {

// Each memory word holds eight decimal digits, base 10^8. A number sits most significant word
// first, so its lowest word is at the highest address given as `last`.
const mpz_class kBase = 100000000;

// Reads the len words ending at `last` back into one number. For example, len 2 with MemM[101] = 1
// and MemM[102] = 99999998 gives 1 × 10^8 + 99999998 = 199999998.
mpz_class get(const Host& h, int last, int len) {
    mpz_class v = 0;
    for (int i = last - len + 1; i <= last; ++i) v = v * kBase + h.MemM[i];
    return v;
}
// Writes v into the len words ending at `last`, lowest word first, taking v mod 10^8 each time.
// Any part of v above 10^(8 len) is dropped, so callers keep v below power(len).
void put(Host& h, int last, int len, mpz_class v) {
    for (int i = last; i > last - len; --i) {
        mpz_class w = v % kBase;
        h.MemM[i] = static_cast<int32_t>(w.get_si());
        v /= kBase;
    }
}
// 10^(8 words) is the modulus of a value `words` long. One less than it has every word 99999999.
mpz_class power(int words) {
    mpz_class p;
    mpz_pow_ui(p.get_mpz_t(), kBase.get_mpz_t(), static_cast<unsigned long>(words));
    return p;
}

// The fixed seed gives the same operands on each run of the same tests in the same order.
std::mt19937_64 rng(77);
// A random number of len words whose first `zeros` words are 0.
mpz_class random(int len, int zeros = 0) {
    mpz_class v = 0;
    for (int i = 0; i < len; ++i) v = v * kBase + (i < zeros ? 0 : static_cast<long>(rng() % 100000000));
    return v;
}

// These are the last addresses of the operands, the result and the product. They are 1600 apart,
// so even 1500-word operands and a 3001-word product never overlap.
constexpr int kA = 1600, kB = 3200, kR = 4800, kP = 8000;
const int kLens[] = {1, 2, 3, 7, 50, 333, 1500};

// MemM[50] holds the length. MemM[41..43] give the V+ operands and result, and MemM[45..47] those
// of V-. V- writes one word higher, at kR + 1, so it reads a and b untouched by V+.
TEST(Vector, AddAndSubtract) {
    for (int len : kLens) {
        for (int rep = 0; rep < 3; ++rep) {
            Host h;
            mpz_class a = random(len), b = random(len);
            if (rep == 1) b = power(len) - 1 - a;  // carries through every word
            put(h, kA, len, a);
            put(h, kB, len, b);
            h.MemM[50] = len;
            h.MemM[41] = kA, h.MemM[42] = kB, h.MemM[43] = kR;
            h.MemM[45] = kA, h.MemM[46] = kB, h.MemM[47] = kR + 1;
            ASSERT_EQ(h.run("V+"), qor::kRetRegionEnd) << h.err();
            mpz_class s = a + b;
            EXPECT_EQ(get(h, kR, len), s % power(len)) << len;
            // The carry out of the top word lands in MemM[0].
            EXPECT_EQ(h.MemM[0], s >= power(len) ? 1 : 0);
            ASSERT_EQ(h.run("V-"), qor::kRetRegionEnd) << h.err();
            mpz_class d = a - b;
            // A negative difference wraps modulo 10^(8 len), and the borrow appears as -1 in
            // MemM[0].
            if (d < 0) d += power(len);
            EXPECT_EQ(get(h, kR + 1, len), d) << len;
            EXPECT_EQ(h.MemM[0], a < b ? -1 : 0);
        }
    }
}

// All three V+ addresses are 102, so the two-word value 99999999 is added to itself in place. 2 ×
// 99999999 = 199999998 gives words 1 and 99999998 with no carry out. V- with one word gives 1 - 2,
// which wraps to 99999999 with borrow -1.
TEST(Vector, AddIntoAnOperandAndTheSmallCases) {
    Host h;
    h.MemM[50] = 2;
    h.MemM[101] = 0, h.MemM[102] = 99999999;
    h.MemM[41] = 102, h.MemM[42] = 102, h.MemM[43] = 102;
    ASSERT_EQ(h.run("V+"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemM[101], 1);
    EXPECT_EQ(h.MemM[102], 99999998);
    EXPECT_EQ(h.MemM[0], 0);
    h.MemM[50] = 1;
    h.MemM[110] = 1, h.MemM[111] = 2;
    h.MemM[45] = 110, h.MemM[46] = 111, h.MemM[47] = 112;
    ASSERT_EQ(h.run("V-"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemM[112], 99999999);
    EXPECT_EQ(h.MemM[0], -1);
}

TEST(Vector, Multiply) {
    for (int len : kLens) {
        for (int rows : {1, 2, len / 2 + 1, len + 1}) {
            Host h;
            mpz_class a = random(len), b = random(len);
            put(h, kA, len, a);
            put(h, kB, len, b);
            h.MemM[50] = len;
            // MemM[54] is the first word of a slice of b that ends at kB, so the slice is `rows`
            // words long. With rows = len + 1 it takes in the word just in front of b. get below
            // reads the same words, so the expected value uses exactly what V* read.
            h.MemM[51] = kA, h.MemM[52] = kB, h.MemM[53] = kP, h.MemM[54] = kB - rows + 1;
            ASSERT_EQ(h.run("V*"), qor::kRetRegionEnd) << h.err();
            mpz_class part = get(h, kB, rows);
            EXPECT_EQ(get(h, kP, len + rows), a * part) << len << " x " << rows;
            EXPECT_EQ(h.MemM[kP - len - rows], 0);  // nothing written in front
        }
    }
}

TEST(Vector, Divide) {
    for (int len : kLens) {
        std::vector<std::pair<mpz_class, mpz_class>> cases;
        for (int z = 0; z < len; z += (len > 10 ? len / 5 : 1)) cases.push_back({random(len), random(len, z)});
        cases.push_back({random(len), mpz_class(1)});
        // For len 1 this is 10^7 itself, the same as the next case.
        cases.push_back({random(len), mpz_class(10000000) * power(len - 1)});  // first word 10^7
        cases.push_back({random(len), mpz_class(10000000)});
        mpz_class a = random(len);
        cases.push_back({a, a});
        cases.push_back({a, a + 1});
        cases.push_back({0, 7});
        if (len == 2) cases.push_back({7, 2});
        for (auto& [x, y] : cases) {
            // A divisor of zero is skipped, and so is a + 1 when a is all 99999999 words and no
            // longer fits in len words.
            if (y == 0 || y >= power(len)) continue;
            Host h;
            put(h, kA, len, x);
            put(h, kB, len, y);
            put(h, kR, len, random(len));  // the quotient is cleared first
            h.MemM[50] = len;
            h.MemM[55] = kA, h.MemM[56] = kB, h.MemM[57] = kR;
            ASSERT_EQ(h.run("V/"), qor::kRetRegionEnd) << h.err();
            EXPECT_EQ(get(h, kR, len), x / y) << len << ": " << x.get_str() << " / " << y.get_str();
            EXPECT_EQ(get(h, kA, len), x);  // operands unchanged
            EXPECT_EQ(get(h, kB, len), y);
        }
    }
}

// The divisor at 298..300 is never set. The dividend 198..200 has only its middle word 199
// nonzero. The 9 at 400 shows that the quotient is cleared before the zero divisor stops the
// command.
TEST(Vector, DivideByZeroAfterClearingTheQuotient) {
    Host h;
    h.MemM[50] = 3;
    h.MemM[55] = 200, h.MemM[56] = 300, h.MemM[57] = 400;
    h.MemM[199] = 5;
    h.MemM[400] = 9;
    ASSERT_EQ(h.run("V/"), qor::kRetError);
    EXPECT_EQ(h.err(), 0);
    EXPECT_EQ(h.ChrReg[4], '/');
    EXPECT_EQ(h.MemM[400], 0);
}

TEST(Vector, ClearAndCopyRanges) {
    Host h;
    for (int i = 1000; i < 1010; ++i) h.MemM[i] = i, h.MemN[i] = i;
    // VZ clears MemM 1002..1004, both ends included. Vz works on MemN from MemM[85] to MemM[86].
    h.MemM[75] = 1002, h.MemM[76] = 1004;
    h.MemM[85] = 1006, h.MemM[86] = 1000;  // end below start: one memory
    ASSERT_EQ(h.run("VZ Vz"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemM[1001], 1001);
    EXPECT_EQ(h.MemM[1002] + h.MemM[1003] + h.MemM[1004], 0);
    EXPECT_EQ(h.MemM[1005], 1005);
    EXPECT_EQ(h.MemN[1006], 0);
    EXPECT_EQ(h.MemN[1007], 1007);
    // The copy runs lowest word first, so each word read is the one just written. 1008 takes 1007,
    // 1009 takes the new 1008, and 1010 takes the new 1009, so all three hold 1007. Vc copies MemM
    // 1000..1001 into MemN from 2049.
    h.MemM[71] = 1007, h.MemM[72] = 1009, h.MemM[73] = 1008;  // overlapping, lowest first
    h.MemM[81] = 1000, h.MemM[82] = 1001, h.MemM[83] = 2049;
    ASSERT_EQ(h.run("VC Vc"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemM[1008], 1007);
    EXPECT_EQ(h.MemM[1009], 1007);
    EXPECT_EQ(h.MemM[1010], 1007);
    EXPECT_EQ(h.MemN[2049], 1000);
    EXPECT_EQ(h.MemN[2050], 1001);
}

struct ErrCase {
    const char* prog;
    // Pairs not given are zero, so they only write 0 into MemM[0].
    int m[6];  // pairs of memory number and value
    int code;
};

class VecErrors : public ::testing::TestWithParam<ErrCase> {};

TEST_P(VecErrors, CheckedBeforeWriting) {
    const ErrCase& c = GetParam();
    Host h;
    // Every address starts at a valid 200 with length 10, so only the case's own pairs make the
    // command fail.
    h.MemM[50] = 10;
    h.MemM[41] = h.MemM[42] = h.MemM[43] = 200;
    h.MemM[45] = h.MemM[46] = h.MemM[47] = 200;
    h.MemM[51] = h.MemM[52] = 200, h.MemM[53] = 300, h.MemM[54] = 200;
    h.MemM[55] = h.MemM[56] = h.MemM[57] = 200;
    for (int i = 0; i < 6; i += 2) h.MemM[c.m[i]] = c.m[i + 1];
    ASSERT_EQ(h.run(c.prog), qor::kRetError) << c.prog;
    EXPECT_EQ(h.err(), c.code) << c.prog;
    EXPECT_EQ(h.ChrReg[3], 'V');
    EXPECT_EQ(h.ChrReg[4], c.prog[1]);
    EXPECT_EQ(h.errPos(), 2);
}

// The codes follow the values. 80 is a length outside 1..1500. 79 is a negative value. 71 is a
// MemM range past 20050; for example, VC to 20045 with 11 words ends at 20055. 72 is a MemN range
// past 2050, and 2049 and 2050 are accepted above. 82 is a V* slice of 12 words, or of none, where
// len + 1 = 11 is the most allowed. 81 is given here only where the result's first word falls at
// 91 or 100.
INSTANTIATE_TEST_SUITE_P(Vector, VecErrors,
                         ::testing::Values(ErrCase{"V+", {50, 0}, 80}, ErrCase{"V-", {50, 1501}, 80},
                                           ErrCase{"V+", {50, 60, 43, 150}, 81}, ErrCase{"V*", {52, -1}, 79},
                                           ErrCase{"V/", {55, 20051}, 71}, ErrCase{"V*", {54, 189}, 82},
                                           ErrCase{"V*", {54, 201}, 82}, ErrCase{"V*", {53, 119, 54, 191}, 81},
                                           ErrCase{"VZ", {75, -5}, 79}, ErrCase{"VZ", {76, 20051}, 71},
                                           ErrCase{"Vz", {86, 2051}, 72},
                                           ErrCase{"VC", {71, 20000, 72, 20010, 73, 20045}, 71},
                                           ErrCase{"Vc", {81, 10, 82, 20, 83, 2045}, 72}, ErrCase{"Vc", {83, -1}, 79}));

// The longest division: 1500 words by one word gives 12000 quotient digits.
TEST(Vector, LongestDivision) {
    Host h;
    const int len = 1500;
    mpz_class a = random(len), b = 7;
    put(h, kA, len, a);
    // The divisor 7 is stored as 1499 zero words followed by 7.
    put(h, kB, len, b);
    h.MemM[50] = len;
    h.MemM[55] = kA, h.MemM[56] = kB, h.MemM[57] = kR;
    ASSERT_EQ(h.run("V/"), qor::kRetRegionEnd);
    EXPECT_EQ(get(h, kR, len), a / b);
}

}  // namespace
