// Quilprinter: TQuilPrinter, the page engine of the print kit. It holds a
// page model in tenths of a millimetre (dmm), prepares any canvas for it
// (its own picture for the preview, a printer, a PDF page, an image), lays
// the content out once per preview or print and draws one page at a time.
// It keeps what every print needs: page size, margins and orientation, a
// zoom that shrinks wide content onto the sheet, the table of print styles,
// the print variables, cached background pictures, rotation marks and record
// numbers per page. What a page holds is a subclass's business: it lays its
// content out in Compute and draws a page in DrawCustomPage.
//
// The class is spread over files:
//   Quilprinter.cpp        properties, navigation, geometry, drawing,
//                          backgrounds, mouse
//   Quilprinterstyles.cpp  the style table
//   Quilprintervars.cpp    the print variables
//   Quilprinterprint.cpp   the print loop over a page sink (Pagesink.h):
//                          a printer, a PDF file or a metafile
//   Quilprinterconfig.cpp  the printer configuration document
//   Quilprinterview.cpp    the preview in a view with scroll bars, the wheel
//
// Invariants:
//   1. Layout runs lazily: FNeedsCompute is true after construction and after
//      Preview, and the next DrawPage clears it after the layout ran. Moving
//      between pages never lays out again.
//   2. Page changes only through SetPage (within 0 .. TotalPages() - 1) and
//      the base Compute (to 0).
//   3. After SetCanvas the geometry is in logical pixels of that canvas:
//      under a zoom the canvas carries a world scale, the logical page is the
//      device page divided by the zoom, and the margins are divided by it
//      too, so they keep their size on the sheet.
//   4. The canvas printer object lives from one SetCanvas to the next and
//      dies with the engine.
//   5. DrawPage, SetPage, Preview, the redrawing setters and the mouse
//      handlers catch every exception raised on their way; the canvas's pen,
//      brush and font, and its transform, are put back whatever happened.
//   6. Styles, variables, backgrounds, the remark font and the canvas
//      printer object are owned; BackImage, CellCursor, CaptionLabel and the
//      style editor are not, and are forgotten when they are destroyed.
//   7. A background is decoded once per file name; a name that gave no
//      picture is looked for again on the next call.
//   8. Setters store only a value that differs from the one held.
//   9. FPrinting is set only while a print to a printer or a PDF file runs,
//      FComputing only around the layout a print runs itself; both are clear
//      again on every way out of PrintPages, an exception included.
//  10. A PDF print that stops short of its last page, or fails, deletes the
//      file it was writing; files of a split print already ended stay whole.
//  11. The zooms are always sane (SaneZoom): a setter or a configuration
//      that offers 0, a negative, NaN, an infinity or more than 2 stores
//      the default 1.0, so no conversion divides by zero or casts an
//      infinity.
//  12. A page is drawn only when neither side of the sheet exceeds
//      kMaxPageDmm (Quilstyle.h; at 96 dpi the largest preview picture
//      stays below 1.5 GB), its margins leave it room (left + right below
//      the sheet's width as it lies, top + bottom below its height) and its
//      preview picture could be had; otherwise DrawFailure() says why,
//      Preview answers false and a print raises Exception with that text
//      before anything is begun, so no page goes out blank.
//  13. A change of the zoom (AutoZoom, PageZoomWidth, PageZoomHeight) lays a
//      preview that has pages out again and draws it at once; one with no
//      pages yet is drawn at the zoom when it is first drawn.
//  14. With view bars (SetScrollBars) the preview lies in its parent's client
//      area at minus the bars' positions. A bar is shown only while the
//      sheet as drawn (the preview's size at its zoom) is larger than the
//      view that way; its range is the part that does not fit, its
//      position always within it. Every preview draw, every resize of the
//      preview and UpdateView keep this; a hidden preview hides both bars.
//  15. The wheel over the preview: each notch moves the vertical bar by the
//      desktop's wheel lines (a line is 5 mm of the sheet), with Shift the
//      horizontal bar; with Ctrl it zooms as ZoomToFit does, towards the user
//      onto the sheet, away from the user to the natural size, and scrolls
//      nothing.
//  16. A page is drawn only when its content is: a DrawCustomPage that
//      answers false or raises leaves DrawPage answering false, and
//      DrawFailure keeps what it raised. A repaint goes on past such a page;
//      a print stops at it and raises with that reason, so no page goes out
//      blank in its place.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstrings.h"
#include "platform/vcl/core/Currency.h"
#include "platform/vcl/gui/Extctrls.h"
#include "print/Clscanvasquilprinter.h"
#include "print/Pagesink.h"
#include "print/Quilstyle.h"

