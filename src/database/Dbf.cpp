/*
 * Reads and writes dBase tables through shapelib, turning CP932 text into UTF-16 and back. readDbf
 * maps each field to a FieldInfo type code and a declared type name, then loads every record not
 * marked deleted as a row of Values. dbfLayout collects each field's native type, width and
 * decimals, and writeDbf takes these to rebuild the same layout. writeDbf builds the whole table
 * in a temporary file and renames it over the target only after every value is written, so a
 * failure leaves the target file as it was.
 */
#include "database/Dbf.h"

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "memory/Codec.h"

namespace miqor::db {

// `out` is reset only after the file opens. A string that fails to decode returns false with `out`
// partly filled. Deleted records are skipped, so the row count can be below the record count.
bool readDbf(const std::string& path, const std::u16string& tableName, SnapshotTable& out, std::u16string& err) {
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h) {
        err = u"ファイルが見つからない";
        return false;
    }
    out = {};
    out.name = tableName;
    int nf = DBFGetFieldCount(h), nr = DBFGetRecordCount(h);
    std::vector<DBFFieldType> ft;
    for (int i = 0; i < nf; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int w = 0, d = 0;
        DBFFieldType t = DBFGetFieldInfo(h, i, name, &w, &d);
        char nat = DBFGetNativeFieldType(h, i);
        auto n = decodeCp932(name);
        // An undecodable name becomes "F" plus the character u'1'+i, so field 0 gives "F1". Type
        // code 202 with the width as size stays for text fields.
        FieldInfo f{n ? *n : std::u16string(u"F") + static_cast<char16_t>(u'1' + i), 202, w};
        std::u16string decl;
        // Shapelib's Integer, Double and Logical types win before the native 'D' date check.
        // Anything else is text of its width; for example, width 20 gives "TEXT(20)".
        if (t == FTInteger) {
            f.type = 3;
            f.size = 4;
            decl = u"INTEGER";
        } else if (t == FTDouble) {
            f.type = 5;
            f.size = 8;
            decl = u"DOUBLE";
        } else if (t == FTLogical) {
            f.type = 11;
            f.size = 2;
            decl = u"BOOLEAN";
        } else if (nat == 'D') {
            f.type = 7;
            f.size = 8;
            decl = u"DATE";
        } else {
            std::string ws = std::to_string(w);
            decl = u"TEXT(" + std::u16string(ws.begin(), ws.end()) + u")";
        }
        // Shapelib reports memo fields ('M') as FTInvalid, so they are recognised after the chain.
        if (t == FTInvalid && nat == 'M') {
            f.type = 203;
            f.size = 0;
            decl = u"MEMO";
        }
        ft.push_back(t);
        out.fields.push_back(f);
        out.declTypes.push_back(decl);
    }
    for (int r = 0; r < nr; ++r) {
        if (DBFIsRecordDeleted(h, r)) continue;
        std::vector<Value> row(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) {
            // NULL attributes leave the slot as the vector constructed it.
            if (DBFIsAttributeNULL(h, r, i)) continue;
            auto& v = row[static_cast<size_t>(i)];
            switch (ft[static_cast<size_t>(i)]) {
                case FTInteger: v = Value::ofInt(DBFReadIntegerAttribute(h, r, i)); break;
                case FTDouble: v = Value::ofReal(DBFReadDoubleAttribute(h, r, i)); break;
                case FTLogical: {
                    const char* s = DBFReadLogicalAttribute(h, r, i);
                    // T/t/Y/y give 1 and F/f/N/n give 0; any other mark, or none, leaves the value
                    // unset.
                    char c = s ? s[0] : '?';
                    if (c == 'T' || c == 't' || c == 'Y' || c == 'y') v = Value::ofInt(1);
                    else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') v = Value::ofInt(0);
                    break;
                }
                default: {
                    const char* s = DBFReadStringAttribute(h, r, i);
                    // Strings, dates and memos are read as text. dBase pads values to the field
                    // width, so trailing spaces are trimmed before decoding.
                    std::string b = s ? s : "";
                    while (!b.empty() && b.back() == ' ') b.pop_back();
                    auto d = decodeCp932(b);
                    if (!d) {
                        DBFClose(h);
                        err = u"CP932 でない文字がある";
                        return false;
                    }
                    v = Value::ofText(*d);
                }
            }
        }
        out.rows.push_back(std::move(row));
    }
    DBFClose(h);
    return true;
}

