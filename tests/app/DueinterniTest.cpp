// The worked case of two units as a person types it into the window, and the
// paths beside it: "Calcola riparto" says in words what it billed, a bill
// without its period is refused naming the field, and a use's items are
// never duplicated onto the use itself, which would bill them twice.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "app/Sceltalista.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestra.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

constexpr const char* kTitolo = "Calcolo del riparto";
constexpr const char* kRiepilogo =
    "Riparto calcolato per 2 interni: voci 271,16 \x80, residuo 28,84 \x80, totale 300,00 \x80.";

// Condominium 1 "Ginepro", units "A" (Rossi) and "B" (Bianchi), both of use
// 2 (Domestico), read on 01/01/2025 and 01/07/2025 (20 and 40 mc) over the
// period 01/01/2025 to 30/06/2025 (181 days: billed as read); tariff
// "Acqua 2025": a band of Domestico at 2,8245 per mc with VAT 10 % and a
// fixed fee of every use of 34,73 with VAT 22 %; a bill of 300,00, the
// residual by consumption, one instalment:
//   A: 56,49 + 34,73 + VAT 5,65 + VAT 7,64 = 104,51
//   B: 112,98 + 34,73 + VAT 11,30 + VAT 7,64 = 166,65
//   items 271,16, residual 28,84 shared 20 : 40 as 9,61 and 19,23:
//   A pays 114,12, B 185,88, together 300,00.
class DueInterni : public Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Sql("insert into Condomini(idCondominio,Nome,Comune) values(1,'Ginepro','Pavia')");
        Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(1,1,'Rossi')");
        Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(2,1,'Bianchi')");
        const char* interno = "insert into Interni(idInterno,idCondominio,Interno,idPersona,"
                              "Ordine,NumPersone,idUso) values";
        Sql(std::string(interno) + "(1,1,'A',1,1,2,2)");
        Sql(std::string(interno) + "(2,1,'B',2,2,3,2)");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(10,1,'01/01/2025','mc')");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'01/07/2025','mc')");
        const char* dettaglio = "insert into Dettagli(idDettaglio,idCondominio,idLettura,"
                                "idInterno,Lettura,NumPersone) values";
        Sql(std::string(dettaglio) + "(1,1,10,1,100,2)");
        Sql(std::string(dettaglio) + "(2,1,10,2,200,3)");
        Sql(std::string(dettaglio) + "(3,1,11,1,120,2)");
        Sql(std::string(dettaglio) + "(4,1,11,2,240,3)");
        Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) "
            "values(1,1,'Acqua 2025','01/01/2025')");
        const std::string voce = "insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,"
                                 "Minimo,Massimo,Infinito,IVA) values";
        Sql(voce + "(1,1,1,2,0,'Fascia unica',2.8245,0,0,1,10)");
        Sql(voce + "(2,1,2,0,2,'Quota fissa',34.73,0,0,0,22)");
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,Numero,Data,DataInizio,DataFine,Totale,TipoResiduo) "
            "values(1,1,1,10,11,'F-1','15/07/2025','01/01/2025','30/06/2025',300,0)");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale) values(1,1,'31/08/2025',100)");
        Rileggi();
        w->tblCondomini->First();
        Vai("tblRiparti", "idRiparto", 1);
    }

    // "Calcola riparto" on the apportionment; the boxes it showed.
    Rows Calcola() {
        script.Dimentica();
        Vai("tblRiparti", "idRiparto", 1);
        Azione("actRicalcola");
        return script.messages;
    }
    // The instalments written, by unit.
    Rows Rate() {
        return Column("select Importo,idInterno from TotaliRate where idRiparto=1 order by "
                      "idInterno");
    }
    // "Calcola riparto" refused for the reason, its box drawn as shots: the
    // instalments of the last calculation stay, and the print page shows the
    // refusal in place of a print.
    void Rifiutato(const std::string& motivo, const std::string& shots) {
        // Said on its own, the reason opens with a capital.
        std::string detto = motivo;
        detto[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(detto[0])));
        const std::string rifiuto = "Non riesco a calcolare il riparto.\n\n" + detto;
        script.shots = shots;
        EXPECT_EQ(Calcola(), Rows{rifiuto});
        script.shots.clear();
        EXPECT_EQ(script.captions, Rows{kTitolo});
        EXPECT_EQ(Rate(), (Rows{"114.12", "185.88"})) << "the instalments of before stay";
        EXPECT_EQ(Tabella(), "") << "no print";
        EXPECT_EQ(w->Stampe().NessunaStampa().Str(), rifiuto);
    }
    // The apportionment table of the print page, as "Copia" puts it on the
    // clipboard.
    std::string Tabella() {
        w->Stampe().CreaStampa(); // the first build of a run waits
        w->cornice->MostraScheda(w->tbsStampe);
        TZorvanDataSet* moduli = Data("tblModuli");
        EXPECT_GE(
            moduli->FindRowByStrName("Nome", "Tabella di riparto", TZorvanDataSet::dsFindFirst), 0);
        w->Stampe().CreaStampa();
        if (!w->Stampe().StampaCorrente) return "";
        QGuiApplication::clipboard()->setText("");
        Azione("actCopia");
        return QGuiApplication::clipboard()->text().toStdString();
    }
};

