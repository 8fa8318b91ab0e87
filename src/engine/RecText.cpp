/*
 * Converts UTF-16 text between the forms the J commands use: hex dumps of CP932 codes and UTF-16
 * units, half- and full-width forms, katakana and hiragana, and letter case of ASCII and
 * full-width Latin letters. CP932 lookups go through cp932LowestCode and cp932UnitOf. The hex
 * readers put '?' (or '？' for a broken double-byte pair) where input cannot be read. Each function
 * returns a new string and leaves its argument unchanged.
 */
#include "engine/RecText.h"

#include "memory/Codec.h"

namespace miqor {

namespace {

const char16_t* kHex = u"0123456789ABCDEF";
// Only upper-case hex digits are accepted; 'a'..'f' give -1.
int hexVal(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Half-width katakana FF61..FF9F and their full-width forms.
const char16_t kHalfToFull[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリ"
    u"ルレロワン゛゜";

}  // namespace

// The first (lowest) code of a character wins.
unsigned cp932Code(char16_t c) { return cp932LowestCode(c); }
char16_t cp932Char(unsigned code) {
    // 0 means no character for the code, and callers treat 0 as failure.
    const int u = cp932UnitOf(code);
    return u < 0 ? 0 : static_cast<char16_t>(u);
}

size_t cp932Length(const std::u16string& s) {
    size_t n = 0;
    for (char16_t c : s) {
        unsigned code = c < 0x80 ? c : cp932Code(c);
        // Codes above 0xFF count two bytes. ASCII, single-byte codes and characters with no code
        // count one.
        n += code > 0xFF ? 2 : 1;
    }
    return n;
}

std::u16string hexOfCp932(const std::u16string& s) {
    std::u16string o;
    o.reserve(s.size() * 2);
    for (char16_t c : s) {
        unsigned code = c < 0x80 ? c : cp932Code(c);
        if (code == 0 && c != 0) code = 0x3F;  // no CP932 form: "?"
        // Single-byte codes give two digits and double-byte codes four. Example: 'A' gives "41".
        if (code > 0xFF) {
            o += kHex[(code >> 12) & 15];
            o += kHex[(code >> 8) & 15];
        }
        o += kHex[(code >> 4) & 15];
        o += kHex[code & 15];
    }
    return o;
}

std::u16string cp932OfHex(const std::u16string& s) {
    std::u16string o;
    const size_t n = s.size();
    auto pair = [&](size_t i) -> int {
        int a = hexVal(s[i]), b = hexVal(s[i + 1]);
        return a < 0 || b < 0 ? -1 : a * 16 + b;
    };
    size_t i = 0;
    while (i < n) {
        if (i + 1 >= n) {  // one digit left: no pair
            o += u'?';
            break;
        }
        int b = pair(i);
        i += 2;
        if (b < 0) {
            o += u'?';
            continue;
        }
        // A byte in 0x80..0x9F or 0xE0 and up is a lead byte and takes the next pair as its trail.
        // A missing or unmapped trail gives '？'.
        if ((b >= 0x80 && b <= 0x9F) || b >= 0xE0) {
            if (i >= n) break;  // a lead pair with nothing after it ends the text
            if (i + 1 >= n) {
                o += u'？';
                break;
            }
            int t = pair(i);
            i += 2;
            char16_t c = t < 0 ? 0 : cp932Char(static_cast<unsigned>(b << 8 | t));
            o += c ? c : u'？';
            continue;
        }
        // Bytes 0xA0..0xDF are looked up as single-byte codes. A 00 pair is kept as a NUL unit.
        char16_t c = b < 0x80 ? static_cast<char16_t>(b) : cp932Char(static_cast<unsigned>(b));
        o += (c || b == 0) ? c : u'?';
    }
    return o;
}

std::u16string hexOfUtf16(const std::u16string& s) {
    std::u16string o;
    o.reserve(s.size() * 4);
    for (char16_t c : s)
        for (int sh = 12; sh >= 0; sh -= 4) o += kHex[(c >> sh) & 15];
    return o;
}

std::u16string utf16OfHex(const std::u16string& s) {
    std::u16string o;
    o.reserve(s.size() / 4 + 1);
    for (size_t i = 0; i < s.size(); i += 4) {
        unsigned v = 0;
        // Digits are read in groups of four. A short tail or a bad digit gives one '?' per group:
        // "0041004" gives "A?".
        bool ok = i + 4 <= s.size();
        for (size_t k = 0; ok && k < 4; ++k) {
            int h = hexVal(s[i + k]);
            if (h < 0) ok = false;
            else v = v * 16 + static_cast<unsigned>(h);
        }
        o += ok ? static_cast<char16_t>(v) : u'?';
    }
    return o;
}

std::u16string toFullWidth(const std::u16string& s) {
    std::u16string o;
    o.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u' ') o += u'\u3000';
        else if (c > 0x20 && c < 0x7F) o += static_cast<char16_t>(c + 0xFEE0);
        else if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t f = kHalfToFull[c - 0xFF61];
            char16_t n = i + 1 < s.size() ? s[i + 1] : 0;
            // Voiced and semi-voiced marks join the kana before them.
            if (n == 0xFF9E && ((f >= u'カ' && f <= u'ト') || (f >= u'ハ' && f <= u'ホ'))) {
                // Full-width katakana put the voiced form one unit above the base and the
                // semi-voiced form two units above, so ｶ followed by ﾞ gives ガ.
                o += static_cast<char16_t>(f + 1);
                ++i;
            } else if (n == 0xFF9E && f == u'ウ') {
                o += u'ヴ';
                ++i;
            } else if (n == 0xFF9F && f >= u'ハ' && f <= u'ホ') {
                o += static_cast<char16_t>(f + 2);
                ++i;
            } else {
                o += f;
            }
        } else {
            o += c;
        }
    }
    return o;
}

