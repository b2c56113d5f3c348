// Fieldinput: whether a text a person typed is a value a cell of a column
// type holds as typed, and the text to store for it.
//
// The cells themselves are lenient (Clsfield invariant 3): "abc" parses as 0
// in an integer cell, "3.7" as 3, "99999999999" wraps to 32 bits, a date
// that does not exist becomes no date. That is right for files and formulas,
// which must always load; it is wrong for a person's entry, which would be
// changed without a word. Every control that lets typed text into a cell asks
// here first and refuses what is not accepted.
//
//   letter  accepted                                  stored text
//   T       anything                                  the text
//   B       0 1 vero falso si no true false (any case) "1" or "0"
//   C       a number with at most 2 decimals whose     the amount, exact:
//           cents fit a signed 64-bit integer          "1234.5"
//   D       a date the base library reads and that     the date's text
//           exists ("31/02/2024" does not)
//   F       a number whose double is finite            sign, digits, "."
//   S       a number whose float is finite             sign, digits, "."
//   H       at most one character                      the text
//   I L U   a whole number inside the type's range     the plain digits
//
// A stored value is shown to a person the way this unit reads it back
// (ShownFieldText): a number of the C, F and S columns in the form the
// forms show a field's value in (quilbase::kFieldForm: the decimal comma,
// "1.5" shows "1,5", "1234.5" "1234,5", "1.125" "1,125", never grouped),
// whatever the system's locale; every other column, and a text that is no
// plain number, as stored. The readings of a number that reads two ways
// are offered the same way, so that each reads one way only; the bounds a
// refusal names, the type's own among them, as the table of formats writes
// a bound (quilbase::NumberKind::kBound: "da 0 a 50.000").
//
// Numbers are read as a person writes them: "." and "," both serve; of the
// two together the first separates thousands ("1.234,5" and "1,234.5" are
// 1234.5), one of them more than once does too ("1.234.567"), in groups of
// three; a lone one is the decimal separator ("1,5" and "1.5" are one and a
// half, "0,125" an eighth and never 125, as an Italian writes it).
// Unlike the base library's reading of files, every character must belong to
// the number: no exponent, no "0x" prefix, nothing after the last digit.
// Blanks at the ends are dropped. An empty text is accepted for every type:
// it is how a person empties a cell (0, no date, empty text).
//
// One text cannot be settled and is refused: a number whose only separator
// is one "." followed by exactly three digits ("1.500", "-0.250"). Written
// in English it is one and a half; an Italian reads fifteen hundred. The answer
// then says how to write each reading the column holds ("Scrivi 1500 oppure
// 1,5"); a text whose two readings are the same number ("0.000") is no
// question and reads as usual.
//
// A column may also be given a range (FieldRange) that its numbers keep
// beyond what the type holds: the caller knows what the column means (a
// rate from 0 to 100, a count of persons that is a whole number); this unit
// only checks the bounds and the wholeness.
//
// Invariants:
//   1. An accepted text parses, through the cell's own parser, to exactly the
//      value the person typed: no rounding, no wrapping, no truncation.
//   2. The lower-case array letters answer as their upper-case single value;
//      any other letter is a text column.
//   3. Nothing here throws or allocates beyond the answer's texts.
//   4. A refusal always says what the column takes; advice is set only for
//      the two-way text, and every reading it offers is itself accepted.
//   5. What ShownFieldText shows is accepted and stored as the value it was
//      shown from: showing and reading back never changes a value.
//   6. A piece of a line of rows (CheckLineText) that is the engine's own
//      text of a value, as a copy or an export writes it ("1.125", an
//      eighth more than one), is that value; any other piece is read as a
//      person's text. So what the program writes out reads back unchanged,
//      and a piece a person wrote is judged as typing is.
#pragma once

#include "QuilBase/Clsstring.h"

#include <limits>

namespace zorvan {

using quilbase::clsString;

// Bounds, both included, that a numeric column's values keep; infinite
// where there is none. Text, date, truth and character columns ignore it.
struct FieldRange {
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    // Only whole numbers, also in a column of fractions (a count).
    bool whole = false;
};

struct FieldInput {
    // The text is a value of the column's type.
    bool accepted = false;
    // The text to store when accepted, normalised (see the table).
    clsString stored;
    // What the column takes, in the program's words, for the refusal
    // message: "un numero intero da -32.768 a 32.767".
    clsString takes;
    // For a number that reads two ways: how to write the readings the
    // column holds, "Scrivi 1500 oppure 1,5". Empty otherwise.
    clsString advice;
    // A refusal of the caller's own rule for the column, a whole sentence
    // said as it is ("Il campo ... non pu\xF2 restare vuoto: ..."); empty
    // otherwise. This unit never sets it.
    clsString refusal;
};

FieldInput CheckFieldInput(char letter, const clsString& typed, const FieldRange& range = {});
// The same for a piece of a line of rows (a paste, an import): invariant 6.
// A text column's piece is its value as the line holds it.
FieldInput CheckLineText(char letter, const clsString& piece, const FieldRange& range = {});

// The text a person reads for what a cell of the column stores (invariant 5).
clsString ShownFieldText(char letter, const clsString& stored);

// The sentence a refused text is told with, naming the field: "Il campo
// "IVA" non accetta "150": vi si scrive un numero da 0 a 100."
clsString InputRefusal(const clsString& field, const clsString& typed, const clsString& takes);
// The same for an answer: the caller's own refusal when it gave one, else
// the advice for a number that reads two ways, else what the field takes.
clsString InputRefusal(const clsString& field, const clsString& typed, const FieldInput& answer);

} // namespace zorvan
