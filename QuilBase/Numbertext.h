// Numbertext: numbers written for a person to read, in the Italian form: the
// decimal comma and, where the form asks for it, the thousands point. The
// writers of clsString make the machine form (a point, no grouping) that
// files, statements and formulas read back; these make what a person reads.
//
// Which number takes which form is the application's table of formats
// (app/Formati). The layers below the application reach no further down
// than here: a field's value they show in the form the forms show it in
// (kFieldForm, table/Fieldinput); every other number a person reads from
// them (a band or a rate in the calculation's headings and questions, a
// count or a row in a sentence, a bound in a refusal) they write by its
// kind (KindText), in the form the table gives that kind.
//
//   kind        what                                 default form          1234.5
//   kReading    a reading, a band's bound            kFieldForm            1234,5
//   kPercent    a rate, a share                      kFieldForm            1234,5
//   kCount      a count or an ordinal in a sentence  {2, kTrimmed,         1.234,5
//               ("riga 1.234", "1.000 interni")       kGrouped}
//   kBound      a bound a refusal names              {kHeld, kFixed,       1.234,5
//               ("da 0 a 50.000")                     kGrouped}
//   kKey        a key or a code, as its column       {0, kFixed, kPlain}   1235
//               shows it
//
// The seam: the application installs each kind's form from its own table
// at start (SetKindForm, app/Formati), before any thread runs; from then on
// the forms are only read, by every thread alike (the remote server's
// connections too). A program that installs none (the tests of the layers
// below) writes each kind in its default form, which is the table's row of
// that kind as it stands.
//
//   form                       1234.5     1.125     0.1 + 0.2   -0.001   1234
//   kFieldForm                 1234,5     1,125     0,3         -0,001   1234
//   {2, kFixed, kGrouped}      1.234,50   1,13      0,30        0,00     1.234,00
//   {2, kTrimmed, kGrouped}    1.234,5    1,13      0,3         0        1.234
//
// Invariants:
//   1. No locale is read: the comma and the point are this unit's own.
//   2. Fixed decimals round in decimal, halves away from zero, the digits
//      being those a person would have typed for the value (the shortest
//      text that reads back as the same double): 1,125 gives 1,13 and 2,675
//      gives 2,68, whichever binary value holds them.
//   3. Exact where the number is exact: a scaled integer (ScaledText, the
//      cents of an amount) and a stored decimal text (DecimalText) are
//      written digit for digit, never through a double.
//   4. A minus sign stands only before a digit that is not 0: -0,001 at two
//      decimals is 0,00.
//   5. kFieldForm writes a double as a double field stores it (clsString's
//      SetReal, 15 significant digits) with the comma: what the forms show,
//      which reads back as the same value (table/Fieldinput).
//   6. A text that is no plain decimal number (an infinity, a NaN, a word)
//      comes back as it was given or as the base library writes it.
//   7. The kinds' forms change only at start, before a second thread runs
//      (see the seam above): KindText reads them without a lock.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

struct NumberForm {
    // Every decimal the value holds (see invariant 5).
    static constexpr int kHeld = -1;
    enum Decimals : bool { kFixed = false, kTrimmed = true };
    enum Grouping : bool { kPlain = false, kGrouped = true };

    // Decimals written: a count, or kHeld.
    int decimals = kHeld;
    // kTrimmed drops the zeros that end the decimals, and a comma left bare.
    Decimals trim = kFixed;
    // kGrouped puts a point between the thousands of the whole part.
    Grouping grouping = kPlain;

    friend constexpr bool operator==(const NumberForm&, const NumberForm&) = default;
};

// As the forms show a field's value: every decimal it holds, no grouping.
inline constexpr NumberForm kFieldForm{};

clsString NumberText(double value, const NumberForm& form);
// mantissa / 10^scale (scale 0..18), exactly: the cents of an amount are
// ScaledText(cents, 2, form).
clsString ScaledText(std::int64_t mantissa, int scale, const NumberForm& form);
// A plain decimal text as stored ("-1234.5": a sign, digits, at most one
// point with digits after it) in the form, digit for digit; any other text
// as it is.
clsString DecimalText(const clsString& plain, const NumberForm& form);

// The numbers the layers below the application write for a person (the
// table above); kKinds counts them.
enum class NumberKind { kReading, kPercent, kCount, kBound, kKey };
inline constexpr int kKinds = 5;

// The value in its kind's form.
clsString KindText(NumberKind kind, double value);
// A plain decimal text in its kind's form, digit for digit (DecimalText): a
// bound a double cannot hold, "18446744073709551615".
clsString KindText(NumberKind kind, const clsString& plain);
// The form a kind is written in, and its default.
NumberForm KindForm(NumberKind kind);
NumberForm DefaultKindForm(NumberKind kind);
// At start only (invariant 7): the application's table installs its forms.
void SetKindForm(NumberKind kind, const NumberForm& form);

} // namespace quilbase
