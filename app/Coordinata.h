// Coordinata: the condominium's bank coordinate as the prints show it.
//
// Invariants:
//   1. A coordinate that passes the IBAN check (quilbase::IbanFault) is
//      split and rebuilt by clsIBAN, as the slips have always shown it: ABI
//      and CAB as numbers, the account as its 12 positions.
//   2. One that fails it (an older archive may hold one) is shown as it is
//      held, in capitals with its letters and digits only, never rebuilt nor
//      cut: the account is everything from its position 15. Cut, the slip
//      would name an account that is not the one recorded.
//   3. Without a coordinate ABI, CAB and account are empty, not 0; so are
//      they for a coordinate of another country than Italy, whose IBAN
//      holds no ABI and CAB (its own bank codes are another form).
#pragma once

#include "QuilBase/Clsstring.h"

namespace coordinata {

struct Stampata {
    quilbase::clsString iban, abi, cab, conto;
    // What is wrong with the held text as an IBAN; empty when nothing is.
    quilbase::clsString difetto;
};

Stampata DaStampare(const quilbase::clsString& held);

// What a print over a held coordinate that fails the check says, naming
// the condominium and the text; empty when it passes.
quilbase::clsString Avviso(const quilbase::clsString& condominio, const quilbase::clsString& held);

} // namespace coordinata
