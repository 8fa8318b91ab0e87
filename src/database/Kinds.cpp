/*
 * Maps a path to a kind code, and a kind code to a driver name, a DSN file name, a provider and a
 * connection-string text. Rewrites the ODBC section of a DSN file's text. Parses the DBSet setting
 * into DbSettings and formats the settings line from it. Maps declared type names to type codes,
 * sizes and descriptive texts, and builds the key text from constraint rows. The functions share
 * no state, and all letter-case handling here covers ASCII letters only.
 */
#include "database/Kinds.h"

#include <algorithm>
#include <cstring>

namespace miqor::db {

namespace {

// Only ASCII a–z are shifted by 32; all other characters pass through unchanged.
std::u16string upper(std::u16string s) {
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}
std::u16string lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}
// True when `e` is `name` in upper case, capitalised or lower case.
bool caseForm(const std::u16string& e, const std::u16string& name) {
    // `cap` is the lower-case form with its first letter raised. For "DB" the accepted forms are
    // "DB", "db" and "Db", but not "dB".
    std::u16string lo = lower(name), cap = lo;
    if (!cap.empty() && cap[0] >= u'a' && cap[0] <= u'z') cap[0] = static_cast<char16_t>(cap[0] - 32);
    return e == upper(name) || e == lo || e == cap;
}

}  // namespace

std::u16string fileNameOf(const std::u16string& path) {
    // Both slash kinds count as separators, so "C:\d\a.dbf" gives "a.dbf" here and "C:\d\" from
    // folderOf.
    size_t p = path.find_last_of(u"/\\");
    return p == std::u16string::npos ? path : path.substr(p + 1);
}

std::u16string folderOf(const std::u16string& path) {
    size_t p = path.find_last_of(u"/\\");
    return p == std::u16string::npos ? std::u16string() : path.substr(0, p + 1);
}

std::u16string extensionOf(const std::u16string& path) {
    std::u16string n = fileNameOf(path);
    // The search starts at the first dot of the file name, so "a.tar.gz" gives "tar.gz". A dot in
    // a folder name is ignored because fileNameOf strips the folder first.
    size_t d = n.find(u'.');
    return d == std::u16string::npos ? std::u16string() : n.substr(d + 1);
}

int kindOfPath(const std::u16string& path, const std::string& head) {
    std::u16string e = extensionOf(path);
    // The tests are checked in order. An extension outside these forms, such as "Txt" in mixed
    // case beyond the first letter, gives 0.
    if (caseForm(e, u"TXT")) return KTxt;
    if (caseForm(e, u"INI")) return KIni;
    if (caseForm(e, u"MDB")) return KMdb;
    if (caseForm(e, u"CSV")) return KCsv;
    if (caseForm(e, u"XLS")) return KXls;
    if (caseForm(e, u"DB")) {
        static const char magic[] = "SQLite format 3";  // followed by a NUL
        // The 16 bytes compared include the string's terminating NUL. A head shorter than 16
        // bytes, which includes the default empty head, makes every ".db" file Paradox.
        if (head.size() >= 16 && std::memcmp(head.data(), magic, 16) == 0) return KSqlite;
        return KPrdx;
    }
    if (caseForm(e, u"DBF")) return KDbase;
    if (caseForm(e, u"SQLITE") || caseForm(e, u"SQLITE3") || caseForm(e, u"DB3")) return KSqlite;
    return 0;
}

// KIni is a known kind that kindOfPath returns, but it is not counted as handled here.
bool handledKind(int k) {
    switch (k) {
        case KTxt:
        case KMdb:
        case KCsv:
        case KXls:
        case KPrdx:
        case KDbase:
        case KFox:
        case KSqlite:
        case KPg:
        case KOdbc: return true;
        default: return false;
    }
}

bool textKind(int k) { return k == KTxt || k == KIni || k == KCsv; }

