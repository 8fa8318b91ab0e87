// dBase tables through shapelib: read into a snapshot, write back whole
// (a temporary file renamed over the old one). Types C, N, F, L, D; no memo.
#pragma once
#include <string>

#include "database/Csv.h"

namespace miqor::db {

bool readDbf(const std::string& path, const std::u16string& tableName, SnapshotTable& out, std::u16string& err);
// The native type, width and decimals of every field.
bool dbfLayout(const std::string& path, std::vector<int>& widths, std::vector<int>& decimals, std::vector<char>& types);
// Writes the table as a new dBase file at `path` (replacing it safely).
// Field widths come from `widths`/`decimals` when given (one per field).
bool writeDbf(const std::string& path, const SnapshotTable& t, const std::vector<int>& widths,
              const std::vector<int>& decimals, const std::vector<char>& dbfTypes, std::u16string& err);

}  // namespace miqor::db
