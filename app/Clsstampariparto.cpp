#include "app/Clsstampariparto.h"

#include "app/Coordinata.h"
#include "app/Formati.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "print/Quilgrid.h"
#include "schema/Tabelle.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

using formati::Formato;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// The section sign (a line break in a cell) and the heading's defaults, as
// bytes of the system's code page.
const char* const kIntestazione = "#CONDOMINIO#\xA7Riparto del #DATA# (pag.#N#)\xA7#TARIFFA#";

// The two heading rows above the first unit.
constexpr int kRigheTitoli = 2;
// The room between a cell's side lines and its text.
constexpr int kMargineCelleDmm = 6;
// The person and the unit take at most a page's width divided by this.
constexpr int kQuotaTitoli = 3;

struct StileTabella {
    const char* name;
    int clsStampaRiparto::*field;
    int frame;
};

// The settings of the table that Print keeps.
struct Impostazioni {
    int larghezzaColonne;
    int larghezzaNomi;
    // By fixed column: the template's variable hides it.
    bool nascosta[stampariparto::kColonneFisse];
};

// The eight print variables, each with its default when the template has
// none: the two widths, one for each column that can be hidden, the header's.
Impostazioni DefinisciVariabili(TQuilPrinter& p) {
    Impostazioni i{};
    i.larghezzaColonne = p.NeedVarInt("LarghezzaColonne", 200);
    i.larghezzaNomi = p.NeedVarInt("LarghezzaNomi", 400);
    for (const stampariparto::ColonnaFissa& c : stampariparto::kColonne)
        if (*c.nascostaDa)
            i.nascosta[stampariparto::Indice(c.colonna)] = !p.NeedVarBool(c.nascostaDa, true);
    p.NeedVar("Intestazione", kIntestazione);
    p.NeedVar("Logo", "");
    p.NeedVarInt("LogoDmm", 300);
    return i;
}

// Piece n (from 0) of text cut at TAB characters; empty when missing.
clsString Pezzo(const clsString& text, int n) {
    int pos = 0;
    return quilbase::GetTokenAt(text, '\t', pos, n);
}

// The fixed heading of row t: the text before the first TAB, or after it.
clsString Titolo(const char* heading, int t) {
    const clsString text(heading);
    const int tab = text.Find('\t');
    if (t == 0) return tab < 0 ? text : quilbase::Left(text, tab);
    return tab < 0 ? clsString() : quilbase::SubString(text, tab + 1);
}

clsString Macro(clsString text, const clsString& um, const clsString& periodo) {
    text.Replace("#um#", um, {.caseSensitive = false});
    text.Replace("#periodo#", periodo, {.caseSensitive = false});
    return text;
}

} // namespace

// --- The print --------------------------------------------------------------------

clsStampaRiparto::clsStampaRiparto(TZorvanArchive* archive, int idModulo, int idRiparto)
    : clsStampa(archive, idModulo), Riparto_(archive, idRiparto) {}

clsStampaRiparto::~clsStampaRiparto() = default;

void clsStampaRiparto::CreateStyles() {
    clsStampa::CreateStyles();
    if (!Printer) return;
    static const StileTabella kStili[] = {
        {"STILE_INTERNI", &clsStampaRiparto::StyleInterni, 0x154},
        {"STILE_PERSONE", &clsStampaRiparto::StylePersone, 0x154},
        {"STILE_LETTURE", &clsStampaRiparto::StyleLetture, 0x21154},
        {"STILE_DATE", &clsStampaRiparto::StyleDate, 0x1154},
        {"STILE_GIORNI", &clsStampaRiparto::StyleGiorni, 0x1154},
        {"STILE_IMPONIBILI", &clsStampaRiparto::StyleImponibili, 0x1154},
        {"STILE_TOTALI", &clsStampaRiparto::StyleTotali, 0x11154},
        {"STILE_NUMPERSONE", &clsStampaRiparto::StyleNumPersone, 0x954},
    };
    for (const StileTabella& s : kStili)
        this->*s.field = Printer->NeedStyle(s.name, "Verdana", 10, s.frame, TFontStyles(), clBlack,
                                            1, clBlack, clWhite, bsSolid, 0);
    // The header prints right after the styles: its variables must exist.
    DefinisciVariabili(*Printer);
}

