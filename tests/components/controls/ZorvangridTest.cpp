#include "components/controls/Zorvangrid.h"

#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Clstableinfo.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Campi.h"
#include "tests/support/Ink.h"
#include "tests/support/Input.h"
#include "tests/support/Recorder.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsPCollection;
using quilbase::clsString;
using vcltest::SendKey;
using vcltest::SendMouse;
using vcltest::TypeText;

namespace {

// Interni's idCondominio shown by the name of its condominium.
const char* const kLinked = "idCondominio=Condomini.idCondominio:Nome";

// The grid with its handlers in reach, recording the font style each data
// cell was drawn with.
class TTestGrid : public TZorvanGrid {
public:
    explicit TTestGrid(TComponent* owner = nullptr) : TZorvanGrid(owner) {}

    using TZorvanGrid::ColWidthsChanged;
    using TZorvanGrid::DblClick;
    using TZorvanGrid::GetEditStyle;
    using TZorvanGrid::GetEditText;
    using TZorvanGrid::MoveColumn;
    using TZorvanGrid::MoveRow;
    using TZorvanGrid::SetEditText;

    std::map<std::pair<int, int>, TFontStyles> styles;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override {
        TZorvanGrid::DrawCell(col, row, rect, state);
        styles[{col, row}] = Canvas()->Font()->Style();
    }
};

class DataGrid : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        grid = new TTestGrid(nullptr);
        grid->SetName("Griglia");
        Place(grid, 0, 0, 600, 250);
    }

    void TearDown() override {
        BoundFormTest::TearDown();
        delete grid;
    }

    // Bound and connected with the cursor on data row 0; the editing option on.
    void Show(const char* hidden = "") {
        grid->SetHiddenColumns(hidden);
        grid->SetOptions(grid->Options() << goEditing);
        grid->SetZorvanDataSource(source.get());
        ConnectAt(0);
    }

    std::string Text(int col, int row) { return grid->GetEditText(col, row).c_str(); }

    // The shown titles, "|" between them.
    std::string Titles() {
        std::string out;
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            out += (c > grid->FixedCols() ? "|" : "") + Text(c, 0);
        return out;
    }

    int GridCol(const char* field) {
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            if (Text(c, 0) == ToAnsi(TZorvanGrid::TitleOf(field)).c_str()) return c;
        return -1;
    }

    QImage Shot() {
        QCoreApplication::processEvents();
        return grid->ClientWidget()->grab().toImage();
    }

    // The columns of the cell that carry ink (not the cell's background).
    std::pair<int, int> InkSpan(const QImage& image, int col, int row) {
        const TRect r = grid->CellRect(col, row);
        const QColor ground = image.pixelColor(r.Left + 2, r.Bottom - 3);
        int first = -1, last = -1;
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 2; ++y)
                if (image.pixelColor(x, y) != ground) {
                    if (first < 0) first = x - r.Left;
                    last = x - r.Left;
                }
        return {first, last};
    }

    TInplaceEditList* Editor() { return dynamic_cast<TInplaceEditList*>(grid->InplaceEditor()); }

    // Saves the archive, loads it again from its file and reconnects the
    // data set: what a cell holds then is what the file keeps.
    void SaveAndReload() {
        ASSERT_TRUE(archive.Save(false));
        archive.SetConnected(false);
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        dataSet->Reload(true);
        ASSERT_TRUE(dataSet->GetConnected());
    }

    // Every row's key is there, is not 0 and is no other row's.
    void ExpectKeysUnique(const char* field) {
        std::set<std::string> seen;
        for (int r = 0; r < dataSet->GetRowCount(); ++r) {
            const std::string key = FieldText(field, r);
            EXPECT_NE(key, "0") << "row " << r;
            EXPECT_TRUE(seen.insert(key).second) << "row " << r << " repeats key " << key;
        }
    }

    // The warnings shown, answered OK.
    std::vector<std::string> warnings;
    const TModalHookScope boxes{[this](TModalRequest& r) {
        warnings.push_back(r.Text.Str());
        return IDOK;
    }};
    TTestGrid* grid = nullptr;
};

// --- Columns, titles, row numbers --------------------------------------------------------

TEST(DataGridTitles, FollowTheRuleForIdsAndCapitals) {
    const std::pair<const char*, const char*> cases[] = {
        {"idUso", " Uso"},
        {"Nome", " Nome"},
        {"CodiceFiscale", " Codice Fiscale"},
        {"IBAN", " IBAN"},
        {"numeroPersone", "numero Persone"},
        {"id", ""},
        {"idea", "ea"},       // "id" goes whatever follows it
        {"IdUso", " Id Uso"}, // only a lowercase "id" is dropped
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(TZorvanGrid::TitleOf(name).ToStd(), title) << name;
}

TEST_F(DataGrid, ShowsEveryFieldButTheHiddenOnesUnderTheirTitles) {
    Show();
    EXPECT_EQ(Titles(), " Interno| Condominio| Nome| Ordine| Quota| Importo| Data| Matricola");
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(Text(3, 1), "Rossi");
    EXPECT_EQ(Text(3, 5), "Gialli");
    EXPECT_EQ(Text(0, 0), "");

    // Blanks around the names and letter case do not matter.
    const char* const spellings[] = {"idInterno,Quota", "idInterno, Quota", " IDINTERNO , quota"};
    for (const char* hidden : spellings) {
        grid->SetHiddenColumns(hidden);
        grid->ShowData();
        EXPECT_EQ(Titles(), " Condominio| Nome| Ordine| Importo| Data| Matricola") << hidden;
        EXPECT_EQ(Text(2, 1), "Rossi") << hidden;
    }
    // Every field hidden: one blank column.
    grid->SetHiddenColumns("idInterno,idCondominio,Nome,Ordine,Quota,Importo,Data,Matricola");
    grid->ShowData();
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(Text(1, 1), "");
}

TEST_F(DataGrid, SettingHiddenColumnsDoesNotRebuild) {
    Show();
    grid->SetHiddenColumns("Nome");
    EXPECT_EQ(grid->ColCount(), 9);
    EXPECT_EQ(grid->GetHiddenColumns(), "Nome");
}

TEST_F(DataGrid, RowNumbersAndTheWidthOfColumnZero) {
    Show();
    EXPECT_EQ(Text(0, 1), "");
    grid->ShowRowNumber = true;
    EXPECT_EQ(Text(0, 1), "1");
    EXPECT_EQ(Text(0, 5), "5");
    // Six grid rows: the width of "7x".
    grid->Canvas()->SetFont(grid->Font());
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas()->TextWidth("7x"));
}

