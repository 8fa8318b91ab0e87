/*
 * Literal UTF-16 search, count and replace, exact or case-insensitive, plus the search window's
 * helpers for hex code entries, the visible form of a search text and history lists.
 * Case-insensitive matching goes through one lazily built table that maps each of the 65536 code
 * units to its folded unit. The needle is folded once, and each text unit is folded as it is
 * compared, so the text itself is never copied for a search. replaceText builds the new text in
 * one pass and moves it in, and it leaves the text untouched when nothing matches.
 */
#include "search/TextSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace miqor {

namespace {
// Maps one unit to one unit over all 65536 values: identity except for the listed pairs, so
// surrogates and unlisted units fold to themselves.
struct FoldTable {
    std::unique_ptr<char16_t[]> map{new char16_t[0x10000]};
    FoldTable() {
        static const uint16_t pairs[][2] = {
#include "search/CaseFoldTable.inc"
        };
        // The identity fill comes first so the pairs override only the units they list; if a unit
        // is listed twice, the later pair wins.
        for (uint32_t c = 0; c < 0x10000; ++c) map[c] = static_cast<char16_t>(c);
        for (auto& p : pairs) map[p[0]] = static_cast<char16_t>(p[1]);
    }
};
// A function-local static, built on first use (initialisation is thread-safe since C++11) and
// shared by every fold.
const char16_t* foldMap() {
    static const FoldTable t;
    return t.map.get();
}

// Case-sensitive search of a non-empty needle: scan for the first unit,
// then compare the rest.
std::size_t findExact(std::u16string_view hay, std::u16string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    // The size test must come before hay.size() - n, which would wrap when the text is shorter
    // than the needle. Example: a text of 5 and a needle of 3 give last = 2, so from = 3 returns
    // npos.
    if (n == 0 || hay.size() < n || from > hay.size() - n) return std::u16string_view::npos;
    const char16_t first = needle[0];
    const char16_t* h = hay.data();
    const std::size_t last = hay.size() - n;
    for (std::size_t i = from; i <= last; ++i) {
        if (h[i] != first) continue;
        // Compares the n - 1 units after the first; for a one-unit needle this compares nothing
        // and returns 0, so the first-unit hit is the match.
        if (std::char_traits<char16_t>::compare(h + i + 1, needle.data() + 1, n - 1) == 0) return i;
    }
    return std::u16string_view::npos;
}

// The same on folded units, folding the text on the fly.
std::size_t findFolded(std::u16string_view hay, std::u16string_view folded, std::size_t from) {
    const std::size_t n = folded.size();
    if (n == 0 || hay.size() < n || from > hay.size() - n) return std::u16string_view::npos;
    const char16_t* fm = foldMap();
    const char16_t first = folded[0];
    const char16_t* h = hay.data();
    const std::size_t last = hay.size() - n;
    for (std::size_t i = from; i <= last; ++i) {
        // Only the text is folded here; the needle must arrive already folded, as findText,
        // countText and replaceText pass it.
        if (fm[h[i]] != first) continue;
        std::size_t k = 1;
        while (k < n && fm[h[i + k]] == folded[k]) ++k;
        // k reaches n only when all n folded units matched; a one-unit needle skips the loop with
        // k already 1.
        if (k == n) return i;
    }
    return std::u16string_view::npos;
}

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Valid only after isHex: anything up to '9' is a digit, anything from 'a' is lower-case, and the
// rest is upper-case.
unsigned hexVal(char16_t c) {
    if (c <= u'9') return c - u'0';
    if (c >= u'a') return c - u'a' + 10;
    return c - u'A' + 10;
}
}  // namespace

char16_t foldCase(char16_t c) { return foldMap()[c]; }

