// A slip's cell drawn as a Code 39 bar code (its style's "Codice a barre
// EAN39"), printed to PDF through the main window and read back by a
// scanner (zbar). Before, the bars began at the cell's edge with no quiet
// zone, so no scanner found the code, and small letters were dropped: the
// code did not say what the slip says.
#include "app/Paginastampe.h"
#include "app/Clsstampabollettinipostali.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Pdfpages.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class CodiceABarre : public apptest::FinestraTabella {
protected:
    // The print as a PDF of that name, its pages' shots named shots, and
    // the Code 39 codes a scanner reads on them; none when the scanner
    // cannot be run.
    std::optional<std::multiset<std::string>> LettiNelPdf(const char* pdf, const char* shots) {
        saveAs = File(pdf);
        w->Find<TAction>("actPDF")->Execute();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const std::vector<std::string> pages = testsupport::PdfPagesToPng(saveAs, shots, 200);
        EXPECT_FALSE(pages.empty());
        std::multiset<std::string> read;
        for (const std::string& page : pages) {
            const auto codes = testsupport::Code39In(page);
            if (!codes) return std::nullopt;
            read.insert(codes->begin(), codes->end());
        }
        return read;
    }

    // The postal slips' bar code cell, under the slip's last line, h high,
    // showing testo (a formula, its quotes doubled); the only cell of its
    // style.
    void CellaBarre(int h, const std::string& testo) {
        const int modulo = w->archivio->QueryInt(
            "select idModulo from ZSYSMODULI where Nome='Bollettini postali'", 0);
        ASSERT_GT(modulo, 0);
        EXPECT_GE(w->archivio->SqlExecute(
                      ("delete from ZSYSCELLEMODULO where idModulo=" + std::to_string(modulo) +
                       " and Stile='BARRE'")
                          .c_str()),
                  0);
        ASSERT_EQ(w->archivio->SqlExecute(
                      ("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo) "
                       "values(" +
                       std::to_string(modulo) + ",720,815,1260," + std::to_string(h) +
                       ",'BARRE',99,'" + testo + "')")
                          .c_str()),
                  1);
    }
    // The postal slips shown, their style BARRE ticked "Codice a barre
    // EAN39" and kept with the template, as the style dialog keeps it.
    void PostaliConBarre() {
        Modulo("Bollettini postali");
        TQuilStyle* barre = w->Stampe().grdPrint->GetStyleP(quilbase::clsString("BARRE"));
        ASSERT_NE(barre, nullptr);
        barre->Frame |= kTsBarCode;
        ASSERT_TRUE(w->Stampe().StampaCorrente->SaveConfiguration());
        w->Stampe().CreaStampa();
    }
    std::string Stato() const { return w->lblStato->Panels(0)->Text.Str(); }
};

constexpr const char* kSenzaScanner =
    "zbarimg cannot be run: the tests' packages (scripts/packages.sh) install zbar-tools";

// The postal slips of the sample, one for each instalment of each unit, each
// with a bar code of its instalment and unit written in small letters: the
// scanner reads every slip's code, in the capitals Code 39 has.
TEST_F(CodiceABarre, EachSlipsBarCodeIsReadByAScanner) {
    CellaBarre(120, "''rata '' & numerorata & '' int '' & interno");
    PostaliConBarre();
    const auto* slips = dynamic_cast<clsStampaBollettiniPostali*>(w->Stampe().StampaCorrente);
    ASSERT_NE(slips, nullptr);
    std::set<std::string> expected;
    for (int i = 0; i < slips->Sets().Count(); ++i) {
        const quilbase::clsStrings* set = slips->Sets().GetValue(i);
        expected.insert("RATA " + set->ValueOf("numerorata").ToStd() + " INT " +
                        set->ValueOf("interno").ToStd());
    }
    ASSERT_EQ(expected.size(), 6u) << "two instalments of three units";

    const auto read = LettiNelPdf("codici.pdf", "codice-a-barre-bollettini");
    if (!read) GTEST_SKIP() << kSenzaScanner;
    EXPECT_EQ(*read, std::multiset<std::string>(expected.begin(), expected.end()));
}

