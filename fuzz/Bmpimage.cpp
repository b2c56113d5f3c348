// A BMP picture as the program loads it (TBitmap): damaged data raises the
// graphic's error and leaves the bitmap empty; a bitmap that loads saves as a
// BMP that loads again at its size, its rows read through ScanLine, it draws
// onto another bitmap's canvas and it encodes as a JPEG (or, beyond what a
// JPEG holds, raises the picture's error). The Qt application
// (offscreen) is made once for the process: the canvas needs it.
//
//   option bits  meaning
//   0-1          the pixel format it is saved in: as loaded, 1, 24 or 32
//                bits a pixel
#include "fuzz/Fuzzing.h"
#include "fuzz/Offscreen.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Jpeg.h"

#include <string>

namespace {

// Pictures beyond this are only loaded and saved: drawing and encoding them
// would spend the input's time on pixels, not on reading.
constexpr long long kWorkedPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::MakeOffscreenApplication();
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    TBitmap bitmap;
    if (!fuzzing::LoadPicture(bitmap, input.Rest(), "a BMP that did not load is not empty"))
        return 0;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (static_cast<long long>(width) * height > kWorkedPixels) return 0;

    const TPixelFormat formats[] = {bitmap.PixelFormat(), pf1bit, pf24bit, pf32bit};
    bitmap.SetPixelFormat(formats[options & 3]);
    for (int row = 0; row < height; ++row)
        if (!bitmap.ScanLine(row)) fuzzing::Fail("a row of a loaded bitmap has no pixels");
    TMemoryStream saved;
    bitmap.SaveToStream(&saved);
    saved.Seek(0, soBeginning);
    TBitmap again;
    again.LoadFromStream(&saved);
    if (again.Width() != width || again.Height() != height)
        fuzzing::Fail("a bitmap saved loads again at another size");

    TBitmap canvas;
    canvas.SetSize(64, 48);
    canvas.Canvas()->StretchDraw(TRect(0, 0, 64, 48), &bitmap);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    TMemoryStream encoded;
    try {
        jpeg.SaveToStream(&encoded);
    } catch (const EInvalidGraphic&) {
        // A side beyond what JPEG holds (65500 pixels): the picture's error,
        // as the caller catches it.
    }
    return 0;
}
