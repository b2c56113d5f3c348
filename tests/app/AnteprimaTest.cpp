// The print page's preview as a person uses it, through the main window: the
// wheel scrolls the page (Shift+wheel sideways), Ctrl+wheel zooms as the
// zoom button does, a print of another template, apportionment or
// condominium opens at its top-left corner, and the zoom button's change
// shows at once. What the view shows is read from the screen (the view's
// widget grabbed) and compared with the page's own picture.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Shots.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using apptest::Clicca;
using apptest::WindowOf;

// One notch of a wheel, as the desktop sends it.
constexpr int kNotch = 120;

class Anteprima : public apptest::FinestraStampe {
protected:
    void SetUp() override {
        FinestraStampe::SetUp();
        if (HasFatalFailure()) return;
        // A second apportionment of the same condominium, the same readings.
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(2,1,1,10,11,0,'16/07/2023','01/01/2023','30/06/2023',211.75,0,0)");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale,Ordine) "
            "values(3,2,'31/08/2023',100,1)");
        // A second condominium, one unit with its readings and an
        // apportionment of its own.
        Sql("insert into Condomini(idCondominio,Nome) values(2,'Condominio Borgo')");
        Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(4,2,'Neri Carla')");
        Sql("insert into Interni(idInterno,idCondominio,Ordine,Interno,idPersona,idUso,"
            "NumPersone) values(4,2,1,'C1',4,2,2)");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(20,2,'01/01/2023','mc')");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(21,2,'01/07/2023','mc')");
        Sql("insert into Dettagli(idLettura,idCondominio,Ordine,idInterno,Lettura,NumPersone) "
            "values(20,2,1,4,10,2)");
        Sql("insert into Dettagli(idLettura,idCondominio,Ordine,idInterno,Lettura,NumPersone) "
            "values(21,2,1,4,40,2)");
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(3,2,1,20,21,0,'17/07/2023','01/01/2023','30/06/2023',100,0,0)");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale,Ordine) "
            "values(4,3,'31/08/2023',100,1)");
        w->tblCondomini->Reload(true);
        w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
        riparti = w->Find<TZorvanDataSet>("tblRiparti");
        riparti->Reload(true);
        riparti->FindRowByIntName("idRiparto", 1, TZorvanDataSet::dsFindFirst);
        moduli = w->Find<TZorvanDataSet>("tblModuli");
        across = w->Find<TScrollBar>("scbAnteprimaO");
        down = w->Find<TScrollBar>("scbAnteprimaV");
        view = w->Find<TPanel>("panAnteprima");
        ASSERT_NE(across, nullptr);
        ASSERT_NE(down, nullptr);
        ASSERT_NE(view, nullptr);
        // A view smaller than a sheet at its natural size.
        w->SetBounds(0, 0, 760, 560);
        w->Stampe().CreaStampa();
        w->cornice->MostraScheda(w->tbsStampe);
        auto* anteprima = w->Find<TTabSheet>("tbsAnteprima");
        anteprima->PageControl()->SetActivePage(anteprima);
        Scegli("Bollettini generici");
    }

    void Sql(const std::string& sql) {
        ASSERT_EQ(w->archivio->SqlExecute(sql.c_str()), 1) << sql;
    }

    // Makes current the template of that name, as a click on its row does.
    void Scegli(const char* nome) {
        ASSERT_GE(moduli->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst), 0) << nome;
        w->Stampe().tblModuliCursorChanged(moduli);
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << nome;
        Application->ProcessMessages();
    }

    // The wheel turned by delta over the middle of the view, with the keys
    // held, through the window the view is in.
    void Rotella(int delta, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* where = view->Widget();
        const QPoint centre = where->rect().center();
        QWheelEvent wheel(QPointF(where->mapTo(where->window(), centre)),
                          QPointF(where->mapToGlobal(centre)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(WindowOf(where), &wheel);
        Application->ProcessMessages();
    }

    // The page scrolled to its bottom-right corner through the bars.
    void InFondo() {
        ASSERT_TRUE(across->Visible());
        ASSERT_TRUE(down->Visible());
        across->SetPosition(across->Max());
        down->SetPosition(down->Max());
        ASSERT_GT(across->Position(), 0);
        ASSERT_GT(down->Position(), 0);
    }

    // What the view shows now.
    QImage Schermo() {
        Application->ProcessMessages();
        return view->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Whether the view shows the page's picture from (x, y) of the picture:
    // the part of the view the picture covers, pixel by pixel.
    ::testing::AssertionResult Mostra(int x, int y) {
        const QImage shown = Schermo();
        const QImage page =
            w->Stampe().grdPrint->Picture()->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
        const int width = std::min(shown.width(), page.width() - x);
        const int height = std::min(shown.height(), page.height() - y);
        if (width <= 0 || height <= 0)
            return ::testing::AssertionFailure() << "the view shows none of the page";
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (shown.pixel(c, r) != page.pixel(c + x, r + y))
                    return ::testing::AssertionFailure()
                           << "view pixel (" << c << ", " << r << ") is not page pixel ("
                           << c + x << ", " << r + y << ")";
        return ::testing::AssertionSuccess();
    }

    // Pixels of the view's top-left quarter that are not white.
    int Inchiostro() {
        const QImage shown = Schermo();
        int n = 0;
        for (int r = 0; r < shown.height() / 2; ++r)
            for (int c = 0; c < shown.width() / 2; ++c)
                if (shown.pixel(c, r) != qRgb(255, 255, 255)) ++n;
        return n;
    }

    void Foto(const std::string& name) {
        Application->ProcessMessages();
        w->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath("anteprima-" + name + ".png")));
    }

    TZorvanDataSet* riparti = nullptr;
    TZorvanDataSet* moduli = nullptr;
    TScrollBar* across = nullptr;
    TScrollBar* down = nullptr;
    TPanel* view = nullptr;
};

