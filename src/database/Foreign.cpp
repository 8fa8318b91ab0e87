/*
 * Reads Excel workbooks through FreeXL, Paradox tables through paradox.h and Access databases
 * through mdbtools, and appends each table it reads to `out` as a SnapshotTable. Every reader
 * names its columns through nameField and fills rows of Value cells. It then calls settleTypes,
 * which chooses one type per column from the values and converts the cells to match. Library
 * handles sit in unique_ptr guards holding the library's close call, so every return releases
 * them. On failure a reader sets `err` and returns false, and tables appended before the failure
 * stay in `out`.
 */
#include "database/Foreign.h"

#include <freexl.h>
#include <mdbtools.h>
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "database/Kinds.h"
#include "engine/NumText.h"

namespace miqor::db {

namespace {

// A null pointer gives an empty string rather than building a std::string from null.
std::u16string fromUtf8(const char* s) { return s ? u16(std::string(s)) : std::u16string(); }

// to_string yields ASCII digits and a minus sign only, so widening each char to char16_t gives the
// same text: 12 gives u"12".
std::u16string num(long long v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Unique, non-empty column names ("F" + number for an empty one).
void nameField(SnapshotTable& t, std::u16string n) {
    // `no` is the 1-based position the new field will take. An empty name in third place becomes
    // "F3", and a second "ID" in fourth place becomes "ID_4".
    const std::u16string no = num(static_cast<long long>(t.fields.size() + 1));
    if (n.empty()) n = u"F" + no;
    for (const auto& f : t.fields)
        if (f.name == n) n += u"_" + no;
    // Every field starts with text code 202 and size 255; settleTypes overwrites both once the
    // column's values are known.
    t.fields.push_back({n, 202, 255});
}

// Proleptic Gregorian date of a day count from 1 January of year 1 (day 1).
std::u16string dateText(long days) {
    // Worked trace for days = 1: jd 1721426, a 1753470, b 48, c 306, d 0, e 306, m 10, which gives
    // day 1, month 1 and year 1, so the text is "0001-01-01".
    long jd = days + 1721425;  // Julian day number
    long a = jd + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    // m counts months from March, so m / 10 is 1 only for January and February; those months get
    // month m - 9 and are moved into the following year.
    long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    int day = static_cast<int>(e - (153 * m + 2) / 5 + 1), month = static_cast<int>(m + 3 - 12 * (m / 10));
    long year = 100 * b + d - 4800 + m / 10;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04ld-%02d-%02d", year, month, day);
    return u16(std::string(buf));
}

}  // namespace

// Precondition: every row holds at least as many values as there are fields. A column starts as
// integer and can only be raised, to number or to text, never lowered. For example, 1, 2.5 and
// null give DOUBLE and 1 becomes 1.0, while 3 and "x" give TEXT and 3 becomes the text "3".
void settleTypes(SnapshotTable& t) {
    const size_t nf = t.fields.size();
    t.declTypes.assign(nf, u"TEXT(255)");
    for (size_t i = 0; i < nf; ++i) {
        int kind = 0;  // 0 integer, 1 number, 2 text
        bool any = false;
        for (const auto& row : t.rows) {
            const Value& v = row[i];
            if (v.isNull()) continue;
            any = true;
            // A real is whole only when floor leaves it unchanged; the 9e15 limit is below 2^53,
            // so such reals convert to int64 exactly. The kind == 0 test keeps a number column
            // from dropping back to integer.
            if (v.kind == Value::Real && kind == 0 && (std::floor(v.d) != v.d || std::fabs(v.d) > 9e15)) kind = 1;
            if (v.kind == Value::Text || v.kind == Value::Blob) kind = 2;
            // Nothing ranks above text, so the remaining rows need not be scanned.
            if (kind == 2) break;
        }
        // A column with no rows, or with only nulls, becomes text.
        if (!any) kind = 2;
        static const char16_t* decl[] = {u"INTEGER", u"DOUBLE", u"TEXT(255)"};
        // Each table is indexed by kind. typeName describes the codes 3, 5 and 202 as LONG, DOUBLE
        // and VarChar, with sizes 4, 8 and 255.
        static const int code[] = {3, 5, 202}, size[] = {4, 8, 255};
        t.declTypes[i] = decl[kind];
        t.fields[i].type = code[kind];
        t.fields[i].size = size[kind];
        for (auto& row : t.rows) {
            Value& v = row[i];
            // Only whole reals within the limit reach this conversion, so the cast drops nothing.
            // Blobs in a text column are left as blobs.
            if (kind == 0 && v.kind == Value::Real) v = Value::ofInt(static_cast<int64_t>(v.d));
            if (kind == 1 && v.kind == Value::Int) v = Value::ofReal(static_cast<double>(v.i));
            if (kind == 2 && (v.kind == Value::Int || v.kind == Value::Real)) v = Value::ofText(cellText(v));
        }
    }
}

// ---- Excel ----------------------------------------------------------------

bool readXls(const std::string& path, std::vector<SnapshotTable>& out, std::u16string& err) {
    const void* h = nullptr;
    if (freexl_open(path.c_str(), &h) != FREEXL_OK) {
        err = u"Excel ( *.XLS ) のファイルとして読めない";
        return false;
    }
    // The guard calls freexl_close on every return below, including the error returns.
    std::unique_ptr<const void, int (*)(const void*)> guard(h, freexl_close);
    unsigned int sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        err = u"Excel ( *.XLS ) のファイルとして読めない";
        return false;
    }
    for (unsigned short s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(h, s, &name) != FREEXL_OK || freexl_select_active_worksheet(h, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
            err = u"Excel ( *.XLS ) のシートが読めない";
            return false;
        }
        SnapshotTable t;
        // "$" is appended to each sheet name, so "Sheet1" becomes "Sheet1$".
        t.name = fromUtf8(name) + u"$";
        // A failed read, an empty cell or any other cell type gives a null Value. Date and time
        // cells keep the text that FreeXL supplies.
        auto cell = [&](unsigned int r, unsigned short c) -> Value {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) return {};
            switch (v.type) {
                case FREEXL_CELL_INT: return Value::ofInt(v.value.int_value);
                case FREEXL_CELL_DOUBLE: return Value::ofReal(v.value.double_value);
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: return Value::ofText(fromUtf8(v.value.text_value));
                default: return {};
            }
        };
        // The first row names the columns.
        for (unsigned short c = 0; c < cols; ++c) nameField(t, rows ? cellText(cell(0, c)) : std::u16string());
        // Data starts at row 1 because row 0 holds the names. Each row gets `cols` cells, matching
        // the field count that settleTypes indexes by.
        for (unsigned int r = 1; r < rows; ++r) {
            std::vector<Value> row(cols);
            for (unsigned short c = 0; c < cols; ++c) row[c] = cell(r, c);
            t.rows.push_back(std::move(row));
        }
        settleTypes(t);
        out.push_back(std::move(t));
    }
    return true;
}

