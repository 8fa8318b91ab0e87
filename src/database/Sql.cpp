/*
 * Builds and checks SQL text for the database window. Search input is turned into SELECT
 * statements whose values travel as parameters. These statements start with selectHead, so with a
 * key they begin "SELECT key, * FROM", as the paged record set expects. Other functions check
 * column types and table definitions, detect destructive or multi-statement SQL, read numbers and
 * format cell texts. A small tokenizer splits a CREATE TABLE text into column list items, which
 * the constraint functions use to list, add, drop and rename through source offsets.
 */
#include "database/Sql.h"

#include <cmath>
#include <cstdlib>

#include "database/Kinds.h"
#include "engine/NumText.h"

namespace miqor::db {

namespace {
// A pattern matches the text of a value: numbers and dates are cast to text
// first (servers have no LIKE on numbers).
std::u16string likeOperand(const std::u16string& quoted, int type) {
    // Non-text columns are wrapped in a CAST to VARCHAR(255) before LIKE.
    return isTextType(type) ? quoted : u"CAST(" + quoted + u" AS VARCHAR(255))";
}
}  // namespace

// Embedded double quotes are doubled: a"b becomes "a""b".
std::u16string quoteIdent(const std::u16string& name) {
    std::u16string q = u"\"";
    for (char16_t c : name) {
        if (c == u'"') q += u'"';
        q += c;
    }
    return q + u"\"";
}

namespace {

std::u16string selectHead(const std::u16string& table, const std::u16string& key) {
    // With key id and table T this gives SELECT id, * FROM "T" WHERE; without a key, SELECT * FROM
    // "T" WHERE.
    return u"SELECT " + (key.empty() ? std::u16string() : key + u", ") + u"* FROM " + quoteIdent(table) + u" WHERE ";
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

std::u16string trim(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// ---- field search values -----------------------------------------------------

// One literal at s[p]: a number or a quoted text. Advances p.
bool literal(const std::u16string& s, size_t& p, Value& v) {
    while (p < s.size() && isSpace(s[p])) ++p;
    // Nothing but blanks left means there is no literal.
    if (p >= s.size()) return false;
    // A quoted text ends at a single quote, while '' inside stands for one quote. A text that
    // never closes fails.
    if (s[p] == u'\'') {
        std::u16string t;
        ++p;
        for (;;) {
            if (p >= s.size()) return false;
            if (s[p] == u'\'') {
                if (p + 1 < s.size() && s[p + 1] == u'\'') {
                    t += u'\'';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            t += s[p++];
        }
        v = Value::ofText(t);
    } else {
        // A number is an optional sign, digits and an optional point with digits. The digits on
        // both sides of the point are counted, so "+" or "." alone fails.
        size_t a = p;
        if (s[p] == u'+' || s[p] == u'-') ++p;
        size_t digits = 0;
        bool real = false;
        while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
            ++p;
            ++digits;
        }
        if (p < s.size() && s[p] == u'.') {
            real = true;
            ++p;
            while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
                ++p;
                ++digits;
            }
        }
        if (!digits) return false;
        // An exponent marker with no digits after it fails the whole literal, as in "1e".
        if (p < s.size() && (s[p] == u'e' || s[p] == u'E')) {
            size_t q = p + 1;
            if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) ++q;
            size_t ed = 0;
            while (q < s.size() && s[q] >= u'0' && s[q] <= u'9') {
                ++q;
                ++ed;
            }
            if (!ed) return false;
            real = true;
            p = q;
        }
        std::string n(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(p));
        // Only a number with no point or exponent and at most 18 digits becomes an integer; it
        // always fits in int64. "1234567890123456789" (19 digits) is read as a real. Trailing
        // blanks are skipped so that p lands on the next operator.
        if (!real && digits <= 18) v = Value::ofInt(std::strtoll(n.c_str(), nullptr, 10));
        else v = Value::ofReal(std::strtod(n.c_str(), nullptr));
    }
    while (p < s.size() && isSpace(s[p])) ++p;
    return true;
}

// Case-insensitive word at p.
bool wordAt(const std::u16string& s, size_t p, const char16_t* w) {
    // Only ASCII a-z are upper-cased, so w must be written in upper case.
    for (size_t i = 0; w[i]; ++i) {
        if (p + i >= s.size()) return false;
        char16_t c = s[p + i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c != w[i]) return false;
    }
    return true;
}

}  // namespace

// The input is split at the and/or symbols into at most 15 terms, and anything after the fifteenth
// is dropped. Each term may start with the not symbol. Its text, blanks included, is used
// unchanged as a LIKE pattern, and next records the symbol that ended it. Each searched field gets
// the whole term chain, and the fields are joined by OR. Example: terms ab and cd joined by the
// and symbol, over fields F1 and F2, give ((F1 LIKE ?) AND (F1 LIKE ?)) OR ((F2 LIKE ?) AND (F2
// LIKE ?)) with parameters ab, cd, ab, cd.
Built charSearch(const std::u16string& input, const Symbols& sy, const std::u16string& table,
                 const std::vector<SearchField>& fields, int field, const std::u16string& key) {
    Built r;
    struct Term {
        std::u16string text;
        bool neg = false;
        char16_t next = 0;
    };
    std::vector<Term> terms;
    size_t p = 0;
    // The loop ends after a term with no symbol after it (end of input) or after 15 terms.
    while (terms.size() < 15) {
        Term t;
        if (p < input.size() && input[p] == sy.notSym) {
            t.neg = true;
            ++p;
        }
        while (p < input.size() && input[p] != sy.andSym && input[p] != sy.orSym) t.text += input[p++];
        if (p < input.size()) t.next = input[p++];
        terms.push_back(t);
        if (!t.next) break;
    }
    std::vector<int> use;
    // A chosen binary field is an error. When no field is chosen, binary fields are skipped, and
    // it is an error if none are left.
    if (field >= 0) {
        if (isBinaryType(fields[static_cast<size_t>(field)].type)) {
            r.err = u"バイナリデータ は検索できない";
            return r;
        }
        use.push_back(field);
    } else {
        for (size_t i = 0; i < fields.size(); ++i)
            if (!isBinaryType(fields[i].type)) use.push_back(static_cast<int>(i));
        if (use.empty()) {
            r.err = u"バイナリフィールドしかない";
            return r;
        }
    }
    std::u16string where;
    for (size_t g = 0; g < use.size(); ++g) {
        std::u16string grp;
        std::u16string f = quoteIdent(fields[static_cast<size_t>(use[g])].name);
        for (size_t i = 0; i < terms.size(); ++i) {
            // The joiner before term i is the symbol that ended term i - 1.
            if (i) grp += terms[i - 1].next == sy.andSym ? u" AND " : u" OR ";
            grp.append(terms[i].neg ? u"(NOT " : u"(")
                .append(likeOperand(f, fields[static_cast<size_t>(use[g])].type))
                .append(u" LIKE ?)");
            // Parameters are pushed per field and per term, in the same order as the placeholders.
            r.st.params.push_back(Value::ofText(terms[i].text));
        }
        if (use.size() > 1) grp = u"(" + grp + u")";
        where += (g ? u" OR " : u"") + grp;
    }
    r.st.text = selectHead(table, key) + u"(" + where + u")";
    r.st.keyFirst = !key.empty();
    return r;
}

Built fieldSearch(const std::u16string& in, const Symbols& sy, const std::u16string& table,
                  const std::vector<SearchField>& fields, const std::u16string& key) {
    Built r;
    size_t p = 0;
    std::u16string where;
    auto fail = [&](const char16_t* m) {
        r.err = m;
        r.st = {};
        return r;
    };
    for (int g = 0;; ++g) {
        while (p < in.size() && isSpace(in[p])) ++p;
        bool gneg = false;
        if (p < in.size() && in[p] == sy.notSym) {
            gneg = true;
            ++p;
        }
        while (p < in.size() && isSpace(in[p])) ++p;
        size_t a = p;
        while (p < in.size() && in[p] >= u'0' && in[p] <= u'9') ++p;
        if (p == a) {
            if (p < in.size() && in[p] != u'[') return fail(u"フィールドNo. が不正");
            return fail(p < in.size() ? u"フィールドNo. がない" : u"[ がない");
        }
        // More than 6 digits is rejected before stol, so stol cannot overflow.
        if (p - a > 6) return fail(u"フィールドNo. が不正");
        long no = std::stol(std::string(in.begin() + static_cast<long>(a), in.begin() + static_cast<long>(p)));
        while (p < in.size() && isSpace(in[p])) ++p;
        if (p >= in.size() || in[p] != u'[') return fail(u"[ がない");
        ++p;
        // The field number is checked against the field count only after '[' has been found.
        if (no < 1 || no > static_cast<long>(fields.size())) return fail(u"フィールドNo. が不正");
        std::u16string f = quoteIdent(fields[static_cast<size_t>(no - 1)].name);
        std::u16string grp;
        for (int t = 0;; ++t) {
            while (p < in.size() && isSpace(in[p])) ++p;
            bool tneg = false;
            if (p < in.size() && in[p] == sy.notSym) {
                tneg = true;
                ++p;
            }
            while (p < in.size() && isSpace(in[p])) ++p;
            if (p >= in.size()) return fail(u"] がない");
            std::u16string term;
            char16_t c = in[p];
            std::u16string op;
            if (c == u'>' || c == u'<' || c == u'=') {
                op = std::u16string(1, c);
                ++p;
                // The second character extends the operator only for a following '=' or for '<'
                // followed by '>'.
                if (p < in.size() && (in[p] == u'=' || (c == u'<' && in[p] == u'>'))) op += in[p++];
                Value v;
                if (!literal(in, p, v)) return fail(u"値が不正");
                term = f + u" " + op + u" ?";
                r.st.params.push_back(v);
            } else if (c == u'B' || c == u'b') {
                ++p;
                Value v1, v2;
                if (!literal(in, p, v1)) return fail(u"値が不正");
                // BETWEEN needs the word AND in any letter case between its two literals.
                if (!wordAt(in, p, u"AND")) return fail(u"値が不正");
                p += 3;
                if (!literal(in, p, v2)) return fail(u"値が不正");
                term = f + u" BETWEEN ? AND ?";
                r.st.params.push_back(v1);
                r.st.params.push_back(v2);
            } else if (c == u'I' || c == u'i' || c == u'N' || c == u'n') {
                ++p;
                std::u16string marks;
                for (;;) {
                    Value v;
                    if (!literal(in, p, v)) return fail(u"値が不正");
                    r.st.params.push_back(v);
                    marks += marks.empty() ? u"?" : u", ?";
                    if (p < in.size() && in[p] == u',') {
                        ++p;
                        continue;
                    }
                    break;
                }
                term = f + (c == u'I' || c == u'i' ? u" IN (" : u" NOT IN (") + marks + u")";
            } else if (c == u'\'') {
                Value v;
                if (!literal(in, p, v)) return fail(u"値が不正");
                term = likeOperand(f, fields[static_cast<size_t>(no - 1)].type) + u" LIKE ?";
                r.st.params.push_back(v);
            } else {
                return fail(u"演算子  or  ' がない");
            }
            if (tneg) term = u"NOT " + term;
            // A sixteenth term in one group fails, so a group holds at most 15 terms.
            if (t >= 15) return fail(u"値が不正");
            grp += u"( " + term + u" )";
            // After each term there must be ']' or an and/or symbol.
            if (p >= in.size()) return fail(u"] がない");
            if (in[p] == u']') {
                ++p;
                break;
            }
            if (in[p] == sy.andSym) grp += u" AND ";
            else if (in[p] == sy.orSym) grp += u" OR ";
            else return fail(u"値が不正");
            ++p;
        }
        if (gneg) grp = u" NOT (" + grp + u")";
        where += grp;
        while (p < in.size() && isSpace(in[p])) ++p;
        if (p >= in.size()) break;
        // After 15 groups the rest of the input is ignored.
        if (g >= 14) break;  // at most 15 groups
        // The joiners close and reopen parentheses, and the final text wraps where in "( (" and ")
        // )" to balance them. Example: groups G1 AND G2 give ( (G1) AND (G2) ).
        if (in[p] == sy.andSym) where += u") AND (";
        else if (in[p] == sy.orSym) where += u") OR (";
        else return fail(u"][ 括弧間にAND記号(;), OR記号(|)がない");
        ++p;
    }
    r.st.text = selectHead(table, key) + u"( (" + where + u") )";
    r.st.keyFirst = !key.empty();
    return r;
}

// Accepts a name of letters, digits and underscores that starts with a letter, optionally followed
// by (n) or (n,m), with nothing after it. VARCHAR(20) and DECIMAL(10,2) pass; "INT " and CHAR()
// fail.
bool validColumnType(const std::u16string& t) {
    size_t p = 0;
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (p >= t.size() || !letter(t[p])) return false;
    while (p < t.size() && (letter(t[p]) || digit(t[p]) || t[p] == u'_')) ++p;
    if (p == t.size()) return true;
    if (t[p++] != u'(') return false;
    size_t a = p;
    while (p < t.size() && digit(t[p])) ++p;
    if (p == a || p >= t.size()) return false;
    if (t[p] == u',') {
        a = ++p;
        while (p < t.size() && digit(t[p])) ++p;
        if (p == a) return false;
    }
    return p + 1 == t.size() && t[p] == u')';
}

// The name runs up to the first space, '(', '"' or ';'. After blanks, the rest must be a single
// parenthesised list that runs to the end of the text.
bool validTableDefinition(const std::u16string& def, std::u16string& name) {
    std::u16string d = trim(def);
    size_t p = 0;
    while (p < d.size() && d[p] != u' ' && d[p] != u'(' && d[p] != u'"' && d[p] != u';') ++p;
    if (p == 0) return false;
    std::u16string n = d.substr(0, p);
    while (p < d.size() && isSpace(d[p])) ++p;
    if (p >= d.size() || d[p] != u'(' || d.back() != u')') return false;
    // One list: the parentheses balance and close only at the end; no
    // quotes or statement separators inside.
    int depth = 0;
    for (size_t i = p; i < d.size(); ++i) {
        char16_t c = d[i];
        // Quotes, brackets, semicolons and comment openers are refused anywhere in the list.
        if (c == u';' || c == u'\'' || c == u'"' || c == u'`' || c == u'[' || c == u']') return false;
        if (c == u'-' && i + 1 < d.size() && d[i + 1] == u'-') return false;
        if (c == u'/' && i + 1 < d.size() && d[i + 1] == u'*') return false;
        if (c == u'(') ++depth;
        // If the depth returns to 0 before the last character, something follows the list: "T (a
        // INT) (b INT)" fails.
        if (c == u')' && --depth == 0 && i + 1 != d.size()) return false;
        if (depth < 0) return false;
    }
    if (depth != 0) return false;
    // The name may use ASCII letters, digits, underscore and any character from 0x80 up.
    for (char16_t c : n)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c >= 0x80))
            return false;
    name = n;
    return true;
}