// Only dBase, SQLite, PostgreSQL and ODBC kinds are changeable; text, Excel, Paradox, Access and
// FoxPro kinds are not.
bool changeableKind(int k) { return k == KDbase || k == KSqlite || k == KPg || k == KOdbc; }

// Every kind with no case here, Access and SQLite among them, gets an empty driver name.
std::u16string driverName(int k) {
    switch (k) {
        case KTxt:
        case KCsv: return u"Microsoft Text Driver (*.txt; *.csv)";
        case KXls: return u"Microsoft Excel Driver (*.xls)";
        case KPrdx: return u"Microsoft Paradox Driver (*.db )";
        case KDbase: return u"Microsoft dBase Driver (*.dbf)";
        case KFox: return u"Microsoft FoxPro VFP Driver (*.dbf)";
        default: return {};
    }
}

// Kinds with no DSN file, such as SQLite and the server kinds, get an empty name.
std::u16string dsnFileName(int k) {
    switch (k) {
        case KTxt:
        case KCsv: return u"Txt.DSN";
        case KMdb: return u"Accss.DSN";
        case KXls: return u"Excl.DSN";
        case KPrdx: return u"Prdx.DSN";
        case KDbase: return u"dBs.DSN";
        case KFox: return u"FxPr.DSN";
        default: return {};
    }
}

std::u16string dsnFileText(const std::u16string& existing, int k, const std::u16string& dtBDr,
                           const std::u16string& dataFile) {
    // DefaultDir is always set. DBQ is the data file for Access and Excel, the folder for text
    // kinds, and left out for the other kinds.
    std::vector<std::pair<std::u16string, std::u16string>> keys = {{u"DefaultDir", dtBDr}};
    if (k == KMdb || k == KXls) keys.push_back({u"DBQ", dataFile});
    else if (k == KTxt || k == KCsv) keys.push_back({u"DBQ", dtBDr});
    auto lower = [](std::u16string t) {
        for (auto& c : t)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return t;
    };
    auto trim = [](const std::u16string& t) {
        size_t a = 0, b = t.size();
        while (a < b && (t[a] == u' ' || t[a] == u'\t')) ++a;
        while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t')) --b;
        return t.substr(a, b - a);
    };
    std::vector<std::u16string> lines;
    // The text is split on LF with a trailing CR removed, so both CRLF and LF input are accepted.
    // Empty lines at the end are dropped, so the output does not grow with each rewrite.
    for (size_t p = 0; p < existing.size();) {
        size_t e = existing.find(u'\n', p);
        std::u16string l = existing.substr(p, e == std::u16string::npos ? std::u16string::npos : e - p);
        if (!l.empty() && l.back() == u'\r') l.pop_back();
        lines.push_back(l);
        if (e == std::u16string::npos) break;
        p = e + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // The section's place, and where it ends.
    size_t sec = lines.size(), end = lines.size();
    // `sec` points at the first "[ODBC]" header matched without regard to case and spaces, and
    // `end` at the next header after it. With no later header, the section runs to the last line.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string t = trim(lines[i]);
        if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') {
            if (sec != lines.size()) {
                end = i;
                break;
            }
            if (lower(t) == u"[odbc]") sec = i;
        }
    }
    // An empty text or one with no ODBC section gets "[ODBC]" appended at the end; the keys are
    // then inserted after it.
    if (sec == lines.size()) {
        lines.push_back(u"[ODBC]");
        sec = lines.size() - 1;
        end = lines.size();
    }
    // Keys are matched without regard to case or spaces, and the first matching line in the
    // section is replaced. A missing key is inserted at the section's end, and `end` moves on so
    // the next key follows it. For example, "[ODBC]\r\nDBQ=old\r\n" for Excel becomes
    // "[ODBC]\r\nDBQ=file\r\nDefaultDir=dir\r\n".
    for (const auto& [key, value] : keys) {
        bool done = false;
        for (size_t i = sec + 1; i < end && !done; ++i) {
            size_t eq = lines[i].find(u'=');
            if (eq != std::u16string::npos && lower(trim(lines[i].substr(0, eq))) == lower(key)) {
                lines[i] = key + u"=" + value;
                done = true;
            }
        }
        if (!done) {
            lines.insert(lines.begin() + static_cast<long>(end), key + u"=" + value);
            ++end;
        }
    }
    std::u16string out;
    // Every line, the last included, ends with CR LF.
    for (const auto& l : lines) out += l + u"\r\n";
    return out;
}

