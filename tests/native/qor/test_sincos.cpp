// The engine's own sine and cosine in radians (argument reduction and the
// polynomial kernels) against MPFR: within 1 ulp of the exact value where
// the engine reduces the argument itself, within 1 ulp of the correctly
// rounded value where the library takes over, with the special values, the
// symmetries and sin^2 + cos^2 = 1.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "XMath.h"

namespace {

using LD = long double;

struct Ref {
    mpfr_t in, s, c, d;
    Ref() { mpfr_inits2(256, in, s, c, d, static_cast<mpfr_ptr>(nullptr)); }
    ~Ref() { mpfr_clears(in, s, c, d, static_cast<mpfr_ptr>(nullptr)); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

// Units in the last place of the exact value v (subnormal results too).
double ulpErr(LD got, mpfr_t v, mpfr_t d) {
    if (mpfr_zero_p(v)) return got == 0 ? 0 : INFINITY;
    long e;
    mpfr_get_d_2exp(&e, v, MPFR_RNDZ);  // |v| in [2^(e-1), 2^e)
    long ue = e - 64 < -16445 ? -16445 : e - 64;
    mpfr_set_ld(d, got, MPFR_RNDN);
    mpfr_sub(d, d, v, MPFR_RNDN);
    mpfr_mul_2si(d, d, -ue, MPFR_RNDN);
    return std::fabs(mpfr_get_d(d, MPFR_RNDN));
}

struct Worst {
    double ulps = 0;
    LD at = 0;
    void see(double e, LD x) {
        if (e > ulps) {
            ulps = e;
            at = x;
        }
    }
};

struct Sweep {
    Worst sin, cos;
    int n = 0;
};

// Checks sinRad and cosRad at x: the error against the exact value, the
// symmetries (bit for bit) and sin^2 + cos^2 = 1.
void probe(Ref& r, LD x, Sweep& w) {
    const LD s = qor::sinRad(x), c = qor::cosRad(x);
    ++w.n;
    mpfr_set_ld(r.in, x, MPFR_RNDN);
    mpfr_sin_cos(r.s, r.c, r.in, MPFR_RNDN);
    w.sin.see(ulpErr(s, r.s, r.d), x);
    w.cos.see(ulpErr(c, r.c, r.d), x);
    const LD sn = qor::sinRad(-x), cn = qor::cosRad(-x);
    EXPECT_TRUE(sn == -s && std::signbit(sn) != std::signbit(s)) << "sin(-x) at x=" << static_cast<double>(x);
    EXPECT_EQ(cn, c) << "cos(-x) at x=" << static_cast<double>(x);
    EXPECT_LE(fabsl(s * s + c * c - 1), 0x1p-60L) << "sin^2 + cos^2 at x=" << static_cast<double>(x);
}

void report(const char* what, const Sweep& w) {
    std::printf("[ accuracy ] %-26s %7d args  sin %.3f ulp (x=%.21Lg)  cos %.3f ulp (x=%.21Lg)\n", what, w.n,
                w.sin.ulps, w.sin.at, w.cos.ulps, w.cos.at);
}

constexpr LD kHalfPi = 1.57079632679489661923132169163975144L;

TEST(SinCos, DenseSweepWithinOneUlpOfExact) {
    std::mt19937_64 rng(20261217);
    auto uni = [&](LD lo, LD hi) { return lo + (hi - lo) * (static_cast<LD>(rng() >> 1) * 0x1p-63L); };
    Ref r;
    struct Range {
        const char* what;
        LD lo, hi;
        bool log;
        int n;
    };
    const Range ranges[] = {
        {"|x| <= pi/4 (no reduction)", 0, 0.7853981633974483L, false, 150000},
        {"pi/4 < x <= 10", 0.7853981633974483L, 10, false, 150000},
        {"10 < x <= 1000", 10, 1000, false, 150000},
        {"1e-30 < x <= 2^30 (log)", 1e-30L, 0x1p30L, true, 150000},
    };
    for (const Range& g : ranges) {
        Sweep w;
        for (int i = 0; i < g.n; ++i) {
            LD x = g.log ? expl(uni(logl(g.lo), logl(g.hi))) : uni(g.lo, g.hi);
            probe(r, x, w);
        }
        report(g.what, w);
        EXPECT_LT(w.sin.ulps, 1.0) << g.what << " sin worst at x=" << static_cast<double>(w.sin.at);
        EXPECT_LT(w.cos.ulps, 1.0) << g.what << " cos worst at x=" << static_cast<double>(w.cos.at);
    }
}

// Just above the threshold where the library takes over: x = k pi/2 + d with
// |d| from k 2^-57 to k 2^-40, k up to 2^29, where the remainder's low part
// (the rounding of n P2 + n P3) weighs most.
TEST(SinCos, NearMultiplesOfHalfPi) {
    std::mt19937_64 rng(411557987);
    Ref r;
    mpfr_t halfPi;
    mpfr_init2(halfPi, 256);
    mpfr_const_pi(halfPi, MPFR_RNDN);
    mpfr_div_2ui(halfPi, halfPi, 1, MPFR_RNDN);
    Sweep w;
    for (int i = 0; i < 40000; ++i) {
        const long k = 1 + static_cast<long>(rng() % (i % 2 ? 683565275u : 1000u));
        const LD d =
            ldexpl(static_cast<LD>(k) * (1 + static_cast<LD>(rng() % 1024) / 1024), -40 - static_cast<int>(rng() % 18));
        mpfr_mul_si(r.in, halfPi, k, MPFR_RNDN);
        mpfr_set_ld(r.d, rng() & 1 ? d : -d, MPFR_RNDN);
        mpfr_add(r.in, r.in, r.d, MPFR_RNDN);
        probe(r, mpfr_get_ld(r.in, MPFR_RNDN), w);
    }
    mpfr_clear(halfPi);
    report("near k pi/2, d >= k 2^-57", w);
    EXPECT_LT(w.sin.ulps, 1.0) << "sin worst at x=" << static_cast<double>(w.sin.at);
    EXPECT_LT(w.cos.ulps, 1.0) << "cos worst at x=" << static_cast<double>(w.cos.at);
}

// x and its neighbours k ulps away on either side.
void around(std::vector<LD>& v, LD x, int k) {
    LD lo = x, hi = x;
    v.push_back(x);
    for (int i = 0; i < k; ++i) {
        v.push_back(lo = nextafterl(lo, -INFINITY));
        v.push_back(hi = nextafterl(hi, INFINITY));
    }
}

TEST(SinCos, SpecialArguments) {
    std::vector<LD> v;
    for (LD x : {0x1p-16445L, 0x1p-16400L, 0x1.8p-16383L, 0x1p-16382L, 1e-4000L, 1e-20L, 0x1p-33L, 1e-9L})
        v.push_back(x);
    around(v, kHalfPi / 2, 4);  // pi/4: the edge of the kernels without reduction
    around(v, 3 * kHalfPi / 2, 4);
    around(v, 0.78L, 2);
    for (int k = 1; k <= 64; ++k) around(v, k * kHalfPi, 3);  // the remainder near zero
    for (int k : {1000, 65536, 1000003, 683565275}) around(v, k * kHalfPi, 2);
    around(v, 0x1p30L, 3);  // the end of the engine's own reduction
    for (LD x : {1e6L, 1e15L, 1e18L, 0x1p63L, 1e100L, 1e4000L}) around(v, x, 1);
    v.push_back(LDBL_MAX);
    // Integers that come closest to a multiple of pi/2 below 2^30.
    for (LD x : {355.0L, 710.0L, 103993.0L, 833719.0L, 1146408.0L, 4272943.0L, 411557987.0L}) around(v, x, 1);
    Ref r;
    Sweep own, lib;
    for (LD x : v) {
        Sweep w;
        probe(r, x, w);
        Sweep& into = fabsl(x) <= 0x1p30L ? own : lib;
        into.n += w.n;
        into.sin.see(w.sin.ulps, x);
        into.cos.see(w.cos.ulps, x);
    }
    report("special, |x| <= 2^30", own);
    report("special, |x| > 2^30", lib);
    EXPECT_LT(own.sin.ulps, 1.0) << "at x=" << static_cast<double>(own.sin.at);
    EXPECT_LT(own.cos.ulps, 1.0) << "at x=" << static_cast<double>(own.cos.at);
    EXPECT_LE(lib.sin.ulps, 1.5) << "at x=" << static_cast<double>(lib.sin.at);
    EXPECT_LE(lib.cos.ulps, 1.5) << "at x=" << static_cast<double>(lib.cos.at);

    // Zeros keep their sign in the sine; infinities and not-a-number give
    // not-a-number.
    EXPECT_TRUE(qor::sinRad(0.0L) == 0 && !std::signbit(qor::sinRad(0.0L)));
    EXPECT_TRUE(qor::sinRad(-0.0L) == 0 && std::signbit(qor::sinRad(-0.0L)));
    EXPECT_EQ(qor::cosRad(-0.0L), 1.0L);
    for (LD x : {static_cast<LD>(INFINITY), -static_cast<LD>(INFINITY), static_cast<LD>(NAN)}) {
        EXPECT_TRUE(std::isnan(qor::sinRad(x))) << static_cast<double>(x);
        EXPECT_TRUE(std::isnan(qor::cosRad(x))) << static_cast<double>(x);
    }
}

}  // namespace
