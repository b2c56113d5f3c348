// Formulaletta: why a formula cannot be read, in words a person reads, from
// the engine's reading of it (TZorvanArchive::ReadExpression): the form of
// the text, not its values.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstddef>
#include <string>

namespace formule {

// The name that starts at position of text: up to the first character that
// ends one.
std::string NomeIn(const std::string& text, std::size_t position);

// The words for a code that says the text cannot be read, position being
// where the reading stopped: an unknown function, a parenthesis, an operator
// or a quote missing, values missing ("la parentesi aperta non si chiude").
// Empty for every other code: those depend on the values read.
quilbase::clsString PercheNonSiLegge(int code, const std::string& text, std::size_t position);

} // namespace formule