// Access uses Jet only when no DSN is used; Access with a DSN, and every other kind, falls through
// to MSDASQL shown as "ODBC".
Provider providerFor(int k, bool dsn) {
    if (k == KMdb && !dsn) return {u"Microsoft.Jet.OLEDB.4.0", u"MSJ"};
    if (k == KSqlite) return {u"SQLite", u"SQLite"};
    if (k == KPg) return {u"PGSQL", u"PGSQL"};
    return {u"MSDASQL", u"ODBC"};
}

std::u16string connectionString(int k, const Provider& p, const std::u16string& path, const std::u16string& dsnPath) {
    // A DSN path takes precedence over everything else. Otherwise SQLite and the Jet provider name
    // the file as Data Source, and every other kind names a driver and the database path.
    if (!dsnPath.empty()) return u"Provider=" + p.name + u";FileDSN=" + dsnPath + u";DATABASE=" + path;
    if (k == KSqlite || p.shown == u"MSJ") return u"Provider=" + p.name + u";Data Source=" + path;
    return u"Provider=" + p.name + u";DRIVER={" + driverName(k) + u"};DATABASE=" + path;
}

// Optional parts are added only when they are non-empty. PostgreSQL uses host, port, database and
// user; every other request names an ODBC DSN and user.
std::u16string serverConnectionString(const OpenRequest& rq) {
    if (rq.kind == KPg) {
        std::u16string s = u"Provider=PGSQL;Host=" + rq.host;
        if (!rq.port.empty()) s += u";Port=" + rq.port;
        s += u";Database=" + rq.dbname;
        if (!rq.user.empty()) s += u";User=" + rq.user;
        return s;
    }
    std::u16string s = u"Provider=MSDASQL;DSN=" + rq.dsn;
    if (!rq.user.empty()) s += u";UID=" + rq.user;
    return s;
}

// ---- DBSet -------------------------------------------------------------------

