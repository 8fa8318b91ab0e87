/*
 * Turns numbers into the text forms used by the output and recording commands. Each form is built
 * in narrow characters with snprintf or to_string and then widened through u16. degreeText splits
 * a value into whole units, minutes and seconds with eight decimals, and extText joins two
 * nine-digit mantissa parts with an exponent.
 */
#include "engine/Formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/NumText.h"

namespace miqor {

std::u16string hexText(int32_t v) {
    char b[16];
    // The unsigned cast gives two's complement, so -1 prints as FFFFFFFF.
    std::snprintf(b, sizeof b, "%X", static_cast<uint32_t>(v));
    return u16(b);
}

std::u16string binText(int32_t v) {
    std::u16string h = hexText(v), r;
    for (char16_t c : h) {
        int d = c <= u'9' ? c - u'0' : c - u'A' + 10;
        for (int k = 3; k >= 0; --k) r += (d >> k) & 1 ? u'1' : u'0';
    }
    return r;
}

std::u16string degreeText(double v, bool time, bool& outOfRange) {
    const char16_t* uD = time ? u"h " : u"゜";
    const char16_t* uM = time ? u"m " : u"′";
    const char16_t* uS = time ? u"s" : u"″";
    outOfRange = !(std::fabs(v) <= 1e50);
    if (outOfRange) return time ? u"h m s" : u"゜′″";
    double d = std::trunc(v);
    double r = std::fabs(v - d) * 60;
    double m = std::trunc(r);
    r = (r - m) * 60;
    double s = std::trunc(r);
    double f = std::nearbyint((r - s) * 1e8);
    // A seconds fraction that rounds up to 1e8 carries into the seconds, then into the minutes,
    // then into the units.
    if (f >= 1e8) {
        s += 1;
        f = 0;
        if (s >= 60) {
            m += 1;
            s = 0;
            if (m >= 60) {
                m = 0;
                d = v < 0 ? d - 1 : d + 1;  // away from zero, also for -0
            }
        }
    }
    // A negative value under one unit keeps its sign: -0.5 shows "-0".
    std::u16string dt = (d == 0 && v < 0) ? u"-0" : numText16(d == 0 ? 0.0 : d);
    if (dt.size() < 5) dt.insert(0, 5 - dt.size(), u' ');
    char fb[16];
    std::snprintf(fb, sizeof fb, "%08ld", static_cast<long>(f));
    std::u16string t = dt + uD;
    if (m < 10) t += u' ';
    t += numText16(m) + uM;
    if (s < 10) t += u' ';
    t += numText16(s) + u"." + u16(fb) + uS;
    return t;
}

std::u16string extText(int32_t a, int32_t b, int32_t e) {
    std::string ad = std::to_string(std::llabs(static_cast<long long>(a)));
    std::string bd = std::to_string(std::llabs(static_cast<long long>(b)));
    // a is padded on the right and b on the left to nine digits: a = -12345, b = 678, e = 3 gives
    // "-1.23450000000000678E3".
    if (ad.size() < 9) ad.append(9 - ad.size(), '0');
    if (bd.size() < 9) bd.insert(0, 9 - bd.size(), '0');
    std::string t(1, a < 0 ? '-' : ' ');
    t.push_back(ad[0]);
    t.push_back('.');
    t.append(ad, 1, std::string::npos);
    t.append(bd);
    t.push_back('E');
    t.append(std::to_string(e));
    return u16(t);
}

}  // namespace miqor