TEST_F(DataGrid, UnboundOrDisconnectedShowsOneBlankCellAndRefusesMoves) {
    grid->ShowData();
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    grid->SetRowCount(4);
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 1);
    grid->Canvas()->SetFont(grid->Font());
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas()->TextWidth("5x"));
    grid->SetZorvanDataSource(source.get()); // data set not connected
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(Text(1, 0), "");
}

// --- Drawing --------------------------------------------------------------------------------

TEST_F(DataGrid, EvenRowsAreShadedButTheCurrentCell) {
    Show();
    grid->SetSelection({2, 2, 2, 2});
    const QImage image = Shot();
    const QColor shade = ToQColor(0xF6F6F6);
    auto ground = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return image.pixelColor((r.Left + r.Right) / 2, r.Bottom - 3);
    };
    for (int row : {2, 4}) {
        EXPECT_EQ(ground(1, row), shade) << row;
        EXPECT_EQ(ground(4, row), shade) << row;
    }
    for (int row : {1, 3, 5})
        EXPECT_NE(ground(1, row), shade) << row;
    EXPECT_NE(ground(2, 2), shade); // the current cell
}

TEST_F(DataGrid, LinkedFieldsAreItalicLeftTextsAndDatesLeftNumbersRight) {
    archive.SetLinkedFields("Interni", kLinked);
    Show("Matricola");
    grid->SetWidth(1400); // all columns in view
    const QImage image = Shot();
    struct Case {
        const char* field;
        bool left, italic;
    } const cases[] = {
        {"idCondominio", true, true}, {"Nome", true, false},   {"Data", true, false},
        {"idInterno", false, false},  {"Quota", false, false}, {"Importo", false, false},
        {"Ordine", false, false},
    };
    for (const Case& c : cases) {
        const int col = GridCol(c.field);
        ASSERT_GE(col, 0) << c.field;
        const int width = grid->ColWidths(col);
        const auto [first, last] = InkSpan(image, col, 3);
        ASSERT_GE(first, 0) << c.field;
        if (c.left)
            EXPECT_LT(first, width / 3) << c.field;
        else
            EXPECT_GT(last, width * 2 / 3) << c.field;
        EXPECT_EQ(grid->styles[std::make_pair(col, 3)].Contains(fsItalic), c.italic) << c.field;
    }
    EXPECT_EQ(Text(GridCol("idCondominio"), 3), "Betulle");
}

// --- One line a row, column widths ----------------------------------------------------------

// A narrow column: every text stays on the one line of its row, cut with an
// ellipsis that reaches the column's right part; a wide one shows it whole.
TEST_F(DataGrid, ARowOfOneLineShowsItsTextOnOneLineEndingInAnEllipsis) {
    Show();
    const char* const texts[] = {"Condominio Grande", "Via Universita 1", "Tabella di riparto",
                                 "Rossi Mario Giuseppe"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(dataSet->SetTextFieldByName("Nome", texts[r], r, kPlainField));
    }
    const int nome = GridCol("Nome"), data = GridCol("Data");
    grid->SetColWidths(nome, 70);
    grid->SetColWidths(data, 50);
    QImage image = Shot();
    image.save(QString::fromStdString(testsupport::ShotPath("grid-one-line.png")));
    grid->Canvas()->SetFont(grid->Font());
    const int line = grid->Canvas()->TextHeight("M");
    for (int col : {nome, data})
        for (int row = 1; row <= 4; ++row) {
            const TRect cell = grid->CellRect(col, row);
            const testsupport::InkBox ink = testsupport::DarkInk(image, cell);
            ASSERT_FALSE(ink.Empty()) << col << "," << row;
            EXPECT_LE(ink.bottom, 1 + line) << "a second line in " << col << "," << row;
            EXPECT_GT(ink.right, cell.Width() * 2 / 3) << col << "," << row;
            EXPECT_LT(ink.right, cell.Width() - 1) << col << "," << row;
        }
    // Wide enough: the whole text, one line.
    grid->Canvas()->SetFont(grid->Font());
    const int whole = grid->Canvas()->TextWidth("Tabella di riparto");
    grid->SetColWidths(nome, whole + 10);
    image = Shot();
    const testsupport::InkBox ink = testsupport::DarkInk(image, grid->CellRect(nome, 3));
    // The ink is narrower than the advance by the glyphs' side bearings.
    EXPECT_NEAR(ink.Width(), whole, 6);
    EXPECT_LE(ink.bottom, 1 + line);
}

TEST_F(DataGrid, TheColumnsOfANewArchiveFitTheirTitlesAndUsualContents) {
    archive.SetLinkedFields("Interni", kLinked);
    Show();
    QImage image = Shot();
    image.save(QString::fromStdString(testsupport::ShotPath("grid-new-archive.png")));
    TCanvas* canvas = grid->Canvas();
    const auto width = [&](const std::string& text) {
        canvas->SetFont(grid->Font());
        return canvas->TextWidth(AnsiString(text.c_str()));
    };
    const struct Case {
        const char* field;
        std::string content;
    } cases[] = {
        {"idCondominio", "Condominio Via Universita"}, // linked: a name
        {"Nome", "Condominio Via Universita"},
        {"Data", "31/12/2024"},
        {"Importo", "123.456,78"},
        {"Quota", "123.456,78"},
        {"Ordine", "99999"},
        {"idInterno", "99999"},
        {"Matricola", "1000000000001"}, // a 64-bit serial number
    };
    for (const Case& c : cases) {
        const int col = GridCol(c.field);
        ASSERT_GE(col, 0) << c.field;
        EXPECT_GE(grid->ColWidths(col), width(c.content) + 3) << c.field;
        EXPECT_GE(grid->ColWidths(col), width(Text(col, 0)) + 3) << c.field;
    }
    // Sized by hand: stored and kept by the next rebuild.
    const int nome = GridCol("Nome");
    grid->SetColWidths(nome, 90);
    grid->ShowData();
    EXPECT_EQ(grid->ColWidths(nome), 90);
}

// --- Editing -----------------------------------------------------------------------------------

TEST_F(DataGrid, TypingIntoTheBlankRowOfAnEmptyDataSetMakesTheFirstRow) {
    dataSet->SetSql(testsupport::kNoInterni);
    Show();
    ASSERT_EQ(dataSet->GetRowCount(), 0);
    EXPECT_EQ(grid->RowCount(), 2);
    grid->SetCol(3);
    SendKey(grid, 'Z', "Z", Qt::ShiftModifier);
    ASSERT_TRUE(grid->EditorMode());
    TypeText(grid->InplaceEditor(), "eta");
    EXPECT_EQ(dataSet->GetRowCount(), 1);
    EXPECT_EQ(FieldText("Nome", 0), "Zeta");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(dataSet->GetRowCount(), 1);
    EXPECT_EQ(FieldText("Nome", 0), "Zeta");
}

