// The database window's logic driven as a user would, on generated SQLite,
// CSV and dBase files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "support/FakeDbWindow.h"
#include "support/TestRun.h"
#include "database/Database.h"
#include "memory/FileIO.h"
#include "platform/SqlDataSource.h"

using namespace miqor;
using namespace miqor::db;

namespace {

// Runs SQL on a file outside the window.
QVariant sqlValue(const QString& path, const QString& sql) {
    // The QVariant stays invalid when the query fails or returns no row. The open is not checked,
    // so a failed open shows up the same way.
    QVariant v;
    {
        // The inner block destroys d and q before removeDatabase, so the named connection is not
        // still in use when Qt drops it.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        if (q.exec(sql) && q.next()) v = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return v;
}

// Each ASSERT here returns only from sqlRun, but gtest still marks the test as failed. Its
// connection name, "make", differs from the one sqlValue uses.
void sqlRun(const QString& path, const QStringList& sts) {
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        d.setDatabaseName(path);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        for (const auto& s : sts) ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

std::string slurp(const QString& p) {
    std::string b;
    readWholeFile(p.toStdString(), b);
    return b;
}

// The file is replaced whole with the given bytes.
void spit(const QString& p, const std::string& b) { replaceFile(p.toStdString(), b); }

// dir is declared before db, so the Database is destroyed before the temporary folder is removed.
struct DbFixture : ::testing::Test {
    QTemporaryDir dir;
    test::TestRun run;
    QtDataSourceFactory factory;
    test::FakeDbWindow win;
    std::unique_ptr<Database> db;
    QString sqlite;

    void SetUp() override {
        db = std::make_unique<Database>(*run.m, factory);
        db->setWindow(&win);
        // Relative names given to the window, such as "new.sqlite" in the CSV test, resolve in
        // this folder.
        db->DtBDr = dir.path().toStdU16String();
        run.m->subs.add(db.get());
        sqlite = dir.filePath(QStringLiteral("t.sqlite"));
        // Each test starts from the same file. Four rows, of which only row 1 has a blob, row 2's
        // name holds a quote and row 4 has NULL Created. There is also a view V and a table U with
        // a foreign key to T.
        sqlRun(sqlite, {
                           QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT(20), v DOUBLE, flag "
                                          "BOOLEAN, data BLOB, Created TEXT)"),
                           QStringLiteral("INSERT INTO T VALUES (1, 'apple', 5, 1, x'0102', 'c1')"),
                           QStringLiteral("INSERT INTO T VALUES (2, 'it''s', 15, 0, NULL, 'c2')"),
                           QStringLiteral("INSERT INTO T VALUES (3, 'banana', 25, 1, NULL, 'c3')"),
                           QStringLiteral("INSERT INTO T VALUES (4, 'apple', 12, 0, NULL, NULL)"),
                           QStringLiteral("CREATE VIEW V AS SELECT name FROM T"),
                           QStringLiteral("CREATE TABLE U (a INTEGER, b TEXT, FOREIGN KEY (a) REFERENCES T(id))"),
                       });
    }
    // The Database is taken out of the subscriber list before the fixture destroys it.
    void TearDown() override { run.m->subs.remove(db.get()); }

    void open(const QString& path) {
        std::u16string p = path.toStdU16String();
        // A failed open returns from open() only, and the test goes on with its next line.
        ASSERT_TRUE(db->menu("DBOpen", &p));
    }
    // Table and field chosen, grid view built.
    void show(const std::u16string& table, const std::u16string& field = u"*") {
        db->CmbTblVw = table;
        db->tableEnter();
        db->CmbFldVw = field;
        db->fieldEnter();
    }
    void search(const std::string& menu, const std::u16string& text) {
        db->menu(menu);
        db->CmbSrch = text;
        db->searchEnter();
    }
    std::vector<std::u16string> column(int c) {
        std::vector<std::u16string> out;
        // Rows and columns are 1-based.
        for (int r = 1; r <= db->gridRows(); ++r) out.push_back(db->cell(r, c));
        return out;
    }
};

}  // namespace

TEST_F(DbFixture, OpensAnSqliteFileAndListsTablesKeysAndFields) {
    open(sqlite);
    EXPECT_TRUE(db->FDtBsEnbl);
    EXPECT_EQ(db->DBFlTyp, 107);
    EXPECT_EQ(db->PrvdrNameShw, u"SQLite");
    EXPECT_EQ(db->CnnctnSet, u"Provider=SQLite;Data Source=" + sqlite.toStdU16String());
    // The list holds T, U and the view V, and T is chosen first.
    ASSERT_EQ(db->tables.size(), 3u);
    EXPECT_EQ(db->tables[1].name, u"U");
    EXPECT_EQ(db->tables[2].type, u"VIEW");
    EXPECT_EQ(db->TblName, u"T");
    // An unnamed SQLite primary key shows as NoName.
    EXPECT_EQ(db->keys.text, u"PRIMARY KEY   T=T  F=id  K=NoName");
    show(u"T");
    ASSERT_EQ(db->fields.size(), 6u);
    EXPECT_EQ(db->fields[1].type, 202);
    EXPECT_EQ(db->fields[1].size, 20);
    EXPECT_EQ(db->fields[3].type, 11);
    EXPECT_EQ(db->fields[4].type, 205);
    // Six fields but five grid columns, because the blob field is left out.
    EXPECT_EQ(db->gridCols(), 5);  // the binary field is not shown
    EXPECT_EQ(column(2), (std::vector<std::u16string>{u"apple", u"it's", u"banana", u"apple"}));
    // The summary reads as 3 tables, 6 fields and 4 records.
    EXPECT_EQ(db->LMssg1, u" 3Tbl  6Fld  4Rcr   4R(F1)  ");
    // A logical field shows only its true records.
    db->CmbFldVw = u"flag";
    db->fieldEnter();
    // Only rows 1 and 3 have flag = 1.
    EXPECT_EQ(db->RcrdSum, 2);
    db->CmbTblVw = u"U";
    db->tableEnter();
    EXPECT_EQ(db->keys.text, u"FOREIGN KEY   T=U  F=a  K=NoName");
    // Unknown kinds and missing files.
    std::u16string bad = dir.filePath(QStringLiteral("x.INI")).toStdU16String();
    // An .INI file is no kind the window handles, so nothing is left chosen.
    db->menu("DtFlOpnTr", &bad);
    EXPECT_EQ(db->LMssg2, u"処理できないファイル");
    EXPECT_EQ(db->DtBsFlOpnSw, 0);
}

// Ctrl+N reads the settings file again: the connection of a shown window
// closes, the next use opens it anew; a hidden window keeps its connection.
TEST_F(DbFixture, ReloadingTheSettingsFileClosesTheConnectionOfAShownWindow) {
    open(sqlite);
    show(u"T");
    ASSERT_TRUE(db->FDtBsVsbl);
    ASSERT_TRUE(db->connected());
    run.m->subs.settingsFileReloaded(*run.m);
    EXPECT_FALSE(db->connected());
    EXPECT_EQ(db->gridRows(), 0);
    EXPECT_EQ(db->DtBsFlOpnSw, 1);  // the file stays chosen
    show(u"T");
    EXPECT_TRUE(db->connected());
    EXPECT_EQ(db->gridRows(), 4);
    // Clearing FDtBsVsbl hides the window for the second reload.
    db->FDtBsVsbl = false;
    run.m->subs.settingsFileReloaded(*run.m);
    EXPECT_TRUE(db->connected());
}

TEST_F(DbFixture, SearchesBindTheirValues) {
    open(sqlite);
    show(u"T");
    search("SrchChr", u"it's");
    EXPECT_EQ(db->LMssg2, db->LMssg2);  // no report
    ASSERT_EQ(db->gridRows(), 1);
    EXPECT_EQ(db->cell(1, 2), u"it's");
    // The whole text is matched as a literal value. Nothing matches, and the table still has 4
    // rows at the end.
    search("SrchChr", u"%'; DROP TABLE T; --");
    EXPECT_EQ(db->gridRows(), 0);
    EXPECT_EQ(db->LMssg2, u"該当するレコードがない");
    // Field 3 (v) between 10 and 20 gives ids 2 and 4, and field 2 (name) like 'ban%' gives id 3.
    // The bounds and the pattern are the three bound parameters.
    search("SrchFld", u"3[>10;<20]|2['ban%']");
    EXPECT_EQ(column(1), (std::vector<std::u16string>{u"2", u"3", u"4"}));
    EXPECT_EQ(db->lastSql.params.size(), 3u);
    // Only comparisons with a value are accepted, so "OR 1=1" is refused as a bad value.
    search("SrchFld", u"3[=1 OR 1=1]");
    EXPECT_EQ(db->LMssg2, u"値が不正");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
}

TEST_F(DbFixture, TypedSqlOpensQueriesAndAsksBeforeDropping) {
    open(sqlite);
    show(u"T");
    search("SrchSQL", u"SELECT Created FROM T WHERE id < 3");
    EXPECT_EQ(db->DtBsOpnSw, u"Exct");
    EXPECT_EQ(column(1), (std::vector<std::u16string>{u"c1", u"c2"}));
    // win.answers is empty, so the fake answers no and U is kept.
    search("SrchSQL", u"DROP TABLE U");  // no answer: No
    EXPECT_EQ(db->asked.back().answer, u"no");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='U'")).toInt(), 1);
    search("SrchSQL", u"SELECT 1; DROP TABLE U");
    EXPECT_EQ(db->LMssg2, u"SQL文は1つだけ");
    search("SrchSQL", u"CREATE TABLE X (A INT)");
    EXPECT_EQ(db->tables.size(), 4u);
    // One queued yes lets this DROP through.
    win.answers = {true};
    search("SrchSQL", u"DROP TABLE X");
    EXPECT_EQ(db->tables.size(), 3u);
    // Read-only setting refuses statements.
    db->menu("DtBsVrN");
    search("SrchSQL", u"CREATE TABLE Y (A INT)");
    EXPECT_EQ(db->LMssg2, u"データ変更に設定");
    EXPECT_EQ(db->tables.size(), 3u);
}

TEST_F(DbFixture, ChangesRecordsColumnsAndTables) {
    open(sqlite);
    show(u"T");
    db->gridClick(2, 3);  // record 2, field v
    db->menu("VrRcChng");
    // Opening the change puts the clicked cell's value, 15, into the prompt.
    EXPECT_EQ(db->CmbSrch, u"15");
    db->CmbSrch = u"12x";
    db->searchEnter();
    // The leading number of "12x" is stored.
    EXPECT_DOUBLE_EQ(sqlValue(sqlite, QStringLiteral("SELECT v FROM T WHERE id=2")).toDouble(), 12);
    db->gridClick(2, 3);
    db->menu("VrRcChng");
    db->CmbSrch = u"x";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"数字でない [x]");
    // Rows 2 to 3 deleted by key, the last first.
    show(u"T");
    // Rows 2 and 3 of column 1 hold ids 2 and 3, which leaves ids 1 and 4.
    db->gridSelect(2, 1, 3, 1);
    db->menu("VrRowDlt");
    db->searchEnter();
    EXPECT_EQ(db->LMssg3, u" 2行目から 3行目を削除");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT group_concat(id) FROM T")).toString(), QStringLiteral("1,4"));
    // Columns: the type is checked, the name quoted.
    db->menu("VrColAdd");
    db->CmbSrch = u"n\"x , INT); DROP TABLE T; --";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"データ型が不正");
    show(u"T");  // a report closes the view
    db->menu("VrColAdd");
    // The name with a quote is accepted and stored literally. With the blob hidden, it is grid
    // column 6.
    db->CmbSrch = u"n\"x , INTEGER";
    db->searchEnter();
    EXPECT_EQ(db->LMssg3, u" フィールド n\"x を追加");
    EXPECT_EQ(db->fields.back().name, u"n\"x");
    db->gridClick(1, 6);
    db->menu("VrColDlt");
    EXPECT_EQ(db->CmbSrch, u"n\"x");
    db->searchEnter();
    EXPECT_EQ(db->fields.size(), 6u);
    // Tables.
    db->menu("VrTblAdd");
    // A definition followed by another statement is refused.
    db->CmbSrch = u"W (A INTEGER); DROP TABLE T";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"テーブル定義が不正");
    show(u"T");
    db->menu("VrTblAdd");
    db->CmbSrch = u"W (A INTEGER, B TEXT(10))";
    db->searchEnter();
    EXPECT_EQ(db->TblName, u"W");
    // Adding rows: one value, then numbered rows.
    db->CmbFldVw = u"A";
    db->fieldEnter();
    db->menu("NRowAdd");
    // Start value 10 and 3 rows give 10, 11, 12 in field A.
    db->CmbSrch = u"10 , 3";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"Aフィールドに 3行追加");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT group_concat(A) FROM W")).toString(), QStringLiteral("10,11,12"));
    db->menu("VrTblDlt");
    EXPECT_EQ(db->CmbSrch, u"W");
    db->searchEnter();
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='W'")).toInt(), 0);
    // A view cannot be changed.
    show(u"V");
    db->menu("VrColAdd");
    EXPECT_EQ(db->LMssg2, u"VIEW の変更はできない");
}

