// One rule for a field's text, whatever writes it. As found by hand,
// "Importa da file..." wrote a price "abc" as 0 and a reading's date
// "31/06/2026" as no date, saying "1 riga cambiata", while the pane and
// "Incolla dati" refused both; the paste named fields by the grid's titles
// ("IVA", "Uso") and a lookup's unknown text was said three ways. Now one
// rule judges the text on every path, in the same words, naming the field by
// the label the form shows, and what was stored stays as it was.
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/core/Lists.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "schema/Regole.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Paginedati.h"
#include "tests/support/Input.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
using apptest::Leggi;
using apptest::Pezzi;
using apptest::Unisci;

// The rules of a field of the table a data set writes (schema/Colonne.def);
// none for a data set of no table of the schema.
std::optional<tabelle::Regola> RegolaDi(const TZorvanDataSet* d, const std::string& field) {
    for (const mainnimbra::DataSetRow& t : mainnimbra::kDataSets)
        if (d->Name() == t.dataSet && t.tabella) return tabelle::RegolaDi(*t.tabella, field);
    return std::nullopt;
}

// The fields no pane shows, which only their grid writes.
struct SoloGriglia {
    const char* dataSet;
    const char* field;
};
constexpr SoloGriglia kSoloGriglia[] = {
    {"tblDettagli", "Lettura"},   {"tblDettagli", "NumPersone"}, {"tblDettagli", "Data"},
    {"tblDettagli", "idInterno"}, {"tblRate", "Data"},           {"tblRate", "Percentuale"},
};

// A rule given to a column that only a grid writes is walked by the test of
// every path only when the list above names it: a column the list lacks is
// named here.
TEST(UnaRegolaElenco, EveryRuledColumnNoPaneShowsIsInTheListOfTheGrids) {
    int ruled = 0;
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets) {
        if (!d.tabella) continue;
        for (std::size_t i = 0; i < tabelle::NumeroCampi(*d.tabella); ++i) {
            const std::string_view campo = tabelle::Campo(*d.tabella, i);
            const tabelle::Regola r = tabelle::RegolaDi(*d.tabella, campo);
            if (!r.obbligo && !r.intervallo && !r.scelta && !r.iban) continue;
            ++ruled;
            bool walked = false;
            for (const mainnimbra::FieldRow& f : mainnimbra::kFields)
                walked = walked || (d.source == std::string_view(f.source) && campo == f.field);
            for (const SoloGriglia& g : kSoloGriglia)
                walked = walked || (d.dataSet == std::string_view(g.dataSet) && campo == g.field);
            EXPECT_TRUE(walked) << d.dataSet << "." << campo
                                << " has a rule that no pane shows and kSoloGriglia does not list";
        }
    }
    EXPECT_GT(ruled, 0);
}

// The title a grid shows over a field's column.
AnsiString Titolo(const std::string& field) {
    return Trim(ToAnsi(TZorvanGrid::TitleOf(field.c_str())));
}