namespace {

// The text with quoted parts and comments blanked out, upper-cased.
std::u16string bareSql(const std::u16string& s) {
    // Each quoted part, comment or line comment shrinks to a single blank. Keywords inside them
    // therefore never count as words.
    std::u16string o;
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        // A doubled quote inside a quoted part is read as two quoted parts; both are blanked. An
        // unclosed quote blanks everything to the end.
        if (c == u'\'' || c == u'"') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c) ++j;
            o += u' ';
            i = j;
            continue;
        }
        // A line comment is dropped up to and including its line break.
        if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
            o += u' ';
            continue;
        }
        if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            size_t j = s.find(u"*/", i + 2);
            // An unclosed block comment blanks everything to the end; otherwise i lands on the
            // closing '/', which the loop then passes.
            i = j == std::u16string::npos ? s.size() : j + 1;
            o += u' ';
            continue;
        }
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        o += c;
    }
    return o;
}

// A match counts only when neither neighbour is an ASCII upper-case letter, digit or underscore.
// So DROPPED or DELETED_AT does not match DROP or DELETE.
bool hasWord(const std::u16string& s, const std::u16string& w) {
    auto idc = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; };
    for (size_t p = s.find(w); p != std::u16string::npos; p = s.find(w, p + 1)) {
        bool l = p == 0 || !idc(s[p - 1]);
        bool r = p + w.size() >= s.size() || !idc(s[p + w.size()]);
        if (l && r) return true;
    }
    return false;
}

}  // namespace

