// Stampepdf: condominiums shaped like those an administrator prints, each
// printed to PDF through the main window's "Stampa su PDF", and the PDF read
// back as a person checks it: its pages, its words with their boxes.
//
//   condominium (key = its apportionment's)        units
//   1 Ordinario  "Condominio Aurora", Via Roma 1    2: Rossi Mario, Bianchi Anna
//   2 Lunghi     name, street and town of 60, 60   3: name, street and town of
//                and 40 characters                    40, 60 and 200 characters
//   3 Grande     "Condominio Parco Grande"         600: "Condomino 0001" ...
//   4 Nomi       one word of 300 characters,       6: name, street and town of
//                street of 120                         40, 120 and 300 characters,
//                                                      one word then many (Nomi())
//   Tariffs: 1 "Tariffa 2023" (1 and 2): "Base" 1 per mc, VAT 10 %, and
//   "Quota fissa" 10 a unit, VAT 10 %; 2 "Tariffa finale 2023" (3): four
//   items, "Tariffa agevolata" 0.5 per mc to 100 mc and "Tariffa base" 1.25
//   past it (VAT 10 %), "Quota fissa" 36.50 (VAT 22 %), "Per persona" 5;
//   3 "Tariffa 2024" (4): tariff 1 with the quota named by one word of 300
//   characters (VoceLunga()). Unit u of Nomi uses 10 u mc.
//   Readings 1/1/2023 and 1/7/2023; unit i of Grande uses 20 + (37 i mod 400)
//   mc, its last 181,700 mc (an amount near 250,000.00). The bills are the
//   amounts' sums, each unit's VAT rounded to cents on its row as the
//   calculation rounds it; two instalments of 50 %.
#pragma once

#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "calc/Clsriparto.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Forms.h"
#include "print/Clsstampa.h"
#include "remote/Zorvanclient.h"
#include "tests/app/Stampe.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Pdfpages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

enum class Caso { Ordinario = 1, Lunghi = 2, Grande = 3, Nomi = 4 };

// The units of the large condominium.
inline constexpr int kUnitaGrande = 600;

// The default templates, one per print.
inline const char* const kModuli[] = {"Tabella di riparto", "Bollettini generici",
                                      "Bollettini postali"};

// A text of words cut to exactly length characters, different for each seed.
inline std::string Lungo(std::size_t length, int seed) {
    static const char* const words[] = {"Residenziale", "Parco",     "dei",         "Tigli",
                                        "Vittorio",     "Emanuele",  "Corso",       "scala",
                                        "Lombardini",   "Marchetti", "Santambrogio"};
    std::string text;
    for (int i = seed; text.size() < length; ++i) {
        if (!text.empty()) text += ' ';
        text += words[i % 11];
    }
    text.resize(length);
    if (text.back() == ' ') text.back() = 'x';
    return text;
}

// A name that is one long word after a short start, cut to exactly length
// characters: quotes, a slash and an apostrophe, then letters.
inline std::string Parola(std::size_t length, int seed) {
    std::string text = "Verdi \"Luca\" / O'Neil";
    for (std::size_t i = 0; text.size() < length; ++i)
        text += static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    text.resize(length);
    return text;
}

// The persons of the condominium of long names, in unit order: their name,
// street and town alike, one long word at 40, 120 and 300 characters, then
// words at the same lengths.
inline std::vector<std::string> Nomi() {
    std::vector<std::string> nomi;
    for (const bool parole : {false, true})
        for (const std::size_t n : {40, 120, 300})
            nomi.push_back(parole ? Lungo(n, static_cast<int>(nomi.size()))
                                  : Parola(n, static_cast<int>(nomi.size())));
    return nomi;
}

// The condominium's name and its item's: one word of 300 characters each.
inline std::string NomeCondominio() { return "Condominio" + std::string(290, 'q'); }
inline std::string VoceLunga() { return "Depurazione" + std::string(289, 'z'); }

