/*
 * Keeps pictures in memory, as pixels or as recorded drawing, and moves them between streams,
 * files and canvases. A bitmap holds a 32-bit image that its canvas paints on and, for two
 * formats, a second image in the Windows row layout; a flag says which one counts, and PaintImage
 * switches back to the first. Resizing or taking a new image releases the canvas, swaps the image,
 * points the canvas at it again and then notifies. A metafile shares its recording by pointer. A
 * picture owns one graphic, either copied through NewOfSameClass and Assign or loaded by file
 * extension.
 */
#include "platform/vcl/gui/Images.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Emfwriter.h"
#include "platform/vcl/gui/Jpeg.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Metalist.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// --- What a BMP's header declares ------------------------------------------------
//
//   offset  bytes  field (little-endian)
//   0       2      "BM"
//   10      4      where the pixel data starts
//   14      4      header size: 12 (OS/2), 40 and larger (Windows)
//   OS/2:   18 width (2), 20 height (2), 22 planes (2), 24 bits a pixel (2)
//   Windows: 18 width (4), 22 height (4; negative: rows top-down),
//            26 planes (2), 28 bits a pixel (2), 30 compression (4):
//            0 none, 1 run-length 8 bits, 2 run-length 4 bits, 3 bit fields
//
// Read before the picture is decoded, so a header that promises more than
// its data can fill costs nothing (invariant 6).

constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
// As many as a JPEG may have.
constexpr std::uint64_t kMaxBitmapPixels = 100'000'000;
// A run of run-length data is two bytes for at most 255 pixels. A small
// picture is never refused for it (its runs may skip most of it).
constexpr std::uint64_t kRunPixelsPerByte = 128;
// That is 65,536 pixels, for instance 256 by 256; a run-length picture up to this size skips the
// data check.
constexpr std::uint64_t kSmallBitmap = 1 << 16;

// Starts at the highest byte and shifts downwards, so the bytes 36 04 (hex) give 0x0436, or 1078.
// The caller must have checked that at + count lies within bytes, and count may be at most 4.
std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Why the BMP cannot be decoded as its header stands; null when it can.
const char* BitmapRefusal(const std::string& bytes) {
    // The OS/2 fields end at byte 26, so this length covers the reads in that branch. The size
    // test has to come first, because the others index into bytes.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return kBitmapNotValid;
    const std::uint32_t header = Little(bytes, 14, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    if (header == 12) {
        width = Little(bytes, 18, 2);
        height = Little(bytes, 20, 2);
        bits = Little(bytes, 24, 2);
    } else if (header >= 40 && bytes.size() >= 34) {
        // The cast through int32_t turns a stored FFFFFFFF into -1. Widths and heights are kept in
        // 64 bits, so negating even the lowest 32-bit height cannot overflow.
        width = static_cast<std::int32_t>(Little(bytes, 18, 4));
        height = static_cast<std::int32_t>(Little(bytes, 22, 4));
        bits = Little(bytes, 28, 2);
        compression = Little(bytes, 30, 4);
    } else {
        return kBitmapNotValid;
    }
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return kBitmapNotValid;
    // Both factors are positive and below 2^31 here or smaller, so the product fits in 64 bits.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > kMaxBitmapPixels) return "Bitmap image too large";
    const std::uint32_t start = Little(bytes, 10, 4);
    // A start at or past the end counts as no data, instead of wrapping round to a huge unsigned
    // size.
    const std::uint64_t data = start < bytes.size() ? bytes.size() - start : 0;
    switch (compression) {
    case 0: // none
    case 3: { // bit fields
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return kBitmapNotValid;
        // Rounds the row up to whole 4-byte units: 10 pixels at 24 bits are 240 bits, (240 + 31) /
        // 32 is 8, and 8 * 4 gives 32 bytes.
        const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        if (row * static_cast<std::uint64_t>(height) > data)
            return "Bitmap image larger than its data can hold";
        return nullptr;
    }
    case 1:
    case 2:
        // For 1000 by 1000 pixels, 1,000,000 / 128 is 7812, so data shorter than 7812 bytes is
        // refused.
        if (pixels > kSmallBitmap && pixels / kRunPixelsPerByte > data)
            return "Bitmap image larger than its data can hold";
        return nullptr;
    default:
        return "Bitmap compression not supported";
    }
}

QImage::Format StoredFormat(TPixelFormat format) {
    switch (format) {
    case pf1bit:
        return QImage::Format_Mono;
    case pf24bit:
        return QImage::Format_BGR888;
    default:
        return QImage::Format_RGB32;
    }
}

// Gives a copy in the layout that ScanLine and SaveToStream need. For pf1bit the colour table
// fixes index 0 as black and 1 as white, and the threshold turns each pixel to the nearer one
// without a dither pattern.
QImage ToStored(const QImage& image, TPixelFormat format) {
    if (format == pf1bit)
        return image.convertToFormat(QImage::Format_Mono,
                                     QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                     Qt::ThresholdDither);
    return image.convertToFormat(StoredFormat(format));
}

} // namespace