// A case of a table prints as its reason.
template <class Caso>
auto operator<<(std::ostream& out, const Caso& c) -> decltype(out << c.perche) {
    return out << c.perche;
}

TEST_F(DueInterni, TheCalculationSaysWhatItBilledAndThePrintShowsTheSameFigures) {
    script.shots = "calcolo-riepilogo";
    EXPECT_EQ(Calcola(), Rows{kRiepilogo});
    script.shots.clear();
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(script.captions, Rows{kTitolo});
    EXPECT_EQ(Rate(), (Rows{"114.12", "185.88"}));

    const std::string tabella = Tabella();
    for (const char* cifra : {"114,12", "185,88", "300,00", "28,84", "9,61", "19,23"})
        EXPECT_NE(tabella.find(cifra), std::string::npos) << cifra << "\n" << tabella;
    Foto("calcolo-tabella");
}

// The three default prints of the worked case through "Stampa su PDF": each
// shows what A and B pay, the table the bill too. The PDFs stay beside the
// shots, their pages drawn there, so the texts can be compared from one
// release to the next.
TEST_F(DueInterni, TheThreePrintsShowWhatEachUnitPays) {
    ASSERT_EQ(Calcola(), Rows{kRiepilogo});
    testsupport::OpenerRecorder opener(dir.File("opener"));
    const struct {
        const char* modulo;
        const char* nome;
        std::vector<std::string> cifre;
    } stampe[] = {
        {"Tabella di riparto", "due-interni-tabella", {"114,12", "185,88", "300,00"}},
        {"Bollettini generici", "due-interni-generici", {"114,12", "185,88"}},
        {"Bollettini postali", "due-interni-postali",
         {"114,12", "185,88", "centoquattordici/12", "centottantacinque/88"}},
    };
    w->Stampe().CreaStampa(); // the first build of a run waits
    w->cornice->MostraScheda(w->tbsStampe);
    for (const auto& s : stampe) {
        SCOPED_TRACE(s.modulo);
        ASSERT_GE(Data("tblModuli")->FindRowByStrName("Nome", s.modulo, TZorvanDataSet::dsFindFirst),
                  0);
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
        const std::string pdf = testsupport::ShotPath(std::string(s.nome) + ".pdf");
        std::filesystem::remove(pdf);
        script.Dimentica();
        script.files = {pdf};
        Azione("actPDF");
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_EQ(opener.Next(), pdf);
        const std::string text = testsupport::PdfText(pdf);
        for (const std::string& cifra : s.cifre)
            EXPECT_NE(text.find(cifra), std::string::npos) << cifra << "\n" << text;
        EXPECT_FALSE(testsupport::PdfPagesToPng(pdf, s.nome, 60).empty());
    }
}

