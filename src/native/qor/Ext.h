// 80-bit extended reals: storage in 10-byte cells and a double-extended
// ("dd", about 128 significant bits) arithmetic used where a result must be
// rounded only once.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qor {

using LD = long double;
static_assert(sizeof(LD) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the engine needs the x87 extended format for long double");

inline LD ldLoad(const uint8_t* p) {
  LD v = 0;  // clears the padding bytes
  std::memcpy(&v, p, 10);
  return v;
}
inline void ldStore(uint8_t* p, LD v) { std::memcpy(p, &v, 10); }

// Biased exponent field of an extended real (0 = zero or denormal,
// 0x7FFF = infinity or not-a-number).
inline int ldExpField(LD v) {
  uint16_t se;
  std::memcpy(&se, reinterpret_cast<const uint8_t*>(&v) + 8, 2);
  return se & 0x7FFF;
}

// Nearest integer, ties to even, in the default rounding mode that SbDl
// sets; not-a-number and magnitudes of 2^63 and above are returned as they are.
inline LD rintEven(LD x) {
  LD a = fabsl(x);
  if (!(a < 0x1p63L)) return x;
  LD r = (a + 0x1p63L) - 0x1p63L;  // the sum rounds to an integer
  return x < 0 ? -r : r;
}

// v rounded to the nearest integer (ties to even) as an integer, for
// |v| < 2^63, in the default rounding mode; one fistp with -fno-math-errno.
inline int64_t lrintExt(LD v) { return __builtin_lrintl(v); }

struct DD {
  LD hi, lo;
};

inline DD twoSum(LD a, LD b) {
  LD s = a + b;
  LD bb = s - a;
  LD e = (a - (s - bb)) + (b - bb);
  return {s, e};
}
inline DD fastTwoSum(LD a, LD b) {  // |a| >= |b| or a == 0
  LD s = a + b;
  return {s, b - (s - a)};
}
// Veltkamp split of a 64-bit significand into two halves of 32 bits.
inline void split(LD a, LD& h, LD& l) {
  const LD c = 4294967297.0L;  // 2^32 + 1
  LD t = c * a;
  h = t - (t - a);
  l = a - h;
}
inline DD twoProd(LD a, LD b) {
  LD p = a * b;
  LD ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  LD e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}
inline DD ddAdd(DD a, DD b) {
  DD s = twoSum(a.hi, b.hi);
  DD t = twoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = fastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return fastTwoSum(s.hi, s.lo);
}
inline DD ddNeg(DD a) { return {-a.hi, -a.lo}; }
inline DD ddSub(DD a, DD b) { return ddAdd(a, ddNeg(b)); }
inline DD ddAddLd(DD a, LD b) {
  DD s = twoSum(a.hi, b);
  s.lo += a.lo;
  return fastTwoSum(s.hi, s.lo);
}
inline DD ddMul(DD a, DD b) {
  DD p = twoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fastTwoSum(p.hi, p.lo);
}
inline DD ddMulLd(DD a, LD b) {
  DD p = twoProd(a.hi, b);
  p.lo += a.lo * b;
  return fastTwoSum(p.hi, p.lo);
}
inline DD ddDiv(DD a, DD b) {
  LD q1 = a.hi / b.hi;
  DD r = ddSub(a, ddMulLd(b, q1));
  LD q2 = r.hi / b.hi;
  r = ddSub(r, ddMulLd(b, q2));
  LD q3 = r.hi / b.hi;
  DD q = fastTwoSum(q1, q2);
  return ddAddLd(q, q3);
}
inline DD ddDivLd(DD a, LD b) { return ddDiv(a, DD{b, 0}); }
inline DD ddSqrt(DD a) {
  if (a.hi <= 0) return {sqrtl(a.hi), 0};
  LD x = sqrtl(a.hi);
  DD r = ddSub(a, twoProd(x, x));
  return fastTwoSum(x, r.hi / (2 * x));
}
inline DD ddLdexp(DD a, int e) { return {ldexpl(a.hi, e), ldexpl(a.lo, e)}; }

// pi, pi/2, pi/180, 180/pi, ln 2, each as hi + lo.
inline constexpr DD kPi{0xc.90fdaa22168c235p-2L, -0xe.ce675d1fc8f8cbbp-68L};
inline constexpr DD kPi2{0xc.90fdaa22168c235p-3L, -0xe.ce675d1fc8f8cbbp-69L};
inline constexpr DD kPi180{0x8.efa351294e9c8aep-9L, 0xe.c5f66e9485c4d9p-77L};
inline constexpr DD k180Pi{0xe.52ee0d31e0fbdc3p+2L, 0xa.97537f40d257d73p-66L};
inline constexpr DD kLn2{0xb.17217f7d1cf79acp-4L, -0xd.871319ff0342543p-70L};
// e rounded to 64 bits: significand ADF85458A2BB4A9B, exponent field 4000.
inline constexpr LD kE = 0xa.df85458a2bb4a9bp-2L;
inline constexpr LD kPiLd = kPi.hi;  // the processor's extended pi

// A value (m.hi + m.lo) * 2^e with m kept near 1, for results that would
// overflow or underflow the extended range on the way.
struct DDX {
  DD m;
  int e;
};

}  // namespace qor