// Example: "DELETE FROM t" is destructive, "delete from t where id = 1" is not, and a DROP
// anywhere in the text is.
bool destructiveSql(const std::u16string& sql) {
    std::u16string b = bareSql(sql);
    if (hasWord(b, u"DROP") || hasWord(b, u"TRUNCATE")) return true;
    return hasWord(b, u"DELETE") && !hasWord(b, u"WHERE");
}

bool multipleStatements(const std::u16string& sql) {
    std::u16string b = bareSql(sql);
    size_t p = b.find(u';');
    if (p == std::u16string::npos) return false;
    // Only more ';' characters, blanks and line breaks may follow the first ';'. "SELECT 1;" is
    // one statement; "SELECT 1; SELECT 2" is two.
    for (size_t i = p + 1; i < b.size(); ++i)
        if (!isSpace(b[i]) && b[i] != u'\r' && b[i] != u'\n' && b[i] != u';') return true;
    return false;
}

// Only leading plain spaces are skipped, and a blank or empty text reads as 0. Any characters
// after the number are ignored.
bool readNumber(const std::u16string& t, double& v, std::u16string& err) {
    size_t p = 0;
    while (p < t.size() && t[p] == u' ') ++p;
    if (p >= t.size()) {
        v = 0;
        return true;
    }
    size_t a = p;
    if (t[p] == u'+' || t[p] == u'-') ++p;
    size_t d = 0;
    while (p < t.size() && t[p] >= u'0' && t[p] <= u'9') {
        ++p;
        ++d;
    }
    if (p < t.size() && t[p] == u'.') {
        ++p;
        while (p < t.size() && t[p] >= u'0' && t[p] <= u'9') {
            ++p;
            ++d;
        }
    }
    // With no digits, a sign or point that runs to the end gets one message. Otherwise the message
    // names the character where reading stopped, for example the x in "-x".
    if (!d) {
        if (p > a && p >= t.size()) {
            err = u"+ - .";
            return false;
        }
        err = u"数字でない [" + std::u16string(1, t[p < t.size() ? p : a]) + u"]";
        return false;
    }
    if (p < t.size() && (t[p] == u'e' || t[p] == u'E')) {
        size_t q = p + 1;
        if (q < t.size() && (t[q] == u'+' || t[q] == u'-')) ++q;
        size_t e = 0;
        while (q < t.size() && t[q] >= u'0' && t[q] <= u'9') {
            ++q;
            ++e;
        }
        // An exponent marker without digits is left out: "2e" reads as 2.
        if (e) p = q;
    }
    std::string n(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(p));
    v = std::strtod(n.c_str(), nullptr);
    // Values that overflow, such as "1e999", become infinite and are refused.
    if (!std::isfinite(v)) {
        err = u"数字でない [" + t.substr(a, p - a) + u"]";
        return false;
    }
    return true;
}

