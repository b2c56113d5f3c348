/*
 * Turns the engine's codes for an unreadable formula into Italian phrases, using the text at the
 * stopping position to quote a function name or tell which parenthesis is at fault.
 */
#include "components/data/Formulaletta.h"

#include "expr/Clsparser.h"

namespace formule {

std::string NomeIn(const std::string& text, std::size_t position) {
    if (position >= text.size()) return std::string();
    // For "SOMMA(1)" at 0 the parenthesis is found at 5, giving "SOMMA"; with no ending character
    // the count is huge and substr stops at the end of the text.
    return text.substr(position,
                       text.find_first_of(" \t\r\n,=#<>&+-*/\\^~()'\"", position) - position);
}

quilbase::clsString PercheNonSiLegge(int code, const std::string& text, std::size_t position) {
    using quilbase::clsString;
    switch (code) {
    case zorvan::kErrUnknownFunction:
        return "non conosco la funzione \"" + clsString(NomeIn(text, position).c_str()) + "\"";
    case zorvan::kErrParentheses:
        // The size test guards the index; a position at the end counts as an unclosed opening
        // parenthesis.
        return position < text.size() && text[position] == ')'
                   ? "la parentesi chiusa non ne chiude una aperta"
                   : "la parentesi aperta non si chiude";
    case zorvan::kErrMissingOperator:
        return "manca un operatore tra due valori (& unisce due testi)";
    case zorvan::kErrMissingQuote:
        return "l'apice che apre il testo non si chiude";
    case zorvan::kErrParser:
    case zorvan::kErrParameterCount:
    case zorvan::kErrMissingParameter:
        return "a un operatore o a una funzione mancano dei valori";
    default:
        return clsString();
    }
}

} // namespace formule
