// TQuilPrinter: the printer configuration document. One element Module,
// named by its Name attribute, holds the page set-up, the styles and the
// print variables:
//
//   <Module Name="...">
//     <Page>                       element text, in this order:
//       Orientation Width Height   decimal ints (missing: 0, 2100, 2970)
//       LeftMargin RightMargin     decimal ints (missing: 50 each)
//       TopMargin BottomMargin
//       AutoZoom                   "S\xEC" / "No" (missing: false)
//       ZoomWidth ZoomHeight       zoom x 100, '.' decimals, no grouping
//                                  (missing: 100; 0, negative, not finite,
//                                  below 1 or above 200 reads 100)
//       VerticalBands VerticalBandDmm PageFrame CenterStyle  (missing: 0)
//     <Styles>   one <Style Name="..."> per named style
//     <Parameters>  one element per variable, named after it, its stored text
//
// Export updates what is there and removes nothing; loading replaces the
// styles and variables and writes the page values straight into the fields.
// Lengths (Width, Height, the margins, VerticalBandDmm, PageFrame, the
// bands stacked on a page, a style's lengths) beyond kMaxPageDmm refuse the
// whole module: the engine keeps what it had.
#include "QuilBase/Clsxml.h"
#include "QuilBase/Moduletext.h"
#include "QuilBase/Scopes.h"
#include "print/Quilprinter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

const char* const kYes = "S\xEC";
const char* const kNo = "No";

struct IntField {
    const char* element;
    int fallback;
};

// A number the way the document writes it: at most ten decimals, no
// trailing zeros or point, no grouping.
clsString ZoomText(double zoom) {
    clsString text;
    text.SetDouble(zoom * 100);
    return text;
}

// The leading whole number of the text, fallback for an empty one.
int ReadInt(const clsXML* page, const char* element, int fallback) {
    const clsString text = page->ChildText(element);
    return text.IsEmpty() ? fallback : quilbase::Atol32(text.c_str());
}

// "S\xEC" and any text but one starting with a blank, '0', 'F', 'N', 'f' or
// 'n' (or an empty one) reads true.
bool ReadYes(const clsXML* page, const char* element) {
    return page->ChildText(element).ToBool(false);
}

// Percent in the text as a factor; a zoom the engine cannot draw with (0,
// negative, not finite, above 2, a text that is no number) reads as full
// size.
double ReadZoom(const clsXML* page, const char* element) {
    clsString text = page->ChildText(element);
    clsString trimmed = text;
    trimmed.Trim(' ');
    const double percent = trimmed.IsEmpty() ? 100 : quilbase::StrToDouble(text.c_str(), false);
    return SaneZoom(percent * 0.01);
}

// The line of the text's last character that is no blank, from 1.
int LastLine(const clsString& text) {
    int end = text.Length();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                       text[end - 1] == '\n'))
        --end;
    int line = 1;
    for (int i = 0; i < end; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// The page values of a configuration, read before any goes into the engine.
struct PageValues {
    int orientation, width, height, left, right, top, bottom;
    bool autoZoom;
    double zoomWidth, zoomHeight;
    int bands, bandDmm, frame, centerStyle;
};

// The Page element into page; the reason when a length is beyond what a
// sheet can hold, or the bands stacked on a page are.
clsString ReadPage(const clsXML* element, PageValues& page) {
    clsString why;
    const auto length = [&why, element](const char* name, int fallback) {
        const int value = ReadInt(element, name, fallback);
        if (why.IsEmpty() && std::abs(std::int64_t(value)) > kMaxPageDmm)
            why = clsString(name) + " " + clsString().SetInt(value) + " oltre il massimo di " +
                  clsString().SetInt(kMaxPageDmm);
        return value;
    };
    page.orientation = ReadInt(element, "Orientation", 0);
    page.width = length("Width", 2100);
    page.height = length("Height", 2970);
    page.left = length("LeftMargin", 50);
    page.right = length("RightMargin", 50);
    page.top = length("TopMargin", 50);
    page.bottom = length("BottomMargin", 50);
    page.autoZoom = ReadYes(element, "AutoZoom");
    page.zoomWidth = ReadZoom(element, "ZoomWidth");
    page.zoomHeight = ReadZoom(element, "ZoomHeight");
    page.bands = ReadInt(element, "VerticalBands", 0);
    page.bandDmm = length("VerticalBandDmm", 0);
    page.frame = length("PageFrame", 0);
    page.centerStyle = ReadInt(element, "CenterStyle", 0);
    const std::int64_t stacked = std::int64_t(page.bands) * page.bandDmm;
    if (why.IsEmpty() && std::abs(stacked) > kMaxPageDmm)
        why = clsString("VerticalBands ") + clsString().SetInt(page.bands) + " x " +
              clsString().SetInt(page.bandDmm) + " oltre il massimo di " +
              clsString().SetInt(kMaxPageDmm);
    return why;
}

// Elements with children, empty ones and text ones; not comments and the like.
bool IsElement(const clsXML* node) {
    const int type = node ? node->Type() : -1;
    return type == quilbase::xmlElement || type == quilbase::xmlEmpty || type == quilbase::xmlText;
}

} // namespace

