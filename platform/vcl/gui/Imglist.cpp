/*
 * Stores pictures scaled to one common size and draws them by index, with transparency taken from
 * an optional mask. Add turns each bitmap into a finished image once, so Draw and Icon only fetch
 * it through Image, which also does the index check for both. Changing the width or height drops
 * the stored pictures, so the size should be set before adding.
 */
#include "platform/vcl/gui/Imglist.h"

#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Images.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
    Destroying();
}

void TImageList::SetWidth(int value) {
    if (value == width_) return;
    width_ = value;
    Clear();
}

void TImageList::SetHeight(int value) {
    if (value == height_) return;
    height_ = value;
    Clear();
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
    QImage picture = image ? image->Image() : QImage();
    // A mask of another size is ignored. The conversion yields a separate image, so the caller's
    // bitmap keeps its pixels.
    if (!picture.isNull() && mask && mask->Image().size() == picture.size()) {
        const QImage& shape = mask->Image();
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                QColor c = picture.pixelColor(x, y);
                // A mask grey of 128 gives an alpha of 127.
                c.setAlpha(255 - qGray(shape.pixel(x, y)));
                picture.setPixelColor(x, y, c);
            }
    }
    // A missing or empty image still takes up an index, as a transparent picture.
    if (picture.isNull()) {
        picture = QImage(width_, height_, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    } else if (picture.width() != width_ || picture.height() != height_) {
        // The aspect ratio is not kept: 32 by 16 becomes 16 by 16 in a list of the default size.
        picture = picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    images_.push_back(picture);
    return Count() - 1;
}

void TImageList::Clear() {
    images_.clear();
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
    QImage picture = Image(index);
    if (!canvas || picture.isNull()) return;
    if (!enabled)
        picture =
            QIcon(QPixmap::fromImage(picture)).pixmap(picture.size(), QIcon::Disabled).toImage();
    // Painting bypasses the canvas's own methods, so its events are raised here; a bitmap's canvas
    // uses this one to bring its pixels up to date.
    if (canvas->OnChanging) canvas->OnChanging(canvas);
    if (QPainter* p = canvas->Painter()) {
        // Keeps the composition mode from leaking into later drawing.
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(QPoint(x, y), picture);
        p->restore();
    }
    if (canvas->OnChange) canvas->OnChange(canvas);
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return QImage();
    return images_[static_cast<std::size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
    QImage picture = Image(index);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

int TImageList::Count() const {
    return static_cast<int>(images_.size());
}
