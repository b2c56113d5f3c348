// Support: an archive component over a new archive in a temporary folder,
// with the tables an apportionment reads and writes, and the worked 2023
// apportionment the calculation tests share.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/Zorvanarchive.h"
#include "tests/support/Calctables.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

namespace calctest {

class ArchivioCalcolo : public ::testing::Test {
protected:
    void SetUp() override {
        archivio = std::make_unique<TZorvanArchive>(nullptr);
        archivio->SetName("Archivio");
        const std::string base = dir.Path();
        ASSERT_TRUE(archivio->New((base + "/riparti.qvx").c_str(), (base + "/blob").c_str()));
        ASSERT_TRUE(archivio->GetConnected());
        ASSERT_TRUE(archivio->CreateTables(testsupport::CalcTables()));
    }

    // One row; values in SQL form ('text', numbers).
    void Riga(const char* table, const char* fields, const std::string& values) {
        const std::string sql =
            std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
        ASSERT_EQ(archivio->SqlExecute(sql.c_str()), 1) << sql;
    }

    // The worked apportionment 7 of 2023 (see the expectations in the tests).
    void Esempio() {
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             "7,1,3,10,11,12,'15/04/2023','01/01/2023','31/03/2023',600,420,2");
        Riga("Condomini", "idCondominio,Nome,Comune,IBAN", "1,'Condominio Aurora','Pavia','IT00X'");
        Riga("Usi", "idUso,Nome", "1,'Domestico'");
        Riga("Usi", "idUso,Nome", "2,'Commerciale'");
        Riga("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso",
             "1,1,3,'Scala A',21,1");
        Riga("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso",
             "2,1,1,'Scala B',22,1");
        Riga("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso",
             "3,1,2,'Negozio',23,2");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "10,1,'01/01/2023','mc'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "11,1,'02/03/2023','mc'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "12,1,'02/03/2023','millesimi'");
        const char* dettaglio = "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone";
        Riga("Dettagli", dettaglio, "1,10,1,1,1000,2");
        Riga("Dettagli", dettaglio, "2,10,2,2,500,4");
        Riga("Dettagli", dettaglio, "3,10,3,3,300,3");
        Riga("Dettagli", dettaglio, "4,11,1,1,1040,2");
        Riga("Dettagli", dettaglio, "5,11,2,2,580,4");
        Riga("Dettagli", dettaglio, "6,11,3,3,320,3");
        Riga("Dettagli", dettaglio, "7,11,4,0,0,0");
        Riga("Dettagli", dettaglio, "8,12,1,1,250,0");
        Riga("Dettagli", dettaglio, "9,12,2,3,750,0");
        Riga("Dettagli", dettaglio, "10,12,3,9,500,0");
        Riga("Parametri", "idParametro,idInterno,Nome,Valore", "1,1,'QUOTA',1");
        Riga("Parametri", "idParametro,idInterno,Nome,Valore", "2,2,'QUOTA',2");
        Riga("Parametri", "idParametro,idInterno,Nome,Valore", "3,3,'QUOTA',0.5");
        Riga("Rate", "idRata,idRiparto,Data,Percentuale", "1,7,'31/05/2023',30");
        Riga("Rate", "idRata,idRiparto,Data,Percentuale", "2,7,'31/08/2023',30");
        Riga("Rate", "idRata,idRiparto,Data,Percentuale", "3,7,'30/11/2023',40");
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "3,1,'Tariffa 2023','01/01/2023'");
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        Riga("Voci", voce, "1,3,1,0,0,'Base',0.5,0,100,0,0,0,'',10");
        Riga("Voci", voce, "2,3,2,1,0,'Eccedenza',1.25,100,0,1,0,0,'',10");
        Riga("Voci", voce, "3,3,3,0,4,'Depurazione',84,0,0,0,0,0,'',10");
        Riga("Voci", voce, "4,3,4,0,2,'Quota fissa',36.5,0,0,0,1,0,'',22");
        Riga("Voci", voce, "5,3,5,2,6,'Per persona',5,0,0,0,0,0,'',0");
        Riga("Voci", voce, "6,3,6,0,5,'Quota',10,0,0,0,0,0,'QUOTA*PREZZO',22");
    }

    int Conta(const char* sql) { return archivio->QueryInt(sql, -1, false); }

    testsupport::TempDir dir;
    std::unique_ptr<TZorvanArchive> archivio;
};

} // namespace calctest