std::u16string cellText(const Value& v) {
    switch (v.kind) {
        case Value::Int: {
            // Integers that fit in 32 bits go through longText16; larger ones are formatted with
            // std::to_string. Nulls and blobs give an empty text.
            if (v.i >= -2147483648LL && v.i <= 2147483647LL) return longText16(static_cast<int32_t>(v.i));
            std::string s = std::to_string(v.i);
            return std::u16string(s.begin(), s.end());
        }
        case Value::Real: return numText16(v.d);
        case Value::Text: return v.s;
        default: return {};
    }
}

int64_t byteSize(const Value& v, int fieldSize) {
    switch (v.kind) {
        case Value::Null: return 0;
        // Text counts 2 bytes per UTF-16 unit; numbers count the field's size, or 8 when the field
        // has none.
        case Value::Text: return static_cast<int64_t>(v.s.size()) * 2;
        case Value::Blob: return static_cast<int64_t>(v.b.size());
        default: return fieldSize > 0 ? fieldSize : 8;
    }
}

}  // namespace miqor::db

namespace miqor::db {

namespace {

// b and e are the token's start and end offsets in the source. The constraint functions cut and
// splice the original text with them.
struct Tok {
    enum Kind { Word, Ident, Str, Punct } kind;
    size_t b, e;
    std::u16string text;  // words upper-cased, identifiers unquoted
};

// Blanks and comments are skipped. A token opened by ", `, [ or ' runs to its closer; a doubled
// closer stands for one character, except for ]. An unclosed quote or block comment makes the
// whole text fail. Any other run up to a blank, bracket, comma or quote becomes an upper-cased
// Word.
bool tokenize(const std::u16string& s, std::vector<Tok>& out) {
    size_t i = 0;
    while (i < s.size()) {
        char16_t c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            size_t e = s.find(u"*/", i + 2);
            if (e == std::u16string::npos) return false;
            i = e + 2;
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[' || c == u'\'') {
            char16_t close = c == u'[' ? u']' : c;
            std::u16string t;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size()) return false;
                if (s[j] == close) {
                    if (close != u']' && j + 1 < s.size() && s[j + 1] == close) {
                        t += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                t += s[j];
            }
            // Only single-quoted tokens are strings; the other quote forms give identifiers.
            out.push_back({c == u'\'' ? Tok::Str : Tok::Ident, i, j + 1, t});
            i = j + 1;
            continue;
        }
        if (c == u'(' || c == u')' || c == u',') {
            out.push_back({Tok::Punct, i, i + 1, std::u16string(1, c)});
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] != u' ' && s[j] != u'\t' && s[j] != u'\r' && s[j] != u'\n' && s[j] != u'(' &&
               s[j] != u')' && s[j] != u',' && s[j] != u'"' && s[j] != u'\'' && s[j] != u'`' && s[j] != u'[')
            ++j;
        std::u16string t = s.substr(i, j - i), up = t;
        for (auto& ch : up)
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
        out.push_back({Tok::Word, i, j, up});
        i = j;
    }
    return true;
}

// The name of a token: identifiers unquoted, words as written.
std::u16string nameOf(const std::u16string& s, const Tok& t) {
    // Words keep their original case by being cut from the source rather than taken from the
    // upper-cased text.
    return t.kind == Tok::Word ? s.substr(t.b, t.e - t.b) : t.text;
}

// The top-level items of the column list: token index ranges, and the
// token indices of the list's parentheses.
bool bodyItems(const std::vector<Tok>& ts, size_t& open, size_t& close, std::vector<std::pair<size_t, size_t>>& items) {
    // The first '(' opens the list, and items are split at commas at depth 1. Each item is a
    // half-open token range. Example: (a INT, b DECIMAL(5,2), PRIMARY KEY (a)) gives three items;
    // the comma inside DECIMAL(5,2) is at depth 2 and does not split. Without a matching ')' the
    // result is false.
    open = 0;
    while (open < ts.size() && !(ts[open].kind == Tok::Punct && ts[open].text == u"(")) ++open;
    if (open == ts.size()) return false;
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < ts.size(); ++i) {
        if (ts[i].kind != Tok::Punct) continue;
        if (ts[i].text == u"(") ++depth;
        else if (ts[i].text == u")") {
            if (--depth == 0) {
                items.emplace_back(start, i);
                close = i;
                return true;
            }
        } else if (depth == 1) {
            items.emplace_back(start, i);
            start = i + 1;
        }
    }
    return false;
}

