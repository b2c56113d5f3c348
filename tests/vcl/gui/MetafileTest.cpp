#include "platform/vcl/gui/Metafile.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Emfwriter.h"
#include "platform/vcl/gui/Metalist.h"
#include "tests/support/Emfreader.h"
#include "tests/support/Metafiles.h"
#include "tests/support/Printers.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <set>

using testsupport::Surface;

namespace {

// Lines, shapes, text, a clip and a world transform.
void Scene(TCanvas* c) {
    c->Brush()->SetColor(clYellow);
    c->FillRect(TRect(10, 10, 190, 90));
    c->Pen()->SetColor(clBlue);
    c->Pen()->SetWidth(3);
    c->Rectangle(20, 100, 120, 160);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(clRed);
    c->Ellipse(130, 100, 190, 160);
    c->MoveTo(10, 180);
    c->LineTo(190, 195);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("Arial");
    c->Font()->SetSize(12);
    c->TextOut(20, 30, "Consumo");
    HDC dc = c->Handle();
    IntersectClipRect(dc, 0, 200, 100, 300);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM half{0.5f, 0, 0, 0.5f, 0, 100};
    SetWorldTransform(dc, &half);
    c->Brush()->SetColor(clGreen);
    c->FillRect(TRect(0, 200, 400, 400)); // clipped to the left half
}

int Differences(Surface& a, Surface& b) {
    a.canvas.Release();
    b.canvas.Release();
    int n = 0;
    for (int y = 0; y < a.image.height(); ++y)
        for (int x = 0; x < a.image.width(); ++x)
            if (a.image.pixel(x, y) != b.image.pixel(x, y)) ++n;
    return n;
}

} // namespace

// Drawn through a metafile and replayed at scale 1, the scene matches the
// scene drawn directly, up to text edges.
TEST(Metafile, ReplayMatchesDirectDrawing) {
    Surface direct(200, 300, 96);
    Scene(&direct.canvas);
    TMetafile m;
    m.SetWidth(200);
    m.SetHeight(300);
    EXPECT_TRUE(m.Empty());
    {
        TMetafileCanvas canvas(&m, nullptr, "Quil", "scena");
        Scene(&canvas);
    }
    EXPECT_FALSE(m.Empty());
    EXPECT_EQ(m.CreatedBy(), "Quil");
    Surface replay(200, 300, 96);
    replay.canvas.StretchDraw(TRect(0, 0, 200, 300), &m);
    direct.Save("metafile-direct.png");
    replay.Save("metafile-replay.png");
    EXPECT_LT(Differences(direct, replay), 200); // of 60000 pixels
    EXPECT_EQ(replay.At(150, 50), clYellow);
    EXPECT_EQ(direct.At(60, 250), clGreen);
    EXPECT_EQ(replay.At(60, 250), clGreen);
    EXPECT_EQ(replay.At(150, 250), clWhite) << "the clip is kept";
}

// Scaled into half the size, the picture shrinks with it.
TEST(Metafile, StretchDrawScales) {
    TMetafile m;
    m.SetWidth(200);
    m.SetHeight(300);
    {
        TMetafileCanvas canvas(&m, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(TRect(100, 0, 200, 100));
    }
    Surface s(200, 300, 96);
    s.canvas.StretchDraw(TRect(0, 0, 100, 150), &m);
    EXPECT_EQ(s.At(75, 25), clRed);
    EXPECT_EQ(s.At(125, 25), clWhite);
    TMetafile copy;
    copy.Assign(&m);
    EXPECT_FALSE(copy.Empty());
    // A new recording leaves the copy's picture as it was.
    { TMetafileCanvas again(&m, nullptr); }
    EXPECT_TRUE(m.Empty());
    EXPECT_FALSE(copy.Empty());
}

// A metafile read from a file stays empty and draws nothing.
TEST(Metafile, ReadFromAFileStaysEmpty) {
    testsupport::TempDir dir;
    TMetafile m;
    testsupport::SizeAsA4(m);
    {
        TMetafileCanvas canvas(&m, nullptr);
        canvas.FillRect(TRect(0, 0, 10, 10));
    }
    const AnsiString path(dir.File("a.emf").c_str());
    m.SaveToFile(path);
    TMetafile read;
    read.LoadFromFile(path);
    EXPECT_TRUE(read.Empty());
    Surface s(20, 20, 96);
    s.canvas.StretchDraw(TRect(0, 0, 20, 20), &read);
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 20, 20)));
}

// An empty picture: the header, the two text settings and EOF.
TEST(Metafile, EmfOfNothing) {
    EmfPicture picture;
    picture.width = 794;
    picture.height = 1123;
    picture.mmWidth = 21000;
    picture.mmHeight = 29700;
    picture.creator = "Quil";
    picture.description = "vuota";
    const std::string bytes = WriteEmf(picture);
    testsupport::EmfContents e = testsupport::ReadEmf(bytes);
    EXPECT_EQ(e.error, "");
    // 108 header bytes + "Quil\0vuota\0\0" (12 units, 24 bytes) + 12 + 12 + 20.
    EXPECT_EQ(bytes.size(), 108u + 24 + 12 + 12 + 20);
    EXPECT_EQ(e.bytes, bytes.size());
    EXPECT_EQ(e.records, 4u);
    EXPECT_EQ(e.bounds[2], -1);
    EXPECT_EQ(e.bounds[3], -1);
    EXPECT_EQ(e.description, std::string("Quil\0vuota\0\0", 12));
}

// A scene with a picture: every kind of record the writer knows comes out,
// each a whole number of 4-byte words, and the text reads back.
TEST(Metafile, EmfOfAScene) {
    TMetafile m;
    testsupport::SizeAsA4(m);
    TBitmap picture;
    picture.SetSize(3, 2);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(TRect(0, 0, 3, 2));
    {
        TMetafileCanvas canvas(&m, nullptr, "Quil", "scena");
        canvas.StretchDraw(TRect(300, 300, 360, 340), &picture);
        Scene(&canvas);
    }
    TMemoryStream stream;
    m.SaveToStream(&stream);
    const std::string bytes(static_cast<const char*>(stream.Memory()),
                            static_cast<std::size_t>(stream.Size()));
    const testsupport::EmfContents e = testsupport::ReadEmf(bytes);
    ASSERT_EQ(e.error, "");
    EXPECT_EQ(e.bytes, bytes.size());
    EXPECT_EQ(e.records, e.list.size());
    std::set<std::uint32_t> types;
    for (const testsupport::EmfRecordInfo& r : e.list)
        types.insert(r.type);
    // pen, brush, font, select, delete, transform, clip, clip reset, move,
    // line, rectangle, ellipse, text colour, text, picture
    for (std::uint32_t type :
         {38u, 39u, 82u, 37u, 40u, 35u, 30u, 43u, 42u, 27u, 54u, 24u, 84u, 81u})
        EXPECT_TRUE(types.count(type)) << type;
    EXPECT_EQ(e.texts, (std::vector<std::string>{"Consumo"}));
    // The picture's record: 80 bytes, a 40-byte header, 3 x 2 pixels of 4 bytes.
    for (const testsupport::EmfRecordInfo& r : e.list)
        if (r.type == 81) {
            EXPECT_EQ(r.size, 80u + 40 + 24);
        }
    // Drawn from the clipped fill's left edge and the first fill's top to the
    // picture's corner (360, 340), inclusive; what the clip cut off is not.
    EXPECT_EQ(std::vector<int>(e.bounds, e.bounds + 4), (std::vector<int>{0, 10, 359, 339}));
}
