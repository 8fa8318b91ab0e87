// CSV and text tables: reading a file into a table snapshot, the column
// operations on the file itself, writing a selection as CSV, and the two
// column computations (counting equal values, joining columns).
#pragma once
#include <string>
#include <vector>

#include "database/DataSource.h"

namespace miqor::db {

// A table read from a foreign file, to be loaded into a snapshot database.
struct SnapshotTable {
    std::u16string name;
    std::vector<FieldInfo> fields;
    std::vector<std::u16string> declTypes;  // "INTEGER", "DOUBLE", "TEXT(255)"
    std::vector<std::vector<Value>> rows;
};

// RFC 4180 over CP932 bytes: the first line names the columns (an empty
// name becomes "F" + its number), CR LF or LF ends a line, an empty
// unquoted value is null. Integer columns become INTEGER, numeric ones
// DOUBLE, the others TEXT(255). False with a message on bad bytes or quotes.
bool readCsv(const std::string& bytes, const std::u16string& tableName, SnapshotTable& out, std::u16string& err);

// Column operations on the whole file, fields kept byte for byte and each
// line's end kept. `msg` gets the system's message on refusal.
enum class CsvColOp { AddFirst, AddLast, RemoveFirst, RemoveLast };
bool csvColumnOp(std::string& bytes, CsvColOp op, const std::u16string& name, std::u16string& msg);

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::u16string csvField(const std::u16string& s);
// Header and rows as CSV text with CR LF between lines.
std::u16string csvText(const std::vector<std::u16string>& header, const std::vector<std::vector<std::u16string>>& rows);

// Per value, how many values of the range equal it (an empty value: 0).
std::vector<int32_t> countEqual(const std::vector<std::u16string>& values);
// The source texts of one row joined: an empty value counts as "0"; each
// followed by a full-width space unless there is a single source.
std::u16string joinRow(const std::vector<std::u16string>& sources);

}  // namespace miqor::db
