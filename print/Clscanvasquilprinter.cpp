/*
 * Keeps the canvas, content area and margins it is handed, and reaches the engine's own canvas
 * through an owner cast that may yield null.
 */
#include "print/Clscanvasquilprinter.h"

#include "print/Quilprinter.h"

clsCanvasQuilPrinter::clsCanvasQuilPrinter(TComponent* owner)
    : Printer(dynamic_cast<TQuilPrinter*>(owner)) {}

TCanvas* clsCanvasQuilPrinter::GetControlCanvas() {
    return Printer ? Printer->Canvas() : nullptr;
}

void clsCanvasQuilPrinter::SetCanvas(TCanvas* canvas, const TRect& content,
                                     const TRect& insideMargins) {
    Canvas = canvas;
    ContentRect = content;
    InsideMargins = insideMargins;
}
