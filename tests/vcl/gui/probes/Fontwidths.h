// Fontwidths: one table of texts measured through a canvas, shared by the
// font tests and the probe program they run under other font settings, so
// both sides measure exactly the same things.
#pragma once

#include "platform/vcl/gui/Canvas.h"

#include <QImage>
#include <string>

namespace vcltest {

// One line per row: face, height, style, the text's width and the cell height.
inline std::string MeasureFontTable() {
    struct Row {
        const char* face;
        int height;
        bool bold;
        const char* text; // Windows-1252
    } rows[] = {
        {"Tahoma", -11, false, "Ripartizione della spesa idrica condominiale"},
        {"Tahoma", -11, true, "Totale \x80 1.234,56 - consumo m\xB3"},
        {"MS Sans Serif", -11, false, "Lettura precedente / attuale"},
        {"Arial", -13, false, "Ripartizione della spesa idrica condominiale"},
        {"Arial", -16, true, "Quota fissa S\xEC / No"},
        {"Times New Roman", -16, false, "Condominio \"Il Glicine\", via Roma 12"},
        {"Courier New", -13, false, "0123456789 ABCDEFGHIJ"},
        {"Verdana", -12, false, "Ripartizione della spesa idrica condominiale"},
        {"Arial", 17, false, "Unit\xE0 immobiliari"},
    };
    QImage image(16, 16, QImage::Format_RGB32);
    TCanvas canvas;
    canvas.SetDevice(&image, 96);
    std::string out;
    for (const Row& r : rows) {
        canvas.Font()->SetName(r.face);
        canvas.Font()->SetHeight(r.height);
        canvas.Font()->SetStyle(r.bold ? TFontStyles{fsBold} : TFontStyles());
        out += std::string(r.face) + " " + std::to_string(r.height) + (r.bold ? " bold " : " ") +
               std::to_string(canvas.TextWidth(r.text)) + " x " +
               std::to_string(canvas.TextHeight(r.text)) + "\n";
    }
    canvas.SetDevice(nullptr, 96);
    return out;
}

} // namespace vcltest