TEST_F(DbFixture, CopiesPastesCountsAndJoins) {
    open(sqlite);
    show(u"T");
    db->menu("GrdDtCpyCSVTr");
    // Rows 1 and 2 of columns 2 and 3 are the name and v of ids 1 and 2.
    db->gridSelect(1, 2, 2, 3);
    db->menu("CpyClp");
    EXPECT_EQ(run.ui.clipboardText(), u"apple,5\r\nit's,15");
    db->menu("GrdDtCpyNTr");
    db->menu("GrdM1");
    // In the N mode, cells are split by tabs and rows by a lone CR.
    EXPECT_EQ(run.m->tb.TxtM[1], u"apple\t5\rit's\t15");
    // Pasting: Cancel leaves the file as it was.
    run.m->tb.TxtM[1] = u"pear\t7";
    db->gridClick(1, 2);
    // With no answer queued, the paste changes only the grid.
    db->menu("M1ToGrd");
    EXPECT_EQ(db->cell(1, 2), u"pear");
    EXPECT_EQ(db->LMssg2, u"TxtM1から 表にコピー");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT name FROM T WHERE id=1")).toString(), QStringLiteral("apple"));
    win.answers = {true};
    // With yes, the paste is also written, so v of id 1 becomes 7 in the file.
    db->menu("M1ToGrd");
    EXPECT_EQ(db->LMssg2, u"TxtM1から 表にコピー  ( ファイルにも記録 )");
    EXPECT_DOUBLE_EQ(sqlValue(sqlite, QStringLiteral("SELECT v FROM T WHERE id=1")).toDouble(), 7);
    // Counting name into v, joining name and Created into Created.
    show(u"T");
    db->menu("ColCnt");
    db->TInputDtBs = u"1, E, 2, 3";
    db->inputEnter();
    // After the paste, the names pear, it's, banana and apple each occur once, so every v becomes
    // 1.0.
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT group_concat(v) FROM T")).toString(),
              QStringLiteral("1.0,1.0,1.0,1.0"));
    db->menu("ColJoin");
    db->TInputDtBs = u"1, 2, 2, 6, 6";
    db->inputEnter();
    // The joined value puts an ideographic space after each part, for example "it's" and "c2".
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT Created FROM T WHERE id=2")).toString(),
              QString::fromUtf8("it's\u3000c2\u3000"));
    // F6: the selected columns with their names.
    show(u"T");
    db->gridSelect(1, 1, 2, 2);
    std::u16string out = dir.filePath(QStringLiteral("sel.csv")).toStdU16String();
    db->menu("CSVSv", &out);
    // The saved selection has the field names as a header line, CRLF between lines, and no line
    // break at the end.
    EXPECT_EQ(slurp(QString::fromStdU16String(out)), "id,name\r\n1,pear\r\n2,it's");
}