bool FinisceCon(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class UnaRegola : public apptest::FinestraRiparto {
protected:
    struct Caso {
        TZorvanDataSet* data;
        std::string field;
        const char* control; // null: no pane shows it
        std::string bad;
    };

    TZorvanDataSet* DataSetOf(const char* source) {
        auto* s = w->Find<TZorvanDataSource>(source);
        return s ? s->GetZorvanDataSet() : nullptr;
    }
    TTabSheet* PaginaDi(TZorvanDataSet* d) { return apptest::PaginaDi(*w, d); }
    TZorvanGrid* GrigliaDi(TZorvanDataSet* d) { return apptest::GrigliaDi(*w, d); }
    std::string Valore(const Caso& c) {
        return c.data->GetTextFieldByName(c.field.c_str(), kCurrentRow, kPlainField).ToStd();
    }
    // The bad texts a field meets: letters in a number, a date that does
    // not exist, a number under its range, an empty required field, a
    // lookup's text naming none of its entries.
    std::vector<std::string> Cattivi(TZorvanDataSet* d, const std::string& field, bool linked) {
        const int column = d->GetFieldColumn(field.c_str());
        const char letter = d->GetFieldTypeByColumn(column);
        std::vector<std::string> bad;
        if (linked)
            bad.push_back("zz");
        else if (letter == 'L' || letter == 'F')
            bad.push_back("x5");
        else if (letter == 'D')
            bad.push_back("31/06/2026");
        const std::optional<tabelle::Regola> regola = RegolaDi(d, field);
        if (regola && regola->intervallo && regola->intervallo->minimo == 0) bad.push_back("-1");
        if (d->IsFieldRequired(column)) bad.push_back("");
        // A field with a check of its own: a bank coordinate whose check
        // digits are wrong.
        if (regola && regola->iban) bad.push_back("IT61X0542811101000000123456");
        return bad;
    }

    // Writes the case's bad text along every path that writes its field:
    // each says it once, all in the same sentence naming the field by its
    // label, and the value stays as it was.
    void OgniViaRifiuta(const Caso& c) {
        SCOPED_TRACE(c.data->Name().Str() + "." + c.field + " \"" + c.bad + "\"");
        const std::string prima = Valore(c);
        struct Via {
            const char* name;
            std::function<void()> write;
        };
        std::vector<Via> vie;
        if (c.control) vie.push_back({"pane", [&] { NelRiquadro(c); }});
        vie.push_back({"grid editor", [&] { NellaGriglia(c); }});
        vie.push_back({"paste", [&] { Incollando(c); }});
        // A field only a grid shows reaches a merge of lines only through
        // its grid's paste, which names it by the grid's title.
        if (c.control || c.data->HasFieldLabel(c.data->GetFieldColumn(c.field.c_str())))
            vie.push_back({"merge", [&] { Unendo(c); }});
        // Only the page's own table is exported and imported.
        w->cornice->MostraScheda(PaginaDi(c.data));
        if (w->cornice->DataSetCorrente == c.data) vie.push_back({"import", [&] { Importando(c); }});
        std::string frase;
        for (const Via& via : vie) {
            SCOPED_TRACE(via.name);
            via.write();
            ASSERT_EQ(script.messages.size(), 1u)
                << (script.messages.empty() ? "nothing said" : script.messages.back());
            const std::string said = script.messages.front();
            if (frase.empty()) {
                frase = said;
                // The label the form shows; a field only a grid shows goes by
                // the title over its column.
                const int column = c.data->GetFieldColumn(c.field.c_str());
                const std::string label = c.data->HasFieldLabel(column)
                                              ? c.data->FieldLabel(column).Str()
                                              : Titolo(c.field).Str();
                EXPECT_NE(frase.find("\"" + label + "\""), std::string::npos) << frase;
            } else {
                EXPECT_TRUE(FinisceCon(said, frase)) << said << "\n  beside: " << frase;
            }
            EXPECT_EQ(Valore(c), prima) << "as it was";
        }
    }

    // Each path that writes the field, leaving the messages it showed.
    void NelRiquadro(const Caso& c) {
        w->cornice->MostraScheda(PaginaDi(c.data));
        auto* control = w->Find<TWinControl>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        control->SetFocus();
        Tasto(Qt::Key_A, Qt::ControlModifier);
        if (c.bad.empty())
            Tasto(Qt::Key_Delete);
        else
            Scrivi(c.bad);
        script.Dimentica();
        Tasto(Qt::Key_Tab);
        const Rows said = script.messages;
        Tasto(Qt::Key_Escape);
        script.messages = said;
    }
    void NellaGriglia(const Caso& c) {
        w->cornice->MostraScheda(PaginaDi(c.data));
        TZorvanGrid* grid = GrigliaDi(c.data);
        ASSERT_NE(grid, nullptr) << c.field;
        int col = -1;
        for (int k = grid->FixedCols(); k < grid->ColCount(); ++k)
            if (SameText(Trim(grid->ColumnTitle(k)), Titolo(c.field))) col = k;
        ASSERT_GE(col, 0) << c.field;
        const int row = c.data->GetCurrentRow() + grid->FixedRows();
        grid->SetFocus();
        grid->SetSelection({col, row, col, row});
        grid->ShowEditor();
        ASSERT_TRUE(grid->EditorMode()) << c.field;
        if (c.bad.empty()) {
            vcltest::SendKey(grid->InplaceEditor(), Qt::Key_A, "", Qt::ControlModifier);
            vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Delete, "");
        } else {
            vcltest::TypeText(grid->InplaceEditor(), c.bad.c_str());
        }
        script.Dimentica();
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
        const Rows said = script.messages;
        if (grid->EditorMode()) vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
        grid->HideEditor();
        script.messages = said;
    }
    // The row's line of the table's text (a copy, an export) with the
    // field's piece replaced by the bad text: the header, then that line.
    std::string RigaCambiata(const Caso& c, const std::string& text) {
        // Lines as the engine writes them, CR LF or LF.
        std::string eol;
        const std::vector<std::string> lines = apptest::Linee(text, &eol);
        if (lines.empty()) return text;
        const std::vector<std::string> names = Pezzi(lines[0]);
        const std::string id = c.data->GetTextFieldByColumn(0, kCurrentRow, kPlainField).ToStd();
        const char letter = c.data->GetFieldTypeByColumn(c.data->GetFieldColumn(c.field.c_str()));
        for (std::size_t l = 1; l < lines.size(); ++l) {
            std::vector<std::string> pieces = Pezzi(lines[l]);
            if (pieces.empty() || pieces[0] != id) continue;
            for (std::size_t k = 0; k < names.size() && k < pieces.size(); ++k)
                if (SameText(AnsiString(names[k].c_str()),
                             AnsiString(("\"" + c.field + "\"").c_str())))
                    pieces[k] = letter == 'T' ? "\"" + c.bad + "\"" : c.bad;
            return lines[0] + eol + Unisci(pieces) + eol;
        }
        ADD_FAILURE() << "no line of " << id << " for " << c.field << " in\n" << text;
        return text;
    }
    void Incollando(const Caso& c) {
        w->cornice->MostraScheda(PaginaDi(c.data));
        TZorvanGrid* grid = GrigliaDi(c.data);
        ASSERT_NE(grid, nullptr);
        quilbase::clsStrings lines;
        ASSERT_TRUE(c.data->SaveToList(lines, {.header = true}));
        std::string text;
        for (int i = 0; i < lines.Count(); ++i)
            text += lines.ValueAt(i).ToStd() + "\r\n";
        Clipboard()->SetAsText(RigaCambiata(c, text).c_str());
        grid->SetFocus();
        script.Dimentica();
        Azione("actIncolla");
    }
    // The data set's own merge of the same lines: its refusal is what a
    // person would read.
    void Unendo(const Caso& c) {
        quilbase::clsStrings written;
        ASSERT_TRUE(c.data->SaveToList(written, {.header = true}));
        std::string text;
        for (int i = 0; i < written.Count(); ++i)
            text += written.ValueAt(i).ToStd() + "\r\n";
        const std::string changed = RigaCambiata(c, text);
        quilbase::clsCStrings lines;
        for (std::size_t start = 0, end; (end = changed.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.AddValue(changed.substr(start, end - start).c_str(), 1);
        script.Dimentica();
        EXPECT_FALSE(c.data->MergeFromList(lines, {.withHeader = true}));
        if (!c.data->MergeRefusal().IsEmpty()) script.messages = {c.data->MergeRefusal().Str()};
    }
    void Importando(const Caso& c) {
        TTabSheet* page = PaginaDi(c.data);
        w->cornice->MostraScheda(page);
        const std::string file = dir.File("righe.txt");
        script.files = {file};
        Azione("actEsportaSuFile");
        const std::string cambiato = RigaCambiata(c, Leggi(file));
        std::ofstream(file, std::ios::binary) << cambiato;
        script.Dimentica();
        script.files = {file};
        Azione("actImportaDaFile");
    }
};

// Every field of the window's tables that has a rule, every bad text it
// may meet, on every path that writes it: the pane's control, the grid's
// editor, "Incolla dati", the data set's merge of the same lines and
// "Importa da file..." (on the page whose table it is): one warning each, ending in the same sentence, naming the field
// by its label, and the value as it was.
TEST_F(UnaRegola, EveryPathRefusesABadTextInTheSameWords) {
    std::vector<Caso> casi;
    // The panes' fields, as the pages' rows declare them.
    for (const mainnimbra::FieldRow& f : mainnimbra::kFields) {
        using namespace mainnimbra::tipi;
        if (f.kind != fkEdit && f.kind != fkDate && f.kind != fkCombo) continue;
        TZorvanDataSet* d = DataSetOf(f.source);
        ASSERT_NE(d, nullptr) << f.source;
        for (const std::string& bad : Cattivi(d, f.field, f.kind == fkCombo))
            casi.push_back({d, f.field, f.name, bad});
    }
    for (const SoloGriglia& f : kSoloGriglia) {
        TZorvanDataSet* d = Data(f.dataSet);
        const bool linked = std::string_view(f.field) == "idInterno";
        for (const std::string& bad : Cattivi(d, f.field, linked))
            casi.push_back({d, f.field, nullptr, bad});
    }
    ASSERT_GT(casi.size(), 20u);
    for (const Caso& c : casi)
        OgniViaRifiuta(c);
}

// As found by hand: the grid's cell editor and "Incolla dati" took, for a
// bill's reading or a unit's person, a row of another condominium, which
// the pane's choice does not list; "Calcola riparto" over such a reading
// then shared nothing. Every path now takes only a row of the condominium
// the row belongs to.
TEST_F(UnaRegola, AChoiceTakesOnlyARowOfItsOwnCondominium) {
    Sql("insert into Condomini(idCondominio,Nome) values(2,'Betulla')");
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(90,2,'15/03/2026','mc')");
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(90,2,'Viola Altrove')");
    Rileggi();
    w->tblCondomini->First();
    OgniViaRifiuta({Data("tblRiparti"), "idLetturaIniziale", "cmbLetturaIniziale", "15/03/2026"});
    OgniViaRifiuta({Data("tblRiparti"), "idLetturaFinale", "cmbLetturaFinale", "15/03/2026"});
    OgniViaRifiuta({Data("tblInterni"), "idPersona", "lkcmbPersonaInterno", "Viola Altrove"});

    // The grid's own list of a bill's readings lists its condominium's only.
    TZorvanGrid* grid = GrigliaDi(Data("tblRiparti"));
    ASSERT_NE(grid, nullptr);
    int col = -1;
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
        if (grid->ColumnFieldName(c) == "Lettura iniziale") col = c;
    ASSERT_GE(col, 0);
    TStringList items;
    grid->MyOnGetPickListItems(col, grid->FixedRows(), &items);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Strings(0), "01/01/2025");
    EXPECT_EQ(items.Strings(1), "31/03/2025");
}

} // namespace

namespace {

// A template's name is its own on every path that writes it: the list's
// editor, "Incolla dati" and "Importa da file..." of the list's own export
// with one name changed to another template's, or emptied. Before, each
// took it, and two templates printed under one name.
TEST_F(UnaRegola, ATemplateNameInUseIsRefusedOnEveryPath) {
    TZorvanDataSet* moduli = Data("tblModuli");
    w->cornice->MostraScheda(PaginaDi(moduli));
    ASSERT_GE(moduli->FindRowByStrName("Nome", "Tabella di riparto", TZorvanDataSet::dsFindFirst), 0);
    for (const char* nome : {"Bollettini postali", "bollettini GENERICI", ""})
        OgniViaRifiuta({moduli, "Nome", nullptr, nome});
    EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Tabella di riparto'"), 1);
    EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Bollettini postali'"), 1);
}

} // namespace
