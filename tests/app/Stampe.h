// Stampe: an archive of the application's schema (new, upgraded, with the
// default uses and templates) holding a small apportionment, and the
// helpers the print tests read grids with.
//
//   Condominio Aurora, Via Roma 1, 27100 Pavia (PV), IBAN typed as
//   "it60 x054 2811 1010 0000 0123 456"
//   unit  person         persons  reading 1/1/2023  reading 1/7/2023
//   A1    Rossi Mario    2        100               150      (50)
//   A2    Bianchi Anna   1        200               212.5    (12.5)
//   B1    Verdi Luca     3        1234.5            1334.5   (100)
//   tariff "Tariffa 2023": "Base", a band from 0 without end at 1 per mc,
//   and "Quota fissa", 10 per unit, both with VAT 10 %
//   apportionment 1: 1/1/2023 to 30/6/2023 (181 days), bill 211.75 (the
//   amounts' sum: no residual), two instalments of 50 %
//   amounts: A1 50 + 10 + VAT 6 = 66; A2 12.5 + 10 + 2.25 = 24.75;
//            B1 100 + 10 + 11 = 121
#pragma once

#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Mainnimbra.h"
#include "app/Modello.h"
#include "components/data/Zorvanarchive.h"
#include "print/Quilgrid.h"
#include "remote/Zorvanclient.h"
#include "tests/app/Support.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Workedapportionment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

class RipartoArchive : public AppArchive {
protected:
    void SetUp() override {
        NewAndOpen(File("riparti.dat"));
        EXPECT_GE(nimbra.UpgradeArchive(), 0);
        ASSERT_TRUE(archive.GetConnected());
        ASSERT_TRUE(CreaModello(archive));
    }

    // One row; values in SQL form ('text', numbers).
    void Riga(const char* table, const char* fields, const std::string& values) {
        const std::string sql =
            std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
        ASSERT_EQ(archive.SqlExecute(sql.c_str()), 1) << sql;
    }

