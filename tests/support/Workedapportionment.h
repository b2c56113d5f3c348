// Workedapportionment: the rows of the worked apportionment 7 of 2023 (a
// condominium of three units, three readings, a tariff of six items and
// three instalments), handed one by one to the caller, who inserts them into
// tables of its own. The expected values live with the calculation's tests.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// row(table, fields, values): one row; values in SQL form ('text', numbers).
using RowInserter =
    std::function<void(const char* table, const char* fields, const std::string& values)>;

inline void WorkedApportionment(const RowInserter& row) {
    row("Riparti",
        "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
        "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
        "7,1,3,10,11,12,'15/04/2023','01/01/2023','31/03/2023',600,420,2");
    row("Condomini", "idCondominio,Nome,Comune,IBAN", "1,'Condominio Aurora','Pavia','IT00X'");
    row("Persone", "idPersona,idCondominio,Nominativo", "21,1,'Rossi Mario'");
    row("Persone", "idPersona,idCondominio,Nominativo", "22,1,'Bianchi Anna'");
    row("Persone", "idPersona,idCondominio,Nominativo", "23,1,'Verdi Srl'");
    row("Usi", "idUso,Nome", "1,'Domestico'");
    row("Usi", "idUso,Nome", "2,'Commerciale'");
    row("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso", "1,1,3,'Scala A',21,1");
    row("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso", "2,1,1,'Scala B',22,1");
    row("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso", "3,1,2,'Negozio',23,2");
    row("Letture", "idLettura,idCondominio,Data,UM", "10,1,'01/01/2023','mc'");
    row("Letture", "idLettura,idCondominio,Data,UM", "11,1,'02/03/2023','mc'");
    row("Letture", "idLettura,idCondominio,Data,UM", "12,1,'02/03/2023','millesimi'");
    const char* dettaglio = "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone";
    row("Dettagli", dettaglio, "1,10,1,1,1000,2");
    row("Dettagli", dettaglio, "2,10,2,2,500,4");
    row("Dettagli", dettaglio, "3,10,3,3,300,3");
    row("Dettagli", dettaglio, "4,11,1,1,1040,2");
    row("Dettagli", dettaglio, "5,11,2,2,580,4");
    row("Dettagli", dettaglio, "6,11,3,3,320,3");
    row("Dettagli", dettaglio, "7,11,4,0,0,0");
    row("Dettagli", dettaglio, "8,12,1,1,250,0");
    row("Dettagli", dettaglio, "9,12,2,3,750,0");
    row("Dettagli", dettaglio, "10,12,3,9,500,0");
    row("Parametri", "idParametro,idInterno,Nome,Valore", "1,1,'QUOTA',1");
    row("Parametri", "idParametro,idInterno,Nome,Valore", "2,2,'QUOTA',2");
    row("Parametri", "idParametro,idInterno,Nome,Valore", "3,3,'QUOTA',0.5");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "1,7,'31/05/2023',30");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "2,7,'31/08/2023',30");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "3,7,'30/11/2023',40");
    row("Tariffe", "idTariffa,Ordine,Nome,Data", "3,1,'Tariffa 2023','01/01/2023'");
    const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                       "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
    row("Voci", voce, "1,3,1,0,0,'Base',0.5,0,100,0,0,0,'',10");
    row("Voci", voce, "2,3,2,1,0,'Eccedenza',1.25,100,0,1,0,0,'',10");
    row("Voci", voce, "3,3,3,0,4,'Depurazione',84,0,0,0,0,0,'',10");
    row("Voci", voce, "4,3,4,0,2,'Quota fissa',36.5,0,0,0,1,0,'',22");
    row("Voci", voce, "5,3,5,2,6,'Per persona',5,0,0,0,0,0,'',0");
    row("Voci", voce, "6,3,6,0,5,'Quota',10,0,0,0,0,0,'QUOTA*PREZZO',22");
}

} // namespace testsupport