#include <functional>
#include <memory>
#include <utility>

namespace quilbase {
class clsXML;
}
class TLabel;
class TPrinter;
class TScrollBar;
class TQuilStyleEditor;
class TWPPDFPrinter;

// What the per-page callback of a print learns about the file being written.
struct clsPrintRecord {
    int record = -1;              // record whose PDF file is open; -1 before the first
    quilbase::clsString fileName; // the PDF component's file name; empty for a printer
};

// Per-page callback of a print: pageNumber is 1-based; progress reads
// "page/last", for a PDF print followed by " -> " and the file's name.
// False stops the print before that page.
using TQuilPrintCallback = bool (*)(const quilbase::clsString& progress, int pageNumber,
                                    int lastPage, void* data, const clsPrintRecord* record);

using TQuilPrintEvent = std::function<void(TObject* sender, bool& moveIsLegal)>;
using TQuilPrintPageEvent =
    std::function<void(TObject* sender, const int page, bool& print, bool& stop, bool& abort)>;
using TQuilSelectPageEvent = std::function<void(TObject* sender, const int page)>;
using TQuilExternalComputeEvent =
    std::function<void(TObject* sender, TCanvas* destCanvas, const int widthPixels,
                       const int heightPixels, int& verticalPages, int& horizontalPages)>;
using TQuilExternalDrawEvent =
    std::function<void(TObject* sender, TCanvas* destCanvas, int pageNumber)>;
using TQuilAfterPrintEvent =
    std::function<void(TObject* sender, const int firstPage, const int lastPage, bool aborted)>;

// A zoom the engine can draw with: finite, from 0.01 (the smallest AutoZoom
// makes) to 2; anything else is the default 1.0.
double SaneZoom(double zoom);

// Left, top, right and bottom in one value.
struct TQuilMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TQuilPrinter : public TImage {
public:
    explicit TQuilPrinter(TComponent* owner);
    ~TQuilPrinter() override;

    // --- New virtual operations, in slot order ---------------------------------
    // Gives an attached style editor the style and its sample text.
    virtual void SetStyleEditor(TQuilStyle* style, AnsiString text);
    // Width of the laid-out content in dmm, read by AutoZoom. Base: 0.
    virtual int GetContentWidthDmm();
    // Draws page (0-based) inside FContentRect of a prepared, cleared canvas;
    // false when it drew nothing. What its drawing raises goes on to
    // DrawPage (invariant 16). Base: the component's Name at (0, 0) when
    // there are pages and no layout is running; true.
    virtual bool DrawCustomPage(TCanvas* canvas, int page);
    // Lays the content out and sets FHorizontalPages and FVerticalPages.
    // Base: one page, Page 0, margins in zoomed pixels.
    virtual void Compute(TCanvas* canvas);
    // Hook for editing the clicked cell on the preview. Base: false.
    virtual bool ChangeClickedCell();

