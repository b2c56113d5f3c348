// Images: TGraphic and its bitmap and metafile forms, and TPicture, the
// holder that picks the form from a file's extension.
//
// Invariants:
//   1. A TBitmap's pixels are one image: drawing on its Canvas and writing
//      through ScanLine change the same pixels. ScanLine rows are laid out as
//      Windows lays out bitmap rows of the pixel format (pf1bit: 1 bit a
//      pixel, most significant first, 0 black; pf24bit: B G R; pf32bit and
//      pfDevice: B G R x), each row padded to 4 bytes.
//   2. Bitmaps read and write the BMP format; the canvas of a bitmap is a
//      screen canvas (96 dpi).
//   3. A TMetafile read from a file is empty and draws nothing (metafiles
//      from files are not readable here); its MMWidth and MMHeight keep the
//      size callers give it. A metafile drawn on by a TMetafileCanvas
//      (Metafile.h) holds what was drawn, replays it scaled, and saves it as
//      an EMF file (Emfwriter.h).
//   4. Loading bad data throws EInvalidGraphic and leaves the graphic empty.
//   5. A bitmap whose size or image changes (SetSize, Assign, loading) gives
//      its canvas a fresh state: no clip, identity transform, GM_COMPATIBLE.
//      Pen, brush and font stay.
//   6. A BMP is refused (EInvalidGraphic) before anything is decoded or
//      allocated for it when its header declares more pixels than its data
//      can hold (its rows at its depth; for run-length data, two bytes for
//      at most 255 pixels), more than 100 million pixels, or a compression
//      the reader does not know. A bitmap loaded holds one image: its
//      resolution is set on that image, never on a copy of it.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/gui/Canvas.h"

#include <memory>

class QImage;
class TStream;
struct TMetaList;

class TGraphic : public TPersistent {
public:
    ~TGraphic() override;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);

    TNotifyEvent OnChange;

    // Layer use: a new, empty graphic of the same class (TPicture copies
    // graphics through it).
    virtual std::unique_ptr<TGraphic> NewOfSameClass() const = 0;

protected:
    friend class TCanvas;
    // Draws the graphic stretched over r.
    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    void Changed();
};

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return format_; }
    // pf1bit, pf24bit, pf32bit and pfDevice; other formats are kept as pfDevice.
    void SetPixelFormat(TPixelFormat format);

    TCanvas* Canvas();
    // Row y (0 = top) in the layout of invariant 1; ERangeError outside the rows.
    void* ScanLine(int row);

    void Assign(TPersistent* source) override;
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    std::unique_ptr<TGraphic> NewOfSameClass() const override;

    // Layer use: the pixels as a 32-bit image.
    const QImage& Image();
    void SetImage(const QImage& image);

protected:
    void Draw(TCanvas* canvas, const TRect& r) override;

private:
    QImage& PaintImage();
    // Takes image as the pixels, at 96 dpi; an image held only here is not
    // copied for it (invariant 6).
    void TakeImage(QImage image);
    void Resize(int width, int height);
    void FreshCanvas();

    struct Pixels;
    std::unique_ptr<Pixels> pixels_;
    TPixelFormat format_ = pfDevice;
    std::unique_ptr<TCanvas> canvas_;
};

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;
    // Nothing recorded.
    bool Empty() const override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int width) override { width_ = width; }
    void SetHeight(int height) override { height_ = height; }
    // Hundredths of a millimetre.
    int MMWidth() const { return mmWidth_; }
    int MMHeight() const { return mmHeight_; }
    void SetMMWidth(int value) { mmWidth_ = value; }
    void SetMMHeight(int value) { mmHeight_ = value; }
    // Saved as an enhanced metafile (EMF); the only form written here.
    bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool value) { enhanced_ = value; }
    const AnsiString& CreatedBy() const { return creator_; }
    const AnsiString& Description() const { return description_; }

    // Shares the other's recording and takes its sizes and texts.
    void Assign(TPersistent* source) override;
    // Reads nothing: see invariant 3.
    void LoadFromStream(TStream* stream) override;
    // The EMF bytes (Emfwriter.h).
    void SaveToStream(TStream* stream) override;
    std::unique_ptr<TGraphic> NewOfSameClass() const override;

    // Layer use: the recording (null before any), the start of a new one and
    // its end (TMetafileCanvas).
    const TMetaList* Records() const { return list_.get(); }
    void Record(std::shared_ptr<TMetaList> list, const AnsiString& creator,
                const AnsiString& description);
    void Recorded() { Changed(); }

protected:
    // Replays the recording scaled into r.
    void Draw(TCanvas* canvas, const TRect& r) override;

private:
    int width_ = 0, height_ = 0, mmWidth_ = 0, mmHeight_ = 0;
    bool enhanced_ = true;
    AnsiString creator_, description_;
    std::shared_ptr<TMetaList> list_;
};

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;

    // The graphic held, or null.
    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of graphic (null empties the picture).
    void SetGraphic(TGraphic* graphic);
    // The graphic as a bitmap; an empty bitmap replaces any other graphic.
    TBitmap* Bitmap();
    int Width() const;
    int Height() const;

    // By extension: .bmp, .jpg/.jpeg/.jpe/.jfif, .wmf/.emf; EInvalidGraphic
    // for any other.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);
    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> graphic_;
};
