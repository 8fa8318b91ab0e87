#!/usr/bin/env python3
"""Coefficients of the extended sine and cosine kernels of the native engine
(src/native/qor/XMath.cpp) and the split of pi/2 of its argument reduction.

    sin r = r + r^3 (S1 + S2 z + ... + S8 z^7),  z = r^2, |r| <= pi/4
    cos r = 1 - z/2 + z^2 (C1 + C2 z + ... + C7 z^6)

The polynomials are near-minimax (Chebyshev) fits computed with 300 bits;
the first three coefficients are rounded to the 64-bit significand of the x87
extended format (hexadecimal literals), the smaller ones to doubles (which
load faster). The script prints them with their approximation error.
Needs python3-mpmath.
"""
import mpmath as mp

mp.mp.prec = 300
Z = (mp.pi / 4) ** 2


def ext(v):
    """v rounded to 64 significant bits, as a long double literal."""
    if v == 0:
        return "0.0L"
    m, e = mp.frexp(v)  # v = m 2^e, 0.5 <= |m| < 1
    n = int(mp.nint(m * 2**64))
    if abs(n) == 2**64:
        n //= 2
        e += 1
    return "%s0x%016xp%+dL" % ("-" if n < 0 else "", abs(n), e - 64)


def rounded(v, bits):
    m, e = mp.frexp(v)
    return mp.ldexp(mp.nint(m * 2**bits), e - bits)


def lit(v, bits):
    return ext(v) if bits == 64 else float(v).hex()  # a double, exact


def sin_g(z):
    if z == 0:
        return mp.mpf(-1) / 6
    r = mp.sqrt(z)
    return (mp.sin(r) - r) / r**3


def cos_g(z):
    if z == 0:
        return mp.mpf(1) / 24
    r = mp.sqrt(z)
    return (mp.cos(r) - 1 + z / 2) / z**2


def fit(name, g, n, weight, full):
    """Fits from the highest degree down: each coefficient is rounded (to a
    double from degree `full` up, to the extended format below) and the lower
    ones are fitted again to what remains, so that they absorb the rounding."""
    coef = [None] * n
    for k in range(n - 1, -1, -1):
        def rest(z, k=k):
            return g(z) - sum(coef[j] * z**j for j in range(k + 1, n))
        p = mp.chebyfit(rest, [0, Z], k + 1)
        coef[k] = rounded(p[0], 53 if k >= full else 64)
    zs = [Z * i / 4000 for i in range(4001)]
    err = max(abs(mp.polyval(coef[::-1], z) - g(z)) * weight(z) for z in zs)
    print("// %s: relative error of the rounded polynomial 2^%.1f" % (name, float(mp.log(err, 2))))
    for k, c in enumerate(coef):
        print("%s%d = %s," % (name[0].upper(), k + 1, lit(c, 53 if k >= full else 64)))


def pio2_split():
    """pi/2 = P1 + P2 + P3: P1 and P2 with 34 significant bits (n P1, n P2
    exact for |n| < 2^30), P3 with 64."""
    rest, parts = mp.pi / 2, []
    for bits in (34, 34, 64):
        m, e = mp.frexp(rest)
        part = mp.ldexp(mp.floor(m * 2**bits), e - bits)
        parts.append(part)
        rest -= part
    for i, p in enumerate(parts):
        print("P%d = %s," % (i + 1, ext(p)))
    print("// pi/2 - (P1 + P2 + P3) = %s" % mp.nstr(rest, 5))


fit("sin", sin_g, 8, lambda z: z, 3)
fit("cos", cos_g, 7, lambda z: z * z / mp.cos(mp.sqrt(z)), 3)
pio2_split()