void clsStampaRiparto::LoadMacros() {
    Macros_.Clear(true);
    clsString campi[7];
    static constexpr tabelle::Colonna kCampi[] = {
        COLONNA(Condomini, Nome), COLONNA(Condomini, Indirizzo), COLONNA(Condomini, Indirizzo2),
        COLONNA(Condomini, CAP),  COLONNA(Condomini, Comune),    COLONNA(Condomini, Provincia),
        COLONNA(Condomini, IBAN)};
    static_assert(std::size(kCampi) == std::size(campi));
    if (Riparto_.Archivio) {
        TZorvanQueryHandle query(
            *Riparto_.Archivio,
            tabelle::SelezionaTutto(COLONNA(Condomini, idCondominio), Riparto_.idCondominio));
        for (int i = 0; i < 7; ++i)
            campi[i] =
                Riparto_.Archivio->SqlGetTextFieldByName(query.Get(), kCampi[i].nome, kPlainField);
    }
    const coordinata::Stampata banca = coordinata::DaStampare(campi[6]);
    static const char* const kMacro[] = {"#condominio#", "#cond_indirizzo#", "#cond_indirizzo2#",
                                         "#cond_cap#",   "#cond_comune#",    "#cond_provincia#"};
    for (int i = 0; i < 6; ++i)
        Macros_.Put(kMacro[i], campi[i]);
    Macros_.Put("#cond_iban#", banca.iban);
    Macros_.Put("#cond_abi#", banca.abi);
    Macros_.Put("#cond_cab#", banca.cab);
    Macros_.Put("#cond_conto#", banca.conto);
    Macros_.Put("#data#", formati::Data(clsDateTime().SetNow()));
    Macros_.Put("#tariffa#", Riparto_.Tariffa ? Riparto_.Tariffa->Nome : clsString());
}

void clsStampaRiparto::PrintHeader(const clsString&) {
    if (!Printer) return;
    LoadMacros();
    clsString text = Printer->GetVarStr("Intestazione");
    for (int i = 0; i < Macros_.Count(); ++i) {
        const clsString* key = Macros_.GetKey(i);
        const clsString* value = Macros_.GetValue(i);
        if (key && !key->IsEmpty()) text.Replace(*key, value ? *value : clsString(), {.caseSensitive = false});
    }
    const clsString logo = Printer->GetVarStr("Logo");
    const int w = Printer->GetVarInt("LogoDmm", 300);
    if (!logo.IsEmpty() && w > 0)
        Printer->SetHeader(clsString("|") + text, StyleHeader, Decimal(w) + ",?", 0, logo.c_str(),
                           ppLeft, w, 10);
    else
        Printer->SetHeader(text, StyleHeader, clsString(), 0, AnsiString(), ppStretch, 0, 0);
}

int clsStampaRiparto::CountItemColumns() {
    const clsCalcolo* primo = Riparto_.Calcoli.Get(0);
    if (!primo) return 0;
    int n = 0;
    for (int i = 0; i < primo->Importi.Count(); ++i) {
        const clsImporto* importo = primo->Importi.Get(i);
        if (importo && importo->Voce) n += importo->Voce->NumeroColonne();
    }
    return n;
}

void clsStampaRiparto::PrintTitles() {
    const clsCalcolo* primo = Riparto_.Calcoli.Count() > 0 ? Riparto_.Calcoli.Get(0) : nullptr;
    if (!Printer || !primo) return;
    const clsString periodo = clsString("\xA7") + formati::DataBreve(Riparto_.DataInizio) +
                              "\xA7" + formati::DataBreve(Riparto_.DataFine);
    const clsLettura* lettura = Riparto_.Letture.GetValue(0);
    const clsString um = lettura ? lettura->UM : clsString("mc");
    for (int t = 0; t < 2; ++t) {
        for (const stampariparto::ColonnaFissa& c : stampariparto::kColonne)
            Printer->AddCell(Macro(Titolo(c.titolo, t), um, periodo), StyleTitoli, -1);
        for (int i = 0; i < primo->Importi.Count(); ++i) {
            const clsImporto* importo = primo->Importi.Get(i);
            if (!importo) continue;
            const clsVoce* voce = importo->Voce;
            const bool due = voce && voce->NumeroColonne() == 2;
            const clsString h = voce ? Macro(voce->Intestazione(), um, periodo) : clsString();
            if (t == 0) {
                GTableCell* cell = Printer->AddCell(Pezzo(h, 0), StyleTitoli, -1);
                if (due) {
                    if (cell) cell->SetSpan(1);
                    Printer->AddCell(clsString(), StyleTitoli, -1);
                }
            } else {
                Printer->AddCell(Pezzo(h, 1), StyleTitoli, -1);
                if (due) Printer->AddCell(Pezzo(h, 2), StyleTitoli, -1);
            }
        }
        Printer->SelectNextRow({.resetColumn = true});
    }
}

