/*
 * Extended-precision kernels on DD pairs (a high part and a low part): powers of ten as a mantissa
 * with a binary exponent, trigonometric, exponential, logarithmic and hyperbolic functions, and a
 * falling factorial. expD reduces by multiples of ln 2 and feeds expm1Small. logD reduces to a
 * mantissa near 1 and feeds atanhSeries. Sinh, cosh, tanh, pow and the inverse hyperbolics are
 * built from these two. The inverse trigonometric functions start from the long double library
 * value and take one Newton step, with DD sine and cosine from sinCosRad. Public LD results are
 * the hi part of a DD result.
 */
#include "XMath.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qor {

namespace {

constexpr LD kP10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                         1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                         1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// Relative stopping bound for the series: a term below 2^-130 of the sum no longer changes a DD of
// about 128 bits.
constexpr LD kTiny = 0x1p-130L;

// Keeps m.hi in [0.5, 1) and moves the scale into e.
void norm(DD& m, int& e) {
  int k;
  frexpl(m.hi, &k);
  // Scaling by a power of two is exact, so only the split between m and e changes; e.g. hi 12
  // gives k 4, m.hi 0.75 and e += 4.
  m = ddLdexp(m, -k);
  e += k;
}

bool ddLessOne(DD v) { return v.hi < 1 || (v.hi == 1 && v.lo < 0); }

// x * 10^n before the final rounding: m * 2^e.
DDX scaled(LD x, int n) {
  int ex;
  // x = mx 2^ex with mx in [0.5, 1): the mantissas multiply and the exponents add.
  LD mx = frexpl(x, &ex);
  DDX p = pow10x(n);
  return {ddMulLd(p.m, mx), p.e + ex};
}

// sin and cos by their series, |x| <= pi/4.
DD sinSeries(DD x) {
  DD x2 = ddMul(x, x), t = x, s = x;
  for (int k = 2; k < 80; k += 2) {
    // Each term is the previous one times -x^2 / (k (k + 1)): -x^3/6 at k = 2, then x^5/120 at k =
    // 4.
    t = ddDivLd(ddMul(t, x2), -static_cast<LD>(k * (k + 1)));
    s = ddAdd(s, t);
    if (fabsl(t.hi) <= fabsl(s.hi) * kTiny) break;
  }
  return s;
}
DD cosSeries(DD x) {
  DD x2 = ddMul(x, x), t{1, 0}, s{1, 0};
  for (int k = 1; k < 80; k += 2) {
    t = ddDivLd(ddMul(t, x2), -static_cast<LD>(k * (k + 1)));
    s = ddAdd(s, t);
    // The sum stays near 1 for |x| <= pi/4, so an absolute bound serves here.
    if (fabsl(t.hi) <= kTiny) break;
  }
  return s;
}

// sin and cos of the series pair placed in quadrant q.
void quadrant(DD sn, DD cs, int q, DD& s, DD& c) {
  // q & 3 is q mod 4 for negative q too; e.g. quadrant 1 gives sin = cos r and cos = -sin r.
  switch (q & 3) {
    case 0:
      s = sn;
      c = cs;
      break;
    case 1:
      s = cs;
      c = ddNeg(sn);
      break;
    case 2:
      s = ddNeg(sn);
      c = ddNeg(cs);
      break;
    default:
      s = ddNeg(cs);
      c = sn;
      break;
  }
}

// sin and cos of a moderate angle in radians (|y| up to a few pi).
void sinCosRad(DD y, DD& s, DD& c) {
  // kf counts multiples of kPi2 in y; the remainder is formed in DD so its low bits survive, and
  // kf chooses the quadrant.
  LD kf = nearbyintl(y.hi / kPi2.hi);
  DD r = ddSub(y, ddMulLd(kPi2, kf));
  quadrant(sinSeries(r), cosSeries(r), static_cast<int>(kf), s, c);
}

void sinCosDeg(LD x, DD& s, DD& c) {
  int q = 0;
  // The quotient's low bits and its sign come back in q, enough for q & 3; e.g. x = 200 gives r =
  // 20, q = 2.
  LD r = remquol(x, 90.0L, &q);  // exact, |r| <= 45
  DD th = ddMulLd(kPi180, r);
  quadrant(sinSeries(th), cosSeries(th), q, s, c);
}

// expm1 for |x| <= 1.
DD expm1Small(DD x) {
  int s = 0;
  // Halving until |x| <= 2^-10 makes the series converge in a few terms; e.g. x = 1 is halved 10
  // times, then squared back 10 times below.
  while (fabsl(x.hi) > 0x1p-10L) {
    x = ddLdexp(x, -1);
    ++s;
  }
  DD t = x, sum = x;
  for (int i = 2; i < 30; ++i) {
    // t = x^i / i!.
    t = ddDivLd(ddMul(t, x), i);
    sum = ddAdd(sum, t);
    if (fabsl(t.hi) <= fabsl(sum.hi) * kTiny) break;
  }
  while (s-- > 0) sum = ddMul(sum, ddAddLd(sum, 2));  // expm1(2r) = E (E + 2)
  return sum;
}

// s + s^3/3 + s^5/5 + ... for |s| <= 0.25.
DD atanhSeries(DD s) {
  DD s2 = ddMul(s, s), p = s, sum = s;
  for (int k = 3; k < 400; k += 2) {
    p = ddMul(p, s2);
    DD t = ddDivLd(p, k);
    sum = ddAdd(sum, t);
    if (fabsl(t.hi) <= fabsl(sum.hi) * kTiny) break;
  }
  return sum;
}

DD log1pD(DD u) {
  // For |u| <= 0.375, s = u / (u + 2) has |s| <= about 0.23 and log(1 + u) = 2 atanh s; larger u
  // go through logD.
  if (fabsl(u.hi) <= 0.375L) return ddLdexp(atanhSeries(ddDiv(u, ddAddLd(u, 2))), 1);
  return logD(ddAddLd(u, 1));
}

// Used for a too-large exponent: NaN passes through, anything else becomes +infinity.
LD hugeOrNan(LD x) { return std::isnan(x) ? x : HUGE_VALL; }

}  // namespace

