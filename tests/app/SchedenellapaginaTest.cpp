// The slips of a template on their page, as a person sets the page in the
// style dialog, draws on the slips and prints them. A page, margin or slip
// setting under which a slip's cells would leave the sheet (the page turned
// to lie, a wide left margin, slips set too far apart) is refused at "Salva"
// naming what no longer fits; a cell drawn outside every slip is not made;
// a template stored with such a page prints saying what the sheet's edge
// cuts, on the preview, in the PDF and on paper. Before, each was taken: the
// third slip of a lying page, every slip's amounts column under a margin of
// 500, a cell drawn under a slip on the last slip of each page went
// unprinted, and "Stampa su PDF" said only that the file was written.
#include "app/Paginastampe.h"
#include "app/Style.h"
#include "print/Clsstampa.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Pdfpages.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class SchedeNellaPagina : public apptest::FinestraTabella {
protected:
    // The page of the print shown, as its template stores it.
    struct Pagina {
        int orientamento, sinistro, bande, banda;
        bool operator==(const Pagina&) const = default;
    };
    Pagina PaginaDellaStampa() const {
        const TQuilGrid& g = *w->Stampe().grdPrint;
        return {g.PageOrientation(), g.PageLeftMargin(), g.PageVerticalBands(),
                g.PageVerticalBandDmm()};
    }
    // The print shown is turned to lie, and its template keeps it so, as a
    // template saved by an earlier release may.
    void Orizzontale() {
        w->Stampe().grdPrint->SetPageOrientation(1);
        ASSERT_TRUE(w->Stampe().StampaCorrente->SaveConfiguration());
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
        ASSERT_TRUE(w->Stampe().NessunaStampa().IsEmpty()) << w->Stampe().NessunaStampa().c_str();
    }
    std::string Stato() const { return w->lblStato->Panels(0)->Text.Str(); }
};

// Each slip template, each page setting: one that would leave a slip's
// cells off the sheet is refused at "Salva" naming them, the dialog stays
// open on its page and the print keeps its page; one that keeps them on it
// is taken.
TEST_F(SchedeNellaPagina, APageThatWouldCutTheSlipsIsRefusedAtSalvaNamingWhat) {
    const struct {
        const char* modulo;
        const char* cosa;
        std::function<void(TfrmStyle&)> imposta;
        // What the refusal says of the cells; empty when the page is taken.
        std::string dice;
    } cases[] = {
        // Lying, A4 leaves 2.050 under the top margin: two slips of 990.
        {"Bollettini generici", "orizzontale", [](TfrmStyle& d) { Clicca(d.ckLandscape); },
         "La scheda 3 di ogni pagina uscirebbe dal foglio: dal margine superiore il foglio \xE8 "
         "alto 2.050 decimi di mm e tiene 2 schede delle 3 a 990 decimi di mm l'una dall'altra, "
         "con le celle del modulo alte fino a 940."},
        {"Bollettini postali", "orizzontale", [](TfrmStyle& d) { Clicca(d.ckLandscape); },
         "La scheda 3 di ogni pagina uscirebbe dal foglio: dal margine superiore il foglio \xE8 "
         "alto 2.050 decimi di mm e tiene 2 schede delle 3 a 990 decimi di mm l'una dall'altra, "
         "con le celle del modulo alte fino a 940."},
        // The slips' frames are 2.000 wide.
        {"Bollettini generici", "margine sinistro 500",
         [](TfrmStyle& d) { d.txtLeft->SetText("500"); },
         ") uscirebbe dal foglio, che dal margine sinistro \xE8 largo 1.600 decimi di mm (e altre "},
        {"Bollettini postali", "margine sinistro 500",
         [](TfrmStyle& d) { d.txtLeft->SetText("500"); },
         ") uscirebbe dal foglio, che dal margine sinistro \xE8 largo 1.600 decimi di mm (e altre "},
        {"Bollettini generici", "schede a 1000", [](TfrmStyle& d) { d.txtAltezzaBanda->SetText("1000"); },
         "La scheda 3 di ogni pagina uscirebbe dal foglio: dal margine superiore il foglio \xE8 "
         "alto 2.920 decimi di mm e tiene 2 schede delle 3 a 1.000 decimi di mm"},
        // Slips lower than their cells: each cell under 500 lies in the next one's place.
        {"Bollettini postali", "schede a 500", [](TfrmStyle& d) { d.txtAltezzaBanda->SetText("500"); },
         "uscirebbe dalla sua scheda, alta 500 decimi di mm"},
        // Two slips a page lying, and a margin that leaves the frames room: taken.
        {"Bollettini generici", "orizzontale, 2 schede",
         [](TfrmStyle& d) {
             Clicca(d.ckLandscape);
             d.txtSaltoPagina->SetText("2");
         },
         ""},
        {"Bollettini postali", "margine sinistro 100",
         [](TfrmStyle& d) { d.txtLeft->SetText("100"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modulo) + ", " + c.cosa);
        Modulo(c.modulo);
        const Pagina prima = PaginaDellaStampa();
        boxes.clear();
        bool aperto = false;
        const int shown = ConStile([&] { w->Find<TAction>("actStileModulo")->Execute(); },
                                   [&](TfrmStyle& d) {
                                       d.pag->SetActivePage(d.tbsPagina);
                                       c.imposta(d);
                                       Clicca(d.cmdSalva);
                                       // Refused, the dialog stays for correction.
                                       aperto = !boxes.empty() && d.Visible();
                                       if (!boxes.empty()) {
                                           EXPECT_EQ(d.pag->ActivePage(), d.tbsPagina);
                                           Clicca(d.cmdAnnulla);
                                       }
                                   },
                                   [this](TModalRequest& r) { return Risposta(r); });
        ASSERT_EQ(shown, 1);
        if (c.dice.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            EXPECT_NE(PaginaDellaStampa(), prima) << "the page is taken";
            continue;
        }
        EXPECT_TRUE(aperto) << "the dialog stays for correction";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Non salvo la pagina: le celle del modulo non ci starebbero "
                                 "tutte.\n\n",
                                 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.dice), std::string::npos) << boxes[0];
        EXPECT_EQ(PaginaDellaStampa(), prima) << "the print keeps its page";
    }
}