    // --- Published properties -----------------------------------------------------
    int Page() const { return FPage; }
    AnsiString PrintTitle() const { return printTitle_; }
    void SetPrintTitle(const AnsiString& value) { printTitle_ = value; }
    int PageWidthDmm() const { return pageWidthDmm_; }
    void SetPageWidthDmm(int value) { pageWidthDmm_ = value; }
    int PageHeightDmm() const { return pageHeightDmm_; }
    void SetPageHeightDmm(int value) { pageHeightDmm_ = value; }
    // 0 portrait, any other value landscape.
    int PageOrientation() const { return pageOrientation_; }
    void SetPageOrientation(int value) { pageOrientation_ = value; }
    int PageLeftMargin() const { return pageLeftMargin_; }
    void SetPageLeftMargin(int value) { pageLeftMargin_ = value; }
    int PageRightMargin() const { return pageRightMargin_; }
    void SetPageRightMargin(int value) { pageRightMargin_ = value; }
    int PageTopMargin() const { return pageTopMargin_; }
    void SetPageTopMargin(int value) { pageTopMargin_ = value; }
    int PageBottomMargin() const { return pageBottomMargin_; }
    void SetPageBottomMargin(int value) { pageBottomMargin_ = value; }
    int InsideMarginLeft() const { return insideMargin_.Left; }
    void SetInsideMarginLeft(int value) { insideMargin_.Left = value; }
    int InsideMarginTop() const { return insideMargin_.Top; }
    void SetInsideMarginTop(int value) { insideMargin_.Top = value; }
    int InsideMarginRight() const { return insideMargin_.Right; }
    void SetInsideMarginRight(int value) { insideMargin_.Right = value; }
    int InsideMarginBottom() const { return insideMargin_.Bottom; }
    void SetInsideMarginBottom(int value) { insideMargin_.Bottom = value; }
    int PageVerticalBands() const { return pageVerticalBands_; }
    void SetPageVerticalBands(int value) { pageVerticalBands_ = value; }
    int PageVerticalBandDmm() const { return pageVerticalBandDmm_; }
    void SetPageVerticalBandDmm(int value) { pageVerticalBandDmm_ = value; }
    int CenterStyle() const { return centerStyle_; }
    void SetCenterStyle(int value) { centerStyle_ = value; }
    bool NoFrames() const { return noFrames_; }
    void SetNoFrames(bool value) { noFrames_ = value; }
    AnsiString Remark() const { return remark_; }
    void SetRemark(const AnsiString& value) { remark_ = value; }
    // The section a caller stores this engine's settings under; kept, never read here.
    AnsiString IniSection() const { return iniSection_; }
    void SetIniSection(const AnsiString& value) { iniSection_ = value; }
    TFont* RemarkFont() const { return remarkFont_.get(); }
    // Copies font into the engine's own remark font.
    void SetRemarkFont(TFont* font);
    bool AutoZoom() const { return autoZoom_; }
    void SetAutoZoom(bool value);
    double PageZoomWidth() const { return pageZoomWidth_; }
    void SetPageZoomWidth(double value);
    double PageZoomHeight() const { return pageZoomHeight_; }
    void SetPageZoomHeight(double value);
    int PageFrame() const { return pageFrame_; }
    void SetPageFrame(int value);
    TControl* CellCursor() const { return cellCursor_; }
    void SetCellCursor(TControl* value);
    TQuilStyleEditor* QuilStyleEditor() const { return styleEditor_; }
    void SetQuilStyleEditor(TQuilStyleEditor* value);
    bool DrawRuler() const { return drawRuler_; }
    void SetDrawRuler(bool value) { drawRuler_ = value; }
    int MousePreviousX() const { return mousePreviousX_; }
    int MousePreviousY() const { return mousePreviousY_; }
    // What the last mouse handler that raised raised (OnMouseDown,
    // OnMouseMove): the press or move itself is kept; kept until the next
    // such failure.
    const quilbase::clsString& MouseError() const { return mouseError_; }
    // MouseError, left empty: for a reader that tells each failure once.
    quilbase::clsString TakeMouseError() { return std::exchange(mouseError_, {}); }
    bool FirstPageOnlyHeader() const { return firstPageOnlyHeader_; }
    void SetFirstPageOnlyHeader(bool value) { firstPageOnlyHeader_ = value; }
    TLabel* CaptionLabel() const { return captionLabel_; }
    void SetCaptionLabel(TLabel* value);
    TImage* BackImage() const { return backImage_; }
    void SetBackImage(TImage* value);
    bool BackImageShow() const { return backImageShow_; }
    void SetBackImageShow(bool value);
    bool BackImageOnly() const { return backImageOnly_; }
    void SetBackImageOnly(bool value);
    // The sheet as it lies: landscape swaps width and height.
    int RealPageWidth() const { return pageOrientation_ ? pageHeightDmm_ : pageWidthDmm_; }
    int RealPageHeight() const { return pageOrientation_ ? pageWidthDmm_ : pageHeightDmm_; }

    // --- Events, in declaration order -----------------------------------------------
    TQuilPrintEvent OnPrint;
    TQuilPrintPageEvent OnPrintPage;
    TQuilSelectPageEvent OnSelectPage;
    TQuilExternalComputeEvent OnExternalCompute;
    TQuilExternalDrawEvent OnExternalDraw;
    TQuilAfterPrintEvent OnAfterPrint;

