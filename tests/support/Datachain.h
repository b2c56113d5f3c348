// Datachain: the archive component connected to an archive file (saved with
// the settings' key), a data set selecting its whole table and a data source
// on the data set, named as forms name them, for the benchmarks and fuzz
// targets that drive the data components. The data set is left unconnected,
// so clients can be linked to the source (and its statement narrowed) first.
#pragma once

#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/data/Zorvanarchive.h"

namespace testsupport {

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

} // namespace testsupport