// The first key typed on a cell opens its editor on that character alone.
// One that Windows-1252 cannot hold stays as typed, so the cell's check
// refuses it with its warning rather than storing "?".
TEST_F(DataGrid, TheFirstKeyTypedOnACellOpensItsEditorOnWhatWasTyped) {
    struct Case {
        const char* typed;  // UTF-8
        const char* stored; // null: refused
    } cases[] = {
        {"V", "V"},
        {"\xC3\xA8", "\xE8"},          // è, held
        {"\xC5\x82", nullptr},         // ł
        {"\xF0\x9F\x98\x80", nullptr}, // an emoji, two UTF-16 units
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->SetSelection({3, 2, 3, 2});
        ASSERT_FALSE(grid->EditorMode());
        warnings.clear();
        const std::string before = FieldText("Nome", 1);
        SendKey(grid, 0, QString::fromUtf8(c.typed));
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->InplaceEditor()->Widget()->property("text").toString(),
                  QString::fromUtf8(c.typed));
        SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
        if (c.stored) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(FieldText("Nome", 1), c.stored);
            continue;
        }
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(FieldText("Nome", 1), before);
        SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
        EXPECT_FALSE(grid->EditorMode());
    }
}

TEST_F(DataGrid, APickWritesItsKeyAPartialTextNothingAndEscapeUndoes) {
    archive.SetLinkedFields("Interni", kLinked);
    Show();
    const int col = GridCol("idCondominio");
    EXPECT_EQ(grid->GetEditStyle(col, 1), esPickList);
    EXPECT_EQ(grid->GetEditStyle(GridCol("Nome"), 1), esSimple);
    grid->SetSelection({col, 3, col, 3}); // Verdi, in Betulle (2)
    grid->ShowEditor();
    ASSERT_NE(Editor(), nullptr);
    Editor()->DropDown();
    QListWidget* list = static_cast<QListWidget*>(Editor()->PickList()->Widget());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Aurora");
    Editor()->PickList()->SetItemIndex(0);
    Editor()->CloseUp(true);
    EXPECT_EQ(FieldText("idCondominio", 2), "1");

    // Typed: the parts name nothing and write nothing; the whole name writes.
    Editor()->SetText("Bet");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    Editor()->SetText("");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    Editor()->SetText("Betulle");
    EXPECT_EQ(FieldText("idCondominio", 2), "2");
    grid->HideEditor();

    // Escape gives the opening text back, and with it the opening key.
    grid->ShowEditor();
    Editor()->SetText("Aurora");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(FieldText("idCondominio", 2), "2");
    EXPECT_EQ(dataSet->GetRowCount(), 5);
}

// A link whose empty value means something (an item of no use is for every
// use) takes an emptied cell as that value, as the form's combo does with
// Backspace; a part of a name still writes nothing.
TEST_F(DataGrid, AnEmptiedCellOfALinkThatAllowsNoValueWritesNone) {
    archive.SetLinkedFields("Interni", kLinked);
    dataSet->SetEmptyLinkAllowed("idCondominio");
    Show();
    const int col = GridCol("idCondominio");
    grid->SetSelection({col, 3, col, 3}); // Verdi, in Betulle (2)
    grid->ShowEditor();
    ASSERT_NE(Editor(), nullptr);
    Editor()->SetText("Bet");
    EXPECT_EQ(FieldText("idCondominio", 2), "2");
    Editor()->SetText("");
    EXPECT_EQ(FieldText("idCondominio", 2), "0");
    grid->HideEditor();
    EXPECT_EQ(FieldText("idCondominio", 2), "0");
    EXPECT_EQ(Text(col, 3), "") << "it shows no name";
}

TEST_F(DataGrid, APlainFieldIsWrittenAsTypedAndCheckedWhenItsEditorClosesOrTheFocusLeaves) {
    Show();
    grid->SetSelection({3, 2, 3, 2});
    dataSet->SetModified(false);
    // Shown and left: nothing is written.
    grid->ShowEditor();
    grid->HideEditor();
    EXPECT_FALSE(dataSet->GetModified());

    // Each keystroke writes what the field holds (a save in the middle of
    // typing loses nothing); Escape hands the stored value back.
    grid->ShowEditor();
    TypeText(grid->InplaceEditor(), "Bia");
    EXPECT_EQ(FieldText("Nome", 1), "Bia");
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(FieldText("Nome", 1), "Bianchi");

    // The focus leaving the editor checks and writes its text; the editor
    // stays open, and Escape still cancels the whole edit.
    grid->ShowEditor();
    TypeText(grid->InplaceEditor(), "Blu");
    Leave(grid->InplaceEditor());
    EXPECT_EQ(FieldText("Nome", 1), "Blu");
    EXPECT_TRUE(grid->EditorMode());
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_EQ(FieldText("Nome", 1), "Bianchi");

    // Enter writes it and moves on.
    grid->ShowEditor();
    TypeText(grid->InplaceEditor(), "Viola");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(FieldText("Nome", 1), "Viola");
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_TRUE(warnings.empty());
}

