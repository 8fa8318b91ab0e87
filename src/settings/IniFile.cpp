/*
 * Reads and writes the settings file. It decodes the bytes as UTF-8 (with or without BOM) or
 * CP932, splits the text into a preamble, a body from the [Main] line and a tail from the
 * [Comment] line, reads the body's key lines into IniRead, and writes values back in a fixed
 * section order. decodeIniHead can keep the tail as raw bytes and encodeIniFile reattaches them,
 * so only the head is decoded and re-encoded. The IniEncoding found when reading is passed back
 * when writing, and encodeIni may switch it to UTF-8. readIni needs the IniParts that splitIni
 * made from the same text.
 */
#include "settings/IniFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/NumText.h"
#include "graphics/Color.h"
#include "memory/Codec.h"

namespace miqor {

namespace {
// Declared here because decodeIni, defined before it, calls it.
std::optional<std::u16string> decodeCp932Runs(const std::string& b);
}

bool decodeIni(const std::string& bytes, std::u16string& text, IniEncoding& enc) {
    // Bytes are tried as UTF-8 first; CP932 is tried only on bytes that are not valid UTF-8.
    if (isValidUtf8(bytes)) {
        if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
            static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
            enc = IniEncoding::Utf8Bom;
            text = utf8To16(bytes.substr(3));
        } else {
            // Plain ASCII is both; it stays in the code page of the file format.
            bool ascii = true;
            for (unsigned char c : bytes)
                if (c >= 0x80) {
                    ascii = false;
                    break;
                }
            // A file of only ASCII bytes is marked CP932, so it is written back in that code page.
            enc = ascii ? IniEncoding::Cp932 : IniEncoding::Utf8;
            text = utf8To16(bytes);
        }
        return true;
    }
    // Bytes that are neither valid UTF-8 nor decodable as CP932 give false and leave text and enc
    // unchanged.
    if (auto d = decodeCp932Runs(bytes)) {
        enc = IniEncoding::Cp932;
        text = std::move(*d);
        return true;
    }
    return false;
}

std::string encodeIni(const std::u16string& text, IniEncoding& enc) {
    // CP932 is kept only while every character can be encoded in it; otherwise enc becomes UTF-8
    // without a BOM, and the caller sees the change through the reference.
    if (enc == IniEncoding::Cp932) {
        if (auto e = encodeCp932(text)) return *e;
        enc = IniEncoding::Utf8;
    }
    std::string out = u8(text);
    if (enc == IniEncoding::Utf8Bom) out.insert(0, "\xEF\xBB\xBF");
    return out;
}

namespace {
bool asciiOnly(const std::string& b, size_t from) {
    for (size_t i = from; i < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) >= 0x80) return false;
    return true;
}

// Strict CP932 with the ASCII bytes taken as they are: only the runs of
// other characters go through the converter, so a settings file of mostly
// ASCII lines decodes in one pass. Lead bytes 81..9F and E0..FC take the
// next byte with them (it may be in the ASCII range).
std::optional<std::u16string> decodeCp932Runs(const std::string& b) {
    // Each output unit takes at least one input byte, so b.size() units are enough; the size check
    // after each conversion guards this.
    std::u16string out(b.size(), u'\0');  // never longer than the bytes
    const unsigned char* in = reinterpret_cast<const unsigned char*>(b.data());
    char16_t* dst = out.data();
    size_t o = 0;
    const size_t n = b.size();
    size_t i = 0;
    while (i < n) {
        size_t k = i;
        while (k < n && in[k] < 0x80) ++k;
        // Each byte below 0x80 becomes the code unit of the same value.
        for (size_t j = i; j < k; ++j) dst[o + j - i] = in[j];
        o += k - i;
        i = k;
        if (i >= n) break;
        const size_t start = i;
        // Gathers a run of non-ASCII characters, stepping two bytes after a lead byte and one
        // otherwise, so a trail byte below 0x80 stays with its lead. Example: for bytes 81 40 41,
        // the lead 81 takes 40, then 41 ends the run; the converter gets 81 40, and 41 is copied
        // as ASCII.
        while (i < n) {
            const unsigned char d = static_cast<unsigned char>(b[i]);
            if (d < 0x80) break;
            i += ((d >= 0x81 && d <= 0x9F) || (d >= 0xE0 && d <= 0xFC)) ? 2 : 1;
        }
        if (i > n) i = n;  // a lead byte at the end: the converter refuses it
        // One run that fails to convert fails the whole text.
        auto d = decodeCp932(b.substr(start, i - start));
        if (!d || o + d->size() > out.size()) return std::nullopt;
        std::copy(d->begin(), d->end(), out.begin() + static_cast<std::ptrdiff_t>(o));
        o += d->size();
    }
    out.resize(o);
    return out;
}
}  // namespace

