#include "memory/Codec.h"

#include <cerrno>
#include <iconv.h>

namespace miqor {

namespace {
// Runs iconv over the whole input; false on any invalid or unconvertible
// sequence.
bool convert(const char* to, const char* from, const char* in, size_t inLen, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    char buf[4096];
    char* ip = const_cast<char*>(in);
    size_t il = inLen;
    bool ok = true;
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, static_cast<size_t>(op - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            ok = false;
            break;
        }
        if (r > 0) {  // irreversible conversions are substitutions: refuse them
            ok = false;
            break;
        }
    }
    if (ok) {
        char* op = buf;
        size_t ol = sizeof buf;
        iconv(cd, nullptr, nullptr, &op, &ol);
        out.append(buf, static_cast<size_t>(op - buf));
    }
    iconv_close(cd);
    return ok;
}
}  // namespace

std::optional<std::u16string> decodeCp932(const std::string& bytes) {
    // Straight into the result: a CP932 character of one or two bytes is
    // one UTF-16 unit, so the bytes' count is room enough.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::u16string r(bytes.size(), u'\0');
    char* ip = const_cast<char*>(bytes.data());
    size_t il = bytes.size();
    char* op = reinterpret_cast<char*>(r.data());
    size_t ol = r.size() * 2;
    const size_t rc = il ? iconv(cd, &ip, &il, &op, &ol) : 0;
    iconv_close(cd);
    // Invalid or unconvertible sequences, and irreversible conversions
    // (substitutions), are refused.
    if (rc != 0 || il != 0) return std::nullopt;
    r.resize(r.size() - ol / 2);
    return r;
}

std::optional<std::string> encodeCp932(const std::u16string& text) {
    std::string in(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        in[2 * i] = static_cast<char>(text[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    std::string out;
    if (!convert("CP932", "UTF-16LE", in.data(), in.size(), out)) return std::nullopt;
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