bool applyDBSet(const std::u16string& t, DbSettings& s, std::u16string& msg) {
    // `p` is the read position, kept across the nine fields. For example, "1,0,C,L,1,500,;,|,~"
    // sets change on, odbc off, client, copy treatment 1, paste confirmation on, width 500, and
    // the symbols ';', '|' and '~'. `bad` puts the field number, 1 to 9, into the message as one
    // digit.
    size_t p = 0;
    auto bad = [&](int n) {
        msg = u"DBSet の設定が正しくない " + std::u16string(1, static_cast<char16_t>(u'0' + n));
        return false;
    };
    for (int n = 1; n <= 9; ++n) {
        while (p < t.size() && t[p] == u' ') ++p;
        std::u16string f;
        // Fields 1 to 8 must end with a comma. Stopping at a CR fails, and a missing field fails.
        // Text that runs out after field n is taken as field n, and the check then fails at the
        // following field, with field 9 failing as empty.
        if (n < 9) {
            size_t q = p;
            while (q < t.size() && t[q] != u',' && t[q] != u'\r') ++q;
            // The end of the text ends the last field read; it is missing
            // commas before the next one (or a CR) that fail.
            if (p >= t.size() || (q < t.size() && t[q] != u',')) {
                msg = u"DBSet コンマ(,) がない " + std::u16string(1, static_cast<char16_t>(u'0' + n));
                return false;
            }
            f = t.substr(p, q - p);
            // At the end of the text `p` stays at the size, which is what makes the next field
            // count as missing.
            p = q < t.size() ? q + 1 : q;
        } else {
            // The ninth field ends at a space, CR, LF or the end of the text; anything after it is
            // ignored.
            size_t q = p;
            while (q < t.size() && t[q] != u' ' && t[q] != u'\r' && t[q] != u'\n') ++q;
            f = t.substr(p, q - p);
        }
        switch (n) {
            case 1:
                if (f == u"1") s.change = true;
                else if (f == u"0") s.change = false;
                else return bad(n);
                break;
            case 2:
                if (f == u"0") s.odbc = false;
                else if (f == u"1") s.odbc = true;
                else return bad(n);
                break;
            case 3:
                if (f == u"C") s.client = true;
                else if (f == u"S") s.client = false;
                else return bad(n);
                break;
            case 4:
                if (f == u"0") s.copyTreat = 0;
                else if (f == u"L") s.copyTreat = 1;
                else if (f == u"CSV") s.copyTreat = 2;
                else return bad(n);
                break;
            case 5:
                if (f == u"0") s.confirmPaste = false;
                else if (f == u"1") s.confirmPaste = true;
                else return bad(n);
                break;
            case 6: {
                // One to six digits only, so the value cannot overflow before the 1–10000 range
                // check; "0" and "10001" both fail.
                if (f.empty() || f.size() > 6) return bad(n);
                long v = 0;
                for (char16_t c : f) {
                    if (c < u'0' || c > u'9') return bad(n);
                    v = v * 10 + (c - u'0');
                }
                if (v < 1 || v > 10000) return bad(n);
                s.colWidth = static_cast<int>(v);
                break;
            }
            case 7:
                if (f.empty()) return bad(n);
                // Only the first character counts. Each symbol is stored in both its plain and its
                // "I" member.
                s.andSym = s.andSymI = f[0];
                break;
            case 8:
                if (f.empty()) return bad(n);
                // The OR symbol is compared with the AND symbol just set by field 7, and the NOT
                // symbol with both, so the three must all differ.
                if (f[0] == s.andSym) {
                    msg = u"AND記号 と OR記号 が同じ";
                    return false;
                }
                s.orSym = s.orSymI = f[0];
                break;
            case 9:
                if (f.empty()) return bad(n);
                // A comma can only occur here, since a comma in fields 7 or 8 would end the field
                // and leave it empty.
                if (f[0] == u',') {
                    msg = u"区切り文字にコンマ(,)は使用できない";
                    return false;
                }
                if (f[0] == s.andSym) {
                    msg = u"AND記号 と NOT記号 が同じ";
                    return false;
                }
                if (f[0] == s.orSym) {
                    msg = u"OR記号 と NOT記号 が同じ";
                    return false;
                }
                s.notSym = s.notSymI = f[0];
                break;
        }
    }
    return true;
}

std::u16string settingsLine(const DbSettings& s, const std::u16string& prv) {
    // Indexed by copyTreat, which is clamped to 0–2 so that an out-of-range value still selects an
    // entry.
    static const char16_t* copy[] = {u"", u"改行", u"CSV"};
    std::u16string l = prv + u"  ";
    // An option that is off leaves an empty slot between the same separators, so the later items
    // keep their places.
    l += std::u16string(s.change ? u"変更" : u"") + u"  ";
    l += std::u16string(s.dsn ? u"DSN" : u"") + u"  ";
    l += std::u16string(s.client ? u"Client" : u"Server") + u"  ";
    l += std::u16string(copy[std::clamp(s.copyTreat, 0, 2)]) + u"  ";
    l += std::u16string(s.confirmPaste ? u"確認" : u"") + u"   ";
    l += std::u16string(1, s.andSym) + u"   " + std::u16string(1, s.orSym) + u"   " + std::u16string(1, s.notSym);
    return l;
}

// ---- types ---------------------------------------------------------------------

