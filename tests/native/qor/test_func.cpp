// Function commands of the native engine: accuracy against MPFR and the
// limits, errors and special values of each function.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Host.h"

using namespace qortest;

namespace {

// Reference values are computed with 320 bits, far above the 64-bit extended significand, so their
// own error rarely changes the final rounding to extended.
constexpr mpfr_prec_t kPrec = 320;

// Monotonic integer image of an extended real: neighbours differ by 1.
__int128 ordinal(LD v) {
    // Assumes LD is the x87 80-bit format stored little-endian: 8 bytes of significand, then 2
    // bytes of sign and exponent.
    uint8_t b[16] = {};
    std::memcpy(b, &v, 10);
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, b, 8);
    std::memcpy(&se, b + 8, 2);
    // The 15-bit exponent is placed above the low 63 significand bits, and the explicit integer
    // bit is dropped. Consecutive values of one sign therefore give consecutive integers. For
    // example, 1.0 (se 0x3FFF, m 0x8000000000000000) maps to 0x3FFF << 63, and the next value up
    // maps to that plus 1.
    __int128 o = (static_cast<__int128>(se & 0x7FFF) << 63) | (m & 0x7FFFFFFFFFFFFFFFULL);
    // Negative values are mirrored so the order holds across zero; +0 and -0 both map to 0.
    return (se & 0x8000) ? -o : o;
}

// Rounds a high-precision value to the extended format (with subnormals).
LD roundExt(const mpfr_t v) {
    // The global MPFR exponent range is saved here and restored at the end, so later MPFR calls
    // see the range unchanged.
    mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    // These are the limits of the 80-bit format in MPFR's convention, where the significand lies
    // in [0.5, 1). Finite values stay below 2^16384, and the smallest subnormal, 2^-16445, has
    // MPFR exponent -16444.
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    mpfr_t r;
    mpfr_init2(r, 64);
    // The ternary value t records which way the first rounding went, so check_range and
    // subnormalize do not round a second time in the wrong direction.
    int t = mpfr_set(r, v, MPFR_RNDN);
    t = mpfr_check_range(r, t, MPFR_RNDN);
    // Values in the subnormal range are rounded again to the fewer bits that the format holds
    // there.
    mpfr_subnormalize(r, t, MPFR_RNDN);
    LD out = mpfr_get_ld(r, MPFR_RNDN);
    mpfr_clear(r);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return out;
}

using Ref = std::function<void(mpfr_t r, const mpfr_t x)>;

// Init and clear are paired in the constructor and destructor, so every exit from a scope frees
// the value.
struct Hp {  // a high-precision scratch value
    mpfr_t v;
    Hp() { mpfr_init2(v, kPrec); }
    ~Hp() { mpfr_clear(v); }
};

// The argument is converted from degrees to radians at 320 bits before f is applied; the
// degree-form hyperbolic tests use this.
Ref deg(int (*f)(mpfr_t, const mpfr_t, mpfr_rnd_t)) {  // f(x pi / 180)
    return [f](mpfr_t r, const mpfr_t x) {
        Hp a;
        mpfr_const_pi(a.v, MPFR_RNDN);
        mpfr_mul(a.v, a.v, x, MPFR_RNDN);
        mpfr_div_ui(a.v, a.v, 180, MPFR_RNDN);
        f(r, a.v, MPFR_RNDN);
    };
}
// Reference for inverse functions that return degrees: the radian result is scaled by 180/π.
Ref toDeg(int (*f)(mpfr_t, const mpfr_t, mpfr_rnd_t)) {  // f(x) 180 / pi
    return [f](mpfr_t r, const mpfr_t x) {
        Hp p;
        f(r, x, MPFR_RNDN);
        mpfr_const_pi(p.v, MPFR_RNDN);
        mpfr_mul_ui(r, r, 180, MPFR_RNDN);
        mpfr_div(r, r, p.v, MPFR_RNDN);
    };
}
// MPFR's u-functions take the period directly, so for example sinu(30, 360) is exactly 0.5 with no
// rounded π involved.
Ref unit(int (*f)(mpfr_t, const mpfr_t, unsigned long, mpfr_rnd_t)) {  // period 360
    return [f](mpfr_t r, const mpfr_t x) { f(r, x, 360, MPFR_RNDN); };
}
Ref plain(int (*f)(mpfr_t, const mpfr_t, mpfr_rnd_t)) {
    return [f](mpfr_t r, const mpfr_t x) { f(r, x, MPFR_RNDN); };
}

