// A formula compiled (the names it lists) and evaluated in a session of an
// archive that holds the small tables, so lookups, statements and scripts
// the formula starts have rows to reach. The first byte chooses whether
// substitutions apply; the rest is the formula.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsformula.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const quilbase::clsString formula(input.Rest());

    const quilbase::clsFormula compiled(formula, true);
    quilbase::clsStrings names;
    compiled.ListNames(names, (options & 2) != 0);

    zorvan::clsArchivio archive;
    if (!fuzzing::AddSmallTables(archive)) return 0;
    zorvan::clsUser* session = archive.GetCurrentUser();
    quilbase::clsString result;
    session->Compute(formula, result, (options & 1) != 0);
    return 0;
}
