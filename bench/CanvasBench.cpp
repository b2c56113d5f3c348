// TCanvas against QPainter doing the same drawing on the same image: text
// with a clear and with a solid brush, text measuring and rectangle filling.
// Each benchmark times both sides in the same iteration, in rounds of calls
// that each open and close one painter on the image (a canvas opens its own
// on the first call; the QPainter side gets the font and pen at the start),
// and reports the time of one call for each (canvas_ns, qt_ns) and their
// ratio (canvas / QPainter; the layer aims at 1.2 at most). One call of the
// canvas on a white image must leave its mark first (ink, or a width).
#include "bench/Application.h"
#include "bench/Ink.h"
#include "bench/Timing.h"
#include "platform/vcl/gui/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 256;
const char* const kText = "Ripartizione della spesa idrica";

// An image with a canvas on it and the same font set up for both sides.
struct Bench {
    Bench() : image(800, 600, QImage::Format_RGB32) {
        benchsupport::NeedApplication();
        image.fill(Qt::white);
        canvas.SetDevice(&image, 96);
        canvas.Font()->SetName("Arial");
        canvas.Font()->SetSize(10);
        canvas.Font()->SetColor(clBlack);
        font = canvas.Font()->ToQFont();
    }
    QImage image;
    TCanvas canvas;
    QFont font;
};

template <class CanvasWork, class QtWork, class Done>
void TimePair(benchmark::State& state, Bench& b, CanvasWork&& canvasWork, QtWork&& qtWork,
              Done&& done) {
    canvasWork(0);
    b.canvas.Release();
    if (!benchsupport::Succeeded(state, done(), "the canvas did nothing")) return;
    double canvasNs = 0;
    double qtNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            canvasWork(r);
        b.canvas.Release();
        const auto t1 = Clock::now();
        {
            QPainter painter(&b.image);
            painter.setFont(b.font);
            painter.setPen(Qt::black);
            for (int r = 0; r < kRounds; ++r)
                qtWork(painter, r);
        }
        const auto t2 = Clock::now();
        canvasNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        qtNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()) * kRounds,
                                  "canvas_ns", canvasNs, "qt_ns", qtNs);
}

void TextOutClear(benchmark::State& state) {
    Bench b;
    b.canvas.Brush()->SetStyle(bsClear);
    const QString text = QString::fromLatin1(kText);
    const int ascent = QFontMetrics(b.font).ascent();
    TimePair(
        state, b, [&](int r) { b.canvas.TextOut(10, (r % 40) * 15, kText); },
        [&](QPainter& p, int r) { p.drawText(QPointF(10, (r % 40) * 15 + ascent), text); },
        [&] { return benchsupport::Inked(b.image); });
}
BENCHMARK(TextOutClear);

void TextOutSolid(benchmark::State& state) {
    Bench b;
    b.canvas.Brush()->SetColor(clYellow);
    const QString text = QString::fromLatin1(kText);
    const QFontMetrics metrics(b.font);
    TimePair(
        state, b, [&](int r) { b.canvas.TextOut(10, (r % 40) * 15, kText); },
        [&](QPainter& p, int r) {
            const int y = (r % 40) * 15;
            p.fillRect(QRect(10, y, metrics.horizontalAdvance(text), metrics.height()), Qt::yellow);
            p.drawText(QPointF(10, y + metrics.ascent()), text);
        },
        [&] { return benchsupport::Inked(b.image); });
}
BENCHMARK(TextOutSolid);

void TextWidth(benchmark::State& state) {
    Bench b;
    const QString text = QString::fromLatin1(kText);
    const QFontMetrics metrics(b.font);
    TimePair(
        state, b, [&](int) { benchmark::DoNotOptimize(b.canvas.TextWidth(kText)); },
        [&](QPainter&, int) { benchmark::DoNotOptimize(metrics.horizontalAdvance(text)); },
        [&] { return b.canvas.TextWidth(kText) > 0; });
}
BENCHMARK(TextWidth);

void FillRect(benchmark::State& state) {
    Bench b;
    b.canvas.Brush()->SetColor(clSilver);
    const QColor silver = ToQColor(clSilver);
    TimePair(
        state, b, [&](int r) { b.canvas.FillRect(Bounds(r % 700, (r % 50) * 10, 60, 18)); },
        [&](QPainter& p, int r) { p.fillRect(QRect(r % 700, (r % 50) * 10, 60, 18), silver); },
        [&] { return benchsupport::Inked(b.image); });
}
BENCHMARK(FillRect);

} // namespace
