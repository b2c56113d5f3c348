/*
 * Checks the TQuilStyleEditor control, which paints a sample text in a given TQuilStyle and lets a
 * click change that style's font. Painting is checked on pixels of the grabbed widget, and the
 * click with a hook that answers the font dialog in place of a user.
 */
#include "print/Quilstyleeditor.h"

#include "print/Quilstyle.h"
#include "tests/print/Printers.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Converts to TColor so that pixels compare directly with the cl constants, which hold red in the
// lowest byte.
TColor PixelOf(const QImage& image, int x, int y) {
    return FromQColor(QColor(image.pixel(x, y)));
}

// Clicks the editor as the user would.
void ClickOn(TQuilStyleEditor& editor) {
    editor.WidgetMousePress(mbLeft, TShiftState(), 5, 5, false);
    editor.WidgetMouseRelease(mbLeft, TShiftState(), 5, 5);
}

} // namespace

TEST(Quilstyleeditor, PaintsCreamAndTheSampleInTheStyle) {
    TQuilStyleEditor editor(nullptr);
    editor.SetBounds(0, 0, 120, 40);
    EXPECT_TRUE(editor.Visible());
    QImage empty = editor.Widget()->grab().toImage();
    EXPECT_EQ(PixelOf(empty, 60, 20), 0xF0FBFF);

    TQuilStyle style("Esempio");
    style.Frame = 0x154; // four lines
    style.SetFont("Arial", 10, TFontStyles(), clRed);
    style.SetPen(1, clBlue, pmCopy, psSolid);
    style.SetBrush(clYellow, bsSolid);
    editor.SetQuilStyle(&style);
    editor.SetText("Testo");
    EXPECT_EQ(editor.GetText(), "Testo");
    QImage shown = editor.Widget()->grab().toImage();
    EXPECT_EQ(PixelOf(shown, 0, 20), clBlue) << "the frame's left line in the pen colour";
    EXPECT_EQ(PixelOf(shown, 60, 20), 0xF0FBFF) << "no fill: the back colour is clNone";
    bool red = false;
    // Scans the whole area because the place of the glyphs depends on the font; the loose limits
    // accept smoothed edges.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 40; ++y)
            red = red ||
                  (GetRValue(PixelOf(shown, x, y)) > 200 && GetGValue(PixelOf(shown, x, y)) < 80);
    EXPECT_TRUE(red) << "the sample text in the font's colour";
}

TEST(Quilstyleeditor, AClickOpensTheFontDialogAndAConfirmedFontGoesToTheStyle) {
    TQuilStyleEditor editor(nullptr);
    editor.SetBounds(0, 0, 120, 40);
    int clicks = 0;
    editor.OnClick = [&](TObject*) { ++clicks; };
    int asked = 0;
    // Captured by reference, so changing it later switches the hook from confirming to cancelling.
    bool confirm = true;
    TModalHookScope responder([&](TModalRequest& r) {
        ++asked;
        EXPECT_EQ(r.Kind, mkFontDialog);
        if (!confirm) return IDCANCEL;
        r.Font.Name = "Courier New";
        r.Font.Size = 16;
        // Bit 0 of the dialog's style number stands for bold, as the check on fsBold shows.
        r.Font.Style = 1;
        return IDOK;
    });
    ClickOn(editor);
    EXPECT_EQ(asked, 0) << "no style, no dialog";
    // OnClick fires even when no style is set and no dialog opens.
    EXPECT_EQ(clicks, 1);

    TQuilStyle style("s");
    editor.SetQuilStyle(&style);
    ClickOn(editor);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(clicks, 2);
    ASSERT_NE(style.Font(), nullptr);
    EXPECT_EQ(style.Font()->Name(), "Courier New");
    EXPECT_EQ(style.Font()->Size(), 16);
    EXPECT_TRUE(style.Font()->Style().Contains(fsBold));

    // A cancelled dialog must leave the font chosen before.
    confirm = false;
    ClickOn(editor);
    EXPECT_EQ(style.Font()->Name(), "Courier New");
    Quilstyleeditor::Register();
}
