// Pdfpages: reads a PDF back with poppler's tools, as a person would check a
// print: the number of pages (pdfinfo) and each page as a PNG in the shots
// folder (pdftoppm), so the pages can be probed and looked at afterwards.
#pragma once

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
// The pages at dpi as <shots>/<name>-<n>.png, in page order; empty when
// pdftoppm fails. Earlier pictures of the same name are removed first.
std::vector<std::string> PdfPagesToPng(const std::string& pdf, const std::string& name, int dpi);

} // namespace testsupport