    // --- Navigation (each answers Page after the call) ------------------------------
    int SetPage(int page);
    int ShowPage(int page) { return SetPage(page); }
    int ShowFirstPage() { return SetPage(0); }
    int ShowNextPage() { return SetPage(FPage + 1); }
    int ShowPreviousPage() { return SetPage(FPage - 1); }
    int ShowLastPage() { return SetPage(TotalPages() - 1); }
    int TotalPages() const { return FHorizontalPages * FVerticalPages; }
    int HorizontalPages() const { return FHorizontalPages; }
    int VerticalPages() const { return FVerticalPages; }
    // Only n > 0 is taken.
    void SetFirstPageNumber(int n);
    int GetFirstPageNumber() const { return FFirstPageNumber; }
    // Lays out again at the next draw and draws the current page on the own
    // picture, then tells it through OnSelectPage (the page count may have
    // changed); false when the sheet could not be drawn (DrawFailure says why).
    bool Preview();
    // Why the last DrawPage drew nothing: the sheet is larger than
    // kMaxPageDmm or its margins leave it no room, its picture could not be
    // had, or the page's content raised (invariant 16). Empty when the last
    // draw had its room and raised nothing.
    const quilbase::clsString& DrawFailure() const { return drawFailure_; }
    // Why no page of this sheet can be drawn, on any device: a side beyond
    // kMaxPageDmm, or margins that leave it no room (invariant 12); empty
    // when it can.
    quilbase::clsString SheetRefusal() const;

    // --- The view (Quilprinterview.cpp) ---------------------------------------------
    // The bars of the view the preview lies in, its parent's client area
    // (invariant 14); either may be null. The preview takes their OnChange
    // and forgets a bar when it is destroyed.
    void SetScrollBars(TScrollBar* horizontal, TScrollBar* vertical);
    TScrollBar* HorizontalScrollBar() const { return viewHorizontal_; }
    TScrollBar* VerticalScrollBar() const { return viewVertical_; }
    // The bars and the preview's place again for the picture's size and the
    // view's: the owner calls it when the view changes size or the preview
    // is shown or hidden.
    void UpdateView();
    // The view on (x, y) of the picture, kept within the bars' ranges.
    void ScrollView(int x, int y);
    // The two zooms of the view: the content's width shrunk onto the sheet
    // (AutoZoom) or the natural size (1.0); laid out and drawn at once, then
    // told through OnZoom when the zoom changed.
    void ZoomToFit(bool fit);
    TNotifyEvent OnZoom;

    // --- Drawing ------------------------------------------------------------------
    // Prepares canvas and the page geometry; a size of 0 comes from the page
    // (preview, images) or from the canvas clip box (printing).
    void SetCanvas(TCanvas* canvas, int widthPixels, int heightPixels);
    // True when the page was drawn. False when it was not; for a page of the
    // layout DrawFailure then says why (invariant 16). Raises nothing.
    bool DrawPage(TCanvas* canvas, int page, int widthPixels, int heightPixels);
    // The remark line and the ruler; subclasses call it from DrawCustomPage.
    void DecoratePage(TCanvas* canvas);
    // The world transform back to identity.
    void ResetCanvas(TCanvas* canvas);

    // --- Conversions (step <= 0: no snapping) ------------------------------------------
    int DmmToPixelX(int dmm, int step = 0) const;
    int DmmToPixelY(int dmm, int step = 0) const;
    int PixelToDmmX(int pixels, int step = 0) const;
    int PixelToDmmY(int pixels, int step = 0) const;
    int ZoomDmmToPixelX(int dmm, int step = 0) const;
    int ZoomDmmToPixelY(int dmm, int step = 0) const;
    int GetPageWidthDmm() const { return RealPageWidth(); }
    int GetPageHeightDmm() const { return RealPageHeight(); }
    int GetPageWidthPixels() const;
    int GetPageHeightPixels() const;

    // --- Backgrounds -----------------------------------------------------------------
    // ".jpg"/".jpeg" as JPEG, ".bmp" as bitmap; null for any other name, a
    // missing file or one that does not decode. Owned by the engine. For a
    // named picture it cannot give, whatever the reason, failure (when
    // given) gets why, for the element that named it (its PictureFailure):
    // paper and PDF stop there with it, the screen draws without the
    // picture.
    TGraphic* GetBackground(const quilbase::clsString& fileName,
                            quilbase::clsString* failure = nullptr);

    int GetStylesCount() const { return FStyles.Count(); }
    bool IsPrinting() const { return FPrinting; }

