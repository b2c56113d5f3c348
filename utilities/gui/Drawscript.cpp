/*
 * Runs a list of drawing commands against a canvas, line by line, until a page mark or the end of
 * the list. DrawScript wraps each line in a Fields reader, which moves forward with every read, so
 * the order of the reads is the line format. The longer commands are methods of ScriptState, which
 * carries the text style and the box corner from one line to the next; the font and pen settings
 * live in the canvas itself. An F or N line therefore acts on the lines that follow it.
 */
#include "utilities/gui/Drawscript.h"

#include "QuilBase/Baseutils.h"
#include "platform/vcl/gui/Images.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// Reads the comma-separated fields after the command letter.
class Fields {
public:
    // Keeps a view, not a copy: the line must outlive the reader.
    explicit Fields(std::string_view line) : rest_(line) {}
    // The next field; empty past the end.
    std::string_view Next() {
        // Without a comma find answers npos, which substr takes as the whole rest. "10,,B" gives
        // "10", an empty field, then "B".
        const auto comma = rest_.find(',');
        std::string_view field = rest_.substr(0, comma);
        rest_ = comma == std::string_view::npos ? std::string_view() : rest_.substr(comma + 1);
        return field;
    }
    // The field is copied into a clsString because the view has no closing zero for c_str to rely
    // on.
    int NextInt() { return quilbase::Atol32(clsString(Next()).c_str()); }
    // The rest of the line, commas included.
    std::string_view Rest() {
        std::string_view all = rest_;
        rest_ = {};
        return all;
    }

private:
    std::string_view rest_;
};

char Upper(char c) {
    return static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(c)));
}

// wanted must be a capital, as only the letters searched are folded.
bool HasLetter(std::string_view letters, char wanted) {
    for (char c : letters)
        if (Upper(c) == wanted) return true;
    return false;
}

bool EndsWith(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (Upper(tail[i]) != Upper(ending[i])) return false;
    return true;
}

// Tenths of a millimetre as hundredths, held within an int.
int Hundredths(int dmm) {
    // Multiplied in 64 bits first: 300000000 tenths would pass the int range and is held at
    // INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{dmm} * 10, INT_MIN, INT_MAX));
}

struct ScriptState {
    TCanvas* canvas;
    TGraphic* jpegGraphic;
    int style = kScriptInitialStyle;
    int corner = 0;

    int Px(int dmm) const { return DmmToPixels(canvas, dmm, 0); }

    // The name is read last and whole, so it may hold commas; an empty one keeps the canvas's
    // present face.
    void Font(Fields& f) {
        const std::string_view sizeField = f.Next();
        int size = sizeField.empty() ? 10 : quilbase::Atol32(clsString(sizeField).c_str());
        // A size that reads as no number keeps the default rather than a font of no height.
        if (size <= 0) size = 10;
        const TColor colour = f.NextInt();
        const std::string_view letters = f.Next();
        const int alignment = f.NextInt();
        const std::string_view name = f.Rest();

        TFont* font = canvas->Font();
        font->SetSize(size);
        font->SetColor(colour);
        TFontStyles fs;
        if (HasLetter(letters, 'B')) fs.Include(fsBold);
        if (HasLetter(letters, 'U')) fs.Include(fsUnderline);
        if (HasLetter(letters, 'I')) fs.Include(fsItalic);
        if (HasLetter(letters, 'S')) fs.Include(fsStrikeOut);
        font->SetStyle(fs);
        if (!name.empty()) font->SetName(AnsiString(name));

        // Built anew, so nothing of an earlier F line survives. W and C count by their absence:
        // without W words are not split at syllables, and without C the text stays on a single
        // line. An alignment other than 0, 1 or 2 sets no alignment flag.
        style = 1;
        if (alignment == 0) style |= kTsLeft;
        if (alignment == 1) style |= kTsRight;
        if (alignment == 2) style |= kTsCentre;
        if (!HasLetter(letters, 'W')) style |= kTsNoSyllables;
        if (!HasLetter(letters, 'C')) style |= kTsSingleLine;
        if (HasLetter(letters, 'O')) style |= kTsFirstLine;
    }