std::u16string toHalfWidth(const std::u16string& s) {
    std::u16string o;
    o.reserve(s.size());
    for (char16_t c : s) {
        if (c == u'\u3000') {
            o += u' ';
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            o += static_cast<char16_t>(c - 0xFEE0);
            continue;
        }
        bool done = false;
        // All 63 table entries are searched. A character one or two units above an entry, when the
        // parity checks allow, becomes that entry plus the half-width voiced (FF9E) or semi-voiced
        // (FF9F) mark.
        for (char16_t h = 0; h < 63 && !done; ++h) {
            char16_t f = kHalfToFull[h];
            if (c == f) {
                o += static_cast<char16_t>(0xFF61 + h);
                done = true;
            } else if (c == f + 1 && ((f >= u'カ' && f <= u'ト' && (f - u'カ') % 2 == 0 && f != u'ッ') ||
                                      (f >= u'ハ' && f <= u'ホ' && (f - u'ハ') % 3 == 0))) {
                o += static_cast<char16_t>(0xFF61 + h);
                o += u'\uFF9E';
                done = true;
            } else if (c == f + 2 && f >= u'ハ' && f <= u'ホ' && (f - u'ハ') % 3 == 0) {
                o += static_cast<char16_t>(0xFF61 + h);
                o += u'\uFF9F';
                done = true;
            }
        }
        if (!done && c == u'ヴ') {
            o += u"\uFF73\uFF9E";
            done = true;
        }
        if (!done) o += c;
    }
    return o;
}

std::u16string toKatakana(const std::u16string& s) {
    std::u16string o = s;
    for (auto& c : o)
        if (c >= 0x3041 && c <= 0x3096) c = static_cast<char16_t>(c + 0x60);
    return o;
}

std::u16string toHiragana(const std::u16string& s) {
    std::u16string o = s;
    for (auto& c : o)
        if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - 0x60);
    return o;
}

namespace {
bool isLower(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xFF41 && c <= 0xFF5A); }
// Full-width letters sit 0x20 apart, like ASCII, so up and low use the same offset for both sets.
bool isUpper(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xFF21 && c <= 0xFF3A); }
char16_t up(char16_t c) { return isLower(c) ? static_cast<char16_t>(c - 0x20) : c; }
char16_t low(char16_t c) { return isUpper(c) ? static_cast<char16_t>(c + 0x20) : c; }
}  // namespace

std::u16string toUpper(const std::u16string& s) {
    std::u16string o = s;
    for (auto& c : o) c = up(c);
    return o;
}

std::u16string toLower(const std::u16string& s) {
    std::u16string o = s;
    for (auto& c : o) c = low(c);
    return o;
}

std::u16string toProper(const std::u16string& s) {
    std::u16string o = s;
    bool start = true;
    for (auto& c : o) {
        bool letter = isLower(c) || isUpper(c);
        c = letter ? (start ? up(c) : low(c)) : c;
        // A new word starts after any character that is not a letter, digit or apostrophe.
        // Example: "o'neil mcDONALD 2nd" gives "O'neil Mcdonald 2nd".
        start = !letter && !(c >= u'0' && c <= u'9') && c != u'\'';
    }
    return o;
}

}  // namespace miqor