bool clsStampaRiparto::Print(int) {
    using namespace stampariparto;
    if (!Printer) return false;
    const Impostazioni impostazioni = DefinisciVariabili(*Printer);
    // Both heading rows stand on every page: the second tells the taxable
    // base from the VAT under one heading, and each column's unit.
    Printer->SetTitleRows(kRigheTitoli);
    // Numbers at the right and names at the left keep clear of the lines.
    Printer->CellPaddingXDmm = kMargineCelleDmm;
    const int n = CountItemColumns();
    Printer->SetColumnsWidthDmm(kColonneFisse + n, impostazioni.larghezzaColonne);
    Printer->SetColumnWidthDmm(Indice(Colonna::Persona), impostazioni.larghezzaNomi);
    for (int c = 0; c < kColonneFisse; ++c)
        if (impostazioni.nascosta[c]) Printer->SetColumnWidthDmm(c, 0);
    Printer->SelectFirstCell();
    PrintTitles();
    const std::unordered_map<int, clsString> persone = Nominativi();
    const StiliCelle stili{.persone = StylePersone,
                           .interni = StyleInterni,
                           .totali = StyleTotali,
                           .letture = StyleLetture,
                           .date = StyleDate,
                           .giorni = StyleGiorni,
                           .numPersone = StyleNumPersone,
                           .imponibili = StyleImponibili,
                           .importi = StyleImporti};
    // The units' rows, which the totals row sums.
    std::vector<Riga> righe;
    righe.reserve(static_cast<std::size_t>(Riparto_.Calcoli.Count()));
    for (int i = 0; i < Riparto_.Calcoli.Count(); ++i) {
        const clsCalcolo* calcolo = Riparto_.Calcoli.Get(i);
        if (!calcolo) continue;
        Riga riga{*calcolo, "?", "?"};
        if (i == Riparto_.Calcoli.Count() - 1) {
            riga.persona = "TOTALI";
            riga.interno = " ";
        } else if (const clsInterno* interno = Riparto_.Interni.Get(calcolo->idInterno)) {
            const auto persona = persone.find(interno->idPersona);
            riga.persona = persona != persone.end() ? persona->second : clsString();
            riga.interno = interno->Interno;
        }
        StampaRiga(riga, righe, *Printer, stili);
        if (!calcolo->IsTotale) righe.push_back(riga);
        Printer->SelectNextRow({.resetColumn = true});
    }
    Printer->Row(Printer->GetSelRowIndex());
    if (Riparto_.Calcoli.Count() > 0) AdattaColonne(kColonneFisse + n);
    // The person and the unit name the amounts on every horizontal page.
    Printer->SetTitleColumns(Indice(Colonna::Interno) + 1);
    Printer->Preview();
    return true;
}

std::unordered_map<int, clsString> clsStampaRiparto::Nominativi() {
    std::unordered_map<int, clsString> nomi;
    if (!Riparto_.Archivio) return nomi;
    TZorvanQueryHandle query(
        *Riparto_.Archivio,
        tabelle::Seleziona({COLONNA(Persone, idPersona), COLONNA(Persone, Nominativo)}));
    if (!query.Valid()) return nomi;
    TZorvanArchive& archivio = *Riparto_.Archivio;
    const int h = query.Get();
    for (archivio.SqlFirst(h); !archivio.SqlEof(h); archivio.SqlNext(h))
        nomi.emplace(archivio.SqlGetIntFieldByName(h, CAMPO(Persone, idPersona), kPlainField),
                     archivio.SqlGetTextFieldByName(h, CAMPO(Persone, Nominativo), kPlainField));
    return nomi;
}

