// The three prints of real-shaped condominiums through "Stampa su PDF": the
// preview and the print dialog count the pages the PDF has, the names stand
// on the pages with no word printed over another, the PDF's text reads back
// letter by letter, and names as long as a page leave every amount printed.
#include "app/Paginastampe.h"
#include "tests/app/Stampepdf.h"

#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "app/Formati.h"

#include "platform/vcl/gui/Dialogs.h"
#include "print/Quilgrid.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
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

// --- Long names ------------------------------------------------------------------------

// The texts that read as an amount: digits, a comma and two digits.
bool ComeImporto(const std::string& word) {
    const std::size_t comma = word.find(',');
    return comma != std::string::npos && comma > 0 && word.size() == comma + 3 &&
           std::all_of(word.begin(), word.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',';
           });
}

// Names of 40, 120 and 300 characters, one long word and many, on a
// condominium and an item each named by one word of 300: a name as wide as
// a page used to fill every page of the table with names alone.
class NomiLunghiPdf : public StampaPdf {
protected:
    void SetUp() override {
        StampaPdf::SetUp();
        Apri({Caso::Nomi});
    }

    // The PDF of the template, its pages as pictures, and every word of it
    // (no two printed over each other).
    std::vector<std::vector<testsupport::PdfWord>> Pagine(const char* modulo) {
        Anteprima(Caso::Nomi, modulo);
        const std::string pdf = Pdf(std::string("nomi-") + modulo);
        EXPECT_FALSE(pdf.empty());
        if (pdf.empty()) return {};
        std::string shot = std::string("print-nomi-") + modulo;
        std::replace(shot.begin(), shot.end(), ' ', '-');
        EXPECT_FALSE(testsupport::PdfPagesToPng(pdf, shot, 50).empty());
        ParoleSenzaSovrapposizioni(pdf);
        return testsupport::PdfWords(pdf);
    }

    // Every amount asked for, as many times as asked, among the words.
    static void OgniImporto(const std::map<std::string, int>& chiesti,
                            const std::vector<std::vector<testsupport::PdfWord>>& pagine) {
        std::map<std::string, int> stampati;
        for (const auto& pagina : pagine)
            for (const testsupport::PdfWord& word : pagina)
                ++stampati[word.text];
        ASSERT_FALSE(chiesti.empty());
        for (const auto& [importo, volte] : chiesti)
            EXPECT_GE(stampati[importo], volte) << importo;
    }

    // The words of a page, top to bottom and left to right, that pass, joined
    // without their blanks.
    template <class Filtro>
    static std::string Unite(const std::vector<testsupport::PdfWord>& pagina, Filtro filtro) {
        std::vector<testsupport::PdfWord> scelte;
        for (const testsupport::PdfWord& word : pagina)
            if (filtro(word)) scelte.push_back(word);
        std::stable_sort(scelte.begin(), scelte.end(), [](const auto& a, const auto& b) {
            return a.yMin + 1 < b.yMin || (std::abs(a.yMin - b.yMin) <= 1 && a.xMin < b.xMin);
        });
        std::string unite;
        for (const testsupport::PdfWord& word : scelte)
            unite += word.text;
        return unite;
    }

    static std::string SenzaSpazi(std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    }
};

