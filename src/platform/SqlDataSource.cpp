/*
 * Opens databases through Qt SQL and wraps each connection in a DataSource. SQLite files,
 * PostgreSQL and ODBC are used directly. CSV, TXT, DBF and the other file kinds are read whole
 * into an in-memory SQLite database that is read-only, except KDbase files opened for change,
 * which are written back to their file after each successful exec. Each source owns a uniquely
 * named Qt connection that its destructor closes and removes. Values cross between Value and
 * QVariant through toVariant and fromVariant, with numeric type codes deciding whether bytes
 * become text or a blob.
 */
#include "platform/SqlDataSource.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "database/Csv.h"
#include "database/Dbf.h"
#include "database/Foreign.h"
#include "database/Kinds.h"
#include "database/Sql.h"
#include "memory/FileIO.h"
#include "platform/QtText.h"

namespace miqor {

using namespace db;

namespace {

// The atomic counter gives each connection its own name (miqor_db_1, miqor_db_2, ...), since Qt
// keys connections by name.
QString newConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("miqor_db_%1").arg(++n);
}

// Null and any unlisted kind become an invalid QVariant, which binds as SQL NULL.
QVariant toVariant(const Value& v) {
    switch (v.kind) {
        case Value::Int: return QVariant(static_cast<qlonglong>(v.i));
        case Value::Real: return QVariant(v.d);
        case Value::Text: return QVariant(qs(v.s));
        case Value::Blob: return QVariant(QByteArray(v.b.data(), static_cast<qsizetype>(v.b.size())));
        default: return QVariant();
    }
}

// type is the column's numeric type code. For binary codes, numbers and bytes fall through to a
// blob of the variant's bytes; otherwise bytes decode as UTF-8 text. Bool gives 1 or 0 even for
// binary codes. Dates come out as yyyy-MM-dd and date-times as yyyy-MM-dd HH:mm:ss.
Value fromVariant(const QVariant& q, int type) {
    // Both SQL NULL and an invalid variant yield an empty Value.
    if (q.isNull() || !q.isValid()) return {};
    switch (q.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            if (isBinaryType(type)) break;
            return Value::ofInt(q.toLongLong());
        case QMetaType::Bool: return Value::ofInt(q.toBool() ? 1 : 0);
        case QMetaType::Double:
        case QMetaType::Float:
            if (isBinaryType(type)) break;
            return Value::ofReal(q.toDouble());
        case QMetaType::QByteArray: {
            QByteArray b = q.toByteArray();
            if (!isBinaryType(type)) return Value::ofText(us(QString::fromUtf8(b)));
            return Value::ofBlob(std::string(b.constData(), static_cast<size_t>(b.size())));
        }
        case QMetaType::QDate: return Value::ofText(us(q.toDate().toString(Qt::ISODate)));
        case QMetaType::QDateTime:
            return Value::ofText(us(q.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        default: break;
    }
    // Unlisted metatypes become a blob for binary codes and the variant's string form otherwise.
    if (isBinaryType(type)) {
        QByteArray b = q.toByteArray();
        return Value::ofBlob(std::string(b.constData(), static_cast<size_t>(b.size())));
    }
    return Value::ofText(us(q.toString()));
}

// Numeric type code for a result field, from the driver's metatype: strings get 202, bytes 205,
// and anything unlisted 12.
int codeOfMeta(const QSqlField& f) {
    switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort: return 3;
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return 20;
        case QMetaType::Double:
        case QMetaType::Float: return 5;
        case QMetaType::Bool: return 11;
        case QMetaType::QString: return 202;
        case QMetaType::QByteArray: return 205;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime: return 7;
        default: return 12;
    }
}

// One open connection, looked up by name through QSqlDatabase::database on each use rather than
// held, plus its file kind and whether changes are allowed.
class QtSource : public DataSource {
public:
    QtSource(QString conn, int kind, bool writable) : conn_(std::move(conn)), kind_(kind), writable_(writable) {}
    // The QSqlDatabase handle lives only in the inner scope, so no copy of it is alive when
    // removeDatabase runs.
    ~QtSource() override {
        {
            QSqlDatabase d = QSqlDatabase::database(conn_, false);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(conn_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(conn_, false); }
    bool sqlite() const { return db().driverName() == QLatin1String("QSQLITE"); }

    // dBase files: written back whole after each change.
    std::string dbfPath;
    // Field type letter, width and decimals as read from the DBF file, reused when the table is
    // written back.
    struct DbfLayout {
        char type;
        int width, decimals;
    };
    std::map<std::u16string, DbfLayout> dbfLayouts;
    std::u16string dbfTable;

    bool writable() const override { return writable_; }

    // SQLite lists tables and views from sqlite_master, leaving out names starting with sqlite_
    // (the underscore is escaped so LIKE takes it literally), sorted by name. Other drivers merge
    // Qt's table and view lists in a map, so names come sorted and a name in both lists counts as
    // a view.
    bool tables(std::vector<TableInfo>& out, std::u16string& err) override {
        out.clear();
        QSqlDatabase d = db();
        if (sqlite()) {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
                err = us(q.lastError().text());
                return false;
            }
            while (q.next())
                out.push_back(
                    {us(q.value(0).toString()), q.value(1).toString() == QLatin1String("view") ? u"VIEW" : u"TABLE"});
            return true;
        }
        std::map<QString, std::u16string> all;
        for (const QString& t : d.tables(QSql::Tables)) all[t] = u"TABLE";
        for (const QString& t : d.tables(QSql::Views)) all[t] = u"VIEW";
        if (d.lastError().isValid()) {
            err = us(d.lastError().text());
            return false;
        }
        for (auto& [n, t] : all) out.push_back({us(n), t});
        return true;
    }

    bool constraints(const std::u16string& table, std::vector<ConstraintCol>& out, std::u16string& err) override {
        out.clear();
        QSqlDatabase d = db();
        QSqlQuery q(d);
        if (sqlite()) {
            // Primary key columns in key order, then foreign keys in order.
            if (!q.exec(QStringLiteral("SELECT name, pk FROM pragma_table_info(%1) WHERE pk > 0 ORDER BY pk")
                            .arg(sqlText(table)))) {
                err = us(q.lastError().text());
                return false;
            }
            // Names only the statement that made the table keeps.
            std::vector<SqlConstraint> named;
            {
                QSqlQuery s(d);
                s.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"));
                s.addBindValue(qs(table));
                if (s.exec() && s.next()) sqliteConstraints(us(s.value(0).toString()), named);
            }
            // Finds the name of a constraint of the given type that covers col, or of any such
            // constraint when col is empty; an unnamed or unmatched one gives an empty name.
            auto nameOf = [&](const std::u16string& type, const std::u16string& col) {
                for (const auto& c : named)
                    if (c.type == type &&
                        (col.empty() || std::find(c.columns.begin(), c.columns.end(), col) != c.columns.end()))
                        return c.name;
                return std::u16string();
            };
            while (q.next()) {
                std::u16string col = us(q.value(0).toString());
                out.push_back({u"PRIMARY KEY", col, nameOf(u"PRIMARY KEY", col)});
            }
            // Foreign key columns come ordered by id descending, then seq; if this query fails,
            // the result keeps only the primary key columns.
            if (q.exec(QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(%1) ORDER BY id DESC, seq")
                           .arg(sqlText(table))))
                while (q.next()) {
                    std::u16string col = us(q.value(0).toString());
                    out.push_back({u"FOREIGN KEY", col, nameOf(u"FOREIGN KEY", col)});
                }
            // CHECK constraints come only from the creating statement, named and without a column.
            for (const auto& c : named)
                if (c.type == u"CHECK") out.push_back({u"CHECK", {}, c.name});
            return true;
        }
        // PostgreSQL reads information_schema for the table in the current schema, ordering
        // primary keys, then foreign keys, then checks, each by constraint name and column
        // position.
        if (d.driverName() == QLatin1String("QPSQL")) {
            q.prepare(QStringLiteral(
                "SELECT tc.constraint_type, k.column_name, tc.constraint_name "
                "FROM information_schema.table_constraints tc "
                "LEFT JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
                "AND k.table_schema = tc.table_schema AND k.table_name = tc.table_name "
                "WHERE tc.table_name = ? AND tc.table_schema = current_schema() "
                "AND tc.constraint_type IN ('PRIMARY KEY','FOREIGN KEY','CHECK') "
                "ORDER BY CASE tc.constraint_type WHEN 'PRIMARY KEY' THEN 0 WHEN 'FOREIGN KEY' THEN 1 ELSE 2 END, "
                "tc.constraint_name, k.ordinal_position"));
            q.addBindValue(qs(table));
            if (!q.exec()) {
                err = us(q.lastError().text());
                return false;
            }
            while (q.next()) {
                std::u16string ty = us(q.value(0).toString());
                // CHECK constraints whose names end in _not_null are skipped, so NOT NULL columns
                // are not listed as checks.
                if (ty == u"CHECK" && q.value(2).toString().endsWith(QLatin1String("_not_null"))) continue;
                out.push_back({ty, us(q.value(1).toString()), us(q.value(2).toString())});
            }
            return true;
        }
        // Other drivers give only the primary key, taken from Qt's primary index.
        QSqlIndex pk = d.primaryIndex(qs(table));
        for (int i = 0; i < pk.count(); ++i) out.push_back({u"PRIMARY KEY", us(pk.fieldName(i)), us(pk.name())});
        return true;
    }

    // The column expression that identifies a row: rowid for an ordinary SQLite table, the quoted
    // column of a single-column primary key otherwise, and empty for views, missing tables, or
    // keys of zero or several columns.
    std::u16string rowKey(const std::u16string& table) override {
        QSqlDatabase d = db();
        if (sqlite()) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ?"));
            q.addBindValue(qs(table));
            if (!q.exec() || !q.next() || q.value(0).toString() != QLatin1String("table")) return {};
            if (!q.value(1).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive)) return u"rowid";
        }
        QSqlIndex pk = d.primaryIndex(qs(table));
        if (pk.count() == 1) return quoteIdent(us(pk.fieldName(0)));
        return {};
    }

    // Runs st and copies every row into rs. With keyFirst, column 0 is the row key, stored in
    // rs.keys under code 3 and left out of fields and rows.
    bool query(const Statement& st, ResultSet& rs, std::u16string& err, const bool* cancel) override {
        rs = {};
        QSqlQuery q(db());
        if (!run(q, st, err)) return false;
        QSqlRecord rec = q.record();
        int first = st.keyFirst ? 1 : 0;
        // SQLite: our own "SELECT [key, ]* FROM "T"" statements take the
        // declared names and types of the table by position (the driver
        // drops quotes from column names).
        std::vector<std::pair<QString, QString>> decl = declTypes(st);
        // Positions are trusted only when the declared column count matches the result: SELECT
        // rowid, * FROM "T" on a 4-column table gives 5 result columns minus 1 key, which matches
        // 4.
        bool byPos = static_cast<int>(decl.size()) == rec.count() - first;
        for (int i = first; i < rec.count(); ++i) {
            QSqlField f = rec.field(i);
            FieldInfo fi{us(f.name()), codeOfMeta(f), static_cast<int>(f.length() > 0 ? f.length() : 0)};
            if (byPos) {
                const auto& d = decl[static_cast<size_t>(i - first)];
                fi.name = us(d.first);
                fi.type = typeCodeOfName(us(d.second));
                fi.size = typeSize(fi.type, us(d.second));
            } else if (fi.type == 202 && fi.size <= 0) {
                fi.size = 255;
            } else if (fi.size <= 0) {
                fi.size = typeSize(fi.type, {});
            }
            rs.fields.push_back(fi);
        }
        const int n = rec.count();
        size_t polled = 0;
        while (q.next()) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(n - first));
            if (first) rs.keys.push_back(fromVariant(q.value(0), 3));
            for (int i = first; i < n; ++i)
                row.push_back(fromVariant(q.value(i), rs.fields[static_cast<size_t>(i - first)].type));
            rs.rows.push_back(std::move(row));
            // Cancel is checked every 4096 rows; the rows fetched so far are kept and true is
            // still returned.
            if (cancel && ++polled % 4096 == 0 && *cancel) break;
        }
        return true;
    }

    // Streams rows to the callback in one reused vector whose slots are all overwritten for each
    // row; a false from the callback stops early and still returns true.
    bool each(const Statement& st, const std::function<bool(std::vector<Value>&)>& row, std::u16string& err,
              const bool* cancel) override {
        QSqlQuery q(db());
        if (!run(q, st, err)) return false;
        QSqlRecord rec = q.record();
        const int n = rec.count();
        std::vector<int> types(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            types[static_cast<size_t>(i)] = i == 0 && st.keyFirst ? 3 : codeOfMeta(rec.field(i));
        std::vector<Value> r(static_cast<size_t>(n));
        size_t polled = 0;
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                QVariant v = q.value(i);
                // Bytes are a binary value whatever the column's declaration.
                int t = v.metaType().id() == QMetaType::QByteArray ? 205 : types[static_cast<size_t>(i)];
                r[static_cast<size_t>(i)] = fromVariant(v, t);
            }
            if (!row(r)) break;
            if (cancel && ++polled % 4096 == 0 && *cancel) break;
        }
        return true;
    }

    // For SQLite, a statement that fails to prepare is an error. EXPLAIN then lists its program,
    // and any ResultRow step means it yields rows. When EXPLAIN fails, and on other drivers, the
    // first word decides.
    bool returnsRows(const std::u16string& sql, std::u16string& err) override {
        QSqlQuery q(db());
        // Servers prepare only queries and row changes (PostgreSQL's
        // PREPARE): other statements are known by their first word.
        if (sqlite() && !q.prepare(qs(sql))) {
            err = us(q.lastError().text());
            return false;
        }
        if (sqlite()) {
            // A prepared SQLite statement knows its result columns.
            QSqlQuery c(db());
            if (c.exec(QStringLiteral("EXPLAIN ") + qs(sql))) {
                while (c.next())
                    if (c.value(1).toString() == QLatin1String("ResultRow")) return true;
                return false;
            }
        }
        // The first space-separated word, upper-cased: "  select * from t" trims to "select" and
        // matches SELECT.
        QString w = qs(sql).trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        return w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("VALUES") ||
               w == QLatin1String("SHOW") || w == QLatin1String("EXPLAIN") || w == QLatin1String("TABLE");
    }

    // On SQLite, creates the new definition under a temporary name, copies the rows, drops the old
    // table, renames the copy and recreates the table's indexes and triggers, all in one
    // transaction. Other drivers use the base class's version.
    bool rebuildTable(const std::u16string& table, const std::u16string& createSql, std::u16string& err) override {
        if (!writable_) {
            err = u"データの変更ができないファイル";
            return false;
        }
        if (!sqlite()) return DataSource::rebuildTable(table, createSql, err);
        // The temporary table is the table's name with a prefix: T becomes miqor_rebuild_T.
        const std::u16string tmp = u"miqor_rebuild_" + table;
        std::u16string create;
        if (!sqliteRenameCreate(createSql, tmp, create)) {
            err = u"テーブル定義が不正";
            return false;
        }
        QSqlDatabase d = db();
        QSqlQuery q(d);
        // Off outside the transaction: dropping the old table must not
        // touch the records that refer to it; checked before the commit.
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Keeps the rename from rewriting references held by other schema objects.
        q.exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
        auto restore = [&]() {
            QSqlQuery r(d);
            r.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
            r.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        };
        if (!d.transaction()) {
            err = us(d.lastError().text());
            restore();
            return false;
        }
        auto fail = [&](const QSqlQuery& bad) {
            err = us(bad.lastError().text());
            d.rollback();
            restore();
            return false;
        };
        // The table's indexes and triggers are saved first, since dropping the table removes them,
        // and their SQL is rerun after the rename. Entries with NULL sql, such as automatic
        // indexes, are left out.
        QStringList others;
        q.prepare(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index','trigger') AND sql IS NOT NULL"));
        q.addBindValue(qs(table));
        if (!q.exec()) return fail(q);
        while (q.next()) others << q.value(0).toString();
        const QString T = qs(quoteIdent(table)), N = qs(quoteIdent(tmp));
        if (!q.exec(qs(create))) return fail(q);
        // SELECT * copies by position, so the new definition must keep the old column count and
        // order.
        if (!q.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(N, T))) return fail(q);
        if (!q.exec(QStringLiteral("DROP TABLE %1").arg(T))) return fail(q);
        if (!q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(N, T))) return fail(q);
        for (const QString& o : others)
            if (!q.exec(o)) return fail(q);
        // The check runs inside the transaction; any violation with this table as child (column 0)
        // or as parent (column 2) rolls everything back.
        if (!q.exec(QStringLiteral("PRAGMA foreign_key_check"))) return fail(q);
        while (q.next())
            if (q.value(0).toString() == qs(table) || q.value(2).toString() == qs(table)) {
                err = u"キーに合わないデータがある ( " + us(q.value(0).toString()) + u" )";
                q.finish();
                d.rollback();
                restore();
                return false;
            }
        if (!d.commit()) {
            err = us(d.lastError().text());
            d.rollback();
            restore();
            return false;
        }
        restore();
        return true;
    }

    // Runs all statements in one transaction when the driver starts one; the first failure rolls
    // back and returns its error. After the commit, a source backed by a DBF file writes its whole
    // table back to that file.
    bool exec(const std::vector<Statement>& sts, std::u16string& err) override {
        if (!writable_) {
            err = u"データの変更ができないファイル";
            return false;
        }
        QSqlDatabase d = db();
        // When no transaction starts, statements run one by one, and those before a failing one
        // stay applied.
        bool tx = d.transaction();
        for (const auto& st : sts) {
            QSqlQuery q(d);
            bool ok;
            if (st.params.empty()) {
                ok = q.exec(qs(st.text));  // statements without values need no preparing
            } else {
                ok = q.prepare(qs(st.text));
                if (ok) {
                    for (const auto& v : st.params) q.addBindValue(toVariant(v));
                    ok = q.exec();
                }
            }
            if (!ok) {
                err = us(q.lastError().text());
                // The failed query is finished before the rollback so it holds no open statement
                // during it.
                q.finish();
                if (tx) d.rollback();
                return false;
            }
        }
        if (tx && !d.commit()) {
            err = us(d.lastError().text());
            d.rollback();
            return false;
        }
        if (!dbfPath.empty()) return writeBackDbf(err);
        return true;
    }

    // Writes the dBase snapshot back to its file.
    bool writeBackDbf(std::u16string& err) {
        // Reads the whole table back and writes it with each field's original layout, matched by
        // name.
        ResultSet rs;
        Statement st{u"SELECT * FROM " + quoteIdent(dbfTable), {}, false};
        if (!query(st, rs, err, nullptr)) return false;
        SnapshotTable t;
        t.name = dbfTable;
        t.fields = rs.fields;
        t.rows = std::move(rs.rows);
        std::vector<int> w, dc;
        std::vector<char> ty;
        for (const auto& f : t.fields) {
            auto it = dbfLayouts.find(f.name);
            if (it != dbfLayouts.end()) {
                ty.push_back(it->second.type);
                w.push_back(it->second.width);
                dc.push_back(it->second.decimals);
                continue;
            }
            int c = f.type;  // a column added since the file was read
            char k = isIntegerType(c) || isNumericType(c) ? 'N' : isLogicalType(c) ? 'L' : 'C';
            ty.push_back(k);
            // A text column of size 300 gets C 254, one of unknown size C 254; integers get N 18
            // with 0 decimals, other numbers N 18 with 6, logicals L 1.
            w.push_back(k == 'N' ? 18 : k == 'L' ? 1 : std::clamp(f.size > 0 ? f.size : 254, 1, 254));
            dc.push_back(k == 'N' && !isIntegerType(c) ? 6 : 0);
        }
        return writeDbf(dbfPath, t, w, dc, ty, err);
    }

    // Creates the snapshot table with its declared types and inserts all its rows in one
    // transaction, several rows per INSERT.
    bool load(const SnapshotTable& t, std::u16string& err) {
        QSqlDatabase d = db();
        QSqlQuery q(d);
        std::u16string cols;
        for (size_t i = 0; i < t.fields.size(); ++i)
            cols += (i ? u", " : u"") + quoteIdent(t.fields[i].name) + u" " + t.declTypes[i];
        if (!q.exec(qs(u"CREATE TABLE " + quoteIdent(t.name) + u" (" + cols + u")"))) {
            err = us(q.lastError().text());
            return false;
        }
        // Many rows to one statement: a statement's run costs more than its values.
        const size_t nf = std::max<size_t>(t.fields.size(), 1);
        // Rows per statement stay at most 64 and at most 900 values in all: 10 fields give min(64,
        // 90) = 64, 20 fields 45, and 1000 fields 1. A table with no fields counts as having one.
        const size_t per = std::max<size_t>(1, std::min<size_t>(64, 900 / nf));
        std::u16string one;
        for (size_t i = 0; i < t.fields.size(); ++i) one += i ? u", ?" : u"(?";
        one += u")";
        auto statement = [&](size_t rows) {
            std::u16string text = u"INSERT INTO " + quoteIdent(t.name) + u" VALUES ";
            for (size_t r = 0; r < rows; ++r) text += (r ? u", " : u"") + one;
            return qs(text);
        };
        d.transaction();
        QSqlQuery many(d), few(d);
        many.prepare(statement(per));
        size_t r = 0;
        while (r < t.rows.size()) {
            const size_t n = std::min(per, t.rows.size() - r);
            // Full batches reuse the prepared many; only a final shorter batch prepares its own
            // statement.
            QSqlQuery& q2 = n == per ? many : few;
            if (n != per) q2.prepare(statement(n));
            int at = 0;
            for (size_t k = r; k < r + n; ++k)
                for (size_t i = 0; i < t.fields.size(); ++i)
                    q2.bindValue(at++, i < t.rows[k].size() ? toVariant(t.rows[k][i]) : QVariant());
            if (!q2.exec()) {
                err = us(q2.lastError().text());
                d.rollback();
                return false;
            }
            r += n;
        }
        d.commit();
        return true;
    }

    void setWritable(bool w) { writable_ = w; }

