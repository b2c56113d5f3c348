// Databasefunctions: the families of the formula language's database
// functions, which read the archive's tables, sheets and scripts. They are
// built-in functions like the others (expr/Builtins.h) but stand on the
// archive, so they live on the SQL floor and join the dispatch table while
// the program starts (query/Queryfloor.cpp).
#pragma once

#include "expr/Builtins.h"

namespace zorvan {

extern const BuiltinFamily kLookupFunctions;  // Fnlookup.cpp: FT FTY FMIN FMAX FINTER FGET...
extern const BuiltinFamily kSearchFunctions;  // Fnsearch.cpp: FSEARCH FTSEARCH
extern const BuiltinFamily kExecuteFunctions; // Fnexecute.cpp: FEXECUTE FSCRIPT
extern const BuiltinFamily kSheetFunctions;   // Fnsheet.cpp: FRADD.. FRZERO SUM

} // namespace zorvan