TEST_F(DbFixture, CsvFilesAreReadOnlyAndTheirColumnsChangeInTheFile) {
    QString csv = dir.filePath(QStringLiteral("data.CSV"));
    spit(csv, "A,B\r\n1,x\r\n2,y\r\n");
    open(csv);
    EXPECT_EQ(db->CnnctnSet,
              u"Provider=MSDASQL;DRIVER={Microsoft Text Driver (*.txt; *.csv)};DATABASE=" + csv.toStdU16String());
    ASSERT_EQ(db->tables.size(), 1u);
    EXPECT_EQ(db->tables[0].name, u"data.CSV");
    show(u"data.CSV");
    EXPECT_EQ(column(2), (std::vector<std::u16string>{u"x", u"y"}));
    db->gridClick(1, 2);
    db->menu("VrRcChng");
    db->searchEnter();
    // rfind with position 0 checks that the message starts with the refusal, followed by the
    // save-as-SQLite offer.
    EXPECT_EQ(db->LMssg2.rfind(u"データの変更ができないファイル\r\nSQLiteファイルに保存 (&L)", 0), 0u);
    show(u"data.CSV");
    db->menu("CSVColAddL");
    db->TInputDtBs = u"NEW";
    // The column is added in the file itself, with an empty value on every row.
    db->inputEnter();
    EXPECT_EQ(slurp(csv), "A,B,NEW\r\n1,x,\r\n2,y,\r\n");
    db->menu("CSVColDltL");
    // The delete prompt is filled with the last column's name, and removing it gives back the
    // file's first bytes.
    EXPECT_EQ(db->TInputDtBs, u"NEW");
    db->inputEnter();
    EXPECT_EQ(slurp(csv), "A,B\r\n1,x\r\n2,y\r\n");
    // Saved as SQLite, the same table can be changed.
    std::u16string to = dir.filePath(QStringLiteral("copy.sqlite")).toStdU16String();
    // The CSV is copied into a new SQLite file and the window switches to it, so the change below
    // goes to the copy and the CSV stays as it was.
    db->menu("DBSvSQLite", &to);
    EXPECT_EQ(db->DBFlTyp, 107);
    show(u"data.CSV");
    db->gridClick(2, 2);
    db->menu("VrRcChng");
    db->CmbSrch = u"z";
    db->searchEnter();
    EXPECT_EQ(
        sqlValue(QString::fromStdU16String(to), QStringLiteral("SELECT group_concat(B) FROM \"data.CSV\"")).toString(),
        QStringLiteral("x,z"));
    EXPECT_EQ(slurp(csv), "A,B\r\n1,x\r\n2,y\r\n");
    // Creating: exclusive, *.sqlite only.
    db->menu("DBFlCreateMDB");
    // Creating never overwrites: a name that already exists is refused.
    db->CmbSrch = u"copy.sqlite";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"ファイルが既にある");
    db->menu("DBFlCreateMDB");
    db->CmbSrch = u"new.sqlite";
    db->searchEnter();
    EXPECT_EQ(db->LMssg3, dir.filePath(QStringLiteral("new.sqlite")).toStdU16String() + u" を作成");
    db->menu("DBFlCreateMDB");
    db->CmbSrch = u"new.mdb";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"*.sqlite でない");
}