private:
    // Prepares st on q (forward only), binds its values and runs it.
    static bool run(QSqlQuery& q, const Statement& st, std::u16string& err) {
        // Forward-only lets the driver hand rows over in turn instead of keeping them all for
        // scrolling back.
        q.setForwardOnly(true);
        bool ok = q.prepare(qs(st.text));
        if (ok) {
            for (const auto& v : st.params) q.addBindValue(toVariant(v));
            ok = q.exec();
        }
        if (!ok) err = us(q.lastError().text());
        return ok;
    }
    // Builds a single-quoted SQL literal with inner quotes doubled: ab'c becomes 'ab''c'.
    static QString sqlText(const std::u16string& s) {
        QString t = qs(s);
        t.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    // Declared names and types of the table of a "SELECT [key, ]* FROM "T"
    // [WHERE ...]" statement, in order; empty for other statements.
    std::vector<std::pair<QString, QString>> declTypes(const Statement& st) {
        // Accepts only SELECT followed by nothing, "rowid, ", or with keyFirst any text ending in
        // a space, then * FROM "name", then nothing or a WHERE clause. Doubled quotes in the name
        // are undone: SELECT rowid, * FROM "a""b" WHERE x=1 names table a"b.
        std::vector<std::pair<QString, QString>> m;
        if (!sqlite()) return m;
        const std::u16string& t = st.text;
        size_t f = t.find(u"* FROM \"");
        if (t.rfind(u"SELECT ", 0) != 0 || f == std::u16string::npos) return m;
        std::u16string head = t.substr(7, f - 7);
        if (!head.empty() && head != u"rowid, " && !(st.keyFirst && head.back() == u' ')) return m;
        std::u16string name;
        // Skips past the eight characters of '* FROM "' to the start of the name.
        size_t p = f + 8;
        for (; p < t.size(); ++p) {
            if (t[p] == u'"') {
                if (p + 1 < t.size() && t[p + 1] == u'"') {
                    name += u'"';
                    ++p;
                    continue;
                }
                break;
            }
            name += t[p];
        }
        // Text after the closing quote must be empty or start with " WHERE "; anything else
        // returns the empty list.
        std::u16string rest = t.substr(std::min(p + 1, t.size()));
        if (!rest.empty() && rest.rfind(u" WHERE ", 0) != 0) return m;
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(%1)").arg(sqlText(name))))
            while (q.next()) m.emplace_back(q.value(0).toString(), q.value(1).toString());
        return m;
    }

    QString conn_;
    int kind_;
    bool writable_;
};

