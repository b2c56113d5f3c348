// Clsstampariparto: clsStampaRiparto, the apportionment table. One print of
// the print engine over the apportionment it owns: one row per unit (person, unit, dates, readings,
// days, consumptions, persons, then one or two cells per item amount), a totals row, two heading
// rows and a page header that names the condominium. The totals row sums what adds up
// (consumptions, persons, amounts) and leaves the readings, dates and days empty: the
// amounts' sums are the calculation's totals row, the fixed columns' are made here, from
// the rows, by the column table (Colonneriparto.def).
//
// The cells of a calculation row and of an item amount are written by
// stampariparto::StampaRiga and StampaCelle, beside the print: the
// calculation knows nothing of the print engine.
//
// Invariants:
//   1. Only the destructor, PrintHeader, Print and CreateStyles of clsStampa
//      are replaced.
//   2. CreateStyles defines the eight print variables as well as the
//      styles, so the header, which AttachPrinter prints right after it,
//      reads the template's values or their defaults on the first build too.
//   3. The table has the fixed columns of Colonneriparto.def (12) and
//      CountItemColumns() more; the heading rows are
//      written only when there are calculation rows, and the grid ends with
//      one empty row after the last written one.
//   4. A column is at least as wide as the template says ("LarghezzaNomi"
//      the first, "LarghezzaColonne" the others; 0 hides it) and as wide as
//      what it holds needs: a value on one line, a heading's or a name's
//      longest word, as far as the room below allows. Headings and names
//      break between words; a word longer than its column inside the word.
//   5. The person and the unit are title columns: every horizontal page
//      starts with them, and they take at most a third of its width, so
//      every figure stands beside them on some page; the two heading rows
//      are title rows: every page shows them.
//   6. The macro list is emptied and refilled by every PrintHeader; its keys
//      are lower case and match the header text ignoring case.
#pragma once

#include "QuilBase/Clsstrings.h"
#include "calc/Clsriparto.h"
#include "print/Clsstampa.h"

#include <iterator>
#include <span>
#include <type_traits>
#include <unordered_map>

class clsStampaRiparto : public clsStampa {
public:
    clsStampaRiparto(TZorvanArchive* archive, int idModulo, int idRiparto);
    ~clsStampaRiparto() override;

    // The apportionment the table prints: Calcola it before Print.
    clsRiparto& Riparto() { return Riparto_; }

    void PrintHeader(const quilbase::clsString& title) override;
    bool Print(int id) override;
    void CreateStyles() override;

    // The condominium's macros, the print date and the tariff.
    void LoadMacros();
    // The columns the amounts of the first calculation row take.
    int CountItemColumns();
    // The two heading rows.
    void PrintTitles();
    // Widens the first count columns to what they hold, the names and the
    // headings within the page's room, and breaks the lines still too wide.
    void AdattaColonne(int count);
    // Every person's name by its key, read once for the whole table.
    std::unordered_map<int, quilbase::clsString> Nominativi();

    const quilbase::clsStrings& Macros() const { return Macros_; }

protected:
    clsRiparto Riparto_;
    quilbase::clsStrings Macros_;
    int StyleInterni = -1;
    int StylePersone = -1;
    int StyleLetture = -1;
    int StyleDate = -1;
    int StyleGiorni = -1;
    int StyleNumPersone = -1;
    int StyleImponibili = -1;
    int StyleTotali = -1;
};