// The wheel scrolls the page down and up by the desktop's lines, Shift+wheel
// sideways; the view shows the page from where the bars are.
TEST_F(Anteprima, TheWheelScrollsThePageAndShiftScrollsItSideways) {
    ASSERT_TRUE(down->Visible());
    ASSERT_EQ(down->Position(), 0);
    Rotella(-kNotch);
    const int step = down->Position();
    EXPECT_GT(step, 0) << "a notch towards the user moves the page up";
    EXPECT_EQ(w->Stampe().grdPrint->Top(), -step);
    EXPECT_TRUE(Mostra(0, step));
    Rotella(-2 * kNotch);
    EXPECT_EQ(down->Position(), 3 * step) << "each notch the same way";
    Rotella(kNotch);
    EXPECT_EQ(down->Position(), 2 * step);
    for (int i = 0; i < 400; ++i) Rotella(-kNotch);
    EXPECT_EQ(down->Position(), down->Max()) << "no further than the bottom edge";
    EXPECT_TRUE(Mostra(0, down->Max()));
    Foto("rotella-in-fondo");

    ASSERT_TRUE(across->Visible());
    EXPECT_EQ(across->Position(), 0);
    Rotella(-kNotch, Qt::ShiftModifier);
    EXPECT_GT(across->Position(), 0) << "Shift+wheel moves the page sideways";
    EXPECT_EQ(down->Position(), down->Max()) << "and not up or down";
    EXPECT_EQ(w->Stampe().grdPrint->Left(), -across->Position());
    EXPECT_TRUE(Mostra(across->Position(), down->Max()));
    Rotella(kNotch, Qt::ShiftModifier);
    EXPECT_EQ(across->Position(), 0);

    // Over the cell cursor, which the preview puts on the cell under the
    // pointer, the wheel still reaches the page.
    QWidget* where = view->Widget();
    const QPoint centre = where->rect().center();
    w->Stampe().shp->SetBounds(centre.x() - 40, centre.y() - 10, 80, 20);
    w->Stampe().shp->SetVisible(true);
    const int before = down->Position();
    Rotella(kNotch);
    EXPECT_LT(down->Position(), before) << "the wheel over the cell cursor";
}

