/*
 * Turns a text into Code 39 symbols and paints them as filled rectangles with the readable
 * characters underneath. Code39Text checks and rewrites a text before a drawer gets it; GetEncoded
 * makes the byte string whose length is the symbol count, and Measure shares out the rectangle
 * among that many symbols. RoomFault and Draw both go through Measure, so the verdict on the room
 * and the bars drawn rest on the same numbers. Measure changes the canvas's font, which is why
 * both callers save the canvas first.
 */
#include "utilities/gui/Clsbarcode.h"

#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <cstdint>
#include <string>
#include <string_view>

using quilbase::clsString;

// The loop is bounded by the count and not by the array, whose closing zero byte must not match:
// '\0' answers -1.
int Code39Value(char c) {
    for (int v = 0; v < kCode39SymbolCount; ++v)
        if (kCode39Symbols[v] == c) return v;
    return -1;
}

clsString clsBarCodeEAN39::GetEncoded() {
    clsString encoded;
    encoded += static_cast<char>(kCode39StartStop);
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        // Only the plain letters a to z are folded, so an accented letter finds no value and is
        // dropped.
        const int v = Code39Value(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        // The added 1 makes the byte a direct index into patterns: "aB" becomes 0xFF, 11, 12,
        // 0xFF. Data bytes run from 1 to 43 and so cannot be taken for the start/stop byte.
        if (v >= 0) encoded += static_cast<char>(v + 1);
    }
    encoded += static_cast<char>(kCode39StartStop);
    return encoded;
}

clsString Code39Text(const clsString& text, clsString& fault, clsString* capitals) {
    fault.Clear();
    if (capitals) capitals->Clear();
    bool small = false;
    std::string written;
    const std::string_view t = text.View();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The bounds come first because the neighbours are read on both sides; a mark at either end of
    // the text is never between digits.
    const auto between = [&](std::size_t i) {
        return i > 0 && i + 1 < t.size() && digit(t[i - 1]) && digit(t[i + 1]);
    };
    // The run of digits, points and commas a character stands in, and
    // whether it has a decimal comma: then its points group thousands
    // ("1.234,56" is 1234.56, never "1.234.56").
    const auto decimalComma = [&](std::size_t i) {
        // Walks back to the start of the run, so a point finds the comma whether it stands before
        // or after it.
        std::size_t from = i;
        while (from > 0 && (digit(t[from - 1]) || t[from - 1] == '.' || t[from - 1] == ','))
            --from;
        for (std::size_t k = from; k < t.size() && (digit(t[k]) || t[k] == '.' || t[k] == ',');
             ++k)
            if (t[k] == ',' && between(k)) return true;
        return false;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            small = true;
        }
        // Both tests look at the untouched text t, not at what has been written, so a comma
        // already turned into a point still marks its number. The point must be tested before the
        // comma below becomes one.
        if (c == '.' && between(i) && decimalComma(i)) continue;
        if (c == ',' && between(i)) c = '.';
        // Tested after the rewriting, while the message quotes the character as it was typed. An
        // asterisk is refused too, as kCode39Symbols does not hold it.
        if (Code39Value(c) < 0) {
            fault = "il codice a barre non pu\xF2 scrivere \"" + clsString(std::string(1, t[i]).c_str()) +
                    "\" di \"" + text +
                    "\": Code 39 ha solo cifre, lettere maiuscole, spazio e - . $ / + %";
            return clsString();
        }
        written += c;
    }
    if (small && capitals)
        *capitals = "il codice a barre scrive \"" + text + "\" come \"" +
                    clsString(written.c_str()) + "\": Code 39 non ha lettere minuscole";
    return clsString(written.c_str());
}

// Sets the caption size first and the character size last, since Draw prints the characters with
// the font left here. A size of 0 or less keeps the font as it stands.
clsBarCodeEAN39::Room clsBarCodeEAN39::Measure(TCanvas* canvas, const TRect& rect, bool pixelUnits,
                                               int verticalMargin, int horizontalMargin,
                                               int characterFontSize, int captionFontSize,
                                               int symbols) {
    Room r;
    int kx = 1, ky = 1;
    if (!pixelUnits) {
        // Whole pixels per millimetre: at 96 dpi MulDiv(96, 100, 2540) is 3.78, rounded to 4.
        kx = MulDiv(GetDeviceCaps(canvas->Handle(), LOGPIXELSX), 100, 2540);
        ky = MulDiv(GetDeviceCaps(canvas->Handle(), LOGPIXELSY), 100, 2540);
    }
    r.x0 = kx * (horizontalMargin + rect.Left);
    r.y0 = ky * (verticalMargin + rect.Top);
    r.width = kx * (rect.Width() - 2 * horizontalMargin);
    r.height = ky * (rect.Height() - 2 * verticalMargin);
    // Both widths truncated: rounded up, a symbol of 151 tenths could grow
    // past width / n and the code spill out of its rectangle. The quiet
    // zones count in tenths too.
    const int quiet = kCode39QuietModules * 10 * 2;
    // For 4 symbols in 400 pixels: 4 * 151 + 200 is 804 tenths, and 4000 / 804 gives 4. The
    // product is taken in 64 bits so that a wide device cannot overflow it.
    r.narrow = static_cast<int>(static_cast<std::int64_t>(r.width) * 10 / (symbols * 151 + quiet));
    TFont* font = canvas->Font();
    if (captionFontSize > 0) font->SetSize(captionFontSize);
    r.captionHeight = canvas->TextHeight("X");
    if (characterFontSize > 0) font->SetSize(characterFontSize);
    const int characterHeight = canvas->TextHeight("X");
    // Can come out zero or negative in a low rectangle; the callers test it.
    r.barHeight = r.height - characterHeight - r.captionHeight;
    return r;
}

