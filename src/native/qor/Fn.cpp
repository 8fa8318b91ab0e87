// Function commands: roots, constants, rounding, trigonometric, logarithmic,
// hyperbolic, factorial, powers of two and ten, the power "^", rounding to
// significant digits and the decomposition ">".
#include <cmath>
#include <cstdint>

#include "Eng.h"
#include "XMath.h"

namespace qor {

namespace {

// Magnitudes of 1e18 or more are treated as already integral: "I" leaves them unchanged and "F"
// gives 0.
constexpr LD k1e18 = 1e18L;

// Multiplies by 180/pi in double-extended arithmetic and keeps only hi, so the result is rounded
// once; pi/2 in gives 90.
LD toDeg(DD r) { return ddMul(r, k180Pi).hi; }

}  // namespace

int Mach::func() {
  switch (cmd) {
    case 'r':
      if (X < 0) return fail(12);
      X = sqrtl(X);
      return 0;
    case 'p':
      push();
      X = kPiLd;
      return 0;
    case 'e':
      push();
      X = kE;
      return 0;
    case 'I':
      if (fabsl(X) < k1e18) {
        X = truncl(X);
        roundIx();
      }
      return 0;
    case 'F': {
      // The fraction keeps the sign of X (-2.5 gives -0.5); a following "f" or "q" is consumed and
      // rounds it, ties to even, to 15 or 9 decimal places.
      X = fabsl(X) >= k1e18 ? 0 : X - truncl(X);
      int sfx = at(pos + 1);
      if (sfx == 'f' || sfx == 'q') {
        ++pos;
        LD sc = sfx == 'f' ? 1e15L : 1e9L;
        X = roundevenl(X * sc) / sc;
      }
      return 0;
    }
    case 's':
    case 'c':
    case 't': {
      // A "d" suffix is consumed and selects the degree variants.
      bool deg = at(pos + 1) == 'd';
      if (deg) {
        ++pos;
        X = cmd == 's' ? sinDeg(X) : cmd == 'c' ? cosDeg(X) : tanDeg(X);
      } else {
        X = cmd == 's' ? sinRad(X) : cmd == 'c' ? cosRad(X) : tanl(X);
      }
      return 0;
    }
    case 'a': {
      // The letter after "a" is consumed whether or not it is valid; an invalid one fails with
      // error 1 and that letter.
      const int f = at(++pos);
      if (f != 't' && f != 's' && f != 'c') return fail(1, f);
      const bool deg = at(pos + 1) == 'd';
      if (deg) ++pos;
      if (f == 't') {
        X = deg ? toDeg(atanD(X)) : atanl(X);
      } else if (f == 's') {
        // Out of range, arcsine gives not-a-number rather than an error.
        if (fabsl(X) > 1) X = NAN;  // the root of a negative number
        else X = deg ? toDeg(asinD(X)) : asinl(X);
      } else if (X == 0) {
        // Zero is answered directly, as exactly 90 degrees or the hi part of pi/2.
        X = deg ? 90 : kPi2.hi;
      } else if (fabsl(X) <= 1) {
        X = deg ? toDeg(acosD(X)) : acosl(X);
      } else {
        // Outside [-1, 1]: t = atan(sqrt|1 - 1/X^2|), pi - t for X < 0.
        LD t = atanl(sqrtl(fabsl(1 - 1 / (X * X))));
        // pi - t is formed as hi + lo so the degree path keeps the low bits; X = 2 gives t =
        // atan(sqrt 0.75) = pi/3, that is 60 degrees, and X = -2 gives 120.
        DD a = X > 0 ? DD{t, 0} : ddAddLd(kPi, -t);
        X = deg ? toDeg(a) : a.hi;
      }
      return 0;
    }
    case 'l': {
      const int f = at(++pos);
      // Not-a-number passes both tests; "e" selects the natural log, "b" base 2 and any other
      // letter base 10.
      if (X == 0) return fail(10);
      if (X < 0) return fail(11);
      X = f == 'e' ? logl(X) : f == 'b' ? log2l(X) : log10l(X);
      return 0;
    }
    case '!':
      if (X == 0) {
        X = 1;
        return 0;
      }
      if (X < 0) return fail(6);
      // Not-a-number passes these tests and is left unchanged.
      if (X >= 1755) return fail(53);
      if (!std::isnan(X)) X = factX(X);
      return 0;
    case 'B':
      // "Bf" is 2^X for a fraction |X| < 1; plain "B" truncates X first, so 3.9 gives 8.
      if (at(pos + 1) == 'f') {
        ++pos;
        if (fabsl(X) >= 1) return fail(55);
        X = exp2l(X);
        return 0;
      }
      if (fabsl(X) >= 16381) return fail(54);
      if (!std::isnan(X)) X = ldexpl(1, static_cast<int>(truncl(X)));
      return 0;
    case 'A': {
      LD n = roundevenl(X);
      // The negated test also fails not-a-number; n is X rounded ties to even.
      if (!(fabsl(n) <= 4932)) return fail(100);
      X = mulPow10(1, static_cast<int>(n));
      return 0;
    }
    default: return fail(1000);
  }
}

// "h" followed by anything but a hexadecimal digit.
int Mach::hyper() {
  int f = at(++pos);
  if (f == 's' || f == 'c' || f == 't') {
    DD a{X, 0};
    if (at(pos + 1) == 'd') {
      ++pos;
      // Degrees are converted to radians as hi + lo before the hyperbolic function.
      a = ddMulLd(kPi180, X);
    }
    // Only positive arguments are checked against this bound.
    if (a.hi >= 11356) return fail(50);
    X = f == 's' ? sinhD(a) : f == 'c' ? coshD(a) : tanhD(a);
    return 0;
  }
  if (f != 'a') return fail(1, f);
  f = at(++pos);
  if (f != 's' && f != 'c' && f != 't') return fail(1, f);
  const bool deg = at(pos + 1) == 'd';
  if (deg) ++pos;
  DD r;
  if (f == 's') {
    r = asinhD(X);
  } else if (f == 'c') {
    if (X < 1) return fail(51);
    r = acoshD(X);
  } else {
    // X*X >= 1 covers both |X| >= 1 and not-a-number never reaching here as a failure.
    if (X * X >= 1) return fail(52);
    r = atanhD(X);
  }
  X = deg ? toDeg(r) : r.hi;
  return 0;
}

// "^" exponent: digits, a sign and digits, or X, N, M and a memory number.
int Mach::power() {
  const int c = at(++pos);
  Rd rd;
  // rd records the exponent's first character for error reports.
  rd.add(c);
  LD y = 0;
  if (isDigit(c) || c == '+' || c == '-') {
    // A sign with no digit after it fails with error 2 and the next character.
    if (!isDigit(c) && !isDigit(at(pos + 1))) {
      ++pos;
      return fail(2, at(pos), rd);
    }
    if (isDigit(c)) y = c - '0';
    int d;
    while (isDigit(d = at(pos + 1))) {
      ++pos;
      y = y * 10 + (d - '0');
    }
    if (c == '-') y = -y;
  } else if (c == 'X' || c == 'N' || c == 'M') {
    if (!isDigit(at(pos + 1))) {
      ++pos;
      return fail(2, at(pos), rd);
    }
    int32_t n = digits();
    if (n > memLimit(c)) return fail(memErr(c), 0, rd);
    y = c == 'M' ? static_cast<LD>(MemM[n]) : c == 'N' ? static_cast<LD>(MemN[n]) : memX(n);
  } else {
    return fail(1, c);
  }
  // Zero is returned as zero for every exponent, before the exponent is checked.
  if (X == 0) return 0;
  if (!std::isfinite(X) || !std::isfinite(y)) {
    X = 0;
    return fail(101);
  }
  // The power is taken of |X|.
  LD r = powPos(fabsl(X), y);
  if (ldExpField(r) == 0x7FFF) {
    X = 0;
    return fail(101);
  }
  // An exponent field of 0x7FFF (overflow or not-a-number) failed above; field 0 (denormal
  // results) is flushed to zero.
  X = ldExpField(r) == 0 ? 0 : r;
  return 0;
}

// Q and q: rounding to d significant digits (ties to even, or half up).
int Mach::roundDigits(bool halfUp) {
  const int c = at(++pos);
  int d;
  if (c < '1') return 0;
  // "1" to "9" give 1 to 9, "A" to "H" give 10 to 17, and any higher character gives 18.
  if (c <= '9') d = c - '0';
  else if (c < 'A') d = c - 55;  // ":" to "@" give 3 to 9
  else if (c <= 'H') d = c - 'A' + 10;
  else d = 18;
  if (X == 0 || std::isnan(X)) return 0;
  if (std::isinf(X)) return fail(100);
  // n is the decimal exponent of the last kept digit, so s carries d digits before its point.
  const int n = decExp(fabsl(X)) - d + 1;
  if (n > 4932 || n < -4932) return fail(100);
  const LD s = mulPow10(X, -n);
  if (!halfUp) {
    X = mulPow10(roundevenl(s), n);
    return 0;
  }
  LD t = truncl(fabsl(s));
  double fr = static_cast<double>(fabsl(s) - t);
  // Half up on the magnitude: a fraction of 0.5 or more rounds away from zero, and copysignl
  // restores the sign.
  if (10.0 * fr - 5.0 >= 0) t += 1;
  X = copysignl(mulPow10(t, n), X);
  return 0;
}

// ">": X as 18 significant digits in IntReg 2, 3 and the decimal exponent
// in IntReg 4; ">A", ">B", ">C", ">X" recall them.
int Mach::decompose() {
  const int c = at(pos + 1);
  if (c == 'A' || c == 'B' || c == 'C' || c == 'X') {
    ++pos;
    // The old X is pushed before the recall replaces it.
    push();
    ix = c == 'X' ? ix : IntReg[kIntDigitsHi + (c - 'A')];
    X = ix;
    return 0;
  }
  if (!std::isfinite(X)) return fail(100);
  int32_t a, b, e;
  // In int32 range, a is X rounded and e is its decimal exponent, never below 0.
  if (X >= -2147483648.0L && X <= 2147483647.0L) {
    a = static_cast<int32_t>(roundevenl(X));
    b = 0;
    e = X == 0 ? 0 : decExp(fabsl(X));
    if (e < 0) e = 0;
  } else {
    e = decExp(fabsl(X));
    // Scaling by 10^(17-e) leaves an 18-digit integer; a takes the top nine digits and b the low
    // nine.
    const int64_t v = static_cast<int64_t>(roundevenl(mulPow10(X, 17 - e)));
    a = static_cast<int32_t>(v / 1000000000);
    b = static_cast<int32_t>(v % 1000000000);
    // Rounding can carry to 19 digits (v = 1e18, a = 1e9, b = 0); that becomes a = 1e8 with e one
    // higher.
    if (a == 1000000000 || a == -1000000000) {
      a = a > 0 ? 100000000 : -100000000;
      ++e;
    }
  }
  IntReg[kIntDigitsHi] = a;
  IntReg[kIntDigitsLo] = b;
  IntReg[kIntDecExp] = e;
  // ix gets the high digits, the old X is pushed, and X is left holding the exponent.
  ix = a;
  push();
  X = e;
  return 0;
}

}  // namespace qor
