// The three prints of real-shaped condominiums through "Stampa su PDF": the
// preview and the print dialog count the pages the PDF has, the names stand
// on the pages with no word printed over another, and the PDF's text reads
// back letter by letter.
#include "app/Paginastampe.h"
#include "tests/app/Stampepdf.h"

#include "platform/vcl/gui/Dialogs.h"
#include "print/Quilgrid.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Caso;

// The words of every page of the PDF, each followed by a blank; a failure
// for each two words of a page printed over each other.
std::string ParoleSenzaSovrapposizioni(const std::string& pdf) {
    const auto pages = testsupport::PdfWords(pdf);
    std::string words;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const testsupport::PdfWord& word : pages[p])
            words += word.text + " ";
        for (const auto& [a, b] : testsupport::OverlappingWords(pages[p]))
            ADD_FAILURE() << "page " << p + 1 << ": \"" << a.text << "\" over \"" << b.text << "\"";
    }
    return words;
}

class StampaPdf : public apptest::StampePdf {
protected:
    // The last page the print dialog offers for the print on the preview.
    int UltimaOfferta() {
        int offered = -1;
        testsupport::FilePrinter printer(File("carta.pdf"), 150);
        TModalHookScope dialog([&](TModalRequest& r) {
            if (r.Kind == mkPrintDialog) offered = r.Print.MaxPage;
            return IDCANCEL;
        });
        w->Find<TAction>("actStampa")->Execute();
        return offered;
    }

    // Preview, print dialog and PDF of every template for one condominium.
    void StessePagine(Caso caso, const std::string& name) {
        for (const char* modulo : apptest::kModuli) {
            SCOPED_TRACE(modulo);
            Anteprima(caso, modulo);
            const int preview = w->Stampe().grdPrint->TotalPages();
            const std::string pdf = Pdf(name + "-" + modulo);
            ASSERT_FALSE(pdf.empty());
            EXPECT_EQ(testsupport::PdfPageCount(pdf), preview);
            std::string shot = "print-" + name + "-" + modulo;
            std::replace(shot.begin(), shot.end(), ' ', '-');
            EXPECT_FALSE(testsupport::PdfPagesToPng(pdf, shot, 50).empty());
            EXPECT_EQ(w->Stampe().grdPrint->TotalPages(), preview) << "the same after the print";
            EXPECT_EQ(UltimaOfferta(), preview);
        }
    }
};

// One condominium a case, each in the archive that holds both: every
// template of one takes seconds under the sanitizers.
TEST_F(StampaPdf, PreviewPrintDialogAndPdfCountTheSamePagesOfOrdinaryNames) {
    Apri({Caso::Ordinario, Caso::Lunghi});
    StessePagine(Caso::Ordinario, "ordinario");
}

TEST_F(StampaPdf, PreviewPrintDialogAndPdfCountTheSamePagesOfLongNames) {
    Apri({Caso::Ordinario, Caso::Lunghi});
    StessePagine(Caso::Lunghi, "lunghi");
}

// With hundreds of units the rows of the table are many pages long: a row's height
// measured at the preview's resolution, a little off the printer's, used to
// add up to other page breaks (at 2,000 units 98 pages on the preview, 102
// in the PDF).
TEST_F(StampaPdf, ManyUnitsPreviewAsManyPagesAsThePdfHas) {
    Apri({Caso::Grande});
    Anteprima(Caso::Grande, "Tabella di riparto");
    const int preview = w->Stampe().grdPrint->TotalPages();
    EXPECT_GT(preview, 25);
    const std::string pdf = Pdf("grande-tabella");
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), preview);
    EXPECT_EQ(testsupport::PdfPagesToPng(pdf, "print-grande-Tabella-di-riparto", 40).size(),
              static_cast<std::size_t>(preview));
    EXPECT_EQ(UltimaOfferta(), preview);
    // Every unit's person on its pages, the largest amount whole, and no word
    // printed over another.
    const std::string words = ParoleSenzaSovrapposizioni(pdf);
    for (int u = 1; u <= apptest::kUnitaGrande; ++u) {
        char name[32];
        std::snprintf(name, sizeof name, "Condomino %04d ", u);
        EXPECT_NE(words.find(name), std::string::npos) << name;
    }
    EXPECT_NE(words.find(" 249.804,53 "), std::string::npos);
}

// Every person's name (or the start of one too long for its place) stands
// in each print, and no two words of a page are printed over each other.
class ParolePdf : public StampaPdf {
protected:
    void NomiSenzaSovrapposizioni(Caso caso, const std::string& name,
                                  const std::vector<std::string>& people) {
        for (const char* modulo : apptest::kModuli) {
            SCOPED_TRACE(name + " " + modulo);
            Anteprima(caso, modulo);
            const std::string pdf = Pdf(name + "-words-" + modulo);
            ASSERT_FALSE(pdf.empty());
            const std::string words = ParoleSenzaSovrapposizioni(pdf);
            for (const std::string& person : people)
                EXPECT_NE(words.find(person.substr(0, 20)), std::string::npos) << person;
        }
    }
};

TEST_F(ParolePdf, OrdinaryNamesStandAndNoWordsOverlap) {
    Apri({Caso::Ordinario});
    NomiSenzaSovrapposizioni(Caso::Ordinario, "ordinario", {"Rossi Mario", "Bianchi Anna"});
}

TEST_F(ParolePdf, LongNamesStandAndNoWordsOverlap) {
    Apri({Caso::Lunghi});
    NomiSenzaSovrapposizioni(
        Caso::Lunghi, "lunghi",
        {apptest::Lungo(40, 1), apptest::Lungo(60, 2), apptest::Lungo(200, 3)});
}

// The fonts' ligatures ("ff", "fi") would be single glyphs in the PDF, and
// "Tariffa" or "finale" would not be found in it.
TEST_F(StampaPdf, ThePdfTextHasNoLigatures) {
    Apri({Caso::Ordinario});
    std::string all;
    for (const char* modulo : apptest::kModuli) {
        Anteprima(Caso::Ordinario, modulo);
        const std::string pdf = Pdf(std::string("testo-") + modulo);
        ASSERT_FALSE(pdf.empty()) << modulo;
        const std::string text = testsupport::PdfText(pdf);
        // U+FB00 to U+FB06, the Latin ligatures, are EF AC 80 to EF AC 86 in UTF-8.
        for (char last = '\x80'; last <= '\x86'; ++last)
            EXPECT_EQ(text.find(std::string("\xEF\xAC") + last), std::string::npos)
                << modulo << ": ligature " << int(static_cast<unsigned char>(last));
        all += text;
    }
    for (const char* word : {"Tariffa", "finale"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
}

} // namespace