// "Calcola riparto" after a statement changed the apportionment shows one
// box titled as the calculation. Items billing more than the bill leave a
// residual below zero, which the units would get back: the summary says so
// as a warning. An apportionment missing one of the pieces it is computed
// from has the piece named, or, with no final reading (which the
// calculation takes, billing nobody), a warning that the bill stays whole
// in the residual.
struct Bolletta {
    const char* perche;
    const char* statement;
    const char* messaggio;
    int icona;
};

class Riepiloghi : public DueInterni, public ::testing::WithParamInterface<Bolletta> {};

TEST_P(Riepiloghi, NameTheUnitsTheItemsTheResidualAndTheBillOrWhatIsMissing) {
    const Bolletta& c = GetParam();
    Sql(c.statement);
    Rileggi();
    std::string shots = std::string("calcolo-riepilogo-") + c.perche;
    std::replace(shots.begin(), shots.end(), ' ', '-');
    script.shots = shots;
    EXPECT_EQ(Calcola(), Rows{c.messaggio});
    script.shots.clear();
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_ICONMASK, c.icona);
    EXPECT_EQ(script.captions, Rows{kTitolo});
}

const Bolletta kBollette[] = {
    {"a residual the units share", "update Riparti set Totale=300 where idRiparto=1", kRiepilogo,
     MB_ICONINFORMATION},
    {"no residual", "update Riparti set Totale=271.16 where idRiparto=1",
     "Riparto calcolato per 2 interni: voci 271,16 \x80, residuo 0,00 \x80, totale 271,16 \x80.",
     MB_ICONINFORMATION},
    {"items above the bill", "update Riparti set Totale=241.16 where idRiparto=1",
     "Riparto calcolato per 2 interni: voci 271,16 \x80, residuo -30,00 \x80, totale 241,16 "
     "\x80.\n\nLe voci superano la fattura di 30,00 \x80: il residuo \xE8 negativo.",
     MB_ICONEXCLAMATION},
    // Before, A paid 0,00 for it under the plain summary.
    {"a formula that fails for one unit",
     "insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Formula,IVA) "
     "values(3,1,3,0,5,'Extra',10,'PREZZO/(NUMPERSONE-2)',0)",
     "Riparto calcolato per 2 interni: voci 281,16 \x80, residuo 18,84 \x80, totale 300,00 \x80."
     "\n\nUna formula non si calcola per alcuni interni, che per quella voce pagano 0: Extra "
     "(PREZZO/(NUMPERSONE-2)) per A: un calcolo non ha risultato, come una divisione per zero.",
     MB_ICONEXCLAMATION},
    {"thousands", "update Riparti set Totale=12000.5 where idRiparto=1",
     "Riparto calcolato per 2 interni: voci 271,16 \x80, residuo 11.729,34 \x80, totale "
     "12.000,50 \x80.",
     MB_ICONINFORMATION},
    {"no final reading", "update Riparti set idLetturaFinale=0 where idRiparto=1",
     "Riparto calcolato per 0 interni: voci 0,00 \x80, residuo 300,00 \x80, totale 300,00 \x80."
     "\n\nNessun interno ha sia la lettura iniziale sia quella finale: la fattura resta tutta "
     "nel residuo, senza interni a cui ripartirla.",
     MB_ICONEXCLAMATION},
    {"no initial reading", "update Riparti set idLetturaIniziale=0 where idRiparto=1",
     "Non riesco a calcolare il riparto.\n\nManca la lettura iniziale del riparto",
     MB_ICONEXCLAMATION},
    {"no tariff", "update Riparti set idTariffa=0 where idRiparto=1",
     "Non riesco a calcolare il riparto.\n\nManca la tariffa del riparto", MB_ICONEXCLAMATION},
    {"no units", "delete from Interni where idCondominio=1",
     "Non riesco a calcolare il riparto.\n\nIl condominio non ha interni", MB_ICONEXCLAMATION},
    // Before, billed from day 0: "voci 84,78, residuo 215,22" for the first,
    // "voci 33.826,22, residuo -33.526,22" for the second.
    {"an initial reading without its date", "update Letture set Data='' where idLettura=10",
     "Non riesco a calcolare il riparto.\n\nLa lettura iniziale del riparto (n. 10) non ha la "
     "\"Data di riferimento\": scrivila nella scheda Letture",
     MB_ICONEXCLAMATION},
    {"a final reading without its date", "update Letture set Data='' where idLettura=11",
     "Non riesco a calcolare il riparto.\n\nLa lettura finale del riparto (n. 11) non ha la "
     "\"Data di riferimento\": scrivila nella scheda Letture",
     MB_ICONEXCLAMATION},
};

