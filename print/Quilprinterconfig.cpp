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
//                                  (missing: 100; above 200 reads 100)
//       VerticalBands VerticalBandDmm PageFrame CenterStyle  (missing: 0)
//     <Styles>   one <Style Name="..."> per named style
//     <Parameters>  one element per variable, named after it, its stored text
//
// Export updates what is there and removes nothing; loading replaces the
// styles and variables and writes the page values straight into the fields.
#include "QuilBase/Clsxml.h"
#include "print/Quilprinter.h"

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
    text.SetDouble(zoom * 100, -1, false, false);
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

// Percent in the text as a factor; a zoom above 2 is not one the engine
// makes, so it reads as full size.
double ReadZoom(const clsXML* page, const char* element) {
    clsString text = page->ChildText(element);
    clsString trimmed = text;
    trimmed.Trim(' ');
    const double percent = trimmed.IsEmpty() ? 100 : quilbase::StrToDouble(text.c_str(), false);
    const double zoom = percent * 0.01;
    return zoom > 2.0 ? 1.0 : zoom;
}

// Elements with children, empty ones and text ones; not comments and the like.
bool IsElement(const clsXML* node) {
    const int type = node ? node->Type() : -1;
    return type == quilbase::xmlElement || type == quilbase::xmlEmpty || type == quilbase::xmlText;
}

} // namespace

bool TQuilPrinter::ExportConfiguration(clsXML* root, const clsString& name) {
    if (!root) return false;
    try {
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
                if (const TQuilStyle* style = FStyles.GetValue(i))
                    style->ExportConfiguration(styles);
        if (clsXML* parameters = module->Child("Parameters", true))
            for (int i = 0; i < FParameters.Count(); ++i)
                parameters->SetChildText(FParameters.KeyAt(i), FParameters.ValueAt(i));
        return true;
    } catch (...) {
        return false;
    }
}

bool TQuilPrinter::LoadConfiguration(clsXML* root, const clsString& name) {
    try {
        ClearParameters();
        ClearStyles();
        if (!root) return false;
        clsXML* module = root->FindPath("Module", "Name", name);
        if (!module) return false;
        if (const clsXML* page = module->Child("Page")) {
            pageOrientation_ = ReadInt(page, "Orientation", 0);
            pageWidthDmm_ = ReadInt(page, "Width", 2100);
            pageHeightDmm_ = ReadInt(page, "Height", 2970);
            pageLeftMargin_ = ReadInt(page, "LeftMargin", 50);
            pageRightMargin_ = ReadInt(page, "RightMargin", 50);
            pageTopMargin_ = ReadInt(page, "TopMargin", 50);
            pageBottomMargin_ = ReadInt(page, "BottomMargin", 50);
            autoZoom_ = ReadYes(page, "AutoZoom");
            pageZoomWidth_ = ReadZoom(page, "ZoomWidth");
            pageZoomHeight_ = ReadZoom(page, "ZoomHeight");
            pageVerticalBands_ = ReadInt(page, "VerticalBands", 0);
            pageVerticalBandDmm_ = ReadInt(page, "VerticalBandDmm", 0);
            pageFrame_ = ReadInt(page, "PageFrame", 0);
            centerStyle_ = ReadInt(page, "CenterStyle", 0);
        }
        if (clsXML* styles = module->Child("Styles"))
            for (int i = 0; i < styles->ChildCount(); ++i)
                if (clsXML* element = styles->ChildAt(i); IsElement(element)) CreateStyle(element);
        if (clsXML* parameters = module->Child("Parameters"))
            for (int i = 0; i < parameters->ChildCount(); ++i)
                if (const clsXML* element = parameters->ChildAt(i); IsElement(element))
                    FParameters.Put(element->Name(), element->Text(), true);
        return true;
    } catch (...) {
        return false;
    }
}
