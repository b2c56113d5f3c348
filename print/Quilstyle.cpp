/*
 * Holds the values of a print style and carries them to and from XML. Reading goes through
 * ReadStyle into a temporary style, which LoadConfiguration assigns to the real one only when no
 * length was refused; writing finds or adds the element by name and fills its children. Both
 * directions share the table of font words and the colour conversions, so a change to one side has
 * to be matched on the other. Font, pen and brush are made on demand by the setters and by Assign,
 * and a null one means that the style does not define it.
 */
#include "print/Quilstyle.h"

#include "QuilBase/Clsxml.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <cstdint>
#include <cstdlib>

using quilbase::clsString;
using quilbase::clsXML;
using quilbase::Decimal;

namespace {

// The largest font a style is read with, in points: a letter as high as the
// largest sheet.
constexpr int kMaxFontPoints = kMaxPageDmm * 72 / 254;

// A colour some stored styles carry for grey; it is read and written as grey.
constexpr TColor kLegacyGrey = 0x2632256;

// Ties a font style to its word in the XML. Reader, writer and StylesOfByte all walk the same
// table, and its order is the order in which the words are written.
struct FontWord {
    TFontStyle style;
    const char* word;
};
constexpr FontWord kFontWords[] = {{fsBold, "BOLD"},
                                   {fsItalic, "ITALIC"},
                                   {fsUnderline, "UNDERLINED"},
                                   {fsStrikeOut, "STRIKEOUT"}};

unsigned char StyleByte(TFontStyles styles) {
    return static_cast<unsigned char>(styles.Bits() & 0xFF);
}

// Bit n stands for the font style with ordinal n, so bold and underline together are 1 + 4 = 5.
// Bits without an entry in the table are dropped.
TFontStyles StylesOfByte(unsigned char bits) {
    TFontStyles styles;
    for (const FontWord& w : kFontWords)
        if (bits & (1u << w.style)) styles.Include(w.style);
    return styles;
}

// The missing value stands in for an absent or empty child only; a text without digits reads as 0.
int ChildNumber(const clsXML* element, const char* name, int missing) {
    const clsString text = element->ChildText(name);
    return text.IsEmpty() ? missing : quilbase::Atol32(text.c_str());
}

// The element named Style whose Name is name, below styles (itself first,
// then depth first); a new child of styles when there is none.
clsXML* StyleElement(clsXML* styles, const clsString& name) {
    quilbase::clsXMLCollection found;
    styles->FindAll("Style", found);
    for (int i = 0; i < found.Count(); ++i)
        if (clsXML* e = found.Get(i); e && e->Attribute("Name").Compare(name, false) == 0) return e;
    // The name goes on the new element at once, so the next export of the same style finds it
    // instead of adding a second one.
    clsXML* made = styles->AddElement("Style");
    if (made) made->SetAttribute("Name", name);
    return made;
}

// The range is checked before the cast, so a number from the XML never becomes a value outside the
// enumeration: a pen mode of 99 gives pmCopy.
template <typename E> E EnumOrDefault(int value, E last, E fallback) {
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<E>(value) : fallback;
}

// The element's values into style; the reason when a length, the pen width
// or the font size is beyond what a sheet can hold (then style is partly read).
clsString ReadStyle(clsXML& element, TQuilStyle& style) {
    clsString why;
    // Reads a number and notes in why the first one that is too large. Reading goes on after that,
    // and the caller drops the style when why is not empty.
    const auto length = [&why, &style](const clsXML* node, const char* name, int missing,
                                       int most) {
        const int value = ChildNumber(node, name, missing);
        // The sign does not matter: 50001 and -50001 are both refused, while the -1 of a missing
        // fixed width passes. The value is widened first because the absolute value of the
        // smallest int does not fit an int.
        if (why.IsEmpty() && std::abs(std::int64_t(value)) > most)
            why = clsString("stile \xAB") + style.Name + "\xBB: " + name + " " + Decimal(value) +
                  " oltre il massimo di " + Decimal(most);
        return value;
    };
    style.PenWidthDmm = length(&element, "PenWidthDmm", 0, kMaxPageDmm);
    style.DoubleBorderSizeDmm = length(&element, "DoubleBorderSizeDmm", 0, kMaxPageDmm);
    style.ShadowSizeDmm = length(&element, "ShadowSizeDmm", 0, kMaxPageDmm);
    style.ShadowColor = StyleColorValue(element.ChildText("ShadowColor"));
    if (style.ShadowColor == kLegacyGrey) style.ShadowColor = clGray;
    style.Frame = ChildNumber(&element, "Frame", 0);
    style.ExtraFrame = ChildNumber(&element, "ExtraFrame", 0);
    style.FixedWidthDmm = length(&element, "FixedWidthDmm", -1, kMaxPageDmm);
    style.xMarginDmm = length(&element, "xMarginDmm", 0, kMaxPageDmm);
    style.yMarginDmm = length(&element, "yMarginDmm", 0, kMaxPageDmm);
    if (const clsXML* node = element.Child("Font")) {
        // The limit works out at 50000 * 72 / 254 = 14173 points.
        const int size = length(node, "Size", 0, kMaxFontPoints);
        const clsString words = node->ChildText("Style");
        TFontStyles styles;
        // Each word is searched for in the whole text, so neither their order nor the separator
        // between them matters.
        for (const FontWord& w : kFontWords)
            if (words.Contains(w.word, false)) styles.Include(w.style);
        // After a refusal the font is not made at all, so an excessive size never reaches a TFont.
        if (why.IsEmpty())
            style.SetFont(node->ChildText("Name"), size, styles,
                          StyleColorValue(node->ChildText("Color")));
    }
    if (const clsXML* node = element.Child("Pen"))
        style.SetPen(length(node, "Width", 0, kMaxPageDmm),
                     StyleColorValue(node->ChildText("Color")),
                     EnumOrDefault(ChildNumber(node, "Mode", 0), pmNotXor, pmCopy),
                     EnumOrDefault(ChildNumber(node, "Style", 0), psInsideFrame, psSolid));
    if (const clsXML* node = element.Child("Brush"))
        style.SetBrush(StyleColorValue(node->ChildText("Color")),
                       EnumOrDefault(ChildNumber(node, "Type", 0), bsDiagCross, bsSolid));
    return why;
}

} // namespace

