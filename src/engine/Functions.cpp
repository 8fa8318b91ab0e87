// Function commands (FX) and the hyperbolic functions (HyprFn).
//
// Inside a function's domain the value is the one <cmath> gives; the
// checks in front of each call decide what happens at the edges and outside.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/Operand.h"

namespace miqor {

using namespace op;

namespace op {
// Holds 10^n for n = -308..308 at index n + 308, built once on the first call.
const double* pow10Table() {
    static const struct Table {
        double v[617];
        Table() {
            // strtod rounds correctly; pow(10, n) does not for every n.
            for (int n = -308; n <= 308; ++n) {
                char b[16];
                std::snprintf(b, sizeof b, "1e%d", n);
                v[n + 308] = std::strtod(b, nullptr);
            }
        }
    } table;
    return table.v;
}
}  // namespace op

namespace {

constexpr double kPi = std::numbers::pi;  // 3.141592653589793
constexpr double kE = std::numbers::e;    // 2.718281828459045
constexpr double kDeg = kPi / 180;        // degrees to radians
constexpr double kRad = 180 / kPi;        // radians to degrees

// n! for n = 0..170, each the double nearest to the exact value.
constexpr double kFactorial[171] = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    1.21645100408832e+17,
    2.43290200817664e+18,
    5.109094217170944e+19,
    1.1240007277776077e+21,
    2.585201673888498e+22,
    6.204484017332394e+23,
    1.5511210043330986e+25,
    4.0329146112660565e+26,
    1.0888869450418352e+28,
    3.0488834461171387e+29,
    8.841761993739702e+30,
    2.6525285981219107e+32,
    8.222838654177922e+33,
    2.631308369336935e+35,
    8.683317618811886e+36,
    2.9523279903960416e+38,
    1.0333147966386145e+40,
    3.7199332678990125e+41,
    1.3763753091226346e+43,
    5.230226174666011e+44,
    2.0397882081197444e+46,
    8.159152832478977e+47,
    3.345252661316381e+49,
    1.40500611775288e+51,
    6.041526306337383e+52,
    2.658271574788449e+54,
    1.1962222086548019e+56,
    5.502622159812089e+57,
    2.5862324151116818e+59,
    1.2413915592536073e+61,
    6.082818640342675e+62,
    3.0414093201713376e+64,
    1.5511187532873822e+66,
    8.065817517094388e+67,
    4.2748832840600255e+69,
    2.308436973392414e+71,
    1.2696403353658276e+73,
    7.109985878048635e+74,
    4.0526919504877214e+76,
    2.3505613312828785e+78,
    1.3868311854568984e+80,
    8.32098711274139e+81,
    5.075802138772248e+83,
    3.146997326038794e+85,
    1.98260831540444e+87,
    1.2688693218588417e+89,
    8.247650592082472e+90,
    5.443449390774431e+92,
    3.647111091818868e+94,
    2.4800355424368305e+96,
    1.711224524281413e+98,
    1.1978571669969892e+100,
    8.504785885678623e+101,
    6.1234458376886085e+103,
    4.4701154615126844e+105,
    3.307885441519386e+107,
    2.48091408113954e+109,
    1.8854947016660504e+111,
    1.4518309202828587e+113,
    1.1324281178206297e+115,
    8.946182130782976e+116,
    7.156945704626381e+118,
    5.797126020747368e+120,
    4.753643337012842e+122,
    3.945523969720659e+124,
    3.314240134565353e+126,
    2.81710411438055e+128,
    2.4227095383672734e+130,
    2.107757298379528e+132,
    1.8548264225739844e+134,
    1.650795516090846e+136,
    1.4857159644817615e+138,
    1.352001527678403e+140,
    1.2438414054641308e+142,
    1.1567725070816416e+144,
    1.087366156656743e+146,
    1.032997848823906e+148,
    9.916779348709496e+149,
    9.619275968248212e+151,
    9.426890448883248e+153,
    9.332621544394415e+155,
    9.332621544394415e+157,
    9.42594775983836e+159,
    9.614466715035127e+161,
    9.90290071648618e+163,
    1.0299016745145628e+166,
    1.081396758240291e+168,
    1.1462805637347084e+170,
    1.226520203196138e+172,
    1.324641819451829e+174,
    1.4438595832024937e+176,
    1.588245541522743e+178,
    1.7629525510902446e+180,
    1.974506857221074e+182,
    2.2311927486598138e+184,
    2.5435597334721877e+186,
    2.925093693493016e+188,
    3.393108684451898e+190,
    3.969937160808721e+192,
    4.684525849754291e+194,
    5.574585761207606e+196,
    6.689502913449127e+198,
    8.094298525273444e+200,
    9.875044200833601e+202,
    1.214630436702533e+205,
    1.506141741511141e+207,
    1.882677176888926e+209,
    2.372173242880047e+211,
    3.0126600184576594e+213,
    3.856204823625804e+215,
    4.974504222477287e+217,
    6.466855489220474e+219,
    8.47158069087882e+221,
    1.1182486511960043e+224,
    1.4872707060906857e+226,
    1.9929427461615188e+228,
    2.6904727073180504e+230,
    3.659042881952549e+232,
    5.012888748274992e+234,
    6.917786472619489e+236,
    9.615723196941089e+238,
    1.3462012475717526e+241,
    1.898143759076171e+243,
    2.695364137888163e+245,
    3.854370717180073e+247,
    5.5502938327393044e+249,
    8.047926057471992e+251,
    1.1749972043909107e+254,
    1.727245890454639e+256,
    2.5563239178728654e+258,
    3.80892263763057e+260,
    5.713383956445855e+262,
    8.62720977423324e+264,
    1.3113358856834524e+267,
    2.0063439050956823e+269,
    3.0897696138473508e+271,
    4.789142901463394e+273,
    7.471062926282894e+275,
    1.1729568794264145e+278,
    1.853271869493735e+280,
    2.9467022724950384e+282,
    4.7147236359920616e+284,
    7.590705053947219e+286,
    1.2296942187394494e+289,
    2.0044015765453026e+291,
    3.287218585534296e+293,
    5.423910666131589e+295,
    9.003691705778438e+297,
    1.503616514864999e+300,
    2.5260757449731984e+302,
    4.269068009004705e+304,
    7.257415615307999e+306,
};

// True when v is finite; otherwise reports the overflow.
inline bool finite(Machine& m, double v, const char16_t* proc) {
    if (std::isfinite(v)) return true;
    overflowErr(m, proc);
    return false;
}

// The invalid-argument platform error (an arc function outside its domain).
[[gnu::cold, gnu::noinline]] void argErr(Machine& m, const char16_t* proc) {
    // Reported as platform error 5 through PlatErr, with the procedure name.
    m.PlatErr(5, u"プロシージャの呼び出し、または引数が不正です。", proc);
}

// floor(log10 |v|) for v != 0, exact also where log10 rounds across a
// power of ten.
int decExp(double v) {
    // Infinite, NaN and zero inputs give 0.
    double a = std::fabs(v);
    if (!std::isfinite(a) || a == 0) return 0;
    int shift = 0;
    // Subnormals are scaled up by 1e300 and the shift is added back: 1e-310 becomes 1e-10, giving
    // -10 - 300 = -310.
    if (a < 1e-290) {  // below the table (subnormals): scale up first
        a *= 1e300;
        shift = -300;
    }
    double l = std::floor(std::log10(a));
    int e = l > 308 ? 308 : (l < -308 ? -308 : static_cast<int>(l));
    while (e > -308 && a < pow10i(e)) --e;
    while (e < 308 && a >= pow10i(e + 1)) ++e;
    return e + shift;
}

// v * 10^k for k in -650..650 without intermediate overflow.
double scale10(double v, int k) {
    // Steps of 10^308 keep every power used within the table: k = 400 multiplies by 1e308 and then
    // by 10^92.
    while (k > 308) {
        v *= 1e308;
        k -= 308;
    }
    while (k < -308) {
        v *= 1e-308;
        k += 308;
    }
    return k >= 0 ? v * pow10i(k) : v / pow10i(-k);
}

// Rounding to n significant digits (halves away from zero).
double roundSig(Machine& m, double v, int n) { return m.N45Tr(v, n); }

// "^" followed by a character that names no memory: the character and its
// code in hexadecimal.
[[gnu::cold, gnu::noinline]] void powerLetterErr(Machine& m, char16_t c) {
    // The code is written in hex without leading zeros and with at least one digit. A NUL
    // character adds no letter to the message but still shows [0].
    static const char16_t* hex = u"0123456789ABCDEF";
    std::u16string h;
    unsigned v = c;
    do {
        h.insert(h.begin(), hex[v & 15]);
        v >>= 4;
    } while (v);
    std::u16string msg = u"^_   ";
    if (c) msg += c;
    m.Err(ek::ErMsg, msg + u" [" + h + u"]", u"FX");
}

}  // namespace