// No range check: n must be 0 to 27.
LD pow10Exact(int n) { return kP10[n]; }

DDX pow10x(int n) {
  if (n >= 0 && n <= 27) return {{kP10[n], 0}, 0};
  unsigned a = static_cast<unsigned>(std::abs(n));
  // Otherwise 5^|n| by square and multiply, each product renormalised so no mantissa overflows;
  // the factor 2^n of 10^n goes into the exponent at the end.
  DD r{1, 0}, b{5, 0};
  int re = 0, be = 0;
  while (a) {
    if (a & 1) {
      r = ddMul(r, b);
      re += be;
      norm(r, re);
    }
    a >>= 1;
    if (a) {
      b = ddMul(b, b);
      be *= 2;
      norm(b, be);
    }
  }
  if (n >= 0) return {r, re + n};  // 10^n = 5^n 2^n
  DD q = ddDiv(DD{1, 0}, r);
  // 10^-n = 2^-n / 5^n, and 1 / (r 2^re) = (1/r) 2^-re.
  return {q, -re + n};
}

LD mulPow10(LD x, int n) {
  if (x == 0 || !std::isfinite(x)) return x;
  DDX v = scaled(x, n);
  return ldexpl(v.m.hi, v.e);
}

int decExp(LD ax) {
  // log10l can round across an integer near a power of ten, so e is checked with exact DD scaling:
  // ax 10^-e below 1 means e is one too big, ax 10^-(e+1) at least 1 means one too small.
  int e = static_cast<int>(floorl(log10l(ax)));
  DDX v = scaled(ax, -e);
  if (ddLessOne(ddLdexp(v.m, v.e))) return e - 1;
  v = scaled(ax, -(e + 1));
  if (!ddLessOne(ddLdexp(v.m, v.e))) return e + 1;
  return e;
}

LD sinDeg(LD x) {
  DD s, c;
  sinCosDeg(x, s, c);
  return s.hi;
}
LD cosDeg(LD x) {
  DD s, c;
  sinCosDeg(x, s, c);
  return c.hi;
}
LD tanDeg(LD x) {
  DD s, c;
  sinCosDeg(x, s, c);
  if (c.hi == 0) return s.hi > 0 ? HUGE_VALL : -HUGE_VALL;  // the pole, signed as the sine
  return ddDiv(s, c).hi;
}

