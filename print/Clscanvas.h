// Clscanvas: clsCanvas, the drawing surface that cells lay themselves out
// and draw on, without knowing which engine or device stands behind it.
//
// Invariants:
//   1. ContentRect and InsideMargins are in pixels of the surface's canvas;
//      a new surface has an empty content area and inside margins of 7 on
//      every side.
//   2. The five operations keep their slot order: 0 GetCanvas, 1
//      GetControlCanvas, 2 GetDrawCanvas, 3 IsPrinterSurface, 4 IsPaged.
//   3. A surface is never deleted through this base: its destructor is
//      protected and not virtual, and every implementation is final.
#pragma once

#include "platform/vcl/core/Types.h"

class TCanvas;

class clsCanvas {
public:
    clsCanvas(const clsCanvas&) = delete;
    clsCanvas& operator=(const clsCanvas&) = delete;

    // The canvas to draw on.
    virtual TCanvas* GetCanvas() = 0;
    // The canvas of the control behind the surface.
    virtual TCanvas* GetControlCanvas() = 0;
    virtual TCanvas* GetDrawCanvas() = 0;
    virtual bool IsPrinterSurface() = 0;
    virtual bool IsPaged() = 0;

    TRect ContentRect;
    // Left, top, right, bottom.
    TRect InsideMargins{7, 7, 7, 7};

protected:
    clsCanvas() = default;
    ~clsCanvas() = default;
};