    // --- Printing (Quilprinterprint.cpp) ----------------------------------------------
    // To the current printer, copies of it (0: as the printer is set);
    // answers what PrintPages answers.
    int PrintAll(const AnsiString title, int copies, bool keepOpen, int fromPage, int toPage,
                 TQuilPrintCallback callback, void* data);
    // To the PDF component, every page, split into files along the page records.
    struct PdfOptions {
        bool keepOpen = false;
        bool splitByRecord = false;
    };
    int PrintAll(TWPPDFPrinter* pdf, int recordsPerFile, PdfOptions options,
                 TQuilPrintCallback callback, void* data);
    // The pages from fromPage to toPage (1-based, inclusive; toPage -1 is
    // the last) into one sink (Pagesink.h). Answers the smallest int when
    // nothing could start, 0 for a veto or an invalid range, toPage when
    // every page was handled, else the 0-based page at which the print
    // stopped. Device errors reach the caller (invariant 9, 10); so does a
    // sheet without room (invariant 12), as Exception with the DrawFailure
    // text.
    int PrintPages(clsPageSink& sink, const AnsiString title, int fromPage, int toPage,
                   bool keepOpen, TQuilPrintCallback callback, void* data);
    // Page (1-based) as path + page + ".emf" on an A4 metafile; false when
    // the page was not drawn or on any error, whose reason SaveFailure keeps.
    bool SaveEmf(int page, const quilbase::clsString& path, const quilbase::clsString& description);
    // What made the last SaveEmf fail (the file that could not be written, a
    // print that raised); empty after one that raised nothing.
    const quilbase::clsString& SaveFailure() const { return saveFailure_; }
    // The sheet from the current printer; with none the page stays as it is.
    void SetPageFromDefaultPrinter();
    // Page (0-based) is printed a quarter turn.
    void SetPageRotate(int page);
    void ClearPageRecords();

    // --- Configuration (Quilprinterconfig.cpp) ------------------------------------------
    bool ExportConfiguration(quilbase::clsXML* root, const quilbase::clsString& name);
    // False for a missing module (styles and variables are cleared, the page
    // kept) and for a refused one: a length or style beyond kMaxPageDmm
    // leaves the engine as it was and puts the reason into refusal, as does
    // whatever the reading raises.
    bool LoadConfiguration(quilbase::clsXML* root, const quilbase::clsString& name,
                           quilbase::clsString* refusal = nullptr);

    // --- Style table (Quilprinterstyles.cpp) ------------------------------------------
    int CreateStyle(const quilbase::clsString& name, const quilbase::clsString& fontName,
                    int fontSize, int frame, TFontStyles fontStyles, TColor fontColour,
                    int penWidthDmm, TColor penColour, TColor brushColour, TBrushStyle brushStyle,
                    int extraFrame);
    // Verdana 10, black font and pen, pen 1 dmm, white solid brush.
    int CreateStyle(const quilbase::clsString& name, int frame, int extraFrame);
    // -1 for a null element or a style without a name.
    int CreateStyle(quilbase::clsXML* element);
    int NeedStyle(const quilbase::clsString& name, const quilbase::clsString& fontName,
                  int fontSize, int frame, TFontStyles fontStyles, TColor fontColour,
                  int penWidthDmm, TColor penColour, TColor brushColour, TBrushStyle brushStyle,
                  int extraFrame);
    int NeedStyle(const quilbase::clsString& name, int frame);
    // NeedStyle(name, 1364) for each name up to a null entry.
    void NeedStyles(const char** names);
    int NeedStyleSimilarTo(const quilbase::clsString& name, const quilbase::clsString& model);
    int GetStyle(const char* name) const;
    int GetStyle(const quilbase::clsString& name) const;
    TQuilStyle* GetStyleP(int index) const;
    TQuilStyle* GetStyleP(const quilbase::clsString& name) const;
    void RemoveStyle(const quilbase::clsString& name);
    void ClearStyles();

