// Extended-precision mathematics of the engine. Results are computed with
// about 128 significant bits where the long double library is not accurate
// enough and rounded once to the extended format.
#pragma once

#include "Ext.h"
#include "XTrig.h"

namespace qor {

// 10^n as a scaled double-extended value (any n of moderate size).
DDX pow10x(int n);
// 10^n for 0 <= n <= 27 (exact in the extended format).
LD pow10Exact(int n);
// x * 10^n rounded once.
LD mulPow10(LD x, int n);
// Decimal exponent floor(log10(ax)) of a finite ax > 0, exact.
int decExp(LD ax);

// sinRad and cosRad: sin and cos of an angle in radians (within 1 ulp).

// Trigonometric functions of an angle in degrees.
LD sinDeg(LD x);
LD cosDeg(LD x);
LD tanDeg(LD x);
// Inverse trigonometric functions with about 128 bits (|x| <= 1 for asin, acos).
DD atanD(LD x);
DD asinD(LD x);
DD acosD(LD x);

// Hyperbolic functions of a double-extended argument.
LD sinhD(DD x);
LD coshD(DD x);
LD tanhD(DD x);
// Inverse hyperbolic functions (acosh: x >= 1, atanh: |x| < 1).
DD asinhD(LD x);
DD acoshD(LD x);
DD atanhD(LD x);

// x^y for finite x > 0 and finite y; infinity on overflow.
LD powPos(LD x, LD y);
// x (x - 1) ... (x - n + 1) with n = x rounded (ties to even), 0 <= x < 1755.
LD factX(LD x);

// Natural logarithm with about 128 bits, w > 0.
DD logD(DD w);
// e^x as m * 2^e.
DDX expD(DD x);

}  // namespace qor