bool exists(const std::u16string& p) { return QFileInfo::exists(qs(p)); }

}  // namespace

// Builds DSN=...;UID=...;PWD=..., leaving out an empty user or password; false when a value holds
// NUL, CR or LF.
bool odbcConnectString(const std::u16string& dsn, const std::u16string& user, const std::u16string& password,
                       std::u16string& out) {
    auto brace = [](const std::u16string& v, std::u16string& o) {
        for (char16_t c : v)
            if (c == 0 || c == u'\r' || c == u'\n') return false;
        // Plain values go as they are (the driver manager looks DSN names up
        // literally); any other is braced with "}" doubled.
        bool plain = !v.empty() && v.front() != u' ' && v.back() != u' ';
        for (char16_t c : v) plain = plain && c != u';' && c != u'{' && c != u'}' && c != u'=';
        if (plain) {
            o += v;
            return true;
        }
        // Braced values double each closing brace: pa;ss} becomes {pa;ss}}}.
        o += u'{';
        for (char16_t c : v) {
            if (c == 0 || c == u'\r' || c == u'\n') return false;
            if (c == u'}') o += u'}';
            o += c;
        }
        o += u'}';
        return true;
    };
    out = u"DSN=";
    if (!brace(dsn, out)) return false;
    if (!user.empty()) {
        out += u";UID=";
        if (!brace(user, out)) return false;
    }
    if (!password.empty()) {
        out += u";PWD=";
        if (!brace(password, out)) return false;
    }
    return true;
}