void Machine::FX() {
    // x is a reference from X(), so each case writes its result in place.
    double& x = X();
    switch (PgCh) {
        case u'|': x = std::fabs(x); return;
        case u'~': x = -x; return;
        case u'D': {
            double v = x * x;
            // The square is tested before it is stored, so an overflow keeps the old x.
            if (!finite(*this, v, u"FX")) return;
            x = v;
            return;
        }
        case u'd': {
            // Zero is refused before dividing, because 1/0 gives infinity.
            if (x == 0) {
                fail(*this, ek::ErMsg, u"1÷0", u"FX");
                return;
            }
            double v = 1 / x;
            if (!finite(*this, v, u"FX")) return;
            x = v;
            return;
        }
        case u'r':
            if (x < 0) {
                fail(*this, ek::ErMsg, u"√[-]", u"FX");
                return;
            }
            x = std::sqrt(x);
            return;
        case u'A':
            // The negated test also refuses NaN.
            if (!(std::fabs(x) <= 308)) {
                fail(*this, ek::ErMsg, u"範囲外   X A  |X| ≦ 308", u"FX");
                return;
            }
            x = pow10i(toLong(x));
            return;
        case u'B':
            if (!(std::fabs(x) <= 1023)) {
                fail(*this, ek::ErMsg, u"範囲外   X B  |X| ≦ 1023", u"FX");
                return;
            }
            // The exponent is x truncated, so 3.9 gives 8. A following 'f' is consumed with no
            // further effect.
            x = std::ldexp(1.0, truncLong(x));
            if (at(PgPt + 1) == u'f') next();
            return;
        case u's':
        case u'c':
        case u't': {
            const char16_t f = PgCh;
            const char16_t s = at(PgPt + 1);
            double a = x;
            // A following 'd' takes x in degrees. For "tg", r is x less whole multiples of π/2
            // toward zero, and the result is 0 when |r| > 1.57; x = 1.5705 therefore gives 0.
            if (s == u'd') {
                next();
                a = x * kDeg;
            } else if (f == u't' && s == u'g') {
                // Guarded tangent: 0 near the poles.
                next();
                double r = x - std::trunc(x / (kPi / 2)) * (kPi / 2);
                x = std::fabs(r) > 1.57 ? 0 : std::tan(x);
                return;
            }
            x = f == u's' ? std::sin(a) : (f == u'c' ? std::cos(a) : std::tan(a));
            return;
        }
        case u'a': {
            const char16_t s = next();
            double v;
            if (s == u't') {
                v = std::atan(x);
            } else if (s == u's' || s == u'c') {
                // The negated test refuses NaN as well as |x| > 1.
                if (!(std::fabs(x) <= 1)) {
                    argErr(*this, u"FX");
                    return;
                }
                v = s == u's' ? std::asin(x) : std::acos(x);
            } else {
                fail(*this, ek::ErMsg, u"a_", u"FX");
                return;
            }
            // A 'd' after the function letter turns the radian result into degrees before the
            // 15-digit rounding.
            if (at(PgPt + 1) == u'd') {
                next();
                v *= kRad;
            }
            x = roundSig(*this, v, 15);
            return;
        }
        case u'l': {
            const char16_t s = next();
            if (s == 0) {  // at the end of the text: log10, nothing consumed
                --PgPt;
                PgCh = u'l';
            }
            // The sign checks run before the letter is looked at, so "lx" with x = 0 reports
            // log[0], not l_.
            if (x == 0) {
                fail(*this, ek::ErMsg, u"log[0]", u"FX");
                return;
            }
            if (x < 0) {
                fail(*this, ek::ErMsg, u"log[-]", u"FX");
                return;
            }
            double v;
            // 'a' or the end of the text gives log10, 'e' the natural log and 'b' log2.
            switch (s) {
                case 0:
                case u'a': v = std::log10(x); break;
                case u'e': v = std::log(x); break;
                case u'b': v = std::log2(x); break;
                default: fail(*this, ek::ErMsg, u"l_", u"FX"); return;
            }
            x = roundSig(*this, v, 15);
            return;
        }
        case u'e':
            // x is copied into Y before the constant replaces it.
            Y() = x;
            x = kE;
            return;
        case u'p':
            Y() = x;
            x = kPi;
            return;
        case u'I':
            x = std::trunc(x);
            // IntX is set only when the truncated value fits a Long; otherwise it keeps its old
            // value.
            if (inLongRange(x)) IntX() = static_cast<Long>(x);
            return;
        case u'F': {
            // The fraction keeps the sign of x: -2.75 gives -0.75. With 'q', 0.1234567891 becomes
            // 0.123456789.
            x = x - std::trunc(x);
            const char16_t s = at(PgPt + 1);
            if (s == u'f') {
                next();
            } else if (s == u'q') {  // the fraction rounded to nine decimals
                next();
                IntTmp = toLong(x * 1e9);
                x = IntTmp / 1e9;
            }
            return;
        }
        case u'Q':
        case u'q': {
            const char16_t f = PgCh;
            if (PgPt >= PgLen) return;  // at the end of the text: nothing
            const char16_t c = next();
            if (c == u' ' || x == 0) return;
            int n;
            // '1' to '9' give 1 to 9 and 'A' to 'E' give 10 to 14. A count above 14, a blank or x
            // = 0 leaves x as it is.
            if (c >= 49 && c <= 57) n = c - 48;
            else if (c > 57) n = c - 55;
            else return;
            if (n > 14) return;
            double v;
            if (f == u'q') {
                v = roundSig(*this, x, n);
            } else {
                // Q: the mantissa rounded to n - 1 decimals, halves to even.
                const int e = decExp(x);
                // With x = 12345 and n = 3, e = 4, so x is scaled to 123.45, rounded to 123 and
                // scaled back to 12300. Halves go to the even digit under the default rounding
                // mode: 12250 gives 12200 and 12350 gives 12400.
                v = scale10(std::nearbyint(scale10(x, n - 1 - e)), e - n + 1);
            }
            // Rounding up near the largest double overflows.
            if (!finite(*this, v, u"FX")) return;
            x = v;
            return;
        }
        case u'^': {
            const char16_t c = next();
            double ex;
            // A digit or sign starts a literal exponent. A memory letter instead takes the
            // exponent from a cell of that memory, and the cell index must pass roundIndex.
            if (isDigit(c) || c == u'+' || c == u'-') {
                if (!readNumber(*this, 2)) return;
                ex = NmbrReg;
            } else {
                const Bank b = bankOf(c);
                if (b == kNoBank) {
                    powerLetterErr(*this, c);
                    return;
                }
                ++PgPt;
                if (!readNumber(*this, 2)) return;
                Long n = 0;
                switch (roundIndex(NmbrReg, kUsable[b], n)) {
                    case Idx::Ok: break;
                    case Idx::Over: fail(*this, rangeKind(b), u"^", u"FX"); return;
                    case Idx::Neg: indexErr(*this, u"FX"); return;
                }
                ex = cellValue(*this, b, n);
            }
            // The base is |x|, so the sign of x is dropped: (-2)^3 gives 8.
            const double v = std::pow(std::fabs(x), ex);
            if (!finite(*this, v, u"FX")) return;
            x = v;
            return;
        }
        case u'>': {
            const char16_t s = at(PgPt + 1);
            // ">A", ">B" and ">C" load IntReg cells 2 to 4 into IntX and x, and ">X" loads IntX.
            // Both push x into Y first.
            if (s == u'A' || s == u'B' || s == u'C') {
                next();
                IntX() = IntReg[2 + (s - u'A')];
                Y() = x;
                x = IntX();
                return;
            }
            if (s == u'X') {
                next();
                Y() = x;
                x = IntX();
                return;
            }
            // Without a second '>', and with x in Long range, x splits as an integer: 12345 gives
            // exponent 4 in x, 12345 as the high digits and 0 as the low. A negative exponent is
            // stored as 0.
            if (s != u'>' && inLongRange(x)) {
                const int e = x == 0 ? 0 : decExp(x);
                IntReg[qor::kIntDecExp] = e < 0 ? 0 : e;
                IntX() = toLong(x);
                IntReg[qor::kIntDigitsHi] = IntX();
                IntReg[qor::kIntDigitsLo] = 0;
                Y() = x;
                x = IntReg[qor::kIntDecExp];
                return;
            }
            if (s == u'>') next();
            // Nine significant digits in cell 2, the following ones in
            // cell 3, the decimal exponent in cell 4.
            int e = x == 0 ? 0 : decExp(x);
            // x is scaled to nine integer digits. 1.5e20 has e = 20 and scales by 10^-12 to
            // 150000000, which becomes the high digits, with 0 low digits and exponent 20 left in
            // x.
            const double v = N45Tr(scale10(x, 8 - e), 15);
            Long hi = truncLong(v);
            // The digits after the first nine, times 1e9 and rounded to six significant digits, go
            // into the low cell.
            IntReg[qor::kIntDigitsLo] = toLong(N45Tr((v - hi) * 1e9, 6));
            // When the 15-digit rounding reaches 1000000000, hi is cut to 100000000 and the
            // exponent is raised by one.
            if (hi == 1000000000 || hi == -1000000000) {  // rounded up to ten
                hi /= 10;
                e += 1;
            }
            IntX() = hi;
            IntReg[qor::kIntDigitsHi] = hi;
            IntReg[qor::kIntDecExp] = e;
            Y() = x;
            x = e;
            return;
        }
        case u'!':
            // Truncation comes before the range checks, so even a refused x is left truncated. 5.9
            // gives 120, and -0.5 truncates to -0, which passes the sign test and gives 0! = 1.
            x = std::trunc(x);
            if (x > 170) {
                fail(*this, ek::ErMsg, u"範囲外   X!   X ≦ 170", u"FX");
                return;
            }
            if (x < 0) {
                fail(*this, ek::ErMsg, u"範囲外   X!   0 < X", u"FX");
                return;
            }
            x = kFactorial[static_cast<int>(x)];
            return;
        // Any other character clears FXTr and leaves x unchanged.
        default: FXTr = 0; return;
    }
}

