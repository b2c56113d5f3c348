// Archiveodbc: the archive's links to ODBC databases.
//
// ZSYSODBC names the databases; every link closes the connections of the
// previous one and connects each row again, writing its Status (1 connected,
// 0 not). Closed connections stay in the collection under "BAD_DB_<index>",
// so a result still holding one of their statements never sees it freed.
// Only the archive the user opens as theirs links: a load links when its
// options ask (clsLoadArchive::linkOdbc) and otherwise only closes the links
// of the archive it replaces, leaving the rows of a file from outside as
// data.
#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Kvodbc.h"

#include <memory>
#include <new>

namespace zorvan {

using quilbase::clsString;

void clsArchivio::UnlinkODBC() {
    for (int i = 0; i < odbcDatabases_->Count(); ++i) {
        kvodbc::clsOdbcDatabase* database = odbcDatabases_->GetValue(i);
        if (!database) continue;
        database->Close();
        clsString index;
        index.SetInt(i);
        odbcDatabases_->SetKey(i, "BAD_DB_" + index);
    }
}

bool clsArchivio::LinkODBC() {
    UnlinkODBC();
    const clsQueryHandle query(*this, "select * from ZSYSODBC order by Name", QueryRows::All);
    if (const int handle = query.Get(); handle >= 0) {
        for (int row = SqlFirst(handle); row >= 0; row = SqlNext(handle)) {
            SqlSetIntFieldByName(handle, "Status", 0);
            auto text = [&](const char* field) { return SqlGetTextFieldByName(handle, field); };
            std::unique_ptr<kvodbc::clsOdbcDatabase> database;
            try {
                database = std::make_unique<kvodbc::clsOdbcDatabase>();
            } catch (const std::bad_alloc&) {
                continue;
            }
            if (!database->Connect(text("Driver"), text("Server"), text("Options"), text("DSN"),
                                   text("User"), text("Password"), text("Database")))
                continue;
            if (odbcDatabases_->Add(text("Name"), database.get()) < 0) continue;
            database.release();
            SqlSetIntFieldByName(handle, "Status", 1);
        }
    }
    return odbcDatabases_->Count() > 0;
}

kvodbc::clsOdbcDatabase* clsArchivio::FindOdbcDatabase(const clsString& name) const {
    const int at = odbcDatabases_->Find(name);
    return at < 0 ? nullptr : odbcDatabases_->GetValue(at);
}

int clsArchivio::GetOdbcDatabaseCount() const {
    return odbcDatabases_->Count();
}

} // namespace zorvan