// Dispatches on rq.kind. Failures before a source exists remove the connection name through fail;
// after a source is made, returning null lets its destructor remove it.
std::unique_ptr<DataSource> QtDataSourceFactory::open(const OpenRequest& rq, std::u16string& err) {
    QString conn = newConnectionName();
    auto fail = [&](std::u16string m) -> std::unique_ptr<DataSource> {
        err = std::move(m);
        QSqlDatabase::removeDatabase(conn);
        return nullptr;
    };
    if (rq.kind == KSqlite) {
        if (!exists(rq.path)) return fail(u"ファイルが見つからない");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return fail(u"SQLite のドライバーがない (libqt6sql6-sqlite)");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            d.setDatabaseName(qs(rq.path));
            // Files opened without allowChange are opened read-only by SQLite itself.
            if (!rq.allowChange) d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!d.open()) return fail(us(d.lastError().text()));
            QSqlQuery q(d);
            // Foreign key enforcement is switched on for this connection.
            q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            // A file that is not a database fails here rather than later.
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) return fail(us(q.lastError().text()));
        }
        return std::make_unique<QtSource>(conn, rq.kind, rq.allowChange);
    }
    if (rq.kind == KTxt || rq.kind == KCsv || rq.kind == KDbase || rq.kind == KFox) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return fail(u"SQLite のドライバーがない (libqt6sql6-sqlite)");
        std::string path = QFile::encodeName(qs(rq.path)).toStdString();
        SnapshotTable t;
        std::u16string e;
        std::vector<int> w, dc;
        std::vector<char> ty;
        if (rq.kind == KDbase || rq.kind == KFox) {
            // The table is named after the file up to its first dot: orders.v2.dbf gives orders.
            if (!readDbf(path, fileNameOf(rq.path).substr(0, fileNameOf(rq.path).find(u'.')), t, e)) return fail(e);
        } else {
            std::string bytes;
            FileResult fr = readWholeFile(path, bytes);
            if (!fr) return fail(u"ファイルが見つからない");
            if (!readCsv(bytes, fileNameOf(rq.path), t, e)) return fail(e);
        }
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            d.setDatabaseName(QStringLiteral(":memory:"));
            if (!d.open()) return fail(us(d.lastError().text()));
        }
        // Made writable so load can create and fill the table; the final state is set below.
        auto src = std::make_unique<QtSource>(conn, rq.kind, true);
        if (!src->load(t, e)) {
            err = e;
            return nullptr;
        }
        // Only KDbase files with allowChange stay writable; KFox, CSV and TXT snapshots become
        // query_only.
        bool writable = rq.kind == KDbase && rq.allowChange;
        if (writable) {
            src->dbfPath = path;
            src->dbfTable = t.name;
            // The field layout to write back, by field name.
            dbfLayout(path, w, dc, ty);
            // Layouts pair with fields by index, up to the shorter of the two lists.
            for (size_t i = 0; i < t.fields.size() && i < ty.size(); ++i)
                src->dbfLayouts[t.fields[i].name] = {ty[i], w[i], dc[i]};
        } else {
            QSqlQuery q(src->db());
            q.exec(QStringLiteral("PRAGMA query_only=ON"));
        }
        src->setWritable(writable);
        return src;
    }
    // Each reader may give several tables; all are loaded into the one in-memory database before
    // it turns query_only.
    if (rq.kind == KXls || rq.kind == KPrdx || rq.kind == KMdb) {
        // Read whole into a snapshot; read-only (SQLiteファイルに保存 makes a changeable copy).
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return fail(u"SQLite のドライバーがない (libqt6sql6-sqlite)");
        if (!exists(rq.path)) return fail(u"ファイルが見つからない");
        std::string path = QFile::encodeName(qs(rq.path)).toStdString();
        std::vector<SnapshotTable> ts;
        std::u16string e;
        const std::u16string base = fileNameOf(rq.path).substr(0, fileNameOf(rq.path).find(u'.'));
        bool ok = rq.kind == KXls    ? readXls(path, ts, e)
                  : rq.kind == KPrdx ? readParadox(path, base, ts, e)
                                     : readMdb(path, ts, e);
        if (!ok) return fail(e);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            d.setDatabaseName(QStringLiteral(":memory:"));
            if (!d.open()) return fail(us(d.lastError().text()));
        }
        auto src = std::make_unique<QtSource>(conn, rq.kind, true);
        for (const auto& t : ts)
            if (!src->load(t, e)) {
                err = e;
                return nullptr;
            }
        QSqlQuery q(src->db());
        q.exec(QStringLiteral("PRAGMA query_only=ON"));
        src->setWritable(false);
        return src;
    }
    if (rq.kind == KPg) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return fail(u"PostgreSQL のドライバーがない (libqt6sql6-psql)");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
            d.setHostName(qs(rq.host));
            // An empty port keeps the driver's default; non-numeric text converts to 0.
            if (!rq.port.empty()) d.setPort(QString::fromStdU16String(rq.port).toInt());
            d.setDatabaseName(qs(rq.dbname));
            d.setUserName(qs(rq.user));
            d.setPassword(qs(rq.password));
            if (!d.open()) return fail(us(d.lastError().text()));
        }
        return std::make_unique<QtSource>(conn, rq.kind, rq.allowChange);
    }
    if (rq.kind == KOdbc) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            return fail(u"ODBC のドライバーがない (libqt6sql6-odbc)");
        std::u16string cs;
        if (!odbcConnectString(rq.dsn, rq.user, rq.password, cs)) return fail(u"接続の設定に使えない文字がある");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), conn);
            // The driver passes a text naming a driver or server as it is and
            // puts "DSN=" before any other.
            QString name = qs(cs);
            // Without DRIVER= or SERVER= the leading "DSN=" is cut off (mid(4)), so
            // "DSN=sales;UID=u" is passed as "sales;UID=u".
            if (!name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) &&
                !name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
                name = name.mid(4);
            d.setDatabaseName(name);
            if (!d.open()) return fail(us(d.lastError().text()));
        }
        return std::make_unique<QtSource>(conn, rq.kind, rq.allowChange);
    }
    return fail(u"このファイルを読む部品がない ( SQLite, CSV, TXT, DBF を使用 )");
}

