#include "platform/vcl/gui/Graphics.h"

#include "platform/vcl/gui/Canvas.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Printers.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"
#include "tests/vcl/gui/probes/Fontwidths.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using testsupport::Surface;
using testsupport::TempDir;

namespace {

// A font configuration that finds the installed fonts and hints them in the
// given way. It reads the system's font cache when it is there (the cache
// holds what the font files contain, not how they are hinted), so a probe
// starts in a second or two instead of scanning every font again; what it
// must build goes into folder.
std::string FontConfig(const TempDir& folder, const std::string& name, const char* hinting,
                       const char* hintStyle, const char* autohint) {
    std::string path = folder.File(name);
    testsupport::WriteWholeFile(
        path, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
              "  <dir>/usr/share/fonts</dir>\n  <cachedir>" +
                  folder.File("cache") +
                  "</cachedir>\n  <cachedir>/var/cache/fontconfig</cachedir>\n"
                  "  <match target=\"font\">\n"
                  "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
                  "    <edit name=\"hinting\" mode=\"assign\"><bool>" +
                  hinting +
                  "</bool></edit>\n"
                  "    <edit name=\"hintstyle\" mode=\"assign\"><const>" +
                  hintStyle +
                  "</const></edit>\n"
                  "    <edit name=\"autohint\" mode=\"assign\"><bool>" +
                  autohint + "</bool></edit>\n  </match>\n</fontconfig>\n");
    return path;
}

// The probe program's table, measured under the font configuration at path.
std::string ProbeUnder(const std::string& configPath) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", QString::fromStdString(configPath));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(NIMBRA_FONT_PROBE, {});
    if (!probe.waitForFinished(testsupport::kHangBoundMs) || probe.exitCode() != 0) {
        ADD_FAILURE() << "probe failed: " << probe.readAllStandardError().toStdString();
        return {};
    }
    return probe.readAllStandardOutput().toStdString();
}

} // namespace

TEST(Graphics, WidthsDoNotDependOnTheMachinesHinting) {
    TempDir folder;
    std::string full = ProbeUnder(FontConfig(folder, "full.conf", "true", "hintfull", "false"));
    std::string none = ProbeUnder(FontConfig(folder, "none.conf", "false", "hintnone", "true"));
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full, none);
    EXPECT_EQ(full, vcltest::MeasureFontTable()); // and the same as this machine's
}

TEST(Graphics, WindowsFacesMapToInstalledMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"}, // narrower than DejaVu Sans, as Tahoma is
        {"MS Sans Serif", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"}, // as wide as Verdana
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"tahoma", "Liberation Sans"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono"}, // not a Windows face: kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapFontName(c.face), c.family) << c.face;
        TFont font;
        font.SetName(c.face);
        EXPECT_EQ(font.Name(), c.face);
        EXPECT_EQ(QFontInfo(font.QtFont()).family().toStdString(), c.family) << c.face;
    }
}

TEST(Graphics, APositiveHeightIsTheLargestCellThatFits) {
    struct Case {
        const char* face;
        int height, cell;
    } cases[] = {
        {"Tahoma", 11, 11},          {"Tahoma", 13, 12}, // no size of Liberation Sans has 13
        {"Tahoma", 16, 16},          {"Tahoma", 17, 17},          {"Tahoma", 18, 17},
        {"Tahoma", 24, 23},          {"Verdana", 12, 11},         {"Verdana", 16, 16},
        {"Times New Roman", 13, 12}, {"Times New Roman", 16, 16}, {"Courier New", 10, 9},
    };
    for (const Case& c : cases) {
        Surface s(10, 10, 96);
        s.canvas.Font()->SetName(c.face);
        s.canvas.Font()->SetHeight(c.height);
        EXPECT_EQ(s.canvas.TextHeight("Xg"), c.cell) << c.face << " " << c.height;
        // One pixel more would not fit.
        QFont bigger = s.canvas.Font()->QtFont();
        bigger.setPixelSize(bigger.pixelSize() + 1);
        QFontMetrics metrics(bigger);
        EXPECT_GT(metrics.ascent() + metrics.descent(), c.height) << c.face << " " << c.height;
    }
}

