#include "app/Coordinata.h"

#include "QuilBase/Clsrecord.h"
#include "app/Formati.h"

using formati::Formato;
using quilbase::clsIBAN;
using quilbase::clsString;

namespace coordinata {

Stampata DaStampare(const clsString& held) {
    Stampata s;
    s.difetto = quilbase::IbanFault(held);
    clsIBAN iban;
    if (s.difetto.IsEmpty()) {
        iban.Parse(held);
    } else {
        // Kept whole: the generic form joins its pieces as they are.
        clsString t = quilbase::UpperCase(held);
        t.KeepAlnum();
        iban.SetGeneric(SubString(t, 0, 2), SubString(t, 2, 2), SubString(t, 4));
    }
    s.iban = iban;
    // ABI, CAB and account are an Italian IBAN's: read from another
    // country's, they would name a bank and account that do not exist.
    if (iban.IsEmpty() || SubString(s.iban, 0, 2) != clsString("IT")) return s;
    s.abi = formati::Testo(Formato::Numero, iban.Abi());
    s.cab = formati::Testo(Formato::Numero, iban.Cab());
    s.conto = s.difetto.IsEmpty() ? iban.Account() : SubString(iban, 15);
    return s;
}

clsString Avviso(const clsString& condominio, const clsString& held) {
    const clsString difetto = quilbase::IbanFault(held);
    if (difetto.IsEmpty()) return difetto;
    const clsString di =
        condominio.IsEmpty() ? clsString() : " del condominio \"" + condominio + "\"";
    return "L'IBAN \"" + held + "\"" + di + " non \xE8 valido: " + difetto +
           ". Le stampe lo riportano intero, come \xE8 scritto: correggilo nella pagina "
           "Condom\xECni.";
}

} // namespace coordinata