// What the writing raises goes on to the caller: a configuration cut short
// would be stored in place of the whole one.
bool TQuilPrinter::ExportConfiguration(clsXML* root, const clsString& name) {
    if (!root) return false;
    clsXML* module = root->Child("Module", true);
    if (!module) return false;
    module->SetAttribute("Name", name);
    if (clsXML* page = module->Child("Page", true)) {
        const auto put = [page](const char* element, int value) {
            page->SetChildText(element, clsString() + value);
        };
        put("Orientation", pageOrientation_);
        put("Width", pageWidthDmm_);
        put("Height", pageHeightDmm_);
        put("LeftMargin", pageLeftMargin_);
        put("RightMargin", pageRightMargin_);
        put("TopMargin", pageTopMargin_);
        put("BottomMargin", pageBottomMargin_);
        page->SetChildText("AutoZoom", autoZoom_ ? kYes : kNo);
        page->SetChildText("ZoomWidth", ZoomText(pageZoomWidth_));
        page->SetChildText("ZoomHeight", ZoomText(pageZoomHeight_));
        put("VerticalBands", pageVerticalBands_);
        put("VerticalBandDmm", pageVerticalBandDmm_);
        put("PageFrame", pageFrame_);
        put("CenterStyle", centerStyle_);
    }
    if (clsXML* styles = module->Child("Styles", true))
        for (int i = 0; i < FStyles.Count(); ++i)
            if (const TQuilStyle* style = FStyles.GetValue(i)) style->ExportConfiguration(styles);
    if (clsXML* parameters = module->Child("Parameters", true))
        for (int i = 0; i < FParameters.Count(); ++i)
            parameters->SetChildText(FParameters.KeyAt(i), FParameters.ValueAt(i));
    return true;
}

bool TQuilPrinter::LoadConfiguration(clsXML* root, const clsString& name, clsString* refusal) {
    // What the reading raises is a refusal with its reason, as a damaged
    // value is: never a module that looks missing, whose stored text the
    // defaults would then replace.
    clsString raised;
    const bool loaded = quilbase::KeepingReason(false, raised, [&] {
        clsXML* module = root ? root->FindPath("Module", "Name", name) : nullptr;
        if (!module) {
            ClearParameters();
            ClearStyles();
            return false;
        }
        // Everything is read and checked before anything changes.
        PageValues page{pageOrientation_, pageWidthDmm_,   pageHeightDmm_,     pageLeftMargin_,
                        pageRightMargin_, pageTopMargin_,  pageBottomMargin_,  autoZoom_,
                        pageZoomWidth_,   pageZoomHeight_, pageVerticalBands_, pageVerticalBandDmm_,
                        pageFrame_,       centerStyle_};
        clsString why;
        if (const clsXML* element = module->Child("Page")) why = ReadPage(element, page);
        std::vector<std::unique_ptr<TQuilStyle>> styles;
        if (clsXML* list = module->Child("Styles"))
            for (int i = 0; i < list->ChildCount() && why.IsEmpty(); ++i)
                if (clsXML* element = list->ChildAt(i); IsElement(element)) {
                    auto style = std::make_unique<TQuilStyle>(clsString());
                    if (!style->LoadConfiguration(element, &why)) break;
                    if (!style->Name.IsEmpty()) styles.push_back(std::move(style));
                }
        if (!why.IsEmpty()) {
            if (refusal) *refusal = why;
            return false;
        }
        ClearParameters();
        ClearStyles();
        pageOrientation_ = page.orientation;
        pageWidthDmm_ = page.width;
        pageHeightDmm_ = page.height;
        pageLeftMargin_ = page.left;
        pageRightMargin_ = page.right;
        pageTopMargin_ = page.top;
        pageBottomMargin_ = page.bottom;
        autoZoom_ = page.autoZoom;
        pageZoomWidth_ = page.zoomWidth;
        pageZoomHeight_ = page.zoomHeight;
        pageVerticalBands_ = page.bands;
        pageVerticalBandDmm_ = page.bandDmm;
        pageFrame_ = page.frame;
        centerStyle_ = page.centerStyle;
        for (auto& style : styles)
            StoreStyle(std::move(style));
        if (clsXML* parameters = module->Child("Parameters"))
            for (int i = 0; i < parameters->ChildCount(); ++i)
                if (const clsXML* element = parameters->ChildAt(i); IsElement(element))
                    FParameters.Put(element->Name(), element->Text(), true);
        return true;
    });
    if (!raised.IsEmpty() && refusal) *refusal = raised;
    return loaded;
}

bool ReadConfigurationText(const clsString& text, const clsString& origin, clsXML& document,
                           clsString& refusal) {
    clsString xml = text;
    const bool moduleText = !text.IsEmpty() && text[0] == '{';
    const bool closed = !moduleText || quilbase::ModuleTextToXml(xml);
    const int result = closed ? document.Parse(xml) : -1;
    if (result >= 0) return true;
    // The module text becomes XML on one line: its own last line is where
    // it ended.
    const int line = moduleText ? LastLine(text) : quilbase::XmlFailureLine(text, result);
    document.Parse(clsString());
    refusal = origin + ": configurazione di stampa danneggiata o incompleta (riga " +
              clsString().SetInt(line) + ").";
    return false;
}
