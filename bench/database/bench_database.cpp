// The database window on large tables: an SQLite table of 10^6 rows and 5
// columns shown in the grid, its last row, a field search, F6 of 10^5
// rows, and a CSV file of 10^5 rows opened. The resident memory the grid
// view adds is reported as the counter "MB". Records with a key are read a
// page at a time: the grid view reads only the keys.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <fstream>
#include <string>

#include "database/Database.h"
#include "engine/Machine.h"
#include "engine/PlainSurface.h"
#include "platform/SqlDataSource.h"

using namespace miqor;
using namespace miqor::db;

namespace {

// Answers every question with yes and reports both file dialogs as unanswered, so menu actions
// proceed unattended with paths passed in directly.
struct NoDialogs : DbWindowPort {
    bool ask(const std::u16string&, bool, bool) override { return true; }
    bool openFile(const std::u16string&, std::u16string&) override { return false; }
    bool saveFile(const std::u16string&, std::u16string&) override { return false; }
};

std::string folder() {
    // The path is computed once; mkpath runs on each call and leaves an existing folder alone.
    static std::string d = QDir::tempPath().toStdString() + "/miqor_bench_db";
    QDir().mkpath(QString::fromStdString(d));
    return d;
}

// 10^6 rows: id, an integer, a real, a text, a second text.
std::u16string bigSqlite() {
    static std::string path = folder() + "/big.sqlite";
    // Built only when missing, so the first run pays the creation and later runs reuse the file.
    if (!QFile::exists(QString::fromStdString(path))) {
        {
            // The scope destroys the query and connection handle before removeDatabase, which
            // wants no live handles on the "make" connection.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            d.setDatabaseName(QString::fromStdString(path));
            d.open();
            QSqlQuery q(d);
            q.exec(QStringLiteral(
                "CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER, v DOUBLE, name TEXT(20), note TEXT(40))"));
            // One transaction wraps all million inserts.
            d.transaction();
            q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?)"));
            for (int i = 1; i <= 1000000; ++i) {
                q.addBindValue(i);
                q.addBindValue(i % 1000);
                q.addBindValue(i * 0.5);
                // name repeats every 5000 rows and n every 1000, so searches match many rows.
                q.addBindValue(QStringLiteral("name%1").arg(i % 5000));
                q.addBindValue(QStringLiteral("a note for row %1").arg(i));
                q.exec();
            }
            d.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
    }
    return QString::fromStdString(path).toStdU16String();
}

std::u16string csv100k() {
    static std::string path = folder() + "/rows.csv";
    if (!QFile::exists(QString::fromStdString(path))) {
        std::ofstream o(path, std::ios::binary);
        o << "id,n,v,name,note\r\n";
        for (int i = 1; i <= 100000; ++i)
            o << i << ',' << i % 1000 << ',' << i * 0.5 << ",name" << i % 5000 << ",\"a note, for row " << i
              << "\"\r\n";
    }
    return QString::fromStdString(path).toStdU16String();
}

double rssMb() {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Desk {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m{ui, cv};
    QtDataSourceFactory f;
    NoDialogs win;
    Database db{m, f};
    Desk() {
        db.setWindow(&win);
        m.subs.add(&db);
    }
    ~Desk() { m.subs.remove(&db); }
    void open(const std::u16string& path, const std::u16string& table) {
        db.menu("DBOpen", &path);
        db.CmbTblVw = table;
        db.tableEnter();
    }
    void grid() {
        db.CmbFldVw = u"*";
        db.fieldEnter();
    }
};

void GridView1M(benchmark::State& st) {
    std::u16string p = bigSqlite();
    for (auto _ : st) {
        // Building and opening the Desk are untimed; only grid() is measured, and MB is the
        // resident memory it adds.
        st.PauseTiming();
        auto d = std::make_unique<Desk>();
        d->open(p, u"T");
        double before = rssMb();
        st.ResumeTiming();
        d->grid();
        st.PauseTiming();
        st.counters["MB"] = rssMb() - before;
        st.counters["rows"] = d->db.gridRows();
        // The Desk is destroyed while timing is paused, so teardown is not counted.
        d.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(GridView1M)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void LastRow1M(benchmark::State& st) {
    Desk d;
    d.open(bigSqlite(), u"T");
    d.grid();
    const int last = d.db.gridRows();
    for (auto _ : st) {
        // Clicking the first row and forgetting the record cache makes each iteration fetch the
        // last page anew.
        d.db.gridClick(1, 1);
        d.db.rs.forget();  // the last page read from the file each time
        d.db.gridClick(last, 5);
        benchmark::DoNotOptimize(d.db.cell(last, 5));
    }
}
BENCHMARK(LastRow1M)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void FieldSearch1M(benchmark::State& st) {
    Desk d;
    d.open(bigSqlite(), u"T");
    d.grid();
    for (auto _ : st) {
        d.db.menu("SrchFld");
        d.db.CmbSrch = u"2[=7]";
        d.db.searchEnter();
        st.counters["found"] = d.db.gridRows();
    }
}
BENCHMARK(FieldSearch1M)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void CsvSave100k(benchmark::State& st) {
    Desk d;
    d.open(csv100k(), u"rows.csv");
    d.grid();
    const std::u16string out = QString::fromStdString(folder() + "/out.csv").toStdU16String();
    for (auto _ : st) {
        // The whole grid is selected each iteration before it is saved over out.csv.
        d.db.gridSelect(1, 1, d.db.gridRows(), d.db.gridCols());
        d.db.menu("CSVSv", &out);
    }
}
BENCHMARK(CsvSave100k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

void CsvOpen100k(benchmark::State& st) {
    std::u16string p = csv100k();
    for (auto _ : st) {
        // The Desk lives inside the loop, so construction, opening and teardown are all timed.
        Desk d;
        d.open(p, u"rows.csv");
        d.grid();
        st.counters["rows"] = d.db.gridRows();
    }
}
BENCHMARK(CsvOpen100k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The Qt application object is created before any benchmark touches Qt SQL or files.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
