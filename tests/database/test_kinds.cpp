/*
 * Checks the tables keyed by a database kind number: the kind of a path, provider and connection
 * texts, DBSet option parsing, column type codes and sizes, key summaries and DSN file texts. Each
 * test compares a function's output for literal input with an exact expected value.
 */
#include <gtest/gtest.h>

#include "database/Kinds.h"
#include "engine/NumText.h"

using namespace miqor;
using namespace miqor::db;

// An extension counts only in all capitals, all small letters or one capital followed by small
// letters, so a.mDb and a.sQlite give 0.
TEST(Kinds, FromExtensionInTheThreeCaseForms) {
    struct Case {
        const char16_t* path;
        int kind;
    } cases[] = {
        {u"/d/a.MDB", 100}, {u"/d/a.Mdb", 100},    {u"/d/a.mdb", 100},     {u"/d/a.mDb", 0},   {u"/d/a.csv", 101},
        {u"/d/a.TXT", 1},   {u"/d/a.Xls", 102},    {u"/d/a.DB", 103},      {u"/d/a.dbf", 105}, {u"/d/a.DBF", 105},
        {u"/d/a.INI", 11},  {u"/d/a.sqlite", 107}, {u"/d/a.SQLITE3", 107}, {u"/d/a.Db3", 107}, {u"/d/a.sQlite", 0},
        {u"/d/a", 0},       {u"/d.x/a.csv", 101},  // the folder's dot does not count
        {u"/d/a.b.csv", 0},                        // behind the first dot: "b.csv"
    };
    for (const auto& c : cases) EXPECT_EQ(kindOfPath(c.path), c.kind) << u8(c.path);
    // For a .db path the leading bytes decide: the SQLite header, its NUL kept by the explicit
    // length 20, gives 107, and other content 103.
    std::string head("SQLite format 3\0rest", 20);
    EXPECT_EQ(kindOfPath(u"/d/a.db", head), 107);
    EXPECT_EQ(kindOfPath(u"/d/a.db", "Paradox..."), 103);
}