bool isWord(const Tok& t, const char16_t* w) { return t.kind == Tok::Word && t.text == w; }

// Collects the names between the first '(' from index from and the next ')', skipping commas and
// the words ASC and DESC.
std::vector<std::u16string> listAfter(const std::u16string& s, const std::vector<Tok>& ts, size_t from, size_t to) {
    std::vector<std::u16string> cols;
    while (from < to && !(ts[from].kind == Tok::Punct && ts[from].text == u"(")) ++from;
    for (size_t i = from + 1; i < to && !(ts[i].kind == Tok::Punct && ts[i].text == u")"); ++i)
        if (ts[i].kind != Tok::Punct && !isWord(ts[i], u"ASC") && !isWord(ts[i], u"DESC"))
            cols.push_back(nameOf(s, ts[i]));
    return cols;
}

// REFERENCES is reported as FOREIGN KEY, like FOREIGN; any other word gives an empty type.
std::u16string typeAt(const std::vector<Tok>& ts, size_t i, size_t to) {
    if (i >= to) return {};
    if (isWord(ts[i], u"PRIMARY")) return u"PRIMARY KEY";
    if (isWord(ts[i], u"FOREIGN") || isWord(ts[i], u"REFERENCES")) return u"FOREIGN KEY";
    if (isWord(ts[i], u"CHECK")) return u"CHECK";
    if (isWord(ts[i], u"UNIQUE")) return u"UNIQUE";
    return {};
}

}  // namespace