// What the grid writes reaches the other views of its source (a pane of
// fields beside it) once it is finished, as kind 16: nothing at each
// keystroke, one record when the text is taken, and one when Escape puts
// back the value the keystrokes had replaced.
TEST_F(DataGrid, TheOtherViewsHearAFinishedTextNotItsKeystrokes) {
    const struct {
        const char* what;
        std::function<void(TTestGrid&)> finish;
        const char* stored;
    } cases[] = {
        {"Return", [](TTestGrid& g) { SendKey(g.InplaceEditor(), Qt::Key_Return, "\r"); }, "Viola"},
        {"the focus leaving", [this](TTestGrid& g) { Leave(g.InplaceEditor()); }, "Viola"},
        {"Escape", [](TTestGrid& g) { SendKey(g.InplaceEditor(), Qt::Key_Escape, "\x1B"); },
         "Bianchi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show();
        ASSERT_TRUE(dataSet->SetTextFieldByName("Nome", "Bianchi", 1, kPlainField));
        grid->SetSelection({GridCol("Nome"), 2, GridCol("Nome"), 2});
        testsupport::Recorder other("Altri");
        other.LinkTo(source.get(), source->GetNotify());
        grid->ShowEditor();
        TypeText(grid->InplaceEditor(), "Viola");
        EXPECT_EQ(FieldText("Nome", 1), "Viola") << "each keystroke is written";
        EXPECT_EQ(other.seen, std::vector<std::string>{}) << "and told to nobody";
        c.finish(*grid);
        EXPECT_EQ(FieldText("Nome", 1), c.stored);
        EXPECT_EQ(other.seen, std::vector<std::string>{"Interni:16:0:0"});
        other.LinkTo(nullptr, nullptr);
        grid->HideEditor();
    }
    EXPECT_TRUE(warnings.empty());
}

// A value another control writes into the cell while its editor stands
// open (a date picked in a pane beside the grid) is no edit of the editor's:
// closing it, Escape or a move leaves that value, and the editor not edited
// shows it at the next notification. Escape undoes only what the editor
// typed itself, never over the other control's value.
TEST_F(DataGrid, AValueWrittenElsewhereWhileTheEditorStandsOpenStays) {
    const struct {
        const char* what;
        bool typed; // the editor typed "Bia" before the other write
        std::function<void(TTestGrid&)> close;
        const char* stays;
    } cases[] = {
        {"closed", false, [](TTestGrid& g) { g.HideEditor(); }, "Gialli"},
        {"Escape", false, [](TTestGrid& g) { SendKey(g.InplaceEditor(), Qt::Key_Escape, "\x1B"); },
         "Gialli"},
        {"a move", false, [](TTestGrid& g) { g.SetRow(g.Row() + 1); }, "Gialli"},
        {"Escape after typing", true,
         [](TTestGrid& g) { SendKey(g.InplaceEditor(), Qt::Key_Escape, "\x1B"); }, "Gialli"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show();
        ASSERT_TRUE(dataSet->SetTextFieldByName("Nome", "Bianchi", 1, kPlainField));
        grid->SetSelection({3, 2, 3, 2});
        grid->ShowEditor();
        if (c.typed) TypeText(grid->InplaceEditor(), "Bia");
        dataSet->SetCurrentRow(1);
        ASSERT_TRUE(dataSet->SetTextFieldByName("Nome", "Gialli", kCurrentRow, kPlainField));
        dataSet->Refresh(nmDataChanged);
        if (!c.typed) {
            EXPECT_EQ(grid->InplaceEditor()->Text().Str(), "Gialli") << "shown";
        }
        c.close(*grid);
        EXPECT_EQ(FieldText("Nome", 1), c.stays);
        grid->HideEditor();
    }
    EXPECT_TRUE(warnings.empty());
}

// --- Notifications -----------------------------------------------------------------------------

TEST_F(DataGrid, ARowAppendedByTheDataSetGrowsTheGridByOneAndFurtherRowsAreIgnored) {
    Show();
    ASSERT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(dataSet->NewDataRow({.move = true}), 5);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Row(), 6);
    EXPECT_EQ(grid->Col(), 1);

    // Two rows on while the grid does not listen: the second is beyond it.
    EXPECT_TRUE(grid->EnableUpdates(false));
    EXPECT_GE(dataSet->NewDataRow({.move = true}), 0);
    EXPECT_GE(dataSet->NewDataRow({.move = true}), 0);
    EXPECT_FALSE(grid->EnableUpdates(true));
    const clsNotifyMessage moved(dataSet.get(), nmCursorChanged, dataSet->GetSqlId(), 7);
    EXPECT_TRUE(grid->NotifyMe(&moved));
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Row(), 6);
}

TEST_F(DataGrid, WithUpdatesOffEveryKindIsIgnoredEvenConnectAndReload) {
    Show();
    EXPECT_TRUE(grid->EnableUpdates(false));
    EXPECT_FALSE(grid->EnableUpdates(false));
    grid->SetHiddenColumns("Nome");
    dataSet->SetConnected(false);
    dataSet->SetConnected(true); // kind 2
    dataSet->Reload(true);       // kinds 1, 2, 4
    EXPECT_EQ(grid->ColCount(), 9);
    for (enmNotifyMessage kind : {nmConnected, nmReloaded, nmCursorChanged}) {
        const clsNotifyMessage m(dataSet.get(), kind, 0, 0);
        EXPECT_FALSE(grid->NotifyMe(&m)) << kind;
    }
    EXPECT_FALSE(grid->EnableUpdates(true));
    dataSet->Reload(true);
    EXPECT_EQ(grid->ColCount(), 8);
}

TEST_F(DataGrid, MovingTheGridMovesTheDataSetAndBack) {
    Show();
    grid->SetRow(4);
    EXPECT_EQ(dataSet->GetCurrentRow(), 3);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(DataGrid, ADestroyedSourceIsForgotten) {
    Show();
    source.reset();
    EXPECT_EQ(grid->GetZorvanDataSource(), nullptr);
    EXPECT_EQ(Text(3, 1), "");
}

// --- Row and column operations ----------------------------------------------------------

TEST_F(DataGrid, EnterMovesRightThenToTheNextRowAndOnTheLastCellMakesNoRow) {
    Show();
    const int last = grid->ColCount() - 1;
    grid->SetSelection({last - 1, 2, last - 1, 2});
    SendKey(grid, Qt::Key_Return, "\r");
    EXPECT_EQ(grid->Col(), last);
    EXPECT_EQ(grid->Row(), 2);
    grid->HideEditor();
    SendKey(grid, Qt::Key_Return, "\r");
    // The first column that is not the key: idInterno takes no typing.
    EXPECT_EQ(grid->Col(), GridCol("idCondominio"));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(dataSet->GetRowCount(), 5);

    // The last cell: Return ends the value typed there and stays; a row
    // left empty would be stored and counted.
    grid->HideEditor();
    grid->SetSelection({last, 5, last, 5});
    grid->ShowEditor();
    TypeText(grid->InplaceEditor(), "7");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(FieldText(dataSet->GetFieldName(dataSet->GetColCount() - 1).ToStd().c_str(), 4), "7");
    SendKey(grid, Qt::Key_Return, "\r");
    SendKey(grid, Qt::Key_Return, "\r");
    EXPECT_EQ(dataSet->GetRowCount(), 5);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), last);
}

TEST_F(DataGrid, DownOnTheLastRowAppendsElsewhereItOnlyMoves) {
    Show();
    grid->SetRow(4);
    SendKey(grid, Qt::Key_Down, {});
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(dataSet->GetRowCount(), 5);
    SendKey(grid, Qt::Key_Down, {});
    EXPECT_EQ(dataSet->GetRowCount(), 6);
    EXPECT_EQ(grid->Row(), 6);
    EXPECT_EQ(dataSet->GetCurrentRow(), 5);
}