INSTANTIATE_TEST_SUITE_P(Casi, Riepiloghi, ::testing::ValuesIn(kBollette));

// Units without both readings get no row and pay nothing. Before, the
// summary named the units billed only, and then only counted the others.
TEST_F(DueInterni, TheSummaryNamesTheUnitsLeftOutForWantOfReadings) {
    std::string dieci;
    for (int i = 0; i < 10; ++i)
        dieci +=
            "C" + std::to_string(i) + " non ha n\xE9 la lettura iniziale n\xE9 quella finale\n";
    const struct {
        int senza; // units added without readings
        std::string detto;
    } casi[] = {
        {1, "1 interno senza le due letture non \xE8 nel riparto: C0 non ha n\xE9 la lettura "
            "iniziale n\xE9 quella finale."},
        // A few named, a line each, the rest counted.
        {1001,
         "1.001 interni senza le due letture non sono nel riparto:\n" + dieci + "e altri 991."},
    };
    int fatti = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.senza);
        for (; fatti < c.senza; ++fatti)
            Sql("insert into Interni(idInterno,idCondominio,Interno,Ordine,NumPersone,idUso) "
                "values(" +
                std::to_string(fatti + 3) + ",1,'C" + std::to_string(fatti) + "'," +
                std::to_string(fatti + 3) + ",1,2)");
        Rileggi();
        script.shots = "calcolo-interni-fuori-" + std::to_string(c.senza);
        EXPECT_EQ(Calcola(), Rows{std::string(kRiepilogo) + "\n\n" + c.detto});
        script.shots.clear();
        ASSERT_EQ(script.flags.size(), 1u);
        EXPECT_EQ(script.flags[0] & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(Rate(), (Rows{"114.12", "185.88"})) << "the two units pay as before";
    }
}

// A's value deleted from the final reading: before, the rows were paired by
// position, so B met A's place, the walk stopped and "Calcola riparto" said
// "0 interni" and that nobody had both readings. Now B is billed, and A is
// named in the warning and in the summary.
TEST_F(DueInterni, AUnitWithoutItsFinalValueIsNamedAndTheOthersAreBilled) {
    Sql("delete from Dettagli where idDettaglio=3");
    Rileggi();
    script.shots = "calcolo-senza-lettura-finale";
    EXPECT_EQ(Calcola(),
              (Rows{"Mancano le letture di qualche interno: chi non le ha tutte e due resta fuori "
                    "dal riparto.\n\nA non ha la lettura finale.",
                    "Riparto calcolato per 1 interno: voci 166,65 \x80, residuo 133,35 \x80, "
                    "totale 300,00 \x80.\n\n1 interno senza le due letture non \xE8 nel "
                    "riparto: A non ha la lettura finale."}));
    script.shots.clear();
    EXPECT_EQ(Rate(), (Rows{"300"})) << "B pays the bill";
}

