/*
 * Checks how a drawing surface is tied to the object that owns it and to the canvas it is given. A
 * print engine as owner supplies the control canvas from the start, while the drawing canvas stays
 * null until SetCanvas hands one over with its two rectangles.
 */
#include "print/Clscanvasquilprinter.h"

#include "print/Quilprinter.h"
#include "tests/support/Surface.h"

#include <gtest/gtest.h>

TEST(Clscanvasquilprinter, BindsACanvasToItsEngine) {
    TQuilPrinter printer(nullptr);
    clsCanvasQuilPrinter surface(&printer);
    EXPECT_EQ(surface.Printer, &printer);
    EXPECT_EQ(surface.GetCanvas(), nullptr);
    EXPECT_EQ(surface.ContentRect, TRect());
    EXPECT_EQ(surface.InsideMargins, TRect(7, 7, 7, 7));
    EXPECT_TRUE(surface.IsPrinterSurface());
    EXPECT_TRUE(surface.IsPaged());
    EXPECT_EQ(surface.GetControlCanvas(), printer.Canvas()) << "the engine's own picture";

    testsupport::Surface s(10, 10, 96);
    surface.SetCanvas(&s.canvas, TRect(1, 2, 3, 4), TRect(5, 6, 7, 8));
    EXPECT_EQ(surface.GetCanvas(), &s.canvas);
    EXPECT_EQ(surface.GetDrawCanvas(), &s.canvas);
    EXPECT_EQ(surface.ContentRect, TRect(1, 2, 3, 4));
    EXPECT_EQ(surface.InsideMargins, TRect(5, 6, 7, 8));

    // Owned by anything else, it has no engine and no control canvas.
    TComponent other(nullptr);
    // The owner's type decides: a plain component is accepted, but gives neither an engine nor a
    // control canvas.
    clsCanvasQuilPrinter loose(&other);
    EXPECT_EQ(loose.Printer, nullptr);
    EXPECT_EQ(loose.GetControlCanvas(), nullptr);
    clsCanvasQuilPrinter none(nullptr);
    EXPECT_EQ(none.Printer, nullptr);
}
