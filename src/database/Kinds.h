// Kinds of data file, providers, connection-string texts, the DBSet
// setting, the settings line, field type codes and the key text.
#pragma once
#include <string>
#include <vector>

#include "database/DataSource.h"

namespace miqor::db {

enum Kind : int {
    KTxt = 1,
    KIni = 11,
    KMdb = 100,
    KCsv = 101,
    KXls = 102,
    KPrdx = 103,
    KDbase = 105,
    KFox = 106,
    KSqlite = 107,
    KPg = 110,
    KOdbc = 111,
};

// The extension of a path: the part of its file name behind the first ".".
std::u16string extensionOf(const std::u16string& path);
// File name without its folder.
std::u16string fileNameOf(const std::u16string& path);
// Folder with its final "/" ("" when none).
std::u16string folderOf(const std::u16string& path);
// Kind from the extension (upper, capitalised or lower case only). "DBF"
// gives 105 (the window asks dBase or FoxPro); a ".db" whose first bytes
// are `head` "SQLite format 3\0" is SQLite. 0 when not handled (11 for INI).
int kindOfPath(const std::u16string& path, const std::string& head = {});
bool handledKind(int kind);
bool textKind(int kind);        // 1, 11, 101
bool changeableKind(int kind);  // kinds whose data may be changed

std::u16string driverName(int kind);   // DrvrName
std::u16string dsnFileName(int kind);  // "Txt.DSN" ...
// A DSN file's text with the keys of its section "ODBC" set for a kind:
// DefaultDir the database folder; DBQ the data file (Access, Excel) or the
// folder (text files). Other lines are kept.
std::u16string dsnFileText(const std::u16string& existing, int kind, const std::u16string& dtBDr,
                           const std::u16string& dataFile);

// Provider choice for a kind (dsn = DSNFlUsSw).
struct Provider {
    std::u16string name, shown;  // PrvdrName, PrvdrNameShw
};
Provider providerFor(int kind, bool dsn);

// CnnctnSet, shown only. `dsnPath` is the DSN file used, or "".
std::u16string connectionString(int kind, const Provider& p, const std::u16string& path, const std::u16string& dsnPath);
// Server kinds: never holds the password.
std::u16string serverConnectionString(const OpenRequest& rq);

// ---- DBSet -----------------------------------------------------------------
struct DbSettings {
    bool change = true;  // LckTyp "3"
    bool odbc = false;   // provider field
    bool client = true;
    int copyTreat = 0;         // CpyLnFdSw
    bool confirmPaste = true;  // MsgBxCpyGrdSw
    int colWidth = 500;        // GrdColWdth
    char16_t andSym = u';', orSym = u'|', notSym = u'~';
    char16_t andSymI = u';', orSymI = u'|', notSymI = u'~';
    bool dsn = false;  // DSNFlUsSw
};
// Applies DBSet field by field; the first failing field stops it with its
// message (the fields before stay applied). True when all nine applied.
bool applyDBSet(const std::u16string& text, DbSettings& s, std::u16string& msg);
// LMssg2Cptn for the settings and the shown provider name.
std::u16string settingsLine(const DbSettings& s, const std::u16string& prvdrShown);

// ---- field types -------------------------------------------------------------
// Type code from a declared type name (first match of the rules).
int typeCodeOfName(const std::u16string& declType);
// Defined size for a type code and declared type ("VARCHAR(40)" -> 40).
int typeSize(int code, const std::u16string& declType);
std::u16string typeName(int code);  // the field list's type text
bool isBinaryType(int code);        // 128, 204, 205
bool isLongText(int code);          // 201, 203
bool isNumericType(int code);       // 2, 3, 4, 5, 16..21
bool isTextType(int code);          // 8, 129, 130, 200..203
bool isIntegerType(int code);       // 2, 3, 16..21
bool isLogicalType(int code);       // 11

// ---- key text (SystmDB) --------------------------------------------------------
struct KeyInfo {
    std::u16string PKyFld, PKyName, FKyFld, FKyName, ChckFld, ChckName;
    std::u16string text;  // the key text (lines joined by CR LF)
};
KeyInfo keyText(const std::u16string& table, const std::vector<ConstraintCol>& cols);

}  // namespace miqor::db
