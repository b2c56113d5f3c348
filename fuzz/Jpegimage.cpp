// A JPEG picture as the program loads it (TJPEGImage, libjpeg): damaged data
// raises the picture's error and leaves it empty; a picture that loads keeps
// its bytes and saves them unchanged, draws, turns into a bitmap of its size,
// and a bitmap of it encodes again into a JPEG that loads at that size. The
// Qt application (offscreen) is made once for the process: the canvas needs
// it.
//
//   option bits  meaning
//   0            encoded again as one grey channel
//   1-7          the quality of that encoding (1..100)
#include "fuzz/Fuzzing.h"
#include "fuzz/Offscreen.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Jpeg.h"

#include <string>

namespace {

// Pictures beyond this are only loaded: drawing and encoding them again
// would spend the input's time on pixels, not on reading.
constexpr long long kWorkedPixels = 1 << 20;

std::string Bytes(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.Size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::MakeOffscreenApplication();
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const std::string_view bytes = input.Rest();
    TJPEGImage jpeg;
    if (!fuzzing::LoadPicture(jpeg, bytes, "a JPEG that did not load is not empty")) return 0;
    TMemoryStream kept;
    jpeg.SaveToStream(&kept);
    if (Bytes(kept) != bytes) fuzzing::Fail("a loaded JPEG does not save its own bytes");
    if (static_cast<long long>(jpeg.Width()) * jpeg.Height() > kWorkedPixels) return 0;

    TBitmap canvas;
    canvas.SetSize(64, 48);
    canvas.Canvas()->StretchDraw(TRect(0, 0, 64, 48), &jpeg);
    TBitmap bitmap;
    bitmap.Assign(&jpeg);
    if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height())
        fuzzing::Fail("the bitmap of a JPEG has another size");

    TJPEGImage again;
    again.SetGrayscale((options & 1) != 0);
    again.SetCompressionQuality(1 + (options >> 1) % 100);
    again.Assign(&bitmap);
    TMemoryStream encoded;
    again.SaveToStream(&encoded);
    encoded.Seek(0, soBeginning);
    TJPEGImage reread;
    reread.LoadFromStream(&encoded);
    if (reread.Width() != jpeg.Width() || reread.Height() != jpeg.Height())
        fuzzing::Fail("a JPEG encoded again loads at another size");
    return 0;
}