// --- TGraphic ------------------------------------------------------------------

TGraphic::~TGraphic() = default;

void TGraphic::Changed() {
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TGraphic::SaveToFile(const AnsiString& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// --- TBitmap -------------------------------------------------------------------

// The canvas paints on paint (32-bit). For pf1bit and pf24bit, ScanLine hands
// out rows of stored, a copy in the Windows layout; whichever was touched last
// is the current one, and the other is brought up to date before it is used.
struct TBitmap::Pixels {
    QImage paint;
    QImage stored;
    // True while the rows handed out by ScanLine are newer than paint. PaintImage and TakeImage
    // clear it.
    bool storedCurrent = false;
};

TBitmap::TBitmap() : pixels_(std::make_unique<Pixels>()) {}

TBitmap::~TBitmap() {
    canvas_.reset(); // the canvas paints on pixels_
}

// The way to the 32-bit pixels: it first converts back whatever was written through ScanLine.
// Reading pixels_->paint directly while storedCurrent is set would miss those writes.
QImage& TBitmap::PaintImage() {
    if (pixels_->storedCurrent) {
        // The canvas has to let go of paint before the image under it is replaced.
        if (canvas_) canvas_->Release();
        pixels_->paint = pixels_->stored.convertToFormat(QImage::Format_RGB32);
        pixels_->storedCurrent = false;
    }
    return pixels_->paint;
}

bool TBitmap::Empty() const {
    return Width() == 0 || Height() == 0;
}

// Asks the current image, since stored may still have the size of an earlier picture once paint
// has taken over.
int TBitmap::Width() const {
    return pixels_->storedCurrent ? pixels_->stored.width() : pixels_->paint.width();
}

int TBitmap::Height() const {
    return pixels_->storedCurrent ? pixels_->stored.height() : pixels_->paint.height();
}

void TBitmap::Resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size keeps the canvas state and raises no OnChange.
    if (width == Width() && height == Height()) return;
    if (canvas_) canvas_->Release();
    // This is a reference to pixels_->paint itself, so the old rows must be copied before that
    // image is assigned below.
    const QImage& old = PaintImage();
    QImage resized;
    if (width > 0 && height > 0) {
        // paint is RGB32 wherever it is set, so both images have 4 bytes a pixel and rows can be
        // copied as raw bytes. Shrinking from 100 to 60 pixels wide copies 240 bytes a row.
        resized = QImage(width, height, QImage::Format_RGB32);
        if (resized.isNull()) throw EOutOfResources("Not enough memory for a bitmap of that size");
        resized.setDotsPerMeterX(3780); // 96 dpi
        resized.setDotsPerMeterY(3780);
        resized.fill(Qt::white);
        // Growing keeps the old pixels in the top-left corner, as the VCL does.
        for (int y = 0; y < std::min(height, old.height()); ++y)
            std::memcpy(resized.scanLine(y), old.constScanLine(y),
                        static_cast<std::size_t>(std::min(width, old.width())) * 4);
    }
    pixels_->paint = resized;
    FreshCanvas();
    Changed();
}

void TBitmap::FreshCanvas() {
    // A new image is a new device context: no clip, identity transform.
    if (canvas_) canvas_->SetDevice(&pixels_->paint, 96);
}

void TBitmap::SetWidth(int width) {
    Resize(width, Height());
}
void TBitmap::SetHeight(int height) {
    Resize(Width(), height);
}
void TBitmap::SetSize(int width, int height) {
    Resize(width, height);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // Asking for pf8bit, for example, gives pfDevice, and the comparison below then uses that
    // value.
    if (format != pf1bit && format != pf24bit && format != pf32bit) format = pfDevice;
    if (format == format_) return;
    // Must run before format_ changes: rows in stored have the old format's layout. It also clears
    // storedCurrent, so the next ScanLine builds rows in the new format.
    QImage& image = PaintImage();
    if (format == pf1bit && !image.isNull()) {
        // Fewer colours: the pixels become black and white now.
        if (canvas_) canvas_->Release();
        image = ToStored(image, pf1bit).convertToFormat(QImage::Format_RGB32);
    }
    format_ = format;
    Changed();
}

// Created on first use and owned by the bitmap, so the pointer must not be deleted or outlive it.
// The device is the paint member, whose address stays the same when its contents are replaced.
TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>();
        canvas_->SetDevice(&pixels_->paint, 96);
        // Drawing after ScanLine must see the rows written through it.
        canvas_->OnChanging = [this](TObject*) { PaintImage(); };
    }
    return canvas_.get();
}

