// A row's owner, as found by hand with two condominiums: a unit exported
// from "Aurora", its condominium changed to "Betulla" in the file and
// imported again, moved to "Betulla" with Aurora's person and readings
// ("1 riga cambiata"); a bill did the same and the import said it had
// imported nothing; pasting items whose tariff was another said they were
// "gi\xE0 uguali". A row's owner (the master row by which a page shows its
// details) is now the one the page shows on every path that writes rows
// from text: another is refused naming both, and nothing changes.
#include "app/Cornice.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Paginedati.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
using apptest::Leggi;
using apptest::Pezzi;

// Each detail data set of a table of the schema, the owner its current row
// has, another owner and the names a person reads for both (an owner of no
// list of names by its first column that is no whole number).
struct Caso {
    const char* dataSet;
    const char* table;
    const char* field;
    int altro;
    const char* nomeMostrato;
    const char* nomeAltro;
};
constexpr Caso kCasi[] = {
    {"tblVoci", "Voci", "idTariffa", 2, "\"Acqua\"", "\"Cinque voci\""},
    // An owner of no row is said to be none.
    {"tblVoci", "Voci", "idTariffa", 99, "\"Acqua\"", "non ha un valore di chiave \"99\""},
    {"tblPersone", "Persone", "idCondominio", 2, "\"Aurora\"", "\"Betulla\""},
    {"tblInterni", "Interni", "idCondominio", 2, "\"Aurora\"", "\"Betulla\""},
    {"tblParametri", "Parametri", "idInterno", 2, "\"1\"", "\"2\""},
    {"tblLetture", "Letture", "idCondominio", 2, "\"Aurora\"", "\"Betulla\""},
    {"tblDettagli", "Dettagli", "idLettura", 11, "\"01/01/2025\"", "\"31/03/2025\""},
    // A reading's values are of the reading's condominium too.
    {"tblDettagli", "Dettagli", "idCondominio", 2, "\"Aurora\"", "\"Betulla\""},
    {"tblRiparti", "Riparti", "idCondominio", 2, "\"Aurora\"", "\"Betulla\""},
    {"tblRate", "Rate", "idRiparto", 2, "\"F-1\"", "\"B-1\""},
};

// The text with the piece under name, in the line of the row whose key
// (the first piece) is id, replaced by value.
std::string Cambiato(const std::string& text, const std::string& id, const std::string& name,
                     const std::string& value) {
    std::string eol;
    const std::vector<std::string> lines = apptest::Linee(text, &eol);
    const std::vector<std::string> names = Pezzi(lines.at(0));
    std::string out = lines[0] + eol;
    bool found = false;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        std::vector<std::string> pieces = Pezzi(lines[l]);
        if (pieces.at(0) == id) {
            found = true;
            for (std::size_t k = 0; k < names.size() && k < pieces.size(); ++k)
                if (names[k] == "\"" + name + "\"") pieces[k] = value;
        }
        out += apptest::Unisci(pieces) + eol;
    }
    EXPECT_TRUE(found) << "no line of " << id << " in\n" << text;
    return out;
}