// Returns the byte offset of the first "[COMMENT]" at a line start, in any ASCII case, or b.size()
// when there is none; memchr jumps from '[' to '[' rather than testing each line.
size_t iniTailAt(std::string_view b, size_t from) {
    static const char word[] = "[COMMENT]";
    // Only a "[" at a line start can begin the tail; `from` is a line start.
    for (size_t p = from; p < b.size();) {
        const void* q = std::memchr(b.data() + p, '[', b.size() - p);
        if (!q) break;
        p = static_cast<size_t>(static_cast<const char*>(q) - b.data());
        // A '[' counts only at from or right after CR or LF.
        if (p == from || b[p - 1] == '\r' || b[p - 1] == '\n') {
            size_t k = 0;
            while (word[k] && p + k < b.size()) {
                char c = b[p + k];
                // Only ASCII letters are upper-cased, so "[Comment]" and "[comment]" both match.
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                if (c != word[k]) break;
                ++k;
            }
            // word[k] is the terminator only when all nine characters matched; a text that ends
            // partway through the word fails.
            if (!word[k]) return p;
        }
        ++p;
    }
    return b.size();
}

bool decodeIniHead(const std::string& bytes, std::u16string& head, std::string& tail, IniEncoding& enc) {
    const bool bom = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                     static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
    // The BOM belongs to neither head nor tail.
    const size_t from = bom ? 3 : 0;
    // Only the bytes before the tail are decoded; the tail stays as raw bytes in whatever encoding
    // it has.
    const size_t at = iniTailAt(bytes, from);
    std::string h = bytes.substr(from, at - from);
    tail = bytes.substr(at);
    if (isValidUtf8(h)) {
        // Plain ASCII is both: the tail decides, else it stays in the code
        // page of the file format.
        if (bom) enc = IniEncoding::Utf8Bom;
        else if (!asciiOnly(h, 0)) enc = IniEncoding::Utf8;
        else enc = (!asciiOnly(tail, 0) && isValidUtf8(tail)) ? IniEncoding::Utf8 : IniEncoding::Cp932;
        head = utf8To16(h);
        return true;
    }
    // A BOM followed by a head that is not valid UTF-8 is rejected rather than read as CP932.
    if (bom) return false;
    auto d = decodeCp932Runs(h);
    if (!d) return false;
    enc = IniEncoding::Cp932;
    head = std::move(*d);
    return true;
}

std::string encodeIniFile(const std::u16string& head, const std::string& tail, IniEncoding& enc) {
    // Kept because encodeIni may switch enc to UTF-8.
    const IniEncoding was = enc;
    std::string out = encodeIni(head, enc);
    // When a CP932 file must become UTF-8, a non-ASCII tail is converted from CP932 too, so the
    // file ends up in one encoding; a tail that does not decode as CP932 is appended as it is.
    if (was == IniEncoding::Cp932 && enc != was && !asciiOnly(tail, 0)) {
        if (auto t = decodeCp932(tail)) return out + u8(*t);
    }
    return out + tail;
}