    void Esempio() {
        Riga("Condomini", "idCondominio,Nome,Indirizzo,CAP,Comune,Provincia,IBAN",
             "1,'Condominio Aurora','Via Roma 1','27100','Pavia','PV',"
             "'it60 x054 2811 1010 0000 0123 456'");
        const char* persona = "idPersona,idCondominio,Nominativo,Indirizzo,CAP,Comune,Provincia";
        Riga("Persone", persona, "1,1,'Rossi Mario','Via Po 3','27100','Pavia','PV'");
        Riga("Persone", persona, "2,1,'Bianchi Anna','Via Po 5','27100','Pavia','PV'");
        Riga("Persone", persona, "3,1,'Verdi Luca','Corso Cavour 9','20121','Milano','MI'");
        const char* interno = "idInterno,idCondominio,Ordine,Interno,idPersona,idUso,NumPersone";
        Riga("Interni", interno, "1,1,1,'A1',1,2,2");
        Riga("Interni", interno, "2,1,2,'A2',2,2,1");
        Riga("Interni", interno, "3,1,3,'B1',3,3,3");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "10,1,'01/01/2023','mc'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "11,1,'01/07/2023','mc'");
        const char* dettaglio = "idLettura,idCondominio,Ordine,idInterno,Lettura,NumPersone";
        Riga("Dettagli", dettaglio, "10,1,1,1,100,2");
        Riga("Dettagli", dettaglio, "10,1,2,2,200,1");
        Riga("Dettagli", dettaglio, "10,1,3,3,1234.5,3");
        Riga("Dettagli", dettaglio, "11,1,1,1,150,2");
        Riga("Dettagli", dettaglio, "11,1,2,2,212.5,1");
        Riga("Dettagli", dettaglio, "11,1,3,3,1334.5,3");
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "1,1,'Tariffa 2023','01/01/2023'");
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        Riga("Voci", voce, "1,1,1,0,0,'Base',1,0,0,1,0,0,'',10");
        Riga("Voci", voce, "2,1,2,0,2,'Quota fissa',10,0,0,0,0,0,'',10");
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             "1,1,1,10,11,0,'15/07/2023','01/01/2023','30/06/2023',211.75,0,0");
        Riga("Rate", "idRata,idRiparto,Data,Percentuale,Ordine", "1,1,'31/07/2023',50,1");
        Riga("Rate", "idRata,idRiparto,Data,Percentuale,Ordine", "2,1,'30/09/2023',50,2");
    }

    // The example with numbers of every size: A1's first reading 1,125 (one
    // and an eighth), B1's last 451416,375 (a consumption of 450.181,875),
    // A2 of 2,5 persons, a bill of 600.000,00.
    void EsempioDiOgniMisura() {
        Esempio();
        for (const char* sql :
             {"update Dettagli set Lettura=1.125 where idLettura=10 and idInterno=1",
              "update Dettagli set Lettura=451416.375 where idLettura=11 and idInterno=3",
              "update Dettagli set NumPersone=2.5 where idInterno=2",
              "update Riparti set Totale=600000 where idRiparto=1"})
            ASSERT_GE(archive.SqlExecute(sql), 1) << sql;
    }

    // Rows into the test's archive, for the shared worked apportionments.
    testsupport::RowInserter Inserisci() {
        return [this](const char* table, const char* fields, const std::string& values) {
            Riga(table, fields, values);
        };
    }

    // A template of the kind, without configuration or cells.
    int Modulo(int tipo, const char* nome) {
        const std::string sql =
            std::string("insert into ZSYSMODULI(idSubKey,Nome,Titolo) values(") +
            std::to_string(tipo) + ",'" + nome + "','" + nome + "')";
        EXPECT_EQ(archive.SqlExecute(sql.c_str()), 1);
        return archive.QueryInt(
            (std::string("select idModulo from ZSYSMODULI where Nome='") + nome + "'").c_str(), 0);
    }

    // The key of the default template of that name.
    int Predefinito(const char* nome) {
        return archive.QueryInt(
            (std::string("select idModulo from ZSYSMODULI where Nome='") + nome + "'").c_str(), 0);
    }

    quilbase::clsString Configurazione(int key) {
        return archive.QueryStr(
            ("select Configurazione from ZSYSMODULI where idModulo=" + std::to_string(key)).c_str(),
            quilbase::clsString());
    }

    // The archive saved and closed, and the main window opening it, with the
    // per-user folders inside the test's own.
    std::unique_ptr<TfrmMainNimbra> FinestraSullArchivio() {
        EXPECT_TRUE(archive.Save(false));
        archive.SetConnected(false);
        std::filesystem::create_directories(File("config"));
        std::filesystem::create_directories(File("data"));
        config_ =
            std::make_unique<testsupport::EnvScope>("XDG_CONFIG_HOME", File("config").c_str());
        data_ = std::make_unique<testsupport::EnvScope>("XDG_DATA_HOME", File("data").c_str());
        auto w = std::make_unique<TfrmMainNimbra>(nullptr);
        w->archivio->SetArchive(File("riparti.dat").c_str());
        w->ApriArchivio();
        return w;
    }

private:
    std::unique_ptr<testsupport::EnvScope> config_, data_;
};

// The text of a table cell; "<none>" when the row or cell is missing.
inline std::string Testo(TQuilGrid& grid, int row, int column) {
    if (row >= grid.GetRows()) return "<none>";
    GTableRow* r = grid.Row(row);
    if (!r || column >= r->CellCount()) return "<none>";
    GTableCell* c = r->Cell(column);
    return c ? c->Text.ToStd() : "<none>";
}

// The name of a table cell's own style; empty when it has none.
inline std::string Stile(TQuilGrid& grid, int row, int column) {
    GTableRow* r = row < grid.GetRows() ? grid.Row(row) : nullptr;
    GTableCell* c = r && column < r->CellCount() ? r->Cell(column) : nullptr;
    TQuilStyle* s = c ? c->GetOwnStyleP() : nullptr;
    return s ? s->Name.ToStd() : "";
}

// Every cell text of a row.
inline std::vector<std::string> Testi(TQuilGrid& grid, int row) {
    std::vector<std::string> texts;
    GTableRow* r = row < grid.GetRows() ? grid.Row(row) : nullptr;
    for (int c = 0; r && c < r->CellCount(); ++c)
        texts.push_back(r->Cell(c) ? r->Cell(c)->Text.ToStd() : "<none>");
    return texts;
}

} // namespace apptest