// The print page builds its print afresh at every template chosen and every
// refresh, and each build calculates: the missing reading was said at every
// one, so the Return meant for one box answered the next. It is said once
// per calculation, as the lower-reading question is asked; a calculation
// asked for says it again, and so do changed readings.
TEST_F(DueInterni, MissingReadingsAreSaidOncePerCalculation) {
    Sql("delete from Dettagli where idDettaglio=3");
    Rileggi();
    const std::string mancano = "Mancano le letture di qualche interno: chi non le ha tutte e due "
                                "resta fuori dal riparto.\n\n";
    const auto detti = [&](const std::string& chi) {
        return std::count(script.messages.begin(), script.messages.end(), mancano + chi + ".");
    };
    const std::string a = "A non ha la lettura finale";
    script.Dimentica();
    w->Stampe().CreaStampa(); // the first build of a run waits
    w->cornice->MostraScheda(w->tbsStampe);
    TZorvanDataSet* moduli = Data("tblModuli");
    for (const char* modulo : {"Bollettini generici", "Tabella di riparto", "Bollettini postali"}) {
        ASSERT_GE(moduli->FindRowByStrName("Nome", modulo, TZorvanDataSet::dsFindFirst), 0);
        w->Stampe().CreaStampa();
    }
    EXPECT_EQ(detti(a), 1) << "said once for the builds";
    script.Dimentica();
    Azione("actRicalcola");
    EXPECT_EQ(detti(a), 1) << "the calculation asked for says it";
    script.Dimentica();
    w->Stampe().CreaStampa();
    EXPECT_EQ(detti(a), 0);
    // Another unit left out: said again, once.
    Sql("insert into Interni(idInterno,idCondominio,Interno,Ordine,NumPersone,idUso) "
        "values(3,1,'C',3,1,2)");
    Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura,NumPersone) "
        "values(5,1,10,3,50,1)");
    Rileggi();
    script.Dimentica();
    w->Stampe().CreaStampa();
    w->Stampe().CreaStampa();
    EXPECT_EQ(std::count_if(script.messages.begin(), script.messages.end(),
                            [&](const std::string& m) { return m.rfind(mancano, 0) == 0; }),
              1);
}

// Items given the model's use "Ogni uso" reach no unit (no unit has that
// use). Before, "Calcola riparto" said "voci 271,16" and nothing of them.
TEST_F(DueInterni, TheSummaryNamesTheItemsThatReachNoUnit) {
    Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA) "
        "values(3,1,3,1,2,'V1',10,0)");
    Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA) "
        "values(4,1,4,1,2,'V2',20,0)");
    Rileggi();
    script.shots = "calcolo-voci-di-nessuno";
    EXPECT_EQ(Calcola(), Rows{std::string(kRiepilogo) +
                              "\n\n2 voci non si applicano a nessun interno: V1, V2 (uso Ogni "
                              "uso)."});
    script.shots.clear();
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(Rate(), (Rows{"114.12", "185.88"}));
}

// A tariff of items for every use and one surcharge of a use the units do
// not have bills every unit by the common items, and says whom the
// surcharge bills: nobody. Before, "Calcola riparto" refused, saying that
// Domestico had no items in the tariff, which its common items bill.
TEST_F(DueInterni, ACommonTariffWithASurchargeOfAnotherUseIsBilled) {
    Sql("update Voci set idUso=0 where idVoce=1");
    const struct {
        int uso;
        const char* nome;
    } supplementi[] = {{3, "Commerciale"}, {1, "Ogni uso"}};
    for (const auto& s : supplementi) {
        SCOPED_TRACE(s.nome);
        Sql("delete from Voci where idVoce=3");
        Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA) values(3,1,3," +
            std::to_string(s.uso) + ",2,'Supplemento',50,22)");
        Rileggi();
        EXPECT_EQ(Calcola(), Rows{std::string(kRiepilogo) +
                                  "\n\n1 voce non si applica a nessun interno: Supplemento (uso " +
                                  s.nome + ")."});
        EXPECT_EQ(Rate(), (Rows{"114.12", "185.88"}));
    }
}

