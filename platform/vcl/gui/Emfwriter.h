// Emfwriter: a recorded metafile (Metafile.h) as the bytes of an enhanced
// metafile (EMF) file, the form Windows programs read. The record layout is
// drawn next to the writer in Emfwriter.cpp.
//
// Invariants:
//   1. Every record's size is a multiple of 4 and the sizes add up to the
//      header's byte count; the header's record count includes the header
//      and the closing EOF record.
//   2. The frame is the picture's size in 0.01 mm, inclusive
//      (0, 0, mmWidth - 1, mmHeight - 1); the bounds enclose what was drawn
//      (each record's box through its transform, cut by its clip) in
//      recorded pixels, inclusive, or (0, 0, -1, -1) for nothing.
//   3. The description is UTF-16: creator, NUL, description, NUL, NUL.
//   4. Objects live in fixed handle slots (pens 1-2, brushes 3-4, fonts
//      5-6): a new one takes the free slot of its kind, is selected, and the
//      old one is deleted, so a reader never meets more than 7 handles.
#pragma once

#include "platform/vcl/core/Ansistring.h"

#include <string>

struct TMetaList;

struct EmfPicture {
    const TMetaList* list = nullptr; // null: nothing drawn
    int width = 0, height = 0;       // recorded pixels (96 dpi)
    int mmWidth = 0, mmHeight = 0;   // 0.01 mm
    AnsiString creator;
    AnsiString description;
};

std::string WriteEmf(const EmfPicture& picture);