namespace {
// True when word appears at s[at], comparing ASCII letters without case; false when s ends first.
// Example: "[main]" matches u"[Main]".
bool startsNoCase(const std::u16string& s, size_t at, const char16_t* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (at + i >= s.size()) return false;
        char16_t a = s[at + i], b = word[i];
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Calls f(lineStart, lineEnd, nextLineStart) for every line (CR LF, LF or a lone CR).
template <class F> void eachLine(const std::u16string& t, size_t end, F f) {
    size_t p = 0;
    while (p < end) {
        size_t e = p;
        while (e < end && t[e] != u'\r' && t[e] != u'\n') ++e;
        size_t n = e;
        // A CR then an LF count as one line break, as does a lone CR or a lone LF; a break past
        // end is not consumed.
        if (n < end && t[n] == u'\r') ++n;
        if (n < end && t[n] == u'\n' && (n == e || t[n - 1] == u'\r')) ++n;
        // f returning false ends the walk; readIni uses this to stop at a bad colour. Lines stop
        // at end, so nothing after it is read.
        if (!f(p, e, n)) return;
        p = n;
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// Finds the tail at the first "[Comment]" line start (any ASCII case) and the body at the first
// "[Main]" before it, which may be indented by blanks or tabs. Example: "x\r\n
// [Main]\r\nA=1\r\n[Comment]..." gives preamble "x\r\n", body "  [Main]\r\nA=1\r\n", and a tail
// and readEnd at the tail's '['.
IniParts splitIni(const std::u16string& text) {
    IniParts r;
    size_t mainAt = std::u16string::npos, tailAt = text.size();
    // Only a "[" can start either line: "[Comment]" at the line start,
    // "[Main]" after blanks.
    for (size_t q = text.find(u'['); q != std::u16string::npos; q = text.find(u'[', q + 1)) {
        size_t b = q;
        while (b > 0 && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
        // A '[' with anything but blanks before it on its line is skipped.
        if (b > 0 && text[b - 1] != u'\r' && text[b - 1] != u'\n') continue;
        // "[Comment]" counts only without leading blanks, and the first one ends the scan, so a
        // later "[Main]" is never taken.
        if (b == q && startsNoCase(text, q, u"[Comment]")) {
            tailAt = q;
            break;
        }
        if (mainAt == std::u16string::npos && startsNoCase(text, q, u"[Main]")) mainAt = b;
    }
    // Without a [Main] line before the tail, the body starts at the text's start and the preamble
    // is empty.
    if (mainAt == std::u16string::npos || mainAt > tailAt) mainAt = 0;
    r.preamble = text.substr(0, mainAt);
    r.body = text.substr(mainAt, tailAt - mainAt);
    r.tail = text.substr(tailAt);
    r.readEnd = tailAt;
    return r;
}

IniValues defaultValues(const std::u16string& home) {
    IniValues v;
    const auto& keys = iniKeys();
    v.key.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyDef& k = keys[i];
        v.key[i].num = k.defNum;
        v.key[i].text = k.defText;
        std::u16string n = k.name;
        // Path keys other than TmpDr that have an empty default get home.
        if (k.kind == KeyKind::Path && n != u"TmpDr" && v.key[i].text.empty()) v.key[i].text = home;
    }
    return v;
}

// Reads the number at the start of a value: blanks, a sign, digits, an optional fraction and an
// exponent written with E or D, ignoring whatever follows. No digits give 0.
double leadingValue(std::u16string_view s) {
    size_t p = 0;
    while (p < s.size() && (s[p] == u' ' || s[p] == u'\t')) ++p;
    const size_t from = p;
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) ++p;
    const size_t digitsAt = p;
    double whole = 0;
    while (p < s.size() && isDigit(s[p])) whole = whole * 10 + (s[p++] - u'0');
    size_t digits = p - digitsAt;
    const bool neg = from < s.size() && s[from] == u'-';
    const bool more = p < s.size() && (s[p] == u'.' || s[p] == u'E' || s[p] == u'e' || s[p] == u'D' || s[p] == u'd');
    // A whole number of at most 15 digits is exact as it was summed.
    if (!more && digits <= 15) return digits == 0 ? 0 : (neg ? -whole : whole);
    // a holds the sign and integer digits, and the fraction and exponent are appended to it.
    // Example: "1.5d3x" gives "1.5e3", which reads as 1500.
    std::string a(s.substr(from, p - from).begin(), s.substr(from, p - from).end());
    if (p < s.size() && s[p] == u'.') {
        a += '.';
        ++p;
        while (p < s.size() && isDigit(s[p])) {
            a += static_cast<char>(s[p++]);
            ++digits;
        }
    }
    if (digits == 0) return 0;
    // The exponent letter is used only when digits follow it, after an optional sign; "2e" and
    // "2e+" both read as 2.
    if (p + 1 < s.size() && (s[p] == u'E' || s[p] == u'e' || s[p] == u'D' || s[p] == u'd')) {
        size_t q = p + 1;
        std::string e = "e";
        if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) e += static_cast<char>(s[q++]);
        if (q < s.size() && isDigit(s[q])) {
            while (q < s.size() && isDigit(s[q])) e += static_cast<char>(s[q++]);
            a += e;
        }
    }
    double v = std::strtod(a.c_str(), nullptr);
    // An overflow such as "1e999" gives infinity from strtod and 0 here.
    return std::isfinite(v) ? v : 0;
}

void readIni(const std::u16string& text, const IniParts& parts, IniRead& r) {
    std::array<char16_t, 10> macro;
    macro.fill(u'C');
    std::array<std::u16string, 10> macroText;
    // Each macro %0..%9 starts as "C", so a macro that is never defined expands to "C".
    for (auto& m : macroText) m = u"C";
    std::u16string section;
    const size_t bodyAt = parts.preamble.size();
    eachLine(text, parts.readEnd, [&](size_t b, size_t e, size_t) {
        size_t p = b;
        while (p < e && text[p] == u' ') ++p;
        // Searches stay inside the line: a long tail must not be scanned per line.
        const std::u16string_view line(text.data() + p, e - p);
        // A line starting with '[' sets the section up to and including ']', or the whole line
        // when there is no ']', and is then tested for '=' like any other line.
        if (!line.empty() && line[0] == u'[') {
            size_t c = line.find(u']');
            section = std::u16string(line.substr(0, c == std::u16string_view::npos ? line.size() : c + 1));
        }
        size_t eqAt = line.find(u'=');
        if (eqAt == std::u16string_view::npos) return true;
        size_t eq = p + eqAt;
        // A ';' before the '=' makes the line a comment; a ';' after it belongs to the value.
        if (line.substr(0, eqAt).find(u';') != std::u16string_view::npos) return true;  // a comment
        size_t ke = eq;
        while (ke > p && text[ke - 1] == u' ') --ke;
        const std::u16string_view key(text.data() + p, ke - p);
        size_t vb = eq + 1;
        while (vb < e && text[vb] == u' ') ++vb;
        const std::u16string_view val(text.data() + vb, e - vb);
        // Preamble lines are read but never kept, and their File lines are ignored.
        const bool inBody = b >= bodyAt;
        auto keep = [&] {
            if (inBody) r.kept.push_back({section, text.substr(b, e - b)});
        };
        // Path macros "%0".."%9".
        if (key.size() == 2 && key[0] == u'%' && isDigit(key[1])) {
            // An empty value leaves the macro unchanged; macros apply only to lines that come
            // after their definition.
            if (!val.empty()) macroText[static_cast<size_t>(key[1] - u'0')] = std::u16string(val);
            keep();
            return true;
        }
        auto expand = [&](std::u16string_view v) {
            // Expands only a "%digit" at the very start of a value. Example: "%3\dir" becomes the
            // text of %3 followed by "\dir".
            if (v.size() >= 2 && v[0] == u'%' && isDigit(v[1]))
                return macroText[static_cast<size_t>(v[1] - u'0')] + std::u16string(v.substr(2));
            return std::u16string(v);
        };
        // The tables' names are short (no allocation for the look-up).
        int i = key.size() <= 7 ? keyIndex(std::u16string(key)) : -1;
        if (i >= 0) {
            const KeyDef& k = iniKeys()[static_cast<size_t>(i)];
            // An empty value leaves the default in place unless the key allows empty values.
            if (val.empty() && !k.emptyAllowed) return true;
            IniValue& dst = r.v.key[static_cast<size_t>(i)];
            switch (k.kind) {
                case KeyKind::Number: {
                    double n = leadingValue(val);
                    dst.num = k.clamp ? k.clamp(n) : n;
                    break;
                }
                case KeyKind::Text: dst.text = normalizeText(k, std::u16string(val)); break;
                case KeyKind::Path: dst.text = expand(val); break;
                case KeyKind::Color: {
                    ColorRead c = readColorSetting(std::u16string(val));
                    if (!c.value) {
                        r.colorError = c.message;
                        // The message is recorded; the values read so far stay and later lines are
                        // not read.
                        return false;  // reading stops at a bad colour
                    }
                    dst.num = *c.value;
                    break;
                }
            }
            return true;
        }
        // CrsJ0..CrsR9: the letter J, G or R picks row 0, 1 or 2 and the digit picks the slot.
        // Example: "CrsG3=2.6" sets crs[1][3] to 3.
        if (key.size() == 5 && key.substr(0, 3) == u"Crs" && isDigit(key[4]) &&
            (key[3] == u'J' || key[3] == u'G' || key[3] == u'R')) {
            if (val.empty()) return true;
            size_t kind = key[3] == u'J' ? 0 : (key[3] == u'G' ? 1 : 2);
            r.v.crs[kind][static_cast<size_t>(key[4] - u'0')] = std::nearbyint(leadingValue(val));
            return true;
        }
        // The number after "ExctF" is the slot, rounded and clamped to 0..1000 ("ExctF" alone
        // gives 0). Every "%digit" in the value becomes its macro text, and a '%' without a digit
        // after it stays.
        if (key.substr(0, 5) == u"ExctF") {
            if (val.empty()) return true;
            double n = std::nearbyint(leadingValue(key.substr(5)));
            if (n < 0) n = 0;
            if (n > 1000) n = 1000;
            std::u16string t;
            t.reserve(val.size());
            for (size_t q = 0;;) {
                size_t pc = val.find(u'%', q);
                while (pc != std::u16string_view::npos && !(pc + 1 < val.size() && isDigit(val[pc + 1])))
                    pc = val.find(u'%', pc + 1);
                if (pc == std::u16string_view::npos) {
                    t.append(val.substr(q));
                    break;
                }
                t.append(val.substr(q, pc - q));
                t += macroText[static_cast<size_t>(val[pc + 1] - u'0')];
                q = pc + 2;
            }
            // Lines are appended in file order, so repeated slots all appear in r.exctF.
            r.exctF.emplace_back(static_cast<int>(n), std::move(t));
            return true;
        }
        if (key.substr(0, 4) == u"File") {
            // The number after "File" is not used; entries keep their file order.
            if (inBody) r.files.emplace_back(val);
            return true;
        }
        // Any other key is recorded as unknownKey, the last one winning, and its line is kept.
        r.unknownKey = std::u16string(key);
        keep();
        return true;
    });
}

// Drops any leading blanks of numText16's text.
std::u16string iniNumText(double v) {
    std::u16string t = numText16(v);
    size_t b = 0;
    while (b < t.size() && t[b] == u' ') ++b;
    return t.substr(b);
}

std::u16string iniValueText(int i, const IniValue& v) {
    const KeyDef& k = iniKeys()[static_cast<size_t>(i)];
    switch (k.kind) {
        case KeyKind::Number: return iniNumText(v.num);
        case KeyKind::Color: return colorHex(static_cast<Color>(v.num));
        default: return v.text;
    }
}

// Writes [Main], [Window] and [Printer] with every key of the group in table order, then [CrPtJ],
// [CrPtG] and [CrPtR] with ten Crs keys each, then [ExctF] and [File]. The kept lines of each
// section follow it, and lines end in CR LF.
std::u16string settingsText(const IniOut& o) {
    static const char16_t* kCrLf = u"\r\n";
    std::u16string t;
    const auto& keys = iniKeys();
    auto keptOf = [&](const std::u16string& sec) {
        if (!o.kept) return;
        for (const KeptLine& k : *o.kept) {
            bool match = k.section == sec;
            if (!match && sec == u"[Main]") {
                // Lines under no section or a section of no group of ours stay in [Main].
                match =
                    k.section.empty() || (k.section != u"[Window]" && k.section != u"[Printer]" &&
                                          k.section != u"[CrPtJ]" && k.section != u"[CrPtG]" &&
                                          k.section != u"[CrPtR]" && k.section != u"[ExctF]" && k.section != u"[File]");
            }
            if (match) t += k.line + kCrLf;
        }
    };
    static const IniGroup groups[] = {IniGroup::Main, IniGroup::Window, IniGroup::Printer};
    static const char16_t* names[] = {u"[Main]", u"[Window]", u"[Printer]"};
    for (int g = 0; g < 3; ++g) {
        t += names[g];
        t += kCrLf;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].group != groups[g]) continue;
            t += keys[i].name;
            t += u'=';
            // CmcBT is written with an empty value unless o.withKey is set.
            if (std::u16string(keys[i].name) != u"CmcBT" || o.withKey)
                t += iniValueText(static_cast<int>(i), o.v->key[i]);
            t += kCrLf;
        }
        keptOf(names[g]);
    }
    static const char16_t* crsSec[] = {u"[CrPtJ]", u"[CrPtG]", u"[CrPtR]"};
    static const char16_t crsLetter[] = {u'J', u'G', u'R'};
    for (size_t c = 0; c < 3; ++c) {
        t += crsSec[c];
        t += kCrLf;
        for (size_t d = 0; d < 10; ++d) {
            t += u"Crs";
            t += crsLetter[c];
            t += static_cast<char16_t>(u'0' + d);
            t += u'=' + iniNumText(o.v->crs[c][d]) + kCrLf;
        }
        keptOf(crsSec[c]);
    }
    t += kCrLf;
    t += u"[ExctF]";
    t += kCrLf;
    // Only slots 0..1000 with a non-empty text are written, numbered by slot.
    if (o.memA)
        for (size_t n = 0; n < o.memA->size() && n <= 1000; ++n)
            if (!(*o.memA)[n].empty()) t += u"ExctF" + iniNumText(static_cast<double>(n)) + u"=" + (*o.memA)[n] + kCrLf;
    keptOf(u"[ExctF]");
    t += kCrLf;
    t += u"[File]";
    t += kCrLf;
    // File entries are numbered from 0 in list order, whatever numbers they had when read.
    if (o.files)
        for (size_t n = 0; n < o.files->size(); ++n)
            t += u"File" + iniNumText(static_cast<double>(n)) + u"=" + (*o.files)[n] + kCrLf;
    keptOf(u"[File]");
    return t;
}

}  // namespace miqor