// The residual "In base a Millesimi o altra Lettura" with no reading chosen:
// before, it was shared in equal parts and the summary said nothing of it.
TEST_F(DueInterni, AResidualByAReadingWithNoneChosenIsRefusedNamingTheField) {
    ASSERT_EQ(Calcola(), Rows{kRiepilogo});
    Sql("update Riparti set TipoResiduo=2 where idRiparto=1");
    Rileggi();
    Rifiutato("il residuo si ripartisce \"In base a Millesimi o altra Lettura\" e manca la "
              "\"Lettura/Mill. residuo\": sceglila nel riparto o cambia il modo di ripartire il "
              "residuo",
              "calcolo-residuo-senza-lettura");
}

// A residual rule with nothing to share by shares in equal parts, and the
// summary says so and why: here a residual reading without values.
TEST_F(DueInterni, AResidualSharedInEqualPartsIsSaidInTheSummary) {
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(12,1,'01/07/2025','mill.')");
    Sql("update Riparti set TipoResiduo=2 where idRiparto=1");
    Sql("update Riparti set idLetturaResiduo=12 where idRiparto=1");
    Rileggi();
    script.shots = "calcolo-residuo-in-parti-uguali";
    EXPECT_EQ(Calcola(), Rows{std::string(kRiepilogo) +
                              "\n\nIl residuo \xE8 diviso in parti uguali: i valori della "
                              "lettura del residuo sommano a zero per gli interni del riparto."});
    script.shots.clear();
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_ICONMASK, MB_ICONWARNING);
    // 28,84 in two: 14,42 each.
    EXPECT_EQ(Rate(), (Rows{"118.93", "181.07"}));
}

// The consumption is brought to the billed period: without its start or its
// end the calculation has no period to bring it to, and says which field is
// missing; nothing is written and the print page says the same.
struct Periodo {
    const char* perche;
    const char* inizio; // "" leaves the field empty
    const char* fine;
    const char* motivo;
};

class Periodi : public DueInterni, public ::testing::WithParamInterface<Periodo> {};

TEST_P(Periodi, WithoutBothEndsOrBackwardsAreRefusedNamingTheField) {
    const Periodo& c = GetParam();
    ASSERT_EQ(Calcola(), Rows{kRiepilogo});
    Sql("delete from Riparti where idRiparto=1");
    Sql(std::string("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
                    "idLetturaFinale,Numero,Data") +
        (*c.inizio ? ",DataInizio" : "") + (*c.fine ? ",DataFine" : "") +
        ",Totale,TipoResiduo) values(1,1,1,10,11,'F-1','15/07/2025'" +
        (*c.inizio ? std::string(",'") + c.inizio + "'" : "") +
        (*c.fine ? std::string(",'") + c.fine + "'" : "") + ",300,0)");
    Rileggi();
    ASSERT_EQ(Text("select DataInizio from Riparti where idRiparto=1").empty(), !*c.inizio);
    ASSERT_EQ(Text("select DataFine from Riparti where idRiparto=1").empty(), !*c.fine);
    Rifiutato(c.motivo,
              std::string("calcolo-periodo-") + (*c.inizio ? "i" : "") + (*c.fine ? "f" : ""));
}

const Periodo kPeriodi[] = {
    {"no period at all", "", "", "manca l'inizio del periodo fatturato"},
    {"no start", "", "30/06/2025", "manca l'inizio del periodo fatturato"},
    {"no end", "01/01/2025", "", "manca la fine del periodo fatturato"},
    {"an end before the start", "01/01/2025", "31/12/2024",
     "la fine del periodo fatturato (31/12/2024) precede il suo inizio (01/01/2025)"},
};

