#include "platform/vcl/gui/Images.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Jpeg.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/Printers.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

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

// A BMP file: its header declares width x height at bits a pixel, and data
// bytes follow the header (and the palette of 8 bits and fewer), each the
// byte 0x55. Header sizes: 12 (OS/2), 40, 108 (with the colour masks).
// Resolution 72 dpi, as most programs write it.
std::string Bmp(int headerSize, std::int32_t width, std::int32_t height, int bits,
                int compression, std::size_t data) {
    std::string b;
    const auto put = [&b](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const std::size_t palette =
        bits <= 8 ? (std::size_t{1} << bits) * (headerSize == 12 ? 3 : 4) : 0;
    const std::size_t offset = 14 + static_cast<std::size_t>(headerSize) + palette;
    b += "BM";
    put(static_cast<std::uint32_t>(offset + data), 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(offset), 4);
    put(static_cast<std::uint32_t>(headerSize), 4);
    if (headerSize == 12) {
        put(static_cast<std::uint32_t>(width), 2);
        put(static_cast<std::uint32_t>(height), 2);
        put(1, 2);
        put(static_cast<std::uint32_t>(bits), 2);
    } else {
        put(static_cast<std::uint32_t>(width), 4);
        put(static_cast<std::uint32_t>(height), 4);
        put(1, 2);
        put(static_cast<std::uint32_t>(bits), 2);
        put(static_cast<std::uint32_t>(compression), 4);
        put(0, 4);       // image size: left to the reader
        put(2835, 4);    // 72 dpi
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        if (headerSize >= 108) {
            for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u})
                put(mask, 4);
            b.append(static_cast<std::size_t>(headerSize - 56), '\0');
        }
    }
    for (std::size_t i = 0; i < palette; ++i)
        b += static_cast<char>(i % 4 == 3 ? 0 : i * 37);
    b.append(data, '\x55');
    return b;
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

// A BMP of a few dozen bytes whose header promises millions of pixels is
// refused before anything is decoded or allocated for it, whatever its
// header, depth or compression. Before, each took its full size in memory
// (and a copy of it to set the resolution): up to 281 MB and seconds for
// a file of 73 bytes.
TEST(Images, ABitmapThatPromisesMoreThanItsBytesHoldIsRefused) {
    if (!testsupport::HeapWatch::Available()) GTEST_SKIP() << "no allocator hooks in this build";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"24 bits, 5000 x 5000 in 59 bytes", Bmp(40, 5000, 5000, 24, 0, 5)},
        {"32 bits, masks in the header", Bmp(108, 4000, 4000, 32, 3, 19)},
        {"32 bits, 40-byte header with masks after it", Bmp(40, 4000, 4000, 32, 3, 12)},
        {"top-down rows", Bmp(40, 6000, -4000, 24, 0, 19)},
        {"1 bit, 30000 x 2000", Bmp(40, 30000, 2000, 1, 0, 11)},
        {"8 bits of OS/2", Bmp(12, 8000, 8000, 8, 0, 7)},
        {"8 bits run-length, 8000 x 8000 in a few runs", Bmp(40, 8000, 8000, 8, 1, 16)},
        {"4 bits run-length", Bmp(40, 8000, 8000, 4, 2, 16)},
        {"the rows but one", Bmp(40, 1000, 1000, 24, 0, 3000 * 999)},
        {"a compression no reader here knows", Bmp(40, 4000, 4000, 24, 4, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        testsupport::HeapWatch::ResetPeak();
        const std::int64_t before = testsupport::HeapWatch::Now();
        EXPECT_THROW(Load(bitmap, c.bytes), EInvalidGraphic);
        // The stream's bytes and the copy read from it, and no picture.
        EXPECT_LT(testsupport::HeapWatch::Peak() - before,
                  2 * static_cast<std::int64_t>(c.bytes.size()) + (1 << 20))
            << "nothing the size of the picture is allocated";
        EXPECT_TRUE(bitmap.Empty());
    }
    // Whole, the same kinds load.
    const struct {
        const char* what;
        std::string bytes;
        int width, height;
    } whole[] = {
        {"24 bits", Bmp(40, 30, 20, 24, 0, 92 * 20), 30, 20},
        {"32 bits with masks", Bmp(108, 30, 20, 32, 3, 120 * 20), 30, 20},
        {"top-down", Bmp(40, 30, -20, 24, 0, 92 * 20), 30, 20},
        {"1 bit", Bmp(40, 30, 20, 1, 0, 4 * 20), 30, 20},
        {"8 bits of OS/2", Bmp(12, 30, 20, 8, 0, 32 * 20), 30, 20},
        // Runs of 30 pixels of colour 5, each row ended, then the end.
        {"8 bits run-length", [] {
             std::string b = Bmp(40, 30, 20, 8, 1, 0);
             for (int row = 0; row < 20; ++row)
                 b += std::string("\x1E\x05\x00\x00", 4);
             b += std::string("\x00\x01", 2);
             return b;
         }(), 30, 20},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        EXPECT_NO_THROW(Load(bitmap, c.bytes));
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), c.height);
    }
}

// A large picture that its bytes do hold loads into one image: its
// resolution is set on that image, not on a copy of it.
TEST(Images, ALargeBitmapLoadsWithoutASecondCopy) {
    if (!testsupport::HeapWatch::Available()) GTEST_SKIP() << "no allocator hooks in this build";
    const int side = 2000;
    const std::string bytes = Bmp(40, side, side, 24, 0, std::size_t{side} * 3 * side);
    const std::int64_t picture = std::int64_t{side} * side * 4;
    TBitmap bitmap;
    testsupport::HeapWatch::ResetPeak();
    const std::int64_t before = testsupport::HeapWatch::Now();
    Load(bitmap, bytes);
    ASSERT_EQ(bitmap.Width(), side);
    // The stream's bytes, the file's bytes read from it, one picture: never two.
    EXPECT_LT(testsupport::HeapWatch::Peak() - before,
              2 * static_cast<std::int64_t>(bytes.size()) + picture + picture / 2);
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
    // Data cut short, or bytes that are not the picture's: libjpeg fills
    // what it cannot read with grey and only warns. A picture read in part
    // is refused as one that does not decode (before, it loaded grey in
    // part without a word).
    // A picture whose data is most of its bytes, cut at half of them.
    TBitmap noisy;
    noisy.SetSize(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            noisy.Canvas()->SetPixels(x, y, static_cast<TColor>((x * 37 + y * 91) % 256 | (y << 8)));
    const std::string busy = JpegBytes(noisy, 90);
    for (const std::string& partly :
         {good.substr(0, good.size() - 20), busy.substr(0, busy.size() / 2)}) {
        TJPEGImage cut;
        EXPECT_THROW(Load(cut, partly), EJPEG) << partly.size();
        EXPECT_TRUE(cut.Empty());
    }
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
