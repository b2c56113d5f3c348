// Datachain: the archive component over a table file, a data set selecting
// its whole table and a data source on the data set, named as forms name
// them, for the benchmarks that measure the data components. The data set
// is left unconnected, so clients can be linked to the source first.
#pragma once

#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/data/Zorvanarchive.h"

namespace benchsupport {

struct DataChain {
    DataChain(const quilbase::clsString& file, const char* table) {
        archive.SetName("Archivio");
        archive.SetArchive(file);
        archive.SetConnected(true);
        dataSet.SetName(table);
        dataSet.SetSql(AnsiString("select * from ") + table);
        dataSet.SetZorvanArchive(&archive);
        source.SetName("Fonte");
        source.SetZorvanDataSet(&dataSet);
    }
    TZorvanArchive archive{nullptr};
    TZorvanDataSet dataSet{nullptr};
    TZorvanDataSource source{nullptr};
};

} // namespace benchsupport