void Machine::HyprFn() {
    const char16_t f = next();  // the letter after "h"
    double& x = X();
    if (f == u'a') {
        const char16_t s = next();
        double v;
        if (s == u's') {
            v = std::asinh(x);
        } else if (s == u'c') {
            // The negated test also refuses NaN; the message shows x.
            if (!(x >= 1)) {
                Err(ek::ErMsg, u"hac  x(" + numText16(x) + u") < 1", u"HyprFn");
                return;
            }
            v = std::acosh(x);
        } else if (s == u't') {
            // atanh needs x² < 1, so ±1 are refused.
            if (!(x * x < 1)) {
                Err(ek::ErMsg, u"hat  x^2 (" + numText16(x) + u") ≧ 1", u"HyprFn");
                return;
            }
            v = std::atanh(x);
        } else {
            fail(*this, ek::ErMsg, u"a_", u"HyprFn");
            return;
        }
        if (at(PgPt + 1) == u'd') {
            next();
            v *= kRad;
        }
        x = roundSig(*this, v, 15);
        return;
    }
    // hs, hc, ht: the argument may be given in degrees.
    if (at(PgPt + 1) == u'd') {
        next();
        x *= kDeg;
    }
    // The limit lies just under the point, near 709.78, where exp overflows a double.
    if (x > 709.7) {
        const char16_t* name = f == u's' ? u"hs" : (f == u'c' ? u"hc" : u"ht");
        Err(ek::ErMsg, name + (u"  x(" + numText16(x) + u") > 709.7"), u"HyprFn");
        return;
    }
    // The defining form (e^x -+ e^-x) overflows once e^-x does.
    if (std::isinf(std::exp(-x))) {
        overflowErr(*this, u"HyprFn");
        return;
    }
    const double v = f == u's' ? std::sinh(x) : (f == u'c' ? std::cosh(x) : std::tanh(x));
    x = roundSig(*this, v, 15);
}

}  // namespace miqor
