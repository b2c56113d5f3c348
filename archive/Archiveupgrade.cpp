// Archiveupgrade: older archive files brought to the current shape while and
// after they are loaded.
//
// Files of format versions 7 to 37 are read by the same loader as the current
// one. Legacy fields go from each table as it is read; after the load, fields
// and tables that later versions added are added, one step per version at
// which they appeared. Nothing is written back here: the next save writes the
// current version.
//
// The steps come with the field operations and the system tables they use;
// until then a file of an older version loads unchanged.
//
// Invariants:
//   1. The stored version is not changed by an upgrade.
//   2. Every step can meet a table in any state: adding a field that exists,
//      or to a missing table, does nothing.
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

namespace zorvan {

void clsArchivio::UpgradeTableWhileLoading(clsRowSet& table) {
    (void)table;
}

void clsArchivio::UpgradeAfterLoading() {}

} // namespace zorvan
