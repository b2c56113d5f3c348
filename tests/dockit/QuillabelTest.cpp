#include "dockit/Quillabel.h"

#include "platform/vcl/gui/Graphics.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool Reddish(QRgb p) {
    return qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100;
}

bool Dark(QRgb p) {
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

// A bar "|" in a large black font on white, with a red shadow.
std::unique_ptr<TQuilLabel> Bar(int shadowWidth) {
    auto label = std::make_unique<TQuilLabel>(nullptr);
    label->SetBounds(0, 0, 60, 60);
    label->SetColor(clWhite);
    label->Font()->SetSize(28);
    label->Font()->SetColor(clBlack);
    label->SetCaption("|");
    label->SetShadowColor(clRed);
    label->SetShadowWidth(shadowWidth);
    return label;
}

// The rightmost column of row y whose pixel passes test, or -1.
template <class Test> int Rightmost(const QImage& image, int y, Test test) {
    for (int x = image.width() - 1; x >= 0; --x)
        if (test(image.pixel(x, y))) return x;
    return -1;
}

QImage Shown(TControl* control) {
    return control->Widget()->grab().toImage();
}

} // namespace

// Each shadow copy lies one pixel further right and down, under the caption:
// the bar's red fringe reaches exactly ShadowWidth columns past the bar, and
// the bar itself stays black.
TEST(Quillabel, ShadowCopiesLieOnePixelApartUnderTheCaption) {
    auto plain = Bar(0);
    const QImage bare = Shown(plain.get());
    const int row = 30;
    const int barRight = Rightmost(bare, row, Dark);
    ASSERT_GT(barRight, 0);
    EXPECT_EQ(Rightmost(bare, row, Reddish), -1);
    for (int width : {1, 2, 3}) {
        auto label = Bar(width);
        const QImage image = Shown(label.get());
        EXPECT_EQ(Rightmost(image, row, Reddish), barRight + width) << width;
        EXPECT_EQ(Rightmost(image, row, Dark), barRight) << "the caption is on top";
    }
}

TEST(Quillabel, ShadowSettersRepaintAndAnImageThatGoesIsForgotten) {
    auto label = Bar(0);
    Shown(label.get());
    label->SetShadowWidth(3);
    const int row = 30;
    EXPECT_NE(Rightmost(Shown(label.get()), row, Reddish), -1) << "repainted";
    {
        TImage image(nullptr);
        label->SetImage(&image);
        EXPECT_EQ(label->Image(), &image);
    }
    EXPECT_EQ(label->Image(), nullptr);
    EXPECT_NO_THROW(Shown(label.get()));
}
