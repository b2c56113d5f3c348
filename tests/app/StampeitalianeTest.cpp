// The default prints on paper in the Italian form: amounts "1.234,56" on the
// slips as on the table, persons without decimals, postal slips in the units'
// order with no "ABI 0 / CAB 0" for a condominium without an IBAN; a copied
// print without the headings' line-break marks; the slip templates of an
// earlier release brought to today's unless the user changed them.
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "app/Modello.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Forms.h"
#include "print/Quilgrid.h"
#include "tests/app/Stampe.h"
#include "tests/support/Pdfpages.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;

namespace {

// The words of a text, one blank between each two.
std::string Parole(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string word; in >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// A text in SQL quotes, its quotes doubled.
std::string Quota(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

class StampeItaliane : public apptest::RipartoArchive {
protected:
    // The print of the default template of that name for apportionment 1,
    // into a PDF whose pages go to the shots; the PDF's text.
    template <class Stampa> std::string Pdf(const char* modulo, const std::string& name) {
        const int key = Predefinito(modulo);
        EXPECT_GT(key, 0) << modulo;
        TQuilGrid grid(nullptr);
        Stampa stampa(&archive, key, 1);
        EXPECT_TRUE(stampa.Riparto().Calcola());
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        EXPECT_TRUE(stampa.Print(1));
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(File((name + ".pdf").c_str()).c_str());
        EXPECT_GT(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), 0);
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
        EXPECT_FALSE(testsupport::PdfPagesToPng(File((name + ".pdf").c_str()), name, 100).empty());
        return testsupport::PdfText(File((name + ".pdf").c_str()));
    }
};

// The example's amounts as the paper shows them, and the point-decimal texts
// the slips printed before, which must be gone. B1 read 1234.5 and 1334.5;
// its instalments are 60.50 each, A2's 12.38 and 12.37.
TEST_F(StampeItaliane, TheSlipsPrintAmountsInTheItalianForm) {
    Esempio();
    const struct {
        const char* modulo;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } casi[] = {
        // Readings as their forms show them (1234,5): grouped with two
        // decimals ("1.234,50") they read as amounts.
        {"Bollettini generici",
         {"66,00", "24,75", "121,00", "1234,5", "1334,5", "212,5", "100,00", "60,00"},
         {"66.00", "24.75", "121.00", "1234.50", "1334.50", "2.00", "3.00", "1.234,50",
          "1.334,50", "212,50"}},
        {"Bollettini postali",
         // "\xE2\x82\xAC" is the euro sign in the PDF's UTF-8 text.
         {"33,00 \xE2\x82\xAC", "60,50 \xE2\x82\xAC", "12,38 \xE2\x82\xAC", "12,37 \xE2\x82\xAC",
          "sessanta/50"},
         {"33.00", "60.50", "12.38"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modulo);
        std::string name = std::string("italiano-") + c.modulo;
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        const std::string text = std::string(c.modulo) == "Bollettini postali"
                                     ? Pdf<clsStampaBollettiniPostali>(c.modulo, name)
                                     : Pdf<clsStampaBollettini>(c.modulo, name);
        for (const std::string& word : c.present)
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
        for (const std::string& word : c.absent)
            EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
}

// A reading of 1,125 printed "1,12" on the generic slip: cut to two
// decimals, rounded half to even on its binary value. It prints as its form
// shows it, and the numbers beside it by their own kinds.
TEST_F(StampeItaliane, TheGenericSlipPrintsAReadingAsItsFormShowsIt) {
    EsempioDiOgniMisura();
    const std::string text = Pdf<clsStampaBollettini>("Bollettini generici", "italiano-letture");
    for (const char* word : {" 1,125 ", " 451416,375 ", " 1234,5 ", " 148,88 ", " 450.181,88 "})
        EXPECT_NE((" " + Parole(text) + " ").find(word), std::string::npos) << word << "\n" << text;
    for (const char* word : {" 1,12 ", " 1,13 ", " 451.416,38 ", " 450181,88 "})
        EXPECT_EQ((" " + Parole(text) + " ").find(word), std::string::npos) << word;
}

// The persons of a unit are a count: no decimals when whole, a comma before
// the fraction of a unit lived in part of the period.
TEST_F(StampeItaliane, PersonsPrintWithoutDecimals) {
    Esempio();
    ASSERT_GE(archive.SqlExecute("update Dettagli set NumPersone=2.5 where idInterno=2"), 1);
    ASSERT_GE(archive.SqlExecute("update Interni set NumPersone=2.5 where idInterno=2"), 1);
    const std::string text = Pdf<clsStampaBollettini>("Bollettini generici", "italiano-persone");
    // Each slip: the line under "Lettura iniziale ... Persone Giorni" holds
    // the two readings, the consumption, the persons and the days.
    std::vector<std::string> counts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Persone") == std::string::npos) continue;
        while (std::getline(lines, line) && line.find_first_not_of(" \r") == std::string::npos) {
        }
        std::istringstream values(line);
        std::vector<std::string> words;
        for (std::string word; values >> word;)
            words.push_back(word);
        if (words.size() == 5) counts.push_back(words[3]);
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "2,5", "3"})) << text;
}

// The units' order is Ordine, then key: here A2, B1, A1, whatever order the
// instalments were written in. Without an IBAN the ABI, CAB and account are
// empty, not 0.
TEST_F(StampeItaliane, PostalSlipsComeInTheUnitsOrderAndWithoutAnIbanLeaveAbiAndCabEmpty) {
    Esempio();
    ASSERT_EQ(archive.SqlExecute("update Interni set Ordine=9 where idInterno=1"), 1);
    ASSERT_EQ(archive.SqlExecute("update Condomini set IBAN=''"), 1);
    clsStampaBollettiniPostali postali(&archive, 0, 1);
    ASSERT_TRUE(postali.Riparto().Calcola());
    postali.Prepare(1);
    std::vector<std::string> ordine;
    for (int i = 0; i < postali.Sets().Count(); ++i) {
        const quilbase::clsStrings* set = postali.Sets().GetValue(i);
        ordine.push_back(set->ValueOf("interno").ToStd() + "/" +
                         set->ValueOf("numerorata").ToStd());
        for (const char* name : {"cond_abi", "cond_cab", "cond_conto", "cond_iban"})
            EXPECT_EQ(set->ValueOf(name).ToStd(), "") << name;
    }
    EXPECT_EQ(ordine, (std::vector<std::string>{"A2/1", "A2/2", "B1/1", "B1/2", "A1/1", "A1/2"}));
    // The generic slips have the same order.
    clsStampaBollettini generici(&archive, 0, 1);
    ASSERT_TRUE(generici.Riparto().Calcola());
    generici.Prepare(1);
    std::vector<std::string> interni;
    for (int i = 0; i < generici.Sets().Count(); ++i)
        interni.push_back(generici.Sets().GetValue(i)->ValueOf("interno").ToStd());
    EXPECT_EQ(interni, (std::vector<std::string>{"A2", "B1", "A1"}));

    // On paper: the labels, and no 0 under them.
    const std::string text = Pdf<clsStampaBollettiniPostali>("Bollettini postali", "italiano-abi");
    EXPECT_EQ(text.find("ABI 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("CAB 0"), std::string::npos) << text;
    EXPECT_NE(text.find("ABI"), std::string::npos);
}

// A heading of the table breaks its lines at "\xA7"; a spreadsheet gets blanks.
TEST_F(StampeItaliane, ACopiedPrintHasNoLineBreakMarks) {
    Esempio();
    TQuilGrid grid(nullptr);
    clsStampaRiparto stampa(&archive, Predefinito("Tabella di riparto"), 1);
    ASSERT_TRUE(stampa.Riparto().Calcola());
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    ASSERT_TRUE(stampa.Print(1));
    Clipboard()->Clear();
    grid.CopyToClipBoard();
    stampa.AttachPrinter(nullptr, false, clsString(), 0);
    const std::string text = Clipboard()->AsText().Str();
    EXPECT_EQ(text.find('\xA7'), std::string::npos);
    for (const char* heading : {"\tData iniziale\t", "\tLettura iniziale\t", "\tNumero Persone\t"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
    EXPECT_NE(text.find("Rossi Mario"), std::string::npos);
}

// The cells whose texts changed: today's text and those of the two earlier
// releases, the oldest first: the variables as they are, then the formulas
// of their own that printed them in the Italian form.
struct Cambiata {
    const char* oggi;
    const char* prima[2];
};
const Cambiata kCambiate[] = {
    {"iniziale_testo", {"iniziale", "FCURR(iniziale,0,1)"}},
    {"num_persone_testo", {"num_persone", "FSUBST(ROUND(num_persone,2),'.',',')"}},
    {"giorni_testo", {"giorni", "giorni"}},
    {"riga_qta3_testo", {"riga_qta3", "IF(riga_qta3='','',FCURR(riga_qta3,0,1))"}},
    {"riga_importo7_testo", {"riga_importo7", "FCURR(riga_importo7,0,1)"}},
    {"somma_testo", {"somma", "FCURR(somma,0,1)"}},
    {"ratanetta_testo & ' \x80'", {"ratanetta", "FCURR(ratanetta,0,1)&' \x80'"}},
};

bool FinisceCon(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text a cell of today had in the earlier release (0 the oldest).
std::string Prima(const std::string& oggi, int rilascio) {
    const std::string euro = "_testo & ' \x80'";
    if (FinisceCon(oggi, euro)) {
        const std::string nome = oggi.substr(0, oggi.size() - euro.size());
        return rilascio == 0 ? nome : "FCURR(" + nome + ",0,1)&' \x80'";
    }
    if (!FinisceCon(oggi, "_testo")) return oggi;
    const std::string nome = oggi.substr(0, oggi.size() - 6);
    if (rilascio == 0 || nome == "giorni") return nome;
    if (nome == "num_persone") return "FSUBST(ROUND(num_persone,2),'.',',')";
    if (nome.rfind("riga_qta", 0) == 0) return "IF(" + nome + "='','',FCURR(" + nome + ",0,1))";
    return "FCURR(" + nome + ",0,1)";
}

class ModelliDiPrima : public apptest::RipartoArchive, public ::testing::WithParamInterface<int> {
protected:
    // Every cell of the slip templates back to its text of the release.
    void Indietro(int rilascio) {
        for (const std::string& testo : Testi("select Testo from ZSYSCELLEMODULO")) {
            const std::string old = Prima(testo, rilascio);
            if (old == testo) continue;
            archive.SqlExecute(
                ("update ZSYSCELLEMODULO set Testo=" + Quota(old) + " where Testo=" + Quota(testo))
                    .c_str());
        }
    }
    std::vector<std::string> Testi(const std::string& sql) {
        std::vector<std::string> out;
        const int h = archive.SqlQuery(sql.c_str(), clsString());
        for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h))
            out.push_back(archive.SqlGetTextFieldByColumn(h, 0, kPlainField).ToStd());
        if (h >= 0) archive.SqlClose(h);
        return out;
    }
    int Conta(const std::string& testo, int modulo) {
        return static_cast<int>(Testi("select Testo from ZSYSCELLEMODULO where idModulo=" +
                                      std::to_string(modulo) + " and Testo=" + Quota(testo))
                                    .size());
    }
};

// Templates as the first release wrote them (the variables printed as they
// are) and as the second did (formulas of their own): either comes to
// today's texts, a copy the user changed keeps its own.
TEST_P(ModelliDiPrima, TheUnchangedSlipTemplatesOfAnEarlierReleaseGetTodaysTexts) {
    const int rilascio = GetParam();
    const int generici = Predefinito("Bollettini generici");
    const int postali = Predefinito("Bollettini postali");
    // A copy the user changed in one cell keeps all of its texts.
    const int copia = Modulo(tmBollettini, "Mio");
    {
        const std::string sql =
            "select * from ZSYSCELLEMODULO where idModulo=" + std::to_string(generici);
        const int h = archive.SqlQuery(sql.c_str(), clsString());
        std::vector<std::string> rows;
        for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h)) {
            std::string values = std::to_string(copia);
            for (const char* f : {"X", "Y", "W", "H", "Ordine"})
                values += "," + archive.SqlGetTextFieldByName(h, f, kPlainField).ToStd();
            for (const char* f : {"Stile", "Testo"})
                values += "," + Quota(archive.SqlGetTextFieldByName(h, f, kPlainField).ToStd());
            rows.push_back(values);
        }
        if (h >= 0) archive.SqlClose(h);
        ASSERT_EQ(rows.size(), 49u) << "the copy has all the cells";
        for (const std::string& values : rows)
            Riga("ZSYSCELLEMODULO", "idModulo,X,Y,W,H,Ordine,Stile,Testo", values);
    }
    Indietro(rilascio);
    const std::string somma = Prima("somma_testo", rilascio);
    const std::string mia = somma + " & ' euro'";
    ASSERT_EQ(archive.SqlExecute(("update ZSYSCELLEMODULO set Testo=" + Quota(mia) +
                                  " where Testo=" + Quota(somma) +
                                  " and idModulo=" + std::to_string(copia))
                                     .c_str()),
              1);
    EXPECT_EQ(Conta(somma, generici), 1);
    EXPECT_EQ(Conta(Prima(kCambiate[6].oggi, rilascio), postali), 2);

    // Opened by the program, the archive has today's texts but in the copy.
    auto w = FinestraSullArchivio();
    ASSERT_TRUE(w->archivio->GetConnected());
    TZorvanArchive& a = *w->archivio;
    const auto conta = [&a](const std::string& testo, int modulo) {
        const std::string sql =
            "select * from ZSYSCELLEMODULO where idModulo=" + std::to_string(modulo) +
            " and Testo=" + Quota(testo);
        const int h = a.SqlQuery(sql.c_str(), clsString());
        int n = 0;
        for (; h >= 0 && !a.SqlEof(h); a.SqlNext(h))
            ++n;
        if (h >= 0) a.SqlClose(h);
        return n;
    };
    for (const Cambiata& c : kCambiate) {
        SCOPED_TRACE(c.oggi);
        const std::string prima = c.prima[rilascio];
        ASSERT_EQ(Prima(c.oggi, rilascio), prima);
        const bool postale = prima.find("ratanetta") != std::string::npos;
        const int modulo = postale ? postali : generici;
        EXPECT_EQ(conta(c.oggi, modulo), postale ? 2 : 1);
        EXPECT_EQ(conta(prima, modulo), 0);
        if (!postale) {
            EXPECT_EQ(conta(c.oggi, copia), 0);
            EXPECT_EQ(conta(prima, copia), prima == somma ? 0 : 1);
        }
    }
    EXPECT_EQ(conta(mia, copia), 1);
    // Nothing more to do the next time.
    EXPECT_FALSE(AggiornaModelli(a));
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
}

INSTANTIATE_TEST_SUITE_P(Rilasci, ModelliDiPrima, ::testing::Values(0, 1));

} // namespace
