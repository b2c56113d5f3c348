#include "app/Modello.h"

#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilgrid.h"

#include <cstddef>
#include <memory>
#include <vector>

using quilbase::clsString;
using quilbase::Decimal;
using quilbase::Quote;

namespace {

// The earlier releases whose templates are brought to today's: the first
// printed the slips' variables as they are ("1234.50"), the second through
// formulas of their own ("FCURR(somma,0,1)").
constexpr int kRilasciPrima = 2;

// One cell of a template, in dmm from the band's corner; its Ordine is its
// place in the list, so the frame drawn first lies under the rest.
struct Cella {
    int x, y, w, h;
    const char* stile;
    const char* testo;
    // The text of the cell in each earlier release, the oldest first, when it
    // was another than the next release's.
    const char* prima[kRilasciPrima] = {};
};

// The text of the cell in the earlier release r.
const char* TestoDi(const Cella& c, int r) {
    for (int i = r; i < kRilasciPrima; ++i)
        if (c.prima[i]) return c.prima[i];
    return c.testo;
}

// Every number prints as the table of formats writes it (app/Formati): the
// slips hand it under its name followed by "_testo". The slips' variables
// themselves keep a decimal point, for the formulas of templates that
// compute with them.
const char* const kRataNetta = "ratanetta_testo & ' \x80'";

// The styles the cells name: font size, frame word (0x154 four sides, 0x40
// bottom line, 0x400 left, 0x1000 right, 0x10000 bold).
struct StileCella {
    const char* name;
    int size;
    int frame;
    TColor colour;
};

const StileCella kStiliCelle[] = {
    {"CORNICE", 8, 0x154, clBlack},   {"ETICHETTA", 7, 0x400, TColor(0x505050)},
    {"VALORE", 10, 0x440, clBlack},   {"IMPORTO", 10, 0x1040, clBlack},
    {"TITOLO", 12, 0x10400, clBlack}, {"TOTALE", 11, 0x11154, clBlack},
};

// The generic slip: the condominium, the unit and its person, the readings,
// the clsStampaBollettini::kRighe lines of amounts (a VAT line's quantity is
// its taxable base), then the total they add up to.
const Cella kBollettino[] = {
    {0, 0, 2000, 940, "CORNICE", "''"},
    {20, 20, 1300, 70, "TITOLO", "cond_Nome"},
    {20, 90, 1300, 50, "VALORE", "cond_Indirizzo & ' ' & cond_CAP & ' ' & cond_Comune"},
    {1350, 20, 630, 70, "TITOLO", "'Avviso di pagamento'"},
    {20, 170, 300, 40, "ETICHETTA", "'Condomino'"},
    {20, 210, 900, 60, "VALORE", "persona"},
    {950, 170, 300, 40, "ETICHETTA", "'Interno'"},
    {950, 210, 420, 60, "VALORE", "interno"},
    {1400, 170, 300, 40, "ETICHETTA", "'Uso'"},
    {1400, 210, 580, 60, "VALORE", "uso"},
    {20, 300, 370, 40, "ETICHETTA", "'Lettura iniziale'"},
    {20, 340, 370, 60, "IMPORTO", "iniziale_testo", {"iniziale", "FCURR(iniziale,0,1)"}},
    {410, 300, 370, 40, "ETICHETTA", "'Lettura finale'"},
    {410, 340, 370, 60, "IMPORTO", "finale_testo", {"finale", "FCURR(finale,0,1)"}},
    {800, 300, 370, 40, "ETICHETTA", "'Consumo'"},
    {800, 340, 370, 60, "IMPORTO", "consumo_testo", {"consumo", "FCURR(consumo,0,1)"}},
    {1190, 300, 370, 40, "ETICHETTA", "'Persone'"},
    {1190, 340, 370, 60, "IMPORTO", "num_persone_testo",
     {"num_persone", "FSUBST(ROUND(num_persone,2),'.',',')"}},
    {1580, 300, 400, 40, "ETICHETTA", "'Giorni'"},
    {1580, 340, 400, 60, "IMPORTO", "giorni_testo", {nullptr, "giorni"}},
    {20, 425, 1100, 40, "ETICHETTA", "'Voce'"},
    {1140, 425, 400, 40, "ETICHETTA", "'Quantit\xE0 / imponibile'"},
    {1560, 425, 420, 40, "ETICHETTA", "'Importo \x80'"},
    {20, 470, 1100, 44, "VALORE", "riga_voce0"},
    {1140, 470, 400, 44, "IMPORTO", "riga_qta0_testo",
     {"riga_qta0", "IF(riga_qta0='','',FCURR(riga_qta0,0,1))"}},
    {1560, 470, 420, 44, "IMPORTO", "riga_importo0_testo",
     {"riga_importo0", "FCURR(riga_importo0,0,1)"}},
    {20, 515, 1100, 44, "VALORE", "riga_voce1"},
    {1140, 515, 400, 44, "IMPORTO", "riga_qta1_testo",
     {"riga_qta1", "IF(riga_qta1='','',FCURR(riga_qta1,0,1))"}},
    {1560, 515, 420, 44, "IMPORTO", "riga_importo1_testo",
     {"riga_importo1", "FCURR(riga_importo1,0,1)"}},
    {20, 560, 1100, 44, "VALORE", "riga_voce2"},
    {1140, 560, 400, 44, "IMPORTO", "riga_qta2_testo",
     {"riga_qta2", "IF(riga_qta2='','',FCURR(riga_qta2,0,1))"}},
    {1560, 560, 420, 44, "IMPORTO", "riga_importo2_testo",
     {"riga_importo2", "FCURR(riga_importo2,0,1)"}},
    {20, 605, 1100, 44, "VALORE", "riga_voce3"},
    {1140, 605, 400, 44, "IMPORTO", "riga_qta3_testo",
     {"riga_qta3", "IF(riga_qta3='','',FCURR(riga_qta3,0,1))"}},
    {1560, 605, 420, 44, "IMPORTO", "riga_importo3_testo",
     {"riga_importo3", "FCURR(riga_importo3,0,1)"}},
    {20, 650, 1100, 44, "VALORE", "riga_voce4"},
    {1140, 650, 400, 44, "IMPORTO", "riga_qta4_testo",
     {"riga_qta4", "IF(riga_qta4='','',FCURR(riga_qta4,0,1))"}},
    {1560, 650, 420, 44, "IMPORTO", "riga_importo4_testo",
     {"riga_importo4", "FCURR(riga_importo4,0,1)"}},
    {20, 695, 1100, 44, "VALORE", "riga_voce5"},
    {1140, 695, 400, 44, "IMPORTO", "riga_qta5_testo",
     {"riga_qta5", "IF(riga_qta5='','',FCURR(riga_qta5,0,1))"}},
    {1560, 695, 420, 44, "IMPORTO", "riga_importo5_testo",
     {"riga_importo5", "FCURR(riga_importo5,0,1)"}},
    {20, 740, 1100, 44, "VALORE", "riga_voce6"},
    {1140, 740, 400, 44, "IMPORTO", "riga_qta6_testo",
     {"riga_qta6", "IF(riga_qta6='','',FCURR(riga_qta6,0,1))"}},
    {1560, 740, 420, 44, "IMPORTO", "riga_importo6_testo",
     {"riga_importo6", "FCURR(riga_importo6,0,1)"}},
    {20, 785, 1100, 44, "VALORE", "riga_voce7"},
    {1140, 785, 400, 44, "IMPORTO", "riga_qta7_testo",
     {"riga_qta7", "IF(riga_qta7='','',FCURR(riga_qta7,0,1))"}},
    {1560, 785, 420, 44, "IMPORTO", "riga_importo7_testo",
     {"riga_importo7", "FCURR(riga_importo7,0,1)"}},
    {1140, 860, 400, 60, "ETICHETTA", "'Totale da pagare \x80'"},
    {1560, 850, 420, 70, "TOTALE", "somma_testo", {"somma", "FCURR(somma,0,1)"}},
};

// The postal slip: the receipt on the left, the slip on the right; payee
// with its bank coordinate, payer, amount in figures and words, instalment.
// Names, streets and towns have two lines (90 dmm holds two of VALORE), as
// long ones need; a longer text shrinks in its cell, then is cut.
const Cella kPostale[] = {
    {0, 0, 650, 940, "CORNICE", "''"},
    {20, 20, 610, 60, "TITOLO", "'Ricevuta'"},
    {20, 100, 200, 40, "ETICHETTA", "'sul C/C n.'"},
    {220, 90, 410, 50, "VALORE", "cond_conto"},
    {20, 160, 200, 40, "ETICHETTA", "'di Euro'"},
    {220, 150, 410, 50, "IMPORTO", kRataNetta, {"ratanetta", "FCURR(ratanetta,0,1)&' \x80'"}},
    {20, 210, 610, 40, "ETICHETTA", "'importo in lettere'"},
    {20, 250, 610, 50, "VALORE", "ratanetta_99"},
    {20, 320, 610, 40, "ETICHETTA", "'intestato a'"},
    {20, 360, 610, 90, "VALORE", "condominio"},
    {20, 470, 610, 40, "ETICHETTA", "'eseguito da'"},
    {20, 510, 610, 90, "VALORE", "persona"},
    {20, 600, 610, 90, "VALORE", "per_indirizzo"},
    {20, 690, 610, 90, "VALORE", "per_cap & ' ' & per_comune & ' ' & per_provincia"},
    {20, 800, 160, 40, "ETICHETTA", "'Rata n.'"},
    {20, 840, 160, 50, "VALORE", "numerorata"},
    {200, 800, 240, 40, "ETICHETTA", "'scadenza'"},
    {200, 840, 240, 50, "VALORE", "datarata"},
    {460, 800, 170, 40, "ETICHETTA", "'Interno'"},
    {460, 840, 170, 50, "VALORE", "interno"},
    {700, 0, 1300, 940, "CORNICE", "''"},
    {720, 20, 800, 60, "TITOLO", "'Bollettino di versamento'"},
    {1560, 20, 420, 70, "TOTALE", kRataNetta, {"ratanetta", "FCURR(ratanetta,0,1)&' \x80'"}},
    {720, 100, 250, 40, "ETICHETTA", "'sul C/C n.'"},
    {970, 90, 500, 50, "VALORE", "cond_conto"},
    {720, 160, 250, 40, "ETICHETTA", "'IBAN'"},
    {970, 150, 1010, 50, "VALORE", "cond_iban"},
    {720, 220, 250, 40, "ETICHETTA", "'ABI'"},
    {970, 210, 300, 50, "VALORE", "cond_abi"},
    {1300, 220, 150, 40, "ETICHETTA", "'CAB'"},
    {1450, 210, 300, 50, "VALORE", "cond_cab"},
    {720, 280, 1260, 40, "ETICHETTA", "'importo in lettere'"},
    {720, 320, 1260, 50, "VALORE", "ratanetta_99"},
    {720, 390, 620, 40, "ETICHETTA", "'intestato a'"},
    {720, 430, 620, 90, "VALORE", "condominio"},
    {720, 520, 620, 90, "VALORE", "cond_indirizzo"},
    {720, 610, 620, 90, "VALORE", "cond_cap & ' ' & cond_comune & ' ' & cond_provincia"},
    {1360, 390, 620, 40, "ETICHETTA", "'eseguito da'"},
    {1360, 430, 620, 90, "VALORE", "persona"},
    {1360, 520, 620, 90, "VALORE", "per_indirizzo"},
    {1360, 610, 620, 90, "VALORE", "per_cap & ' ' & per_comune & ' ' & per_provincia"},
    {720, 720, 300, 40, "ETICHETTA", "'Rata n.'"},
    {720, 760, 300, 50, "VALORE", "numerorata"},
    {1040, 720, 400, 40, "ETICHETTA", "'scadenza'"},
    {1040, 760, 400, 50, "VALORE", "datarata"},
    {1460, 720, 520, 40, "ETICHETTA", "'Interno'"},
    {1460, 760, 520, 50, "VALORE", "interno"},
};

// The table's styles at a size that puts a four-item tariff on few pages;
// the frame words stay those of the print. Columns are at least 10 mm wide
// and widen to what they hold.
constexpr int kCorpoTabella = 7;
constexpr int kColonnaTabella = 100;
// The header's lines one under the other: the print's alternating lines
// (0x4000, each half a line under the one before) overprint a name that
// wraps.
constexpr int kRigheAlterne = 0x4000;
const char* const kStiliTabella[] = {
    "STILE_TITOLI", "STILE_IMPORTI", "STILE_INTERNI",    "STILE_PERSONE", "STILE_LETTURE",
    "STILE_DATE",   "STILE_GIORNI",  "STILE_IMPONIBILI", "STILE_TOTALI",  "STILE_NUMPERSONE",
};

struct Modello {
    enmTipoModulo tipo;
    const char* nome;
    const Cella* celle;
    int conta;
};

template <int N> constexpr int Conta(const Cella (&)[N]) {
    return N;
}

const Modello kModelli[] = {
    {tmTabella, "Tabella di riparto", nullptr, 0},
    {tmBollettini, "Bollettini generici", kBollettino, Conta(kBollettino)},
    {tmBollettiniPostali, "Bollettini postali", kPostale, Conta(kPostale)},
};

// A4 in dmm, and the margins every template starts with.
constexpr int kLarghezzaA4 = 2100;
constexpr int kAltezzaA4 = 2970;
constexpr int kMargine = 50;
constexpr int kBande = 3;
constexpr int kBandaDmm = 990;

std::unique_ptr<clsStampa> StampaDelTipo(TZorvanArchive& archive, enmTipoModulo tipo, int key) {
    switch (tipo) {
    case tmTabella:
        return std::make_unique<clsStampaRiparto>(&archive, key, 0);
    case tmBollettini:
        return std::make_unique<clsStampaBollettini>(&archive, key, 0);
    case tmBollettiniPostali:
        return std::make_unique<clsStampaBollettiniPostali>(&archive, key, 0);
    }
    return nullptr;
}

// The template's page, its cells' styles and the print's own styles and
// variables, written by the print as its configuration; whether the archive
// took it.
bool Configura(TZorvanArchive& archive, const Modello& m, int key) {
    TQuilGrid grid(nullptr);
    grid.SetPageWidthDmm(kLarghezzaA4);
    grid.SetPageHeightDmm(kAltezzaA4);
    grid.SetPageOrientation(m.tipo == tmTabella ? 1 : 0);
    grid.SetPageLeftMargin(kMargine);
    grid.SetPageRightMargin(kMargine);
    grid.SetPageTopMargin(kMargine);
    grid.SetPageBottomMargin(kMargine);
    if (m.tipo == tmTabella) {
        grid.SetVarInt("LarghezzaColonne", kColonnaTabella);
    } else {
        grid.SetPageVerticalBands(kBande);
        grid.SetPageVerticalBandDmm(kBandaDmm);
    }
    std::unique_ptr<clsStampa> stampa = StampaDelTipo(archive, m.tipo, key);
    stampa->AttachPrinter(&grid, false, clsString(), 0);
    if (m.tipo == tmTabella) {
        for (const char* name : kStiliTabella)
            if (TQuilStyle* style = grid.GetStyleP(clsString(name)))
                style->Font()->SetSize(kCorpoTabella);
        // The header's cells took copies of its style when the print was
        // attached: "STILE_HEADER0" and on.
        const clsString header("STILE_HEADER");
        for (int i = -1; TQuilStyle* style = grid.GetStyleP(i < 0 ? header : header + Decimal(i));
             ++i)
            style->Frame &= ~kRigheAlterne;
    }
    if (m.celle)
        for (const StileCella& s : kStiliCelle)
            grid.NeedStyle(s.name, "Verdana", s.size, s.frame, TFontStyles(), s.colour, 1, clBlack,
                           clWhite, bsSolid, 0);
    const bool saved = stampa->SaveConfiguration();
    // Detached, so the print's end writes nothing more.
    stampa->AttachPrinter(nullptr, false, clsString(), 0);
    return saved;
}

bool InserisciModello(TZorvanArchive& archive, const Modello& m) {
    const clsString nome = Quote(m.nome);
    if (archive.SqlExecute(clsString("insert into ZSYSMODULI(idSubKey,Nome,Titolo) values(") +
                           Decimal(m.tipo) + "," + nome + "," + nome + ")") != 1)
        return false;
    const int key =
        archive.QueryInt(clsString("select idModulo from ZSYSMODULI where Nome=") + nome, 0, false);
    if (key <= 0) return false;
    for (int i = 0; i < m.conta; ++i) {
        const Cella& c = m.celle[i];
        if (archive.SqlExecute(
                clsString("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo,"
                          "Caratteri,Sfondo,Pagina) values(") +
                Decimal(key) + "," + Decimal(c.x) + "," + Decimal(c.y) + "," + Decimal(c.w) + "," +
                Decimal(c.h) + "," + Quote(c.stile) + "," + Decimal(i + 1) + "," + Quote(c.testo) +
                ",0,'',0)") != 1)
            return false;
    }
    return Configura(archive, m, key);
}

// The keys of the template's cells in their order when their texts are,
// one for one, those the earlier release r wrote; empty when any differs.
std::vector<int> CelleDiPrima(TZorvanArchive& archive, const Modello& m, int key, int r) {
    std::vector<int> celle;
    const TZorvanQueryHandle query(archive,
                                   clsString("select * from ZSYSCELLEMODULO where idModulo=") +
                                       Decimal(key) + " order by Ordine,idCellaModulo");
    const int h = query.Get();
    for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h)) {
        const auto i = celle.size();
        if (i >= static_cast<std::size_t>(m.conta)) return {};
        const Cella& c = m.celle[i];
        if (archive.SqlGetTextFieldByName(h, "Testo", kPlainField) != clsString(TestoDi(c, r)))
            return {};
        celle.push_back(archive.SqlGetIntFieldByName(h, "idCellaModulo", kPlainField));
    }
    if (celle.size() != static_cast<std::size_t>(m.conta)) return {};
    return celle;
}

} // namespace

