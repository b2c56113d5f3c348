// The page engine against QPainter doing the same drawing on the same image:
// a page of 60 text lines drawn through DrawPage and TextDraw beside QPainter
// writing the same lines at the same places, and a full-page JPEG background
// at 600 dpi beside QPainter drawing the scaled picture. Both sides are timed
// in the same iteration; the counters give one page on each side (engine_ns,
// qt_ns), pages per second of the engine and the ratio (engine / QPainter).
#include "bench/Application.h"
#include "bench/Ink.h"
#include "bench/Sheet.h"
#include "bench/Timing.h"
#include "platform/vcl/gui/Jpeg.h"
#include "print/Quilprinter.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 60;
const char* const kText = "Interno 12 - Rossi Mario - consumo 134 mc - quota 245,60";

// Prints into the canvas it is given, as a printer would: the size comes from
// the canvas, and the engine's own picture is left alone.
class TBenchPrinter : public TQuilPrinter {
public:
    TBenchPrinter() : TQuilPrinter(nullptr) {
        FPrinting = true;
        benchsupport::A4WithMargins(*this, 100);
    }
    // The rectangle of line i on the current canvas.
    TRect Line(int i) const {
        const int h = FContentRect.Height() / kLines;
        return TRect(FContentRect.Left, FContentRect.Top + i * h, FContentRect.Right,
                     FContentRect.Top + (i + 1) * h);
    }
    bool lines = true;

protected:
    bool DrawCustomPage(TCanvas* canvas, int) override {
        if (!lines) return true;
        const quilbase::clsString text(kText);
        for (int i = 0; i < kLines; ++i)
            TextDraw({.canvas = canvas,
                      .text = text,
                      .rect = Line(i),
                      .style = kTsLeft,
                      .indent = 0,
                      .topOffset = 0,
                      .marginX = 2,
                      .marginY = 2,
                      .background = clNone});
        return true;
    }
};

// Times one page of the engine, then the same page through QPainter, in
// every iteration, and reports both. The engine's page must first leave ink
// on a white image.
template <class QtPage>
void TimePages(benchmark::State& state, TBenchPrinter& printer, TCanvas& canvas, QImage& image,
               QtPage&& qtPage) {
    image.fill(Qt::white);
    const bool drawn = printer.DrawPage(&canvas, 0, 0, 0);
    canvas.Release();
    if (!benchsupport::Succeeded(state, drawn && benchsupport::Inked(image),
                                 "the engine drew nothing on the page"))
        return;
    double engineNs = 0, qtNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        printer.DrawPage(&canvas, 0, 0, 0);
        canvas.Release();
        const auto t1 = Clock::now();
        {
            QPainter p(&image);
            p.fillRect(image.rect(), Qt::white);
            qtPage(p);
        }
        const auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        qtNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "engine_ns",
                                  engineNs, "qt_ns", qtNs);
    const double perPage = engineNs / static_cast<double>(state.iterations());
    state.counters["pages_per_s"] = perPage > 0 ? 1e9 / perPage : 0;
}

void DrawPageOf60Lines(benchmark::State& state) {
    benchsupport::NeedApplication();
    QImage image(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetDevice(&image, 96);
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetSize(9);
    canvas.Font()->SetColor(clBlack);
    TBenchPrinter printer;
    printer.DrawPage(&canvas, 0, 0, 0); // lays out once
    canvas.Release();
    std::vector<QRect> places;
    for (int i = 0; i < kLines; ++i) {
        const TRect r = printer.Line(i);
        places.emplace_back(r.Left + 2, r.Top + 2, r.Width() - 4, r.Height() - 4);
    }
    const QFont font = canvas.Font()->ToQFont();
    const QString text = QString::fromLatin1(kText);
    TimePages(state, printer, canvas, image, [&](QPainter& p) {
        p.setFont(font);
        p.setPen(Qt::black);
        for (const QRect& r : places)
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    });
}
BENCHMARK(DrawPageOf60Lines)->Unit(benchmark::kMillisecond);

void JpegBackgroundAt600Dpi(benchmark::State& state) {
    benchsupport::NeedApplication();
    // An A5 sheet at 600 dpi; the picture is scanned at 150 dpi.
    QImage image(3496, 4961, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetDevice(&image, 600);
    TBitmap scan;
    scan.SetSize(874, 1240);
    for (int y = 0; y < 1240; y += 8)
        for (int x = 0; x < 874; x += 8) {
            scan.Canvas()->Brush()->SetColor(RGB(x % 256, y % 256, (x + y) % 256));
            scan.Canvas()->FillRect(TRect(x, y, x + 8, y + 8));
        }
    TJPEGImage jpeg;
    jpeg.Assign(&scan);
    const std::string path = benchsupport::ScratchFolder() + "/sfondo.jpg";
    jpeg.SaveToFile(path.c_str());

    TBenchPrinter printer;
    printer.SetPageWidthDmm(1480);
    printer.SetPageHeightDmm(2100);
    printer.lines = false;
    TImage back(nullptr);
    back.Picture()->SetGraphic(printer.GetBackground(path.c_str()));
    printer.SetBackImage(&back);
    printer.SetBackImageOnly(true);
    const QImage picture = static_cast<TJPEGImage*>(back.Picture()->Graphic())->Image();
    TimePages(state, printer, canvas, image, [&](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(image.rect(), picture);
    });
}
BENCHMARK(JpegBackgroundAt600Dpi)->Unit(benchmark::kMillisecond);

} // namespace
