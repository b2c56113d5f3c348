// Clscanvasquilprinter: clsCanvasQuilPrinter, the drawing surface that binds
// a canvas to a page engine. The engine makes a new one at every canvas it
// prepares and hands it the canvas, the content area and the inside margins.
//
// Invariants:
//   1. Neither the engine nor the canvas is owned; the engine owns the
//      surface and outlives it.
//   2. The draw canvas is the canvas given; the control canvas is the
//      engine's own picture canvas (null without an engine); both answers
//      of slots 3 and 4 are true.
#pragma once

#include "print/Clscanvas.h"

class TComponent;
class TQuilPrinter;

class clsCanvasQuilPrinter final : public clsCanvas {
public:
    // Printer is owner when owner is a page engine, else null.
    explicit clsCanvasQuilPrinter(TComponent* owner);
    ~clsCanvasQuilPrinter() = default;

    TCanvas* GetCanvas() override { return Canvas; }
    TCanvas* GetControlCanvas() override;
    TCanvas* GetDrawCanvas() override { return GetCanvas(); }
    bool IsPrinterSurface() override { return true; }
    bool IsPaged() override { return true; }

    void SetCanvas(TCanvas* canvas, const TRect& content, const TRect& insideMargins);

    TQuilPrinter* Printer = nullptr;
    TCanvas* Canvas = nullptr;
};
