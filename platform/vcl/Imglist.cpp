/*
 * Holds pictures of one common size and hands them out by index as QImage or QIcon. Add fits each
 * picture to width_ and height_, which is why changing either one empties the list.
 */
#include "platform/vcl/Imglist.h"

#include "platform/vcl/Images.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
    Destroying();
}

void TImageList::SetWidth(int value) {
    // Setting the same size again keeps the pictures.
    if (value == width_) return;
    width_ = value;
    Clear();
}

void TImageList::SetHeight(int value) {
    if (value == height_) return;
    height_ = value;
    Clear();
}

int TImageList::Add(TBitmap* image, TBitmap*) {
    QImage picture = image ? image->Image() : QImage();
    // A missing or empty bitmap still takes a place, as a transparent picture, so the indexes of
    // later pictures do not shift.
    if (picture.isNull()) {
        picture = QImage(width_, height_, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    } else if (picture.width() != width_ || picture.height() != height_) {
        picture = picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    images_.push_back(picture);
    return Count() - 1;
}

void TImageList::Clear() {
    images_.clear();
}

QImage TImageList::Image(int index) const {
    // A bad index, such as -1 for no picture, gives a null image, which Icon turns into an empty
    // icon.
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
