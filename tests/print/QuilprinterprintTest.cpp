#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Printers.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilprinter.h"
#include "tests/print/Pagedprinter.h"
#include "tests/print/Printers.h"
#include "tests/support/Emfreader.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Metafiles.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using printtest::TPagedPrinter;
using quilbase::clsString;
using testsupport::FilePrinter;
using testsupport::Surface;
using testsupport::TempDir;

namespace {

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// An A4 engine with 10 mm margins whose pages write "Pagina n".
void A4(TQuilPrinter& p) {
    p.SetPageWidthDmm(2100);
    p.SetPageHeightDmm(2970);
    p.SetPageLeftMargin(100);
    p.SetPageRightMargin(100);
    p.SetPageTopMargin(100);
    p.SetPageBottomMargin(100);
}

struct Engine : TPagedPrinter {
    explicit Engine(int pages) : TPagedPrinter(pages) {
        A4(*this);
        label = "Pagina ";
        Preview(); // a print needs the page count of a layout
    }
};

// What the per-page callback saw, and where it says no.
struct Calls {
    int refuseAt = 0; // 1-based page the callback refuses; 0: none
    std::vector<std::string> progress;
    std::vector<int> records;
    std::vector<std::string> files;
};

bool Record(const clsString& progress, int page, int, void* data, const clsPrintRecord* record) {
    auto* calls = static_cast<Calls*>(data);
    calls->progress.push_back(progress.c_str());
    calls->records.push_back(record->record);
    calls->files.push_back(record->fileName.c_str());
    return page != calls->refuseAt;
}

// A PDF component aimed at job.pdf in a folder of its own.
struct PdfJob {
    PdfJob() { pdf.SetFileName(AnsiString(dir.File("job.pdf").c_str())); }
    TempDir dir;
    TWPPDFPrinter pdf{nullptr};
};

bool InkNear(const QImage& image, int x, int y, int r) {
    for (int yy = std::max(0, y - r); yy <= std::min(image.height() - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(image.width() - 1, x + r); ++xx)
            if (qGray(image.pixel(xx, yy)) < 128) return true;
    return false;
}

} // namespace

// --- Printer ---------------------------------------------------------------------------

struct RangeCase {
    int from, to;
    int result;
    int pages; // in the file; -1: not checked
    int afterTo;
};

// -1 becomes the page count before the range is checked; a range outside
// the layout prints nothing and answers 0.
TEST(Quilprinterprint, PageRanges) {
    const RangeCase cases[] = {
        {1, -1, 3, 3, 3}, {2, 3, 3, 2, 3}, {3, 3, 3, 1, 3}, {0, -1, 0, -1, 3}, {1, 4, 0, -1, 4},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        TempDir dir;
        FilePrinter file(dir.File("p.pdf"), 100);
        Engine p(3);
        int afterFrom = -9, afterTo = -9;
        p.OnAfterPrint = [&](TObject*, int f, int t, bool) {
            afterFrom = f;
            afterTo = t;
        };
        p.drawn.clear();
        EXPECT_EQ(p.PrintAll("Prova", 1, false, c.from, c.to, nullptr, nullptr), c.result);
        EXPECT_EQ(afterFrom, c.from);
        EXPECT_EQ(afterTo, c.afterTo);
        EXPECT_FALSE(p.IsPrinting());
        EXPECT_FALSE(file.Printer()->Printing());
        if (c.pages >= 0) {
            EXPECT_EQ(testsupport::PdfPageCount(file.Path()), c.pages);
        }
    }
}

// The print lays out again with FComputing set, then redraws the preview
// with a fresh layout; the caption label shows the progress.
TEST(Quilprinterprint, LayoutAndProgressOfAPrint) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    Engine p(3);
    TLabel label(nullptr);
    p.SetCaptionLabel(&label);
    p.computingSeen.clear();
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 3);
    EXPECT_EQ(p.computingSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(label.Caption(), "3/3");
    EXPECT_FALSE(p.NeedsCompute());
    p.SetCaptionLabel(nullptr);
}

// The page numbers written on the pages of a PDF, page by page ("Pagina n").
std::vector<int> PageNumbers(const std::string& pdf) {
    std::vector<int> numbers;
    for (const auto& page : testsupport::PdfWords(pdf)) {
        int number = 0;
        for (const auto& word : page)
            if (!word.text.empty() && std::isdigit(static_cast<unsigned char>(word.text[0])))
                number = std::stoi(word.text);
        numbers.push_back(number);
    }
    return numbers;
}

