// Clipbrd: TClipboard, the system clipboard's text.
//
// Invariants:
//   1. Text is Windows-1252 through the Windows-1252 table.
//   2. Text read with no CR in it has each LF turned into CR LF, as a Windows
//      text clipboard carries it; written text is put as given.
//   3. The one clipboard object belongs to the main thread.
#pragma once

#include "platform/vcl/core/Classes.h"

constexpr unsigned CF_TEXT = 1;

class TClipboard : public TPersistent {
public:
    AnsiString AsText() const;
    // What of the text AsText cannot keep (UnheldCharacters of Ansistring).
    AnsiString UnheldCharacters() const;
    void SetAsText(const AnsiString& text);
    // CF_TEXT: true when the clipboard holds text.
    bool HasFormat(unsigned format) const;
    void Clear();
};

// The process's clipboard object.
TClipboard* Clipboard();
