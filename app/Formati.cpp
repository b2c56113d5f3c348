/*
 * Turns numbers, cents and dates into text, taking each number's form from one constant table
 * indexed by the value of Formato. Amounts go their own way: a double becomes whole cents first
 * and is written from the integer. The formula variants use the same rows without grouping and
 * with a point, so both texts round alike. InstallaForme passes some of the rows to the layer
 * below, which has them once it has run.
 */
#include "app/Formati.h"

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Italianwords.h"
#include "QuilBase/Numbertext.h"
#include "calc/Calcrecords.h"

#include <iterator>

using quilbase::clsString;
using quilbase::NumberForm;

namespace formati {
namespace {

constexpr NumberForm kDueDecimali{2, NumberForm::kFixed, NumberForm::kGrouped};

// The table: one row a kind, in the order of Formato.
struct Riga {
    Formato formato;
    NumberForm forma;
};

constexpr Riga kTabella[] = {
    {Formato::Importo, kDueDecimali},
    {Formato::Lettura, quilbase::kFieldForm},
    {Formato::Consumo, kDueDecimali},
    {Formato::Quantita, kDueDecimali},
    {Formato::Percentuale, quilbase::kFieldForm},
    {Formato::Conteggio, {2, NumberForm::kTrimmed, NumberForm::kGrouped}},
    {Formato::Limite, {NumberForm::kHeld, NumberForm::kFixed, NumberForm::kGrouped}},
    {Formato::Numero, {0, NumberForm::kFixed, NumberForm::kPlain}},
};

// Forma indexes the table by the enum's value without searching, so a row out of place would give
// a kind another's form. Evaluated at compile time, this stops the build instead. A new kind needs
// its row at the same position.
constexpr bool InOrdine() {
    for (std::size_t i = 0; i < std::size(kTabella); ++i)
        if (static_cast<std::size_t>(kTabella[i].formato) != i) return false;
    return true;
}
static_assert(InOrdine(), "one row a kind, in the order of Formato");

NumberForm Forma(Formato formato) {
    return kTabella[static_cast<std::size_t>(formato)].forma;
}

// The row each kind of the layers below takes its form from.
struct Tipo {
    quilbase::NumberKind tipo;
    Formato formato;
};

constexpr Tipo kTipi[] = {
    {quilbase::NumberKind::kReading, Formato::Lettura},
    {quilbase::NumberKind::kPercent, Formato::Percentuale},
    {quilbase::NumberKind::kCount, Formato::Conteggio},
    {quilbase::NumberKind::kBound, Formato::Limite},
    {quilbase::NumberKind::kKey, Formato::Numero},
};
static_assert(std::size(kTipi) == quilbase::kKinds, "a row for every kind");

// The form without grouping and with a point: what formulas read.
clsString PerFormule(const clsString& testo) {
    // Takes text without grouping: "1234,50" becomes "1234.50", while a grouped "1.234,50" would
    // come out as "1.234.50", which is no number.
    return testo.ReplaceChar(',', '.');
}

NumberForm Piana(Formato formato) {
    NumberForm forma = Forma(formato);
    forma.grouping = NumberForm::kPlain;
    return forma;
}

} // namespace

void InstallaForme() {
    for (const Tipo& t : kTipi)
        quilbase::SetKindForm(t.tipo, Forma(t.formato));
}

clsString Testo(Formato formato, double valore) {
    // 1234.5 becomes 123450 cents, then "1.234,50"; the other kinds are rounded by NumberText
    // itself.
    if (formato == Formato::Importo) return Importo(Centesimi(valore));
    return quilbase::NumberText(valore, Forma(formato));
}

clsString Importo(std::int64_t centesimi) {
    return quilbase::ScaledText(centesimi, 2, Forma(Formato::Importo));
}

clsString Data(const quilbase::clsDateTime& data) {
    return data.DateText(false);
}

clsString DataBreve(const quilbase::clsDateTime& data) {
    return data.DateText(true);
}

clsString DataEOra(const quilbase::clsDateTime& data) {
    return data.Text();
}

clsString InLettere(std::int64_t centesimi) {
    return quilbase::AmountInWords(DaCentesimi(centesimi));
}

clsString Variabile(Formato formato, double valore) {
    if (formato == Formato::Importo) return VariabileImporto(Centesimi(valore));
    return PerFormule(quilbase::NumberText(valore, Piana(formato)));
}

double ComeStampato(Formato formato, double valore) {
    // Rounds by writing the text and reading it back, so no second rounding rule can drift from
    // the printed digits.
    return Variabile(formato, valore).ToDouble(valore);
}

clsString VariabileImporto(std::int64_t centesimi) {
    return PerFormule(quilbase::ScaledText(centesimi, 2, Piana(Formato::Importo)));
}

clsString CentesimiInCifre(std::int64_t centesimi) {
    return quilbase::ScaledText(centesimi, 0, Forma(Formato::Numero));
}

} // namespace formati
