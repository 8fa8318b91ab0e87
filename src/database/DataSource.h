// The port through which the database window reaches a data source: open a
// file or a server, list its tables, their fields and constraints, read
// records, run statements with bound values. Names enter SQL only through
// quoteIdent (Sql.h); values only as bound parameters.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace miqor::db {

// One value of a cell or a bound parameter.
struct Value {
    enum Kind : uint8_t { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    int64_t i = 0;
    double d = 0;
    std::u16string s;  // Text
    std::string b;     // Blob bytes

    static Value null() { return {}; }
    static Value ofInt(int64_t v) {
        Value x;
        x.kind = Int;
        x.i = v;
        return x;
    }
    static Value ofReal(double v) {
        Value x;
        x.kind = Real;
        x.d = v;
        return x;
    }
    static Value ofText(std::u16string v) {
        Value x;
        x.kind = Text;
        x.s = std::move(v);
        return x;
    }
    static Value ofBlob(std::string v) {
        Value x;
        x.kind = Blob;
        x.b = std::move(v);
        return x;
    }
    bool isNull() const { return kind == Null; }
    bool operator==(const Value& o) const { return kind == o.kind && i == o.i && d == o.d && s == o.s && b == o.b; }
};

// The text a cell shows: numbers in the number text, "" for null, blobs as
// nothing (binary fields are not shown).
std::u16string cellText(const Value& v);
// Byte size of a value as the position display counts it: a text two bytes
// per UTF-16 unit, numbers by the field's size, blobs their length.
int64_t byteSize(const Value& v, int fieldSize);

struct FieldInfo {
    std::u16string name;
    int type = 12;  // type code (Types.h)
    int size = 0;   // defined size in bytes
};

struct TableInfo {
    std::u16string name;
    std::u16string type;  // "TABLE" or "VIEW"
};

// A constraint column, in the order SystmDB joins them.
struct ConstraintCol {
    std::u16string type;    // "PRIMARY KEY", "FOREIGN KEY", "CHECK"
    std::u16string column;  // empty for CHECK
    std::u16string name;    // empty when the source names none
};

struct Statement {
    std::u16string text;
    std::vector<Value> params;
    // The first result column is the record key (SELECT key, * ...): it is
    // taken into ResultSet::keys, not into the fields.
    bool keyFirst = false;
};

struct ResultSet {
    std::vector<FieldInfo> fields;
    std::vector<std::vector<Value>> rows;
    std::vector<Value> keys;  // one per row when the statement was keyed
};

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual bool writable() const = 0;
    virtual bool tables(std::vector<TableInfo>& out, std::u16string& err) = 0;
    virtual bool constraints(const std::u16string& table, std::vector<ConstraintCol>& out, std::u16string& err) = 0;
    // The expression that addresses one record of a table ("rowid" or the
    // quoted primary key column); empty when records cannot be addressed.
    virtual std::u16string rowKey(const std::u16string& table) = 0;
    // A statement that returns rows. `cancel` (may be null) is polled while
    // rows are read.
    virtual bool query(const Statement& st, ResultSet& rs, std::u16string& err, const bool* cancel = nullptr) = 0;
    // The rows of a statement one by one, without holding them: `row` gets
    // each (key first when keyed) and returns false to stop early.
    virtual bool each(const Statement& st, const std::function<bool(std::vector<Value>&)>& row, std::u16string& err,
                      const bool* cancel = nullptr) {
        ResultSet rs;
        if (!query(st, rs, err, cancel)) return false;
        for (size_t i = 0; i < rs.rows.size(); ++i) {
            if (st.keyFirst && i < rs.keys.size()) rs.rows[i].insert(rs.rows[i].begin(), rs.keys[i]);
            if (!row(rs.rows[i])) break;
        }
        return true;
    }
    // True when the statement, prepared, returns rows.
    virtual bool returnsRows(const std::u16string& sql, std::u16string& err) = 0;
    // SQLite files: the table made again from a new CREATE TABLE statement
    // (its constraints changed), its records copied, keys checked; all or
    // nothing. Others cannot.
    virtual bool rebuildTable(const std::u16string& table, const std::u16string& createSql, std::u16string& err) {
        (void)table;
        (void)createSql;
        err = u"このファイルではキーを変更できない";
        return false;
    }
    // Statements run in one transaction: all or nothing.
    virtual bool exec(const std::vector<Statement>& sts, std::u16string& err) = 0;
};

// What the window asks to open.
struct OpenRequest {
    int kind = 0;         // DBFlTyp
    std::u16string path;  // file kinds
    // Server kinds (110 PostgreSQL, 111 ODBC).
    std::u16string host, port, dbname, dsn, user, password;
    bool allowChange = true;  // LckTyp "3"
};

class DataSourceFactory {
public:
    virtual ~DataSourceFactory() = default;
    virtual std::unique_ptr<DataSource> open(const OpenRequest& rq, std::u16string& err) = 0;
    // Creates an empty SQLite file (exclusive). False with err when it exists or fails.
    virtual bool createSqlite(const std::u16string& path, std::u16string& err) = 0;
    // Copies the tables into a new SQLite file (exclusive).
    virtual bool saveAsSqlite(DataSource& from, const std::u16string& path, std::u16string& err) = 0;
};

}  // namespace miqor::db