void clsStampaRiparto::AdattaColonne(int colonne) {
    using stampariparto::Colonna;
    const int ultima = colonne - 1;
    const int righe = Printer->GetRows();
    const int persona = Indice(Colonna::Persona);
    const int interno = Indice(Colonna::Interno);
    const auto larga = [this](int c) { return std::max(Printer->GetColumnWidthDmm(c), 0); };
    // The person and the unit start every horizontal page: together they
    // take no more than a share of it, and the figures have the rest. Each
    // grows up to what the other leaves of the share.
    const int pagina = Printer->PageRoomDmm();
    const int titoli = pagina / kQuotaTitoli;
    const auto titolo = [&](int c, int altra, int prima, int fino, bool parole) {
        Printer->WidenColumns(prima, fino, c, c, parole, titoli - larga(altra));
    };
    // Values never break, names and headings between words; the headings
    // come last, so one spanning two columns widens only what the values
    // left short. The unit first: its name is short, the person's takes
    // what the unit leaves.
    titolo(interno, persona, kRigheTitoli, righe - 1, false);
    titolo(interno, persona, 0, kRigheTitoli - 1, true);
    titolo(persona, interno, kRigheTitoli, righe - 1, true);
    titolo(persona, interno, 0, kRigheTitoli - 1, true);
    // The figures: each value whole, a heading's words as far as a title
    // may grow and the titles leave.
    Printer->WidenColumns(kRigheTitoli, righe - 1, interno + 1, ultima, false);
    Printer->WidenColumns(0, kRigheTitoli - 1, interno + 1, ultima, true,
                          std::min(titoli, pagina - larga(persona) - larga(interno)));
    // What is still wider than its column breaks: at its blanks, and a word
    // longer than the column inside the word.
    Printer->BreakLines(0, kRigheTitoli - 1, 0, ultima);
    Printer->BreakLines(kRigheTitoli, righe - 1, persona, interno);
}

// --- Cells of the calculation -----------------------------------------------------

namespace stampariparto {

namespace forma {
clsString TestoNome(const clsString& testo) { return testo; }
clsString TestoData(const clsDateTime& data) { return formati::DataBreve(data); }
clsString TestoLettura(double valore) { return formati::Testo(Formato::Lettura, valore); }
clsString TestoConsumo(double valore) { return formati::Testo(Formato::Consumo, valore); }
clsString TestoConteggio(double valore) { return formati::Testo(Formato::Conteggio, valore); }
double Cifra(clsString (*forma)(double), double valore) {
    const Formato formato = forma == &TestoLettura   ? Formato::Lettura
                            : forma == &TestoConsumo ? Formato::Consumo
                                                     : Formato::Conteggio;
    return formati::ComeStampato(formato, valore);
}
} // namespace forma

void StampaRiga(const Riga& riga, std::span<const Riga> righe, TQuilGrid& grid,
                const StiliCelle& stili) {
    const bool totale = riga.calcolo.IsTotale;
    for (const ColonnaFissa& c : kColonne) {
        // Readings, dates and days add up to nothing: the totals row leaves
        // them empty and sums only consumptions, persons and amounts.
        clsString testo;
        if (!totale)
            testo = c.testo(riga);
        else if (c.totali == Totali::Scritta)
            testo = c.totale(riga, righe);
        grid.AddCell(testo, totale ? stili.totali : stili.*c.stile, -1);
    }
    for (int i = 0; i < riga.calcolo.Importi.Count(); ++i)
        if (const clsImporto* importo = riga.calcolo.Importi.Get(i)) {
            double quantita = importo->Quantita;
            if (totale) {
                // The quantities as the rows above print them, added up.
                quantita = 0;
                for (const Riga& sopra : righe)
                    if (const clsImporto* cella = sopra.calcolo.Importi.Get(i))
                        quantita += formati::ComeStampato(Formato::Quantita, cella->Quantita);
            }
            StampaCelle(*importo, quantita, grid, stili);
        }
}

void StampaCelle(const clsImporto& importo, double quantita, TQuilGrid& grid,
                 const StiliCelle& stili) {
    auto stile = [&](int style) { return importo.IsTotale ? stili.totali : style; };
    if (importo.DueColonne) {
        if (importo.Imponibile != 0)
            grid.AddCell(formati::Testo(Formato::Importo, importo.Imponibile),
                         stile(stili.imponibili), -1);
        else
            grid.AddCell(formati::Testo(Formato::Quantita, quantita), stile(stili.letture), -1);
    }
    grid.AddCell(formati::Testo(Formato::Importo, importo.Importo), stile(stili.importi), -1);
}

} // namespace stampariparto