// For pf1bit and pf24bit the first call converts the whole image, and later calls reuse it until
// PaintImage runs. Rows must be fetched again after drawing, as writes through an old pointer no
// longer reach the current pixels. Writing rows raises no OnChange.
void* TBitmap::ScanLine(int row) {
    if (row < 0 || row >= Height()) throw ERangeError("Scan line index out of range");
    if (format_ == pf1bit || format_ == pf24bit) {
        if (!pixels_->storedCurrent) {
            if (canvas_) canvas_->Release();
            pixels_->stored = ToStored(pixels_->paint, format_);
            pixels_->storedCurrent = true;
        }
        return pixels_->stored.scanLine(row);
    }
    if (canvas_) canvas_->Release();
    return PaintImage().scanLine(row);
}

// The reference is to the live paint image, so it shows later changes. Keep a QImage copy to hold
// on to the present pixels.
const QImage& TBitmap::Image() {
    if (canvas_) canvas_->Release();
    return PaintImage();
}

void TBitmap::SetImage(const QImage& image) {
    TakeImage(image);
}

void TBitmap::TakeImage(QImage image) {
    if (canvas_) canvas_->Release();
    // Whatever ScanLine wrote belongs to the old picture and is dropped, not converted back.
    pixels_->storedCurrent = false;
    if (!image.isNull()) {
        if (image.format() != QImage::Format_RGB32)
            image = std::move(image).convertToFormat(QImage::Format_RGB32);
        // Set while the image has no other holder: no copy is made for it.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
    }
    pixels_->paint = std::move(image);
    FreshCanvas();
    Changed();
}

void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        SetImage(QImage());
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        if (bitmap == this) return;
        // Set before SetImage, so that an OnChange handler already sees the new format with the
        // new pixels.
        format_ = bitmap->format_;
        SetImage(bitmap->Image());
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::LoadFromStream(TStream* stream) {
    // Emptying first means that a refusal or failed decode below leaves no old picture behind. A
    // successful load therefore raises OnChange twice, once empty and once with the image.
    SetImage(QImage());
    if (!stream) return;
    std::string bytes = ReadToEnd(stream);
    if (const char* refusal = BitmapRefusal(bytes)) throw EInvalidGraphic(refusal);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "BMP"))
        throw EInvalidGraphic(kBitmapNotValid);
    // Frees the encoded bytes before TakeImage, which may need memory for a converted image.
    bytes = std::string();
    // The depth must be read before TakeImage turns the image into 32 bits. A decoded depth of 8
    // gives pfDevice.
    format_ = image.depth() == 1    ? pf1bit
              : image.depth() == 24 ? pf24bit
              : image.depth() == 32 ? pf32bit
                                    : pfDevice;
    TakeImage(std::move(image));
}