TEST_F(DataGrid, AppendDataRowAnswersWhetherTheNewRowIsBelowTheFirst) {
    dataSet->SetSql(testsupport::kNoInterni);
    Show();
    EXPECT_FALSE(grid->AppendDataRow()); // the first data row
    EXPECT_EQ(dataSet->GetRowCount(), 1);
    // Untouched, the new row is the one row the grid makes.
    EXPECT_FALSE(grid->AppendDataRow());
    EXPECT_EQ(dataSet->GetRowCount(), 1);
    TypeText(grid->InplaceEditor(), "1");
    EXPECT_TRUE(grid->AppendDataRow());
    EXPECT_EQ(grid->Row(), 2);
    dataSet->SetConnected(false);
    EXPECT_FALSE(grid->AppendDataRow());
}

TEST_F(DataGrid, CtrlDeleteDeletesTheRowAndKeepsTheCursorOnTheGridRow) {
    Show();
    grid->SetRow(2);
    SendKey(grid, Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(dataSet->GetRowCount(), 4);
    EXPECT_EQ(Text(3, 2), "Verdi");
    EXPECT_EQ(grid->Row(), 2);
    // The last row: the cursor goes to the new last row.
    grid->SetRow(4);
    SendKey(grid, Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(dataSet->GetRowCount(), 3);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Row(), 3);
    // Without Ctrl, Delete deletes nothing.
    SendKey(grid, Qt::Key_Delete, {});
    EXPECT_EQ(dataSet->GetRowCount(), 3);
    // Disconnected: nothing to delete.
    dataSet->SetConnected(false);
    EXPECT_FALSE(grid->DeleteCurrentRow());
}

TEST_F(DataGrid, ARowDraggedRenumbersTheOrderFieldOnlyWhenOneIsNamed) {
    Show();
    int told = 0;
    grid->OnRowMoved = [&](TObject*) { ++told; };
    grid->MoveRow(3, 1); // Verdi onto Rossi
    EXPECT_EQ(FieldText("Ordine", 0), "1");
    EXPECT_EQ(FieldText("Ordine", 2), "1");
    EXPECT_EQ(told, 0) << "nothing rewritten, nothing to bring along";

    grid->RowMovingField = "Ordine";
    grid->MoveRow(3, 1);
    EXPECT_EQ(told, 1);
    // The engine numbers the rows by place: the dragged one takes the
    // first's, 0, and the two it passed shift on by one.
    EXPECT_EQ(FieldText("Ordine", 2), "0");
    EXPECT_EQ(FieldText("Ordine", 0), "1");
    EXPECT_EQ(FieldText("Ordine", 1), "2");
    EXPECT_EQ(FieldText("Ordine", 4), "4");
}

TEST_F(DataGrid, AColumnDraggedKeepsItsPlaceThroughTheDataSet) {
    Show();
    grid->MoveColumn(3, 1); // Nome first
    EXPECT_EQ(Titles(), " Nome| Interno| Condominio| Ordine| Quota| Importo| Data| Matricola");
    EXPECT_EQ(dataSet->GetFieldName(0).ToStd(), "Nome");
    grid->ShowData();
    EXPECT_EQ(Text(1, 1), "Rossi");
}

TEST_F(DataGrid, WidthsAboveTwoPixelsAreKeptPerFieldHeightsPerRow) {
    Show();
    const int nome = dataSet->GetFieldColumn("Nome");
    const int before = dataSet->GetColWidth(nome);
    grid->SetColWidths(3, 2);
    EXPECT_EQ(dataSet->GetColWidth(nome), before);
    grid->SetColWidths(3, 120);
    EXPECT_EQ(dataSet->GetColWidth(nome), 120);
    grid->SetColWidths(3, 80);
    EXPECT_EQ(dataSet->GetColWidth(nome), 80);
    grid->SetColWidths(3, 40);
    grid->ShowData();
    EXPECT_EQ(grid->ColWidths(3), 40);
    dataSet->SetColWidth(nome, 85);
    grid->ShowData();
    EXPECT_EQ(grid->ColWidths(3), 85);
    // The table's default width counts as never chosen: the column fits.
    dataSet->SetColWidth(nome, zorvan::clsTableInfo::kDefaultWidth);
    grid->ShowData();
    EXPECT_GT(grid->ColWidths(3), zorvan::clsTableInfo::kDefaultWidth);

    grid->SetRowHeights(2, 40);
    EXPECT_EQ(dataSet->GetRowHeight(1), PixelsToDmm(grid->Canvas(), 40, 0));
    grid->SetRowHeights(2, 24);
    grid->ShowData();
    dataSet->SetRowHeight(1, PixelsToDmm(grid->Canvas(), 40, 0));
    grid->ShowData();
    EXPECT_EQ(grid->RowHeights(2), DmmToPixels(grid->Canvas(), dataSet->GetRowHeight(1), 0));
}

TEST_F(DataGrid, ADoubleClickNearATitlesBorderFitsTheColumnLeftOfIt) {
    Show();
    auto fitted = [&](int col) {
        const int n = dataSet->GetMaxColumnWidth(dataSet->GetFieldColumn("Nome") + col - 3);
        TCanvas* canvas = grid->Canvas();
        canvas->SetFont(grid->Font());
        const int title = canvas->TextWidth(AnsiString((Text(col, 0) + "x").c_str()));
        const int a = canvas->TextWidth(AnsiString(std::string(n + 1, 'A').c_str()));
        const int b = canvas->TextWidth(AnsiString(std::string(n + 1, 'a').c_str()));
        return std::max(title, (a + b) / 2);
    };
    auto doubleClick = [&](int x) {
        SendMouse(grid->ClientWidget(), QEvent::MouseButtonPress, x, 5);
        SendMouse(grid->ClientWidget(), QEvent::MouseButtonRelease, x, 5);
        grid->DblClick();
    };
    grid->SetColWidths(2, 30);
    const int shown = grid->ColWidths(3), shown2 = grid->ColWidths(2), shown4 = grid->ColWidths(4);
    ASSERT_NE(shown, fitted(3));
    ASSERT_NE(shown2, fitted(2));
    const TRect title = grid->CellRect(3, 0);
    doubleClick((title.Left + title.Right) / 2); // the middle: nothing
    EXPECT_EQ(grid->ColWidths(3), shown);
    EXPECT_EQ(grid->ColWidths(2), shown2);
    doubleClick(title.Left + 5); // the left border: the column before
    EXPECT_EQ(grid->ColWidths(2), fitted(2));
    EXPECT_EQ(grid->ColWidths(3), shown);
    const TRect moved = grid->CellRect(3, 0);
    doubleClick(moved.Right - 5);
    EXPECT_EQ(grid->ColWidths(3), fitted(3));
    EXPECT_EQ(dataSet->GetColWidth(dataSet->GetFieldColumn("Nome")), fitted(3));
    // Near a data cell's border nothing is fitted.
    const TRect cell = grid->CellRect(4, 2);
    SendMouse(grid->ClientWidget(), QEvent::MouseButtonPress, cell.Right - 3, cell.Top + 5);
    grid->DblClick();
    EXPECT_EQ(grid->ColWidths(4), shown4);
}

TEST_F(DataGrid, PastedLinesBecomeRowsFillingTheFirstColumns) {
    Show("idInterno,idCondominio,Quota,Importo"); // Nome, Ordine, Data, Matricola
    EXPECT_EQ(grid->MergeFromText("Alfa\t7\t05/02/2024\r\nBeta\t8\t06/02/2024", false), 2);
    EXPECT_EQ(dataSet->GetRowCount(), 7);
    EXPECT_EQ(FieldText("Nome", 5), "Alfa");
    EXPECT_EQ(FieldText("Ordine", 6), "8");
    EXPECT_EQ(FieldText("Data", 6), "06/02/2024");
    EXPECT_EQ(FieldText("Matricola", 6), "0");
    EXPECT_EQ(grid->RowCount(), 8);

    // A final CR LF: one more, empty row; an empty cell keeps the next in place.
    EXPECT_EQ(grid->MergeFromText("Gamma\t\t07/02/2024\r\n", false), 2);
    EXPECT_EQ(dataSet->GetRowCount(), 9);
    EXPECT_EQ(FieldText("Data", 7), "07/02/2024");
    EXPECT_EQ(FieldText("Nome", 8), "");

    // Names in the first line: unknown and hidden ones are left out.
    EXPECT_EQ(grid->MergeFromText("ordine\tSconosciuto\tQuota\tNOME\r\n4\tx\t9.5\tDelta", true), 1);
    EXPECT_EQ(FieldText("Nome", 9), "Delta");
    EXPECT_EQ(FieldText("Ordine", 9), "4");
    EXPECT_EQ(FieldText("Quota", 9), "0");

    EXPECT_EQ(grid->MergeFromText("", false), 0);
    EXPECT_EQ(dataSet->GetRowCount(), 10);
}

// The other views of the source hear nothing of the single rows; once the
// rows are in, the cursor leaves and comes back to the first row, so a pane
// beside the grid shows it.
TEST_F(DataGrid, APasteIntoAnEmptyDataSetFillsTheFirstRowAndTellsTheOthersOnceAtTheEnd) {
    dataSet->SetSql(testsupport::kNoInterni);
    Show("idInterno,idCondominio");
    testsupport::Recorder other("Altri");
    other.LinkTo(source.get(), source->GetNotify());
    Clipboard()->SetAsText("Uno\t1\r\nDue\t2");
    EXPECT_EQ(grid->MergeFromClipboard(), 2);
    EXPECT_EQ(FieldText("Nome", 0), "Uno");
    EXPECT_EQ(FieldText("Ordine", 1), "2");
    // Sender, kind, query handle, row: away from row 1 (the last pasted),
    // back on row 0.
    const std::string handle = std::to_string(dataSet->GetSqlId());
    EXPECT_EQ(other.seen,
              (std::vector<std::string>{"Interni:32:0:1", "Interni:64:" + handle + ":-2",
                                        "Interni:32:0:-2", "Interni:64:" + handle + ":0"}));
    EXPECT_EQ(dataSet->GetCurrentRow(), 0);
    EXPECT_EQ(grid->Row(), grid->FixedRows());
    EXPECT_EQ(grid->RowCount(), 3);
    other.LinkTo(nullptr, nullptr);
}

// --- Typed text and the key column ------------------------------------------------------

// A grid over an archive the test writes instead of Condomini.h's.
class OwnArchiveGrid : public DataGrid {
protected:
    void Open(const std::function<void(zorvan::clsArchivio&)>& fill, const char* sql) {
        const std::string path = dir.File("prove.qvx");
        {
            zorvan::clsArchivio engine;
            fill(engine);
            ASSERT_TRUE(engine.SaveAs(clsString(path.c_str()), 0,
                                      quilbase::GetArchiveSettings().defaultKey, {}, ""));
        }
        Connect(path, sql);
    }

    // The archive of every field type (Campi.h), the grid over its Campi.
    void OpenCampi() {
        const std::string path = dir.File("campi.qvx");
        testsupport::WriteCampi(path);
        Connect(path, testsupport::kCampi);
    }

    void Connect(const std::string& path, const char* sql) {
        archive.SetArchive(clsString(path.c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        // The archive's new connection may have connected the data set
        // already, before the grid is bound to it.
        dataSet->SetConnected(false);
        dataSet->SetSql(sql);
        Show();
    }

    // Opens the editor on the cell, types text (UTF-8) over what it shows
    // and presses Enter.
    void TypeInto(int col, int row, const char* text) {
        grid->SetSelection({col, row, col, row});
        grid->ShowEditor();
        ASSERT_TRUE(grid->EditorMode());
        if (*text)
            TypeText(grid->InplaceEditor(), text);
        else
            SendKey(grid->InplaceEditor(), Qt::Key_Backspace, "\b");
        SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    }
};

// The one table of typed texts, case i typed into row i of the archive of
// every field type.
TEST_F(OwnArchiveGrid, TypedTextIsStoredAsTypedOrRefusedAndTheFileKeepsWhatWasStored) {
    using testsupport::kTypedCases;
    constexpr int kCases = static_cast<int>(std::size(kTypedCases));
    OpenCampi();
    std::vector<std::string> before;
    for (int i = 0; i < kCases; ++i)
        before.push_back(FieldText(kTypedCases[i].field, i));

    for (int i = 0; i < kCases; ++i) {
        const testsupport::TypedCase& c = kTypedCases[i];
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
        const int col = GridCol(c.field);
        ASSERT_GE(col, 0) << c.field;
        warnings.clear();
        TypeInto(col, i + 1, c.typed);
        if (c.stored) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(FieldText(c.field, i), c.stored);
            continue;
        }
        // Refused: one warning naming the field, the editor open on the
        // text, the value as it was; Escape shows the value.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("\"") + c.field + "\""), std::string::npos)
            << warnings[0];
        if (c.warned) {
            EXPECT_NE(warnings[0].find(c.warned), std::string::npos) << warnings[0];
        }
        EXPECT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->Col(), col);
        EXPECT_EQ(grid->InplaceEditor()->Widget()->property("text").toString(),
                  QString::fromUtf8(c.typed));
        EXPECT_EQ(FieldText(c.field, i), before[i]);
        SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(Text(col, i + 1), testsupport::ShownValue(*dataSet, c.field, before[i]));
        EXPECT_EQ(warnings.size(), 1u);
    }

    SaveAndReload();
    for (int i = 0; i < kCases; ++i) {
        const testsupport::TypedCase& c = kTypedCases[i];
        EXPECT_EQ(FieldText(c.field, i), c.stored ? c.stored : before[i])
            << c.field << " " << c.typed;
    }
    ExpectKeysUnique("idCampo");
}

TEST_F(DataGrid, TheKeyColumnTakesNoTypingAndAnAppendedRowOpensPastIt) {
    Show();
    const int key = GridCol("idInterno");
    grid->SetSelection({key, 2, key, 2});
    SendKey(grid, '9', "9");
    EXPECT_FALSE(grid->EditorMode());
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    grid->SetEditText(key, 2, "0");
    EXPECT_FALSE(grid->SetLinkedFieldValue(dataSet.get(), key - grid->FixedCols(), 1, "4"));
    EXPECT_EQ(FieldText("idInterno", 1), "2");

    // Down on the last row: a row with the archive's next key, the editor
    // in the first column that is not the key.
    grid->SetRow(5);
    SendKey(grid, Qt::Key_Down, {});
    ASSERT_EQ(dataSet->GetRowCount(), 6);
    const std::string added = FieldText("idInterno", 5);
    EXPECT_GT(std::stoi(added), 5);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), GridCol("idCondominio"));
    TypeText(grid->InplaceEditor(), "2");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(FieldText("idCondominio", 5), "2");
    EXPECT_EQ(FieldText("idInterno", 5), added);

    // A row moved with the key as the order field renumbers nothing.
    grid->RowMovingField = "IDINTERNO";
    grid->MoveRow(3, 1);
    EXPECT_EQ(FieldText("idInterno", 0), "1");
    EXPECT_EQ(FieldText("idInterno", 2), "3");

    SaveAndReload();
    EXPECT_EQ(dataSet->GetRowCount(), 6);
    EXPECT_EQ(FieldText("idInterno", 1), "2");
    EXPECT_EQ(FieldText("idInterno", 5), added);
    ExpectKeysUnique("idInterno");
}