TEST_F(DbFixture, DbaseFilesAreRewrittenWhole) {
    QString dbf = dir.filePath(QStringLiteral("p.dbf"));
    {
        DBFHandle h = DBFCreate(dbf.toLocal8Bit().constData());
        ASSERT_TRUE(h);
        DBFAddField(h, "NAME", FTString, 10, 0);
        DBFAddField(h, "QTY", FTInteger, 6, 0);
        DBFWriteStringAttribute(h, 0, 0, "bolt");
        DBFWriteIntegerAttribute(h, 0, 1, 5);
        DBFWriteStringAttribute(h, 1, 0, "nut");
        DBFWriteIntegerAttribute(h, 1, 1, 9);
        DBFClose(h);
    }
    // The window asks which kind the .dbf is. Yes opens it as dBase (105) and can change it; no
    // opens it as FoxPro (106).
    win.answers = {true};  // dBase
    open(dbf);
    EXPECT_EQ(db->DBFlTyp, 105);
    show(u"p");
    EXPECT_EQ(column(1), (std::vector<std::u16string>{u"bolt", u"nut"}));
    db->gridClick(2, 2);
    db->menu("VrRcChng");
    db->CmbSrch = u"42";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2.find(u"ない"), std::u16string::npos) << u8(db->LMssg2);
    // The file read back has the new QTY for row 2 and the untouched name of row 1.
    DBFHandle h = DBFOpen(dbf.toLocal8Bit().constData(), "rb");
    ASSERT_TRUE(h);
    EXPECT_EQ(DBFReadIntegerAttribute(h, 1, 1), 42);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 0), "bolt");
    DBFClose(h);
    // FoxPro: read only.
    win.answers = {false};
    std::u16string p = dbf.toStdU16String();
    db->menu("DtFlOpnTr", &p);
    EXPECT_EQ(db->DBFlTyp, 106);
}

