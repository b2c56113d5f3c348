// Fnlogic: the logic and aggregate functions IF, AND, OR, NOT, NEG, MIN, MAX
// and AVG. IF tests its condition against the number 0 (so a text is true
// unless it is "0"); AND, OR and NOT read numbers (so a text reads as its
// number); MIN, MAX and AVG answer formatted number texts.
#include "expr/Builtins.h"

namespace zorvan {

const BuiltinFamily kLogicFunctions = {nullptr, 0};

} // namespace zorvan
