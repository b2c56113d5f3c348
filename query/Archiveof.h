// Archiveof: the archive behind the faces that the floors below know. A row
// set sees its archive as a clsTableHost, a parser as a clsFormulaHost; the
// SQL statements and the database functions stand on the archive itself (its
// linked databases, sheets, scripts) and take it from those faces here.
//
// Invariants:
//   1. The archive is the one host of the house, so a host answers its
//      archive; no host answers null, and so would a host of another kind.
#pragma once

#include "archive/Clsarchivio.h"
#include "expr/Formulahost.h"
#include "table/Tablehost.h"

namespace zorvan {

inline clsArchivio* ArchiveOf(clsTableHost* host) {
    return dynamic_cast<clsArchivio*>(host);
}

inline clsArchivio* ArchiveOf(clsFormulaHost* host) {
    return dynamic_cast<clsArchivio*>(host);
}

} // namespace zorvan
