// Metafile: TMetafileCanvas, the canvas that records onto a metafile. The
// display list it records (Metalist.h) is the layer's own.
//
// A metafile canvas draws on a recording device of the metafile's size at
// 96 dpi: every drawing call becomes a record (lines, rectangles, ellipses,
// polygons, paths, points, texts, images) that refers to the drawing state
// it was made under (pen, brush, font, world transform, clip). The metafile
// replays the list onto any canvas, scaled into a rectangle (Draw,
// StretchDraw), and writes it as an EMF file (Emfwriter).
//
// Invariants:
//   1. Records are in drawing order; each names one state of the list, and
//      states are only appended, so a record's state never changes.
//   2. A state's clip is kept in recorded device pixels, its transform maps
//      logical to recorded device pixels.
//   3. The list is complete when the metafile canvas ends (its destruction);
//      a new canvas on the same metafile starts an empty list, and metafiles
//      that share a list (Assign) keep the old one.
#pragma once

#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Images.h"

#include <memory>

struct TMetaList;
class QPaintDevice;

class TMetafileCanvas : public TCanvas {
public:
    // Records onto metafile at 96 dpi over Width x Height pixels (from
    // MMWidth x MMHeight when those are 0). reference is accepted for the
    // shape of the call; the resolution is always 96.
    TMetafileCanvas(TMetafile* metafile, HDC reference);
    TMetafileCanvas(TMetafile* metafile, HDC reference, const AnsiString& creator,
                    const AnsiString& description);
    ~TMetafileCanvas() override;

private:
    TMetafile* metafile_;
    std::shared_ptr<TMetaList> list_;
    std::unique_ptr<QPaintDevice> device_;
};