// Doubles the quotes of a text for SQL.
inline std::string Sql(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

class StampePdf : public RipartoArchive {
protected:
    // The condominiums of the test into the archive; then the window opens it.
    void Apri(std::initializer_list<Caso> casi) {
        for (Caso c : casi)
            Crea(c);
        opener_ = std::make_unique<testsupport::OpenerRecorder>(File("opener"));
        w = FinestraSullArchivio();
        ASSERT_TRUE(w->archivio->GetConnected());
        w->Stampe().CreaStampa(); // the window's first build does nothing
        // The page builds the print of the module on the row: the table, the
        // cheapest of a large condominium's prints.
        ASSERT_GE(w->Find<TZorvanDataSet>("tblModuli")
                      ->FindRowByStrName("Nome", kModuli[0], TZorvanDataSet::dsFindFirst),
                  0);
        w->cornice->MostraScheda(w->tbsStampe);
    }
    void TearDown() override {
        if (w) {
            TCloseAction action = caHide;
            w->FormClose(w.get(), action);
            w.reset();
        }
    }

    // The print of that template for the condominium's apportionment, on the preview.
    void Anteprima(Caso caso, const char* modulo) {
        ASSERT_GE(w->tblCondomini->FindRowByIntName("idCondominio", static_cast<int>(caso),
                                                    TZorvanDataSet::dsFindFirst),
                  0);
        auto* riparti = w->Find<TZorvanDataSet>("tblRiparti");
        riparti->First();
        ASSERT_EQ(riparti->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField), static_cast<int>(caso));
        auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
        ASSERT_GE(moduli->FindRowByStrName("Nome", modulo, TZorvanDataSet::dsFindFirst), 0);
        // Moving to the row built the print already, unless the row was current.
        const auto* riparto = dynamic_cast<const clsRiparto*>(w->Stampe().StampaCorrente);
        if (!riparto || riparto->idRiparto != static_cast<int>(caso) ||
            w->Stampe().StampaCorrente->IdModulo() != moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField))
            w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << modulo;
    }

    // "Stampa su PDF" of the print on the preview to File(name + ".pdf"),
    // spaces made dashes; the file's path, empty when none was written or a
    // box was shown.
    std::string Pdf(std::string name) {
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string pdf = File((name + ".pdf").c_str());
        saveAs_ = pdf;
        boxes.clear();
        w->Find<TAction>("actPDF")->Execute();
        saveAs_.clear();
        EXPECT_TRUE(boxes.empty()) << name << ": " << (boxes.empty() ? "" : boxes[0]);
        if (!boxes.empty() || !std::filesystem::exists(pdf)) return "";
        EXPECT_EQ(opener_->Next(), pdf);
        return pdf;
    }

    std::vector<std::string> boxes;
    std::unique_ptr<TfrmMainNimbra> w;