TEST_F(DataGrid, APastedKeyOnlyFindsTheRowToUpdate) {
    Show(); // idInterno, idCondominio, Nome, ...
    // Key 1 updates Rossi; 99, an empty key, 0 and -3 name no row: new rows
    // with the archive's next keys (99 not among them).
    EXPECT_EQ(grid->MergeFromText("1\t1\tDoppio\r\n99\t2\tNuovo\r\n\t2\tSenza\r\n0\t1\tZero\r\n"
                                  "-3\t1\tMeno",
                                  false),
              5);
    ASSERT_EQ(dataSet->GetRowCount(), 9);
    EXPECT_EQ(FieldText("Nome", 0), "Doppio");
    EXPECT_EQ(FieldText("idInterno", 0), "1");
    const int next = std::stoi(FieldText("idInterno", 5));
    EXPECT_GT(next, 5);
    const char* const added[] = {"Nuovo", "Senza", "Zero", "Meno"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FieldText("idInterno", 5 + i), std::to_string(next + i));
        EXPECT_EQ(FieldText("Nome", 5 + i), added[i]);
    }
    // A header naming the key: its piece finds the row wherever it stands.
    EXPECT_EQ(grid->MergeFromText("Nome\tidInterno\r\nRossa\t3", true), 1);
    EXPECT_EQ(dataSet->GetRowCount(), 9);
    EXPECT_EQ(FieldText("Nome", 2), "Rossa");

    SaveAndReload();
    EXPECT_EQ(dataSet->GetRowCount(), 9);
    EXPECT_EQ(FieldText("Nome", 0), "Doppio");
    ExpectKeysUnique("idInterno");
}