// ---- Paradox ----------------------------------------------------------------

bool readParadox(const std::string& path, const std::u16string& tableName, std::vector<SnapshotTable>& out,
                 std::u16string& err) {
    pxdoc_t* px = PX_new();
    if (!px) {
        err = u"Paradox のファイルが読めない";
        return false;
    }
    // The deleter calls PX_close before PX_delete, and it also runs when PX_open_file fails.
    std::unique_ptr<pxdoc_t, void (*)(pxdoc_t*)> guard(px, [](pxdoc_t* p) {
        PX_close(p);
        PX_delete(p);
    });
    if (PX_open_file(px, path.c_str()) < 0) {
        err = u"Paradox ( *.DB ) のファイルとして読めない";
        return false;
    }
    // The target encoding is set to UTF-8 so that alpha fields can be passed through fromUtf8.
    PX_set_targetencoding(px, "UTF-8");
    pxhead_t* head = px->px_head;
    pxfield_t* f = PX_get_fields(px);
    SnapshotTable t;
    t.name = tableName;
    const int nf = head->px_numfields;
    for (int i = 0; i < nf; ++i) nameField(t, fromUtf8(f[i].px_fname));
    // One buffer of the record size is reused for every record.
    std::string rec(static_cast<size_t>(head->px_recordsize), '\0');
    std::vector<bool> textCol(static_cast<size_t>(nf), false);
    for (int r = 0; r < head->px_numrecords; ++r) {
        // A record the library cannot read is skipped; no empty row is added for it.
        if (!PX_get_record(px, r, rec.data())) continue;
        std::vector<Value> row(static_cast<size_t>(nf));
        int off = 0;
        for (int i = 0; i < nf; ++i) {
            char* d = rec.data() + off;
            const int len = f[i].px_flen;
            // Fields sit back to back in the record, so with widths 10 and 4 the second field
            // starts at offset 10. The offset advances before the switch so that types with no
            // case are stepped over too.
            off += len;
            Value& v = row[static_cast<size_t>(i)];
            switch (f[i].px_ftype) {
                case pxfAlpha: {
                    char* s = nullptr;
                    // A cell stays null whenever a getter returns 0 or less. The alpha string
                    // belongs to the document's allocator and is freed through px->free.
                    if (PX_get_data_alpha(px, d, len, &s) > 0 && s) {
                        v = Value::ofText(fromUtf8(s));
                        px->free(px, s);
                    }
                    textCol[static_cast<size_t>(i)] = true;
                    break;
                }
                case pxfShort: {
                    short s;
                    if (PX_get_data_short(px, d, len, &s) > 0) v = Value::ofInt(s);
                    break;
                }
                case pxfLong:
                case pxfAutoInc: {
                    long l;
                    if (PX_get_data_long(px, d, len, &l) > 0) v = Value::ofInt(l);
                    break;
                }
                case pxfDate: {
                    long l;
                    // Dates become "YYYY-MM-DD" text through dateText, so settleTypes makes the
                    // column TEXT.
                    if (PX_get_data_long(px, d, len, &l) > 0) v = Value::ofText(dateText(l));
                    textCol[static_cast<size_t>(i)] = true;
                    break;
                }
                case pxfNumber:
                case pxfCurrency: {
                    double x;
                    if (PX_get_data_double(px, d, len, &x) > 0) v = Value::ofReal(x);
                    break;
                }
                case pxfLogical: {
                    char c;
                    // Any nonzero byte becomes 1, and zero becomes 0.
                    if (PX_get_data_byte(px, d, len, &c) > 0) v = Value::ofInt(c ? 1 : 0);
                    break;
                }
                default: break;  // memos, pictures and BLObs live in other files
            }
        }
        t.rows.push_back(std::move(row));
    }
    settleTypes(t);
    out.push_back(std::move(t));
    return true;
}

