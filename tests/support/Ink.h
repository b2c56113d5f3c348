// Ink: where a text was drawn in a picture of a control: the box of its dark
// pixels, which the light backgrounds, shadings and grey lines of cells do
// not reach.
#pragma once

#include "platform/vcl/core/Types.h"

#include <QColor>
#include <QImage>
#include <algorithm>

namespace testsupport {

// Box of the dark pixels, relative to the rectangle searched; all -1 when
// there are none.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Empty() const { return left < 0; }
    int Width() const { return Empty() ? 0 : right - left + 1; }
};

// The pixels of r inside the image whose lightness is below darkest.
inline InkBox DarkInk(const QImage& image, const TRect& r, int darkest = 80) {
    InkBox box;
    for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x) {
            if (QColor(image.pixel(x, y)).lightness() >= darkest) continue;
            const int dx = x - r.Left, dy = y - r.Top;
            if (box.Empty()) {
                box = {dx, dy, dx, dy};
                continue;
            }
            box.left = std::min(box.left, dx);
            box.right = std::max(box.right, dx);
            box.top = std::min(box.top, dy);
            box.bottom = std::max(box.bottom, dy);
        }
    return box;
}

} // namespace testsupport
