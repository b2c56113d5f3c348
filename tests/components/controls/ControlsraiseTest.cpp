// What the archive raises under the grid, the sheet and the lookup edit (as a
// remote archive does when its connection goes): a person's drag, typing or
// read lets it go on to the layer, which shows it; an operation that answers
// false or 0 keeps why for whoever tells the user.
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvanexcel.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvansheet.h"
#include "components/controls/Zorvedittcplinked.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "tests/support/Condomini.h"
#include "tests/support/TempDir.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using quilbase::clsString;
using testsupport::kInterni;

namespace {

// An archive component whose operations below raise while failing is set.
class RaisingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlSetColWidth(const int handle, const int column, const int width) override {
        Check();
        return TZorvanArchive::SqlSetColWidth(handle, column, width);
    }
    void SqlSetRowHeight(const int handle, const int height, const int row) override {
        Check();
        TZorvanArchive::SqlSetRowHeight(handle, height, row);
    }
    int SqlFindRowByIntColumn(const int handle, const int column, const int value, bool fromNext,
                              bool makeCurrent) override {
        Check();
        return TZorvanArchive::SqlFindRowByIntColumn(handle, column, value, fromNext, makeCurrent);
    }
    bool SqlMergeFromList(const int handle, const quilbase::clsCStrings& lines, const bool trim,
                          bool withHeader, bool clearFirst, bool unpivot) override {
        Check();
        return TZorvanArchive::SqlMergeFromList(handle, lines, trim, withHeader, clearFirst,
                                                unpivot);
    }
    bool ComputeSheets() override {
        Check();
        return TZorvanArchive::ComputeSheets();
    }
    void SetSheetColRowDims(int sheet, const quilbase::clsCInts& sizes, bool columns) override {
        Check();
        TZorvanArchive::SetSheetColRowDims(sheet, sizes, columns);
    }
    clsString QueryStr(const clsString& sql, const clsString& value, bool writeBack) override {
        Check();
        return TZorvanArchive::QueryStr(sql, value, writeBack);
    }
    bool failing = false;
    const char* message = "no connection";

private:
    void Check() const {
        if (failing) throw Exception(message);
    }
};

class ControlsRaise : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        raising.SetArchive(clsString(Path().c_str()));
        raising.SetConnected(true);
        ASSERT_TRUE(raising.GetConnected());
        units.SetSql(kInterni);
        units.SetZorvanArchive(&raising);
        units.SetConnected(true);
        ASSERT_TRUE(units.GetConnected());
        source.SetZorvanDataSet(&units);
        grid.SetZorvanDataSource(&source);
        grid.ShowData();
        ASSERT_GT(grid.ColCount(), 2);
        sheet.SetZorvanDataSource(&source);
        linked.FieldName = "idCondominio";
        linked.TextFieldTable = "Condomini";
        linked.TextFieldName = "Nome";
        linked.TextFieldIdName = "idCondominio";
        linked.SetZorvanDataSource(&source);
        ASSERT_TRUE(linked.Reload(true));
    }
    void TearDown() override {
        raising.failing = false;
        linked.SetZorvanDataSource(nullptr);
        sheet.SetZorvanDataSource(nullptr);
        grid.SetZorvanDataSource(nullptr);
        source.SetZorvanDataSet(nullptr);
        units.SetConnected(false);
    }

    RaisingArchive raising{nullptr};
    TZorvanDataSet units{nullptr};
    TZorvanDataSource source{nullptr};
    TZorvanGrid grid{nullptr};
    TZorvanSheet sheet{nullptr};
    TZorvEditTcpLinked linked{nullptr};
};

struct GoesOnCase {
    const char* what;
    std::function<void()> act;
};

// Before, each of these swallowed the raise: a width or a merge silently not
// stored, a lookup shown empty, and the person never told why.
TEST_F(ControlsRaise, WhatAPersonsActionRaisesGoesOnToTheLayer) {
    const GoesOnCase cases[] = {
        {"a grid column width dragged", [this] { grid.SetColWidths(2, 177); }},
        {"a sheet column width dragged", [this] { sheet.SetColWidths(1, 133); }},
        {"the lookup edit's text", [this] { linked.GetSourceText(); }},
        {"the data set's merge of the clipboard",
         [this] {
             Clipboard()->SetAsText("9\t1\tNuovo");
             EXPECT_TRUE(units.MergeFromClipboard(false, false, clsString()));
         }},
    };
    for (const GoesOnCase& c : cases) {
        SCOPED_TRACE(c.what);
        raising.failing = true;
        try {
            c.act();
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "no connection");
        }
        raising.failing = false;
    }
}

