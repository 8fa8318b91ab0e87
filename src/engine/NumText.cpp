/*
 * Formats doubles and extended reals in one decimal text form, and converts between UTF-8 and
 * UTF-16. Both number formatters print 15 significant digits in exponent form. A shared helper
 * then drops the trailing zeros and rebuilds fixed or exponent notation from the digits and the
 * exponent. The UTF-16 wrappers pass their ASCII results through the UTF-8 decoder.
 */
#include "engine/NumText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace miqor {

namespace {
// The number text from 15 significant digits in the form d.dddde±XX.
std::string fromScientific(char* buf) {
    // Both callers pass the %.14e print of a finite nonzero value, so an 'e' is present; the
    // mantissa is cut off at it.
    char* e = std::strchr(buf, 'e');
    int exp10 = std::atoi(e + 1);
    *e = 0;
    std::string mant(buf);  // "-d.dddd"
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    // Exponent form is used outside 1E-4 to below 1E+15, with at least two exponent digits:
    // 1.5e-05 becomes 1.5E-05 and 1e+15 becomes 1E+15.
    if (exp10 >= 15 || exp10 < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    } else if (exp10 < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp10 - 1), '0');
        out += digits;
    } else {
        // The point goes after exp10+1 digits: the digits 12345 at exponent 3 give 1234.5, and the
        // digits 12 at exponent 4 are padded to 12000.
        size_t intLen = static_cast<size_t>(exp10) + 1;
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
        } else {
            out.append(digits, 0, intLen);
            out += '.';
            out.append(digits, intLen, std::string::npos);
        }
    }
    return out;
}
}  // namespace

std::string numText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Zero, negative zero included, has no leading digit for the helper, so it is returned
    // directly.
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    return fromScientific(buf);
}

std::string numTextExt(long double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", v);
    return fromScientific(buf);
}

std::u16string numText16(double v) { return u16(numText(v)); }

std::u16string secondsText(double s) {
    char b[40];
    // Non-finite seconds show as 0.00.
    std::snprintf(b, sizeof b, "%.2f", std::isfinite(s) ? s : 0.0);
    return u16(b);
}

std::u16string longText16(int32_t v) { return u16(std::to_string(v)); }

std::u16string u16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        // The lead byte gives the sequence length and its payload bits; each continuation byte
        // must be 10xxxxxx and adds six bits.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            len = 4;
        } else {
            // An invalid lead byte yields U+FFFD, and decoding resumes at the next byte.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields one U+FFFD and ends decoding.
        if (i + static_cast<size_t>(len) > n) {
            out += u'\uFFFD';
            break;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // On a bad continuation byte only the lead byte is consumed, so the byte after it is
        // decoded afresh.
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += static_cast<size_t>(len);
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string u8(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate followed by a low one joins into one code point; any other surrogate
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace miqor
