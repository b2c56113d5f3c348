/*
 * Checks what an image list keeps and what it draws. Pictures go in through Add, alone or with a
 * mask, and come back either as an image or as pixels on a canvas. The list size is set before the
 * first Add, since changing it empties the list.
 */
#include "platform/vcl/gui/Imglist.h"

#include "platform/vcl/gui/Images.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ImageList, PicturesTakeTheListSizeAndAnIndexOutsideIsNone) {
    TImageList list(nullptr);
    list.SetWidth(32);
    list.SetHeight(32);
    TBitmap big;
    // Neither side equals the list's 32, so the size check below passes only if Add fits the
    // picture to the list.
    big.SetSize(64, 48);
    big.Canvas()->Brush()->SetColor(clRed);
    big.Canvas()->FillRect(TRect(0, 0, 64, 48));
    EXPECT_EQ(list.Add(&big), 0);
    EXPECT_EQ(list.Add(nullptr), 1) << "an empty picture still takes its place";
    EXPECT_EQ(list.Count(), 2);
    QImage first = list.Image(0);
    EXPECT_EQ(first.size(), QSize(32, 32));
    EXPECT_EQ(first.pixelColor(16, 16), QColor(255, 0, 0));
    for (int outside : {-1, 2})
        EXPECT_TRUE(list.Image(outside).isNull()) << outside;
    list.SetWidth(16);
    EXPECT_EQ(list.Count(), 0) << "a new size clears the list";
}

TEST(ImageList, AMaskedPictureLetsTheCanvasShowWhereTheMaskIsWhite) {
    TImageList list(nullptr);
    list.SetWidth(8);
    list.SetHeight(8);
    TBitmap picture;
    picture.SetSize(8, 8);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(TRect(0, 0, 8, 8));
    TBitmap mask; // the left half shows, the right half does not
    mask.SetSize(8, 8);
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect(TRect(0, 0, 8, 8));
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(TRect(0, 0, 4, 8));
    ASSERT_EQ(list.Add(&picture, &mask), 0);

    TBitmap target;
    target.SetSize(20, 20);
    target.Canvas()->Brush()->SetColor(clBlue);
    target.Canvas()->FillRect(TRect(0, 0, 20, 20));
    // The picture covers x 10 to 17, and the black half of its mask x 10 to 13. So x 11 is red, x
    // 16 blue, and x 9 lies just outside.
    list.Draw(target.Canvas(), 10, 10, 0);
    list.Draw(target.Canvas(), 0, 0, 5); // no such picture: nothing drawn
    EXPECT_EQ(target.Canvas()->Pixels(11, 12), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(16, 12), clBlue) << "the white of the mask is transparent";
    EXPECT_EQ(target.Canvas()->Pixels(9, 12), clBlue) << "nothing outside the picture";
    EXPECT_EQ(target.Canvas()->Pixels(2, 2), clBlue);
}
