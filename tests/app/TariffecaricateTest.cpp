// Tariffs saved to a file and loaded back into the same archive: the load
// adds copies of the tariffs and of their uses (nothing matched); the copies
// are told apart by name, the program offers to merge the uses, and an
// apportionment over a tariff whose items belong to uses no unit has is
// refused naming the use. The tariff commands say what they did.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "platform/vcl/gui/Dialogs.h"
#include "tests/app/Finestra.h"
#include "tests/support/EnvScope.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

class Tariffe : public Finestra {
protected:
    // The fixture's condominium with a second reading and an apportionment
    // over tariff 1 ("Acqua": a band to 30 of Domestico at 0.80 and a fixed
    // fee of 4.00 added here, both + 10% VAT): consumptions 20, 30 and 10,
    // read over 89 days and brought to the period's 90, bill 66.30 of the
    // 70.00, the 3.70 left shared by consumption.
    void Bolletta() {
        RipartoDiTreInterni();
        // A fixed fee besides: the bill is no longer a share of the consumption.
        Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA) "
            "values(5,1,2,2,2,'Quota fissa',4,10)");
        Rileggi();
    }
    // The apportionment computed again through the window; its instalments
    // by unit.
    Rows Ricalcola() {
        script.messages.clear();
        script.flags.clear();
        Vai("tblRiparti", "idRiparto", 1);
        Azione("actRicalcola");
        return Column("select Importo,idInterno from TotaliRate where idRiparto=1 order by "
                      "idInterno");
    }
    // Saves the tariffs to a file and loads it back, answering the question
    // about the uses.
    void SalvaECarica(int risposta) {
        const std::string file = dir.File("tariffe.dat");
        script.files = {file};
        Azione("actSalvaTariffe");
        script.messages.clear();
        script.flags.clear();
        script.files = {file};
        script.answers = {risposta};
        Azione("actCaricaTariffe");
        ASSERT_TRUE(w->archivio->GetConnected());
    }
    int Tariffa(const std::string& nome) {
        return Int("select idTariffa from Tariffe where Nome='" + nome + "'");
    }
};

constexpr const char* kCalcolato =
    "Riparto calcolato per 3 interni: voci 66,30 \x80, residuo 3,70 \x80, totale 70,00 \x80.";

constexpr const char* kDomanda =
    "Le tariffe caricate hanno usi che ci sono gi\xE0: Ogni uso, Domestico, Commerciale, "
    "Artigianale, Zootecnico, Utenze pubbliche, Altri usi e Domestico non residente.\n\n"
    "Accorpa usi duplicati?";

// A case of a table prints as its reason.
template <class Caso>
auto operator<<(std::ostream& out, const Caso& c) -> decltype(out << c.perche) {
    return out << c.perche;
}

