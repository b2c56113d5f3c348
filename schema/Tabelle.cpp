/*
 * Builds the SQL texts of the application from the names the schema declares, without running
 * them. Whole statements are put together from the smaller builders, and numbers go in through
 * Decimal. The clause builders start with a blank, so their text can be appended straight to a
 * statement.
 */
#include "schema/Tabelle.h"

using quilbase::clsString;
using quilbase::Decimal;

namespace tabelle {

namespace {

clsString NomeDi(Tabella t) {
    return clsString(Nome(t));
}

} // namespace

clsString Campi(std::initializer_list<Colonna> campi) {
    // The explicit span selects the other overload; passing the list itself would call this
    // function again without end.
    return Campi(std::span<const Colonna>(campi.begin(), campi.size()));
}

clsString Campi(std::span<const Colonna> campi) {
    clsString testo;
    // Empty before the first name and a comma afterwards, so no comma leads or trails, and no
    // columns give an empty text.
    const char* separatore = "";
    for (const Colonna& c : campi) {
        testo += separatore;
        testo += c.nome;
        separatore = ",";
    }
    return testo;
}

clsString Qualificato(Colonna campo) {
    return NomeDi(campo.tabella) + "." + campo.nome;
}

clsString SelezionaTutto(Tabella t) {
    return "select * from " + NomeDi(t);
}

clsString SelezionaTutto(Tabella t, std::initializer_list<Colonna> ordine) {
    return SelezionaTutto(t) + OrdinatoPer(ordine);
}

clsString SelezionaTutto(Colonna dove, int valore) {
    return SelezionaTutto(dove.tabella) + Dove(dove, valore);
}

clsString Seleziona(Colonna campo) {
    // The braces select the initializer_list overload; without them this would call itself.
    return Seleziona({campo});
}

clsString Seleziona(Colonna campo, Colonna dove, int valore) {
    return Seleziona(campo) + Dove(dove, valore);
}

clsString Seleziona(std::initializer_list<Colonna> campi) {
    // The first column alone decides the table; the others are not compared with it.
    const Tabella t = campi.size() > 0 ? campi.begin()->tabella : Tabella{};
    return "select " + Campi(campi) + " from " + NomeDi(t);
}

clsString Dove(Colonna dove, int valore) {
    return " where " + clsString(dove.nome) + "=" + Decimal(valore);
}

clsString E(Colonna dove, int valore) {
    return " and " + clsString(dove.nome) + "=" + Decimal(valore);
}

clsString OrdinatoPer(std::initializer_list<Colonna> campi) {
    return " order by " + Campi(campi);
}

clsString OrdinatoPer(std::span<const Colonna> campi) {
    return " order by " + Campi(campi);
}

clsString UnisciA(Colonna campo, Colonna chiave) {
    // A left join keeps the rows whose campo holds 0, the key of no row.
    return " left join " + NomeDi(chiave.tabella) + " on " + Qualificato(campo) + "=" +
           Qualificato(chiave);
}

clsString Inserisci(std::initializer_list<Colonna> campi) {
    const Tabella t = campi.size() > 0 ? campi.begin()->tabella : Tabella{};
    return "insert into " + NomeDi(t) + "(" + Campi(campi) + ")";
}

clsString Aggiorna(Colonna campo, const clsString& valore) {
    return "update " + NomeDi(campo.tabella) + " set " + campo.nome + "=" + valore;
}

clsString Cancella(Colonna dove, int valore) {
    return "delete from " + NomeDi(dove.tabella) + Dove(dove, valore);
}

clsString CampiDopoLaChiave(Tabella t) {
    const std::string_view campi = Di(t).campi;
    // In "idTariffa,Ordine" the comma is at 9, so the text from 10 on is "Ordine".
    return clsString(campi.substr(campi.find(',') + 1));
}

} // namespace tabelle
