// Imglist: TImageList, a row of equal-sized pictures that tool buttons, tabs
// and menu items show by index.
//
// Invariants:
//   1. Every picture is Width x Height; one added at another size is scaled.
//   2. Indices run 0 .. Count() - 1; a picture asked for outside them is a
//      null image, never an error (a control with no image shows none).
//   3. Draw lays a picture over what the canvas holds: its transparent parts
//      let that show through.
#pragma once

#include "platform/vcl/core/Classes.h"

#include <vector>

class QImage;
class QIcon;
class TBitmap;
class TCanvas;

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size clears the list.
    void SetWidth(int value);
    void SetHeight(int value);
    int Count() const;
    // Adds a copy of image; answers its index. A mask of the same size says
    // how much of each pixel shows: black all of it, white none (a
    // transparent pixel), greys between.
    int Add(TBitmap* image, TBitmap* mask = nullptr);
    void Clear();
    // Draws picture index at (x, y) of canvas (invariant 3); nothing outside
    // the indices. A picture that is not enabled is drawn greyed.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;

    // Layer use: picture index, or a null image.
    QImage Image(int index) const;
    QIcon Icon(int index) const;

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
};
