// Rowarguments: the numbers that stand for "the row at the cursor" and "the
// field as a whole" where the table engine's calls take a row or an array
// element, which rows a query takes, the options of a merge of text lines
// and which tables a listing names, declared once for the engine and
// everything above it.
#pragma once

namespace zorvan {

// A row argument: the row the cursor stands on.
constexpr int kCurrentRow = -3;
// An array-element argument: the field as a whole, not an element of it
// (of an array field, the element its column stands on).
constexpr int kPlainField = -1;

// Which rows a select takes of those that pass its where: all of them, or
// only the first, where it stops. A select without a where, with an order by
// or with a join takes all of them either way; a statement that writes
// (insert, update, delete) reads none of this and writes every row it names.
enum class QueryRows { All, First };

// How a merge of TAB-separated lines reads them: trim blanks around each
// cell, take the first line as the column names, empty the table first, turn
// every cell of a wide line into a row of its own.
struct TextMergeOptions {
    bool trim = false;
    bool withHeader = false;
    bool clearFirst = false;
    bool unpivot = false;
};

// Which of the tables of a folder a listing names: only those whose rows did
// not load whole, and those of the folders below it too.
struct TableListOptions {
    bool damagedOnly = false;
    bool withSubfolders = false;
};

} // namespace zorvan
