// Immagini: the pictures of the program's image lists, drawn by the program
// itself: a small set of glyphs (arrows, documents, a printer...) in a few
// colours on the tool bars' face colour.
//
// Invariants:
//   1. Every glyph is drawn at 32 x 32 and added at the list's own size.
//   2. Drawing depends on nothing but the glyph: the same glyph gives the
//      same picture on every machine (its few letters aside, which take the
//      fonts there are).
#pragma once

class TImageList;

enum class Glyph {
    NewFile,
    Open,
    Save,
    Folder,
    Merge,
    Ok,
    Plus,
    First,
    Previous,
    Next,
    Last,
    Refresh,
    Cross,
    Help,
    Pane,
    Paste,
    Copy,
    Export,
    Import,
    People,
    Readings,
    Printer,
    PrinterSetup,
    Pdf,
    Duplicate,
    Tariff,
    Download,
    Book,
    Remote,
    Update,
    Zoom
};

// Adds the glyph's picture to list; answers its index.
int AddGlyph(TImageList* list, Glyph g);