bool Inizia(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A tariff saved and loaded back, chosen in the apportionment: kept apart
// from the units' use its items bill nobody, merged it bills as before.
struct Carico {
    const char* perche;
    int risposta;
    const char* rifiuto; // the calculation's refusal; none when it bills
};

class TariffaCaricata : public Tariffe, public ::testing::WithParamInterface<Carico> {};

TEST_P(TariffaCaricata, IsRefusedNamingTheUseOrAfterMergingBillsTheSameToTheCent) {
    const Carico& c = GetParam();
    Bolletta();
    const Rows prima = Ricalcola();
    ASSERT_EQ(script.messages, Rows{kCalcolato});
    ASSERT_EQ(prima, (Rows{"23.43", "32.65", "13.92"}));
    const int usi = Count("select * from Usi");
    script.shots = std::string("tariffe-caricate-") + (c.rifiuto ? "no" : "si");
    SalvaECarica(c.risposta);
    script.shots.clear();
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_TRUE(Inizia(script.messages[0], kDomanda)) << script.messages[0];
    EXPECT_EQ(script.flags[0] & 0xFF, MB_YESNO | MB_ICONQUESTION);
    // Then the load says what it brought, and what became of it.
    EXPECT_EQ(script.messages[1],
              "Tariffe caricate dal file\n" + dir.File("tariffe.dat") +
                  "\n\n3 tariffe con 11 voci e 8 usi.\n\nCon un nome che c'era gi\xE0, ora si "
                  "chiamano Acqua (2), Cinque voci (2) e Usi (2)." +
                  (c.rifiuto ? "" : "\n\nI loro usi sono accorpati a quelli gi\xE0 presenti."));
    EXPECT_EQ(script.flags[1] & MB_ICONMASK, MB_ICONINFORMATION);
    // Every item is there twice, each of a use that is there.
    EXPECT_EQ(Count("select * from Voci"), 22);
    for (const std::string& uso : Column("select idUso from Voci where idUso>0"))
        EXPECT_EQ(Count("select * from Usi where idUso=" + uso), 1) << uso;
    EXPECT_EQ(Count("select * from Usi"), c.rifiuto ? 2 * usi : usi);
    EXPECT_EQ(Column("select idUso,idInterno from Interni order by idInterno"),
              (Rows{"2", "2", "2"}));

    const int caricata = Tariffa("Acqua (2)");
    ASSERT_GT(caricata, 3);
    Sql("update Riparti set idTariffa=" + std::to_string(caricata) + " where idRiparto=1");
    Rileggi();
    const Rows dopo = Ricalcola();
    if (c.rifiuto) {
        EXPECT_EQ(script.messages, Rows{c.rifiuto});
        EXPECT_EQ(dopo, prima) << "nothing written";
        // The print page says the same instead of a print.
        w->cornice->MostraScheda(w->tbsStampe);
        EXPECT_EQ(w->Stampe().NessunaStampa(), c.rifiuto);
        Foto("tariffe-caricate-rifiutate");
    } else {
        EXPECT_EQ(script.messages, Rows{kCalcolato});
        EXPECT_EQ(dopo, prima);
    }
}

const Carico kCarichi[] = {
    {"the uses kept apart, as loaded", IDNO,
     "Non riesco a calcolare il riparto.\n\nL'uso Domestico dell'interno 2 non ha voci "
     "nella tariffa Acqua (2): accorpa gli usi duplicati o scegli un'altra tariffa"},
    {"the uses merged", IDYES, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Casi, TariffaCaricata, ::testing::ValuesIn(kCarichi));

TEST_F(Tariffe, LoadedTariffsAndCopiesAreToldApartByName) {
    Condominio();
    // Two tariffs of one name in the archive, and so in its file.
    Sql("insert into Tariffe(idTariffa,Ordine,Nome) values(4,4,'Usi')");
    Rileggi();
    for (int volte = 0; volte < 2; ++volte)
        SalvaECarica(IDNO);
    Vai("tblTariffe", "idTariffa", 1);
    Azione("actDuplicaTariffa");
    EXPECT_EQ(Column("select Nome,idTariffa from Tariffe order by idTariffa"),
              (Rows{"Acqua", "Cinque voci", "Usi", "Usi",
                    // the first load
                    "Acqua (2)", "Cinque voci (2)", "Usi (2)", "Usi (3)",
                    // the second, of the archive after the first: a copy's
                    // copy takes the next number of the name it copies
                    "Acqua (3)", "Cinque voci (3)", "Usi (4)", "Usi (5)", "Acqua (4)",
                    "Cinque voci (4)", "Usi (6)", "Usi (7)",
                    // the copy
                    "Acqua (5)"}));
    w->cornice->MostraScheda(w->tbsTariffe);
    Foto("tariffe-nomi");
}

// "Duplica Tariffa" on a copy numbers the copy after the name it copies,
// never after the copy's own number; a bracketed year is part of the name.
TEST_F(Tariffe, ACopyTakesTheNextFreeNumberOfTheNameItCopies) {
    Condominio();
    const struct {
        const char* perche;
        Rows prima;        // the tariffs 4 on, the first duplicated
        const char* copia; // the copy's name
    } casi[] = {
        {"the first copy", {"Tariffa 2024"}, "Tariffa 2024 (2)"},
        {"a copy of a copy", {"Tariffa 2024 (2)", "Tariffa 2024"}, "Tariffa 2024 (3)"},
        {"a number left free", {"Tariffa 2024 (3)", "Tariffa 2024"}, "Tariffa 2024 (2)"},
        {"a year in brackets", {"Tariffa (2024)"}, "Tariffa (2024) (2)"},
        {"a name made of a number", {"(2)"}, "(2) (2)"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.perche);
        Sql("delete from Tariffe where idTariffa>3");
        for (std::size_t i = 0; i < c.prima.size(); ++i)
            Sql("insert into Tariffe(idTariffa,Ordine,Nome) values(" + std::to_string(4 + i) +
                "," + std::to_string(4 + i) + ",'" + c.prima[i] + "')");
        Rileggi();
        Vai("tblTariffe", "idTariffa", 4);
        Azione("actDuplicaTariffa");
        const int copia = Data("tblTariffe")->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField);
        EXPECT_GT(copia, 3 + static_cast<int>(c.prima.size()));
        EXPECT_EQ(Text("select Nome from Tariffe where idTariffa=" + std::to_string(copia)), c.copia);
    }
    // The copy is current: copying it again and again counts on.
    Sql("delete from Tariffe where idTariffa>3");
    Sql("insert into Tariffe(idTariffa,Ordine,Nome) values(4,4,'Tariffa 2024')");
    Rileggi();
    Vai("tblTariffe", "idTariffa", 4);
    for (int volte = 0; volte < 3; ++volte)
        Azione("actDuplicaTariffa");
    EXPECT_EQ(Column("select Nome,idTariffa from Tariffe where idTariffa>3 order by idTariffa"),
              (Rows{"Tariffa 2024", "Tariffa 2024 (2)", "Tariffa 2024 (3)", "Tariffa 2024 (4)"}));
}

TEST_F(Tariffe, LoadingTariffsOfUsesNotThereAsksNothingAndSaysWhatItLoaded) {
    Condominio();
    const std::string file = dir.File("tariffe.dat");
    script.files = {file};
    Azione("actSalvaTariffe");
    script.files = {dir.File("vuoto.dat")};
    Azione("actNuovo");
    Sql("delete from Usi");
    Sql("delete from Tariffe");
    script.messages.clear();
    script.files = {file};
    Azione("actCaricaTariffe");
    EXPECT_EQ(script.messages,
              Rows{"Tariffe caricate dal file\n" + file + "\n\n3 tariffe con 10 voci e 8 usi."});
    EXPECT_EQ(Column("select Nome,idTariffa from Tariffe order by idTariffa"),
              (Rows{"Acqua", "Cinque voci", "Usi"}));
    EXPECT_EQ(Count("select * from Usi"), 8);
}

// "Duplica voci uso..." away from the items' page: the use is chosen among
// those the tariff has items of (no question when there is one), and every
// ending says what it did or why not.
struct Duplicazione {
    const char* perche;
    int tariffa;             // 0: no tariff at all
    std::vector<int> scelte; // the choosers' picks in order (use keys)
    const char* messaggio;
    Rows voci; // the items of use 6 afterwards
};

class DuplicaVociUso : public Tariffe, public ::testing::WithParamInterface<Duplicazione> {};

TEST_P(DuplicaVociUso, FromTheTariffsPageCopiesTheChosenUseOrSaysWhyNot) {
    const Duplicazione& c = GetParam();
    Condominio();
    if (c.tariffa == 0) {
        Sql("delete from Voci");
        Sql("delete from Tariffe");
        Rileggi();
    }
    w->cornice->MostraScheda(w->tbsTariffe);
    if (c.tariffa != 0) Vai("tblTariffe", "idTariffa", c.tariffa);
    std::size_t scelta = 0;
    script.choose = [&](TfrmSceltaLista& f) {
        ASSERT_LT(scelta, c.scelte.size());
        apptest::Scegli("idUso", c.scelte[scelta++])(f);
    };
    Azione("actDuplicaVociUso");
    EXPECT_EQ(script.choosers, static_cast<int>(c.scelte.size()));
    EXPECT_EQ(script.messages, Rows{c.messaggio});
    EXPECT_EQ(Column("select Nome,idVoce from Voci where idUso=6 order by idVoce"), c.voci);
}

const Duplicazione kDuplicazioni[] = {
    {"two uses: the user picks one",
     3,
     {3, 6},
     "Nella tariffa Usi ho duplicato 3 voci dell'uso Commerciale sull'uso Utenze pubbliche.",
     {"Commerciale 0", "Commerciale 1", "Commerciale 2"}},
    {"one use: no question about it",
     1,
     {6},
     "Nella tariffa Acqua ho duplicato 1 voce dell'uso Domestico sull'uso Utenze pubbliche.",
     {"Prima fascia"}},
    {"items of every use only",
     2,
     {},
     "La tariffa Cinque voci non ha voci di un uso da duplicare.",
     {}},
    {"no tariff",
     0,
     {},
     "Scegli nella pagina Tariffe la tariffa di cui duplicare le voci di un uso.",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Casi, DuplicaVociUso, ::testing::ValuesIn(kDuplicazioni));

// "Duplica voci uso..." from Domestico onto Commerciale, which holds an
// item of the same name, kind, bands and price that bills otherwise. Before,
// every such pair was taken for the same item: "non ho duplicato nulla:
// l'uso Commerciale ha gi\xE0 la voce dell'uso Domestico." with Commerciale
// billed at the wrong VAT. An item is there only when every field that
// bills is equal; one that differs is copied and named, with what differs.
TEST_F(Tariffe, AnItemOfTheSameNameThatBillsOtherwiseIsCopiedAndNamed) {
    const struct {
        const char* perche;
        const char* differenza; // the assignments that set Commerciale's item apart
        const char* messaggio;
        int voci; // of Commerciale afterwards
    } casi[] = {
        {"another VAT", "IVA=22",
         "Nella tariffa Acqua ho duplicato 1 voce dell'uso Domestico sull'uso Commerciale. "
         "L'uso Commerciale aveva gi\xE0 una voce di quel nome, diversa: Prima fascia (Aliquota "
         "IVA in %).",
         2},
        {"a formula", "Formula='@Consumo*2'",
         "Nella tariffa Acqua ho duplicato 1 voce dell'uso Domestico sull'uso Commerciale. "
         "L'uso Commerciale aveva gi\xE0 una voce di quel nome, diversa: Prima fascia (Formula).",
         2},
        {"brought to the year and to the persons", "Riproporziona=1,PerNumPersone=1",
         "Nella tariffa Acqua ho duplicato 1 voce dell'uso Domestico sull'uso Commerciale. "
         "L'uso Commerciale aveva gi\xE0 una voce di quel nome, diversa: Prima fascia "
         "(Riproporziona su base annua e Riproporziona la fascia sul numero di persone).",
         2},
        {"the same in every field", "IVA=10",
         "Nella tariffa Acqua non ho duplicato nulla: l'uso Commerciale ha gi\xE0 la voce "
         "dell'uso Domestico.",
         1},
    };
    Condominio();
    int caso = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.perche);
        Sql("delete from Voci where idTariffa=1 and idVoce<>1");
        Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,IVA) "
            "values(2,1,2,3,0,'Prima fascia',0.8,0,30,10)");
        Sql(std::string("update Voci set ") + c.differenza + " where idVoce=2");
        Rileggi();
        DuplicaVociUso(1, 1, 3, "duplica-voci-diverse-" + std::to_string(++caso));
        EXPECT_EQ(script.messages, Rows{c.messaggio});
        EXPECT_EQ(Count("select * from Voci where idTariffa=1 and idUso=3"), c.voci);
    }
}