// ---- Access -------------------------------------------------------------------

bool readMdb(const std::string& path, std::vector<SnapshotTable>& out, std::u16string& err) {
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) {
        err = u"Access ( *.MDB ) のファイルとして読めない";
        return false;
    }
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> guard(mdb, mdb_close);
    // Date columns are returned as text in this format and reach the default branch below as text
    // cells.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        err = u"Access ( *.MDB ) の表の一覧が読めない";
        return false;
    }
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Only user tables are read; catalog entries of other kinds and system tables are skipped.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
        MdbTableDef* table = mdb_read_table(entry);
        // A table that cannot be read is skipped without an error.
        if (!table) continue;
        std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> tg(table, mdb_free_tabledef);
        mdb_read_columns(table);
        mdb_rewind_table(table);
        SnapshotTable t;
        t.name = fromUtf8(entry->object_name);
        const unsigned int nc = table->num_cols;
        // Each column gets its own MDB_BIND_SIZE buffer, and mdb_fetch_row fills that buffer and
        // its length in `lens`. Column numbers passed to mdb_bind_column start at 1.
        std::vector<std::string> bound(nc, std::string(MDB_BIND_SIZE, '\0'));
        std::vector<int> lens(nc, 0);
        std::vector<int> types(nc);
        for (unsigned int c = 0; c < nc; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            nameField(t, fromUtf8(col->name));
            types[c] = col->col_type;
            mdb_bind_column(table, static_cast<int>(c + 1), bound[c].data(), &lens[c]);
        }
        while (mdb_fetch_row(table)) {
            std::vector<Value> row(nc);
            for (unsigned int c = 0; c < nc; ++c) {
                // A length of 0 or less gives null, except for booleans, which are read from the
                // first byte of their buffer whatever the length.
                if (lens[c] <= 0 && types[c] != MDB_BOOL) continue;
                // max(0, …) keeps a negative boolean length from becoming a huge size_t.
                std::string s(bound[c].data(), static_cast<size_t>(std::max(0, lens[c])));
                switch (types[c]) {
                    case MDB_BOOL: row[c] = Value::ofInt(bound[c][0] == '1' ? 1 : 0); break;
                    case MDB_BYTE:
                    case MDB_INT:
                    // Numbers come back as text and are parsed here; text that does not parse
                    // gives 0.
                    case MDB_LONGINT: row[c] = Value::ofInt(std::strtoll(s.c_str(), nullptr, 10)); break;
                    case MDB_FLOAT:
                    case MDB_DOUBLE:
                    case MDB_MONEY:
                    case MDB_NUMERIC: row[c] = Value::ofReal(std::strtod(s.c_str(), nullptr)); break;
                    case MDB_OLE:
                    // OLE and binary cells stay null.
                    case MDB_BINARY: break;  // not read
                    default: row[c] = Value::ofText(fromUtf8(s.c_str())); break;
                }
            }
            t.rows.push_back(std::move(row));
        }
        settleTypes(t);
        out.push_back(std::move(t));
    }
    return true;
}

}  // namespace miqor::db