void TBitmap::SaveToStream(TStream* stream) {
    if (!stream) return;
    // The file is built in memory first, so a failed encoding throws before anything reaches the
    // stream. Formats other than pf1bit and pf24bit are written from a 32-bit image.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ToStored(Image(), format_).save(&buffer, "BMP"))
        throw EInvalidGraphic("Bitmap image cannot be saved");
    stream->WriteBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

std::unique_ptr<TGraphic> TBitmap::NewOfSameClass() const {
    return std::make_unique<TBitmap>();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (canvas == canvas_.get()) {
        // Drawing a bitmap on its own canvas: from a copy.
        QImage copy = Image().copy();
        canvas->DrawImage(r, copy, TRect(0, 0, Width(), Height()));
        return;
    }
    canvas->DrawImage(r, Image(), TRect(0, 0, Width(), Height()));
}

// --- TMetafile -----------------------------------------------------------------

TMetafile::TMetafile() = default;

TMetafile::~TMetafile() = default;

// A recording that was started but has no records yet counts as empty too.
bool TMetafile::Empty() const {
    return !list_ || list_->records.empty();
}

void TMetafile::Assign(TPersistent* source) {
    if (auto* metafile = dynamic_cast<TMetafile*>(source)) {
        width_ = metafile->width_;
        height_ = metafile->height_;
        mmWidth_ = metafile->mmWidth_;
        mmHeight_ = metafile->mmHeight_;
        enhanced_ = metafile->enhanced_;
        creator_ = metafile->creator_;
        description_ = metafile->description_;
        // Both metafiles now point at one recording. A later Record on either replaces only its
        // own pointer.
        list_ = metafile->list_;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// Raises no OnChange, since the list may still be filling; Recorded does that at the end.
void TMetafile::Record(std::shared_ptr<TMetaList> list, const AnsiString& creator,
                       const AnsiString& description) {
    list_ = std::move(list);
    creator_ = creator;
    description_ = description;
}

void TMetafile::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || Empty()) return;
    // The records go straight to the painter, so the canvas events are raised by hand. Without
    // this one, a target bitmap would not bring its ScanLine rows into paint before being drawn
    // on.
    if (canvas->OnChanging) canvas->OnChanging(canvas);
    if (QPainter* p = canvas->Painter())
        PlayMetaList(*list_, width_, height_, p,
                     QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    if (canvas->OnChange) canvas->OnChange(canvas);
}

void TMetafile::LoadFromStream(TStream*) {
    // Only the recording goes; the sizes and texts stay as they were.
    list_.reset();
    Changed();
}

void TMetafile::SaveToStream(TStream* stream) {
    EmfPicture picture{list_.get(), width_, height_, mmWidth_, mmHeight_, creator_, description_};
    const std::string bytes = WriteEmf(picture);
    stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

std::unique_ptr<TGraphic> TMetafile::NewOfSameClass() const {
    return std::make_unique<TMetafile>();
}

// --- TPicture ------------------------------------------------------------------

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// The caller keeps its graphic. The copy is complete before the held one is replaced, so if Assign
// throws, the picture is unchanged.
void TPicture::SetGraphic(TGraphic* graphic) {
    if (graphic == graphic_.get()) return;
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        copy = graphic->NewOfSameClass();
        copy->Assign(graphic);
    }
    graphic_ = std::move(copy);
    Changed();
}

// The pointer stays owned by the picture and is good only until another graphic replaces this one.
TBitmap* TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(graphic_.get())) {
        graphic_ = std::make_unique<TBitmap>();
        Changed();
    }
    return static_cast<TBitmap*>(graphic_.get());
}

int TPicture::Width() const {
    return graphic_ ? graphic_->Width() : 0;
}

int TPicture::Height() const {
    return graphic_ ? graphic_->Height() : 0;
}

void TPicture::LoadFromFile(const AnsiString& fileName) {
    // Lower case lets ".BMP" match ".bmp".
    AnsiString ext = ExtractFileExt(fileName).LowerCase();
    std::unique_ptr<TGraphic> graphic;
    if (ext == ".bmp")
        graphic = std::make_unique<TBitmap>();
    else if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif")
        graphic = std::make_unique<TJPEGImage>();
    else if (ext == ".wmf" || ext == ".emf")
        graphic = std::make_unique<TMetafile>();
    else
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    // Loads into a local graphic, so a failure leaves the picture held before in place.
    graphic->LoadFromFile(fileName);
    graphic_ = std::move(graphic);
    Changed();
}

// The held graphic decides the format, not the extension of fileName. With none held, no file is
// created.
void TPicture::SaveToFile(const AnsiString& fileName) {
    if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
        // A source picture that holds nothing passes null and so empties this one.
        SetGraphic(picture->graphic_.get());
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}
