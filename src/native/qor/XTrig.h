// sin and cos in radians in the extended format, inline: the step loops
// run them on every "s" and "c", and a call (the argument and the result go
// through memory) costs about a tenth of a loop of sines.
#pragma once

#include <cmath>
#include <cstdint>

#include "Ext.h"

namespace qor {

// sin and cos in radians. For |x| <= 2^30 the argument is reduced here to
// r = rh + rl, |r| <= pi/4, with pi/2 to 132 bits (P1 + P2 + P3; n P1 and
// n P2 are exact for |n| < 2^30, and x - n P1 is exact), and sin r or cos r
// comes from a polynomial in r^2 (Horner's scheme: on the x87 unit it is
// as fast as Estrin's and a little more accurate) with a first-order term
// for rl: within 0.8 ulp of the exact value (0.79 at worst over 16 million
// arguments against a 320-bit reference). Near a multiple of pi/2, where
// the 132 bits no longer give the remainder's 64 and more, and outside that
// range, the library functions compute it all. The coefficients come from
// tools/sincos_poly.py.
namespace trig {

constexpr LD kS1 = -0xaaaaaaaaaaaaaaabp-66L, kS2 = 0x8888888888888886p-70L,
             kS3 = -0xd00d00d00d00c116p-76L, kS4 = 0x1.71de3a556c1ffp-19,
             kS5 = -0x1.ae64567e6062dp-26, kS6 = 0x1.61245fa7c4e41p-33,
             kS7 = -0x1.ae7c4ca2b67b8p-41, kS8 = 0x1.9242bc8544292p-49;
constexpr LD kC1 = 0xaaaaaaaaaaaaaaaap-68L, kC2 = -0xb60b60b60b60af93p-73L,
             kC3 = 0xd00d00d00ce154d7p-79L, kC4 = -0x1.27e4fb770443ep-22,
             kC5 = 0x1.1eed8dde78140p-29, kC6 = -0x1.9394b18a631fap-37, kC7 = 0x1.ab785b00b4646p-45;
constexpr LD kP1 = 0xc90fdaa200000000p-63L, kP2 = 0x85a308d300000000p-97L,
             kP3 = 0x98cc51701b839a25p-132L;
constexpr LD k2Pi = 0.636619772367581343075535053490057448L;
constexpr LD kShift = 0x1.8p63L;  // t + kShift rounds t to an integer, held in the low bits

// sin(rh + rl) for |rh| <= pi/4, |rl| <= 2^-32 |rh|: rh + rh^3 P(z) +
// rl cos rh. The terms after rh are 0.11 of the result at most, so their
// rounding errors stay near 0.3 ulp.
inline LD sinK(LD rh, LD rl) {
  const LD z = rh * rh;
  const LD p =
      kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * (kS6 + z * (kS7 + z * kS8))))));
  return rh + (rh * z * p + rl * (1 - 0.5L * z));
}

// cos(rh + rl): 1 - z/2 taken exactly (z = zh + zl by the split product; the
// rounding of 1 - zh/2 recovered as (1 - w) - zh/2), then z^2 Q(z) - rh rl.
inline LD cosK(LD rh, LD rl) {
  LD h, l;
  split(rh, h, l);
  const LD zh = rh * rh, zl = ((h * h - zh) + 2 * h * l) + l * l;
  const LD z2 = zh * zh;
  const LD q = kC1 + zh * (kC2 + zh * (kC3 + zh * (kC4 + zh * (kC5 + zh * (kC6 + zh * kC7)))));
  const LD hz = 0.5L * zh, w = 1 - hz;
  return w + (((1 - w) - hz) + (z2 * q - (rh * rl + 0.5L * zl)));
}

// x = n pi/2 + rh + rl with q = n mod 4, for |x| <= 2^30; false where the
// remainder is too small for the 132 bits (and for x = 0), and outside.
// The path to rh is short (the kernels start from it); rl follows aside:
// the exact error of t - w and the rounding of w = n P2 + n P3.
inline bool reduce(LD x, LD& rh, LD& rl, int& q) {
  if (!(fabsl(x) <= 0x1p30L)) return false;
  const LD n = (x * k2Pi + kShift) - kShift;  // x 2/pi rounded, ties to even
  const LD t = x - n * kP1;                   // exact (Sterbenz)
  const LD a2 = n * kP2, a3 = n * kP3;        // a2 exact
  const LD w = a2 + a3, we = a3 - (w - a2);   // w + we = a2 + a3
  rh = t - w;
  if (!(fabsl(rh) > fabsl(n) * 0x1p-58L)) return false;
  const LD bb = rh - t;
  rl = ((t - (rh - bb)) + (-w - bb)) - we;
  q = static_cast<int>(lrintExt(n) & 3);
  return true;
}

}  // namespace trig

inline LD sinRad(LD x) {
  LD rh, rl;
  int q;
  if (!trig::reduce(x, rh, rl, q)) return sinl(x);
  switch (q) {
    case 0: return trig::sinK(rh, rl);
    case 1: return trig::cosK(rh, rl);
    case 2: return -trig::sinK(rh, rl);
    default: return -trig::cosK(rh, rl);
  }
}

inline LD cosRad(LD x) {
  LD rh, rl;
  int q;
  if (!trig::reduce(x, rh, rl, q)) return cosl(x);
  switch (q) {
    case 0: return trig::cosK(rh, rl);
    case 1: return -trig::sinK(rh, rl);
    case 2: return -trig::cosK(rh, rl);
    default: return trig::sinK(rh, rl);
  }
}

}  // namespace qor
