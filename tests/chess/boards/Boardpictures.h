// Boardpictures: the image list a board control shows in the tests: two
// square colours, then the twelve pieces (White king, queen, rook, bishop,
// knight, pawn, then the Black ones) drawn from the chess glyphs of DejaVu
// Sans, each with a mask so the square shows around the piece.
#pragma once

#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Imglist.h"
#include "tests/support/Shots.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <string>

namespace chesstest {

constexpr TColor kLightSquare = 0x00B5D9F0; // a8's colour
constexpr TColor kDarkSquare = 0x006388B5;

// The glyph of kind k (0 king .. 5 pawn), filled or outlined.
inline QString Glyph(int k, bool filled) {
    return QString(QChar(static_cast<char16_t>((filled ? 0x265A : 0x2654) + k)));
}

inline void AddSquare(TImageList& list, TColor color) {
    TBitmap square;
    square.SetSize(list.Width(), list.Height());
    square.Canvas()->Brush()->SetColor(color);
    square.Canvas()->FillRect(TRect(0, 0, list.Width(), list.Height()));
    list.Add(&square);
}

inline void AddPiece(TImageList& list, int kind, bool white) {
    QImage art(list.Width(), list.Height(), QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QFont font("DejaVu Sans");
        font.setPixelSize(list.Height() * 4 / 5);
        p.setFont(font);
        QRect r(0, 0, list.Width(), list.Height());
        // A White piece is the filled glyph in white under the outline.
        p.setPen(white ? Qt::white : Qt::black);
        p.drawText(r, Qt::AlignCenter, Glyph(kind, true));
        if (white) {
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, Glyph(kind, false));
        }
    }
    QImage shape(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            int hidden = 255 - qAlpha(art.pixel(x, y));
            shape.setPixel(x, y, qRgb(hidden, hidden, hidden));
        }
    TBitmap picture, mask;
    picture.SetImage(art);
    mask.SetImage(shape);
    list.Add(&picture, &mask);
}

// Fills list with the board's fourteen pictures, size pixels a side.
inline void MakeBoardPictures(TImageList& list, int size, TColor light = kLightSquare,
                              TColor dark = kDarkSquare) {
    list.Clear();
    list.SetWidth(size);
    list.SetHeight(size);
    AddSquare(list, light);
    AddSquare(list, dark);
    for (bool white : {true, false})
        for (int kind = 0; kind < 6; ++kind)
            AddPiece(list, kind, white);
}

// What the control shows, also written to the shots folder as name.png.
inline QImage Shot(TControl* control, const std::string& name) {
    QImage shown = control->Widget()->grab().toImage();
    shown.save(QString::fromStdString(testsupport::ShotPath(name + ".png")));
    return shown;
}

// Near-white pixels (the fill of the White pieces) in the top and the
// bottom half of an image.
struct WhiteHalves {
    int top = 0, bottom = 0;
    int Total() const { return top + bottom; }
};
inline WhiteHalves CountWhite(const QImage& image, const QRect& area) {
    WhiteHalves n;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb p = image.pixel(x, y);
            if (qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240)
                ++(y < area.center().y() ? n.top : n.bottom);
        }
    return n;
}

} // namespace chesstest