// The person and the unit take a third of a page at most, so each page of
// the table holds figures; the names, the condominium's in the header and
// the item's in its heading break inside their long words and read whole.
TEST_F(NomiLunghiPdf, TheTableHasEveryAmountOnItsPagesAndEveryNameWhole) {
    const auto pagine = Pagine("Tabella di riparto");
    ASSERT_FALSE(pagine.empty());
    auto* stampa = dynamic_cast<clsStampaRiparto*>(w->Stampe().StampaCorrente);
    ASSERT_NE(stampa, nullptr);
    // Every amount of every row, the totals' among them, and each item's
    // taxable base.
    std::map<std::string, int> chiesti;
    const clsRiparto& riparto = stampa->Riparto();
    for (int i = 0; i < riparto.Calcoli.Count(); ++i)
        for (int k = 0; k < riparto.Calcoli.Get(i)->Importi.Count(); ++k) {
            const clsImporto* importo = riparto.Calcoli.Get(i)->Importi.Get(k);
            if (importo->DueColonne && importo->Imponibile != 0)
                ++chiesti[formati::Testo(formati::Formato::Importo, importo->Imponibile).ToStd()];
            ++chiesti[formati::Testo(formati::Formato::Importo, importo->Importo).ToStd()];
        }
    OgniImporto(chiesti, pagine);
    std::string persone, intestazione, voce;
    for (std::size_t p = 0; p < pagine.size(); ++p) {
        const auto& pagina = pagine[p];
        EXPECT_TRUE(std::any_of(pagina.begin(), pagina.end(),
                                [](const auto& word) { return ComeImporto(word.text); }))
            << "page " << p + 1 << " holds no amount";
        // The person's column: left of the unit's heading.
        const auto interno = std::find_if(pagina.begin(), pagina.end(),
                                          [](const auto& word) { return word.text == "Interno"; });
        const auto persona = std::find_if(pagina.begin(), pagina.end(),
                                          [](const auto& word) { return word.text == "Persona"; });
        ASSERT_NE(interno, pagina.end()) << "page " << p + 1;
        ASSERT_NE(persona, pagina.end()) << "page " << p + 1;
        const double inizio = interno->xMin, tabella = persona->yMin;
        persone += Unite(
            pagina, [&](const auto& word) { return word.xMax <= inizio && word.yMin > tabella; });
        if (p == 0)
            intestazione = Unite(pagina, [&](const auto& word) { return word.yMax < tabella; });
        const std::string parte = Unite(pagina, [](const auto& word) {
            return word.text.rfind("Depurazione", 0) == 0 ||
                   word.text.find_first_not_of('z') == std::string::npos;
        });
        if (!parte.empty()) {
            EXPECT_TRUE(voce.empty() || voce == parte) << "page " << p + 1;
            voce = parte;
        }
    }
    for (const std::string& nome : apptest::Nomi())
        EXPECT_NE(persone.find(SenzaSpazi(nome)), std::string::npos) << nome;
    EXPECT_NE(intestazione.find(apptest::NomeCondominio()), std::string::npos) << intestazione;
    EXPECT_EQ(voce, apptest::VoceLunga()) << "the item's heading, whole";
}

// A name, a street or an item too long for its cell of a slip shrinks, then
// is cut with a mark: its start stands, and the amounts beside it.
TEST_F(NomiLunghiPdf, TheSlipsHaveEveryAmountAndEveryNamesStart) {
    for (const char* modulo : {"Bollettini generici", "Bollettini postali"}) {
        SCOPED_TRACE(modulo);
        const auto pagine = Pagine(modulo);
        ASSERT_FALSE(pagine.empty());
        const quilbase::clsCollection<quilbase::clsStrings, int>* sets = nullptr;
        if (auto* generici = dynamic_cast<clsStampaBollettini*>(w->Stampe().StampaCorrente))
            sets = &generici->Sets();
        else if (auto* postali =
                     dynamic_cast<clsStampaBollettiniPostali*>(w->Stampe().StampaCorrente))
            sets = &postali->Sets();
        ASSERT_NE(sets, nullptr);
        // The generic slip's lines and total; the postal slip's amount on
        // its receipt and on the slip.
        std::map<std::string, int> chiesti;
        for (int i = 0; i < sets->Count(); ++i) {
            const quilbase::clsStrings* set = sets->GetValue(i);
            for (int v = 0; v < set->Count(); ++v) {
                const std::string name = set->KeyAt(v).ToStd();
                const std::string value = set->ValueAt(v).ToStd();
                const bool riga = name.rfind("riga_", 0) == 0 && name.rfind("riga_voce", 0) != 0 &&
                                  name.ends_with("_testo");
                if ((riga || name == "somma_testo") && !value.empty()) ++chiesti[value];
                if (name == "ratanetta_testo") chiesti[value] += 2;
            }
        }
        OgniImporto(chiesti, pagine);
        std::string parole;
        for (const auto& pagina : pagine)
            for (const testsupport::PdfWord& word : pagina)
                parole += word.text + " ";
        for (const std::string& nome : apptest::Nomi())
            EXPECT_NE(parole.find(nome.substr(0, 12)), std::string::npos) << nome;
    }
}

} // namespace
