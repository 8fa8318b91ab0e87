// Files that no SQL driver here opens, read whole into table snapshots:
// Excel workbooks (one table per sheet, named "Sheet1$"), Paradox tables
// and Access databases. The snapshots are read-only.
#pragma once
#include <string>
#include <vector>

#include "database/Csv.h"

namespace miqor::db {

bool readXls(const std::string& path, std::vector<SnapshotTable>& out, std::u16string& err);
// `tableName`: the file name without its extension.
bool readParadox(const std::string& path, const std::u16string& tableName, std::vector<SnapshotTable>& out,
                 std::u16string& err);
bool readMdb(const std::string& path, std::vector<SnapshotTable>& out, std::u16string& err);

// Column types from the values seen: INTEGER when every value is a whole
// number in 64 bits, DOUBLE when every value is a number, else TEXT(255).
void settleTypes(SnapshotTable& t);

}  // namespace miqor::db
