// What a page writes out it reads back unchanged. As found by hand: the
// items' "Copia" (items of no use), then "Incolla dati" of the same text,
// was refused ('Il campo "Uso" non ha un valore di chiave "0"') while
// "Importa da file..." took it; and a file of the second condominium's
// persons imported with the first one chosen made "1 nuova", the second
// condominium then holding the person twice under one key.
#include "app/Cornice.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "tests/app/Finestra.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// The application's tables, as the schema declares them.
constexpr const char* kTabelle[] = {
#define NIMBRA_TABLE(name, fields, key, index, links) #name,
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
    "ZSYSMODULI", "ZSYSCELLEMODULO",
};

struct Pagina {
    TTabSheet* TfrmMainNimbra::*page;
    const char* grid;
};
// Every page with a table of its own, and its grid.
constexpr Pagina kPagine[] = {
    {&TfrmMainNimbra::tbsUsi, "grdUsi"},           {&TfrmMainNimbra::tbsTariffe, "grdTariffe"},
    {&TfrmMainNimbra::tbsVoci, "grdVoci"},         {&TfrmMainNimbra::tbsCondomini, "grdCondomini"},
    {&TfrmMainNimbra::tbsPersone, "grdPersone"},  {&TfrmMainNimbra::tbsInterni, "grdInterni"},
    {&TfrmMainNimbra::tbsLetture, "grdDettagli"},  {&TfrmMainNimbra::tbsRiparti, "grdRiparti"},
    // The pages' other grids: the readings beside their values (as found by
    // hand, Copia wrote the values whichever grid had the focus), a bill's
    // instalments, a unit's parameters.
    {&TfrmMainNimbra::tbsLetture, "grdLetture"},  {&TfrmMainNimbra::tbsRiparti, "grdRate"},
    {&TfrmMainNimbra::tbsInterni, "grdParametri"},
};

class AndataRitorno : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        SuRipartoDiTreInterni();
    }
    // Every row of every table, every field as the archive holds it.
    std::string Archivio() {
        std::string all;
        TZorvanArchive& a = *w->archivio;
        for (const char* table : kTabelle) {
            const int h = a.SqlQuery(quilbase::clsString("select * from ") + table, "");
            if (h < 0) continue;
            all += std::string(table) + ":\n";
            for (; !a.SqlEof(h); a.SqlNext(h)) {
                for (int c = 0; c < a.SqlGetColCount(h); ++c)
                    all += a.SqlGetTextFieldByColumn(h, c, kPlainField).ToStd() + "\t";
                all += "\n";
            }
            a.SqlClose(h);
        }
        return all;
    }
};

// On every page, "Copia" then "Incolla dati" of the same text, and
// "Esporta su file..." then "Importa da file..." of the same file, change
// nothing in the archive and say that nothing changed.
TEST_F(AndataRitorno, WhatAPageWritesOutReadsBackUnchanged) {
    for (int interno = 1; interno <= 3; ++interno)
        Sql("insert into Parametri(idParametro,idInterno,Nome,Valore) values(" +
            std::to_string(interno) + "," + std::to_string(interno) + ",'Box','1')");
    Rileggi();
    w->tblCondomini->First();
    // Items of no use, and of every kind.
    Vai("tblTariffe", "idTariffa", 2);
    const std::string prima = Archivio();
    for (const Pagina& p : kPagine) {
        TTabSheet* page = (*w).*p.page;
        SCOPED_TRACE(page->Caption().Str());
        SCOPED_TRACE(p.grid);
        w->cornice->MostraScheda(page);
        auto* grid = w->Find<TZorvanGrid>(p.grid);
        ASSERT_NE(grid, nullptr);
        for (TControl* c = grid; c; c = c->Parent())
            if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl() != w->pag)
                sheet->PageControl()->SetActivePage(sheet);
        auto* pagina = Fuoco<TZorvanGrid>(page, p.grid);
        ASSERT_EQ(pagina, grid);
        ASSERT_GT(grid->GetZorvanDataSource()->GetZorvanDataSet()->GetRowCount(), 0);
        script.Dimentica();
        Azione("actCopia");
        script.Dimentica();
        Azione("actIncolla");
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].rfind("Non ho cambiato nulla", 0), 0u) << script.messages[0];
        EXPECT_EQ(Archivio(), prima) << "after the paste";
        // Only the page's own table goes to a file and back.
        if (grid->GetZorvanDataSource()->GetZorvanDataSet() != w->cornice->DataSetCorrente) continue;

        const std::string file = dir.File("pagina.txt");
        script.files = {file};
        Azione("actEsportaSuFile");
        script.Dimentica();
        script.files = {file};
        Azione("actImportaDaFile");
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_NE(script.messages[0].find(": nessuna riga cambiata, nessuna nuova, "),
                  std::string::npos)
            << script.messages[0];
        EXPECT_EQ(Archivio(), prima) << "after the import";
    }
}

// A file of another condominium's persons, imported with the first one
// chosen: the row whose key exists is that row, another condominium's, and
// is refused naming it; nothing is added. The same file on its own
// condominium changes it in place.
TEST_F(AndataRitorno, ARowOfAnotherCondominiumIsThatRowNeverASecondOne) {
    Sql("insert into Condomini(idCondominio,Nome) values(2,'Betulla')");
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(9,2,'Viola')");
    Rileggi();
    Vai("tblCondomini", "idCondominio", 2);
    w->cornice->MostraScheda(w->tbsPersone);
    const std::string file = dir.File("persone.txt");
    script.files = {file};
    Azione("actEsportaSuFile");

    // The file imported with that condominium chosen.
    const auto importa = [&](int condominio) {
        Vai("tblCondomini", "idCondominio", condominio);
        w->cornice->MostraScheda(w->tbsPersone);
        script.Dimentica();
        script.files = {file};
        Azione("actImportaDaFile");
    };
    importa(1);
    EXPECT_EQ(script.messages,
              Rows{"Non ho importato nulla dal file " + file +
                   ", riga 2: la scheda di chiave 9 appartiene a \"Betulla\" (Condominio), non a "
                   "quello scelto: scegli \"Betulla\" per cambiarla."});
    EXPECT_EQ(Column("select idPersona from Persone where Nominativo='Viola'"), Rows{"9"});
    EXPECT_EQ(Column("select idCondominio from Persone where idPersona=9"), Rows{"2"});

    importa(2);
    EXPECT_EQ(script.messages,
              Rows{"Ho importato il file " + file +
                   ": nessuna riga cambiata, nessuna nuova, 1 lasciata com'era."});
    EXPECT_EQ(Column("select idPersona from Persone where Nominativo='Viola'"), Rows{"9"});
}

} // namespace
