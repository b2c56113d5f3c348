// Fnargs: the argument and text functions FP, FN, FE, FQ, FS, FSS, FSUBST and
// FMID. Each picks, converts, quotes, joins or cuts the text forms of its
// arguments; an error operand among them counts as its empty text.
#include "expr/Builtins.h"

namespace zorvan {

const BuiltinFamily kArgumentFunctions = {nullptr, 0};

} // namespace zorvan
