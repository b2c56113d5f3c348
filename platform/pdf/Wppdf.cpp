/*
 * Writes one PDF at a time by binding a canvas to a Qt PDF writer for the length of a document.
 * The writer's existence is the printing state: BeginDoc creates it, StartPage and EndDoc refuse
 * to run without it, and Close, shared by EndDoc and Abort, destroys it.
 */
#include "platform/pdf/Wppdf.h"

#include "QuilBase/Basesettings.h"
#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Sysutils.h"
#include "win/Winpath.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

TWPPDFPrinter::TWPPDFPrinter(TComponent* owner)
    : TComponent(owner), canvas_(std::make_unique<TCanvas>()) {}

TWPPDFPrinter::~TWPPDFPrinter() {
    Abort();
}

int TWPPDFPrinter::Resolution() const {
    const int dpi = quilbase::GetPrintSettings().pdfResolution;
    // A setting of zero or less would make the page arithmetic meaningless, so 600 stands in.
    return dpi > 0 ? dpi : 600;
}

void TWPPDFPrinter::BeginDoc() {
    if (writer_) throw EPrinter("Printing in progress");
    const std::string system = OsPath(fileName_.c_str());
    const QString path = QString::fromStdString(system);
    // The writer opens its file at the first page; find out now, and why.
    if (fileName_.IsEmpty()) throw EPrinter(SysErrorMessage(ENOENT));
    // The probe also creates the file or empties an existing one, before the writer exists.
    const int probe = ::open(system.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0) throw EPrinter(SysErrorMessage(errno));
    ::close(probe);
    writer_ = std::make_unique<QPdfWriter>(path);
    writer_->setResolution(Resolution());
    writer_->setCreator(QStringLiteral("Quil"));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    canvas_->SetDevice(writer_.get(), Resolution());
    pageOpen_ = false;
    pages_ = 0;
}

void TWPPDFPrinter::StartPage(int width, int height, int xRes, int yRes, int rotation) {
    if (!writer_) throw EPrinter("Printer is not printing");
    if (xRes <= 0) xRes = Resolution();
    // Uses xRes after its own default has been applied.
    if (yRes <= 0) yRes = xRes;
    // Pixels to millimetres: 3000 pixels at 300 dpi are 10 inches, 254 mm.
    QSizeF mm(width * 25.4 / xRes, height * 25.4 / yRes);
    const bool turned = rotation == 90 || rotation == 270;
    // Only the sheet's sides are swapped; the drawing is not rotated here.
    if (turned) mm.transpose();
    // Set before the page begins, because Qt applies a new layout from the next page on.
    writer_->setPageLayout(
        QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (pages_ == 0)
        canvas_->BeginDoc();
    else
        canvas_->NewPage();
    ++pages_;
    pageOpen_ = true;
}

void TWPPDFPrinter::EndPage() {
    pageOpen_ = false;
}

void TWPPDFPrinter::EndDoc() {
    if (!writer_) throw EPrinter("Printer is not printing");
    // A document without pages still gets one, so the file is a PDF.
    if (pages_ == 0) canvas_->BeginDoc();
    Close();
}

void TWPPDFPrinter::Abort() {
    if (!writer_) return;
    Close();
    QFile::remove(QString::fromStdString(OsPath(fileName_.c_str())));
}

void TWPPDFPrinter::Close() {
    // The canvas has to finish and let go of the writer before the writer is destroyed.
    canvas_->EndDoc();
    canvas_->SetDevice(nullptr, 0);
    writer_.reset();
    pageOpen_ = false;
}
