// Archiveformulas: the formula cases of tests/support/Formulas.h run in the
// current session of an archive, as the program runs them: the database
// functions (lookups, searches, sheets, statements) read its tables.
#pragma once

#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

namespace testsupport {

struct ArchiveSession {
    zorvan::clsArchivio archive;

    zorvan::clsParser& Parser() { return *archive.GetCurrentUser(); }
};

class ArchiveFormulaTest : public FormulaTestOn<ArchiveSession> {
protected:
    zorvan::clsArchivio& archive = session.archive;
};

} // namespace testsupport
