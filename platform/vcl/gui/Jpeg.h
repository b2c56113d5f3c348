// Jpeg: TJPEGImage, a JPEG picture decoded and encoded with libjpeg.
//
// Invariants:
//   1. The image keeps the bytes it was loaded from and saves them unchanged;
//      a picture assigned from a bitmap is encoded at CompressionQuality when
//      it is saved.
//   2. Damaged data never ends the process: data libjpeg cannot read throws
//      EJPEG (an EInvalidGraphic) and leaves the image empty; data that stops
//      early keeps what was decoded (libjpeg fills the rest).
//   3. Pictures beyond 100 million pixels, and pictures of more pixels than
//      4096 for each byte of their data (no JPEG's data describes more: a
//      header and a few bytes that promise a large picture), are refused
//      before anything is allocated for them.
#pragma once

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Images.h"

#include <string>

class EJPEG : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // A JPEG's size comes from its data: setting it throws EInvalidGraphic.
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // 1..100; 90 unless set.
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality);
    bool Grayscale() const { return grayscale_; }
    // Saved as one grey channel from now on.
    void SetGrayscale(bool grayscale);

    void Assign(TPersistent* source) override;
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    std::unique_ptr<TGraphic> NewOfSameClass() const override;

    // Layer use: the decoded picture.
    const QImage& Image() const;

protected:
    void AssignTo(TPersistent* dest) override;
    void Draw(TCanvas* canvas, const TRect& r) override;

private:
    struct Picture;
    std::unique_ptr<Picture> picture_;
    std::string data_; // the encoded bytes; empty until loaded or saved
    int quality_ = 90;
    bool grayscale_ = false;
};