// As found: the style on an amount of 6,50 \x80 scanned as "650" (the comma
// and the euro sign dropped in silence), and at the cell's height of 7 mm no
// bars were drawn at all, with nothing said. A text Code 39 cannot hold is
// not drawn and the preview's status line says why, naming it; a decimal
// comma is written as the point Code 39 holds, so the amount alone scans as
// itself; a cell too low for its bars says so.
TEST_F(CodiceABarre, WhatABarCodeCannotWriteOrHasNoRoomForIsSaid) {
    const auto cella = [&](int h, const std::string& testo) { CellaBarre(h, testo); };
    cella(120, "FCURR(ratanetta,0,1)");
    PostaliConBarre();
    const auto stato = [&] { return Stato(); };

    // With the euro sign: not drawn, and said.
    cella(120, "FCURR(ratanetta,0,1)&'' \x80''");
    w->Stampe().CreaStampa();
    EXPECT_EQ(stato().rfind("Codice a barre non disegnato: il codice a barre non pu\xF2 scrivere "
                            "\"\x80\" di \"",
                            0),
              0u)
        << stato();
    Foto("codice-a-barre-euro");

    // At 7 mm, the height a new cell takes: too low, said.
    cella(70, "FCURR(ratanetta,0,1)");
    w->Stampe().CreaStampa();
    EXPECT_NE(stato().find("\xE8 troppo bassa per le barre sopra le cifre: alzala."),
              std::string::npos)
        << stato();

    // The amount alone, with room: drawn with its decimal point, nothing said.
    cella(120, "FCURR(ratanetta,0,1)");
    w->Stampe().CreaStampa();
    EXPECT_EQ(stato().rfind("Nimbra ", 0), 0u) << stato();
    const auto* slips = dynamic_cast<clsStampaBollettiniPostali*>(w->Stampe().StampaCorrente);
    ASSERT_NE(slips, nullptr);
    // Each slip's net instalment as the print writes it, its decimal comma
    // a point (a page's two slips of one amount read as one code).
    std::set<std::string> expected;
    for (int i = 0; i < slips->Sets().Count(); ++i) {
        std::string importo;
        for (const char c : slips->Sets().GetValue(i)->ValueOf("ratanetta").ToStd())
            if ((c >= '0' && c <= '9') || c == '.') importo += c;
        expected.insert(importo);
    }
    const auto read = LettiNelPdf("importi.pdf", "codice-a-barre-importi");
    if (!read) GTEST_SKIP() << kSenzaScanner;
    EXPECT_EQ(std::set<std::string>(read->begin(), read->end()), expected);
}

// A bar code the slips cannot draw goes out of every print without its bars:
// "Stampa su PDF" and paper say which cell, in their words, as the preview's
// status line does. A text with small letters is written in capitals, and
// the preview says so; the PDF, whose bars read as the capitals, says
// nothing. Before, the PDF and the paper said only that the file was
// written, and the capitals went unsaid.
TEST_F(CodiceABarre, ABarCodeLeftOutIsSaidByEveryPrintAndCapitalsByThePreview) {
    CellaBarre(120, "FCURR(ratanetta,0,1)&'' \x80''");
    PostaliConBarre();
    const std::string fuori = "Codice a barre non disegnato: il codice a barre non pu\xF2 scrivere "
                              "\"\x80\" di \"";
    EXPECT_EQ(Stato().rfind(fuori, 0), 0u) << Stato();
    const struct {
        const char* comando;
        std::string dice;
    } comandi[] = {
        {"actPDF", "Ho scritto il file PDF " + File("barre.pdf") + ", ma senza queste celle:\n\n"},
        {"actStampa", "Ho scritto la stampa nel file " + File("carta.pdf") +
                          ", ma senza queste celle:\n\n"},
    };
    for (const auto& c : comandi) {
        SCOPED_TRACE(c.comando);
        const auto detto = Stampa(c.comando, File("barre.pdf"), File("carta.pdf"));
        ASSERT_EQ(detto.size(), 1u);
        EXPECT_EQ(detto[0].rfind(c.dice + fuori, 0), 0u) << detto[0];
    }

    CellaBarre(120, "''abc '' & FCURR(ratanetta,0,1)");
    w->Stampe().CreaStampa();
    const std::string stato = Stato();
    EXPECT_EQ(stato.rfind("Codice a barre in maiuscole: il codice a barre scrive \"abc ", 0), 0u)
        << stato;
    EXPECT_NE(stato.find("\" come \"ABC "), std::string::npos) << stato;
    EXPECT_NE(stato.find("\": Code 39 non ha lettere minuscole."), std::string::npos) << stato;
    Foto("codice-a-barre-maiuscole");
    boxes.clear();
    saveAs = File("maiuscole.pdf");
    w->Find<TAction>("actPDF")->Execute();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
