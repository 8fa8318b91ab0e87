// The database window on servers: a throwaway PostgreSQL cluster (socket
// only, in a temporary folder), reached directly and through the ODBC
// driver of the same server. Skipped with one line when the server
// programs are missing or the test does not run as root.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/FakeDbWindow.h"
#include "support/TestRun.h"
#include "database/Database.h"
#include "memory/FileIO.h"
#include "platform/SqlDataSource.h"

using namespace miqor;
using namespace miqor::db;

namespace {

const char* const kBin = "/usr/lib/postgresql/15/bin/";

// One cluster for all tests of this file.
struct Cluster {
    std::string dir;
    bool up = false;
    std::string why;
    Cluster() {
        if (::getuid() != 0) {
            why = "not root";
            return;
        }
        if (::access((std::string(kBin) + "initdb").c_str(), X_OK) != 0) {
            why = "no PostgreSQL 15";
            return;
        }
        struct passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            why = "no postgres user";
            return;
        }
        char tmpl[] = "/tmp/miqor_pgXXXXXX";
        if (!::mkdtemp(tmpl)) {
            why = "no temporary folder";
            return;
        }
        dir = tmpl;
        if (::chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            why = "chown";
            return;
        }
        const std::string as = "runuser -u postgres -- " + std::string(kBin);
        if (std::system((as + "initdb -D " + dir + "/data -A trust -U postgres >/dev/null 2>&1").c_str()) != 0) {
            why = "initdb failed";
            return;
        }
        if (std::system((as + "pg_ctl -D " + dir + "/data -o \"-k " + dir + " -c listen_addresses=''\" -w -l " + dir +
                         "/log start >/dev/null 2>&1")
                            .c_str()) != 0) {
            why = "the server did not start";
            return;
        }
        up = true;
    }
    ~Cluster() {
        if (up)
            std::system(("runuser -u postgres -- " + std::string(kBin) + "pg_ctl -D " + dir +
                         "/data -m immediate stop >/dev/null 2>&1")
                            .c_str());
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
};

Cluster& cluster() {
    static Cluster c;
    return c;
}

// The one temporary ODBC configuration of this process (the driver manager
// reads its files once): a data source on the test server, and one on an
// SQLite file when the SQLite ODBC driver is installed.
struct OdbcConfig {
    std::string dir, sqliteDriver, sqliteFile;
    OdbcConfig() {
        for (const char* d :
             {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
              "/usr/lib/odbc/libsqlite3odbc.so", "/usr/lib64/libsqlite3odbc.so"})
            if (::access(d, R_OK) == 0) sqliteDriver = d;
        char tmpl[] = "/tmp/miqor_odbcXXXXXX";
        if (!::mkdtemp(tmpl)) return;
        dir = tmpl;
        sqliteFile = dir + "/o.sqlite";
        std::ofstream(dir + "/odbcinst.ini")
            << "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n\n[MiqorSQLite3]\nDriver=" << sqliteDriver << "\n";
        std::ofstream(dir + "/odbc.ini")
            << "[miqor]\nDriver=PostgreSQL Unicode\nServername=" << cluster().dir
            << "\nPort=5432\nDatabase=postgres\nUsername=postgres\n\n[miqor_sqlite]\nDriver=MiqorSQLite3\nDatabase="
            << sqliteFile << "\n";
        ::setenv("ODBCSYSINI", dir.c_str(), 1);
        ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    }
    ~OdbcConfig() {
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
};

OdbcConfig& odbc() {
    static OdbcConfig c;
    return c;
}

struct ServerFixture : ::testing::Test {
    test::TestRun run;
    QtDataSourceFactory factory;
    test::FakeDbWindow win;
    std::unique_ptr<Database> db;
    void SetUp() override {
        if (!cluster().up) GTEST_SKIP() << "PostgreSQL: " << cluster().why;
        db = std::make_unique<Database>(*run.m, factory);
        db->setWindow(&win);
        run.m->subs.add(db.get());
        db->menu("DBOpen");  // the dialog cancelled: the window is open
    }
    void TearDown() override {
        if (db) run.m->subs.remove(db.get());
    }
    void sql(const std::u16string& text) {
        db->menu("SrchSQL");
        db->CmbSrch = text;
        db->searchEnter();
    }
    void show(const std::u16string& table) {
        db->CmbTblVw = table;
        db->tableEnter();
        db->CmbFldVw = u"*";
        db->fieldEnter();
    }
};

}  // namespace

TEST_F(ServerFixture, PostgresqlTablesKeysSearchesAndChanges) {
    std::u16string arg =
        u"kind=postgresql&host=" + u16(cluster().dir) + u"&dbname=postgres&user=postgres&password=s%3Bcr%27t";
    db->menu("DBSrvCnct", &arg);
    ASSERT_EQ(db->DBFlTyp, 110) << u8(db->LMssg2);
    ASSERT_GE(db->DtBsFlOpnSw, 1) << u8(db->LMssg2);
    sql(u"DROP TABLE IF EXISTS items");
    sql(u"CREATE TABLE items (id SERIAL PRIMARY KEY, name VARCHAR(20), qty INTEGER)");
    sql(u"INSERT INTO items (name, qty) VALUES ('bolt', 5), ('it''s', 7), ('nut', 9)");
    ASSERT_EQ(db->tables.size(), 1u) << u8(db->LMssg2);
    show(u"items");
    EXPECT_EQ(db->keys.text, u"PRIMARY KEY   T=items  F=id  K=items_pkey");
    ASSERT_EQ(db->gridRows(), 3);
    ASSERT_EQ(db->fields.size(), 3u);
    EXPECT_EQ(db->fields[1].size, 20);
    // A search for a text with a quote and SQL in it finds exactly it.
    db->menu("SrchChr");
    db->CmbSrch = u"it's";
    db->searchEnter();
    ASSERT_EQ(db->gridRows(), 1) << u8(db->LMssg2);
    EXPECT_EQ(db->cell(1, 2), u"it's");
    db->menu("SrchFld");
    db->CmbSrch = u"2['x'' OR 1=1 --']";
    db->searchEnter();
    EXPECT_EQ(db->gridRows(), 0);
    // A record change by key.
    show(u"items");
    db->gridClick(3, 3);
    db->menu("VrRcChng");
    db->CmbSrch = u"42";
    db->searchEnter();
    show(u"items");
    EXPECT_EQ(db->cell(3, 3), u"42") << u8(db->LMssg2);
    // The password appears nowhere the user or a log can see.
    std::string json;
    db->json(json);
    EXPECT_EQ(json.find("s;cr'"), std::string::npos);
    EXPECT_EQ(db->CnnctnSet.find(u"s;cr'"), std::u16string::npos);
    sql(u"DROP TABLE items");
}

TEST_F(ServerFixture, OdbcDataSourceOnTheSameServer) {
    odbc();
    std::u16string arg = u"kind=postgresql&host=" + u16(cluster().dir) + u"&dbname=postgres&user=postgres";
    db->menu("DBSrvCnct", &arg);
    sql(u"DROP TABLE IF EXISTS parts");
    sql(u"CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(10))");
    sql(u"INSERT INTO parts VALUES (1, 'bolt'), (2, 'nut')");
    arg = u"kind=odbc&dsn=miqor&user=postgres";
    db->menu("DBSrvCnct", &arg);
    if (db->DtBsFlOpnSw < 3) GTEST_SKIP() << "ODBC: " << u8(db->LMssg2);
    EXPECT_EQ(db->DBFlTyp, 111);
    show(u"parts");
    ASSERT_EQ(db->gridRows(), 2) << u8(db->LMssg2);
    EXPECT_EQ(db->cell(2, 2), u"nut");
    // Values for the connection text are braced: a "}" cannot end one early.
    std::u16string cs;
    ASSERT_TRUE(odbcConnectString(u"d}s", u"u", u"p};DRIVER={x", cs));
    EXPECT_EQ(cs, u"DSN={d}}s};UID=u;PWD={p}};DRIVER={x}");
    EXPECT_FALSE(odbcConnectString(u"d", u"u\r\nX", u"", cs));
    arg = u"kind=postgresql&host=" + u16(cluster().dir) + u"&dbname=postgres&user=postgres";
    db->menu("DBSrvCnct", &arg);
    sql(u"DROP TABLE parts");
}

// An ODBC data source on an SQLite file, from a temporary odbc.ini and
// odbcinst.ini alone (ODBCSYSINI, ODBCINI): no server needed.
TEST(OdbcSqlite, TemporaryDataSourceBrowsesAndChangesByKey) {
    if (odbc().sqliteDriver.empty()) GTEST_SKIP() << "ODBC: no SQLite ODBC driver (libsqliteodbc)";
    ASSERT_FALSE(odbc().dir.empty());
    const std::string file = odbc().sqliteFile;
    test::TestRun run;
    QtDataSourceFactory factory;
    test::FakeDbWindow win;
    Database db(*run.m, factory);
    db.setWindow(&win);
    run.m->subs.add(&db);
    db.menu("DBOpen");
    std::u16string err;
    ASSERT_TRUE(factory.createSqlite(u16(file), err)) << u8(err);
    std::u16string arg = u"kind=odbc&dsn=miqor_sqlite";
    db.menu("DBSrvCnct", &arg);
    ASSERT_EQ(db.DBFlTyp, 111);
    ASSERT_GE(db.DtBsFlOpnSw, 3) << u8(db.LMssg2);
    auto sql = [&](const std::u16string& text) {
        db.menu("SrchSQL");
        db.CmbSrch = text;
        db.searchEnter();
    };
    sql(u"CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(10))");
    sql(u"INSERT INTO parts VALUES (1, 'bolt')");
    sql(u"INSERT INTO parts VALUES (2, 'nut')");
    ASSERT_EQ(db.tables.size(), 1u) << u8(db.LMssg2);
    db.CmbTblVw = u"parts";
    db.tableEnter();
    db.CmbFldVw = u"*";
    db.fieldEnter();
    ASSERT_EQ(db.gridRows(), 2) << u8(db.LMssg2);
    EXPECT_EQ(db.cell(2, 2), u"nut");
    // A change through the grid goes to the record by its key.
    db.gridClick(2, 2);
    db.menu("VrRcChng");
    db.CmbSrch = u"washer";
    db.searchEnter();
    db.fieldEnter();
    EXPECT_EQ(db.cell(2, 2), u"washer") << u8(db.LMssg2);
    run.m->subs.remove(&db);
    db.closeWindow();
}
