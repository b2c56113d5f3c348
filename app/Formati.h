// Formati: the number formats a person reads, one table for the whole
// application. Every form, grid, print, slip and message of the application
// takes the text of a number from here by the kind of number it is; a
// person who wants another format changes its row, and everything that
// shows that kind follows.
//
//   kind          form (Numbertext)                    1234.5      example
//   Importo       2 decimals, grouped, from the cents  1.234,50    an amount, a taxable base
//   Lettura       as forms show it (kFieldForm)        1234,5      a meter's reading: 1,125
//   Consumo       2 decimals, grouped                  1.234,50    the mc consumed
//   Quantita      2 decimals, grouped                  1.234,50    an item's quantity
//   Percentuale   as forms show it (kFieldForm)        1234,5      a VAT rate, a share: 10,5
//   Conteggio     up to 2 decimals, grouped            1.234,5     units, rows, persons, days
//   Numero        whole, not grouped                   1235        an ordinal, a key, a length
//                                                                  in dmm, a page
//   dates         dd/mm/yyyy, or dd/mm/yy where room is short, with the
//                 time of day where it may have one
//   in words      the amount in Italian words, "/", the cents
//
// A slip hands its template's formulas each number as a variable in the
// machine form (Variabile: the digits of its kind with a point and no
// grouping, "1234.50"), and beside it the text a person reads under the
// same name followed by kTesto ("iniziale_testo": "1234,5"), which the
// default templates print. An ordinal or a code (Numero) reads the same
// both ways and is handed once.
//
// Invariants:
//   1. Amounts are written from whole cents, never through a double; an
//      amount held as a double becomes cents by the one rounding rule of
//      money (Centesimi, calc/Calcrecords.h) first.
//   2. A kind's person text and its variable hold the same digits, so a
//      formula computes with the number the slip prints.
//   3. Lettura and Percentuale are written as the forms show a field's
//      value (quilbase::kFieldForm), which is also how the layers below the
//      application show the values they name (a band, a rate, a bound).
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {
class clsDateTime;
}

namespace formati {

enum class Formato { Importo, Lettura, Consumo, Quantita, Percentuale, Conteggio, Numero };

// The suffix of the variable that holds a slip number's person text.
inline constexpr const char* kTesto = "_testo";

// The text a person reads of a number of that kind.
quilbase::clsString Testo(Formato formato, double valore);
// An amount of whole cents: "1.234,50".
quilbase::clsString Importo(std::int64_t centesimi);
// "31/12/2025"; "31/12/25" short; with its time of day, when it has one,
// after a blank: "31/12/2025 10:30:00". Empty for no date.
quilbase::clsString Data(const quilbase::clsDateTime& data);
quilbase::clsString DataBreve(const quilbase::clsDateTime& data);
quilbase::clsString DataEOra(const quilbase::clsDateTime& data);
// The amount in words with its cents: "milleduecentotrentaquattro/50".
quilbase::clsString InLettere(std::int64_t centesimi);

// The number as a template's formulas read it: the digits of Testo with a
// point, not grouped: "1234.50".
quilbase::clsString Variabile(Formato formato, double valore);
// An amount of whole cents as formulas read it: "1234.50"; in cents: "123450".
quilbase::clsString VariabileImporto(std::int64_t centesimi);
quilbase::clsString CentesimiInCifre(std::int64_t centesimi);

} // namespace formati
