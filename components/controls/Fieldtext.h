// Fieldtext: the one judgement of a text written into a field of a data
// set, whatever writes it: a pane's edit, memo, lookup combo or date picker
// (through the doors of Zorvaninput, which tell a person its refusal), a
// grid's cell editor or pick list, a virtual grid's cell, a paste, an
// import, a merge of lines (each piece judged before any is written).
//
// The judgement reads, in this order:
//   1. a column of the row's owner (TZorvanDataSet::Owner): an empty text
//      or a key 0 is the owner the page shows; another is refused naming
//      both;
//   2. a field with entries (the data set's linked field for the row whose
//      values the options give, or the control's own list): a text that is
//      one of its entries (letter case aside) is that entry, a key of one
//      (as TLinkBy allows) is that key, an empty text is none where the
//      field may name none, and required where it must name one;
//   3. any other field: its type (a number, a date that exists, a whole
//      number), its range, a required value and the application's check
//      (TZorvanDataSet::CheckInput, the column's rules the application gave
//      the data set).
// The same fault is told in the same words on every path, naming the field
// by its label, or by the name the control shows it under.
#pragma once

#include "components/controls/Zorvandataset.h"

#include <string>
#include <vector>

struct FieldTextOptions {
    // A person's typing, or a piece of a line (which also reads the
    // engine's own text of a value).
    TZorvanDataSet::TTextFrom from = TZorvanDataSet::TTextFrom::Typed;
    TZorvanDataSet::TLinkBy by = TZorvanDataSet::TLinkBy::Text;
    // The values a filtered lookup reads; none: the current row's.
    TZorvanDataSet::RowValue rowValue = {};
    // The lookups read so far by one write of several lines; none: read
    // for this text alone.
    TZorvanDataSet::LinkKeys* seen = nullptr;
    // The name the control shows the field under, where it is not the
    // field's label (a grid's column title).
    AnsiString label = {};
    // The entries of a control's own list (a lookup combo over a view of
    // its own), which stand for the field's lookup.
    const std::vector<TZorvanDataSet::LinkChoice>* choices = nullptr;
};

// What the field stores for the text, or why not.
TZorvanDataSet::TFieldText JudgeFieldText(TZorvanDataSet& dataSet, int column,
                                          const quilbase::clsString& text,
                                          const FieldTextOptions& options = {});

// The text a key is compared by: trimmed, and a whole number in its plain
// decimal form ("07" and " 7" are 7). A text that is no number stays as
// written and names no numeric key.
std::string LinkKeyText(const quilbase::clsString& value, bool numeric);