// Another template, apportionment or condominium opens at the top-left
// corner of its first page, wherever the last print was scrolled to.
TEST_F(Anteprima, AnotherPrintOpensAtItsTopLeftCorner) {
    const struct {
        const char* what;
        std::function<void()> cambia;
    } cases[] = {
        {"template", [&] { Scegli("Tabella di riparto"); }},
        {"apportionment",
         [&] {
             w->cornice->MostraScheda(w->tbsRiparti);
             riparti->FindRowByIntName("idRiparto", 2, TZorvanDataSet::dsFindFirst);
             w->cornice->MostraScheda(w->tbsStampe);
         }},
        {"condominium",
         [&] {
             w->cornice->MostraScheda(w->tbsCondomini);
             w->tblCondomini->FindRowByIntName("idCondominio", 2, TZorvanDataSet::dsFindFirst);
             w->cornice->MostraScheda(w->tbsStampe);
         }},
    };
    for (const auto& [what, cambia] : cases) {
        SCOPED_TRACE(what);
        Scegli("Bollettini generici");
        InFondo();
        cambia();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
        EXPECT_EQ(across->Position(), 0);
        EXPECT_EQ(down->Position(), 0);
        EXPECT_EQ(w->Stampe().grdPrint->Left(), 0);
        EXPECT_EQ(w->Stampe().grdPrint->Top(), 0);
        EXPECT_TRUE(Mostra(0, 0));
        EXPECT_GT(Inchiostro(), 0) << "the print's first lines, not a blank area";
        Foto(std::string("dopo-") + what);
    }
}

// The same print built again (its refresh button) stays where it was
// scrolled to, so a person working on a part of it keeps it in view.
TEST_F(Anteprima, TheSamePrintBuiltAgainKeepsItsPlace) {
    InFondo();
    const int x = across->Position(), y = down->Position();
    Clicca(w->Stampe().cmdRefresh);
    EXPECT_EQ(across->Position(), x);
    EXPECT_EQ(down->Position(), y);
    EXPECT_TRUE(Mostra(x, y));
}

// The zoom button's change shows at once, and Ctrl+wheel does what it does:
// towards the user the content is shrunk onto the sheet, away from the user
// it is shown at its natural size again; the button follows.
TEST_F(Anteprima, TheZoomShowsAtOnceAndCtrlWheelZoomsAsTheZoomButtonDoes) {
    // A print wider than its sheet, so that the zoom has something to shrink.
    w->Stampe().grdPrint->SetPageZoomWidth(1.0);
    Scegli("Tabella di riparto");
    ASSERT_FALSE(w->Stampe().cmdZoom->Down());
    ASSERT_EQ(w->Stampe().grdPrint->PageZoomWidth(), 1.0);
    const QImage natural = Schermo();

    Clicca(w->Stampe().cmdZoom);
    ASSERT_TRUE(w->Stampe().cmdZoom->Down());
    EXPECT_TRUE(w->Stampe().grdPrint->AutoZoom());
    EXPECT_TRUE(Mostra(across->Position(), down->Position())) << "redrawn at once";
    Foto("zoom");
    Clicca(w->Stampe().cmdZoom);
    EXPECT_FALSE(w->Stampe().cmdZoom->Down());
    EXPECT_EQ(w->Stampe().grdPrint->PageZoomWidth(), 1.0);
    EXPECT_TRUE(Mostra(across->Position(), down->Position())) << "redrawn at once";
    EXPECT_TRUE(Schermo() == natural);

    Rotella(-kNotch, Qt::ControlModifier);
    EXPECT_TRUE(w->Stampe().grdPrint->AutoZoom()) << "Ctrl+wheel towards the user zooms out";
    EXPECT_TRUE(w->Stampe().cmdZoom->Down()) << "the zoom button shows it";
    EXPECT_EQ(down->Position(), 0) << "Ctrl+wheel does not scroll";
    EXPECT_TRUE(Mostra(across->Position(), down->Position()));
    Foto("ctrl-rotella");
    Rotella(kNotch, Qt::ControlModifier);
    EXPECT_FALSE(w->Stampe().grdPrint->AutoZoom()) << "Ctrl+wheel away from the user zooms in";
    EXPECT_FALSE(w->Stampe().cmdZoom->Down());
    EXPECT_EQ(w->Stampe().grdPrint->PageZoomWidth(), 1.0);
    EXPECT_TRUE(Schermo() == natural);

    // A zoom given to the preview shows at once, as the print built again
    // at that zoom shows it.
    w->Stampe().grdPrint->SetPageZoomWidth(0.5);
    w->Stampe().grdPrint->SetPageZoomHeight(0.5);
    const QImage half = Schermo();
    EXPECT_TRUE(half != natural) << "the view still shows the natural size";
    w->Stampe().CreaStampa();
    EXPECT_TRUE(Schermo() == half) << "the view showed the old zoom until the print was built";
    Foto("mezzo");
}

} // namespace
