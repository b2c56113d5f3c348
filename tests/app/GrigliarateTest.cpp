// The instalments' grid worked with Return, keys sent through Qt's
// window-system queue as a person's are: Return takes the typed value and
// goes on along the row and down to the next one, and never makes a row, so
// no empty instalment is stored or counted when the apportionment goes.
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestra.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class GrigliaRate : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        Condominio();
        Sql("insert into Riparti(idRiparto,idCondominio,Data) values(1,1,'31/12/2025')");
        Sql("insert into Rate(idRata,Data,Percentuale,Ordine,idRiparto) "
            "values(1,'01/03/2026',40,1,1)");
        Sql("insert into Rate(idRata,Data,Percentuale,Ordine,idRiparto) "
            "values(2,'01/06/2026',60,2,1)");
        Rileggi();
        w->tblCondomini->First();
        Vai("tblRiparti", "idRiparto", 1);
        w->MostraScheda(w->tbsRiparti);
        w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsRateazione"));
        grid = Fuoco<TZorvanGrid>(w->tbsRiparti, "grdRate");
        ASSERT_NE(grid, nullptr);
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), testsupport::kHangBoundMs));
    }

    QWindow* Window() { return w->Widget()->windowHandle(); }
    void Tasto(Qt::Key key) { QTest::keyClick(Window(), key); }
    void Scrivi(const std::string& text) {
        for (const char c : text)
            QTest::keyClick(Window(), c);
    }
    // The grid's cursor on the cell (grid coordinates).
    void Cella(int col, int row) { grid->SetSelection({col, row, col, row}); }

    TZorvanGrid* grid = nullptr;
};

// Return on the last column goes to the next row's first column; on the
// last row it takes the value and stays, with no new instalment, however
// often it is pressed.
TEST_F(GrigliaRate, ReturnGoesDownTheInstalmentsAndNeverMakesOne) {
    const int first = grid->FixedRows();
    const int last = grid->ColCount() - 1; // Percentuale
    const int rows = grid->RowCount();
    Cella(last, first);
    Tasto(Qt::Key_Return);
    EXPECT_EQ(grid->Row(), first + 1) << "on to the next instalment";
    EXPECT_EQ(grid->Col(), grid->FixedCols()) << "at its date";

    Cella(last, first + 1);
    Scrivi("55");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Int("select Percentuale from Rate where idRata=2"), 55) << "the value is taken";
    for (int i = 0; i < 3; ++i)
        Tasto(Qt::Key_Return);
    EXPECT_EQ(Count("select idRata from Rate"), 2) << "no instalment made";
    EXPECT_EQ(grid->RowCount(), rows);
    EXPECT_EQ(grid->Row(), first + 1) << "it stays on the last instalment";
    EXPECT_EQ(Data("tblRate")->GetRowCount(), 2);

    // The apportionment's delete question counts the two instalments.
    w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsDatiRiparti"));
    script.messages.clear();
    script.answers = {IDNO};
    Azione("actDelete");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find(" 2 rate"), std::string::npos) << script.messages[0];
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "No keeps it";
}

} // namespace
