// Calctables: the definitions of the tables an apportionment reads and
// writes, as the groups of seven texts CreateTables takes (name, fields,
// letters, key, order, widths, links). The calculation's tests and its
// benchmark build their archives from them.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

namespace testsupport {

inline quilbase::clsStrings CalcTables() {
    static const char* const tables[][3] = {
        {"Riparti",
         "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
         "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
         "LLLLLLDDDFFL"},
        {"Condomini",
         "idCondominio,Nome,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Fax,EMail,CF,"
         "Note,IBAN",
         "LTTTTTTTTTTTT"},
        {"Interni", "idInterno,idCondominio,Ordine,Interno,Note,idPersona,idUso", "LLLTTLL"},
        {"Persone", "idPersona,idCondominio,Nominativo,Indirizzo,CAP,Comune,Provincia", "LLTTTTT"},
        {"Letture", "idLettura,idCondominio,Data,UM,Note", "LLDTT"},
        {"Dettagli", "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone,Data", "LLLLFFD"},
        {"Tariffe", "idTariffa,Ordine,Nome,Data,Note", "LLTDT"},
        {"Voci",
         "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,Infinito,"
         "Riproporziona,PerNumPersone,Formula,IVA,Minimi,Massimi",
         "LLLLLTFFFLLLTFTT"},
        {"Parametri", "idParametro,idInterno,Nome,Valore", "LLTF"},
        {"Rate", "idRata,idRiparto,Data,Percentuale", "LLDF"},
        {"TotaliRate", "idTotaleRata,idRiparto,idInterno,idPersona,Data,Importo,Ordine", "LLLLDFL"},
        {"Usi", "idUso,Nome", "LT"},
    };
    quilbase::clsStrings groups;
    for (const auto& t : tables)
        for (const char* text : {t[0], t[1], t[2], "", "", "", ""})
            groups.Add(quilbase::clsString(text));
    return groups;
}

} // namespace testsupport