// Argument tables.
std::mt19937_64 rng(20240611);
// The top 53 bits of the 64-bit draw, scaled by 2^-53, give a fraction in [0, 1). For lo = -1 and
// hi = 1, a fraction of 0.75 maps to 0.5.
LD uni(LD lo, LD hi) { return lo + (hi - lo) * (static_cast<LD>(rng() >> 11) * 0x1p-53L); }
// Drawn uniformly in log space, so each decade between lo and hi gets about the same share; lo and
// hi must both be positive.
LD logUni(LD lo, LD hi) { return expl(uni(logl(lo), logl(hi))); }

std::vector<LD> uniform(LD lo, LD hi, int n) {
    std::vector<LD> v;
    for (int i = 0; i < n; ++i) v.push_back(uni(lo, hi));
    return v;
}
std::vector<LD> logSpread(LD lo, LD hi, int n, bool bothSigns) {
    std::vector<LD> v;
    for (int i = 0; i < n; ++i) {
        LD x = logUni(lo, hi);
        // With bothSigns set, odd indices are negated, so half the arguments are negative.
        v.push_back(bothSigns && (i & 1) ? -x : x);
    }
    return v;
}
// x and its neighbours up to k ulps away.
void around(std::vector<LD>& v, LD x, int k) {
    // Each call pushes 2k+1 values: x itself and k steps on each side.
    LD lo = x, hi = x;
    v.push_back(x);
    for (int i = 0; i < k; ++i) {
        lo = nextafterl(lo, -INFINITY);
        hi = nextafterl(hi, INFINITY);
        v.push_back(lo);
        v.push_back(hi);
    }
}
std::vector<LD> operator+(std::vector<LD> a, const std::vector<LD>& b) {
    // a is taken by value, so the operands stay untouched and the result is a new vector.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ulps is the worst distance in representable steps from the correctly rounded reference, capped
// at 1000000. exactUlps is the worst error against the unrounded 320-bit value, in units of the
// reference's ulp. at is the argument where ulps was reached.
struct Worst {
    int ulps = 0;
    double exactUlps = 0;
    LD at = 0;
};

// Runs prog on X = x with the engine and compares with the reference.
Worst check(const char* prog, const Ref& ref, const std::vector<LD>& args) {
    Host h;
    h.load(prog);
    Worst w;
    Hp in, hi, diff;
    mpfr_t cr;
    mpfr_init2(cr, 64);
    for (LD x : args) {
        h.setX(x);
        // The position and the step counter are reset before every call, so each argument gets a
        // run of its own.
        h.StsReg[qor::kStsPos] = -1;
        h.IntReg[qor::kIntSteps] = 0;
        int code = h.call(qor::kModeKeep);
        EXPECT_EQ(code, qor::kRetRegionEnd) << prog << " x=" << static_cast<double>(x);
        // A failed run is already reported by the expectation above and is then skipped.
        if (code != qor::kRetRegionEnd) continue;
        LD got = h.X();
        mpfr_set_ld(in.v, x, MPFR_RNDN);
        ref(hi.v, in.v);
        LD want = roundExt(hi.v);
        // NaN must match in both directions, because ordinals of NaN carry no meaning.
        if (std::isnan(want) || std::isnan(got)) {
            EXPECT_EQ(std::isnan(want), std::isnan(got)) << prog << " x=" << static_cast<double>(x);
            continue;
        }
        if (!(got == 0 && want == 0)) {  // +0 and -0 are the same value here
            __int128 d = ordinal(got) - ordinal(want);
            if (d < 0) d = -d;
            // The cap keeps the int from overflowing on huge mismatches, such as a wrong sign or
            // an infinity.
            int du = d > 1000000 ? 1000000 : static_cast<int>(d);
            if (du > w.ulps) {
                w.ulps = du;
                w.at = x;
            }
        }
        if (std::isfinite(want) && want != 0) {  // error against the exact value
            mpfr_set_ld(diff.v, got, MPFR_RNDN);
            mpfr_sub(diff.v, diff.v, hi.v, MPFR_RNDN);
            // The ulp of want is 2^(exponent - 63) for a 64-bit significand; a want in [1, 2)
            // gives 2^-63.
            LD ulp = ldexpl(1, ilogbl(want) - 63);
            // Subnormals all share the fixed spacing of 2^-16445.
            if (ilogbl(want) < -16382) ulp = ldexpl(1, -16445);
            double e = std::fabs(mpfr_get_d(diff.v, MPFR_RNDN) / static_cast<double>(ulp));
            // For extreme exponents, the double quotient can come out as infinity or NaN, so it is
            // recomputed in extended precision.
            if (!std::isfinite(e)) e = std::fabs(static_cast<double>(mpfr_get_ld(diff.v, MPFR_RNDN) / ulp));
            if (e > w.exactUlps) w.exactUlps = e;
        }
    }
    mpfr_clear(cr);
    std::printf("[ accuracy ] %-5s %6zu args  worst %d ulp from correctly rounded (%.3f ulp from exact)\n", prog,
                args.size(), w.ulps, w.exactUlps);
    return w;
}

struct FnCase {
    const char* prog;
    Ref ref;
    std::vector<LD> args;
};

std::vector<LD> trigArgs() {
    std::vector<LD> v = uniform(-10000, 10000, 1500) + logSpread(1e-30L, 1e4000L, 1500, true);
    // These arguments sit near multiples of π/2, where argument reduction for sin, cos and tan
    // loses the most accuracy.
    for (int k = 1; k <= 40; ++k) around(v, k * 1.57079632679489661923132169163975144L, 2);
    for (LD big : {1e6L, 1e15L, 1e18L, 0x1p63L, 1e100L})
        around(v, nearbyintl(big / 1.5707963267948966192L) * 1.5707963267948966192L, 1);
    v.push_back(1e-4000L);
    return v;
}
std::vector<LD> degArgs() {
    std::vector<LD> v = uniform(-3600, 3600, 1500) + logSpread(1e-20L, 1e4000L, 800, true);
    // Multiples of 15 degrees, where the degree functions reach exact or special values such as
    // 0.5, 1 and 0.
    for (int k = -48; k <= 48; ++k) around(v, 15.0L * k, 1);
    // 30.000000000000001 rounds to a value several hundred ulps above 30, just past an exact
    // point.
    for (LD x : {1e30L, 1e300L, 1e4000L, 30.000000000000001L}) v.push_back(x);
    return v;
}
std::vector<LD> unitArgs() {
    std::vector<LD> v = uniform(-1, 1, 2000) + logSpread(1e-30L, 1, 500, true);
    for (int k = 1; k <= 30; ++k) {
        // These lie within k·2^-64 of ±1, the edge of the asin and acos domains, where the slope
        // is steepest.
        v.push_back(1 - ldexpl(k, -64));
        v.push_back(-1 + ldexpl(k, -64));
    }
    for (LD x : {0.5L, -0.5L, 1.0L, -1.0L, 1e-4000L}) v.push_back(x);
    return v;
}
std::vector<LD> logArgs() {
    std::vector<LD> v = logSpread(1e-4900L, 1e4900L, 2000, false) + uniform(0.5L, 2, 500);
    for (int k = 1; k <= 20; ++k) {
        // The ulp of 1 is 2^-63 above it and 2^-64 below it, so these are 1's closest neighbours,
        // where logarithms are tiny and cancellation is hardest.
        v.push_back(1 + ldexpl(k, -63));
        v.push_back(1 - ldexpl(k, -64));
        v.push_back(1 + ldexpl(k, -30));
    }
    for (int k = -30; k <= 30; ++k) v.push_back(ldexpl(1, k * 500));
    // Powers of 10 up to 10^27, where log10 has exact integer results.
    for (int k = 1; k <= 27; ++k) v.push_back(powl(10, k));
    return v;
}
std::vector<LD> hypArgs() {
    std::vector<LD> v =
        uniform(-1, 1, 1000) + uniform(-50, 50, 1000) + uniform(-11355, 11355, 500) + logSpread(1e-4000L, 1, 300, true);
    // The largest value, 11355.9, sits just under 11356, the argument that the error table below
    // rejects for hs.
    for (LD x : {0.5L, 1.0L, 2.0L, 22.0L, 40.0L, 11355.9L}) {
        around(v, x, 2);
        around(v, -x, 2);
    }
    return v;
}
std::vector<LD> atanhArgs() {
    std::vector<LD> v = uniform(-1, 1, 2000) + logSpread(1e-4000L, 1, 300, true);
    for (int k = 1; k <= 20; ++k) {
        v.push_back(1 - ldexpl(k, -64));
        v.push_back(-1 + ldexpl(k, -64));
    }
    // Drops every value with |x| ≥ 1, where atanh is infinite or undefined; the negated comparison
    // also drops NaN.
    v.erase(std::remove_if(v.begin(), v.end(), [](LD x) { return !(x * x < 1); }), v.end());
    return v;
}
std::vector<LD> acoshArgs() {
    std::vector<LD> v = uniform(1, 2, 1000) + logSpread(2, 1e4000L, 1000, false);
    // 1 and its closest neighbours above, where acosh rises steeply from 0.
    for (int k = 0; k <= 20; ++k) v.push_back(1 + ldexpl(k, -63));
    for (LD x : {1.0000000001L, 0x1p40L, 2.0L}) around(v, x, 2);
    return v;
}
std::vector<LD> asinhArgs() {
    std::vector<LD> v = logSpread(1e-4000L, 1e4000L, 2000, true) + uniform(-2, 2, 500);
    for (LD x : {0x1p40L, 0.375L, 1e-20L}) {
        around(v, x, 2);
        around(v, -x, 2);
    }
    return v;
}

TEST(Functions, AccuracyAgainstMpfr) {
    auto tanFn = plain(mpfr_tan);
    // The hyperbolic degree functions get a wide band up to lim and a denser band near 0. The
    // limit 650000 for hsd and hcd stays below the 650652 that is rejected for hcd.
    auto hdeg = [](LD lim) { return uniform(-lim, lim, 1500) + uniform(-60, 60, 500); };
    const std::vector<FnCase> cases = {
        {"s", plain(mpfr_sin), trigArgs()},
        {"c", plain(mpfr_cos), trigArgs()},
        {"t", tanFn, trigArgs()},
        {"sd", unit(mpfr_sinu), degArgs()},
        {"cd", unit(mpfr_cosu), degArgs()},
        {"td", unit(mpfr_tanu), degArgs()},
        {"at", plain(mpfr_atan), logSpread(1e-4000L, 1e4000L, 2000, true) + unitArgs()},
        {"as", plain(mpfr_asin), unitArgs()},
        {"ac", plain(mpfr_acos), unitArgs()},
        {"atd", unit(mpfr_atanu), logSpread(1e-4000L, 1e4000L, 1000, true) + unitArgs()},
        {"asd", unit(mpfr_asinu), unitArgs()},
        {"acd", unit(mpfr_acosu), unitArgs()},
        {"la", plain(mpfr_log10), logArgs()},
        {"le", plain(mpfr_log), logArgs()},
        {"lb", plain(mpfr_log2), logArgs()},
        {"hs", plain(mpfr_sinh), hypArgs()},
        {"hc", plain(mpfr_cosh), hypArgs()},
        {"ht", plain(mpfr_tanh), hypArgs()},
        {"hsd", deg(mpfr_sinh), hdeg(650000)},
        {"hcd", deg(mpfr_cosh), hdeg(650000)},
        {"htd", deg(mpfr_tanh), hdeg(3000)},
        {"has", plain(mpfr_asinh), asinhArgs()},
        {"hac", plain(mpfr_acosh), acoshArgs()},
        {"hat", plain(mpfr_atanh), atanhArgs()},
        {"hasd", toDeg(mpfr_asinh), asinhArgs()},
        {"hacd", toDeg(mpfr_acosh), acoshArgs()},
        {"hatd", toDeg(mpfr_atanh), atanhArgs()},
        {"r", plain(mpfr_sqrt), logSpread(1e-4900L, 1e4900L, 1000, false)},
        {"d", [](mpfr_t r, const mpfr_t x) { mpfr_ui_div(r, 1, x, MPFR_RNDN); },
         logSpread(1e-4900L, 1e4900L, 1000, true)},
        {"Bf", plain(mpfr_exp2), uniform(-1, 1, 2000)},
    };
    // Each function must stay within 1 step of the correctly rounded result; the error against the
    // exact value is only printed.
    for (const FnCase& c : cases) {
        Worst w = check(c.prog, c.ref, c.args);
        EXPECT_LE(w.ulps, 1) << c.prog << " worst at x=" << static_cast<double>(w.at);
    }
}

TEST(Functions, FactorialAccuracy) {
    std::vector<LD> args;
    // Integers 1 to 1754 are checked, because 1755! is listed among the errors below.
    for (int n = 1; n <= 1754; ++n) args.push_back(n);
    for (LD x : uniform(0.5L, 1754.4L, 400)) args.push_back(x);
    Ref prod = [](mpfr_t r, const mpfr_t x) {
        mpfr_t f, t;
        // 1024 bits keep the accumulated rounding of up to 1754 multiplications far below the
        // final ulp.
        mpfr_init2(f, 1024);
        mpfr_init2(t, 1024);
        mpfr_set_ui(f, 1, MPFR_RNDN);
        // The reference is x(x-1)…(x-n+1) with n being x rounded. For x = 2.5, ties to even give n
        // = 2, so the product is 2.5·1.5 = 3.75. For x = 0.4, n = 0 and the product is 1, matching
        // "0.4!" below.
        long n = mpfr_get_si(x, MPFR_RNDN);  // round to nearest, ties to even
        for (long i = 0; i < n; ++i) {
            mpfr_sub_si(t, x, i, MPFR_RNDN);
            mpfr_mul(f, f, t, MPFR_RNDN);
        }
        mpfr_set(r, f, MPFR_RNDN);
        mpfr_clear(f);
        mpfr_clear(t);
    };
    Worst w = check("!", prod, args);
    EXPECT_LE(w.ulps, 1) << "worst at x=" << static_cast<double>(w.at);
}

TEST(Functions, PowersOfTenAreCorrectlyRounded) {
    Host h;
    Hp p;
    int worst = 0;
    // Every decimal exponent that the error table does not reject is checked (4933A is an error),
    // and each result must be exact to the step.
    for (int n = -4931; n <= 4932; ++n) {
        h.load("A");
        h.setX(n);
        h.StsReg[qor::kStsPos] = -1;
        h.IntReg[qor::kIntSteps] = 0;
        ASSERT_EQ(h.call(qor::kModeKeep), qor::kRetRegionEnd);
        mpfr_ui_pow_ui(p.v, 10, static_cast<unsigned long>(std::abs(n)), MPFR_RNDN);
        if (n < 0) mpfr_ui_div(p.v, 1, p.v, MPFR_RNDN);
        __int128 d = ordinal(h.X()) - ordinal(roundExt(p.v));
        if (d < 0) d = -d;
        if (d > worst) worst = static_cast<int>(d);
    }
    std::printf("[ accuracy ] A     10^n, n = -4931..4932: worst %d ulp\n", worst);
    EXPECT_EQ(worst, 0);
}

TEST(Functions, PowerAccuracy) {
    Host h;
    // x comes from X and y from memory 1 through setMemX. The reference uses |x|, matching "2~^3"
    // giving 8 in the value table.
    h.load("^X1");
    Hp bx, by, r;
    int worst = 0;
    LD wx = 0, wy = 0;
    auto one = [&](LD x, LD y) {
        h.setX(x);
        h.setMemX(1, y);
        h.StsReg[qor::kStsPos] = -1;
        h.IntReg[qor::kIntSteps] = 0;
        int code = h.call(qor::kModeKeep);
        mpfr_set_ld(bx.v, fabsl(x), MPFR_RNDN);
        mpfr_set_ld(by.v, y, MPFR_RNDN);
        mpfr_pow(r.v, bx.v, by.v, MPFR_RNDN);
        LD want = roundExt(r.v);
        // Results above the extended range must stop the run with error 101 instead of giving a
        // value.
        if (std::isinf(want)) {
            EXPECT_EQ(code, qor::kRetError);
            EXPECT_EQ(h.err(), 101);
            return;
        }
        ASSERT_EQ(code, qor::kRetRegionEnd) << static_cast<double>(x) << "^" << static_cast<double>(y);
        // Results below the smallest normal must come out as 0, so subnormal results are never
        // compared.
        if (ilogbl(want) < -16382 || want == 0) {  // below the extended range
            EXPECT_EQ(h.X(), 0);
            return;
        }
        __int128 d = ordinal(h.X()) - ordinal(want);
        if (d < 0) d = -d;
        if (d > worst) {
            worst = static_cast<int>(d);
            wx = x;
            wy = y;
        }
    };
    for (int i = 0; i < 3000; ++i) {
        LD x = logUni(1e-50L, 1e50L);
        // With y = t / ln x and t within ±11000, x^y equals e^t, which stays inside the extended
        // range. Every third y is rounded to an integer to exercise integer powers.
        LD y = uni(-11000, 11000) / logl(x);
        one(i & 1 ? -x : x, i % 3 == 0 ? nearbyintl(y) : y);
    }
    // Bases within 1e-6 of 1 with exponents up to 1e9, where a tiny error in ln x is multiplied
    // many times over.
    for (int i = 0; i < 500; ++i) one(1 + uni(-1e-6L, 1e-6L), uni(-1e9L, 1e9L));
    for (int i = 0; i < 300; ++i) one(uni(0.5L, 2), uni(-64, 64));
    for (LD x : {2.0L, 3.0L, 10.0L, 0.3L, 1.5L})
        for (int y = -40; y <= 40; ++y) one(x, y);
    one(2, 16384);   // overflow
    one(2, -16446);  // below the range
    // The count is 5 bases × 81 exponents = 405 plus the random loops; the two edge calls above
    // are not counted.
    std::printf("[ accuracy ] ^     %d cases: worst %d ulp (at %Lg ^ %Lg)\n", 3000 + 500 + 300 + 405, worst, wx, wy);
    EXPECT_LE(worst, 1);
}

// Results of short programs (exact values or correctly rounded constants).
struct ValCase {
    const char* prog;
    LD x;
    // The allowed distance in representable steps from x; 0 requires the exact value.
    int tol = 0;  // ulps
};

class FnValues : public ::testing::TestWithParam<ValCase> {};

TEST_P(FnValues, Result) {
    Host h;
    ASSERT_EQ(h.run(GetParam().prog), qor::kRetRegionEnd) << GetParam().prog << " error " << h.err();
    __int128 d = ordinal(h.X()) - ordinal(GetParam().x);
    EXPECT_LE(d < 0 ? -d : d, GetParam().tol) << GetParam().prog << " gives " << static_cast<double>(h.X());
}

INSTANTIATE_TEST_SUITE_P(
    Functions, FnValues,
    ::testing::Values(
        ValCase{"3!", 6}, ValCase{"0!", 1}, ValCase{"0.4!", 1}, ValCase{"2^10", 1024}, ValCase{"2^-1", 0.5L},
        ValCase{"2~^3", 8}, ValCase{"0^-1", 0}, ValCase{"0.3^1", 0.3L}, ValCase{"3n3 2^N3", 8}, ValCase{"3m3 2^M3", 8},
        ValCase{"2^+0", 1}, ValCase{"2^-16446", 0}, ValCase{"2.5Q1", 2}, ValCase{"2.5q1", 3},
        ValCase{"1.234~q3", -1.23L}, ValCase{"123456Q3", 123000}, ValCase{"3.5Q1", 4}, ValCase{"2.5Q0", 2.5L},
        ValCase{"1 3/=QI", 0.333333333333333333L}, ValCase{"1 3/=QH", 0.33333333333333333L},
        ValCase{"2 3/=q5", 0.66667L}, ValCase{"0Q5", 0}, ValCase{"0.5~ac", 2.09439510239319549230842892218633526L, 1},
        ValCase{"0.5acd", 60}, ValCase{"1~ac", 3.14159265358979323846264338327950288L},
        ValCase{"0ac", 1.57079632679489661923132169163975144L}, ValCase{"1acd", 0}, ValCase{"0acd", 90},
        ValCase{"1asd", 90}, ValCase{"1atd", 45}, ValCase{"2ac", atanl(sqrtl(0.75L)), 2},
        ValCase{"2~acd", 180 - atanl(sqrtl(0.75L)) * 57.2957795130823208768L, 4}, ValCase{"20Ff", 0},
        ValCase{"2.75F", 0.75L}, ValCase{"2.75~F", -0.75L}, ValCase{"1E18F", 0}, ValCase{"1 3/=Fq", 0.333333333L},
        ValCase{"2 3/=Ff", 0.666666666666667L}, ValCase{"3.9I", 3}, ValCase{"3.9~I", -3},
        ValCase{"1E18+ 0.5=I", 1e18L + 0.5L}, ValCase{"400A", 1e400L}, ValCase{"2.5A", 100},
        ValCase{"16380B", ldexpl(1, 16380)}, ValCase{"3.9~B", 0.125L},
        ValCase{"0.5Bf", 1.41421356237309504880168872420969808L, 1}, ValCase{"30sd", 0.5L}, ValCase{"180sd", 0},
        ValCase{"90cd", 0}, ValCase{"45td", 1}, ValCase{"150sd", 0.5L}, ValCase{"60cd", 0.5L}, ValCase{"210sd", -0.5L},
        ValCase{"100la", 2}, ValCase{"8lb", 3}, ValCase{"100lx", 2}, ValCase{"1le", 0}, ValCase{"4r", 2},
        ValCase{"p", 3.14159265358979323846264338327950288L}, ValCase{"e", 2.71828182845904523536028747135266250L},
        ValCase{"0hs", 0}, ValCase{"0hc", 1}, ValCase{"1hac", 0}, ValCase{"0.5~D", 0.25L}, ValCase{"4d", 0.25L},
        ValCase{"5~|", 5}));

TEST(Functions, NotANumberAndOutsideTheDomain) {
    Host h;
    ASSERT_EQ(h.run("2as"), qor::kRetRegionEnd);
    EXPECT_TRUE(std::isnan(h.X()));
    ASSERT_EQ(h.run("1.5~asd"), qor::kRetRegionEnd);
    EXPECT_TRUE(std::isnan(h.X()));
    ASSERT_EQ(h.run("1E-3 11360~hs"), qor::kRetRegionEnd);  // not checked below -11356
    EXPECT_TRUE(std::isinf(h.X()));
}

struct ErrCase {
    const char* prog;
    int code;
    int32_t pos;
};

class FnErrors : public ::testing::TestWithParam<ErrCase> {};

TEST_P(FnErrors, Code) {
    Host h;
    ASSERT_EQ(h.run(GetParam().prog), qor::kRetError) << GetParam().prog;
    EXPECT_EQ(h.err(), GetParam().code) << GetParam().prog;
    EXPECT_EQ(h.errPos(), GetParam().pos) << GetParam().prog;
}

INSTANTIATE_TEST_SUITE_P(Functions, FnErrors,
                         ::testing::Values(ErrCase{"1~!", 6, 3}, ErrCase{"1755!", 53, 5}, ErrCase{"0la", 10, 3},
                                           ErrCase{"1~le", 11, 4}, ErrCase{"1~r", 12, 3}, ErrCase{"11356hs", 50, 7},
                                           ErrCase{"650652hcd", 50, 9}, ErrCase{"0.5hac", 51, 6},
                                           ErrCase{"1hat", 52, 4}, ErrCase{"1~hat", 52, 5}, ErrCase{"16381B", 54, 6},
                                           ErrCase{"1Bf", 55, 3}, ErrCase{"1~Bf", 55, 4}, ErrCase{"4933A", 100, 5},
                                           ErrCase{"4933~A", 100, 6}, ErrCase{"ax", 1, 2}, ErrCase{"hax", 1, 3},
                                           ErrCase{"hx", 1, 2}, ErrCase{"h", 1, 2}, ErrCase{"2^Q", 1, 3},
                                           ErrCase{"2^X", 2, 4}, ErrCase{"2^-", 2, 4}, ErrCase{"2^X1051", 73, 7},
                                           ErrCase{"2^16384", 101, 7}, ErrCase{"1E-4931Q9", 100, 9},
                                           ErrCase{"2as^2", 101, 5}));

// The first case shows the split: IntReg[2] is 123, IntReg[3] is 0, IntReg[4] and X get the
// exponent 2, and intX is 123.
TEST(Functions, DecompositionWithEighteenDigits) {
    Host h;
    ASSERT_EQ(h.run("123.456>"), qor::kRetRegionEnd);
    EXPECT_EQ(h.IntReg[2], 123);
    EXPECT_EQ(h.IntReg[3], 0);
    EXPECT_EQ(h.IntReg[4], 2);
    EXPECT_EQ(h.X(), 2);
    EXPECT_EQ(h.intX(), 123);

    // For 1E20/3 = 3.333…E19, the leading 18 digits come out as two groups of nine, and IntReg[4]
    // and X get the exponent 19.
    ASSERT_EQ(h.run("1E20 3/=>"), qor::kRetRegionEnd);
    EXPECT_EQ(h.IntReg[2], 333333333);
    EXPECT_EQ(h.IntReg[3], 333333333);
    EXPECT_EQ(h.IntReg[4], 19);
    EXPECT_EQ(h.X(), 19);

    ASSERT_EQ(h.run("2 3/=~E400>"), qor::kRetRegionEnd);  // -6.666...E+399
    EXPECT_EQ(h.IntReg[2], -666666666);
    // Both groups carry the sign, and the eighteenth digit is rounded, so the second group ends in
    // 7.
    EXPECT_EQ(h.IntReg[3], -666666667);
    EXPECT_EQ(h.IntReg[4], 399);
    ASSERT_EQ(h.run("2 3/=~E-400>"), qor::kRetRegionEnd);  // within the Long range: no digits
    EXPECT_EQ(h.IntReg[2], 0);
    EXPECT_EQ(h.IntReg[4], 0);

    // 1E24 - 131072 = 999999999999999999868928. Rounding it to 18 digits carries into 10^24, so
    // the first group becomes 100000000 with exponent 24.
    ASSERT_EQ(h.run("1E24- 131072=>"), qor::kRetRegionEnd);  // rounds up into a tenth digit
    EXPECT_EQ(h.IntReg[2], 100000000);
    EXPECT_EQ(h.IntReg[3], 0);
    EXPECT_EQ(h.IntReg[4], 24);

    // After the decomposition, >A puts the first digit group into X and >C puts the exponent into
    // X.
    ASSERT_EQ(h.run("1E24- 131072=> >A"), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 100000000);
    EXPECT_EQ(h.intX(), 100000000);
    ASSERT_EQ(h.run("1E24- 131072=> >C"), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 24);
}

}  // namespace
