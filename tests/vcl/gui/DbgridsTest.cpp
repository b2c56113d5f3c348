/*
 * Puts a database grid on a shown form and checks that grid and dataset stay in step. The grid
 * sees the data through a link that holds a window of records: keys and row changes move the
 * dataset's cursor, and the current row follows within that window. The tests also cover confirmed
 * deletion, painting and the loss of the data source.
 */
#include "platform/vcl/gui/Dbgrids.h"

#include "platform/vcl/core/Dbclient.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/support/Input.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace {

using vcltest::SendKey;

// A grid over ten numbered records, five of them in view.
struct DbGrid : ::testing::Test {
    TClientDataSet data{nullptr};
    TDataSource source{nullptr};
    TForm form{nullptr};
    // The form owns the grid, so no test deletes it. Being declared after the data and the source,
    // the form is destroyed first and takes the grid with it.
    TDBGrid* grid = new TDBGrid(&form);

    void SetUp() override {
        // The automatic numbers run from 1 to 10 in order, so Id() also tells the position of the
        // current record.
        data.FieldDefs()->Add("ID", ftAutoInc);
        data.FieldDefs()->Add("NAME", ftString, 10);
        data.CreateDataSet();
        for (int i = 1; i <= 10; ++i) {
            data.Append();
            data.FieldByName("NAME")->SetAsString(AnsiString("N") + AnsiString(i));
            data.Post();
        }
        data.First();
        source.SetDataSet(&data);
        form.SetBounds(0, 0, 300, 200);
        grid->SetParent(&form);
        // The height leaves room for the title row and five records; the row and paging numbers in
        // the tests rest on it.
        grid->SetBounds(0, 0, 280, 6 * 19 + 4);
        grid->SetDataSource(&source);
        form.Show();
    }
    int Id() { return data.FieldByName("ID")->AsInteger(); }
};

TEST_F(DbGrid, ColumnsComeFromTheFieldsAndRowsFromTheWindow) {
    EXPECT_EQ(grid->ColCount(), 3); // indicator, ID, NAME
    // ColumnField counts data columns from 0 and leaves out the indicator: ID is 0, NAME is 1.
    EXPECT_EQ(grid->ColumnField(1)->FieldName(), "NAME");
    EXPECT_EQ(grid->DataLink()->BufferCount(), 5);
    EXPECT_EQ(grid->RowCount(), 6);
    // Row 0 holds the titles, so the first record is in row 1.
    EXPECT_EQ(grid->Row(), 1);
    // A column added by hand replaces those derived from the fields, leaving the indicator and
    // NAME.
    grid->Columns()->Add("NAME");
    grid->LayoutGrid();
    EXPECT_EQ(grid->ColCount(), 2);
}

TEST_F(DbGrid, KeysAndClicksMoveTheCursor) {
    SendKey(grid, Qt::Key_Down, QString());
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(grid->Row(), 2);
    // Page Down moves by the five records in view, from 2 to 7. The window scrolls just far enough
    // to show 7, so it now holds 3 to 7.
    SendKey(grid, Qt::Key_PageDown, QString());
    EXPECT_EQ(Id(), 7);
    EXPECT_EQ(grid->Row(), 5); // the window moved; the current row is its last
    // FirstRecord counts from 0, so 2 means the record with ID 3.
    EXPECT_EQ(grid->DataLink()->FirstRecord(), 2);
    // Selecting a row moves the dataset too: row 2 of a window that starts at 3 is record 4.
    grid->SetRow(2);
    EXPECT_EQ(Id(), 4);
    SendKey(grid, Qt::Key_Up, QString());
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(DbGrid, CtrlDeleteAsksBeforeDeleting) {
    int answer = IDCANCEL;
    int asked = 0;
    // Answers the question in place of a user. The answer is captured by reference, so the test
    // can change it between key presses.
    TModalHookScope scope([&](TModalRequest&) {
        ++asked;
        return answer;
    });
    SendKey(grid, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_EQ(data.RecordCount(), 10);
    answer = IDOK;
    SendKey(grid, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_EQ(data.RecordCount(), 9);
    // Without dgConfirmDelete the third key press deletes at once, so the count of questions stays
    // at 2.
    grid->SetDBOptions(grid->DBOptions() - TDBGridOptions{dgConfirmDelete});
    SendKey(grid, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_EQ(data.RecordCount(), 8);
    EXPECT_EQ(asked, 2);
}

TEST_F(DbGrid, PaintingLeavesTheFieldsOnTheCurrentRecord) {
    // Drawing the other rows means reading other records; afterwards the fields must show record 3
    // again.
    data.MoveBy(2);
    grid->Repaint();
    QCoreApplication::processEvents();
    (void)grid->ClientWidget()->grab();
    // Still the record chosen before both the queued repaint and the direct grab.
    EXPECT_EQ(Id(), 3);
}

TEST_F(DbGrid, AFreedSourceEmptiesTheGrid) {
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(&data);
    grid->SetDataSource(gone.get());
    gone.reset();
    EXPECT_EQ(grid->DataSource(), nullptr);
    // Without data the grid keeps its title row and one empty row, and it must still be able to
    // paint.
    EXPECT_EQ(grid->RowCount(), 2);
    (void)grid->ClientWidget()->grab();
}

} // namespace