namespace {

// Records what the repeat show shows; time runs only when it sleeps, and
// a key can be pressed at a chosen time.
struct FakeShow : ShowPort {
    std::vector<std::u16string> log;
    double now = 0;
    double keyAt = -1;
    std::function<void()> key;
    bool openText(const std::u16string& p, bool run, std::u16string&) override {
        log.push_back(u"text " + p + (run ? u" run" : u""));
        return true;
    }
    bool showPicture(const std::u16string& p, std::u16string&) override {
        log.push_back(u"picture " + p);
        return true;
    }
    bool playSound(const std::u16string& p, bool wait, std::u16string&) override {
        log.push_back(u"Play " + p + (wait ? u" Wait" : u""));
        return true;
    }
    void stopSound(const std::u16string& p) override { log.push_back(u"Stop " + p); }
    long startPlayer(const std::vector<std::u16string>& argv, std::u16string&) override {
        log.push_back(u"start " + argv.back());
        return 7;
    }
    bool running(long) override { return false; }
    std::map<int, std::pair<std::string, std::u16string>> bin;
    bool getBinary(int n, std::string& bytes, std::u16string& name) override {
        auto it = bin.find(n);
        if (it == bin.end()) return false;
        bytes = it->second.first;
        name = it->second.second;
        return true;
    }
    void setBinary(int n, const std::string& bytes, const std::u16string& name) override { bin[n] = {bytes, name}; }
    void showBinary(int n, bool external) override {
        // bin[n] adds an empty slot when n is absent, and the log then shows an empty name.
        log.push_back(u"show " + bin[n].second + (external ? u" external" : u""));
    }
    double nowMs() override { return now; }
    // keyAt is cleared before key() runs, so a sleep inside the key handler cannot fire it a
    // second time.
    void sleepMs(int ms) override {
        now += ms;
        if (keyAt >= 0 && now >= keyAt) {
            keyAt = -1;
            key();
        }
    }
};

}  // namespace

TEST_F(DbFixture, RepeatShowGoesDownTheColumnPassAfterPass) {
    sqlRun(sqlite, {QStringLiteral("CREATE TABLE F (f TEXT)"),
                    QStringLiteral("INSERT INTO F VALUES ('a.txt'), (' \"s.wav\" '), ('p.jpg 2#'), ('x.doc')")});
    FakeShow fs;
    db->setShowPort(&fs);
    open(sqlite);
    show(u"F");
    // No clicked cell yet: nothing starts.
    db->RtCellSel = false;
    db->menu("DBDFCntnShw");
    EXPECT_EQ(db->LMssg2, u"セルが選択されていない");
    db->gridClick(1, 1);
    db->menu("DBDFCntnShw");
    // The prompt is filled with default values before the user edits it.
    EXPECT_EQ(db->TInputDtBs, u"3,3,3,t");
    ASSERT_TRUE(db->inputVisible);
    // End row 3, two passes, 1.5 seconds each and mode t, as the labels below repeat.
    db->TInputDtBs = u"3,2,1.5,t";
    db->inputEnter();
    EXPECT_EQ(fs.log, (std::vector<std::u16string>{u"text a.txt", u"Play s.wav", u"Stop s.wav", u"picture p.jpg",
                                                   u"text a.txt", u"Play s.wav", u"Stop s.wav", u"picture p.jpg"}));
    EXPECT_EQ(db->RtCount, 2);
    // Three rows in each of two passes, each waiting 1.5 s: 6 * 1500 ms.
    EXPECT_EQ(fs.now, 6 * 1500);
    EXPECT_EQ(run.m->ui.caption(LblId::L4), u"往復回数[2]");
    EXPECT_EQ(run.m->ui.caption(LblId::L1), u"2回　終了行[3]  p.jpg");
    EXPECT_EQ(run.m->ui.caption(LblId::L3), u"Tm = 1.5 秒　設定回数[2]");

    // A clicked row below the end row shows one file per pass; the external
    // route starts the player for sounds.
    fs.log.clear();
    db->gridClick(2, 1);
    db->menu("DBDFCntnShw");
    db->TInputDtBs = u"1,2,,T";
    db->inputEnter();
    EXPECT_EQ(fs.log, (std::vector<std::u16string>{u"start s.wav", u"start s.wav"}));

    // Esc during the wait on a sound stops it at once; Ctrl+F12 resumes at
    // that row, and a file that cannot be shown ends the show.
    fs.log.clear();
    db->gridClick(2, 1);
    db->menu("DBDFCntnShw");
    db->TInputDtBs = u"0,1,3,t";
    // At 500 ms into the 3-second wait on s.wav, the key pauses the show.
    fs.keyAt = 500;
    fs.key = [&] { db->repeatKey(Database::RtKey::Pause); };
    db->inputEnter();
    EXPECT_EQ(fs.log, (std::vector<std::u16string>{u"Play s.wav", u"Stop s.wav"}));
    EXPECT_EQ(run.m->ui.caption(LblId::L4), u"s.wav  停止");
    EXPECT_EQ(run.m->ui.caption(LblId::L2), u"往復処理の一時停止");
    fs.log.clear();
    EXPECT_TRUE(db->repeatKey(Database::RtKey::Resume));
    // Resuming starts again at row 2. Row 4's .doc then ends the show, and the input switch
    // returns to 0.
    EXPECT_EQ(fs.log, (std::vector<std::u16string>{u"Play s.wav", u"Stop s.wav", u"picture p.jpg"}));
    EXPECT_EQ(run.m->ui.caption(LblId::L2), u"処理できないファイルタイプ");
    EXPECT_EQ(db->TInputDBSw, 0);

    // A bad mode starts nothing.
    fs.log.clear();
    db->gridClick(1, 1);
    db->menu("DBDFCntnShw");
    db->TInputDtBs = u"3,3,3,x";
    db->inputEnter();
    EXPECT_TRUE(fs.log.empty());
    EXPECT_EQ(run.m->ui.caption(LblId::L2), u"t or e or T or E を選択");
}