// clRed, 0xFF, becomes "#000000FF". A system colour such as clWindow, 0xFF000005, is negative as a
// TColor and becomes "#FFFFFFFFFF000005".
clsString StyleColorText(TColor colour) {
    clsString text;
    if (colour < 0)
        text.SetUInt64(static_cast<std::uint64_t>(static_cast<std::int64_t>(colour)), false, 16,
                       16);
    else
        text.SetUInt64(static_cast<std::uint64_t>(colour), false, 16, 8);
    return clsString("#") + text;
}

// Only the low 32 bits are kept, which turns the 16 digits of a negative colour back into the same
// value. An empty text or a lone "#" gives 0, which is black.
TColor StyleColorValue(const clsString& text) {
    if (text.Length() <= 1) return 0;
    return static_cast<TColor>(
        static_cast<std::uint32_t>(quilbase::SubString(text, 1).HexToUInt64()));
}

TQuilStyle::TQuilStyle(const clsString& name) : Name(name) {}

TQuilStyle::~TQuilStyle() = default;

// Users of Font() get null until this has run once; a font made here has the defaults of TFont
// until a setter or Assign fills it.
TFont* TQuilStyle::NeedFont() {
    if (!font_) font_ = std::make_unique<TFont>();
    return font_.get();
}

TPen* TQuilStyle::NeedPen() {
    if (!pen_) pen_ = std::make_unique<TPen>();
    return pen_.get();
}

TBrush* TQuilStyle::NeedBrush() {
    if (!brush_) brush_ = std::make_unique<TBrush>();
    return brush_.get();
}

// Where the other style has no font, pen or brush, this one keeps its own; NeedStyleSimilarTo and
// LoadConfiguration both get that behaviour from here.
void TQuilStyle::Assign(const TQuilStyle& other) {
    if (&other == this) return;
    Name = other.Name;
    PenWidthDmm = other.PenWidthDmm;
    DoubleBorderSizeDmm = other.DoubleBorderSizeDmm;
    ShadowSizeDmm = other.ShadowSizeDmm;
    ShadowColor = other.ShadowColor;
    Frame = other.Frame;
    ExtraFrame = other.ExtraFrame;
    FixedWidthDmm = other.FixedWidthDmm;
    xMarginDmm = other.xMarginDmm;
    yMarginDmm = other.yMarginDmm;
    if (other.font_) {
        TFont* font = NeedFont();
        font->Assign(other.font_.get());
        // The style set travels as its byte as well.
        unsigned char bits = StyleByte(font->Style());
        MoveChar(bits, StyleByte(other.font_->Style()));
        font->SetStyle(StylesOfByte(bits));
    }
    if (other.pen_) NeedPen()->Assign(other.pen_.get());
    if (other.brush_) NeedBrush()->Assign(other.brush_.get());
}