// Each item is one of three things: a named table constraint (CONSTRAINT name TYPE ...), an
// unnamed table constraint, or a column definition scanned for its own constraints. begin and end
// mark the text that dropping the constraint removes.
bool sqliteConstraints(const std::u16string& s, std::vector<SqlConstraint>& out) {
    out.clear();
    std::vector<Tok> ts;
    size_t open, close;
    std::vector<std::pair<size_t, size_t>> items;
    if (!tokenize(s, ts) || !bodyItems(ts, open, close, items)) return false;
    for (size_t k = 0; k < items.size(); ++k) {
        auto [a, b] = items[k];
        if (a >= b) continue;
        // A table constraint is removed with the comma before it (the first
        // item with the one after it).
        const size_t cut = k == 0 ? ts[a].b : ts[a - 1].b;
        const size_t cutEnd = k == 0 ? ts[b].e : ts[b - 1].e;
        if (isWord(ts[a], u"CONSTRAINT") && a + 2 < b) {
            SqlConstraint c{typeAt(ts, a + 2, b), nameOf(s, ts[a + 1]), {}, cut, cutEnd};
            // A CHECK's parentheses hold an expression rather than columns, so its column list
            // stays empty.
            if (c.type != u"CHECK") c.columns = listAfter(s, ts, a + 2, b);
            out.push_back(c);
            continue;
        }
        std::u16string ty = typeAt(ts, a, b);
        // An item that starts with REFERENCES is handled as a column definition.
        if (!ty.empty() && !isWord(ts[a], u"REFERENCES")) {
            SqlConstraint c{ty, {}, {}, cut, cutEnd};
            if (ty != u"CHECK") c.columns = listAfter(s, ts, a, b);
            out.push_back(c);
            continue;
        }
        // A column: its own constraints, named ones up to the next name.
        const std::u16string col = nameOf(s, ts[a]);
        // Only tokens at depth 0 of the item are looked at. A named inline constraint spans up to
        // the next top-level CONSTRAINT. Unnamed PRIMARY, REFERENCES and CHECK are recorded with
        // only their keyword's range; an unnamed inline UNIQUE is not listed.
        int depth = 0;
        for (size_t i = a + 1; i < b; ++i) {
            if (ts[i].kind == Tok::Punct) {
                depth += ts[i].text == u"(" ? 1 : ts[i].text == u")" ? -1 : 0;
                continue;
            }
            if (depth != 0) continue;
            if (isWord(ts[i], u"CONSTRAINT") && i + 2 < b) {
                size_t j = i + 2;
                int d = 0;
                for (; j < b; ++j) {
                    if (ts[j].kind == Tok::Punct) d += ts[j].text == u"(" ? 1 : ts[j].text == u")" ? -1 : 0;
                    if (d == 0 && isWord(ts[j], u"CONSTRAINT")) break;
                }
                std::u16string t = typeAt(ts, i + 2, b);
                if (!t.empty()) out.push_back({t, nameOf(s, ts[i + 1]), {col}, ts[i].b, ts[j - 1].e});
                // i resumes just before the next CONSTRAINT, so the loop's increment lands on it.
                i = j - 1;
            } else if (isWord(ts[i], u"PRIMARY") || isWord(ts[i], u"REFERENCES") || isWord(ts[i], u"CHECK")) {
                out.push_back({typeAt(ts, i, b), {}, {col}, ts[i].b, ts[i].e});
            }
        }
    }
    return true;
}

