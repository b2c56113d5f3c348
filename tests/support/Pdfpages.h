// Pdfpages: reads a PDF back with poppler's tools, as a person would check a
// print: the number of pages (pdfinfo) and each page as a PNG in the shots
// folder (pdftoppm), so the pages can be probed and looked at afterwards;
// and a page's bar codes as a scanner reads them (zbar's zbarimg).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The page count pdfinfo reports; -1 when it cannot read the file.
int PdfPageCount(const std::string& pdf);
// The first page's size in points as pdfinfo reports it, rounded to whole
// points; (-1, -1) when it cannot read the file.
std::pair<int, int> PdfPageSize(const std::string& pdf);
// The text of every page (pdftotext, pages ended by a form feed); empty when
// it cannot read the file.
std::string PdfText(const std::string& pdf);
// A word of a page as pdftotext -bbox reads it: its text (UTF-8) and its box
// in points from the page's top left corner.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of every page, page by page (pdftotext -bbox); empty when it
// cannot read the file.
std::vector<std::vector<PdfWord>> PdfWords(const std::string& pdf);
// The pairs of words of one page whose boxes overlap by more than tolerance
// points both ways (neighbours that touch do not count).
std::vector<std::pair<PdfWord, PdfWord>> OverlappingWords(const std::vector<PdfWord>& page,
                                                          double tolerance = 0.5);
// The pages at dpi as <shots>/<name>-<n>.png, in page order; empty when
// pdftoppm fails. Earlier pictures of the same name are removed first.
std::vector<std::string> PdfPagesToPng(const std::string& pdf, const std::string& name, int dpi);
// The data of every Code 39 bar code zbarimg reads in the picture, in the
// order it reports them (none when it finds none; "<zbarimg: N>" when it
// fails with code N); nullopt when zbarimg cannot be run (zbar-tools is not
// installed).
std::optional<std::vector<std::string>> Code39In(const std::string& png);

} // namespace testsupport