// O_EXCL makes creation fail when the file already exists, so an existing file is never
// overwritten. VACUUM then writes a complete empty database into it; on any failure the new file
// is removed.
bool QtDataSourceFactory::createSqlite(const std::u16string& path, std::u16string& err) {
    QByteArray p = QFile::encodeName(qs(path));
    int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        err = errno == EEXIST ? u"ファイルが既にある" : u"ファイルを作成できない";
        return false;
    }
    ::close(fd);
    QString conn = newConnectionName();
    bool ok;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(qs(path));
        ok = d.open();
        if (ok) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("PRAGMA user_version=0")) && q.exec(QStringLiteral("VACUUM"));
        }
        if (!ok) err = us(d.lastError().text());
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok) ::unlink(p.constData());
    return ok;
}

// Copies every base table, skipping views, into a new SQLite file, with column types reduced to
// INTEGER, DOUBLE, BLOB or TEXT, all through one exec call and so one transaction. On failure the
// new source is closed before its file is deleted.
bool QtDataSourceFactory::saveAsSqlite(DataSource& from, const std::u16string& path, std::u16string& err) {
    std::vector<TableInfo> tables;
    if (!from.tables(tables, err)) return false;
    if (!createSqlite(path, err)) return false;
    OpenRequest rq;
    rq.kind = KSqlite;
    rq.path = path;
    auto to = open(rq, err);
    if (!to) return false;
    std::vector<Statement> sts;
    for (const auto& t : tables) {
        if (t.type != u"TABLE") continue;
        ResultSet rs;
        if (!from.query({u"SELECT * FROM " + quoteIdent(t.name), {}, false}, rs, err)) return false;
        std::u16string cols, marks;
        for (size_t i = 0; i < rs.fields.size(); ++i) {
            const auto& f = rs.fields[i];
            // Logical columns are stored as INTEGER, like integer ones.
            std::u16string decl = isIntegerType(f.type) || isLogicalType(f.type) ? u"INTEGER"
                                  : isNumericType(f.type)                        ? u"DOUBLE"
                                  : isBinaryType(f.type)                         ? u"BLOB"
                                                                                 : u"TEXT";
            cols += (i ? u", " : u"") + quoteIdent(f.name) + u" " + decl;
            marks += i ? u", ?" : u"?";
        }
        sts.push_back({u"CREATE TABLE " + quoteIdent(t.name) + u" (" + cols + u")", {}, false});
        for (auto& row : rs.rows)
            sts.push_back({u"INSERT INTO " + quoteIdent(t.name) + u" VALUES (" + marks + u")", std::move(row), false});
    }
    if (!to->exec(sts, err)) {
        to.reset();
        QFile::remove(qs(path));
        return false;
    }
    return true;
}

}  // namespace miqor
