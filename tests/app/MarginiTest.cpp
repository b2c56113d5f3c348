// A template's margins, as a person meets them on the print page: typed in
// the style dialog of a cell, and stored with a template by a program that
// took any margin. Margins that leave the page no room are refused in the
// dialog naming the page's size; a template that holds them says why its
// print cannot come out, and its style still opens from the menu, where the
// margins are put right.
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Style.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestra.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class Margini : public apptest::FinestraTabella {
protected:
    void SetUp() override {
        FinestraTabella::SetUp();
        if (HasFatalFailure()) return;
        // The page the messages below name: A4 lying, margins of 5 mm.
        ASSERT_EQ(w->Stampe().grdPrint->PageWidthDmm(), 2100);
        ASSERT_EQ(w->Stampe().grdPrint->PageHeightDmm(), 2970);
        ASSERT_EQ(w->Stampe().grdPrint->PageOrientation(), 1);
        ASSERT_EQ(w->Stampe().grdPrint->PageLeftMargin(), 50);
        ASSERT_EQ(w->Stampe().grdPrint->PageRightMargin(), 50);
    }

    // "Stampa su PDF" to name.pdf: the pages written, none when no file.
    int Pdf(const std::string& name) {
        saveAs = File((name + ".pdf").c_str());
        w->Find<TAction>("actPDF")->Execute();
        saveAs.clear();
        if (!std::filesystem::exists(File((name + ".pdf").c_str()))) return 0;
        return testsupport::PdfPageCount(File((name + ".pdf").c_str()));
    }

    // In the style dialog: the margin typed on the page "Pagina", then Salva.
    static void Margine(TfrmStyle& d, const char* typed) {
        d.pag->SetActivePage(d.tbsPagina);
        d.txtLeft->SetText(typed);
        Clicca(d.cmdSalva);
    }
};

// A left margin of 3000 typed in the style dialog of a cell on a page 2970
// wide (A4 lying): the dialog says the page has no room and why, and stays open on the
// margin for correction; closed without Salva, the template prints as it did.
// Before, the margin was taken and every print of the template came out blank.
TEST_F(Margini, AMarginThatLeavesNoRoomIsRefusedInTheStyleDialog) {
    bool open = false;
    const int shown = ConStile([&] { DoppioClicSuCella(); },
                               [&](TfrmStyle& d) {
                                   Margine(d, "3000");
                                   open = d.Visible();
                                   EXPECT_EQ(d.pag->ActivePage(), d.tbsPagina);
                                   EXPECT_EQ(d.txtLeft->Text(), "3000");
                                   Clicca(d.cmdAnnulla);
                               },
                               [this](TModalRequest& r) { return Risposta(r); });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(open) << "the dialog stays for correction";
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "I margini sinistro (3.000) e destro (50) non lasciano spazio alla "
                         "stampa: la pagina orizzontale di 2.970 x 2.100 decimi di mm \xE8 larga "
                         "2.970."}));
    boxes.clear();
    EXPECT_EQ(w->Stampe().grdPrint->PageLeftMargin(), 50);
    EXPECT_TRUE(w->Stampe().grdPrint->DrawFailure().IsEmpty()) << w->Stampe().grdPrint->DrawFailure().ToStd();
    EXPECT_GT(Pdf("tabella"), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A template whose stored margins leave no room (as a program that took any
// margin left it): the preview gives its place to the line saying why, PDF
// and paper refuse with the same words and write nothing, and with no cell
// on the page to double-click, "Stampe > Stile del modulo..." opens its
// style, where the margin is put right and the print comes back. Before,
// the preview and every print were blank, the PDF was reported as written,
// and the style could no longer be reached.
TEST_F(Margini, ATemplateWithoutRoomSaysWhyAndItsStyleOpensFromTheMenu) {
    w->Stampe().grdPrint->SetPageLeftMargin(3000);
    ASSERT_TRUE(w->Stampe().StampaCorrente->SaveConfiguration());
    const std::string why = "Pagina di 297 x 210 mm non stampata: i margini sinistro e destro "
                            "(300 + 5 mm) non lasciano spazio alla stampa.\n\nLa pagina e i "
                            "suoi margini si cambiano con \"Stile del modulo...\" nel menu "
                            "Stampe.";
    Clicca(w->Stampe().cmdRefresh);
    EXPECT_TRUE(boxes.empty()) << "said in the preview's place, not at every build";
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), why);
    EXPECT_TRUE(w->Stampe().lblNessunaStampa->Visible());
    EXPECT_FALSE(w->Stampe().grdPrint->Visible()) << "no page, so no cell to double-click";
    Foto("margini-senza-spazio");

    EXPECT_EQ(Pdf("senza-spazio"), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{why}));
    boxes.clear();
    {
        testsupport::FilePrinter paper(File("carta.pdf"), 100);
        w->Find<TAction>("actStampa")->Execute();
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{why}));
    EXPECT_FALSE(std::filesystem::exists(File("carta.pdf")));

    boxes.clear();
    TMenuItem* stile = apptest::VoceDiMenu(*w, "&Stampe", "Stile del modulo...");
    ASSERT_NE(stile, nullptr) << "no command opens the template's style";
    const int shown = ConStile([&] { stile->Click(); }, [&](TfrmStyle& d) { Margine(d, "50"); },
                               [this](TModalRequest& r) { return Risposta(r); });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(w->Stampe().grdPrint->PageLeftMargin(), 50);
    EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty()) << w->Stampe().NessunaStampa().Str();
    EXPECT_TRUE(w->Stampe().grdPrint->Visible());
    EXPECT_GE(CellaConStile().x, 0) << "the cells are on the page again";
    Foto("margini-rimessi");
    EXPECT_GT(Pdf("rimessa"), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
