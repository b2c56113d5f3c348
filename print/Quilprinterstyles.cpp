// The style table of TQuilPrinter: styles kept by name in insertion order;
// an index is a position, so removing a style moves the ones after it.

#include "QuilBase/Clsxml.h"
#include "print/Quilprinter.h"
#include "utilities/gui/Utilitiesgrafiche.h"

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// Single lines on the four sides.
constexpr int kFourLines = 1364;

} // namespace

// Puts the style in the table, by position alone when it has no name and under its name otherwise.
// The pointer is released only after the table answers an index; on a negative one the unique_ptr
// still owns the style and deletes it.
int TQuilPrinter::StoreStyle(std::unique_ptr<TQuilStyle> style) {
    const clsString name = style->Name;
    const int at = name.IsEmpty() ? FStyles.Add(style.get()) : FStyles.Set(name, style.get());
    if (at >= 0) style.release();
    return at;
}

int TQuilPrinter::CreateStyle(const clsString& name, const clsString& fontName, int fontSize,
                              int frame, TFontStyles fontStyles, TColor fontColour, int penWidthDmm,
                              TColor penColour, TColor brushColour, TBrushStyle brushStyle,
                              int extraFrame) {
    auto style = std::make_unique<TQuilStyle>(clsString());
    // The styles asked for are joined with those FrameFontStyle derives from the frame flags, so
    // the font can carry more than fontStyles names.
    const TFontStyles styles = fontStyles + FrameFontStyle(frame);
    style->Name = name;
    style->SetFont(fontName, fontSize, styles, fontColour);
    style->Frame = frame;
    style->ExtraFrame = extraFrame;
    style->PenWidthDmm = penWidthDmm;
    // The pen itself is one unit wide; the width in tenths of a millimetre stays in PenWidthDmm.
    style->SetPen(1, penColour, pmCopy, psSolid);
    style->SetBrush(brushColour, brushStyle);
    return StoreStyle(std::move(style));
}

int TQuilPrinter::CreateStyle(const clsString& name, int frame, int extraFrame) {
    return CreateStyle(name, "Verdana", 10, frame, TFontStyles(), clBlack, 1, clBlack, clWhite,
                       bsSolid, extraFrame);
}

// LoadConfiguration assigns nothing when it refuses an element, so the name is still empty then:
// the one test below turns away both a refused element and one without a name.
int TQuilPrinter::CreateStyle(clsXML* element) {
    if (!element) return -1;
    auto style = std::make_unique<TQuilStyle>(clsString());
    style->LoadConfiguration(element);
    if (style->Name.IsEmpty()) return -1;
    return StoreStyle(std::move(style));
}

// A style already stored under the name is answered as it stands; the other arguments count only
// when it has to be made.
int TQuilPrinter::NeedStyle(const clsString& name, const clsString& fontName, int fontSize,
                            int frame, TFontStyles fontStyles, TColor fontColour, int penWidthDmm,
                            TColor penColour, TColor brushColour, TBrushStyle brushStyle,
                            int extraFrame) {
    const int at = GetStyle(name);
    if (at >= 0) return at;
    return CreateStyle(name, fontName, fontSize, frame, fontStyles, fontColour, penWidthDmm,
                       penColour, brushColour, brushStyle, extraFrame);
}

int TQuilPrinter::NeedStyle(const clsString& name, int frame) {
    const int at = GetStyle(name);
    return at >= 0 ? at : CreateStyle(name, frame, 0);
}

// The array must end with a null pointer, which stops the loop.
void TQuilPrinter::NeedStyles(const char** names) {
    if (!names) return;
    for (; *names; ++names)
        NeedStyle(*names, kFourLines);
}

// The new style starts with the defaults of CreateStyle, Verdana 10 and no frame, and keeps them
// when the model is unknown or has no font, pen or brush of its own to copy.
int TQuilPrinter::NeedStyleSimilarTo(const clsString& name, const clsString& model) {
    const int existing = GetStyle(name);
    if (existing >= 0) return existing;
    const int at = CreateStyle(name, 0, 0);
    TQuilStyle* made = GetStyleP(at);
    const TQuilStyle* pattern = GetStyleP(model);
    if (made && pattern) {
        made->Assign(*pattern);
        // Assign copies the model's name too. Without this line the style would sit in the table
        // under one name and carry another.
        made->Name = name;
    }
    return at;
}

int TQuilPrinter::GetStyle(const char* name) const {
    if (!name) return -1;
    return GetStyle(clsString(name));
}

int TQuilPrinter::GetStyle(const clsString& name) const {
    return FStyles.Find(name);
}

TQuilStyle* TQuilPrinter::GetStyleP(int index) const {
    return FStyles.GetValue(index);
}

TQuilStyle* TQuilPrinter::GetStyleP(const clsString& name) const {
    return FStyles.Get(name);
}

// An index kept from NeedStyle or CreateStyle has to be asked for again after this: with style 1
// removed, the one at 2 answers to 1.
void TQuilPrinter::RemoveStyle(const clsString& name) {
    FStyles.Delete(name, {.pack = true});
}

void TQuilPrinter::ClearStyles() {
    FStyles.Clear(true);
}