struct SizeCase {
    const char* what;
    TCustomGrid* grid;
    bool columns;
};

// A size whose store raises still reaches the grid's own refresh: before, the
// scroll bars kept the old extent, so a column dragged wider than the view
// could not be scrolled to.
TEST_F(ControlsRaise, ASizeWhoseStoreRaisesStillResizesTheScrollBars) {
    const SizeCase cases[] = {
        {"a grid column", &grid, true},
        {"a grid row", &grid, false},
        {"a sheet column", &sheet, true},
        {"a sheet row", &sheet, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomGrid& g = *c.grid;
        ASSERT_GT(c.columns ? g.ColCount() - g.FixedCols() : g.RowCount() - g.FixedRows(), 1);
        g.SetBounds(0, 0, 4000, 4000);
        QScrollBar* bar = c.columns ? g.ScrollArea()->horizontalScrollBar()
                                    : g.ScrollArea()->verticalScrollBar();
        ASSERT_EQ(bar->maximum(), 0);
        raising.failing = true;
        try {
            if (c.columns)
                g.SetColWidths(g.ColCount() - 1, 9000);
            else
                g.SetRowHeights(g.RowCount() - 1, 9000);
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "no connection");
        }
        raising.failing = false;
        EXPECT_GT(bar->maximum(), 0);
    }
}

// Before, what the checks before the merge raised (here the warning of a
// refused value, whose box cannot be shown) answered 0 without a reason.
TEST_F(ControlsRaise, AGridMergeWhoseChecksRaiseKeepsWhy) {
    TModalHookScope noBox([](TModalRequest&) -> int { throw Exception("nessuna finestra"); });
    EXPECT_EQ(grid.MergeFromText("1\t1\tRossa\t1\tabc", false), 0);
    EXPECT_EQ(grid.GetMergeError(), clsString("nessuna finestra"));
    EXPECT_EQ(units.GetTextFieldByName("Nome", 0, kPlainField), clsString("Rossi"));
}

// Before, the merge answered 0 and the reason was lost.
TEST_F(ControlsRaise, AGridMergeThatRaisesAnswersNothingMergedAndKeepsWhy) {
    EXPECT_EQ(grid.GetMergeError(), clsString());
    raising.failing = true;
    EXPECT_EQ(grid.MergeFromText("1\t1\tRossa", false), 0);
    EXPECT_EQ(grid.GetMergeError(), clsString("no connection"));
    raising.failing = false;
    EXPECT_EQ(units.GetTextFieldByName("Nome", 0, kPlainField), clsString("Rossi"));
}

// Before, the refusal said the text could not be read.
TEST_F(ControlsRaise, APasteWhoseChecksRaiseNamesWhyInItsRefusal) {
    raising.failing = true;
    const TGridPaste result = grid.PasteText("idInterno\tNome\r\n1\tRossa");
    raising.failing = false;
    EXPECT_EQ(result.refusal, AnsiString("Non ho incollato nulla: no connection."));
    EXPECT_EQ(units.GetTextFieldByName("Nome", 0, kPlainField), clsString("Rossi"));
}

// Before, a reason that ended its own sentence gave "..".
TEST_F(ControlsRaise, APasteRefusalEndsWithOneFullStop) {
    raising.failing = true;
    raising.message = "connessione persa.";
    const TGridPaste result = grid.PasteText("idInterno\tNome\r\n1\tRossa");
    raising.failing = false;
    EXPECT_EQ(result.refusal, AnsiString("Non ho incollato nulla: connessione persa."));
}

// Before, the operation answered false and the reason was lost.
TEST_F(ControlsRaise, ASheetOperationThatRaisesAnswersFalseAndKeepsWhy) {
    EXPECT_EQ(sheet.GetSheetError(), clsString());
    raising.failing = true;
    EXPECT_FALSE(sheet.Compute());
    EXPECT_EQ(sheet.GetSheetError(), clsString("no connection"));
    // The reason stays until the next failure.
    raising.failing = false;
    sheet.Compute();
    EXPECT_EQ(sheet.GetSheetError(), clsString("no connection"));
}

// Before, OleOpen answered false without a word of why.
TEST(ExcelOpenError, AWorkbookThatCannotBeOpenedKeepsWhy) {
    testsupport::TempDir dir;
    TZorvanExcel excel(nullptr);
    EXPECT_EQ(excel.GetOleError(), clsString());
    EXPECT_FALSE(excel.OleOpen(clsString(dir.File("missing.xlsx").c_str())));
    EXPECT_FALSE(excel.GetOleError().IsEmpty());
}

} // namespace