bool AggiornaModelli(TZorvanArchive& archive) {
    if (!archive.GetConnected()) return false;
    bool changed = false;
    for (const Modello& m : kModelli) {
        if (!m.celle) continue;
        std::vector<int> moduli;
        {
            const TZorvanQueryHandle query(
                archive,
                clsString("select idModulo from ZSYSMODULI where idSubKey=") + Decimal(m.tipo));
            const int h = query.Get();
            for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h))
                moduli.push_back(archive.SqlGetIntFieldByName(h, "idModulo", kPlainField));
        }
        for (const int key : moduli)
            for (int r = 0; r < kRilasciPrima; ++r) {
                const std::vector<int> celle = CelleDiPrima(archive, m, key, r);
                for (std::size_t i = 0; i < celle.size(); ++i) {
                    const Cella& c = m.celle[i];
                    if (clsString(TestoDi(c, r)) == clsString(c.testo)) continue;
                    // A text the archive does not take stays as the earlier
                    // release wrote it, and the next opening tries again.
                    if (archive.SqlExecute(clsString("update ZSYSCELLEMODULO set Testo=") +
                                           Quote(c.testo) +
                                           " where idCellaModulo=" + Decimal(celle[i])) == 1)
                        changed = true;
                }
                if (!celle.empty()) break;
            }
    }
    return changed;
}

bool CreaModello(TZorvanArchive& archive) {
    if (!archive.GetConnected() || !InserisciUsi(archive)) return false;
    for (const Modello& m : kModelli)
        if (!InserisciModello(archive, m)) return false;
    return true;
}

bool CreaFileModello(clsNimbra& application, TZorvanArchive& archive, const clsString& path) {
    DeleteFile(path.c_str());
    application.SetArchive(&archive);
    bool ok = application.NewArchive(path);
    if (ok) application.OpenArchive(path);
    ok = ok && application.UpgradeArchive() >= 0 && archive.GetConnected() &&
         archive.GetUserRelease() == clsNimbra::kCurrentRelease && CreaModello(archive) &&
         application.SaveArchive();
    // A model that is not whole is not kept: what was made of it goes.
    if (!application.CloseArchive()) archive.SetConnected(false);
    application.SetArchive(nullptr);
    if (!ok) DeleteFile(path.c_str());
    return ok && FileExists(path.c_str());
}
