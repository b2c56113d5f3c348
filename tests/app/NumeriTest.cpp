// Numbers in the main window's forms and grids as an Italian reads them:
// the decimal comma whatever the system's locale (the tests run under
// LANG=C.UTF-8, a fresh machine's default), read back as typed.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestra.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Numeri : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        Condominio();
        Sql("insert into Riparti(idRiparto,idCondominio,Data,Totale,Qta) "
            "values(1,1,'31/12/2025',1234.5,60)");
        Sql("update Voci set Prezzo=1.125 where idVoce=1");
        Rileggi();
        w->tblCondomini->First();
    }

    // The text a person reads in the grid's cell of the field at the data
    // set's current row: what its editor opens on.
    std::string Cella(TZorvanGrid* grid, const char* field) {
        TZorvanDataSet* dataSet = grid->GetZorvanDataSource()->GetZorvanDataSet();
        const std::string hidden = "," + grid->GetHiddenColumns().Str() + ",";
        int col = grid->FixedCols();
        for (int i = 0; i < dataSet->GetColCount(); ++i) {
            const std::string name = dataSet->GetFieldName(i).ToStd();
            if (hidden.find("," + name + ",") != std::string::npos) continue;
            if (name == field) {
                grid->SetSelection({col, grid->Row(), col, grid->Row()});
                grid->ShowEditor();
                const std::string text = grid->InplaceEditor()->Text().Str();
                grid->HideEditor();
                return text;
            }
            ++col;
        }
        ADD_FAILURE() << field << " not shown";
        return {};
    }
};

// A number stored with a point shows with the decimal comma in its form's
// edit and in its page's grid; "1,125" reads as one and an eighth, never
// as the thousand and more an Italian reads in "1.125".
TEST_F(Numeri, EditsAndGridsShowTheDecimalComma) {
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* dataSet;
        const char* key;
        int id;
        const char* field;
        const char* edit;
        const char* grid;
        const char* shown;
    } cases[] = {
        {&TfrmMainNimbra::tbsInterni, "tblInterni", "idInterno", 2, "NumPersone", "txtPersone",
         "grdInterni", "2,5"},
        {&TfrmMainNimbra::tbsVoci, "tblVoci", "idVoce", 1, "Prezzo", "txtVociPrezzo", "grdVoci",
         "1,125"},
        {&TfrmMainNimbra::tbsRiparti, "tblRiparti", "idRiparto", 1, "Totale", "txtTotale",
         "grdRiparti", "1234,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        w->cornice->MostraScheda((*w).*c.page);
        if (std::string(c.dataSet) == "tblVoci") Vai("tblTariffe", "idTariffa", 1);
        Vai(c.dataSet, c.key, c.id);
        Data(c.dataSet)->Refresh(nmCursorChanged);
        EXPECT_EQ(w->Find<TZorvanEdit>(c.edit)->Text().Str(), c.shown) << c.edit;
        EXPECT_EQ(Cella(w->Find<TZorvanGrid>(c.grid), c.field), c.shown) << c.grid;
    }
    EXPECT_TRUE(script.messages.empty());
}

// The comma shown is read back as the same number: leaving the edit writes
// nothing, a number typed with the comma is stored with the point and shown
// with the comma again.
TEST_F(Numeri, TheShownNumberReadsBackAsTheSameValue) {
    auto* persone = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
    ASSERT_NE(persone, nullptr);
    Vai("tblInterni", "idInterno", 2);
    Data("tblInterni")->Refresh(nmCursorChanged);
    persone->SetFocus();
    Data("tblInterni")->SetModified(false);
    w->Find<TWinControl>("txtInterno")->SetFocus();
    EXPECT_FALSE(Data("tblInterni")->GetModified()) << "shown and left: nothing written";
    EXPECT_EQ(Text("select NumPersone from Interni where idInterno=2"), "2.5");

    // A unit's persons are whole: a fraction is typed into an amount.
    auto* totale = Fuoco<TZorvanEdit>(w->tbsRiparti, "txtTotale");
    ASSERT_NE(totale, nullptr);
    Vai("tblRiparti", "idRiparto", 1);
    totale->SetFocus();
    totale->SetText("1,75");
    totale->SetModified(true);
    w->Find<TWinControl>("txtNumero")->SetFocus();
    EXPECT_EQ(Text("select Totale from Riparti where idRiparto=1"), "1.75");
    EXPECT_EQ(totale->Text().Str(), "1,75");
    EXPECT_TRUE(script.messages.empty());
}

} // namespace