INSTANTIATE_TEST_SUITE_P(Casi, Periodi, ::testing::ValuesIn(kPeriodi));

// An instalment with a share and no due date: before, the calculation took
// it and its slips printed without a date. It is refused as a period
// without its end is, naming the instalment; nothing is written.
TEST_F(DueInterni, AnInstalmentWithoutItsDueDateIsRefusedNamingIt) {
    ASSERT_EQ(Calcola(), Rows{kRiepilogo});
    Sql("update Rate set Percentuale=70 where idRata=1");
    Sql("insert into Rate(idRata,idRiparto,Percentuale) values(2,1,30)");
    Rileggi();
    Rifiutato("manca la data della rata n. 2 (30 %)", "calcolo-rata-senza-data");

    // With its date it is billed.
    Sql("update Rate set Data='30/09/2025' where idRata=2");
    Rileggi();
    EXPECT_EQ(Calcola(), Rows{kRiepilogo});
    EXPECT_EQ(Count("select Importo from TotaliRate where idRiparto=1"), 4);
}

// "Duplica voci uso..." on the band of Domestico: the use is never offered
// as its own target, nor taken when its key comes back from the chooser
// another way, nor is use 0 (every use, Domestico among them); whatever
// happens the units still pay each item once.
struct Duplica {
    const char* perche;
    const char* statement; // run first, when set
    std::function<void(TfrmSceltaLista&)> scegli;
    int choosers;
    const char* messaggio; // none: nothing said
};

// The uses the chooser lists, by name.
Rows Elencati(TfrmSceltaLista& f) {
    Rows nomi;
    for (int r = 0; r < f.tbl->GetRowCount(); ++r)
        nomi.push_back(f.tbl->GetTextFieldByName("Nome", r, kPlainField).ToStd());
    return nomi;
}

// Picks use 2 out of every use, listed or not.
void ScegliDomestico(TfrmSceltaLista& f) {
    f.tbl->SetSql("select idUso,Nome from Usi order by Nome");
    f.tbl->Reload(true);
    apptest::Scegli("idUso", 2)(f);
}

class Duplicazioni : public DueInterni, public ::testing::WithParamInterface<Duplica> {};

TEST_P(Duplicazioni, NeverCopyAUsesItemsOntoItself) {
    const Duplica& c = GetParam();
    if (c.statement) Sql(c.statement);
    Rileggi();
    w->cornice->MostraScheda(w->tbsVoci);
    Vai("tblTariffe", "idTariffa", 1);
    Vai("tblVoci", "idVoce", 1);
    script.choose = c.scegli;
    script.shots =
        std::string("duplica-voci-") + std::to_string(c.choosers) + (c.statement ? "-solo" : "");
    Azione("actDuplicaVociUso");
    script.shots.clear();
    EXPECT_EQ(script.choosers, c.choosers);
    EXPECT_EQ(script.messages, c.messaggio ? Rows{c.messaggio} : Rows{});
    EXPECT_EQ(Column("select Nome,idVoce from Voci order by idVoce"),
              (Rows{"Fascia unica", "Quota fissa"}));
    EXPECT_EQ(Calcola(), Rows{kRiepilogo}) << "each item billed once";
}

const Duplica kDuplica[] = {
    {"the chooser lists the other uses only", nullptr,
     [](TfrmSceltaLista& f) {
         const Rows nomi = Elencati(f);
         EXPECT_EQ(std::count(nomi.begin(), nomi.end(), "Domestico"), 0);
         EXPECT_EQ(std::count(nomi.begin(), nomi.end(), "Commerciale"), 1);
         EXPECT_EQ(nomi.size(), 7u) << "the eight uses but Domestico";
         f.actCancel->Execute();
     },
     1, nullptr},
    {"the use itself, chosen another way", nullptr, ScegliDomestico, 1,
     "Non ho duplicato nulla: le voci dell'uso Domestico vanno duplicate su un altro uso."},
    // OK over an empty list answers use 0, every use.
    {"no other use", "delete from Usi where idUso<>2",
     [](TfrmSceltaLista& f) { f.actOk->Execute(); }, 0,
     "Non c'\xE8 un altro uso su cui duplicare le voci dell'uso Domestico."},
};

