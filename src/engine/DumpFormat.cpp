/*
 * Parses the eight comma-separated fields of a memory-dump record format and builds the dump's
 * record text from it. parseDumpFormat splits the text, checks each field against its table or
 * number rule, and either returns a DumpFormat or names the failing field in err. DumpBuilder
 * writes straight into the caller's string. begin() marks where this dump starts, add() formats
 * one element by its label, padding and join rules, and finish() flushes the open line or reshapes
 * everything written since begin(). These three must run in that order on one builder.
 */
#include "engine/DumpFormat.h"

#include <initializer_list>

namespace miqor {

namespace {
bool oneOf(const std::u16string& v, std::initializer_list<const char16_t*> set) {
    for (const char16_t* s : set)
        if (v == s) return true;
    return false;
}
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Leading decimal digits of a field (the field starts with a digit).
int fieldNumber(const std::u16string& v) {
    // Digits stop at the first non-digit, and the value is held at 100000000 after each digit so a
    // long run cannot overflow; "12ab" gives 12.
    long n = 0;
    for (char16_t c : v) {
        if (!isDigit(c)) break;
        n = n * 10 + (c - u'0');
        if (n > 100000000) n = 100000000;
    }
    return static_cast<int>(n);
}

std::u16string num(long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::u16string padLeft(const std::u16string& s, size_t w) {
    // A text already at or over the width comes back whole and is never cut.
    return s.size() >= w ? s : std::u16string(w - s.size(), u' ') + s;
}

const std::u16string kCrLf = u"\r\n";

bool endsWithCrLf(const std::u16string& t) { return t.size() >= 2 && t[t.size() - 2] == u'\r' && t.back() == u'\n'; }

// Cuts a text into lines of n characters while at least n + 2 remain.
std::u16string cutLines(const std::u16string& t, size_t n) {
    std::u16string r;
    size_t p = 0;
    // A tail of n or n + 1 characters stays on the last line: with n = 10, 25 characters give
    // lines of 10, 10 and 5, but 21 characters give 10 and 11.
    while (t.size() - p >= n + 2) {
        r.append(t, p, n);
        r += kCrLf;
        p += n;
    }
    r.append(t, p, std::u16string::npos);
    return r;
}

void stripLeadingZeros(std::u16string& t) {
    size_t k = 0;
    while (k < t.size() && t[k] == u'0') ++k;
    t.erase(0, k);
}
}  // namespace

bool DumpFormat::comma() const { return oneOf(notation, {u"C", u"CC", u"DC", u"DCC", u"TC", u"TCC"}); }
bool DumpFormat::leadComma() const { return oneOf(notation, {u"CC", u"DCC", u"TCC"}); }
bool DumpFormat::degrees() const { return oneOf(notation, {u"D", u"DC", u"DCC"}); }
bool DumpFormat::times() const { return oneOf(notation, {u"T", u"TC", u"TCC"}); }

std::u16string DumpFormatError::message() const {
    return (missingComma ? u"MDtRc コンマ(,) がない " : u"MDtRc の設定が正しくない ") + num(field);
}

std::optional<DumpFormat> parseDumpFormat(const std::u16string& text, DumpFormatError& err) {
    std::u16string f[8];
    size_t p = 0;
    // Fields 1 to 7 end at a comma, and field 8 ends at a blank, CR or LF. Leading blanks are
    // skipped and trailing blanks of fields 1 to 7 are trimmed, so "MN , 0" reads as "MN" and "0".
    for (int k = 0; k < 8; ++k) {
        while (p < text.size() && text[p] == u' ') ++p;
        if (k < 7) {
            size_t c = text.find(u',', p);
            if (c == std::u16string::npos) {
                // A text with only three commas fails here at field 4, with missingComma set,
                // before any value is checked.
                err = {true, k + 1};
                return std::nullopt;
            }
            f[k] = text.substr(p, c - p);
            while (!f[k].empty() && f[k].back() == u' ') f[k].pop_back();
            p = c + 1;
        } else {
            size_t e = p;
            while (e < text.size() && text[e] != u' ' && text[e] != u'\r' && text[e] != u'\n') ++e;
            f[k] = text.substr(p, e - p);
        }
    }
    auto bad = [&](int field) {
        err = {false, field};
        return std::nullopt;
    };
    DumpFormat d;
    if (!oneOf(f[0], {u"0", u"N", u"MN", u"MN="})) return bad(1);
    d.label = f[0];
    if (!oneOf(f[1], {u"0", u"D", u"T", u"C", u"CC", u"DC", u"DCC", u"TC", u"TCC"})) return bad(2);
    d.notation = f[1];
    if (f[2].empty() || !isDigit(f[2][0])) return bad(3);
    d.lineLen = fieldNumber(f[2]);
    // The line length is clamped rather than refused: "5" becomes 10 and "2000" becomes 1000. The
    // width and head length below are checked against this clamped value.
    if (d.lineLen < 10) d.lineLen = 10;
    if (d.lineLen > 1000) d.lineLen = 1000;
    if (f[3] == u"D") {
        d.width = 0;
    } else {
        if (f[3].empty() || !isDigit(f[3][0])) return bad(4);
        d.width = fieldNumber(f[3]);
        if (d.width > d.lineLen) return bad(4);
    }
    if (!oneOf(f[4], {u"LZ", u"LS", u"RS"})) return bad(5);
    d.pad = f[4];
    if (!oneOf(f[5], {u"L", u"+", u"*", u"#", u"+L", u"*L", u"#L"})) return bad(6);
    d.join = f[5];
    if (f[6].empty() || !isDigit(f[6][0])) return bad(7);
    d.headLen = fieldNumber(f[6]);
    if (d.headLen > d.lineLen) return bad(7);
    if (!oneOf(f[7], {u"0", u"Z", u"P", u"M", u"M+", u"T", u"T+", u"F", u"MF", u"TF"})) return bad(8);
    d.dest = f[7];
    return d;
}

void addLine(std::u16string& text, const std::u16string& line) {
    if (!text.empty() && !endsWithCrLf(text)) text += kCrLf;
    text += line;
    text += kCrLf;
}

void DumpBuilder::begin() {
    // A comma notation replaces the whole output with an "F1" line; otherwise the earlier text
    // stays and this dump is appended to it. start_ keeps the offset that finish() reshapes from.
    if (f_.comma()) out_ = u"F1" + kCrLf;
    start_ = out_.size();
    line_.clear();
}

void DumpBuilder::add(const std::u16string& letter, long index, std::u16string value, bool signedNumber) {
    const bool lead = f_.leadComma();
    std::u16string label;
    if (f_.label == u"N") {
        label = padLeft(num(index), 5);
        if (f_.pad != u"LS" && !lead) label += u' ';
    } else if (f_.label == u"MN") {
        label = padLeft(letter + num(index) + u" ", 6);
    } else if (f_.label == u"MN=") {
        label = padLeft(letter + num(index) + u" = ", 8);
    }
    if (lead) label += u',';
    // p is the fill left in the field. With label "N" (index 7 padded to five, plus a blank: 6
    // characters), value "3.5" and width 12, p = 3, and "RS" appends p - 1 = 2 blanks.
    long p = static_cast<long>(width_) - static_cast<long>(label.size() + value.size());
    if (f_.degrees()) p -= 3;
    std::u16string elem;
    if (f_.pad == u"LZ") {
        // "LZ" moves a leading minus into the label so the zeros fall between the sign and the
        // digits. "-42" keeps the same total length because p was taken before the move.
        if (signedNumber && !value.empty() && value[0] == u'-') {
            label += u'-';
            value.erase(0, 1);
        }
        if (f_.join == u"L") p -= 1;
        bool blanks = oneOf(f_.notation, {u"D", u"DC", u"DCC", u"TC", u"TCC"});
        std::u16string fill = blanks ? std::u16string(p > 1 ? static_cast<size_t>(p - 1) : 0, u' ')
                                     : std::u16string(p > 0 ? static_cast<size_t>(p) : 0, u'0');
        elem = label + fill + value;
    } else {
        std::u16string fill(p > 1 ? static_cast<size_t>(p - 1) : 0, u' ');
        elem = f_.pad == u"LS" ? label + fill + value : label + value + fill;
    }
    if (f_.join == u"L") {
        line_ += elem;
        line_ += f_.comma() ? u',' : u' ';
        // The line is written out once another element of full width might overrun lineLen: with
        // lineLen 80 and width 12, a 70-character line is flushed. A trailing comma becomes a
        // blank at each line end.
        if (static_cast<size_t>(f_.lineLen) < line_.size() + static_cast<size_t>(width_)) {
            if (line_.back() == u',') line_.back() = u' ';
            out_ += line_;
            out_ += kCrLf;
            line_.clear();
        }
    } else {
        // The other joins run elements together with no separator, and finish() reshapes them.
        out_ += elem;
    }
}

void DumpBuilder::finish() {
    const std::u16string& j = f_.join;
    if (j == u"L") {
        if (!line_.empty()) {
            if (line_.back() == u',') line_.back() = u' ';
            out_ += line_;
            out_ += kCrLf;
            line_.clear();
        }
        return;
    }
    if (j == u"+") return;
    // Only the text written since begin() is reshaped. "+L" cuts it into lines, while the star and
    // hash joins first strip its leading zeros. "#" and "#L" split the first headLen characters
    // into a head line when the part is longer than that, and "#L" then cuts the rest into lines.
    std::u16string part = out_.substr(start_);
    const size_t n = static_cast<size_t>(f_.lineLen);
    if (j == u"+L") {
        part = cutLines(part, n);
    } else {
        stripLeadingZeros(part);
        if (j == u"*L") {
            part = cutLines(part, n);
        } else if (j == u"#" || j == u"#L") {
            size_t h = static_cast<size_t>(f_.headLen);
            std::u16string head, rest = part;
            if (h > 0 && part.size() > h) {
                head = part.substr(0, h) + kCrLf;
                rest = part.substr(h);
            }
            part = head + (j == u"#L" ? cutLines(rest, n) : rest);
        }
    }
    out_.resize(start_);
    out_ += part;
}

}  // namespace miqor