TEST_F(DataGrid, APastedPieceItsColumnCannotHoldRefusesTheWholePaste) {
    Show("idInterno,idCondominio,Quota,Importo"); // Nome, Ordine, Data, Matricola
    struct Case {
        const char* text;
        bool names;
        const char* field;
        const char* line;
        const char* piece;
    } const cases[] = {
        {"Alfa\t7\r\nBeta\tx", false, "Ordine", "2", "x"},
        {"Alfa\t3.7", false, "Ordine", "1", "3.7"},
        {"Alfa\t7\t31/02/2024", false, "Data", "1", "31/02/2024"},
        {"Alfa\t7\t05/02/2024\t-1", false, "Matricola", "1", "-1"},
        {"Nome\tOrdine\r\nAlfa\t1\r\nBeta\t99999999999", true, "Ordine", "3", "99999999999"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        EXPECT_EQ(grid->MergeFromText(c.text, c.names), 0) << c.text;
        EXPECT_EQ(dataSet->GetRowCount(), 5) << c.text;
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        for (const std::string& part :
             {std::string("\"") + c.field + "\"", std::string("riga ") + c.line,
              std::string("\"") + c.piece + "\""})
            EXPECT_NE(warnings[0].find(part), std::string::npos) << warnings[0];
    }
    // Text Windows-1252 cannot hold, from the clipboard.
    warnings.clear();
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8("Uno\t1\r\n\xD0\x96\xD1\x83\xD0\xBA\t2"));
    EXPECT_EQ(grid->MergeFromClipboard(), 0);
    EXPECT_EQ(dataSet->GetRowCount(), 5);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Nome\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("riga 2"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("U+0416"), std::string::npos) << warnings[0];
    EXPECT_EQ(FieldText("Ordine", 4), "3");
}