int typeCodeOfName(const std::u16string& decl) {
    // Only the text before the first "(" is matched, after trimming, so "varchar(40)" is matched
    // as "VARCHAR".
    std::u16string t = upper(decl);
    size_t b = t.find(u'(');
    if (b != std::u16string::npos) t = t.substr(0, b);
    while (!t.empty() && t.back() == u' ') t.pop_back();
    while (!t.empty() && t.front() == u' ') t.erase(0, 1);
    auto starts = [&](const char16_t* w) { return t.rfind(w, 0) == 0; };
    auto has = [&](const char16_t* w) { return t.find(w) != std::u16string::npos; };
    auto ends = [&](const std::u16string& w) {
        return t.size() >= w.size() && t.compare(t.size() - w.size(), w.size(), w) == 0;
    };
    // Rules are tried in order and the first match wins. This order is why "LONGBINARY" gives 205
    // before the BINARY suffix rule, "BIGINT" gives 20 before the INT rule, and "TIMESTAMP" or
    // "DATETIME" give 7.
    if (starts(u"BOOL") || t == u"BIT" || t == u"YESNO") return 11;
    if (t == u"MEMO" || t == u"LONGTEXT") return 203;
    // Any name containing CHAR gives 202, so "VARCHAR" and "NCHAR" both do.
    if (has(u"CHAR") || t == u"TEXT") return 202;
    if (t == u"BLOB" || t == u"LONGBINARY" || t == u"BYTEA") return 205;
    if (ends(u"BINARY")) return 204;
    if (starts(u"DATE") || starts(u"TIME")) return 7;
    if (t == u"TINYINT") return 16;
    if (t == u"SMALLINT") return 2;
    if (t == u"BIGINT") return 20;
    // INT anywhere in the name gives 3, so "INTEGER" and "MEDIUMINT" both match.
    if (has(u"INT") || t == u"LONG") return 3;
    if (t == u"REAL" || t == u"SINGLE") return 4;
    if (starts(u"DOUBLE") || starts(u"FLOAT") || t == u"NUMERIC") return 5;
    // A name that matches no rule gives 12, which typeName describes as Variant.
    return 12;
}

int typeSize(int code, const std::u16string& decl) {
    switch (code) {
        case 202:
        case 200:
        case 129:
        case 130: {
            // Digits must follow "(" directly. "VARCHAR(40)" gives 40, while "TEXT" or "CHAR( 40)"
            // give 255. The value is capped at 1000000, so a long run of digits cannot overflow.
            size_t b = decl.find(u'(');
            if (b != std::u16string::npos) {
                long v = 0;
                bool any = false;
                for (size_t i = b + 1; i < decl.size() && decl[i] >= u'0' && decl[i] <= u'9'; ++i) {
                    v = std::min(v * 10 + (decl[i] - u'0'), 1000000L);
                    any = true;
                }
                if (any) return static_cast<int>(v);
            }
            return 255;
        }
        case 16: return 1;
        case 2:
        case 11: return 2;
        case 3:
        case 4: return 4;
        case 5:
        case 7:
        case 20: return 8;
        // Codes with no fixed size listed here give 0.
        default: return 0;
    }
}