INSTANTIATE_TEST_SUITE_P(Casi, Duplicazioni, ::testing::ValuesIn(kDuplica));

// "Duplica voci uso..." from Domestico onto Commerciale, B's use, once and
// again. Before, the second copy gave Commerciale each item twice and B
// paid it twice. An item the target holds (every field that bills the
// same) is not copied again, and the message counts what it copied and
// what was there, and names a copy beside one of its name that differs.
TEST_F(DueInterni, CopyingAUsesItemsAgainCopiesOnlyWhatTheTargetLacks) {
    Sql("update Interni set idUso=3 where idInterno=2");
    Rileggi();
    const char* voce = "insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,"
                       "Massimo,Infinito,IVA) values";
    const struct {
        const char* perche;
        std::string statement; // run first, when set
        const char* messaggio;
        Rows commerciale; // the names of its items afterwards, by key
    } passi[] = {
        {"the first copy", "",
         "Nella tariffa Acqua 2025 ho duplicato 1 voce dell'uso Domestico sull'uso Commerciale.",
         {"Fascia unica"}},
        {"the same again", "",
         "Nella tariffa Acqua 2025 non ho duplicato nulla: l'uso Commerciale ha gi\xE0 la voce "
         "dell'uso Domestico.",
         {"Fascia unica"}},
        {"an item added to the source",
         std::string(voce) + "(30,1,3,2,1,'Depurazione',0.5,0,0,0,10)",
         "Nella tariffa Acqua 2025 ho duplicato 1 voce dell'uso Domestico sull'uso Commerciale; "
         "1 voce uguale c'era gi\xE0 e non l'ho duplicata.",
         {"Fascia unica", "Depurazione"}},
        {"the target's band at another price, and two alike in the source",
         "update Voci set Prezzo=3 where idUso=3 and Nome='Fascia unica'; " + std::string(voce) +
             "(40,1,4,2,1,'Depurazione',0.5,0,0,0,10)",
         "Nella tariffa Acqua 2025 ho duplicato 2 voci dell'uso Domestico sull'uso Commerciale; "
         "1 voce uguale c'era gi\xE0 e non l'ho duplicata. L'uso Commerciale aveva gi\xE0 una "
         "voce di quel nome, diversa: Fascia unica (Prezzo).",
         {"Fascia unica", "Depurazione", "Fascia unica", "Depurazione"}},
        {"everything there",  "",
         "Nella tariffa Acqua 2025 non ho duplicato nulla: l'uso Commerciale ha gi\xE0 tutte le 3 "
         "voci dell'uso Domestico.",
         {"Fascia unica", "Depurazione", "Fascia unica", "Depurazione"}},
    };
    int passo = 0;
    for (const auto& p : passi) {
        SCOPED_TRACE(p.perche);
        if (!p.statement.empty()) {
            std::string resto = p.statement;
            for (std::size_t end; (end = resto.find("; ")) != std::string::npos;
                 resto = resto.substr(end + 2))
                Sql(resto.substr(0, end));
            Sql(resto);
            Rileggi();
        }
        DuplicaVociUso(1, 1, 3, "duplica-voci-di-nuovo-" + std::to_string(++passo));
        EXPECT_EQ(script.messages, Rows{p.messaggio});
        EXPECT_EQ(Column("select Nome,idVoce from Voci where idUso=3 order by idVoce"),
                  p.commerciale);
        // B pays each item once, as A does.
        if (passo == 2) {
            EXPECT_EQ(Calcola(), Rows{kRiepilogo});
        }
    }
}

} // namespace
