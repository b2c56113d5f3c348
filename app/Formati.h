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
//   Conteggio     up to 2 decimals, grouped            1.234,5     units, rows, persons, days;
//                                                                  every number within a
//                                                                  sentence, an ordinal too:
//                                                                  "riga 1.234", "numerati da
//                                                                  1 a 1.000"
//   Limite        every decimal held, grouped          1.234,5     a bound a refusal names:
//                                                                  "da 0 a 50.000", "fino a
//                                                                  0,125"
//   Numero        whole, not grouped                   1235        a number standing alone: a
//                                                                  key or a code (as its
//                                                                  column shows it), a page, a
//                                                                  length in dmm in its field
//   dates         dd/mm/yyyy, or dd/mm/yy where room is short, with the
//                 time of day where it may have one
//   in words      the amount in Italian words, "/", the cents
//
// The layers below the application write the kinds of number they show a
// person (quilbase::NumberKind) in the form of a row here, which
// InstallaForme hands them at start:
//
//   NumberKind    row
//   kReading      Lettura       a band's bounds in the printed table's headings
//   kPercent      Percentuale   a VAT rate in a heading, an instalment's share
//   kCount        Conteggio     a count or a row in the grids' and the paste's messages
//   kBound        Limite        a field's bounds in a refusal
//   kKey          Numero        a key in a refusal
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
//      value (quilbase::kFieldForm).
//   4. Once InstallaForme has run (at start, Nimbraentry), a number the
//      layers below write by its kind reads as the row the kind maps to:
//      a band's bound in a heading as a reading, a count in a paste's
//      message as a count here; changing a row changes them too.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {
class clsDateTime;
}

namespace formati {

enum class Formato { Importo, Lettura, Consumo, Quantita, Percentuale, Conteggio, Limite, Numero };

// The suffix of the variable that holds a slip number's person text.
inline constexpr const char* kTesto = "_testo";

// Hands the layers below the application the forms of their kinds of
// number (the table above): at start, before any thread runs.
void InstallaForme();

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
// The number as its text shows it (Testo 1.234,567 as a Consumo is
// 1.234,57: 1234.57), so that figures summed are the figures a person adds.
double ComeStampato(Formato formato, double valore);
// An amount of whole cents as formulas read it: "1234.50"; in cents: "123450".
quilbase::clsString VariabileImporto(std::int64_t centesimi);
quilbase::clsString CentesimiInCifre(std::int64_t centesimi);

} // namespace formati
