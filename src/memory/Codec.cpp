#include "memory/Codec.h"

#include <cstdint>

#include "memory/Cp932Table.h"

namespace miqor {

namespace {

using cp932::kRows;
using cp932::kTrailCount;

// Unit -> code, built at first use from the decoding table: the lowest
// code of each unit, and the code a file gets (the lowest unless listed).
struct Inverse {
    uint16_t lowest[0x10000] = {};
    int32_t saved[0x10000];
    Inverse() {
        for (unsigned b = 0; b < 0x80; ++b) lowest[b] = static_cast<uint16_t>(b);
        for (unsigned b = 0xA1; b <= 0xDF; ++b) lowest[0xFF61 + b - 0xA1] = static_cast<uint16_t>(b);
        unsigned row = 0;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isCp932Lead(static_cast<unsigned char>(lead))) continue;
            const char16_t* r = kRows + row++ * kTrailCount;
            for (unsigned t = 0; t < kTrailCount; ++t)
                if (char16_t u = r[t]; u && !lowest[u]) lowest[u] = static_cast<uint16_t>(lead << 8 | (0x40 + t));
        }
        saved[0] = 0;
        for (unsigned u = 1; u < 0x10000; ++u) saved[u] = lowest[u] ? lowest[u] : -1;
        for (unsigned i = 0; i < cp932::kSavedCount; ++i)
            saved[cp932::kSaved[i].unit] = cp932::kSaved[i].code ? cp932::kSaved[i].code : -1;
    }
};
const Inverse& inverse() {
    static const Inverse t;
    return t;
}

// Row of a lead byte in the table.
inline unsigned rowOf(unsigned lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }
}  // namespace

int cp932UnitOf(unsigned code) {
    if (code < 0x80) return static_cast<int>(code);
    if (code >= 0xA1 && code <= 0xDF) return static_cast<int>(0xFF61 + code - 0xA1);
    if (code < 0x100 || code > 0xFFFF) return -1;
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (!isCp932Lead(static_cast<unsigned char>(lead)) || trail < 0x40 || trail > 0xFC) return -1;
    const char16_t u = kRows[rowOf(lead) * kTrailCount + trail - 0x40];
    return u ? u : -1;
}

unsigned cp932LowestCode(char16_t c) { return inverse().lowest[c]; }

long cp932SavedCode(char16_t c) { return inverse().saved[c]; }

std::optional<std::u16string> decodeCp932(const std::string& bytes) {
    // A CP932 character of one or two bytes is one UTF-16 unit, so the
    // bytes' count is room enough.
    std::u16string r(bytes.size(), u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t o = 0;
    for (size_t i = 0; i < n;) {
        const unsigned b = p[i];
        if (b < 0x80) {
            r[o++] = static_cast<char16_t>(b);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            r[o++] = static_cast<char16_t>(0xFF61 + b - 0xA1);
            ++i;
        } else {
            // A lead byte needs a trail byte that makes a character;
            // anything else (80, A0, FD..FF, a cut or unknown pair) is refused.
            if (!isCp932Lead(static_cast<unsigned char>(b)) || i + 1 >= n) return std::nullopt;
            const unsigned t = p[i + 1];
            if (t < 0x40 || t > 0xFC) return std::nullopt;
            const char16_t u = kRows[rowOf(b) * kTrailCount + t - 0x40];
            if (!u) return std::nullopt;
            r[o++] = u;
            i += 2;
        }
    }
    r.resize(o);
    return r;
}

std::optional<std::string> encodeCp932(const std::u16string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    for (; i < text.size() && text[i] < 0x80; ++i) out += static_cast<char>(text[i]);
    if (i == text.size()) return out;
    const Inverse& inv = inverse();
    for (; i < text.size(); ++i) {
        const int32_t c = inv.saved[text[i]];
        if (c < 0) return std::nullopt;  // also every surrogate: CP932 has no such character
        if (c > 0xFF) out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

bool isValidUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else return false;
        if (i + static_cast<size_t>(len) > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

std::u16string utf8To16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len && i + static_cast<size_t>(k) < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(len);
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

std::optional<std::u16string> decodeTextFile(const std::string& bytes) {
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::string rest = bom ? bytes.substr(3) : std::string();
    const std::string& b = bom ? rest : bytes;
    bool ascii = true;
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return std::u16string(b.begin(), b.end());  // the same in both encodings
    if (isValidUtf8(b)) return utf8To16(b);
    return decodeCp932(b);
}

// The mark and the line ends are dealt with in the bytes themselves (CR and
// LF are single bytes in ASCII, UTF-8 and CP932 alike, never part of a
// longer character), and the bytes are let go once decoded.
std::optional<std::u16string> decodeTextBytes(std::string& bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    const auto lone = [&bytes](size_t i) { return bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'); };
    size_t add = 0;
    bool ascii = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        add += lone(i);
        ascii = ascii && static_cast<unsigned char>(bytes[i]) < 0x80;
    }
    if (add > 0) {  // widened from the end: what is still to be read lies before what is written
        size_t n = bytes.size(), w = n + add;
        bytes.resize(w);
        for (size_t i = n; i-- > 0;) {
            const bool cr = lone(i);
            bytes[--w] = bytes[i];
            if (cr) bytes[--w] = '\r';
        }
    }
    std::optional<std::u16string> t;
    if (ascii) t = std::u16string(bytes.begin(), bytes.end());
    else if (isValidUtf8(bytes)) t = utf8To16(bytes);
    else t = decodeCp932(bytes);
    std::string().swap(bytes);
    return t;
}

std::u16string cp932Hex(char16_t c) {
    static const char16_t* hex = u"0123456789ABCDEF";
    auto enc = encodeCp932(std::u16string(1, c));
    if (!enc || enc->empty()) return u"3F";
    std::u16string r;
    for (unsigned char b : *enc) {
        r += hex[b >> 4];
        r += hex[b & 0xF];
    }
    return r;
}

std::u16string lfToCrLf(const std::u16string& t) {
    std::u16string r;
    r.reserve(t.size() + t.size() / 16);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\n' && (i == 0 || t[i - 1] != u'\r')) r += u'\r';
        r += t[i];
    }
    return r;
}

}  // namespace miqor