std::u16string typeName(int code) {
    switch (code) {
        case 0: return u"Empty型  値は指定されていない";
        case 2: return u"SHORT型 (SmallInt型) 2バイト符号付き整数";
        case 3: return u"LONG型 (Int型) 4バイトの符号付き整数";
        case 4: return u"SINGLE型 (Float(24)型) 単精度実数";
        case 5: return u"DOUBLE型 (Float型) 倍精度実数";
        case 6: return u"CURRENCY型 (Money型) 通貨型";
        case 7: return u"DATETIME型 (Datetime型) 日付";
        case 8: return u"BSTR型  Null終了の Unicode文字列";
        case 9: return u"IDispatch型  OLEオブジェクトの IDispatchインターフェイスへのポインタ";
        case 10: return u"Error型  32ビットエラーコード";
        case 11: return u"BIT型 (Bit型) 論理型";
        case 12: return u"Variant型";
        case 13: return u"IUnknown型  OLEオブジェクトの IUnknownインターフェイスへのポインタ";
        case 14: return u"Decimal型";
        case 16: return u"BYTE型 (TinyInt型) 1バイト符号付き整数";
        case 17: return u"UnsignedTinyInt型  1バイト符号なし整数";
        case 18: return u"UnsignedSmallInt型  2バイト符号なし整数";
        case 19: return u"UnsignedInt型  4バイト符号なし整数";
        case 20: return u"BigInt型  8バイトの符号付き整数";
        case 21: return u"UnsignedBigInt型  8バイト符号なし整数";
        case 72: return u"GUID型  固有のグローバル識別子";
        case 128: return u"Binary型  固定バイナリ";
        case 129: return u"Char(n)型  固定文字列";
        case 130: return u"Char(n)型  Null終了の Unicode固定文字列";
        case 131: return u"Numeric型";
        case 132: return u"UserDefined型  ユーザー定義の変数";
        case 133: return u"DBDate型 (yyyymmdd)";
        case 134: return u"DBTime型 (hhmmss)";
        case 135: return u"DBTimeStamp型 (yyyymmddhhmmss および 10億分の1)";
        case 200: return u"VarChar(n)型 (Text(n)型)  可変文字列";
        case 201: return u"LONGTEXT型 (Text型)  長文字列";
        case 202: return u"VarChar(n)型 (Text(n)型)  Null終了の Unicode可変文字列";
        case 203: return u"LONGTEXT型 (Text型)  Null終了の Unicode長文字列";
        case 204: return u"VarBinary(n)型  可変バイナリ";
        case 205: return u"LONGBINARY型 (Image型)  長可変バイナリ";
        // Unlisted codes are shown as their decimal number.
        default: {
            std::string n = std::to_string(code);
            return std::u16string(n.begin(), n.end());
        }
    }
}

bool isBinaryType(int c) { return c == 128 || c == 204 || c == 205; }
bool isLongText(int c) { return c == 201 || c == 203; }
// 16..21 spans the 1- to 8-byte signed and unsigned integers named in typeName, and 2..5 adds
// short, long, single and double.
bool isNumericType(int c) { return (c >= 2 && c <= 5) || (c >= 16 && c <= 21); }
bool isTextType(int c) { return c == 8 || c == 129 || c == 130 || (c >= 200 && c <= 203); }
bool isIntegerType(int c) { return c == 2 || c == 3 || (c >= 16 && c <= 21); }
bool isLogicalType(int c) { return c == 11; }

// ---- key text --------------------------------------------------------------------

KeyInfo keyText(const std::u16string& table, const std::vector<ConstraintCol>& cols) {
    KeyInfo k;
    std::vector<std::u16string> lines;
    for (const auto& c : cols) {
        // A constraint with no name is shown as "NoName".
        std::u16string name = c.name.empty() ? u"NoName" : c.name;
        // CHECK rows record their column and name but add no line and do not count toward the
        // ten-line limit; the last CHECK seen wins.
        if (c.type == u"CHECK") {
            k.ChckFld = c.column;
            k.ChckName = name;
            continue;
        }
        // After ten lines, later key rows are neither listed nor recorded, so PKyFld and FKyFld
        // come from the last such rows among the first ten lines.
        if (lines.size() >= 10) continue;
        if (c.type == u"PRIMARY KEY") {
            k.PKyFld = c.column;
            k.PKyName = name;
        } else if (c.type == u"FOREIGN KEY") {
            k.FKyFld = c.column;
            k.FKyName = name;
        }
        // The type is followed by two spaces and then " T=", so a primary key gives "PRIMARY KEY
        // T=t  F=id  K=pk".
        lines.push_back(c.type + u"  " + u" T=" + table + u"  F=" + c.column + u"  K=" + name);
    }
    // An empty list still yields a two-space text.
    if (lines.empty()) lines.push_back(u"  ");
    // Lines are joined with CR LF between them, with none after the last line.
    for (size_t i = 0; i < lines.size(); ++i) k.text += (i ? u"\r\n" : u"") + lines[i];
    return k;
}

}  // namespace miqor::db