DD atanD(LD x) {
  if (std::isnan(x)) return {x, 0};
  LD ax = fabsl(x);
  DD r;
  // Here atan x = pi/2 - 1/x + 1/(3x^3) - ..., and the dropped terms are below 2^-210.
  if (ax > 0x1p70L) {
    r = ddSub(kPi2, ddDiv(DD{1, 0}, DD{ax, 0}));
  } else {
    LD y0 = atanl(ax);
    DD s, c;
    sinCosRad(DD{y0, 0}, s, c);
    // One Newton step on f(y) = sin y - ax cos y, with f'(y) = cos y + ax sin y, taken in DD from
    // the library's start value.
    DD f = ddSub(s, ddMulLd(c, ax));
    DD fp = ddAdd(c, ddMulLd(s, ax));
    r = ddSub(DD{y0, 0}, ddDiv(f, fp));
  }
  return x < 0 ? ddNeg(r) : r;
}

DD asinD(LD x) {
  if (std::isnan(x) || x == 0) return {x, 0};
  // At ±1 cos y is 0 and the Newton step below would divide by it.
  if (x == 1) return kPi2;
  if (x == -1) return ddNeg(kPi2);
  LD y0 = asinl(x);
  DD s, c;
  sinCosRad(DD{y0, 0}, s, c);
  return ddSub(DD{y0, 0}, ddDiv(ddAddLd(s, -x), c));
}

DD acosD(LD x) {
  if (std::isnan(x)) return {x, 0};
  if (x == 1) return {0, 0};
  if (x == -1) return kPi;
  LD y0 = acosl(x);
  DD s, c;
  sinCosRad(DD{y0, 0}, s, c);
  // Newton on f(y) = cos y - x, f' = -sin y; sin y is 0 at ±1, which is why those cases return
  // early.
  return ddAdd(DD{y0, 0}, ddDiv(ddAddLd(c, -x), s));
}

DDX expD(DD x) {
  // x = kf ln 2 + r with |r| <= about 0.35, inside expm1Small's range; e^x = (1 + expm1 r) 2^kf.
  LD kf = nearbyintl(x.hi / kLn2.hi);
  DD r = ddSub(x, ddMulLd(kLn2, kf));
  return {ddAddLd(expm1Small(r), 1), static_cast<int>(kf)};
}

DD logD(DD w) {
  int e;
  frexpl(w.hi, &e);
  DD m = ddLdexp(w, -e);  // [0.5, 1)
  // Puts m in [sqrt(1/2), sqrt 2), so |s| <= about 0.172 and log w = 2 atanh s + e ln 2.
  if (m.hi < 0.70710678118654752440L) {
    m = ddLdexp(m, 1);
    --e;
  }
  DD s = ddDiv(ddAddLd(m, -1), ddAddLd(m, 1));
  return ddAdd(ddLdexp(atanhSeries(s), 1), ddMulLd(kLn2, e));
}

LD sinhD(DD x) {
  if (std::isnan(x.hi)) return x.hi;
  bool ng = x.hi < 0;
  if (ng) x = ddNeg(x);
  LD r;
  // Below 1, e^x - e^-x would cancel, so the difference is formed from expm1.
  if (x.hi < 1) {
    DD e = expm1Small(x);  // sinh = (E + E / (E + 1)) / 2
    r = ldexpl(ddAdd(e, ddDiv(e, ddAddLd(e, 1))).hi, -1);
  } else if (x.hi > 11400) {
    r = HUGE_VALL;
  } else {
    DDX p = expD(x);
    // e^-x relative to 2^p.e is q = (1/p.m) 2^(-2 p.e); sinh = (p.m - q) 2^(p.e - 1). From p.e 80
    // on, q is below about 2^-159 of p.m and is dropped.
    if (p.e < 80) {
      DD q = ddLdexp(ddDiv(DD{1, 0}, p.m), -2 * p.e);
      r = ldexpl(ddSub(p.m, q).hi, p.e - 1);
    } else {
      r = ldexpl(p.m.hi, p.e - 1);
    }
  }
  return ng ? -r : r;
}