// The resets come after Assign, which never takes away a part. The pointers Font(), Pen() and
// Brush() gave out earlier are dead once their part is reset.
void TQuilStyle::AssignAll(const TQuilStyle& other) {
    if (&other == this) return;
    Assign(other);
    if (!other.font_) font_.reset();
    if (!other.pen_) pen_.reset();
    if (!other.brush_) brush_.reset();
}

// The font returned still belongs to the style.
TFont* TQuilStyle::SetFont(const clsString& name, int size, TFontStyles styles, TColor colour) {
    TFont* font = NeedFont();
    font->SetName(ToAnsi(name));
    font->SetSize(size);
    font->SetStyle(styles);
    font->SetColor(colour);
    return font;
}

// Copies the values, so the caller keeps its font. With null the style's own font is only made if
// missing and returned unchanged.
TFont* TQuilStyle::SetFont(TFont* font) {
    TFont* own = NeedFont();
    if (font) own->Assign(font);
    return own;
}

TPen* TQuilStyle::SetPen(int width, TColor colour, TPenMode mode, TPenStyle style) {
    TPen* pen = NeedPen();
    pen->SetWidth(width);
    pen->SetColor(colour);
    pen->SetMode(mode);
    pen->SetStyle(style);
    return pen;
}

TBrush* TQuilStyle::SetBrush(TColor colour, TBrushStyle style) {
    TBrush* brush = NeedBrush();
    brush->SetColor(colour);
    brush->SetStyle(style);
    return brush;
}

bool TQuilStyle::ExportConfiguration(clsXML* styles) const {
    if (!styles) return false;
    if (Name.IsEmpty()) return true;
    // An element of the same name is reused and its values overwritten, so exporting twice does
    // not add a second one.
    clsXML* element = StyleElement(styles, Name);
    if (!element) return true;
    element->SetChildText("PenWidthDmm", Decimal(PenWidthDmm));
    element->SetChildText("DoubleBorderSizeDmm", Decimal(DoubleBorderSizeDmm));
    element->SetChildText("ShadowSizeDmm", Decimal(ShadowSizeDmm));
    element->SetChildText("ShadowColor",
                          StyleColorText(ShadowColor == kLegacyGrey ? clGray : ShadowColor));
    element->SetChildText("Frame", Decimal(Frame));
    element->SetChildText("ExtraFrame", Decimal(ExtraFrame));
    element->SetChildText("FixedWidthDmm", Decimal(FixedWidthDmm));
    element->SetChildText("xMarginDmm", Decimal(xMarginDmm));
    element->SetChildText("yMarginDmm", Decimal(yMarginDmm));
    if (font_) {
        clsXML* node = element->Child("Font", true);
        node->SetChildText("Color", StyleColorText(font_->Color()));
        node->SetChildText("Name", ToCls(font_->Name()));
        node->SetChildText("Size", Decimal(font_->Size()));
        clsString words;
        // Bold and italic give "BOLD|ITALIC"; a font with no style gives an empty text, which
        // reads back as none.
        for (const FontWord& w : kFontWords)
            if (font_->Style().Contains(w.style)) words.AppendWithSeparator(w.word, "|", false);
        node->SetChildText("Style", words);
    }
    if (pen_) {
        clsXML* node = element->Child("Pen", true);
        node->SetChildText("Color", StyleColorText(pen_->Color()));
        // Mode and style are stored as ordinals, here and for the brush, so reordering these
        // enumerations would change the meaning of files already written.
        node->SetChildText("Mode", Decimal(pen_->Mode()));
        node->SetChildText("Style", Decimal(pen_->Style()));
        node->SetChildText("Width", Decimal(pen_->Width()));
    }
    if (brush_) {
        clsXML* node = element->Child("Brush", true);
        node->SetChildText("Color", StyleColorText(brush_->Color()));
        node->SetChildText("Type", Decimal(brush_->Style()));
    }
    return true;
}

// An element without a Font, Pen or Brush leaves the style's present one in place, while a missing
// number overwrites the old value with its default. The name is replaced by that of the element.
bool TQuilStyle::LoadConfiguration(clsXML* element, clsString* refusal) {
    if (!element) return false;
    // The name is set before the reading because the text of a refusal quotes it.
    TQuilStyle read(element->Attribute("Name"));
    if (const clsString why = ReadStyle(*element, read); !why.IsEmpty()) {
        if (refusal) *refusal = why;
        return false;
    }
    Assign(read);
    return true;
}