// The copies a print asks for reach the printer; 0 keeps what the printer
// was set to (the print dialog sets it). A printer that makes no copies of
// its own (a file it writes) gets the range once per copy, each copy whole.
TEST(Quilprinterprint, TheCopiesAskedForReachThePrinter) {
    struct Case {
        int printerCopies;
        int asked;
        int from, to;
        int expected;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {1, 3, 1, -1, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {2, 0, 1, -1, 2, {1, 2, 3, 1, 2, 3}},
        {4, 1, 1, -1, 1, {1, 2, 3}},
        {1, 2, 2, 3, 2, {2, 3, 2, 3}},
        {1, 2, 3, 3, 2, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " of " << c.from << ".." << c.to);
        TempDir dir;
        FilePrinter file(dir.File("p.pdf"), 100);
        file.Printer()->SetCopies(c.printerCopies);
        ASSERT_FALSE(file.Printer()->MakesCopies());
        Engine p(3);
        EXPECT_EQ(p.PrintAll("", c.asked, false, c.from, c.to, nullptr, nullptr), 3);
        EXPECT_EQ(file.Printer()->Copies(), c.expected);
        EXPECT_EQ(PageNumbers(file.Path()), c.pages);
    }
}

// An engine laid out by OnExternalCompute gets that layout for the print's
// canvas with its first page.
TEST(Quilprinterprint, ExternalLayoutForThePrint) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    Engine p(3);
    std::vector<int> widths;
    p.OnExternalCompute = [&](TObject*, TCanvas*, int w, int, int& vertical, int& horizontal) {
        widths.push_back(w);
        vertical = 3;
        horizontal = 1;
    };
    p.Preview();
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 3);
    ASSERT_EQ(widths.size(), 3u); // preview, print, preview
    EXPECT_EQ(widths[1], MulDiv(1900, 100, 254)) << "the printer's content width";
    EXPECT_EQ(testsupport::PdfPageCount(file.Path()), 3);
}

TEST(Quilprinterprint, NothingToPrintOrAlreadyPrinting) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    TPagedPrinter never(3); // never laid out: no pages
    EXPECT_EQ(never.PrintAll("", 1, false, 1, -1, nullptr, nullptr), INT_MIN);
    Engine p(3);
    p.SetPrinting(true);
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), INT_MIN);
    EXPECT_FALSE(Exists(file.Path()));
}

// The callback learns page, last page and progress; false stops before the
// page, and the document is ended with what was printed.
TEST(Quilprinterprint, CallbackStopsBeforeThePage) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    Engine p(3);
    Calls calls;
    calls.refuseAt = 2;
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, Record, &calls), 1);
    EXPECT_EQ(calls.progress, (std::vector<std::string>{"1/3", "2/3"}));
    EXPECT_EQ(calls.files, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(testsupport::PdfPageCount(file.Path()), 1);
}

// OnPrintPage: Print false skips a page, Stop or Abort end the print before
// drawing. Stop starts false, so a handler that leaves it alone prints all.
TEST(Quilprinterprint, OnPrintPageFlags) {
    struct Case {
        const char* name;
        int page;  // 0-based page where the handler acts
        int which; // 0 nothing, 1 Print false, 2 Stop, 3 Abort
        int result;
        std::vector<int> drawn;
        int filePages; // -1: no file
    };
    const Case cases[] = {
        {"untouched", 1, 0, 3, {0, 1, 2}, 3},
        {"skip", 1, 1, 3, {0, 2}, 2},
        {"stop", 1, 2, 1, {0}, 1},
        {"abort", 1, 3, 1, {0}, -1}, // an aborted printer job is discarded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FilePrinter file(dir.File("p.pdf"), 100);
        Engine p(3);
        bool aborted = false;
        std::vector<int> drawn; // before the preview draws again
        p.OnAfterPrint = [&](TObject*, int, int, bool a) {
            aborted = a;
            drawn = p.drawn;
        };
        p.OnPrintPage = [&](TObject*, int page, bool& print, bool& stop, bool& abort) {
            if (page != c.page) return;
            if (c.which == 1) print = false;
            if (c.which == 2) stop = true;
            if (c.which == 3) abort = true;
        };
        p.drawn.clear();
        EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), c.result);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(aborted, c.which == 3);
        if (c.filePages < 0) {
            EXPECT_FALSE(Exists(file.Path()));
        } else {
            EXPECT_EQ(testsupport::PdfPageCount(file.Path()), c.filePages);
        }
    }
}

