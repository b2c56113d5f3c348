/*
 * Checks that an image list keeps pictures at its own size, answers an index outside its range
 * with a null image and empties itself when its size changes.
 */
#include "platform/vcl/Imglist.h"

#include "platform/vcl/Images.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ImageList, PicturesTakeTheListSizeAndAnIndexOutsideIsNone) {
    TImageList list(nullptr);
    // The size has to be set before pictures are added, since a later change drops them.
    list.SetWidth(32);
    list.SetHeight(32);
    TBitmap big;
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