// The second argument of providerFor asks for the ODBC route; given a DSN path, connectionString
// puts a FileDSN entry before DATABASE.
TEST(Kinds, ConnectionStrings) {
    EXPECT_EQ(connectionString(101, providerFor(101, false), u"/d/data.CSV", u""),
              u"Provider=MSDASQL;DRIVER={Microsoft Text Driver (*.txt; *.csv)};DATABASE=/d/data.CSV");
    EXPECT_EQ(connectionString(100, providerFor(100, false), u"/d/a.mdb", u""),
              u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb");
    EXPECT_EQ(providerFor(100, true).shown, u"ODBC");
    EXPECT_EQ(connectionString(100, providerFor(100, true), u"/d/a.mdb", u"/d/Accss.DSN"),
              u"Provider=MSDASQL;FileDSN=/d/Accss.DSN;DATABASE=/d/a.mdb");
    EXPECT_EQ(connectionString(107, providerFor(107, false), u"/d/a.sqlite", u""),
              u"Provider=SQLite;Data Source=/d/a.sqlite");
    EXPECT_EQ(driverName(106), u"Microsoft FoxPro VFP Driver (*.dbf)");
    EXPECT_EQ(dsnFileName(106), u"FxPr.DSN");
    OpenRequest rq;
    rq.kind = 110;
    rq.host = u"/tmp/s";
    rq.port = u"5433";
    rq.dbname = u"db";
    rq.user = u"u";
    rq.password = u"secret";
    // The password is set on the request but must not appear in the built text.
    std::u16string s = serverConnectionString(rq);
    EXPECT_EQ(s, u"Provider=PGSQL;Host=/tmp/s;Port=5433;Database=db;User=u");
    EXPECT_EQ(s.find(u"secret"), std::u16string::npos);
}

// applyDBSet reads nine comma-separated fields and names the 1-based field at fault; a CR inside
// field 3 counts as a missing comma there. The last three are the AND, OR and NOT symbols, which
// must differ pairwise and may not be a comma; field 6 refuses 0 and 10001.
TEST(Kinds, DBSetAppliesFieldByFieldAndStopsAtTheFirstFault) {
    struct Case {
        const char16_t* text;
        const char16_t* msg;
    } cases[] = {
        {u"1,0,C,0,1,500,;,|,~", u""},
        {u"1,0,C,0,1,500,;,;,~", u"AND記号 と OR記号 が同じ"},
        {u"1,0,C,0,1,0,;,|,~", u"DBSet の設定が正しくない 6"},
        {u"1,0,C,0,1,10001,;,|,~", u"DBSet の設定が正しくない 6"},
        {u"1,0,C", u"DBSet コンマ(,) がない 4"},
        {u"1,0,C,0,1,500,;,|,,", u"区切り文字にコンマ(,)は使用できない"},
        {u"1,0,C,0,1,500,;,|,;", u"AND記号 と NOT記号 が同じ"},
        {u"1,0,C,0,1,500,;,|,|", u"OR記号 と NOT記号 が同じ"},
        {u"1,0,C,0,1,500,,|,~", u"DBSet の設定が正しくない 7"},
        {u"2,0,C,0,1,500,;,|,~", u"DBSet の設定が正しくない 1"},
        {u"1,0,X,0,1,500,;,|,~", u"DBSet の設定が正しくない 3"},
        {u"1,0,C\r,0,1,500,;,|,~", u"DBSet コンマ(,) がない 3"},
        {u"1,0,C,0,1,500,;,|,", u"DBSet の設定が正しくない 9"},
    };
    for (const auto& c : cases) {
        DbSettings s;
        std::u16string msg;
        bool ok = applyDBSet(c.text, s, msg);
        EXPECT_EQ(ok, msg.empty());
        EXPECT_EQ(msg, c.msg) << u8(c.text);
    }
    DbSettings s;
    std::u16string msg;
    EXPECT_TRUE(applyDBSet(u"1,0,C,0,1,500,;,|,~", s, msg));
    EXPECT_EQ(settingsLine(s, u"MSJ"), u"MSJ  変更    Client    確認   ;   |   ~");
    // The fields before the fault stay applied.
    EXPECT_FALSE(applyDBSet(u"0,1,S,CSV,0,800,;,;,~", s, msg));
    EXPECT_FALSE(s.change);
    EXPECT_FALSE(s.client);
    EXPECT_EQ(s.copyTreat, 2);
    EXPECT_EQ(s.colWidth, 800);
    // The symbols still read ; | ~ as after the earlier call, since the failing call stopped at
    // its own symbols.
    EXPECT_EQ(settingsLine(s, u"ODBC"), u"ODBC      Server  CSV     ;   |   ~");
}

// Names match in any letter case; typeSize takes a text's length from its brackets, VARCHAR(40)
// giving 40 and bare TEXT 255, and an empty or unknown name such as DECIMAL gives code 12 with
// size 0.
TEST(Kinds, TypeCodesFromDeclaredNames) {
    struct Case {
        const char16_t* decl;
        int code;
        int size;
    } cases[] = {
        {u"BOOLEAN", 11, 2},         {u"bit", 11, 2},           {u"YESNO", 11, 2},        {u"MEMO", 203, 0},
        {u"longtext", 203, 0},       {u"VARCHAR(40)", 202, 40}, {u"TEXT", 202, 255},      {u"nchar(3)", 202, 3},
        {u"TEXT(255)", 202, 255},    {u"BLOB", 205, 0},         {u"bytea", 205, 0},       {u"VARBINARY(10)", 204, 0},
        {u"DATETIME", 7, 8},         {u"timestamp", 7, 8},      {u"TINYINT", 16, 1},      {u"SMALLINT", 2, 2},
        {u"BIGINT", 20, 8},          {u"INTEGER", 3, 4},        {u"LONG", 3, 4},          {u"REAL", 4, 4},
        {u"DOUBLE PRECISION", 5, 8}, {u"FLOAT", 5, 8},          {u"NUMERIC(10,2)", 5, 8}, {u"", 12, 0},
        {u"DECIMAL", 12, 0},
    };
    for (const auto& c : cases) {
        int code = typeCodeOfName(c.decl);
        EXPECT_EQ(code, c.code) << u8(c.decl);
        EXPECT_EQ(typeSize(code, c.decl), c.size) << u8(c.decl);
    }
    // An unknown code comes back as its digits.
    EXPECT_EQ(typeName(3), u"LONG型 (Int型) 4バイトの符号付き整数");
    EXPECT_EQ(typeName(999), u"999");
}

// One line per primary or foreign key, joined by CR LF, with NoName for an empty name; a CHECK
// stays out of the text but its name is kept. With several primary keys PKyFld holds the last
// field.
TEST(Kinds, KeyText) {
    EXPECT_EQ(keyText(u"T", {}).text, u"  ");
    KeyInfo k = keyText(u"T", {{u"PRIMARY KEY", u"id", u"pk_t"}});
    EXPECT_EQ(k.text, u"PRIMARY KEY   T=T  F=id  K=pk_t");
    EXPECT_EQ(k.PKyName, u"pk_t");
    k = keyText(u"T", {{u"PRIMARY KEY", u"a", u""},
                       {u"PRIMARY KEY", u"b", u""},
                       {u"FOREIGN KEY", u"c", u"fk"},
                       {u"CHECK", u"", u"ck"}});
    EXPECT_EQ(k.text,
              u"PRIMARY KEY   T=T  F=a  K=NoName\r\nPRIMARY KEY   T=T  F=b  K=NoName\r\n"
              u"FOREIGN KEY   T=T  F=c  K=fk");
    EXPECT_EQ(k.PKyFld, u"b");
    EXPECT_EQ(k.FKyName, u"fk");
    EXPECT_EQ(k.ChckName, u"ck");
}

// Inside an [ODBC] section, matched in any letter case, DBQ and DefaultDir are replaced or added,
// other lines and sections are kept and endings become CR LF; KCsv points DBQ at the folder, and
// KDbase gets no DBQ.
TEST(Kinds, DsnFilesKeepTheirOtherLines) {
    struct Case {
        int kind;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {KCsv, u"", u"[ODBC]\r\nDefaultDir=/d\r\nDBQ=/d\r\n"},
        {KXls, u"[ODBC]\nDRIVER=x\ndbq=old\n[Other]\nDBQ=keep\n",
         u"[ODBC]\r\nDRIVER=x\r\nDBQ=/d/b.xls\r\nDefaultDir=/d\r\n[Other]\r\nDBQ=keep\r\n"},
        {KDbase, u"[odbc]\r\nDefaultDir=/old\r\n", u"[odbc]\r\nDefaultDir=/d\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(dsnFileText(c.before, c.kind, u"/d", u"/d/b.xls")), u8(c.after)) << c.kind;
}