TEST(Graphics, AFontMeasuresAnewAfterEveryChange) {
    struct Case {
        const char* what;
        std::function<void(TFont&)> change;
    } cases[] = {
        {"name", [](TFont& f) { f.SetName("Courier New"); }},
        {"height", [](TFont& f) { f.SetHeight(-20); }},
        {"size", [](TFont& f) { f.SetSize(14); }},
        {"style", [](TFont& f) { f.SetStyle(TFontStyles{fsBold}); }},
        {"resolution", [](TFont& f) { f.SetPixelsPerInch(192); }},
        {"assign",
         [](TFont& f) {
             TFont other;
             other.SetName("Times New Roman");
             other.SetHeight(-30);
             f.Assign(&other);
         }},
    };
    for (const Case& c : cases) {
        TFont font;
        font.SetName("Arial");
        font.SetHeight(0); // the default size, which follows the resolution
        const int before = font.Metrics().horizontalAdvance("Ripartizione 0123");
        EXPECT_EQ(font.Metrics().horizontalAdvance("Ripartizione 0123"), before);
        c.change(font);
        EXPECT_NE(font.Metrics().horizontalAdvance("Ripartizione 0123"), before) << c.what;
        EXPECT_EQ(font.QtFont().pixelSize(), QFontInfo(font.ToQFont()).pixelSize()) << c.what;
    }
}

// Widths add up per character only where Qt's layout does; every text here
// must measure as Qt measures it, and fit as far as Qt's widths allow.
TEST(Graphics, TextsMeasureAndFitAsQtLaysThemOut) {
    struct Face {
        const char* name;
        int points, ppi;
        TFontStyles style;
    } faces[] = {
        {"Arial", 9, 600, {}},
        {"Arial", 9, 96, {fsBold}},
        {"Arial", 7, 720, {fsItalic}}, // fractional advances at a fine resolution
        {"Times New Roman", 11, 600, {}},
        {"Courier New", 10, 300, {}},
        {"Verdana", 8, 96, {fsBold, fsItalic}},
        {"Tahoma", 8, 96, {fsUnderline}},
    };
    std::string every; // each printable Windows-1252 character once
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != 0x7F) every += static_cast<char>(c);
    const std::string texts[] = {
        "Lettura 1234 del contatore 7 nella scala B, interno 12",
        "Totale \x80 1.234,56 - consumo m\xB3 \x85",
        "Unit\xE0 immobiliari: citt\xE0, perch\xE9, \xAB virgolette \xBB",
        "iiiiiiiiiilllllllll WWWWWWWW .......... ",
        every,
        // Measured by Qt whole: a TAB, a soft hyphen, a control, an unassigned byte.
        "Nome\tCognome\tImporto",
        "Ripar\xADtizione",
        std::string("a\x01"
                    "b"),
        "Condominio \x81 Aurora",
        "",
    };
    for (const Face& f : faces) {
        TFont font;
        font.SetPixelsPerInch(f.ppi);
        font.SetName(f.name);
        font.SetSize(f.points);
        font.SetStyle(f.style);
        const QFontMetrics& qt = font.Metrics();
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.ppi) + " dpi: " + text);
            const QString q = ToQString(AnsiString(text));
            const int width = qt.horizontalAdvance(q);
            EXPECT_EQ(font.TextWidth(text), width);
            // The longest beginning within each width up to the whole text's.
            for (int w = -1; w <= width + 1; w += std::max(1, width / 40)) {
                int expected = 0;
                while (expected < q.size() && qt.horizontalAdvance(q.left(expected + 1)) <= w)
                    ++expected;
                EXPECT_EQ(font.FitLength(text, w), expected) << "width " << w;
            }
        }
    }
}

// A font assigned in turn the styles of a print's cells keeps what each
// resolved to; it measures as a fresh font of each.
TEST(Graphics, AFontAssignedInTurnMeasuresAsAFreshOne) {
    TFont styles[3];
    styles[0].SetName("Arial");
    styles[0].SetSize(9);
    styles[1].SetName("Arial");
    styles[1].SetSize(9);
    styles[1].SetStyle(TFontStyles{fsBold});
    styles[2].SetName("Times New Roman");
    styles[2].SetSize(12);
    TFont canvasFont;
    canvasFont.SetPixelsPerInch(600);
    for (int round = 0; round < 3; ++round)
        for (TFont& style : styles) {
            canvasFont.Assign(&style);
            TFont fresh;
            fresh.SetPixelsPerInch(600);
            fresh.Assign(&style);
            EXPECT_EQ(canvasFont.TextWidth("Ripartizione 0123"),
                      QFontMetrics(fresh.ToQFont()).horizontalAdvance("Ripartizione 0123"));
            EXPECT_EQ(canvasFont.CellHeight(),
                      fresh.Metrics().ascent() + fresh.Metrics().descent());
            EXPECT_EQ(canvasFont.QtFont(), fresh.QtFont());
        }
}