bool sqliteAddConstraint(const std::u16string& s, const std::u16string& clause, std::u16string& out) {
    std::vector<Tok> ts;
    size_t open, close;
    std::vector<std::pair<size_t, size_t>> items;
    if (!tokenize(s, ts) || !bodyItems(ts, open, close, items)) return false;
    // The clause is spliced in unchecked, just before the list's closing parenthesis. Example: (a
    // INT) with UNIQUE (a) gives (a INT, UNIQUE (a)).
    out = s.substr(0, ts[close].b) + u", " + clause + s.substr(ts[close].b);
    return true;
}

bool sqliteDropConstraint(const std::u16string& s, const std::u16string& name, std::u16string& out) {
    std::vector<SqlConstraint> cs;
    if (!sqliteConstraints(s, cs)) return false;
    // Only named constraints can match, and only by exact, case-sensitive equality with the
    // unquoted name. The first match is cut out by its range. The result is false when nothing
    // matches or the text cannot be parsed.
    for (const auto& c : cs)
        if (!c.name.empty() && c.name == name) {
            out = s.substr(0, c.begin) + s.substr(c.end);
            return true;
        }
    return false;
}

bool sqliteRenameCreate(const std::u16string& s, const std::u16string& name, std::u16string& out) {
    std::vector<Tok> ts;
    size_t open, close;
    std::vector<std::pair<size_t, size_t>> items;
    if (!tokenize(s, ts) || !bodyItems(ts, open, close, items)) return false;
    // Everything between CREATE and the list's '(' is replaced. Example: CREATE TABLE IF NOT
    // EXISTS old (a) renamed to new gives CREATE TABLE "new" (a).
    out = u"CREATE TABLE " + quoteIdent(name) + u" " + s.substr(ts[open].b);
    return true;
}

}  // namespace miqor::db
