// Quilstyle: TQuilStyle, a named print style (font, pen, brush, frame flags,
// shadow, double border, margins and fixed width, lengths in tenths of a
// millimetre), and its XML element.
//
// Invariants:
//   1. Font, pen and brush are owned and made on first use (SetFont, SetPen,
//      SetBrush, Assign, the reader); until then they are null and the
//      writer leaves their elements out.
//   2. Tab stops stay with the style: Assign does not copy them and the XML
//      does not hold them.
//   3. Colours are written "#" + upper-case hex, at least 8 digits; a
//      negative (system) colour is written as the 16 digits of its 64-bit
//      sign extension. The reader skips the first character and reads the
//      rest as hex. The shadow colour 0x2632256 is written and read as
//      0x808080.
//   4. The reader never raises: a missing or empty number reads 0 (the fixed
//      width -1); a pen mode, pen style or brush style outside its
//      enumeration reads as copy, solid and solid.
//   5. The reader refuses an element whose lengths, pen width or font size
//      exceed kMaxPageDmm: the style is then left as it was. It reads
//      into a style of its own first, so it changes all or nothing.
//
// The element (children in this order; Font, Pen, Brush only when present):
//
//   <Style Name="...">
//     <PenWidthDmm/> <DoubleBorderSizeDmm/> <ShadowSizeDmm/> <ShadowColor/>
//     <Frame/> <ExtraFrame/> <FixedWidthDmm/> <xMarginDmm/> <yMarginDmm/>
//     <Font> <Color/> <Name/> <Size/> <Style>BOLD|ITALIC|UNDERLINED|STRIKEOUT</Style> </Font>
//     <Pen> <Color/> <Mode/> <Style/> <Width/> </Pen>
//     <Brush> <Color/> <Type/> </Brush>
//   </Style>
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "platform/vcl/gui/Graphics.h"

#include <memory>

namespace quilbase {
class clsXML;
}

// The longest side of a sheet the print engine lays out, in dmm: 5 m. No
// length a page, a style or a template cell is read with exceeds it.
inline constexpr int kMaxPageDmm = 50000;

// The shadow colour of a new style; a template cell without a style
// (Clscell) draws its shadow in it too.
inline constexpr TColor kStyleShadowColor = clSilver;
// The shadow colour of a grid cell without a style (Gtable).
inline constexpr TColor kGridShadowColor = clGray;
// The light grey a cell marked Grayed is drawn on, in a template or a grid.
inline constexpr TColor kGrayedBackground = 0xDFDFDF;

class TQuilStyle {
public:
    explicit TQuilStyle(const quilbase::clsString& name);
    virtual ~TQuilStyle();
    TQuilStyle(const TQuilStyle&) = delete;
    TQuilStyle& operator=(const TQuilStyle&) = delete;

    // Name and every number; font, pen and brush when other has them.
    void Assign(const TQuilStyle& other);
    // Assign, and no font, pen or brush where other has none: the style is
    // other again, as a cancelled edit leaves it.
    void AssignAll(const TQuilStyle& other);
    void SetFrame(int frame) { Frame = frame; }
    void SetExtraFrame(int extraFrame) { ExtraFrame = extraFrame; }
    TFont* SetFont(const quilbase::clsString& name, int size, TFontStyles styles, TColor colour);
    TFont* SetFont(TFont* font);
    TPen* SetPen(int width, TColor colour, TPenMode mode, TPenStyle style);
    TBrush* SetBrush(TColor colour, TBrushStyle style);
    // Null until made (invariant 1).
    TFont* Font() const { return font_.get(); }
    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }

    // Writes the style below styles (finding or adding its element); true,
    // also when nothing was written for a style without a name. False only
    // for a null node.
    bool ExportConfiguration(quilbase::clsXML* styles) const;
    // Reads the style from its element; false for a null element and for a
    // refused one (invariant 5), whose reason goes into refusal.
    bool LoadConfiguration(quilbase::clsXML* element, quilbase::clsString* refusal = nullptr);

    quilbase::clsString Name;
    quilbase::clsCInts TabStops;
    int PenWidthDmm = 1;
    int DoubleBorderSizeDmm = 4;
    int ShadowSizeDmm = 0;
    TColor ShadowColor = kStyleShadowColor;
    int Frame = 340;
    int ExtraFrame = 0;
    int FixedWidthDmm = -1;
    int xMarginDmm = 0;
    int yMarginDmm = 0;

private:
    TFont* NeedFont();
    TPen* NeedPen();
    TBrush* NeedBrush();

    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

// The colour forms of the element (invariant 3).
quilbase::clsString StyleColorText(TColor colour);
TColor StyleColorValue(const quilbase::clsString& text);
