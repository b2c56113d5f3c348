// Zorvaninput: the one door through which a bound control or grid lets a
// person's typed text into a field of a data set.
//
// The field setters of the data set are lenient by design (they load files
// and formulas); a person's entry instead must be held as typed or refused
// where it enters. AcceptTyped asks the one judgement of a field's text
// (JudgeFieldText, Fieldtext.h: the field's type, its range, a required
// value, the application's check, a lookup's entries, the row's owner), and
// whether Windows-1252, the archive's text, holds its characters; a refusal
// is told to the person in a warning box naming the field (by the label the
// data set gives it: TZorvanDataSet::FieldLabel), the text and what the
// field takes (or, for a number that reads two ways, how to write it), and
// nothing is written. The control keeps the text on screen for correction.
//
// An accepted text can still fail to reach the field: the data set refuses
// the write (read-only, no row to hold it, the archive closed) or the write
// raises (a handler that cancels a new row). StoreTyped runs such a write and
// tells the person, naming the field and why; the stored value is unchanged.
//
// Invariants:
//   1. A refused text never reaches a setter: callers write only the answer.
//   2. The answer parses, through the field's own parser, to exactly what
//      was typed (Fieldinput invariant 1).
//   3. Exactly one warning per refusal; none on acceptance.
//   4. StoreTyped lets nothing escape and says nothing for EAbort, the
//      silent cancel.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Ansistring.h"

#include <functional>
#include <optional>
#include <vector>

class TZorvanDataSet;

namespace zorvan {
struct FieldInput;
}

// The text to write into the data set's column for what was typed, or
// nothing after the warning. unheld names the characters of the control's
// own text that Windows-1252 cannot hold (TCustomEdit::UnheldCharacters);
// empty when all fit.
std::optional<quilbase::clsString> AcceptTyped(TZorvanDataSet& dataSet, int column,
                                               const AnsiString& typed,
                                               const AnsiString& unheld = AnsiString());
// The same, the refusal naming the field as the control shows it (a grid's
// column title) instead of by the data set's label.
std::optional<quilbase::clsString> AcceptTypedFor(const AnsiString& label,
                                                  TZorvanDataSet& dataSet, int column,
                                                  const AnsiString& typed,
                                                  const AnsiString& unheld = AnsiString());
// The same for a field named instead of numbered.
std::optional<quilbase::clsString> AcceptTypedByName(TZorvanDataSet& dataSet,
                                                     const quilbase::clsString& field,
                                                     const AnsiString& typed,
                                                     const AnsiString& unheld = AnsiString());

// The same for a field known by its type letter (Fieldtypes) and its name,
// for controls over no data set of their own (a remote grid's linked
// editor), which only a type's check can judge.
std::optional<quilbase::clsString> AcceptTypedAs(char letter, const AnsiString& field,
                                                 const AnsiString& typed,
                                                 const AnsiString& unheld = AnsiString());

// Runs write, which puts a person's value into field at row of the data
// set and answers whether the data set took it; a refusal or what the write
// raised is told in one warning (invariant 4). True when written.
bool StoreTyped(TZorvanDataSet& dataSet, const AnsiString& field, int row,
                const std::function<bool()>& write);
// The same, the warning naming the field by label.
bool StoreTypedFor(const AnsiString& label, TZorvanDataSet& dataSet, int row,
                   const std::function<bool()>& write);

// The warnings' texts.
AnsiString TypedRefusal(const AnsiString& field, const AnsiString& typed, const char* takes);
// The refusal of an answer of CheckFieldInput or of a data set's
// CheckInput: the rule's own sentence, else its advice, else what the field
// takes.
AnsiString TypedRefusal(const AnsiString& field, const AnsiString& typed,
                        const zorvan::FieldInput& answer);
// What a field of a list of entries takes, for the refusal of a text that
// names none of them: the entries it could be (those that hold it, or that
// it holds, letter case aside), else the list's first entries; said after
// "vi si scrive" (TypedRefusal).
AnsiString EntriesTaken(const std::vector<AnsiString>& entries, const AnsiString& typed);
AnsiString UnheldRefusal(const AnsiString& field, const AnsiString& unheld);
// What stops a way on over a text its field refused before and holds
// still, said instead of that refusal again: "Non vado avanti: "abc",
// scritto nel campo "Lettura", non \xE8 stato accettato. Correggilo." (an
// empty text: the field "lasciato vuoto"; no field: "il testo scritto nel
// suo campo").
AnsiString HeldTextRefusal(const AnsiString& field, const AnsiString& text);
AnsiString UnwrittenRefusal(const AnsiString& field, const AnsiString& why);
// The warning of a paste refused whole: the line of the text (from 1) and
// the refusal of its piece.
AnsiString PasteRefusal(int line, const AnsiString& refusal);
