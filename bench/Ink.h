// Ink: whether a drawing the benchmarks time left anything on its picture,
// so a call that drew nothing cannot pass for a fast one.
#pragma once

#include <QColor>
#include <QImage>

namespace benchsupport {

// A pixel of the image that is not white.
inline bool Inked(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

} // namespace benchsupport