LD coshD(DD x) {
  if (std::isnan(x.hi)) return x.hi;
  if (x.hi < 0) x = ddNeg(x);
  if (x.hi > 11400) return HUGE_VALL;
  DDX p = expD(x);
  if (p.e >= 80) return ldexpl(p.m.hi, p.e - 1);
  DD q = ddLdexp(ddDiv(DD{1, 0}, p.m), -2 * p.e);
  return ldexpl(ddAdd(p.m, q).hi, p.e - 1);
}

LD tanhD(DD x) {
  if (std::isnan(x.hi)) return x.hi;
  bool ng = x.hi < 0;
  if (ng) x = ddNeg(x);
  LD r;
  // 1 - tanh x is about 2 e^-2x, below 2^-114 here, far under half an ulp of 1.
  if (x.hi >= 40) {
    r = 1;
  } else {
    DD x2 = ddLdexp(x, 1), e;
    // Below 1, expm1 directly; otherwise e^2x from expD is scaled back and 1 taken off.
    if (x2.hi < 1) {
      e = expm1Small(x2);
    } else {
      DDX p = expD(x2);
      e = ddAddLd(ddLdexp(p.m, p.e), -1);
    }
    r = ddDiv(e, ddAddLd(e, 2)).hi;  // tanh = E / (E + 2), E = expm1(2x)
  }
  return ng ? -r : r;
}

DD asinhD(LD x) {
  if (std::isnan(x) || std::isinf(x)) return {x, 0};
  LD a = fabsl(x);
  DD r;
  // asinh a = log a + ln 2 + 1/(4a^2) - ...; past 2^40 the dropped term is below 2^-82.
  if (a > 0x1p40L) {
    r = ddAdd(logD(DD{a, 0}), kLn2);
  } else {
    DD a2 = twoProd(a, a);  // u = a + a^2 / (1 + sqrt(1 + a^2)); asinh = log1p(u)
    DD u = ddAddLd(ddDiv(a2, ddAddLd(ddSqrt(ddAddLd(a2, 1)), 1)), a);
    r = log1pD(u);
  }
  return x < 0 ? ddNeg(r) : r;
}

DD acoshD(LD x) {
  if (std::isnan(x) || std::isinf(x)) return {x, 0};
  if (x > 0x1p40L) return ddAdd(logD(DD{x, 0}), kLn2);
  if (x < 2) {
    LD t = x - 1;  // exact
    // acosh x = log1p(t + sqrt(t (t + 2))), which keeps a small t near x = 1 without cancellation.
    DD u = ddAddLd(ddSqrt(ddMulLd(ddAddLd(DD{t, 0}, 2), t)), t);
    return log1pD(u);
  }
  // twoProd gives x^2 exactly, so subtracting 1 loses nothing.
  DD w = ddAddLd(ddSqrt(ddAddLd(twoProd(x, x), -1)), x);
  return logD(w);
}

DD atanhD(LD x) {
  if (std::isnan(x)) return {x, 0};
  LD a = fabsl(x);
  DD u = ddDiv(DD{2 * a, 0}, twoSum(1, -a));  // atanh = log1p(2a / (1 - a)) / 2
  DD r = ddLdexp(log1pD(u), -1);
  return x < 0 ? ddNeg(r) : r;
}

LD powPos(LD x, LD y) {
  if (y == 0 || x == 1) return 1;
  DD l = logD(DD{x, 0});
  // Past ±12000, e^t0 is about 2^17312 or its inverse, outside the extended range, so the result
  // overflows or is 0.
  LD t0 = l.hi * y;
  if (!(fabsl(t0) < 12000)) return t0 > 0 ? hugeOrNan(t0) : 0;
  DDX p = expD(ddMulLd(l, y));
  return ldexpl(p.m.hi, p.e);
}

LD factX(LD x) {
  if (x == 0) return 1;
  // The product runs over n factors, scaled down by 2^-64 whenever hi reaches 2^64, the scale kept
  // in e; e.g. x = 3 gives 3 · 2 · 1 = 6.
  long n = static_cast<long>(roundevenl(x));
  DD p{1, 0};
  int e = 0;
  for (long i = 0; i < n; ++i) {
    p = ddMulLd(p, x - static_cast<LD>(i));  // x - i is exact
    if (fabsl(p.hi) >= 0x1p64L) {
      p = ddLdexp(p, -64);
      e += 64;
    }
  }
  return ldexpl(p.hi, e);
}

}  // namespace qor
