// Surface: a white image of known resolution with a canvas on it, for tests
// that read back the pixels a drawing routine left.
#pragma once

#include "platform/vcl/gui/Canvas.h"
#include "tests/support/Shots.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <utility>

namespace testsupport {

class Surface {
public:
    Surface(int width, int height, int ppi) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        canvas.SetDevice(&image, ppi);
    }
    TColor At(int x, int y) {
        canvas.Release();
        return FromQColor(QColor(image.pixel(x, y)));
    }
    bool Ink(int x, int y) { return At(x, y) != clWhite; }
    // True when any pixel of r is not white.
    bool AnyInk(const TRect& r) {
        canvas.Release();
        for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    }
    // Leftmost and rightmost columns of r holding ink; (-1, -1) when none.
    std::pair<int, int> InkColumns(const TRect& r) {
        canvas.Release();
        int left = -1, right = -1;
        for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
            for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    if (left < 0) left = x;
                    right = x;
                    break;
                }
        return {left, right};
    }
    // Top and bottom rows of r holding ink; (-1, -1) when none.
    std::pair<int, int> InkRows(const TRect& r) {
        canvas.Release();
        int top = -1, bottom = -1;
        for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        return {top, bottom};
    }
    void Save(const char* name) {
        canvas.Release();
        image.save(QString::fromStdString(ShotPath(name)));
    }
    QImage image;
    TCanvas canvas;
};

} // namespace testsupport