    void Pen(Fields& f) {
        const TColor colour = f.NextInt();
        // The width is in hundredths but Px takes tenths, hence the division: 50 at 254 dpi gives
        // 50 pixels, then 5. The division truncates, so a thin pen can reach 0.
        const int width = Px(f.NextInt()) / 10;
        const std::string_view letter = f.Next();
        // Kept in tenths and turned into pixels only when a B line draws.
        corner = f.NextInt();
        TPenStyle ps = psSolid;
        switch (letter.empty() ? 0 : Upper(letter[0])) {
        case 'H':
            ps = psDash;
            break;
        case 'D':
            ps = psDot;
            break;
        case 'X':
            ps = psDashDot;
            break;
        case 'W':
            ps = psDashDotDot;
            break;
        case 'C':
            ps = psClear;
            break;
        case 'F':
            ps = psInsideFrame;
            break;
        default:
            break;
        }
        TPen* pen = canvas->Pen();
        pen->SetColor(colour);
        pen->SetWidth(width);
        pen->SetStyle(ps);
    }

    // One read per statement fixes their order; as arguments of a single call they could be
    // evaluated in any order.
    TRect Box(Fields& f) const {
        const int x = Px(f.NextInt());
        const int y = Px(f.NextInt());
        const int w = Px(f.NextInt());
        const int h = Px(f.NextInt());
        return Bounds(x, y, w, h);
    }

    // Uses the style of the latest F line; TextBox lets the box grow downwards when the text needs
    // more height.
    void Text(Fields& f) {
        const TRect r = Box(f);
        clsString text(f.Rest());
        if (text.IsEmpty()) return;
        // TextDraw reads the line break and TAB marks itself.
        TextBox({.canvas = canvas, .text = text, .rect = r, .style = style, .background = clNone});
    }

    void Picture(Fields& f) {
        // Kept in tenths as well as pixels, because a metafile is told its size in hundredths of a
        // millimetre.
        const int x = f.NextInt(), y = f.NextInt(), w = f.NextInt(), h = f.NextInt();
        const TRect r = Bounds(Px(x), Px(y), Px(w), Px(h));
        const std::string_view file = f.Rest();
        if (file.empty()) return;
        const AnsiString name(file);
        if (EndsWith(file, ".jpg") || EndsWith(file, ".jpeg")) {
            if (!jpegGraphic) return;
            // The caller's object is loaded anew for each JPEG and keeps the last one after the
            // call.
            jpegGraphic->LoadFromFile(name);
            canvas->StretchDraw(r, jpegGraphic);
        } else if (EndsWith(file, ".wmf") || EndsWith(file, ".emf")) {
            TMetafile metafile;
            metafile.SetMMWidth(Hundredths(w));
            metafile.SetMMHeight(Hundredths(h));
            metafile.LoadFromFile(name);
            canvas->StretchDraw(r, &metafile);
        } else {
            TPicture picture;
            picture.LoadFromFile(name);
            canvas->StretchDraw(r, picture.Graphic());
        }
    }
};

} // namespace

int DrawScript(TCanvas* canvas, const clsCStrings& lines, int first, TGraphic* jpegGraphic) {
    if (!canvas || first < 0) return -1;
    ScriptState state{canvas, jpegGraphic};
    int i = first;
    bool page = false;
    while (i < lines.Count() && !page) {
        // Needs a name of its own: the reader and all its fields are views into this string.
        const clsString line = lines.ValueAt(i);
        Fields f(line.View());
        const std::string_view letter = f.Next();
        // A first field that is empty or longer than one character is no command, so "Font,10" is
        // passed over.
        if (letter.size() == 1) {
            switch (Upper(letter[0])) {
            case 'F':
                state.Font(f);
                break;
            case 'N':
                state.Pen(f);
                break;
            case 'T':
                state.Text(f);
                break;
            case 'L': {
                const int x1 = state.Px(f.NextInt()), y1 = state.Px(f.NextInt());
                const int x2 = state.Px(f.NextInt()), y2 = state.Px(f.NextInt());
                DrawLine(canvas, x1, y1, x2, y2);
                break;
            }
            case 'B': {
                const int x1 = state.Px(f.NextInt()), y1 = state.Px(f.NextInt());
                const int x2 = state.Px(f.NextInt()), y2 = state.Px(f.NextInt());
                const int c = state.Px(state.corner);
                canvas->RoundRect(x1, y1, x2, y2, c, c);
                break;
            }
            case 'I':
                state.Picture(f);
                break;
            case 'P':
                // A flag, since break would leave only the switch; the index below still moves
                // past the P line.
                page = true;
                break;
            default:
                break;
            }
        }
        ++i;
    }
    // A P at index 4 of 8 lines answers 5; at index 7 it answers -1, as no page follows.
    return page && i < lines.Count() ? i : -1;
}
