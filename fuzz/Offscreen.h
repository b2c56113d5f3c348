// Offscreen: what the harnesses of windows, canvases and pictures share: the
// Qt application on the offscreen platform, made once for the process, and a
// picture loaded from the input as the program loads a file.
#pragma once

#include "fuzz/Fuzzing.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Images.h"

#include <cstdlib>
#include <string_view>

namespace fuzzing {

// Makes the application on the first call; it lives as long as the process.
inline void MakeOffscreenApplication() {
    static const bool made = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new TApplication();
        return true;
    }();
    (void)made;
}

// The bytes loaded into the picture: true when it holds a picture. A load
// that raises the graphic's error must leave the picture empty (failure
// names the finding otherwise).
inline bool LoadPicture(TGraphic& picture, std::string_view bytes, std::string_view failure) {
    TMemoryStream in;
    in.Write(bytes.data(), static_cast<int>(bytes.size()));
    in.Seek(0, soBeginning);
    try {
        picture.LoadFromStream(&in);
    } catch (const EInvalidGraphic&) {
        if (!picture.Empty()) Fail(failure);
        return false;
    }
    return !picture.Empty();
}

} // namespace fuzzing
