/*
 * Parses the repeat show's input line into a RepeatInput, decides from a path's kind and extension
 * how a file is shown, and splits the media program setting into command words. Local helpers trim
 * blanks, read a number prefix and upper-case ASCII letters.
 */
#include "database/RepeatShow.h"

#include <cmath>
#include <cstdlib>

#include "database/Kinds.h"

namespace miqor::db {

namespace {

// Plain space, ideographic space and tab are all treated as blanks.
std::u16string trimBlank(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\u3000' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\u3000' || s[b - 1] == u'\t')) --b;
    return s.substr(a, b - a);
}

// The value of a number text (sign, digits, one point); 0 when none.
double numberOf(const std::u16string& s) {
    // Reading stops at the first non-ASCII character. strtod then takes the longest number prefix,
    // so "2x" gives 2 and "x" gives 0.
    std::string a;
    for (char16_t c : s) {
        if (c > 0x7F) break;
        a += static_cast<char>(c);
    }
    return std::strtod(a.c_str(), nullptr);
}

std::u16string upper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}

}  // namespace

bool parseRepeatInput(const std::u16string& text, RepeatInput& in, std::u16string& err) {
    in = {};
    // Text without a comma changes nothing, so even a lone number leaves every default in place.
    if (text.find(u',') == std::u16string::npos) return true;  // end row 1, 1 pass, 3 s, "t"
    std::vector<std::u16string> f;
    size_t p = 0;
    for (;;) {
        size_t q = text.find(u',', p);
        f.push_back(trimBlank(text.substr(p, q == std::u16string::npos ? std::u16string::npos : q - p)));
        if (q == std::u16string::npos) break;
        p = q + 1;
    }
    // Missing fields are padded as empty, so they take their defaults. Example: "10,2" gives end
    // row 10, 2 passes, 3000 ms and mode t.
    f.resize(std::max<size_t>(f.size(), 4));
    if (f[0].empty()) in.keepEnd = true;
    else if (f[0] == u"0") in.lastRow = true;
    else in.endRow = static_cast<int>(std::fabs(std::trunc(numberOf(f[0]))));
    in.passes = f[1].empty() ? 1 : static_cast<int>(std::fabs(std::trunc(numberOf(f[1]))));
    // Seconds are turned into rounded milliseconds: "1.5" gives 1500.
    in.ms = f[2].empty() ? 3000 : static_cast<int>(std::llround(std::fabs(numberOf(f[2])) * 1000.0));
    if (f[3].empty()) {
        in.mode = u't';
    } else if (f[3].size() == 1 && (f[3] == u"t" || f[3] == u"e" || f[3] == u"T" || f[3] == u"E")) {
        in.mode = f[3][0];
    } else {
        err = u"t or e or T or E を選択";
        return false;
    }
    return true;
}

ShowKind showKindOf(const std::u16string& path) {
    int k = kindOfPath(path);
    std::u16string e = upper(extensionOf(path));
    // INI is tested first, so an .ini file is never shown as Text.
    if (e == u"INI") return ShowKind::Ini;
    if (k == KTxt || e == u"TXT") return ShowKind::Text;
    if (e == u"BMP" || e == u"JPG" || e == u"GIF") return ShowKind::Picture;
    if (e == u"WAV" || e == u"WMA" || e == u"MPA") return ShowKind::Sound;
    if (e == u"MP3" || e == u"MP4" || e == u"MPG" || e == u"AVI") return ShowKind::Video;
    return ShowKind::Other;
}

// Double quotes only toggle grouping and are dropped from the words. A pair of quotes with nothing
// between them still yields an empty word, because any is set. Example: "C:\P F\p.exe" /x with
// path a.mp3 gives [C:\P F\p.exe, /x, a.mp3].
std::vector<std::u16string> playerCommand(const std::u16string& mdPyP, const std::u16string& path) {
    std::vector<std::u16string> argv;
    std::u16string w;
    bool quoted = false, any = false;
    for (char16_t c : mdPyP) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (any) argv.push_back(w);
            w.clear();
            any = false;
        } else {
            w += c;
            any = true;
        }
    }
    if (any) argv.push_back(w);
    argv.push_back(path);
    return argv;
}

}  // namespace miqor::db
