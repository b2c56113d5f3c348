#include "platform/vcl/gui/Images.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Jpeg.h"
#include "tests/support/Printers.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A 64 x 32 bitmap: red on the left, blue on the right.
void PaintHalves(TBitmap& bitmap) {
    bitmap.SetSize(64, 32);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(TRect(0, 0, 32, 32));
    bitmap.Canvas()->Brush()->SetColor(clBlue);
    bitmap.Canvas()->FillRect(TRect(32, 0, 64, 32));
}

std::string JpegBytes(TBitmap& bitmap, int quality) {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SetCompressionQuality(quality);
    TMemoryStream stream;
    jpeg.SaveToStream(&stream);
    return std::string(static_cast<char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.Size()));
}

void Load(TGraphic& graphic, const std::string& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    graphic.LoadFromStream(&stream);
}

bool Near(TColor a, TColor b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

TEST(Images, OneBitScanLinesAreWindowsRows) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf1bit);
    bitmap.SetSize(16, 2);
    bitmap.Canvas()->SetPixels(0, 0, clBlack);
    auto* row0 = static_cast<unsigned char*>(bitmap.ScanLine(0));
    EXPECT_EQ(row0[0], 0x7F); // most significant bit first, 0 is black
    EXPECT_EQ(row0[1], 0xFF);
    auto* row1 = static_cast<unsigned char*>(bitmap.ScanLine(1));
    row1[1] &= static_cast<unsigned char>(~0x40); // pixel 9 of row 1
    EXPECT_EQ(bitmap.Canvas()->Pixels(9, 1), clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixels(8, 1), clWhite);
    EXPECT_THROW(bitmap.ScanLine(2), ERangeError);
}

TEST(Images, TwentyFourBitRowsAreBlueGreenRed) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 1);
    bitmap.Canvas()->SetPixels(1, 0, RGB(10, 20, 30));
    auto* row = static_cast<unsigned char*>(bitmap.ScanLine(0));
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
}

TEST(Images, BitmapsRoundTripThroughBmp) {
    TBitmap bitmap;
    PaintHalves(bitmap);
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    EXPECT_EQ(static_cast<char*>(stream.Memory())[0], 'B');
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.Width(), 64);
    EXPECT_EQ(back.Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(back.Canvas()->Pixels(40, 5), clBlue);
}

TEST(Images, DamagedBitmapThrowsAndLeavesItEmpty) {
    TBitmap bitmap;
    PaintHalves(bitmap);
    EXPECT_THROW(Load(bitmap, "BM not really a bitmap"), EInvalidGraphic);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Images, JpegRoundTripThroughLibjpeg) {
    TBitmap bitmap;
    PaintHalves(bitmap);
    std::string bytes = JpegBytes(bitmap, 95);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);

    TJPEGImage jpeg;
    Load(jpeg, bytes);
    EXPECT_EQ(jpeg.Width(), 64);
    EXPECT_EQ(jpeg.Height(), 32);
    TBitmap decoded;
    decoded.Assign(&jpeg);
    EXPECT_TRUE(Near(decoded.Canvas()->Pixels(10, 16), clRed, 8));
    EXPECT_TRUE(Near(decoded.Canvas()->Pixels(50, 16), clBlue, 8));
    decoded.Image().save(QString::fromStdString(testsupport::ShotPath("jpeg-round-trip.png")));

    // The bytes loaded are the bytes saved.
    TMemoryStream again;
    jpeg.SaveToStream(&again);
    EXPECT_EQ(
        std::string(static_cast<char*>(again.Memory()), static_cast<std::size_t>(again.Size())),
        bytes);
    // Lower quality, fewer bytes.
    EXPECT_LT(JpegBytes(bitmap, 10).size(), bytes.size());
}