private:
    void Crea(Caso caso) {
        switch (caso) {
        case Caso::Ordinario:
            Condominio(1, "'Condominio Aurora','Via Roma 1','27100','Pavia','PV'", 1);
            Unita(1, 1, "'Rossi Mario','Via Po 3','27100','Pavia','PV'", 2, 100, 150);
            Unita(1, 2, "'Bianchi Anna','Via Po 5','27100','Pavia','PV'", 1, 200, 212.5);
            Riparto(1, 1, 90.75);
            break;
        case Caso::Lunghi:
            Condominio(2,
                       Sql(Lungo(60, 0)) + "," + Sql(Lungo(60, 4)) + ",'20121'," +
                           Sql(Lungo(40, 8)) + ",'MI'",
                       1);
            for (int u = 1; u <= 3; ++u) {
                const std::size_t n = u == 1 ? 40 : u == 2 ? 60 : 200;
                Unita(2, u,
                      Sql(Lungo(n, u)) + "," + Sql(Lungo(n, u + 3)) + ",'20121'," +
                          Sql(Lungo(n, u + 6)) + ",'MI'",
                      u, 100 * u, 100 * u + 10 * u);
            }
            Riparto(2, 1, 99);
            break;
        case Caso::Grande: {
            Condominio(3, "'Condominio Parco Grande','Viale Europa 12','20121','Milano','MI'", 2);
            long long bill = 0; // cents
            for (int u = 1; u <= kUnitaGrande; ++u) {
                const int use = u == kUnitaGrande ? 181700 : 20 + 37 * u % 400;
                const int persons = 1 + u % 4;
                char name[32];
                std::snprintf(name, sizeof name, "'Condomino %04d'", u);
                Unita(3, u, std::string(name) + ",'Viale Europa 12','20121','Milano','MI'", persons,
                      1000 + u, 1000 + u + use);
                // Quarters of a cent at 10 %: halves go up.
                const long long base = 50 * std::min(use, 100) + 125 * std::max(use - 100, 0);
                bill += base + (base + 5) / 10 + 3650 + 803 + 500 * persons;
            }
            Riparto(3, 2, bill / 100.0);
            break;
        }
        case Caso::Nomi: {
            Condominio(
                4, Sql(NomeCondominio()) + "," + Sql(Lungo(120, 5)) + ",'20121','Milano','MI'", 3);
            // Unit u uses 10 u mc: 10 u base and a quota of 10, each with 10 % VAT.
            const std::vector<std::string> nomi = Nomi();
            for (int u = 1; u <= static_cast<int>(nomi.size()); ++u) {
                const std::string& nome = nomi[static_cast<std::size_t>(u - 1)];
                Unita(4, u, Sql(nome) + "," + Sql(nome) + ",'20121'," + Sql(nome) + ",'MI'", 1,
                      100 * u, 110 * u);
            }
            Riparto(4, 3, 11 * (10 + 20 + 30 + 40 + 50 + 60) / 10.0 + 6 * 11);
            break;
        }
        }
    }

    // Condominium c (its readings 10c and 10c + 1) and, once, its tariff.
    void Condominio(int c, const std::string& values, int tariffa) {
        Riga("Condomini", "idCondominio,Nome,Indirizzo,CAP,Comune,Provincia",
             std::to_string(c) + "," + values);
        for (int k = 0; k < 2; ++k)
            Riga("Letture", "idLettura,idCondominio,Data,UM",
                 std::to_string(10 * c + k) + "," + std::to_string(c) + "," +
                     (k == 0 ? "'01/01/2023'" : "'01/07/2023'") + ",'mc'");
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        if (tariffa == 1 && !tariffa1_) {
            tariffa1_ = true;
            Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "1,1,'Tariffa 2023','01/01/2023'");
            Riga("Voci", voce, "1,1,1,0,0,'Base',1,0,0,1,0,0,'',10");
            Riga("Voci", voce, "2,1,2,0,2,'Quota fissa',10,0,0,0,0,0,'',10");
        }
        if (tariffa == 2) {
            Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "2,2,'Tariffa finale 2023','01/01/2023'");
            Riga("Voci", voce, "11,2,1,0,0,'Tariffa agevolata',0.5,0,100,0,0,0,'',10");
            Riga("Voci", voce, "12,2,2,0,0,'Tariffa base',1.25,100,0,1,0,0,'',10");
            Riga("Voci", voce, "13,2,3,0,2,'Quota fissa',36.5,0,0,0,0,0,'',22");
            Riga("Voci", voce, "14,2,4,0,6,'Per persona',5,0,0,0,0,0,'',0");
        }
        if (tariffa == 3) {
            Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "3,3,'Tariffa 2024','01/01/2023'");
            Riga("Voci", voce, "21,3,1,0,0,'Base',1,0,0,1,0,0,'',10");
            Riga("Voci", voce, "22,3,2,0,2," + Sql(VoceLunga()) + ",10,0,0,0,0,0,'',10");
        }
    }

    // Unit u of condominium c with its person (values: name, street, postcode,
    // town, province) and its two readings.
    void Unita(int c, int u, const std::string& persona, int persons, double from, double to) {
        const std::string id = std::to_string(c * 10000 + u);
        const std::string cond = std::to_string(c);
        Riga("Persone", "idPersona,idCondominio,Nominativo,Indirizzo,CAP,Comune,Provincia",
             id + "," + cond + "," + persona);
        Riga("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso,NumPersone",
             id + "," + cond + "," + std::to_string(u) + ",'" + std::to_string(u) + "'," + id +
                 ",2," + std::to_string(persons));
        const char* dettaglio = "idLettura,idCondominio,Ordine,idInterno,Lettura,NumPersone";
        for (int k = 0; k < 2; ++k) {
            char reading[32];
            std::snprintf(reading, sizeof reading, "%.1f", k == 0 ? from : to);
            Riga("Dettagli", dettaglio,
                 std::to_string(10 * c + k) + "," + cond + "," + std::to_string(u) + "," + id +
                     "," + reading + "," + std::to_string(persons));
        }
    }

    void Riparto(int c, int tariffa, double bill) {
        const std::string r = std::to_string(c);
        char total[32];
        std::snprintf(total, sizeof total, "%.2f", bill);
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             r + "," + r + "," + std::to_string(tariffa) + "," + std::to_string(10 * c) + "," +
                 std::to_string(10 * c + 1) + ",0,'15/07/2023','01/01/2023','30/06/2023'," + total +
                 ",0,0");
        for (int k = 1; k <= 2; ++k)
            Riga("Rate", "idRata,idRiparto,Data,Percentuale,Ordine",
                 std::to_string(10 * c + k) + "," + r + "," +
                     (k == 1 ? "'31/07/2023'" : "'30/09/2023'") + ",50," + std::to_string(k));
    }

    bool tariffa1_ = false;
    std::string saveAs_;
    TModalHookScope hook_{[this](TModalRequest& r) {
        switch (r.Kind) {
        case mkMessageBox:
            boxes.push_back(r.Text.Str());
            return MessageBoxDefault(r.Flags);
        case mkSaveDialog:
            if (saveAs_.empty()) return IDCANCEL;
            r.Value = saveAs_.c_str();
            return IDOK;
        default:
            return IDCANCEL;
        }
    }};
    std::unique_ptr<testsupport::OpenerRecorder> opener_;
};

} // namespace apptest