class Proprietario : public apptest::FinestraRiparto {
protected:
    void SetUp() override {
        FinestraRiparto::SetUp();
        if (HasFatalFailure()) return;
        // A second condominium with a person, a unit, a reading and a bill;
        // a parameter of unit 1.
        Sql("insert into Condomini(idCondominio,Nome) values(2,'Betulla')");
        Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(90,2,'Viola')");
        Sql("insert into Interni(idInterno,idCondominio,Interno,idPersona,Ordine) "
            "values(90,2,'B1',90,1)");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(90,2,'15/03/2026','mc')");
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,Numero,Totale) "
            "values(2,2,1,'B-1',10)");
        Sql("insert into Parametri(idParametro,idInterno,Nome,Valore) values(1,1,'Box','1')");
        Rileggi();
        w->tblCondomini->First();
    }
    // Every row of the table, as the engine writes them.
    std::string Tabella(const char* table) {
        TZorvanArchive& a = *w->archivio;
        const int h = a.SqlQuery(("select * from " + std::string(table)).c_str(), "");
        quilbase::clsStrings lines;
        if (h >= 0) {
            a.SqlSaveToList(h, lines, false, 0, false, quilbase::clsCInts(), true);
            a.SqlClose(h);
        }
        std::string text;
        for (int i = 0; i < lines.Count(); ++i)
            text += lines.ValueAt(i).ToStd() + "\n";
        return text;
    }
    TTabSheet* PaginaDi(TZorvanDataSet* d) { return apptest::PaginaDi(*w, d); }
    TZorvanGrid* GrigliaDi(TZorvanDataSet* d) { return apptest::GrigliaDi(*w, d); }
    // The data set's rows as its page writes them out, a header first.
    std::string Righe(TZorvanDataSet* d) {
        quilbase::clsStrings lines;
        EXPECT_TRUE(d->SaveToList(lines, {.header = true}));
        std::string text;
        for (int i = 0; i < lines.Count(); ++i)
            text += lines.ValueAt(i).ToStd() + "\r\n";
        return text;
    }
    void Importa(TZorvanDataSet* d, const std::string& text) {
        w->cornice->MostraScheda(PaginaDi(d));
        ASSERT_EQ(w->cornice->DataSetCorrente, d);
        const std::string file = dir.File("righe.txt");
        std::ofstream(file, std::ios::binary) << text;
        script.Dimentica();
        script.files = {file};
        Azione("actImportaDaFile");
    }
    void Incolla(TZorvanDataSet* d, const std::string& text) {
        w->cornice->MostraScheda(PaginaDi(d));
        TZorvanGrid* grid = GrigliaDi(d);
        ASSERT_NE(grid, nullptr);
        Clipboard()->SetAsText(text.c_str());
        grid->SetFocus();
        script.Dimentica();
        Azione("actIncolla");
    }
};

// Every detail page's table: a line whose owner is another is refused
// naming both, on the import (the page's own table), the paste and the
// data set's merge of lines, and the table stays byte for byte as it was.
TEST_F(Proprietario, ALineOfAnotherOwnerIsRefusedNamingBothOnEveryPath) {
    // The table walks every detail data set of the schema's tables.
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets) {
        if (std::string_view(d.master).empty()) continue;
        const std::string name = d.dataSet;
        if (name.find("View") != std::string::npos || name == "tblCelleModulo") continue;
        bool walked = false;
        for (const Caso& c : kCasi)
            walked = walked || name == c.dataSet;
        EXPECT_TRUE(walked) << name;
    }
    for (const Caso& c : kCasi) {
        SCOPED_TRACE(std::string(c.dataSet) + "." + c.field);
        TZorvanDataSet* d = Data(c.dataSet);
        w->cornice->MostraScheda(PaginaDi(d));
        // Unit 1 holds the parameter.
        if (std::string_view(c.dataSet) == "tblParametri") Vai("tblInterni", "idInterno", 1);
        ASSERT_GE(d->GetRowCount(), 1);
        d->First();
        const std::string id = d->GetTextFieldByColumn(0, kCurrentRow, kPlainField).ToStd();
        const std::string prima = Tabella(c.table);
        const std::string text = Cambiato(Righe(d), id, c.field, std::to_string(c.altro));
        struct Via {
            const char* name;
            std::function<void()> write;
        };
        std::vector<Via> vie = {
            {"paste", [&] { Incolla(d, text); }},
            {"merge",
             [&] {
                 quilbase::clsCStrings lines;
                 std::string rest = text;
                 for (std::size_t end; (end = rest.find("\r\n")) != std::string::npos;
                      rest.erase(0, end + 2))
                     lines.AddValue(rest.substr(0, end).c_str(), 1);
                 script.Dimentica();
                 EXPECT_FALSE(d->MergeFromList(lines, {.withHeader = true}));
                 script.messages = {d->MergeRefusal().Str()};
             }},
        };
        w->cornice->MostraScheda(PaginaDi(d));
        if (w->cornice->DataSetCorrente == d) vie.push_back({"import", [&] { Importa(d, text); }});
        for (const Via& via : vie) {
            SCOPED_TRACE(via.name);
            // The box a person reads, drawn once.
            if (std::string_view(c.dataSet) == "tblInterni" && std::string_view(via.name) != "merge")
                script.shots = std::string("riga-di-un-altro-condominio-") + via.name;
            via.write();
            script.shots.clear();
            ASSERT_EQ(script.messages.size(), 1u);
            const std::string said = script.messages.front();
            EXPECT_NE(said.find(c.nomeMostrato), std::string::npos) << said;
            EXPECT_NE(said.find(c.nomeAltro), std::string::npos) << said;
            EXPECT_EQ(Tabella(c.table), prima);
        }
    }
}