// A veto begins no document, so none is ended; the answer is 0.
TEST(Quilprinterprint, VetoBeginsNothing) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    Engine p(3);
    bool after = false;
    p.OnPrint = [](TObject*, bool& legal) { legal = false; };
    p.OnAfterPrint = [&](TObject*, int, int, bool) { after = true; };
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 0);
    EXPECT_TRUE(after);
    EXPECT_FALSE(file.Printer()->Printing());
    EXPECT_FALSE(Exists(file.Path()));
}

// The printer's unprintable border: the content starts at the printable
// area's corner plus the engine's margin.
TEST(Quilprinterprint, ContentFromThePrintableCorner) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 600, QPageSize::A4, QPageLayout::Portrait, 10);
    Engine p(1);
    p.SetPageLeftMargin(0);
    p.SetPageTopMargin(0);
    p.markDmm = 100;
    ASSERT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 1);
    std::vector<std::string> pages = file.Pages("print-corner", 50);
    ASSERT_EQ(pages.size(), 1u);
    QImage image(QString::fromStdString(pages[0]));
    // 10 mm is 19.7 pixels at 50 dpi; the mark covers 10 mm from there.
    EXPECT_FALSE(InkNear(image, 15, 15, 2));
    EXPECT_TRUE(InkNear(image, 24, 24, 2));
    EXPECT_TRUE(InkNear(image, 36, 36, 1));
    EXPECT_FALSE(InkNear(image, 44, 44, 2));
}

// A page marked to be turned shows its content's corner at the sheet's top
// right: x' = -y + width, y' = x.
TEST(Quilprinterprint, RotatedPage) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 600);
    Engine p(2);
    p.markDmm = 100;
    p.SetPageRotate(0);
    ASSERT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 2);
    std::vector<std::string> pages = file.Pages("print-rotated", 50);
    ASSERT_EQ(pages.size(), 2u);
    QImage turned(QString::fromStdString(pages[0]));
    QImage upright(QString::fromStdString(pages[1]));
    const int w = turned.width();
    // The mark lies 10 to 20 mm from the top and the right edge when turned.
    EXPECT_TRUE(InkNear(turned, w - 30, 30, 2));
    EXPECT_FALSE(InkNear(turned, 30, 30, 2));
    EXPECT_TRUE(InkNear(upright, 30, 30, 2));
    EXPECT_FALSE(InkNear(upright, w - 30, 30, 2));
}

// No printer: the error reaches the caller, nothing stays printing, and a
// later print works.
TEST(Quilprinterprint, NoPrinterRaisesAndALaterPrintWorks) {
    std::unique_ptr<TPrinter> none = testsupport::NoPrinter();
    TPrinter* before = SetPrinter(none.get());
    Engine p(3);
    EXPECT_THROW(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), EPrinter);
    EXPECT_FALSE(p.IsPrinting());
    EXPECT_FALSE(p.Computing());
    SetPrinter(before);
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 100);
    EXPECT_EQ(p.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 3);
    EXPECT_EQ(testsupport::PdfPageCount(file.Path()), 3);
}

TEST(Quilprinterprint, PageFromTheDefaultPrinter) {
    TempDir dir;
    {
        FilePrinter file(dir.File("p.pdf"), 300, QPageSize::A4, QPageLayout::Landscape);
        TQuilPrinter p(nullptr);
        p.SetPageFromDefaultPrinter();
        EXPECT_EQ(p.PageWidthDmm(), 2100);
        EXPECT_EQ(p.PageHeightDmm(), 2970);
        EXPECT_EQ(p.PageOrientation(), 1);
    }
    std::unique_ptr<TPrinter> none = testsupport::NoPrinter();
    TPrinter* before = SetPrinter(none.get());
    TQuilPrinter p(nullptr);
    p.SetPageWidthDmm(1000);
    p.SetPageFromDefaultPrinter();
    EXPECT_EQ(p.PageWidthDmm(), 1000);
    EXPECT_EQ(p.PageOrientation(), 0);
    SetPrinter(before);
}

// --- PDF -----------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    int recordsPerFile;
    bool splitByRecord;
    // file -> the page labels it holds
    std::vector<std::pair<std::string, std::vector<int>>> files;
};

