/*
 * Reads CSV bytes into raw records that keep each field's bytes, its quoting and the line end, and
 * builds the other operations on them. readCsv decodes the fields from CP932, names the columns
 * from the first record, and narrows each column's kind from integer to number to text as values
 * are seen. It then converts the kept texts into typed values. csvColumnOp edits the raw records
 * and writes them back with their original bytes and line ends, so untouched fields stay byte for
 * byte. The remaining helpers quote fields for output and compute per-row column values.
 */
#include "database/Csv.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "memory/Codec.h"

namespace miqor::db {

namespace {

struct RawField {
    std::string bytes;  // as in the file, quotes included
    bool quoted = false;
};
struct RawRecord {
    std::vector<RawField> fields;
    std::string end;  // "\r\n", "\n" or "" (last line)
};

// A quoted field takes a doubled quote as one quote and must be followed by a comma, a line end or
// the end of the bytes. A quote inside an unquoted field, or a quote that never closes, fails the
// whole parse. Lines end with CR LF, LF or a lone CR. When the bytes end with a line end, no empty
// record follows, and empty bytes give no records.
bool parseRaw(const std::string& s, std::vector<RawRecord>& out) {
    size_t p = 0;
    while (p < s.size()) {
        RawRecord r;
        for (;;) {
            RawField f;
            size_t a = p;
            if (p < s.size() && s[p] == '"') {
                f.quoted = true;
                ++p;
                for (;;) {
                    if (p >= s.size()) return false;
                    if (s[p] == '"') {
                        if (p + 1 < s.size() && s[p + 1] == '"') {
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    ++p;
                }
                if (p < s.size() && s[p] != ',' && s[p] != '\r' && s[p] != '\n') return false;
            } else {
                while (p < s.size() && s[p] != ',' && s[p] != '\r' && s[p] != '\n') {
                    if (s[p] == '"') return false;
                    ++p;
                }
            }
            f.bytes = s.substr(a, p - a);
            r.fields.push_back(std::move(f));
            if (p < s.size() && s[p] == ',') {
                ++p;
                continue;
            }
            break;
        }
        if (p < s.size() && s[p] == '\r' && p + 1 < s.size() && s[p + 1] == '\n') {
            r.end.assign(2, '\r');
            r.end[1] = '\n';
            p += 2;
        } else if (p < s.size() && s[p] == '\n') {
            r.end.assign(1, '\n');
            ++p;
        } else if (p < s.size() && s[p] == '\r') {
            r.end.assign(1, '\r');
            ++p;
        }
        out.push_back(std::move(r));
    }
    return true;
}

// Drops the outer quotes and keeps one quote of each doubled pair: the bytes "a""b" give a"b.
// Unquoted bytes come back unchanged.
std::string unquote(const RawField& f) {
    if (!f.quoted) return f.bytes;
    std::string t;
    for (size_t i = 1; i + 1 < f.bytes.size(); ++i) {
        t += f.bytes[i];
        if (f.bytes[i] == '"') ++i;
    }
    return t;
}

// Accepts an optional sign and 1 to 18 digits, so any accepted value fits strtoll's long long. "-"
// and "" are refused.
bool isInteger(const std::u16string& s) {
    size_t p = 0;
    if (p < s.size() && (s[p] == u'-' || s[p] == u'+')) ++p;
    if (p == s.size() || s.size() - p > 18) return false;
    for (; p < s.size(); ++p)
        if (s[p] < u'0' || s[p] > u'9') return false;
    return true;
}

// strtod must consume the whole ASCII text, which may not contain blanks. "." and any text
// containing x, X, n or N are refused, which keeps out hexadecimal, nan and infinity forms.
bool isNumber(const std::u16string& s, double& v) {
    if (s.empty() || s.size() > 64) return false;
    std::string a(s.begin(), s.end());
    for (char16_t c : s)
        if (c > 127 || c == u' ') return false;
    char* end = nullptr;
    v = std::strtod(a.c_str(), &end);
    return end && *end == 0 && a != "." && a.find_first_of("xXnN") == std::string::npos;
}

}  // namespace

bool readCsv(const std::string& bytes, const std::u16string& name, SnapshotTable& out, std::u16string& err) {
    std::vector<RawRecord> recs;
    if (!parseRaw(bytes, recs)) {
        err = u"CSVの引用符が正しくない";
        return false;
    }
    // out is cleared before anything is read, so a failure after this point leaves a partly filled
    // table. An empty file gives a table with a name and no columns.
    out = {};
    out.name = name;
    if (recs.empty()) return true;
    // ASCII bytes are copied straight across. Any other bytes must decode as CP932, or the caller
    // reports the file.
    auto dec = [&](const RawField& f, std::u16string& t) {
        std::string b = unquote(f);
        // ASCII is the same in CP932: no converter needed for most fields.
        bool ascii = true;
        for (unsigned char c : b) ascii = ascii && c < 0x80;
        if (ascii) {
            t.assign(b.begin(), b.end());
            return true;
        }
        auto d = decodeCp932(b);
        if (!d) return false;
        t = *d;
        return true;
    };
    const auto& head = recs[0].fields;
    for (size_t i = 0; i < head.size(); ++i) {
        std::u16string n;
        if (!dec(head[i], n)) {
            err = u"CP932 でない文字がある";
            return false;
        }
        std::string num = std::to_string(i + 1);
        // Names use the 1-based column number: an empty third name becomes "F3". A name equal to
        // an earlier one gets "_3" appended, and the check goes on against the remaining earlier
        // names with the lengthened name.
        if (n.empty()) n = u"F" + std::u16string(num.begin(), num.end());
        for (size_t j = 0; j < out.fields.size(); ++j)
            if (out.fields[j].name == n) n += u"_" + std::u16string(num.begin(), num.end());
        // Type 202 and size 255 are placeholders; the loop after the rows sets both from the
        // column's kind.
        out.fields.push_back({n, 202, 255});
    }
    size_t nf = out.fields.size();
    std::vector<int> kind(nf, 0);  // 0 integer, 1 numeric, 2 text (while any value is seen)
    std::vector<std::vector<std::u16string>> texts;
    std::vector<std::vector<bool>> nulls;
    texts.reserve(recs.size());
    nulls.reserve(recs.size());
    // Fields beyond the header are ignored, and missing fields stay null. Only non-null values
    // move a column's kind, and only upward: "12", then "1.5", then "x" ends as text, and a column
    // with no values stays INTEGER. A quoted empty "" is not null, fails both tests and makes its
    // column text.
    for (size_t r = 1; r < recs.size(); ++r) {
        const auto& fs = recs[r].fields;
        if (fs.size() == 1 && fs[0].bytes.empty() && recs[r].end.empty()) continue;  // trailing
        std::vector<std::u16string> row(nf);
        std::vector<bool> nul(nf, true);
        for (size_t i = 0; i < nf && i < fs.size(); ++i) {
            if (!fs[i].quoted && fs[i].bytes.empty()) continue;
            if (!dec(fs[i], row[i])) {
                err = u"CP932 でない文字がある";
                return false;
            }
            nul[i] = false;
            double v;
            if (kind[i] == 0 && !isInteger(row[i])) kind[i] = 1;
            if (kind[i] == 1 && !isNumber(row[i], v)) kind[i] = 2;
        }
        texts.push_back(std::move(row));
        nulls.push_back(std::move(nul));
    }
    // Kinds 0, 1 and 2 map to type codes 3, 5 and 202, sizes 4, 8 and 255, and the declared types
    // INTEGER, DOUBLE and TEXT(255).
    for (size_t i = 0; i < nf; ++i) {
        static const char16_t* decl[] = {u"INTEGER", u"DOUBLE", u"TEXT(255)"};
        static const int code[] = {3, 5, 202}, size[] = {4, 8, 255};
        out.declTypes.push_back(decl[kind[i]]);
        out.fields[i].type = code[kind[i]];
        out.fields[i].size = size[kind[i]];
    }
    // The raw records are released before the typed rows are built, and each row's texts are
    // released after that row is converted, so raw, text and typed copies of the whole file are
    // never all held at once.
    recs.clear();
    recs.shrink_to_fit();
    out.rows.reserve(texts.size());
    char buf[80];
    // Copies a text into the shared buffer, at most 79 characters, for strtoll and strtod. Each
    // returned pointer is used before the next call overwrites the buffer. Accepted integers have
    // at most 19 characters and numbers at most 64, so neither is cut.
    auto ascii = [&](const std::u16string& t) {
        size_t n = std::min(t.size(), sizeof buf - 1);
        for (size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(t[k]);
        buf[n] = 0;
        return buf;
    };
    for (size_t r = 0; r < texts.size(); ++r) {
        std::vector<Value> row(nf);
        for (size_t i = 0; i < nf; ++i) {
            if (nulls[r][i]) continue;
            std::u16string& t = texts[r][i];
            // Integers and numbers were checked ASCII and short above.
            if (kind[i] == 0) row[i] = Value::ofInt(std::strtoll(ascii(t), nullptr, 10));
            else if (kind[i] == 1) row[i] = Value::ofReal(std::strtod(ascii(t), nullptr));
            else row[i] = Value::ofText(std::move(t));
        }
        out.rows.push_back(std::move(row));
        std::vector<std::u16string>().swap(texts[r]);
    }
    return true;
}

// The file must hold a line feed and must not start with a line end. Adding puts the name, quoted
// as needed and encoded in CP932, in the first record and an empty field in each other record.
// Removing needs at least two header fields, the first or last header name decoding to equal name,
// and that column empty in every data row of two or more fields. A quoted "" counts as data, and
// rows with fewer than two fields are left as they are.
bool csvColumnOp(std::string& bytes, CsvColOp op, const std::u16string& name, std::u16string& msg) {
    if (bytes.find('\n') == std::string::npos) {
        msg = u"改行がない";
        return false;
    }
    if (bytes[0] == '\r' || bytes[0] == '\n') {
        msg = u"改行しかない ";
        return false;
    }
    std::vector<RawRecord> recs;
    if (!parseRaw(bytes, recs)) {
        msg = u"CSVの引用符が正しくない";
        return false;
    }
    bool first = op == CsvColOp::AddFirst || op == CsvColOp::RemoveFirst;
    if (op == CsvColOp::AddFirst || op == CsvColOp::AddLast) {
        auto enc = encodeCp932(csvField(name));
        if (!enc) {
            msg = u"CP932 で書けない文字がある";
            return false;
        }
        for (size_t r = 0; r < recs.size(); ++r) {
            auto& fs = recs[r].fields;
            // A later record of one empty field with no line end gets no new field.
            if (r > 0 && fs.size() == 1 && fs[0].bytes.empty() && recs[r].end.empty()) continue;
            RawField f;
            if (r == 0) f.bytes = *enc;
            if (first) fs.insert(fs.begin(), f);
            else fs.push_back(f);
        }
    } else {
        const auto& head = recs[0].fields;
        if (head.size() < 2) {
            msg = u", がない";
            return false;
        }
        auto hn = decodeCp932(unquote(first ? head.front() : head.back()));
        if (!hn || *hn != name) {
            msg = u"列名が正しくない";
            return false;
        }
        for (size_t r = 1; r < recs.size(); ++r) {
            const auto& fs = recs[r].fields;
            if (fs.size() < 2) continue;
            if (!(first ? fs.front() : fs.back()).bytes.empty()) {
                msg = u"列にデータがある";
                return false;
            }
        }
        for (auto& rec : recs) {
            auto& fs = rec.fields;
            if (fs.size() < 2) continue;
            if (first) fs.erase(fs.begin());
            else fs.pop_back();
        }
    }
    // Fields are rejoined with commas from their kept bytes, and each record is followed by its
    // own line end.
    std::string o;
    o.reserve(bytes.size() + recs.size() * 2);
    for (const auto& rec : recs) {
        for (size_t i = 0; i < rec.fields.size(); ++i) {
            if (i) o += ',';
            o += rec.fields[i].bytes;
        }
        o += rec.end;
    }
    bytes.swap(o);
    return true;
}

// Quotes only when needed and doubles inner quotes: a"b becomes "a""b", and a,b becomes "a,b".
std::u16string csvField(const std::u16string& s) {
    if (s.find_first_of(u",\"\r\n") == std::u16string::npos) return s;
    std::u16string q = u"\"";
    for (char16_t c : s) {
        if (c == u'"') q += u'"';
        q += c;
    }
    return q + u"\"";
}

// No line break follows the last row; with no rows, the text is the header line alone.
std::u16string csvText(const std::vector<std::u16string>& header,
                       const std::vector<std::vector<std::u16string>>& rows) {
    std::u16string o;
    auto line = [&](const std::vector<std::u16string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) o += u',';
            o += csvField(cells[i]);
        }
    };
    line(header);
    for (const auto& r : rows) {
        o += u"\r\n";
        line(r);
    }
    return o;
}

// Counts in one pass and looks the counts up in a second: {"x", "", "x", "y"} gives {2, 0, 2, 1}.
std::vector<int32_t> countEqual(const std::vector<std::u16string>& values) {
    std::unordered_map<std::u16string, int32_t> n;
    for (const auto& v : values)
        if (!v.empty()) ++n[v];
    std::vector<int32_t> out;
    out.reserve(values.size());
    for (const auto& v : values) out.push_back(v.empty() ? 0 : n[v]);
    return out;
}

// With two or more sources, the full-width space follows every value, the last one included: {"a",
// ""} gives "a", U+3000, "0", U+3000.
std::u16string joinRow(const std::vector<std::u16string>& src) {
    std::u16string o;
    for (const auto& v : src) {
        o += v.empty() ? u"0" : v;
        if (src.size() > 1) o += u'\u3000';
    }
    return o;
}

}  // namespace miqor::db