// A merged line is checked as the data set checks a row before anything is
// written: a linked text that names none of its values, or a new row left
// without a field it must hold, refuses the whole merge with one warning.
// Before, the lines around such a text were written and its cell dropped
// without a word.
TEST_F(DataGrid, AMergeTheDataSetWouldRefuseAnywhereWritesNothing) {
    archive.SetLinkedFields("Interni", kLinked);
    Show("idInterno,Quota,Importo,Data,Matricola"); // Condominio, Nome, Ordine
    const struct {
        const char* what;
        const char* text;
        bool names;
        const char* line;
        const char* why; // nullptr: merged
    } cases[] = {
        {"a condominium of no name below a line", "Aurora\tPrimo\t1\r\nCedri\tSecondo\t2",
         false, "riga 2",
         "Il campo \"Condominio\" non accetta \"Cedri\": vi si scrive una voce del suo elenco"},
        {"the key of a condominium, not its name", "idCondominio\tNome\r\nAurora\tUno\r\n2\tDue",
         true, "riga 3",
         "Il campo \"Condominio\" non accetta \"2\": vi si scrive una voce del suo elenco"},
        {"a new unit without its name", "Betulle\tAlfa\r\nAurora\t\t4", false, "riga 2",
         "Il campo \"Nome\" non pu\xF2 restare vuoto: scrivi un valore."},
        {"names of its condominiums", "Betulle\tAlfa\r\nAurora\tBeta", false, nullptr, nullptr},
    };
    dataSet->SetFieldRequired("Nome");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        const int rows = dataSet->GetRowCount();
        const std::string named = FieldText("Nome", rows - 1);
        const int merged = grid->MergeFromText(c.text, c.names);
        if (!c.why) {
            EXPECT_EQ(merged, 2);
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(FieldText("Nome", rows + 1), "Beta");
            EXPECT_EQ(FieldText("idCondominio", rows + 1), "1");
            continue;
        }
        EXPECT_EQ(merged, 0);
        EXPECT_EQ(dataSet->GetRowCount(), rows);
        EXPECT_EQ(FieldText("Nome", rows - 1), named);
        EXPECT_EQ(warnings.size(), 1u);
        const std::string warned = warnings.empty() ? std::string() : warnings[0];
        EXPECT_NE(warned.find(c.line), std::string::npos) << warned;
        EXPECT_NE(warned.find(c.why), std::string::npos) << warned;
    }
    EXPECT_EQ(FieldText("Nome", 0), "Rossi");
    SaveAndReload();
    EXPECT_EQ(dataSet->GetRowCount(), 7);
}

TEST_F(OwnArchiveGrid, NoGridOperationOverAThousandRowsLeavesAKeyTwiceOrAKeyOfZero) {
    constexpr int kRows = 1000;
    Open(
        [](zorvan::clsArchivio& engine) {
            zorvan::clsRowSet* table =
                testsupport::AddTable(engine, "Interni", "idInterno,Nome,Ordine", "LTL", 0, kRows);
            ASSERT_NE(table, nullptr);
            for (int r = 1; r <= kRows; ++r) {
                const std::string n = std::to_string(r);
                const std::string name = "Interno " + n;
                testsupport::AddValues(*table, {n.c_str(), name.c_str(), n.c_str()});
            }
        },
        "select * from Interni");
    const int key = GridCol("idInterno");
    ASSERT_EQ(key, 1);

    // Typing in the key cell.
    grid->SetSelection({key, 11, key, 11});
    SendKey(grid, '5', "5");
    grid->ShowEditor();
    if (grid->EditorMode()) {
        TypeText(grid->InplaceEditor(), "0");
        SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    }
    grid->SetEditText(key, 12, "1");
    // Pastes, keys existing and not.
    grid->MergeFromText("1\tUno\t1\r\n500\tCinquecento\t2\r\n5000\tNuovo\t3\r\n\tVuoto\t4\r\n"
                        "0\tZero\t5\r\n1000\tMille\t6\r\n5000\tAncora\t7",
                        false);
    Clipboard()->SetAsText("2\tDue\t2\r\n7\tSette\t7\r\n4242\tAltro\t8\r\n");
    grid->MergeFromClipboard();
    // Appends: by code and Down on the last row, each typed into; Enter on
    // the last cell appends nothing.
    grid->AppendDataRow();
    TypeText(grid->InplaceEditor(), "Alto");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    SendKey(grid, Qt::Key_Down, {});
    TypeText(grid->InplaceEditor(), "Basso");
    SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    grid->SetSelection(
        {grid->ColCount() - 1, grid->RowCount() - 1, grid->ColCount() - 1, grid->RowCount() - 1});
    SendKey(grid, Qt::Key_Return, "\r");
    SendKey(grid, Qt::Key_Return, "\r");
    SendKey(grid, Qt::Key_Down, {});
    // Rows moved, with the key named as the order field and with Ordine.
    grid->RowMovingField = "idInterno";
    grid->MoveRow(4, 1);
    grid->RowMovingField = "Ordine";
    grid->MoveRow(20, 3);
    // The key's column moved to the end, then a paste in the new order.
    grid->MoveColumn(key, grid->ColCount() - 1);
    EXPECT_EQ(GridCol("idInterno"), grid->ColCount() - 1);
    grid->MergeFromText("Tre\t3\t3\r\nFuori\t9\t9999", false);
    // Deletes: by Ctrl+Delete and by code; then a paste naming a deleted key.
    grid->SetRow(6);
    const std::string deleted = FieldText("idInterno", 5);
    SendKey(grid, Qt::Key_Delete, {}, Qt::ControlModifier);
    grid->SetRow(grid->RowCount() - 1);
    grid->DeleteCurrentRow();
    grid->MergeFromText(("Rinato\t1\t" + deleted).c_str(), false);
    EXPECT_TRUE(warnings.empty());

    // New rows: 4 + 2 pasted (the clipboard's final empty line one of
    // them), 3 appended, 1 + 1 pasted after the column move; 2 deleted.
    EXPECT_EQ(dataSet->GetRowCount(), kRows + 9);
    ExpectKeysUnique("idInterno");
    auto named = [&](int key) {
        const int row = dataSet->FindRowByIntName("idInterno", key, TZorvanDataSet::dsLocateFirst);
        return row >= 0 ? FieldText("Nome", row) : std::string("(none)");
    };
    EXPECT_EQ(named(1), "Uno");
    EXPECT_EQ(named(500), "Cinquecento");
    EXPECT_EQ(named(3), "Tre");
    EXPECT_EQ(named(5000), "(none)");
    EXPECT_EQ(named(4242), "(none)");
    SaveAndReload();
    EXPECT_EQ(dataSet->GetRowCount(), kRows + 9);
    ExpectKeysUnique("idInterno");
}

TEST_F(DataGrid, Picture) {
    archive.SetLinkedFields("Interni", kLinked);
    grid->ShowRowNumber = true;
    Show("Matricola");
    grid->SetSelection({3, 3, 3, 3});
    const QImage image = Shot();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ShotPath("data-grid.png"))));
}

} // namespace