// Pages with records 5, 5, 7, 9, split as the layout's records say.
TEST(Quilprinterprint, PdfSplitAlongRecords) {
    const SplitCase cases[] = {
        {"one record per file",
         1,
         false,
         {{"job_pag_1.pdf", {1, 2}}, {"job_pag_3.pdf", {3}}, {"job_pag_4.pdf", {4}}}},
        {"no split", 0, false, {{"job.pdf", {1, 2, 3, 4}}}},
        {"split by record",
         0,
         true,
         {{"job.pdf", {1, 2}}, {"job_pag_3.pdf", {3}}, {"job_pag_4.pdf", {4}}}},
        {"two records per file", 2, false, {{"job_pag_1.pdf", {1, 2, 3}}, {"job_pag_4.pdf", {4}}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfJob job;
        TWPPDFPrinter& pdf = job.pdf;
        Engine p(4);
        p.records = {5, 5, 7, 9};
        EXPECT_EQ(p.PrintAll(&pdf, c.recordsPerFile, {.splitByRecord = c.splitByRecord}, nullptr,
                             nullptr),
                  4);
        EXPECT_EQ(pdf.CanvasReference(), wprefPrinter);
        EXPECT_EQ(p.PrintDpi(), 600);
        std::vector<std::string> expected;
        for (const auto& [name, labels] : c.files)
            expected.push_back(name);
        EXPECT_EQ(testsupport::FilesIn(job.dir.Path()), expected);
        for (const auto& [name, labels] : c.files) {
            SCOPED_TRACE(name);
            const std::string path = job.dir.File(name);
            EXPECT_EQ(testsupport::PdfPageCount(path), static_cast<int>(labels.size()));
            EXPECT_EQ(testsupport::PdfPageSize(path), std::make_pair(595, 842));
            const std::string text = testsupport::PdfText(path);
            for (int page = 1; page <= 4; ++page) {
                const bool held = std::find(labels.begin(), labels.end(), page) != labels.end();
                EXPECT_EQ(text.find("Pagina " + std::to_string(page)) != std::string::npos, held)
                    << page;
            }
        }
        // The records stay readable after the print.
        EXPECT_EQ(p.PageRecords().ValueAt(2), 7);
    }
}

// The file written is the name given, ".pdf" added when it does not end so;
// split parts take that name without its ".pdf". Before, the name was cut
// at its last dot wherever it stood: "Riparto 1.5" wrote over "Riparto
// 1.pdf", a name in the folder "dati.2024" wrote "dati.pdf" beside it.
TEST(Quilprinterprint, APdfIsWrittenUnderTheNameGivenAndNoOther) {
    const struct {
        const char* given; // in the job's folder
        int recordsPerFile;
        std::vector<std::string> written;
    } cases[] = {
        {"Riparto 1.5", 0, {"Riparto 1.5.pdf"}},
        {"Riparto 1.5", 1, {"Riparto 1.5_pag_1.pdf", "Riparto 1.5_pag_3.pdf"}},
        {"riparto.txt", 0, {"riparto.txt.pdf"}},
        {"Riparto.PDF", 0, {"Riparto.PDF"}},
        {"Riparto.PDF", 1, {"Riparto_pag_1.pdf", "Riparto_pag_3.pdf"}},
        {"dati.2024/Riparto", 0, {"dati.2024/Riparto.pdf"}},
        {"Riparto.", 0, {"Riparto..pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.given) + ", " + std::to_string(c.recordsPerFile));
        PdfJob job;
        std::filesystem::create_directories(job.dir.File("dati.2024"));
        // What the cut names would have written over.
        const std::vector<std::string> others = {"Riparto 1.pdf", "riparto.pdf", "dati.pdf",
                                                 "Riparto.pdf", "dati.2024/Riparto"};
        for (const std::string& other : others)
            testsupport::WriteWholeFile(job.dir.File(other.c_str()), "vecchio");
        job.pdf.SetFileName(AnsiString(job.dir.File(c.given).c_str()));
        Engine p(3);
        p.records = {5, 5, 7};
        EXPECT_EQ(p.PrintAll(&job.pdf, c.recordsPerFile, {}, nullptr, nullptr), 3);
        for (const std::string& name : c.written)
            EXPECT_GT(testsupport::PdfPageCount(job.dir.File(name.c_str())), 0) << name;
        EXPECT_EQ(job.pdf.FileName().Str(), job.dir.File(c.written.back().c_str()));
        for (const std::string& other : others)
            EXPECT_TRUE(testsupport::ReadWholeFile(job.dir.File(other.c_str())) == "vecchio")
                << other << " was written over";
    }
    EXPECT_EQ(PdfFileName("a/b.c").ToStd(), "a/b.c.pdf");
    EXPECT_EQ(PdfFileName("a/b.Pdf").ToStd(), "a/b.Pdf");
}

// The callback sees the file being written and the record whose file is open.
TEST(Quilprinterprint, PdfCallbackSeesTheFile) {
    PdfJob job;
    TWPPDFPrinter& pdf = job.pdf;
    Engine p(4);
    p.records = {5, 5, 7, 9};
    Calls calls;
    EXPECT_EQ(p.PrintAll(&pdf, 1, {}, Record, &calls), 4);
    EXPECT_EQ(calls.progress,
              (std::vector<std::string>{"1/4 -> job_pag_1.pdf", "2/4 -> job_pag_1.pdf",
                                        "3/4 -> job_pag_1.pdf", "4/4 -> job_pag_3.pdf"}));
    EXPECT_EQ(calls.records, (std::vector<int>{-1, 5, 5, 7}));
    EXPECT_EQ(calls.files[3], job.dir.File("job_pag_3.pdf"));
}

// Stopped short of the last page: the answer is the page where it stopped,
// the file being written is deleted, files already ended stay whole.
TEST(Quilprinterprint, PdfStoppedLeavesNoPartialFile) {
    {
        PdfJob job;
        TWPPDFPrinter& pdf = job.pdf;
        Engine p(3);
        Calls calls;
        calls.refuseAt = 2;
        EXPECT_EQ(p.PrintAll(&pdf, 0, {}, Record, &calls), 1);
        EXPECT_TRUE(testsupport::FilesIn(job.dir.Path()).empty());
        EXPECT_FALSE(p.IsPrinting());
        EXPECT_FALSE(pdf.Printing());
    }
    {
        PdfJob job;
        TWPPDFPrinter& pdf = job.pdf;
        Engine p(4);
        p.records = {5, 5, 7, 9};
        Calls calls;
        calls.refuseAt = 4;
        // Stopped while job_pag_3.pdf was open: that one goes.
        EXPECT_EQ(p.PrintAll(&pdf, 1, {}, Record, &calls), 3);
        EXPECT_EQ(testsupport::FilesIn(job.dir.Path()),
                  (std::vector<std::string>{"job_pag_1.pdf"}));
        EXPECT_EQ(testsupport::PdfPageCount(job.dir.File("job_pag_1.pdf")), 2);
    }
}

// A range outside the layout makes no PDF at all, not an empty one.
TEST(Quilprinterprint, PdfInvalidRangeLeavesNoFile) {
    for (const auto& [from, to] : {std::pair{0, -1}, std::pair{1, 4}}) {
        SCOPED_TRACE(from);
        PdfJob job;
        Engine p(3);
        clsPdfPageSink sink(&job.pdf, 0, false);
        EXPECT_EQ(p.PrintPages(sink, "", from, to, false, nullptr, nullptr), 0);
        EXPECT_TRUE(testsupport::FilesIn(job.dir.Path()).empty());
        EXPECT_FALSE(job.pdf.Printing());
    }
}

// A device error (here a handler that raises mid-file, and a file that
// cannot be created) reaches the caller; no flag stays set, no partial file
// stays, and the next print works.
TEST(Quilprinterprint, PdfDeviceErrorReachesTheCaller) {
    PdfJob job;
    TWPPDFPrinter& pdf = job.pdf;
    Engine p(3);
    p.OnPrintPage = [](TObject*, int page, bool&, bool&, bool&) {
        if (page == 1) throw EWriteError("disco pieno");
    };
    EXPECT_THROW(p.PrintAll(&pdf, 0, {}, nullptr, nullptr), EWriteError);
    EXPECT_FALSE(p.IsPrinting());
    EXPECT_FALSE(p.Computing());
    EXPECT_FALSE(pdf.Printing());
    EXPECT_TRUE(testsupport::FilesIn(job.dir.Path()).empty());

    p.OnPrintPage = nullptr;
    pdf.SetFileName(AnsiString(job.dir.File("missing/job.pdf").c_str()));
    EXPECT_THROW(p.PrintAll(&pdf, 0, {}, nullptr, nullptr), EPrinter);
    EXPECT_FALSE(p.IsPrinting());

    pdf.SetFileName(AnsiString(job.dir.File("job.pdf").c_str()));
    EXPECT_EQ(p.PrintAll(&pdf, 0, {}, nullptr, nullptr), 3);
    EXPECT_EQ(testsupport::PdfPageCount(job.dir.File("job.pdf")), 3);
}

// keepOpen leaves the PDF document open for more pages.
TEST(Quilprinterprint, PdfKeptOpen) {
    PdfJob job;
    TWPPDFPrinter& pdf = job.pdf;
    Engine p(2);
    EXPECT_EQ(p.PrintAll(&pdf, 0, {.keepOpen = true}, nullptr, nullptr), 2);
    EXPECT_TRUE(pdf.Printing());
    pdf.EndDoc();
    EXPECT_EQ(testsupport::PdfPageCount(job.dir.File("job.pdf")), 2);
}

// --- Metafiles -------------------------------------------------------------------------

// Page 2 to <folder>/p2.emf on an A4 picture; the header read back holds
// the values the format gives for it.
TEST(Quilprinterprint, SaveEmfWritesThePage) {
    TempDir dir;
    Engine p(3);
    p.markDmm = 100;
    ASSERT_TRUE(p.SaveEmf(2, dir.File("p").c_str(), "Riparto 2026"));
    EXPECT_EQ(testsupport::FilesIn(dir.Path()), (std::vector<std::string>{"p2.emf"}));
    const std::string bytes = testsupport::ReadWholeFile(dir.File("p2.emf"));
    const testsupport::EmfContents e = testsupport::ReadEmf(bytes);
    EXPECT_EQ(e.error, "");
    EXPECT_EQ(e.signature, 0x464D4520u);
    EXPECT_EQ(e.version, 0x10000u);
    EXPECT_EQ(e.bytes, bytes.size());
    EXPECT_EQ(e.records, e.list.size());
    EXPECT_EQ(e.handles, 7);
    EXPECT_EQ(std::vector<int>(e.frame, e.frame + 4), (std::vector<int>{0, 0, 20999, 29699}));
    // The page is cleared over the whole sheet: 794 x 1123 pixels.
    EXPECT_EQ(std::vector<int>(e.bounds, e.bounds + 4), (std::vector<int>{0, 0, 793, 1122}));
    EXPECT_EQ(e.devicePixels[0], 794);
    EXPECT_EQ(e.devicePixels[1], 1123);
    EXPECT_EQ(e.deviceMillimetres[0], 210);
    EXPECT_EQ(e.deviceMillimetres[1], 297);
    EXPECT_EQ(e.deviceMicrometres[0], 210000);
    EXPECT_EQ(e.descriptionOffset, 108u);
    const std::string description("Quil\0Riparto 2026\0\0", 19);
    EXPECT_EQ(e.descriptionChars, description.size());
    EXPECT_EQ(e.description, description);
    EXPECT_EQ(e.texts, (std::vector<std::string>{"Pagina 2"}));
    // The metafile print is no device print.
    EXPECT_FALSE(p.IsPrinting());
}

TEST(Quilprinterprint, SaveEmfFailures) {
    TempDir dir;
    Engine p(3);
    EXPECT_FALSE(p.SaveEmf(4, dir.File("p").c_str(), "")) << "no such page";
    EXPECT_FALSE(p.SaveEmf(0, dir.File("p").c_str(), ""));
    EXPECT_FALSE(p.SaveEmf(1, dir.File("missing/p").c_str(), ""));
    EXPECT_TRUE(testsupport::FilesIn(dir.Path()).empty());
}

// The page recorded and replayed at scale 1 matches the page drawn
// directly, up to the edges of its text.
TEST(Quilprinterprint, MetafileReplayMatchesTheDirectPage) {
    Engine p(2);
    p.markDmm = 100;
    p.SetPageFrame(5);
    Surface direct(794, 1123, 96);
    ASSERT_TRUE(p.DrawPage(&direct.canvas, 1, 0, 0));
    TMetafile m;
    testsupport::SizeAsA4(m);
    {
        TMetafileCanvas canvas(&m, nullptr);
        ASSERT_TRUE(p.DrawPage(&canvas, 1, 0, 0));
    }
    Surface replay(794, 1123, 96);
    replay.canvas.StretchDraw(TRect(0, 0, 794, 1123), &m);
    direct.canvas.Release();
    replay.canvas.Release();
    int differences = 0;
    for (int y = 0; y < 1123; ++y)
        for (int x = 0; x < 794; ++x)
            if (direct.image.pixel(x, y) != replay.image.pixel(x, y)) ++differences;
    EXPECT_LT(differences, 100);
    EXPECT_TRUE(replay.Ink(45, 45)); // the mark at the content's corner
}
