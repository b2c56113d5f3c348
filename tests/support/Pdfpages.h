// Pdfpages: reads a PDF back with poppler's tools, as a person would check a
// print: the number of pages (pdfinfo) and each page as a PNG in the shots
// folder (pdftoppm), so the pages can be probed and looked at afterwards.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The page count pdfinfo reports; -1 when it cannot read the file.
int PdfPageCount(const std::string& pdf);
// The pages at dpi as <shots>/<name>-<n>.png, in page order; empty when
// pdftoppm fails. Earlier pictures of the same name are removed first.
std::vector<std::string> PdfPagesToPng(const std::string& pdf, const std::string& name, int dpi);

} // namespace testsupport