// A cell drawn in the gap under the first slip of the generic slips (below
// its frame, above the second slip): inside every slip's place it would
// print on the first two slips and be cut on the third, at the page's foot.
// It is not made, and the person is told why.
TEST_F(SchedeNellaPagina, ACellDrawnOutsideEverySlipIsNotMade) {
    Modulo("Bollettini generici");
    w->Stampe().ckConfiguraModulo->SetState(cbChecked);
    w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
    w->Stampe().ckDisegnaCelle->SetState(cbChecked);
    w->Stampe().ckDisegnaCelleClick(w->Stampe().ckDisegnaCelle);
    TQuilGrid& g = *w->Stampe().grdPrint;
    g.SetPageZoomWidth(1.0);
    g.SetPageZoomHeight(1.0);
    w->Stampe().CreaStampa();
    auto* celle = w->Find<TZorvanDataSet>("tblCelleModulo");
    const int prima = celle->GetRowCount();
    // From 955 to 985 under the margins' corner, the frame ending at 940.
    TCanvas* canvas = g.Canvas();
    const int x = DmmToPixels(canvas, g.PageLeftMargin() + 300);
    const int y = DmmToPixels(canvas, g.PageTopMargin() + 955);
    const int basso = DmmToPixels(canvas, g.PageTopMargin() + 985);
    ASSERT_EQ(g.GetCellAt(x, y), nullptr) << "the gap holds no cell";
    g.Invalidate();
    boxes.clear();
    w->Stampe().imgPrintMouseDown(&g, mbLeft, TShiftState(), x, y);
    w->Stampe().imgPrintMouseUp(&g, mbLeft, TShiftState(), x + 150, basso);
    EXPECT_EQ(celle->GetRowCount(), prima);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Non disegno la cella: cadrebbe fuori dalla sua scheda (dal suo inizio, "
                         "940 decimi di mm)."}));
}

// Generic slips stored lying: the third slip of each page lies past the
// sheet's foot. The preview's status line, "Stampa su PDF" and paper each
// say, in their words, which cells the sheet's edge cuts.
TEST_F(SchedeNellaPagina, WhatTheSheetCutsIsSaidByEveryCommandThatPrints) {
    Modulo("Bollettini generici");
    Orizzontale();
    const std::string taglio = "Cella tagliata: a pagina 1, la cella senza testo (X 0, Y 1.980) "
                               "esce dal bordo inferiore del foglio. Come questa, altre ";
    EXPECT_EQ(Stato().rfind(taglio, 0), 0u) << Stato();
    Foto("schede-orizzontali-tagliate");

    const struct {
        const char* comando;
        std::string dice;
    } comandi[] = {
        {"actPDF", "Ho scritto il file PDF " + File("tagliate.pdf")},
        {"actStampa", "Ho scritto la stampa nel file " + File("carta.pdf")},
    };
    for (const auto& c : comandi) {
        SCOPED_TRACE(c.comando);
        const auto detto = Stampa(c.comando, File("tagliate.pdf"), File("carta.pdf"));
        ASSERT_EQ(detto.size(), 1u);
        EXPECT_EQ(detto[0].rfind(c.dice + ", ma senza queste celle:\n\n" + taglio, 0), 0u)
            << detto[0];
    }
    testsupport::PdfPagesToPng(File("tagliate.pdf"), "schede-orizzontali-pdf", 50);
}

// The slips as the template gives them fill the page to the foot of its
// bottom margin, and print saying nothing more than before.
TEST_F(SchedeNellaPagina, SlipsThatFitTheirPageSayNothingOfTheirCells) {
    for (const char* modulo : {"Bollettini generici", "Bollettini postali"}) {
        SCOPED_TRACE(modulo);
        Modulo(modulo);
        EXPECT_EQ(Stato().rfind("Nimbra ", 0), 0u) << Stato();
        EXPECT_TRUE(w->Stampe().grdPrint->LeftOut().empty());
    }
}

} // namespace