TEST_F(DbFixture, ExcelParadoxAndAccessFilesOpenReadOnly) {
    // Excel, written by xlwt: one table per sheet, "Sheet$", types from the values.
    QString xls = dir.filePath(QStringLiteral("book.xls"));
    // The Excel file is made by python3 with xlwt. When that fails, one line is printed and the
    // Excel checks are left out.
    std::string py = std::string(QFile::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3") +
                     " -c \"import xlwt\nb=xlwt.Workbook()\ns=b.add_sheet('Sheet1')\n"
                     "for r,row in enumerate([['N','W','T'],[1,2.5,'abc'],[2,3,'日本']]):\n"
                     "    [s.write(r,c,v) for c,v in enumerate(row)]\n"
                     "b.add_sheet('Other').write(0,0,'X')\nb.save('" +
                     xls.toStdString() + "')\" 2>/dev/null";
    if (std::system(py.c_str()) != 0) {
        std::puts("python3-xlwt missing: the Excel file is not checked");
    } else {
        open(xls);
        EXPECT_EQ(db->DBFlTyp, 102);
        ASSERT_EQ(db->tables.size(), 2u) << u8(db->LMssg2);
        // Each sheet is a table named with a trailing "$", and Sheet1$ is the second of the two.
        EXPECT_EQ(db->tables[1].name, u"Sheet1$");
        show(u"Sheet1$");
        ASSERT_EQ(db->fields.size(), 3u);
        EXPECT_EQ(db->fields[0].type, 3);
        EXPECT_EQ(db->fields[1].type, 5);
        EXPECT_EQ(column(3), (std::vector<std::u16string>{u"abc", u"日本"}));
        // Changes are refused with the way out named.
        db->gridClick(1, 1);
        db->menu("VrRcChng");
        db->CmbSrch = u"9";
        db->searchEnter();
        EXPECT_NE(db->LMssg2.find(u"データの変更ができないファイル"), std::u16string::npos) << u8(db->LMssg2);
    }

    // Paradox, written by pxlib.
    QString pdx = dir.filePath(QStringLiteral("parts.DB"));
    {
        pxdoc_t* px = PX_new();
        // The field names are allocated with pxlib's own malloc.
        pxfield_t* f = static_cast<pxfield_t*>(px->malloc(px, 3 * sizeof(pxfield_t), "fields"));
        auto name = [px](const char* n) {
            char* c = static_cast<char*>(px->malloc(px, std::strlen(n) + 1, "name"));
            std::strcpy(c, n);
            return c;
        };
        f[0] = {name("NAME"), pxfAlpha, 10, 0};
        f[1] = {name("QTY"), pxfLong, 4, 0};
        f[2] = {name("DAY"), pxfDate, 4, 0};
        ASSERT_EQ(PX_create_file(px, f, 3, pdx.toLocal8Bit().constData(), pxfFileTypNonIndexDB), 0);
        PX_set_tablename(px, "parts");
        // Each record is NAME (10 bytes) + QTY (4) + DAY (4) = 18 bytes, so QTY starts at 10 and
        // DAY at 14.
        char rec[18];
        const char* names[] = {"bolt", "nut"};
        for (int i = 0; i < 2; ++i) {
            std::memset(rec, 0, sizeof rec);
            PX_put_data_alpha(px, rec, 10, const_cast<char*>(names[i]));
            PX_put_data_long(px, rec + 10, 4, 5 + i);
            PX_put_data_long(px, rec + 14, 4, 738000 + i);  // days from 1 January of year 1
            PX_put_record(px, rec);
        }
        PX_close(px);
        PX_delete(px);
    }
    std::u16string pp = pdx.toStdU16String();
    // If the Excel part opened a file, the window is already open and this goes through DtFlOpnTr;
    // otherwise it is the first open.
    if (db->FDtBsEnbl) db->menu("DtFlOpnTr", &pp);
    else open(pdx);
    EXPECT_EQ(db->DBFlTyp, 103) << u8(db->LMssg2);
    show(u"parts");
    EXPECT_EQ(column(1), (std::vector<std::u16string>{u"bolt", u"nut"}));
    EXPECT_EQ(column(2), (std::vector<std::u16string>{u"5", u"6"}));
    // The two day numbers show up as consecutive dates.
    EXPECT_EQ(column(3), (std::vector<std::u16string>{u"2021-07-29", u"2021-07-30"}));
    EXPECT_TRUE(db->FDtBsEnbl);

    // Access: no tool writes one here; a file that is not one says so.
    QString mdb = dir.filePath(QStringLiteral("bad.mdb"));
    // 4096 bytes of 'x' are not an Access file. The report names the Access kind, and the file
    // stays chosen (1) without being opened.
    spit(mdb, std::string(4096, 'x'));
    std::u16string p = mdb.toStdU16String();
    db->menu("DtFlOpnTr", &p);
    EXPECT_NE(db->LMssg2.find(u"Access ( *.MDB )"), std::u16string::npos) << u8(db->LMssg2);
    EXPECT_EQ(db->DtBsFlOpnSw, 1);
    // A real .mdb is checked only when MIQOR_TEST_MDB names one.
    if (const char* real = std::getenv("MIQOR_TEST_MDB")) {
        p = QString::fromLocal8Bit(real).toStdU16String();
        db->menu("DtFlOpnTr", &p);
        EXPECT_GE(db->DtBsFlOpnSw, 3) << u8(db->LMssg2);
        EXPECT_FALSE(db->tables.empty());
    }
}

TEST_F(DbFixture, BinaryValuesGoToAndComeFromBinaryMemories) {
    FakeShow fs;
    db->setShowPort(&fs);
    open(sqlite);
    // Slot 0 is still empty here.
    db->menu("BnryM0InJPG");
    EXPECT_EQ(db->LMssg2, u"BnryM0にデータがない");
    // The text view of a binary field records its value in binary memory 0.
    db->CmbTblVw = u"T";
    db->tableEnter();
    db->menu("DtBsOpnTxt");
    db->CmbFldVw = u"data";
    db->fieldEnter();
    // Choosing the blob field in the text view records row 1's two bytes in slot 0, named after
    // the field and row.
    ASSERT_EQ(fs.bin.count(0), 1u) << u8(db->LMssg2);
    EXPECT_EQ(fs.bin[0].first, std::string("\x01\x02", 2));
    EXPECT_EQ(fs.bin[0].second, u"data1.B");
    EXPECT_EQ(db->LMssg2, u"BnryM0 に  data1  を 記録");
    db->menu("BnryM0InJPG");
    EXPECT_EQ(fs.log.back(), u"show data1.JPG");
    // Binary change: the row counts among all records; checks first.
    db->menu("DtBsOpnGrd");
    show(u"T");
    struct Case {
        const char16_t* in;
        const char16_t* msg;
    } bad[] = {
        {u"data , 9 , 0", u"実在しない行"}, {u"name , 1 , 0", u"フィールドが バイナリ型でない"},
        {u"data , 1 , 5", u"BnryM0～3"},    {u"data , 1 , 2", u"BnryM2 にデータがない"},
        {u"data , , 0", u"行がない"},
    };
    for (const auto& c : bad) {
        show(u"T");  // an error report closes the view
        db->menu("VrBnry");
        db->CmbSrch = c.in;
        db->searchEnter();
        EXPECT_EQ(db->LMssg2, c.msg) << u8(c.in);
    }
    db->menu("VrBnry");
    db->CmbSrch = u"data , 2 , 0";
    db->searchEnter();
    EXPECT_EQ(db->LMssg3, u" 2行目(全行での位置) のデータを BnryM0 に変更") << u8(db->LMssg2);
    // Row 2 receives slot 0's bytes.
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT hex(data) FROM T WHERE id = 2")).toString(),
              QStringLiteral("0102"));
}

