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
#include <iterator>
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
    clsString testo;
    // The text of the cell in each earlier release, the oldest first, when it
    // was another than the next release's (empty when it was the same).
    clsString prima[kRilasciPrima] = {};
};

// The text of the cell in the earlier release r.
const clsString& TestoDi(const Cella& c, int r) {
    for (int i = r; i < kRilasciPrima; ++i)
        if (!c.prima[i].IsEmpty()) return c.prima[i];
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

// The columns of the generic slip's lines, from the left: the item, its
// quantity (a VAT line's taxable base), its amount.
struct Colonna {
    int x, w;
};
constexpr Colonna kVoce{20, 1100};
constexpr Colonna kQuantita{1140, 400};
constexpr Colonna kImporto{1560, 420};
// The first line's top, and each line's height and step, in dmm.
constexpr int kPrimaRiga = 470;
constexpr int kAltezzaRiga = 44;
constexpr int kPassoRiga = 45;

// The generic slip above its lines: the condominium, the unit and its
// person, the readings, the lines' header.
const Cella kTestata[] = {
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
    {1580, 340, 400, 60, "IMPORTO", "giorni_testo", {"", "giorni"}},
    {kVoce.x, 425, kVoce.w, 40, "ETICHETTA", "'Voce'"},
    {kQuantita.x, 425, kQuantita.w, 40, "ETICHETTA", "'Quantit\xE0 / imponibile'"},
    {kImporto.x, 425, kImporto.w, 40, "ETICHETTA", "'Importo \x80'"},
};

// Under the lines: the total they add up to.
const Cella kTotale[] = {
    {kQuantita.x, 860, kQuantita.w, 60, "ETICHETTA", "'Totale da pagare \x80'"},
    {kImporto.x, 850, kImporto.w, 70, "TOTALE", "somma_testo", {"somma", "FCURR(somma,0,1)"}},
};

// The generic slip: kTestata, the clsStampaBollettini::kRighe lines of
// amounts one under the other, kTotale. Each line's variables carry its
// number ("riga_importo0" and on).
std::vector<Cella> Bollettino() {
    std::vector<Cella> celle(std::begin(kTestata), std::end(kTestata));
    for (int i = 0; i < clsStampaBollettini::kRighe; ++i) {
        const int y = kPrimaRiga + i * kPassoRiga;
        // An amount's cell shows its text; the earlier releases printed the
        // variable, then formatted it in the cell.
        const auto importo = [&](Colonna colonna, const clsString& nome, const clsString& formula) {
            celle.push_back({colonna.x, y, colonna.w, kAltezzaRiga, "IMPORTO", nome + "_testo",
                             {nome, formula}});
        };
        const clsString voce = clsString("riga_voce") + i;
        const clsString qta = clsString("riga_qta") + i;
        const clsString totale = clsString("riga_importo") + i;
        celle.push_back(Cella{kVoce.x, y, kVoce.w, kAltezzaRiga, "VALORE", voce});
        importo(kQuantita, qta, "IF(" + qta + "='','',FCURR(" + qta + ",0,1))");
        importo(kImporto, totale, "FCURR(" + totale + ",0,1)");
    }
    celle.insert(celle.end(), std::begin(kTotale), std::end(kTotale));
    return celle;
}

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
    std::vector<Cella> celle;
};

const std::vector<Modello>& Modelli() {
    static const std::vector<Modello> modelli = {
        {tmTabella, "Tabella di riparto", {}},
        {tmBollettini, "Bollettini generici", Bollettino()},
        {tmBollettiniPostali, "Bollettini postali", {std::begin(kPostale), std::end(kPostale)}},
    };
    return modelli;
}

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
    if (!m.celle.empty())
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
        archive.QueryInt(clsString("select idModulo from ZSYSMODULI where Nome=") + nome, 0);
    if (key <= 0) return false;
    for (std::size_t i = 0; i < m.celle.size(); ++i) {
        const Cella& c = m.celle[i];
        if (archive.SqlExecute(
                clsString("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo,"
                          "Caratteri,Sfondo,Pagina) values(") +
                Decimal(key) + "," + Decimal(c.x) + "," + Decimal(c.y) + "," + Decimal(c.w) + "," +
                Decimal(c.h) + "," + Quote(c.stile) + "," + Decimal(static_cast<int>(i) + 1) + "," +
                Quote(c.testo) + ",0,'',0)") != 1)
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
        if (i >= m.celle.size()) return {};
        const Cella& c = m.celle[i];
        if (archive.SqlGetTextFieldByName(h, "Testo", kPlainField) != TestoDi(c, r)) return {};
        celle.push_back(archive.SqlGetIntFieldByName(h, "idCellaModulo", kPlainField));
    }
    if (celle.size() != m.celle.size()) return {};
    return celle;
}

} // namespace

bool AggiornaModelli(TZorvanArchive& archive) {
    if (!archive.GetConnected()) return false;
    bool changed = false;
    for (const Modello& m : Modelli()) {
        if (m.celle.empty()) continue;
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
                    if (TestoDi(c, r) == c.testo) continue;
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
    for (const Modello& m : Modelli())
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