TEST(Images, DamagedJpegNeverEndsTheProcess) {
    TBitmap bitmap;
    PaintHalves(bitmap);
    std::string good = JpegBytes(bitmap, 90);
    // The picture with the size its frame header gives.
    const auto sized = [&good](unsigned char high, unsigned char low) {
        std::string bytes = good;
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
            if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
                static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
                bytes[i + 5] = bytes[i + 7] = static_cast<char>(high);
                bytes[i + 6] = bytes[i + 8] = static_cast<char>(low);
                break;
            }
        return bytes;
    };
    const std::string huge = sized(0xFF, 0xFF); // 65535 x 65535
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a JPEG", "GIF89a nothing here"},
        {"only the start marker", std::string("\xFF\xD8", 2)},
        {"header cut", good.substr(0, 20)},
        {"4 billion pixels", huge},
        // Found by fuzzing: a few hundred bytes that promise a picture of 67
        // million pixels cost its memory and a second of decoding.
        {"8192 x 8192 pixels in a few hundred bytes", sized(0x20, 0x00)},
    };
    for (const Case& c : cases) {
        TJPEGImage jpeg;
        EXPECT_THROW(Load(jpeg, c.bytes), EJPEG) << c.what;
        EXPECT_TRUE(jpeg.Empty()) << c.what;
    }
    TJPEGImage empty;
    EXPECT_THROW(Load(empty, ""), EJPEG);
    // Data that stops after the header keeps the picture's size; libjpeg fills the rest.
    TJPEGImage cut;
    Load(cut, good.substr(0, good.size() - 20));
    EXPECT_EQ(cut.Width(), 64);
    // A plain picture of four million pixels holds few bytes, and loads.
    TBitmap plain;
    plain.SetSize(2048, 2048);
    plain.Canvas()->Brush()->SetColor(clWhite);
    plain.Canvas()->FillRect(TRect(0, 0, 2048, 2048));
    TJPEGImage white;
    EXPECT_NO_THROW(Load(white, JpegBytes(plain, 90)));
    EXPECT_EQ(white.Width(), 2048);
}

TEST(Images, PicturePicksTheGraphicByExtension) {
    testsupport::TempDir dir;
    TBitmap bitmap;
    PaintHalves(bitmap);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToFile(AnsiString(dir.File("foto.JPG")));
    bitmap.SaveToFile(AnsiString(dir.File("disegno.bmp")));
    testsupport::WriteWholeFile(dir.File("schema.emf"), "not read");

    TPicture picture;
    picture.LoadFromFile(AnsiString(dir.File("foto.JPG")));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 64);
    picture.LoadFromFile(AnsiString(dir.File("disegno.bmp")));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    picture.LoadFromFile(AnsiString(dir.File("schema.emf")));
    auto* metafile = dynamic_cast<TMetafile*>(picture.Graphic());
    ASSERT_NE(metafile, nullptr);
    EXPECT_TRUE(metafile->Empty());
    metafile->SetMMWidth(2100);
    EXPECT_EQ(metafile->MMWidth(), 2100);
    EXPECT_THROW(picture.LoadFromFile(AnsiString(dir.File("animazione.gif"))), EInvalidGraphic);

    TPicture copy;
    copy.Assign(&picture);
    EXPECT_NE(copy.Graphic(), picture.Graphic());
    EXPECT_NE(dynamic_cast<TMetafile*>(copy.Graphic()), nullptr);
    EXPECT_EQ(copy.Bitmap()->Width(), 0); // a bitmap now replaces the metafile
}

TEST(Images, ANewImageGivesTheCanvasAFreshState) {
    TBitmap source;
    PaintHalves(source); // 64 x 32
    TMemoryStream bmp;
    source.SaveToStream(&bmp);
    struct Case {
        const char* what;
        std::function<void(TBitmap&)> change;
    } cases[] = {
        {"SetSize", [](TBitmap& b) { b.SetSize(64, 32); }},
        {"SetWidth", [](TBitmap& b) { b.SetWidth(64); }},
        {"Assign", [&](TBitmap& b) { b.Assign(&source); }},
        {"LoadFromStream",
         [&](TBitmap& b) {
             bmp.SetPosition(0);
             b.LoadFromStream(&bmp);
         }},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetSize(40, 32);
        HDC dc = bitmap.Canvas()->Handle();
        // A preview zoomed and clipped to a corner...
        SetGraphicsMode(dc, GM_ADVANCED);
        XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
        ASSERT_TRUE(SetWorldTransform(dc, &half));
        IntersectClipRect(dc, 0, 0, 10, 10);
        bitmap.Canvas()->FillRect(TRect(0, 0, 4, 4));
        // ...then given a new image: the whole of it is drawn on, at scale 1.
        c.change(bitmap);
        EXPECT_EQ(bitmap.Canvas()->ClipRect(), TRect(0, 0, 64, 32)) << c.what;
        bitmap.Canvas()->Brush()->SetColor(clLime);
        bitmap.Canvas()->FillRect(TRect(0, 0, 64, 32));
        for (TPoint p :
             {TPoint(0, 0), TPoint(63, 0), TPoint(0, 31), TPoint(63, 31), TPoint(40, 20)})
            EXPECT_EQ(bitmap.Canvas()->Pixels(p.x, p.y), clLime)
                << c.what << " at " << p.x << "," << p.y;
    }
}
