// Workedapportionment: the rows of the worked apportionments, handed one by
// one to the caller, who inserts them into tables of its own: apportionment
// 7 of 2023 (a condominium of three units, three readings, a tariff of six
// items and three instalments), apportionment 20 (two units whose amounts,
// VAT and residual all round) and apportionment 30 (a condominium of as
// many units as asked). The expected values live with the tests.
#pragma once

#include <algorithm>
#include <cstdio>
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

// Apportionment 20: condominium 2 "Condominio Ginestra", units 21 "Int. 1"
// (Galli Paolo) and 22 "Int. 2" (Conti Sara), read on 1/1/2023 and
// 1/7/2023 over the period 1/1/2023 to 30/6/2023 (181 days: consumption
// is billed as read), 85.4 and 40 mc; "Acqua" 1.10 per mc at VAT 10 % and
// "Quota fissa" 5.00 at VAT 22 %, the residual by consumption, instalments
// of 30, 30 and 40 %, and a bill of 170.81:
//   unit 1: 93.94 + 5.00 + VAT 9.39 (of 9.394) + VAT 1.10 = 109.43
//   unit 2: 44.00 + 5.00 + VAT 4.40 + VAT 1.10 = 54.50
//   residual 170.81 - 163.93 = 6.88 by 85.4 : 40, 4.6854... and 2.1945...:
//   4.69 and 2.19, so unit 1 pays 114.12 and unit 2 56.69;
//   instalments 34.24, 34.23, 45.65 and 17.01, 17.01, 22.67.
// Rounded cell by cell with the tax and the residual share left unrounded
// (9.394 and 4.6827), unit 1's cells would print 114.11 beside its total
// of 114.12.
inline void WorkedTwoUnits(const RowInserter& row) {
    row("Riparti",
        "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
        "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
        "20,2,20,20,21,0,'15/07/2023','01/01/2023','30/06/2023',170.81,0,0");
    row("Condomini", "idCondominio,Nome,Comune,IBAN",
        "2,'Condominio Ginestra','Lodi','IT60X0542811101000000123456'");
    row("Persone", "idPersona,idCondominio,Nominativo", "31,2,'Galli Paolo'");
    row("Persone", "idPersona,idCondominio,Nominativo", "32,2,'Conti Sara'");
    const char* interno = "idInterno,idCondominio,Ordine,Interno,idPersona,idUso";
    row("Interni", interno, "21,2,1,'Int. 1',31,2");
    row("Interni", interno, "22,2,2,'Int. 2',32,2");
    row("Letture", "idLettura,idCondominio,Data,UM", "20,2,'01/01/2023','mc'");
    row("Letture", "idLettura,idCondominio,Data,UM", "21,2,'01/07/2023','mc'");
    const char* dettaglio = "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone";
    row("Dettagli", dettaglio, "21,20,1,21,1000,2");
    row("Dettagli", dettaglio, "22,20,2,22,500,1");
    row("Dettagli", dettaglio, "23,21,1,21,1085.4,2");
    row("Dettagli", dettaglio, "24,21,2,22,540,1");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "21,20,'31/07/2023',30");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "22,20,'30/09/2023',30");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "23,20,'30/11/2023',40");
    row("Tariffe", "idTariffa,Ordine,Nome,Data", "20,20,'Tariffa Ginestra','01/01/2023'");
    const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA";
    row("Voci", voce, "21,20,1,0,1,'Acqua',1.1,10");
    row("Voci", voce, "22,20,2,0,2,'Quota fissa',5,22");
}

// Apportionment 30: condominium 3 of `units` units 1001, 1002, ... (person
// of the same key, display order the reverse of the keys), read on
// 1/1/2023 and 1/7/2023 over the period 1/1/2023 to 30/6/2023; unit u uses
// 20 + 37u mod 400 mc and u mod 7 tenths, and counts 1 + u mod 4 persons. A
// tariff of two bands (0.57 per mc to 100, 1.33 past it, VAT 10 %), a
// yearly quota of 36.50 prorated (VAT 22 %), 5.17 a person (no VAT) and a
// purification cost of 12,345.67 shared by consumption (VAT 10 %); the
// residual by consumption, instalments of 33.5, 33.5 and 33 %, and a bill
// about 1,234.56 over the amounts.
inline void ManyUnits(const RowInserter& row, int units) {
    row("Condomini", "idCondominio,Nome,Comune,IBAN",
        "3,'Condominio Parco Grande','Milano','IT60X0542811101000000123456'");
    row("Letture", "idLettura,idCondominio,Data,UM", "30,3,'01/01/2023','mc'");
    row("Letture", "idLettura,idCondominio,Data,UM", "31,3,'01/07/2023','mc'");
    row("Tariffe", "idTariffa,Ordine,Nome,Data", "30,30,'Tariffa Parco Grande','01/01/2023'");
    const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                       "Infinito,Riproporziona,IVA";
    row("Voci", voce, "31,30,1,0,0,'Fascia agevolata',0.57,0,100,0,0,10");
    row("Voci", voce, "32,30,2,0,0,'Eccedenza',1.33,100,0,1,0,10");
    row("Voci", voce, "33,30,3,0,2,'Quota fissa',36.5,0,0,0,1,22");
    row("Voci", voce, "34,30,4,0,6,'Per persona',5.17,0,0,0,0,0");
    row("Voci", voce, "35,30,5,0,4,'Depurazione',12345.67,0,0,0,0,10");
    const char* dettaglio = "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone";
    double bolletta = 12345.67 * 1.1 + 1234.56;
    for (int u = 1; u <= units; ++u) {
        const std::string id = std::to_string(1000 + u);
        const int persone = 1 + u % 4;
        const double consumo = 20 + 37 * u % 400 + (u % 7) / 10.0;
        row("Persone", "idPersona,idCondominio,Nominativo",
            id + ",3,'Condomino " + std::to_string(u) + "'");
        row("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso",
            id + ",3," + std::to_string(units - u) + ",'" + std::to_string(u) + "'," + id + ",2");
        char lettura[32];
        std::snprintf(lettura, sizeof lettura, "%.1f", 1000 + u + consumo);
        row("Dettagli", dettaglio,
            std::to_string(10000 + u) + ",30," + std::to_string(u) + "," + id + "," +
                std::to_string(1000 + u) + "," + std::to_string(persone));
        row("Dettagli", dettaglio,
            std::to_string(20000 + u) + ",31," + std::to_string(u) + "," + id + "," + lettura +
                "," + std::to_string(persone));
        bolletta += (0.57 * std::min(consumo, 100.0) + 1.33 * std::max(consumo - 100, 0.0)) * 1.1 +
                    36.5 * 181 / 365 * 1.22 + 5.17 * persone;
    }
    char totale[32];
    std::snprintf(totale, sizeof totale, "%.2f", bolletta);
    row("Riparti",
        "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
        "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
        std::string("30,3,30,30,31,0,'15/07/2023','01/01/2023','30/06/2023',") + totale + ",0,0");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "31,30,'31/07/2023',33.5");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "32,30,'30/09/2023',33.5");
    row("Rate", "idRata,idRiparto,Data,Percentuale", "33,30,'30/11/2023',33");
}

} // namespace testsupport