// A line of the page's own rows with an empty owner is a row of the owner
// the page shows, as a row a person adds there.
TEST_F(Proprietario, AnEmptyOwnerIsTheOneThePageShows) {
    TZorvanDataSet* d = Data("tblInterni");
    Importa(d, "\"idInterno\"\t\"idCondominio\"\t\"Interno\"\t\"Ordine\"\r\n"
               "\t\t\"4\"\t4\r\n");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Column("select idCondominio from Interni where Interno='4'"), Rows{"1"});
}

// As found by hand: the rows of a page written out, deleted, then imported
// from that file came back as nothing, and the import said that the file
// was missing, unreadable or cut. They come back, holding their keys.
TEST_F(Proprietario, RowsDeletedComeBackFromThePagesOwnExport) {
    TZorvanDataSet* d = Data("tblPersone");
    w->cornice->MostraScheda(PaginaDi(d));
    const std::string file = dir.File("persone.txt");
    script.files = {file};
    Azione("actEsportaSuFile");
    const std::string prima = Tabella("Persone");
    quilbase::clsCInts rows;
    for (int r = 0; r < d->GetRowCount(); ++r)
        rows.AddValue(r, 1);
    ASSERT_TRUE(d->DeleteRows(rows));
    ASSERT_EQ(Count("select * from Persone where idCondominio=1"), 0);
    Importa(d, Leggi(file));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find("5 nuove"), std::string::npos) << script.messages[0];
    EXPECT_EQ(d->GetRowCount(), 5);
    EXPECT_EQ(Tabella("Persone"), prima);
}

// As found by hand: a reading, or a bill, of the second condominium
// deleted with its values (or instalments), and the window showed the
// first condominium's rows. The window stays on the condominium chosen.
TEST_F(Proprietario, DeletingARowWithItsDependantsKeepsTheCondominiumChosen) {
    Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
        "values(900,2,90,90,5)");
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(91,2,'15/06/2026','mc')");
    Sql("insert into Rate(idRata,idRiparto,Data,Percentuale) values(90,2,'30/04/2026',100)");
    Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,Numero,Totale) "
        "values(3,2,1,'B-2',10)");
    Rileggi();
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* dataSet;
        const char* key;
        int value;
    } casi[] = {
        {&TfrmMainNimbra::tbsLetture, "tblLetture", "idLettura", 90},
        {&TfrmMainNimbra::tbsRiparti, "tblRiparti", "idRiparto", 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dataSet);
        Vai("tblCondomini", "idCondominio", 2);
        w->cornice->MostraScheda((*w).*c.page);
        Vai(c.dataSet, c.key, c.value);
        script.Dimentica();
        script.answers = {IDYES};
        Azione("actDelete");
        ASSERT_EQ(script.messages.size(), 1u) << "the question";
        EXPECT_EQ(Count("select * from " + std::string(c.dataSet).substr(3) + " where " + c.key +
                        "=" + std::to_string(c.value)),
                  0);
        EXPECT_EQ(w->tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, kPlainField), 2);
        EXPECT_EQ(Data(c.dataSet)->GetIntFieldByName("idCondominio", kCurrentRow, kPlainField), 2);
    }
}

} // namespace