clsString clsBarCodeEAN39::RoomFault(TCanvas* canvas, const TRect& rect, bool pixelUnits,
                                     int verticalMargin, int horizontalMargin,
                                     int characterFontSize, int captionFontSize) {
    if (!canvas) return clsString();
    clsPushCanvas saved(canvas);
    const Room r = Measure(canvas, rect, pixelUnits, verticalMargin, horizontalMargin,
                           characterFontSize, captionFontSize, GetEncoded().Length());
    if (r.narrow <= 0)
        return "la cella del codice a barre \"" + text +
               "\" \xE8 troppo stretta per le sue barre: allargala o accorcia il testo";
    if (r.barHeight <= 0)
        return "la cella del codice a barre \"" + text +
               "\" \xE8 troppo bassa per le barre sopra le cifre: alzala";
    return clsString();
}

void clsBarCodeEAN39::Draw(TCanvas* canvas, const TRect& rect, bool pixelUnits, int verticalMargin,
                           int horizontalMargin, int characterFontSize, int captionFontSize) {
    if (!canvas) return;
    clsPushCanvas saved(canvas);
    const clsString e = GetEncoded();
    const int n = e.Length();
    const Room room = Measure(canvas, rect, pixelUnits, verticalMargin, horizontalMargin,
                              characterFontSize, captionFontSize, n);
    const int narrow = room.narrow;
    const auto wide = static_cast<int>(static_cast<std::int64_t>(narrow) * 27 / 10);
    // Leaves before anything is painted; saved still puts the font back.
    if (narrow <= 0) return;
    TFont* font = canvas->Font();
    const int x0 = room.x0;
    const int y0 = room.y0;
    const int width = room.width;
    const int height = room.height;
    const int captionHeight = room.captionHeight;
    const int barHeight = room.barHeight;

    canvas->Brush()->SetStyle(bsSolid);
    // The quiet zones and the spaces are light whatever lies under the code.
    const int bars = n * (7 * narrow + 3 * wide);
    const int margin = kCode39QuietModules * narrow;
    canvas->Brush()->SetColor(kCode39SpaceColour);
    if (barHeight > 0) canvas->FillRect(TRect(x0, y0, x0 + bars + 2 * margin, y0 + barHeight));
    int x = x0 + margin;
    for (int s = 0; s < n; ++s) {
        const auto symbol = static_cast<unsigned char>(e[s]);
        const bool data = symbol != kCode39StartStop;
        // The start/stop byte would index far past the table, so it is mapped to entry 0.
        const int pattern = patterns[data ? symbol : 0];
        int middle = x;
        for (int i = 0; i < 10; ++i) {
            // Element 9 is the narrow gap between characters.
            const int w = (i < 9 && (pattern >> i) & 1) ? wide : narrow;
            // Element 4 is the middle one of the nine; the readable character starts at its left
            // edge.
            if (i == 4) middle = x;
            canvas->Brush()->SetColor(i % 2 == 0 ? kCode39BarColour : kCode39SpaceColour);
            if (barHeight > 0) canvas->FillRect(TRect(x, y0, x + w, y0 + barHeight));
            x += w;
        }
        if (data) {
            canvas->Brush()->SetColor(clWhite);
            canvas->TextOut(middle, y0 + barHeight, AnsiString(kCode39Symbols[symbol - 1]));
        }
    }

    if (caption.IsEmpty()) return;
    // Measure left the font at the character size, while captionHeight was taken at the caption
    // size, so the size is set again before printing.
    if (captionFontSize > 0) font->SetSize(captionFontSize);
    const AnsiString captionText = ToAnsi(caption);
    canvas->Brush()->SetColor(clWhite);
    canvas->TextOut(x0, y0 + height - captionHeight, FirstToken(captionText, '\n'));
    const AnsiString last = LastToken(captionText, '\n');
    canvas->TextOut(x0 + width - canvas->TextWidth(last), y0 + height - captionHeight, last);
}