    // --- Print variables (Quilprintervars.cpp) ------------------------------------------
    bool NeedVar(const quilbase::clsString& name, const char* defaultValue);
    int NeedVarInt(const quilbase::clsString& name, int defaultValue);
    bool NeedVarBool(const quilbase::clsString& name, bool defaultValue);
    quilbase::clsString NeedVarStr(const quilbase::clsString& name,
                                   const quilbase::clsString& defaultValue);
    bool VarExists(const quilbase::clsString& name) const;
    quilbase::clsString GetVarStr(const quilbase::clsString& name) const;
    int GetVarInt(const quilbase::clsString& name, int defaultValue) const;
    bool GetVarBool(const quilbase::clsString& name, bool defaultValue) const;
    double GetVarDouble(const quilbase::clsString& name, double defaultValue) const;
    // The default also when the value does not fit the 64-bit mantissa.
    Currency GetVarCurr(const quilbase::clsString& name, Currency defaultValue) const;
    TRect GetVarRect(const quilbase::clsString& name, const TRect& origin) const;
    bool SetVarStr(const quilbase::clsString& name, const quilbase::clsString& value);
    bool SetVarInt(const quilbase::clsString& name, int value);
    bool RemoveVar(const quilbase::clsString& name);
    bool RenameVar(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    void ClearParameters();
    // Every print variable in its order: names are the keys.
    const quilbase::clsStrings& Variables() const { return FParameters; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Resize() override;
    bool DoMouseWheelDown(TShiftState shift, const TPoint& mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, const TPoint& mousePos) override;

    // Appends a style without a name, or puts a named one in the place of the
    // style of that name; answers its index. Takes ownership.
    int StoreStyle(std::unique_ptr<TQuilStyle> style);
    // value snapped to a multiple of step (step <= 0: unchanged).
    static int Snap(int value, int step);

    int FPage = 0;
    bool FNeedsCompute = true;
    bool FPrinting = false;
    bool FComputing = false;
    int FDpiX = 96;
    int FDpiY = 96;
    int FCanvasWidth = 0;
    int FCanvasHeight = 0;
    TQuilMargins FMarginPixels;
    TRect FContentRect;
    TRect FInsideMarginPixels;
    int FHorizontalPages = 0;
    int FVerticalPages = 0;
    int FFirstPageNumber = 1;
    quilbase::clsCollection<TQuilStyle, quilbase::clsString> FStyles{true};
    quilbase::clsStrings FParameters;
    quilbase::clsCollection<TGraphic, quilbase::clsString> FBackgrounds{true};
    quilbase::clsCInts FRotatedPages;
    quilbase::clsCInts FPageRecords;
    std::unique_ptr<clsCanvasQuilPrinter> FCanvasPrinter;
    int FMouseX = 0;
    int FMouseY = 0;
    clsPrintSheet FSheet; // the sheet of the print running or last run

private:
    void Redraw();
    // Invariant 13.
    void ZoomChanged();
    // One notch of the wheel: -1 towards the user, +1 away (invariant 15).
    bool Wheel(TShiftState shift, int notch);
    void DrawRulerLines(TCanvas* canvas);

    AnsiString printTitle_;
    int pageWidthDmm_ = 0;
    int pageHeightDmm_ = 0;
    int pageOrientation_ = 0;
    int pageLeftMargin_ = 0;
    int pageRightMargin_ = 0;
    int pageTopMargin_ = 0;
    int pageBottomMargin_ = 0;
    TQuilMargins insideMargin_{4, 4, 4, 4};
    int pageVerticalBands_ = 0;
    int pageVerticalBandDmm_ = 0;
    int centerStyle_ = 0;
    bool noFrames_ = false;
    AnsiString remark_;
    AnsiString iniSection_;
    std::unique_ptr<TFont> remarkFont_;
    bool autoZoom_ = false;
    double pageZoomWidth_ = 1.0;
    double pageZoomHeight_ = 1.0;
    int pageFrame_ = 0;
    TControl* cellCursor_ = nullptr;
    TQuilStyleEditor* styleEditor_ = nullptr;
    bool drawRuler_ = false;
    int mousePreviousX_ = 0;
    int mousePreviousY_ = 0;
    quilbase::clsString mouseError_;
    bool firstPageOnlyHeader_ = false;
    TLabel* captionLabel_ = nullptr;
    TImage* backImage_ = nullptr;
    bool backImageShow_ = true;
    bool backImageOnly_ = false;
    quilbase::clsString drawFailure_;
    quilbase::clsString saveFailure_;
    TScrollBar* viewHorizontal_ = nullptr;
    TScrollBar* viewVertical_ = nullptr;
    bool updatingView_ = false;
};

// Reads a printer configuration as a template keeps it: XML text, or the
// older module text (it starts with "{"). False for a text cut short or
// otherwise damaged, with refusal "origin: ..." naming the line where the
// reading stopped; document is then left empty (Quilprinterconfig.cpp).
bool ReadConfigurationText(const quilbase::clsString& text, const quilbase::clsString& origin,
                           quilbase::clsXML& document, quilbase::clsString& refusal);

namespace Quilprinter {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quilprinter
