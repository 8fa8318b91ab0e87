// The database window's data sources on QtSql: SQLite files, PostgreSQL and
// ODBC servers, and foreign files (CSV, text, dBase) read by our own readers
// into an in-memory SQLite snapshot.
#pragma once
#include <memory>

#include "database/DataSource.h"

namespace miqor {

class QtDataSourceFactory : public db::DataSourceFactory {
public:
    std::unique_ptr<db::DataSource> open(const db::OpenRequest& rq, std::u16string& err) override;
    bool createSqlite(const std::u16string& path, std::u16string& err) override;
    bool saveAsSqlite(db::DataSource& from, const std::u16string& path, std::u16string& err) override;
};

// The ODBC connection text: values in braces with "}" doubled; false when a
// value holds NUL, CR or LF.
bool odbcConnectString(const std::u16string& dsn, const std::u16string& user, const std::u16string& password,
                       std::u16string& out);

}  // namespace miqor