// The save dialog offers tariff files, starting in the user's documents, or
// in the archive's folder when there are none; the load dialog starts there
// too. The save says where and what it wrote.
TEST_F(Tariffe, TheTariffFileDialogsStartInTheUsersFolderAndTheSaveSaysWhatItWrote) {
    Condominio();
    const std::string casa = dir.File("casa");
    std::filesystem::create_directories(casa);
    const testsupport::EnvScope home("HOME", casa.c_str());
    const std::string archivio = w->archivio->GetArchive().ToStd();
    const std::string cartellaArchivio = archivio.substr(0, archivio.rfind('/') + 1);
    const struct {
        const char* perche;
        bool documenti;
        std::string cartella;
    } casi[] = {
        {"no documents folder", false, cartellaArchivio},
        {"a documents folder", true, casa + "/Documents/"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.perche);
        if (c.documenti) std::filesystem::create_directories(casa + "/Documents");
        for (const char* nome : {"dlgSalvaTariffe", "dlgTariffe"}) {
            auto* dialogo = w->Find<TOpenDialog>(nome);
            ASSERT_NE(dialogo, nullptr) << nome;
            dialogo->SetFileName("Tariffe.dat");
        }
        std::vector<TModalRequest> dialoghi;
        std::vector<std::string> messaggi;
        std::vector<int> icone;
        const std::string file = c.cartella + "salvate.dat";
        const TModalHookScope hook{[&](TModalRequest& r) {
            if (r.Kind == mkMessageBox) {
                messaggi.push_back(r.Text.Str());
                icone.push_back(r.Flags & MB_ICONMASK);
                return IDOK;
            }
            dialoghi.push_back(r);
            if (r.Kind != mkSaveDialog) return IDCANCEL;
            r.Value = file.c_str();
            return IDOK;
        }};
        Azione("actSalvaTariffe");
        Azione("actCaricaTariffe");
        ASSERT_EQ(dialoghi.size(), 2u);
        EXPECT_EQ(dialoghi[0].Kind, mkSaveDialog);
        EXPECT_EQ(dialoghi[0].Text.Str(), "Tariffe di Nimbra (*.dat)|*.dat|Altri files (*.*)|*.*");
        EXPECT_EQ(dialoghi[0].DefaultExt.Str(), "dat");
        EXPECT_EQ(dialoghi[0].Value.Str(), c.cartella + "Tariffe.dat");
        EXPECT_EQ(dialoghi[1].Kind, mkOpenDialog);
        EXPECT_EQ(dialoghi[1].Value.Str(), c.cartella + "Tariffe.dat");
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(messaggi,
                  Rows{"Tariffe salvate nel file\n" + file + "\n\n3 tariffe con 10 voci e 8 usi."});
        EXPECT_EQ(icone, std::vector<int>{MB_ICONINFORMATION});
    }
    // A folder chosen once is where the dialog starts next time.
    EXPECT_EQ(w->Find<TOpenDialog>("dlgSalvaTariffe")->FileName().Str(),
              casa + "/Documents/salvate.dat");
}

// What was saved counts as every message of the window counts: with the
// thousands point. Before, "1001 voci" here and "1.001 interni" in the
// calculation's summary.
TEST_F(Tariffe, TheSavedTariffsAreCountedWithTheThousandsPoint) {
    Condominio();
    for (int i = 0; i < 991; ++i)
        Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA) values(" +
            std::to_string(1000 + i) + ",2,9,0,2,'Quota',1,10)");
    Rileggi();
    const std::string file = dir.File("mille.dat");
    script.files = {file};
    Azione("actSalvaTariffe");
    EXPECT_EQ(script.messages,
              Rows{"Tariffe salvate nel file\n" + file + "\n\n3 tariffe con 1.001 voci e 8 usi."});
}

} // namespace
