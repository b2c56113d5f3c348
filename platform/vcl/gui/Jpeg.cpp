#include "platform/vcl/gui/Jpeg.h"

#include "platform/vcl/core/Streams.h"

#include <QImage>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

struct TJPEGImage::Picture {
    QImage image;
};

namespace {

constexpr std::uint64_t kMaxPixels = 100'000'000;
// No JPEG's data describes more pixels a byte than this, even of one flat
// colour; a picture that promises more (a header and a few bytes) would
// cost its memory and its decoding for nothing the data holds. A small
// picture is never refused for it.
constexpr std::uint64_t kPixelsPerByte = 4096;
constexpr std::uint64_t kSmallPicture = 1 << 16;

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that started the work. Nothing with a destructor
// lives in the frames it jumps over.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void Silent(j_common_ptr) {}

// Decodes into out (32-bit, B G R x in memory); false with message on failure.
bool Decode(const unsigned char* data, unsigned long size, QImage* out, char* message) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = Silent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const std::uint64_t pixels = static_cast<std::uint64_t>(info.image_width) * info.image_height;
    if (pixels > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image too large");
        return false;
    }
    if (pixels > kSmallPicture && pixels / kPixelsPerByte > size) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image larger than its data can describe");
        return false;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    *out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                  QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "Out of memory for the JPEG image");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // The decoder goes on over data it cannot read (a file cut short, bytes
    // that are not the picture's), filling in grey, and only warns: a
    // picture it read in part is no picture of what the file holds.
    const long warnings = err.pub.num_warnings;
    if (warnings > 0) {
        (*err.pub.format_message)(reinterpret_cast<j_common_ptr>(&info), message);
        jpeg_destroy_decompress(&info);
        *out = QImage();
        return false;
    }
    jpeg_destroy_decompress(&info);
    return true;
}

// Encodes image (32-bit) into a malloc'ed buffer the caller frees.
bool Encode(const QImage* image, int quality, bool grayscale, unsigned char** bytes,
            unsigned long* size, char* message) {
    jpeg_compress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = Silent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, bytes, size);
    info.image_width = static_cast<JDIMENSION>(image->width());
    info.image_height = static_cast<JDIMENSION>(image->height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (grayscale) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(image->constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

TJPEGImage::TJPEGImage() : picture_(std::make_unique<Picture>()) {}

TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::Empty() const {
    return picture_->image.isNull();
}
int TJPEGImage::Width() const {
    return picture_->image.width();
}
int TJPEGImage::Height() const {
    return picture_->image.height();
}

void TJPEGImage::SetWidth(int) {
    throw EInvalidGraphic("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(int) {
    throw EInvalidGraphic("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetCompressionQuality(int quality) {
    quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void TJPEGImage::SetGrayscale(bool grayscale) {
    if (grayscale == grayscale_) return;
    grayscale_ = grayscale;
    data_.clear(); // the saved form changes
}

const QImage& TJPEGImage::Image() const {
    return picture_->image;
}

void TJPEGImage::Assign(TPersistent* source) {
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        if (jpeg == this) return;
        picture_->image = jpeg->picture_->image;
        data_ = jpeg->data_;
        quality_ = jpeg->quality_;
        grayscale_ = jpeg->grayscale_;
        Changed();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        picture_->image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
        data_.clear();
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TJPEGImage::AssignTo(TPersistent* dest) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetImage(picture_->image);
        return;
    }
    TGraphic::AssignTo(dest);
}

void TJPEGImage::LoadFromStream(TStream* stream) {
    picture_->image = QImage();
    data_.clear();
    if (!stream) return;
    std::string bytes = ReadToEnd(stream);
    if (bytes.empty()) throw EJPEG("JPEG error: empty data");
    QImage decoded;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<unsigned long>(bytes.size()), &decoded, message))
        throw EJPEG(AnsiString("JPEG error: ") + message);
    picture_->image = decoded;
    data_ = std::move(bytes);
    Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) {
    if (!stream) return;
    if (data_.empty()) {
        if (Empty()) throw EJPEG("JPEG error: no image to save");
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        char message[JMSG_LENGTH_MAX] = {};
        bool ok = Encode(&picture_->image, quality_, grayscale_, &bytes, &size, message);
        if (ok) data_.assign(reinterpret_cast<char*>(bytes), size);
        std::free(bytes);
        if (!ok) throw EJPEG(AnsiString("JPEG error: ") + message);
    }
    stream->WriteBuffer(data_.data(), static_cast<int>(data_.size()));
}

std::unique_ptr<TGraphic> TJPEGImage::NewOfSameClass() const {
    return std::make_unique<TJPEGImage>();
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& r) {
    canvas->DrawImage(r, picture_->image, TRect(0, 0, Width(), Height()));
}
