// Fileprinter: the current printer replaced, for one test, by Qt's PDF file
// printer at a chosen resolution, sheet and margins (the margins play the
// part of a printer's unprintable border); the pages come back as pictures
// through pdftoppm. The printer held before comes back with the fixture's end.
#pragma once

#include "platform/vcl/gui/Printers.h"
#include "tests/support/Pdfpages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FilePrinter {
public:
    FilePrinter(const std::string& pdf, int dpi, QPageSize::PageSizeId sheet = QPageSize::A4,
                QPageLayout::Orientation orientation = QPageLayout::Portrait, double marginMm = 0)
        : path_(pdf) {
        auto qt = std::make_unique<QPrinter>(QPrinter::HighResolution);
        qt->setOutputFormat(QPrinter::PdfFormat);
        qt->setOutputFileName(QString::fromStdString(pdf));
        qt->setResolution(dpi);
        const QMarginsF margins(marginMm, marginMm, marginMm, marginMm);
        qt->setPageLayout(
            QPageLayout(QPageSize(sheet), orientation, margins, QPageLayout::Millimeter, margins));
        printer_ = std::make_unique<TPrinter>(std::move(qt));
        previous_ = SetPrinter(printer_.get());
    }
    ~FilePrinter() { SetPrinter(previous_); }
    FilePrinter(const FilePrinter&) = delete;
    FilePrinter& operator=(const FilePrinter&) = delete;

    TPrinter* Printer() const { return printer_.get(); }
    const std::string& Path() const { return path_; }
    // The pages at dpi as <shots>/<name>-<n>.png.
    std::vector<std::string> Pages(const std::string& name, int dpi) const {
        return PdfPagesToPng(path_, name, dpi);
    }

private:
    std::string path_;
    std::unique_ptr<TPrinter> printer_;
    TPrinter* previous_ = nullptr;
};

// A printer with no device behind it: a file form without a file.
inline std::unique_ptr<TPrinter> NoPrinter() {
    auto qt = std::make_unique<QPrinter>(QPrinter::HighResolution);
    qt->setOutputFormat(QPrinter::PdfFormat);
    qt->setOutputFileName(QString());
    return std::make_unique<TPrinter>(std::move(qt));
}

} // namespace testsupport