// The table's columns and the cells of its rows. The fixed columns are the
// rows of Colonneriparto.def; their numbers come from the table of formats
// (app/Formati), by the kind each column holds.
namespace stampariparto {
// The styles of the value cells, as the print's CreateStyles made them.
struct StiliCelle {
    int persone, interni, totali, letture, date, giorni, numPersone, imponibili, importi;
};

// One row of the table: its calculation and the names that head it ("TOTALI"
// on the totals row, "?" for a unit the archive no longer has).
struct Riga {
    const clsCalcolo& calcolo;
    quilbase::clsString persona;
    quilbase::clsString interno;
};

// The fixed columns in table order; the items' amounts start at kColonneFisse.
enum class Colonna {
#define RIPARTO_COLONNA(name, heading, value, form, totals, style, hiddenBy) name,
#include "app/Colonneriparto.def"
#undef RIPARTO_COLONNA
};

// On the totals row: the column's sum (or name) is written, or left empty.
enum class Totali { Scritta, Vuota };

struct ColonnaFissa {
    Colonna colonna;
    const char* titolo;
    Totali totali;
    int StiliCelle::*stile;
    // The template's yes/no variable that hides the column; "" for none.
    const char* nascostaDa;
    // The cell's text on a row, before the totals rule.
    quilbase::clsString (*testo)(const Riga& riga);
    // Its text on the totals row, written after the rows righe: the sum of
    // their values (SommaRighe).
    quilbase::clsString (*totale)(const Riga& totali, std::span<const Riga> righe);
};

// What a column's value of the totals row is, from the rows above it
// (lettore reads the column's value of a row): where the value is a number,
// the sum of the rows' figures as they print (stampato gives one: 16,625
// prints and adds as 16,63), so the total is what a person adds up; the
// totals row's own otherwise (its name, in the name columns).
template <class Lettore, class Stampato>
auto SommaRighe(const Riga& totali, std::span<const Riga> righe, Lettore lettore,
                Stampato stampato) {
    using Valore = std::remove_cvref_t<decltype(lettore(totali))>;
    if constexpr (std::is_arithmetic_v<Valore>) {
        Valore somma{};
        for (const Riga& riga : righe)
            somma += stampato(lettore(riga));
        return somma;
    } else {
        return Valore(lettore(totali));
    }
}

// How a fixed column writes its value: the forms of Colonneriparto.def.
namespace forma {
quilbase::clsString TestoNome(const quilbase::clsString& testo);
quilbase::clsString TestoData(const quilbase::clsDateTime& data);
quilbase::clsString TestoLettura(double valore);
quilbase::clsString TestoConsumo(double valore);
quilbase::clsString TestoConteggio(double valore);
// A number as the form writes it (formati::ComeStampato of its kind).
double Cifra(quilbase::clsString (*forma)(double), double valore);
} // namespace forma

inline constexpr ColonnaFissa kColonne[] = {
#define RIPARTO_COLONNA(name, heading, value, form, totals, style, hiddenBy)                       \
    {Colonna::name, heading, Totali::totals, &StiliCelle::style, hiddenBy,                         \
     [](const Riga& riga) { return forma::form(riga.value); },                                     \
     [](const Riga& totali, std::span<const Riga> righe) {                                         \
         return forma::form(SommaRighe(                                                            \
             totali, righe, [](const Riga& riga) -> const auto& { return riga.value; },            \
             [](auto valore) { return forma::Cifra(&forma::form, valore); }));                     \
     }},
#include "app/Colonneriparto.def"
#undef RIPARTO_COLONNA
};
inline constexpr int kColonneFisse = static_cast<int>(std::size(kColonne));

// The column's number in the printed table.
constexpr int Indice(Colonna colonna) { return static_cast<int>(colonna); }

// The cells of a row, the fixed columns then the items', at the grid's
// selection. On the totals row, a fixed column that adds up, and an item's
// quantity, write the sum of the figures printed on the rows righe, the
// units' rows above it.
void StampaRiga(const Riga& riga, std::span<const Riga> righe, TQuilGrid& grid,
                const StiliCelle& stili);
// The one or two cells of an item amount at the grid's selection; quantita
// is the quantity the cell writes (its own, or on the totals row the sum of
// the rows' as printed).
void StampaCelle(const clsImporto& importo, double quantita, TQuilGrid& grid,
                 const StiliCelle& stili);
} // namespace stampariparto