std::u16string foldCase(std::u16string_view s) {
    const char16_t* fm = foldMap();
    std::u16string out(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = fm[s[i]];
    return out;
}

std::size_t findText(std::u16string_view hay, std::u16string_view needle, std::size_t from, bool ci) {
    if (!ci) return findExact(hay, needle, from);
    // Folds the needle on every call; countText and replaceText fold it once for their whole loop.
    std::u16string f = foldCase(needle);
    return findFolded(hay, f, from);
}

std::size_t countText(std::u16string_view hay, std::u16string_view needle, bool ci) {
    if (needle.empty()) return 0;
    std::u16string f = ci ? foldCase(needle) : std::u16string(needle);
    std::size_t n = 0;
    for (std::size_t at = 0;;) {
        at = ci ? findFolded(hay, f, at) : findExact(hay, f, at);
        if (at == std::u16string_view::npos) return n;
        ++n;
        // Resumes after the whole match, so occurrences never overlap: "aaaa" with "aa" counts 2,
        // not 3.
        at += f.size();
    }
}

std::size_t replaceText(std::u16string& text, std::size_t from, std::size_t to, std::u16string_view needle,
                        std::u16string_view repl, bool ci) {
    if (needle.empty()) return 0;
    // to is clamped to the text, and an empty or inverted range replaces nothing.
    if (to > text.size()) to = text.size();
    if (from >= to) return 0;
    std::u16string f = ci ? foldCase(needle) : std::u16string(needle);
    std::u16string_view region(text.data() + from, to - from);
    // Searches only the view of [from, to), so no match runs past to; positions are relative to
    // from.
    auto next = [&](std::size_t at) { return ci ? findFolded(region, f, at) : findExact(region, f, at); };
    std::size_t at = next(0);
    if (at == std::u16string_view::npos) return 0;
    std::u16string out;
    // Reserves room for up to 16 growing replacements; more simply reallocates.
    out.reserve(text.size() + (repl.size() > f.size() ? (repl.size() - f.size()) * 16 : 0));
    out.append(text, 0, from);
    std::size_t done = 0, n = 0;
    while (at != std::u16string_view::npos) {
        out.append(region.substr(done, at - done));
        out.append(repl);
        // Steps by the needle length because positions are in the original region, so replacement
        // text is never searched again.
        done = at + f.size();
        ++n;
        at = next(done);
    }
    out.append(region.substr(done));
    out.append(text, to, std::u16string::npos);
    text = std::move(out);
    return n;
}

std::u16string hexDigitsUsed(std::u16string_view e) {
    std::u16string d(e);
    // Examples: "A" becomes "000A", "12345" becomes "1234", "123456789" becomes "12345678"; 4 and
    // 8 digits stay as they are.
    if (d.size() >= 1 && d.size() <= 3) d.insert(0, 4 - d.size(), u'0');
    else if (d.size() >= 5 && d.size() <= 7) d.resize(4);
    else if (d.size() > 8) d.resize(8);
    return d;
}

std::optional<std::u16string> hexCodes(std::u16string_view entry) {
    if (entry.empty()) return std::u16string();
    for (char16_t c : entry)
        if (!isHex(c)) return std::nullopt;
    std::u16string d = hexDigitsUsed(entry);
    std::u16string out;
    bool zero = true;
    // Reads whole groups of four digits, one UTF-16 unit per group; a non-empty entry yields 4 or
    // 8 digits here.
    for (std::size_t i = 0; i + 4 <= d.size(); i += 4) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v * 16 + hexVal(d[i + k]);
        if (v != 0) zero = false;
        out += static_cast<char16_t>(v);
    }
    // Codes that are all zero, such as "0" or "00000000", give an empty text.
    if (zero) return std::u16string();
    return out;
}

std::u16string visibleForm(std::u16string_view s) {
    // The whole-text forms are tested first, so a lone blank shows in its named form and not as
    // "[Sp]".
    if (s == u" ") return u"Sp(空白)";
    if (s == u"\u3000") return u"SJ(空白日本字)";
    if (s == u"\n") return u"LF(改行コード)";
    if (s == u"\r") return u"CR(復帰コード)";
    if (s == u"\r\n") return u"CRLF(改行)";
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        switch (c) {
            case u' ': out += u"[Sp]"; break;
            case u'\u3000': out += u"[SJ]"; break;
            case u'&': out += u"[＆]"; break;
            case u'\r': out += u"[CR]"; break;
            case u'\n': out += u"[LF]"; break;
            case u'\t': out += u"[Tb]"; break;
            default: out += c;
        }
    }
    return out;
}

void addHistory(std::vector<std::u16string>& list, std::u16string text) {
    // A text of 126 units stays whole; 127 or more is cut to 125.
    if (text.size() > 126) text.resize(125);
    if (text.empty()) return;
    // A duplicate is looked for only among the newest ten entries; an equal text further down is
    // added again at the top.
    std::size_t head = std::min<std::size_t>(list.size(), 10);
    if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(head), text) !=
        list.begin() + static_cast<std::ptrdiff_t>(head))
        return;
    list.insert(list.begin(), std::move(text));
    if (list.size() > kHistoryMax) list.resize(kHistoryMax);
}

}  // namespace miqor
