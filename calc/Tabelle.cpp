/*
 * Builds SQL select texts from table and column descriptors; the where and order by clauses begin
 * with their own space, so they append directly to a select.
 */
#include "calc/Tabelle.h"

using quilbase::clsString;
using quilbase::Decimal;

namespace tabelle {

namespace {

clsString Dove(Colonna dove, int valore) {
    return " where " + clsString(dove.nome) + "=" + Decimal(valore);
}

} // namespace

clsString SelezionaTutto(Tabella t) {
    return "select * from " + clsString(Nome(t));
}

clsString SelezionaTutto(Tabella t, std::initializer_list<Colonna> ordine) {
    return SelezionaTutto(t) + OrdinatoPer(ordine);
}

clsString SelezionaTutto(Colonna dove, int valore) {
    return SelezionaTutto(dove.tabella) + Dove(dove, valore);
}

clsString Seleziona(Colonna campo) {
    return "select " + clsString(campo.nome) + " from " + clsString(Nome(campo.tabella));
}

clsString Seleziona(Colonna campo, Colonna dove, int valore) {
    return Seleziona(campo) + Dove(dove, valore);
}

clsString OrdinatoPer(std::initializer_list<Colonna> campi) {
    clsString testo(" order by ");
    const char* separatore = "";
    for (const Colonna& c : campi) {
        testo += separatore;
        testo += c.nome;
        // Set after the first name, so columns a and b give a,b.
        separatore = ",";
    }
    return testo;
}

clsString CampiDopoLaChiave(Tabella t) {
    const std::string_view campi = Di(t).campi;
    // From a,b,c this keeps b,c; without a comma, find answers npos, and npos + 1 wraps to 0, so
    // the whole list stays.
    return clsString(campi.substr(campi.find(',') + 1));
}

} // namespace tabelle