// Appends to the three vectors without clearing them, one entry per field in file order.
bool dbfLayout(const std::string& path, std::vector<int>& widths, std::vector<int>& decimals,
               std::vector<char>& types) {
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h) return false;
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int w = 0, d = 0;
        DBFGetFieldInfo(h, i, name, &w, &d);
        widths.push_back(w);
        decimals.push_back(d);
        types.push_back(DBFGetNativeFieldType(h, i));
    }
    DBFClose(h);
    return true;
}

bool writeDbf(const std::string& path, const SnapshotTable& t, const std::vector<int>& widths,
              const std::vector<int>& decimals, const std::vector<char>& types, std::u16string& err) {
    std::string tmp = path + ".tmp.dbf";  // shapelib names the file by its .dbf ending
    ::unlink(tmp.c_str());
    DBFHandle h = DBFCreateEx(tmp.c_str(), "LDID/19");
    if (!h) {
        err = u"ファイルに書けない";
        return false;
    }
    // Closing and deleting the temporary file on every failure keeps the target untouched.
    auto fail = [&](const char16_t* m) {
        DBFClose(h);
        ::unlink(tmp.c_str());
        err = m;
        return false;
    };
    for (size_t i = 0; i < t.fields.size(); ++i) {
        auto n = encodeCp932(t.fields[i].name);
        // The limit is 10 bytes of CP932, so a name of six double-byte characters (12 bytes) is
        // rejected.
        if (!n || n->size() > 10) return fail(u"dBase のフィールド名が不正");
        // Fields beyond the given layout default to type 'C', width 254 and 0 decimals.
        char ty = i < types.size() ? types[i] : 'C';
        int w = i < widths.size() ? widths[i] : 254, d = i < decimals.size() ? decimals[i] : 0;
        if (DBFAddNativeFieldType(h, n->c_str(), ty, w, d) < 0) return fail(u"dBase のフィールドが不正");
    }
    for (size_t r = 0; r < t.rows.size(); ++r) {
        int ri = static_cast<int>(r);
        for (size_t i = 0; i < t.fields.size(); ++i) {
            int fi = static_cast<int>(i);
            const Value& v = t.rows[r][i];
            char ty = i < types.size() ? types[i] : 'C';
            bool ok = true;
            if (v.isNull()) ok = DBFWriteNULLAttribute(h, ri, fi);
            else if (ty == 'L') {
                // Nonzero numbers and non-empty text are written as 'T'.
                bool b = v.kind == Value::Int ? v.i != 0 : v.kind == Value::Real ? v.d != 0 : !v.s.empty();
                ok = DBFWriteLogicalAttribute(h, ri, fi, b ? 'T' : 'F');
            } else if (ty == 'N' || ty == 'F') {
                // Text goes through strtod, so text that does not parse is written as 0.
                double x = v.kind == Value::Int    ? static_cast<double>(v.i)
                           : v.kind == Value::Real ? v.d
                                                   : std::strtod(std::string(v.s.begin(), v.s.end()).c_str(), nullptr);
                ok = DBFWriteDoubleAttribute(h, ri, fi, x);
            } else {
                // Other types are written as text, and non-text values are formatted with cellText
                // first.
                std::u16string s = v.kind == Value::Text ? v.s : cellText(v);
                auto e = encodeCp932(s);
                if (!e) return fail(u"CP932 で書けない文字がある");
                ok = DBFWriteStringAttribute(h, ri, fi, e->c_str());
            }
            if (!ok) return fail(u"値がフィールドに入らない");
        }
    }
    DBFClose(h);
    // The rename replaces the target in one step, and the temporary file is removed if it fails.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        err = u"ファイルに書けない";
        return false;
    }
    return true;
}

}  // namespace miqor::db
