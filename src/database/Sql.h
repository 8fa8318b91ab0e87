// Building SQL from what the user typed: names quoted by quoteIdent, values
// bound. The character and field searches, and the checks of the typed
// column types and table definitions.
#pragma once
#include <string>
#include <vector>

#include "database/DataSource.h"

namespace miqor::db {

// "name" with every " doubled.
std::u16string quoteIdent(const std::u16string& name);

struct Symbols {
    char16_t andSym = u';', orSym = u'|', notSym = u'~';
};

struct SearchField {
    std::u16string name;
    int type = 12;
};

// Result of a search build: the statement, or a message (kind "NTr").
struct Built {
    Statement st;
    std::u16string err;
    bool ok() const { return err.empty(); }
};

// Character search over one field (index) or every non-binary field (-1).
// The key expression, when not empty, is selected first.
Built charSearch(const std::u16string& input, const Symbols& sy, const std::u16string& table,
                 const std::vector<SearchField>& fields, int field, const std::u16string& key);

// Field search: groups "n[terms]" joined by the AND/OR symbols.
Built fieldSearch(const std::u16string& input, const Symbols& sy, const std::u16string& table,
                  const std::vector<SearchField>& fields, const std::u16string& key);

// A column type typed for 列追加: a name and an optional size.
bool validColumnType(const std::u16string& type);
// A table definition for テーブル追加: a name, then one parenthesised list.
// On success `name` is the table name.
bool validTableDefinition(const std::u16string& def, std::u16string& name);

// Typed SQL that destroys data without a condition: DROP, TRUNCATE, or a
// DELETE without WHERE. Asked before it runs.
bool destructiveSql(const std::u16string& sql);
// More than one statement (a ";" outside quotes and comments, with
// something after it).
bool multipleStatements(const std::u16string& sql);

// The number reading of an input for a numeric field: leading number up to
// the first character that cannot continue it; "" counts as 0. False with
// the message when no number starts the text.
bool readNumber(const std::u16string& t, double& v, std::u16string& err);

}  // namespace miqor::db

namespace miqor::db {

// The named constraints of an SQLite CREATE TABLE statement, read from its
// text (the file keeps no other record of their names).
struct SqlConstraint {
    std::u16string type;                  // "PRIMARY KEY", "FOREIGN KEY", "CHECK", "UNIQUE"
    std::u16string name;                  // empty when unnamed
    std::vector<std::u16string> columns;  // the key columns (the column itself when declared with it)
    size_t begin = 0, end = 0;            // what dropping it removes
};
bool sqliteConstraints(const std::u16string& createSql, std::vector<SqlConstraint>& out);
// The statement with one more table constraint, or without the one named.
bool sqliteAddConstraint(const std::u16string& createSql, const std::u16string& clause, std::u16string& out);
bool sqliteDropConstraint(const std::u16string& createSql, const std::u16string& name, std::u16string& out);
// The statement creating the same table under another name.
bool sqliteRenameCreate(const std::u16string& createSql, const std::u16string& name, std::u16string& out);

}  // namespace miqor::db