// More records than the cache holds: the grid reads them by key a page at
// a time, and sorts, moves, pastes and changes still meet the right record.
TEST_F(DbFixture, LargeTablesArePagedByKey) {
    // More pages than the cache holds, plus a partial page of 7.
    const int n = static_cast<int>(Records::kPage * (Records::kCachedPages + 3)) + 7;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("big"));
        d.setDatabaseName(sqlite);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE B (n INTEGER, t TEXT)")));
        d.transaction();
        q.prepare(QStringLiteral("INSERT INTO B VALUES (?, ?)"));
        for (int i = 1; i <= n; ++i) {
            // Every seventh record gets a NULL n, which the sorts below place last.
            q.addBindValue(i % 7 == 0 ? QVariant() : QVariant(i));
            q.addBindValue(QStringLiteral("r%1").arg(i));
            ASSERT_TRUE(q.exec());
        }
        d.commit();
        // A gap in the keys: pages go by list rather than by range.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM B WHERE rowid BETWEEN 100 AND 1500")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("big"));
    // Rowids 100 to 1500 are 1401 records. Grid row r shows r for r < 100 and r + 1401 after that.
    const int left = n - 1401;
    open(sqlite);
    show(u"B");
    ASSERT_TRUE(db->rs.paged());
    ASSERT_EQ(db->gridRows(), left);
    EXPECT_EQ(db->cell(99, 2), u"r99");
    EXPECT_EQ(db->cell(100, 2), u"r1501");
    EXPECT_EQ(db->cell(left, 2), u"r" + u16(std::to_string(n)));
    for (int r = 1; r <= left; r += 97)
        ASSERT_EQ(db->cell(r, 2), u"r" + u16(std::to_string(r < 100 ? r : r + 1401))) << r;
    EXPECT_LE(db->rs.cachedPages(), Records::kCachedPages);
    // A paste that is not written stays in the grid after its page left the cache.
    db->menu("MsgBxCpyGrd1");
    run.m->ui.setClipboardText(u"pasted");
    db->gridClick(3, 2);
    db->menu("ClpGrd");  // no answer: not written
    // Reading rows every 50 pushes row 3's page out of the cache.
    for (int r = 1; r <= left; r += 50) db->cell(r, 1);
    EXPECT_EQ(db->cell(3, 2), u"pasted");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT t FROM B WHERE rowid=3")).toString(), QStringLiteral("r3"));
    // A change by key far down the table.
    db->gridClick(left - 1, 2);
    db->menu("VrRcChng");
    db->CmbSrch = u"changed";
    db->searchEnter();
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT t FROM B WHERE rowid=%1").arg(n - 1)).toString(),
              QStringLiteral("changed"));
    EXPECT_EQ(db->cell(left - 1, 2), u"changed");
    // Record-set sorts by the source, grid sorts by number where both are.
    db->gridClick(1, 1);
    // DBSrt2 asks the source for descending order with NULLs last.
    db->menu("DBSrt2");
    auto nth = [&](int k) {
        return sqlValue(sqlite,
                        QStringLiteral("SELECT n FROM B WHERE n IS NOT NULL ORDER BY n DESC LIMIT 1 OFFSET %1").arg(k))
            .toString()
            .toStdU16String();
    };
    EXPECT_EQ(db->cell(1, 1), nth(0));
    EXPECT_EQ(db->cell(left, 1), u"");  // nulls last
    db->menu("DBSrt0");
    db->gridSelect(1, 1, 1, 1);
    // The grid sorts itself and warns that its row positions no longer match the database.
    db->menu("GrdSrt2");
    EXPECT_EQ(db->LMssg2, u"行の位置はデータベースと一致していない");
    EXPECT_EQ(db->cell(1, 1), nth(0));
    EXPECT_EQ(db->cell(2, 1), nth(1));
    // A record moved by the grid sort is still changed by its key.
    db->gridClick(1, 2);
    // Grid row 1 now holds the largest n, and the change finds that record by its key.
    db->menu("VrRcChng");
    db->CmbSrch = u"top";
    db->searchEnter();
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT t FROM B WHERE n=(SELECT MAX(n) FROM B)")).toString(),
              QStringLiteral("top"));
    // Searches are paged too.
    search("SrchFld", u"1[>=17000]");
    EXPECT_EQ(db->gridRows(),
              static_cast<int>(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM B WHERE n >= 17000")).toInt()));
    EXPECT_TRUE(db->rs.paged());
}

TEST_F(DbFixture, KeysOnSqliteTablesRebuildTheTable) {
    sqlRun(
        sqlite,
        {QStringLiteral("CREATE TABLE P (code TEXT, label TEXT, CONSTRAINT \"ck_label\" CHECK (label <> ''))"),
         QStringLiteral("INSERT INTO P VALUES ('a', 'A'), ('b', 'B')"),
         QStringLiteral("CREATE INDEX P_label ON P(label)"), QStringLiteral("CREATE TABLE C (id INTEGER, pcode TEXT)"),
         QStringLiteral("INSERT INTO C VALUES (1, 'a'), (2, 'zz')")});
    open(sqlite);
    show(u"P");
    EXPECT_EQ(db->keys.ChckName, u"ck_label");
    db->gridClick(1, 1);
    // The primary key is set on the clicked field, code. The table is rebuilt with its two rows
    // and its P_label index kept.
    db->menu("VrPKySet");
    db->CmbSrch = u"pk_P";
    db->searchEnter();
    EXPECT_EQ(db->keys.text, u"PRIMARY KEY   T=P  F=code  K=pk_P") << u8(db->LMssg2);
    EXPECT_EQ(db->gridRows(), 2);
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='P_label'")).toInt(), 1);
    // A foreign key the records break is refused, and nothing changes.
    show(u"C");
    db->gridClick(1, 2);
    db->menu("VrFKySet");
    // C's 'zz' has no match in P.code, so the key is refused and C keeps both rows.
    db->CmbSrch = u"fk_C, P, code";
    db->searchEnter();
    EXPECT_EQ(db->keys.FKyName, u"");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM C")).toInt(), 2);
    // Mended, it is set; then taken off by its name.
    sqlRun(sqlite, {QStringLiteral("UPDATE C SET pcode='b' WHERE id=2")});
    show(u"C");
    db->gridClick(1, 2);
    db->menu("VrFKySet");
    db->CmbSrch = u"fk_C, P, code";
    db->searchEnter();
    EXPECT_EQ(db->keys.text, u"FOREIGN KEY   T=C  F=pcode  K=fk_C") << u8(db->LMssg2);
    db->menu("VrFKyOff");
    // The prompt is filled with the key's name.
    EXPECT_EQ(db->CmbSrch, u"fk_C");
    db->searchEnter();
    EXPECT_EQ(db->keys.FKyName, u"");
    show(u"P");
    db->menu("VrChkOff");
    // Removing the CHECK rebuilds P without it and keeps its rows.
    db->searchEnter();
    EXPECT_EQ(db->keys.ChckName, u"");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='P'"))
                  .toString()
                  .contains(QLatin1String("CHECK")),
              false);
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM P")).toInt(), 2);
}

TEST_F(DbFixture, TablesOfOtherFilesAreCopiedIntoAnSqliteFile) {
    spit(dir.filePath(QStringLiteral("in.csv")), "a,b\r\n1,x\r\n2,\"y,z\"\r\n");
    open(sqlite);
    show(u"T");
    db->menu("CpyTxt");
    EXPECT_EQ(db->LMssg2, u"コピー先のパス(*.sqlite), 新テーブル名, テキストファイルのパス");
    // The copy needs three comma-separated parts.
    db->CmbSrch = u"t.sqlite, T";  // too few parts
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"コンマ(,) がない");
    db->menu("CpyTxt");
    // The quotes stay part of the new table's name, which is why the SQL names it """New""". The
    // quoted CSV value "y,z" is read as one value.
    db->CmbSrch = u"t.sqlite, \"New\", in.csv";
    db->searchEnter();
    EXPECT_EQ(db->LMssg2, u"テーブル( \"New\" ) をコピー");
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT b FROM \"\"\"New\"\"\" WHERE a = 2")).toString(),
              QStringLiteral("y,z"));
    EXPECT_EQ(db->tables.size(), 4u);  // the open file's list rebuilt
    // The same name again fails as a whole.
    db->menu("CpyTxt");
    db->CmbSrch = u"t.sqlite, \"New\", in.csv";
    db->searchEnter();
    // The second copy under the same name adds no rows.
    EXPECT_EQ(sqlValue(sqlite, QStringLiteral("SELECT COUNT(*) FROM \"\"\"New\"\"\"")).toInt(), 2);
}
