/*
 * Checks an edit bound to a data set field: what it shows, what leaving it stores, and what
 * happens to a text that is refused. Cursor moves bring the field's value into the edit, and
 * leaving the edit sends changed text back through the data set's read-only state, input range and
 * input check. A refusal is told in a message box, which the tests answer through a modal hook,
 * and the text stays in the edit. Another fixture runs a table of typed texts over an archive with
 * many field types and then checks the saved archive.
 */
#include "components/controls/Zorvanedit.h"

#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "table/Fieldinput.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Campi.h"
#include "tests/support/Shownform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

class BoundEdit : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        edit.SetName("Campo");
        Place(&edit, 10, 10, 200, 24);
        edit.SetFieldName("Nome");
        edit.SetZorvanDataSource(source.get());
    }
    // The edit is a member held by value, so it is taken off its parent before the base fixture
    // takes down its own parts.
    void TearDown() override {
        edit.SetParent(nullptr);
        BoundFormTest::TearDown();
    }

    // Right alignment has to show in two places, the window style and the Qt widget. Requiring
    // both catches a change that reaches only one of them.
    bool ShownRight() {
        return (edit.ExStyle() & WS_EX_RIGHT) != 0 &&
               (static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignRight) != 0;
    }

    TZorvanEdit edit{nullptr};
};

} // namespace

TEST_F(BoundEdit, MaxLengthLimitsTypingNeverWhatIsShownOrLeft) {
    dataSet->SetConnected(true);
    EXPECT_TRUE(dataSet->SetTextFieldByName("Nome", "Bianchissimi", 1, kPlainField));
    edit.SetMaxLength(4);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(edit.Text(), "Bianchissimi");
    // Passing through writes nothing: the field keeps its whole text.
    dataSet->SetModified(false);
    Leave(&edit);
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_EQ(FieldText("Nome", 1), "Bianchissimi");
    // What the user types is limited.
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->maxLength(), 12);
    dataSet->SetCurrentRow(0);
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->maxLength(), 5);
}

TEST_F(BoundEdit, AlignmentTakesEffectAtTheNextShowData) {
    edit.SetAlignment(taRightJustify);
    EXPECT_EQ(edit.GetAlignment(), taRightJustify);
    EXPECT_FALSE(ShownRight()) << "the setter shows nothing";
    ConnectAt(1);
    EXPECT_TRUE(ShownRight()) << "from the first ShowData";
    EXPECT_EQ(edit.Text(), "Bianchi");

    edit.SetAlignment(taCenter);
    dataSet->SetCurrentRow(2);
    EXPECT_FALSE(ShownRight()) << "taCenter shows left";
    // The mask removes the vertical alignment bits, so the comparison with AlignLeft is exact.
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(BoundEdit, ReadOnlyStopsTypingButNotTheWriteBack) {
    ConnectAt(1);
    // Read-only on the edit does not hold the write-back: the changed text is stored on leaving.
    // Read-only on the data set, further down, does hold it.
    edit.SetReadOnly(true);
    testsupport::Type(edit, "Rosa");
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    // A read-only data set refuses it, says so, and the text stays on screen.
    std::vector<std::string> told;
    // The hook answers the message box with OK so that the test does not stop at it. The comma
    // expression first keeps the text, then yields IDOK.
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    dataSet->SetReadOnly(true);
    testsupport::Type(edit, "Viola");
    Leave(&edit);
    // The message is compared byte by byte, and its accented e is the single byte E8, not a UTF-8
    // pair. The space after it also ends the hex escape.
    EXPECT_EQ(told, std::vector<std::string>{"Il campo \"Nome\" non \xE8 stato scritto: i dati "
                                             "sono di sola lettura."});
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    EXPECT_EQ(edit.Text(), "Viola");
}

// An edit bound to a field its query does not hold: what is typed is not
// taken, and the person is told so once instead of losing it unseen.
TEST_F(BoundEdit, ATextTheArchiveDoesNotTakeIsToldAndNothingIsMarkedModified) {
    edit.SetFieldName("Nessuno");
    // The cursor is on a real row, so the field name alone is the reason that the text is not
    // taken.
    ConnectAt(1);
    dataSet->SetModified(false);
    std::vector<std::string> told;
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    testsupport::Type(edit, "Rosa");
    Leave(&edit);
    EXPECT_EQ(told, std::vector<std::string>{"Il campo \"Nessuno\" non \xE8 stato scritto: "
                                             "l'archivio non l'ha preso."});
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_EQ(FieldText("Nome", 1), "Bianchi");
    EXPECT_EQ(edit.Text(), "Rosa") << "the text stays for another try";
}

TEST_F(BoundEdit, ARangeTheDataSetKeepsForTheFieldRefusesWhatLiesOutside) {
    std::vector<std::string> told;
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    dataSet->SetInputRange("quota", zorvan::FieldRange{0, 100}); // any letter case
    edit.SetFieldName("Quota");
    ConnectAt(1);
    const std::string before = FieldText("Quota", 1);
    edit.SetFocus();
    // The comma is the decimal sign, so this is 100.5, just above the range. The 100 typed later
    // is accepted, which shows that the upper end belongs to the range.
    testsupport::Type(edit, "100,5");
    // Focus really moves here, because the refusal has to give it back to the edit, and that is
    // checked below.
    other.SetFocus();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              "Il campo \"Quota\" non accetta \"100,5\": vi si scrive un numero da 0 a 100.");
    EXPECT_EQ(FieldText("Quota", 1), before);
    EXPECT_TRUE(edit.Focused()) << "back to the text for correction";
    testsupport::Type(edit, "100");
    other.SetFocus();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(FieldText("Quota", 1), "100");
}

// The application's own check of a field refuses what it does not take, in
// its own words; the text stays for correction, and what it takes is written.
TEST_F(BoundEdit, TheApplicationsCheckOfTheFieldRefusesInItsOwnWords) {
    std::vector<std::string> told;
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    std::vector<std::string> asked;
    dataSet->SetInputCheck("NOME", [&](const quilbase::clsString& typed) {
        asked.push_back(typed.ToStd());
        // An empty string accepts the text. Any other is the reason, set into the message after
        // "vi si scrive" and before the full stop, so it is a phrase without a capital or a stop
        // of its own.
        return typed.ToStd().find('!') == std::string::npos
                   ? quilbase::clsString()
                   : quilbase::clsString("un nome senza punti esclamativi");
    });
    edit.SetFieldName("Nome");
    ConnectAt(1);
    const std::string before = FieldText("Nome", 1);
    edit.SetFocus();
    testsupport::Type(edit, "Rosa!");
    other.SetFocus();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Il campo \"Nome\" non accetta \"Rosa!\": vi si scrive un nome senza "
                       "punti esclamativi.");
    EXPECT_EQ(FieldText("Nome", 1), before);
    EXPECT_EQ(edit.Text(), "Rosa!");
    EXPECT_TRUE(edit.Focused()) << "back to the text for correction";
    testsupport::Type(edit, "Rosa");
    other.SetFocus();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    // The check was asked once for each attempt to leave, with the text as typed.
    EXPECT_EQ(asked, (std::vector<std::string>{"Rosa!", "Rosa"}));
}

// Whatever shows under the caret is selected whole, as entering selects it:
// a key then replaces a new row's prefilled text.
TEST_F(BoundEdit, AValueShownWhileTheEditHasTheFocusIsSelectedWhole) {
    ConnectAt(1);
    edit.SetFocus();
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    // Placing the caret drops the selection made on entering, so a selection found later can only
    // come from the newly shown value.
    line->setCursorPosition(3);
    ASSERT_FALSE(line->hasSelectedText());
    dataSet->SetCurrentRow(4);
    EXPECT_EQ(edit.Text(), "Gialli");
    EXPECT_EQ(line->selectedText().toStdString(), "Gialli");
    // The same text again (a copied row): still selected.
    line->setCursorPosition(6);
    dataSet->SetCurrentRow(1);
    dataSet->SetCurrentRow(4);
    EXPECT_EQ(line->selectedText().toStdString(), "Gialli");
    // Without the focus the caret is nobody's business; without AutoSelect
    // it stays where it was.
    edit.SetAutoSelect(false);
    line->setCursorPosition(2);
    dataSet->SetCurrentRow(1);
    EXPECT_FALSE(line->hasSelectedText());
}

TEST_F(BoundEdit, AFieldNameChangeShowsAtTheNextNotification) {
    ConnectAt(1);
    edit.SetFieldName("Ordine");
    EXPECT_EQ(edit.GetFieldName(), "Ordine");
    // The new name alone does not reload the edit, which still shows Nome of row 1. The cursor
    // move then brings Ordine of row 2.
    EXPECT_EQ(edit.Text(), "Bianchi");
    dataSet->SetCurrentRow(2);
    EXPECT_EQ(edit.Text(), "1");
}

TEST_F(BoundEdit, ExitRunsTheOrdinaryHandlingBoundOrNot) {
    int exits = 0;
    edit.OnExit = [&](TObject*) { ++exits; };
    Leave(&edit);
    // The first exit ran with a source, this second one runs without. Both must reach OnExit,
    // which makes the count 2.
    edit.SetZorvanDataSource(nullptr);
    Leave(&edit);
    EXPECT_EQ(exits, 2);
}

namespace {

// The bound edit over the archive of every field type.
class BoundEditTyping : public testsupport::CampiTest {
protected:
    void SetUp() override {
        CampiTest::SetUp();
        edit.SetName("Campo");
        shown.Place(&edit, 10, 10, 300, 24);
        edit.SetZorvanDataSource(source.get());
    }
    void TearDown() override { edit.SetParent(nullptr); }

    testsupport::ShownForm shown;
    TZorvanEdit edit{nullptr};
};

} // namespace

TEST_F(BoundEditTyping, EachTypedTextIsStoredAsTypedOrRefusedWhereItEnters) {
    // Taken before the first text is typed, as the state that the saved archive is compared with
    // at the end.
    const testsupport::SavedArchive before(Path());
    for (int row = 0; row < static_cast<int>(std::size(testsupport::kTypedCases)); ++row) {
        const testsupport::TypedCase& c = testsupport::kTypedCases[row];
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
        edit.SetFieldName(c.field);
        // Case number and row number are the same, so a case writes to its own row and does not
        // overwrite the result of an earlier one.
        ConnectAt(row);
        const std::string stored = Field(c.field, row);
        edit.SetFocus();
        testsupport::Type(edit, c.typed);
        shown.other.SetFocus();
        // A null stored text marks a case that must be refused. Otherwise it is the text the field
        // must hold, which can differ from the typed one.
        if (c.stored) {
            EXPECT_TRUE(TakeWarnings().empty());
            EXPECT_EQ(Field(c.field, row), c.stored);
            // The expected text is worked out from the stored value, since the edit may show it in
            // another form than the field holds.
            EXPECT_EQ(edit.Text().Str(), testsupport::ShownValue(*dataSet, c.field, c.stored))
                << "shown as the field holds it";
            continue;
        }
        // This has to use up the warning, because the check after Escape expects none to be left.
        ExpectOneWarning(c.field, c.warned);
        EXPECT_EQ(Field(c.field, row), stored);
        // The edit keeps the text with the focus, still to be written.
        EXPECT_TRUE(edit.Focused());
        EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->text().toStdString(), c.typed);
        EXPECT_TRUE(edit.Modified());
        // Escape brings the stored value back; leaving then writes nothing.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once and does not take ownership, so the event can live on
        // the stack and the result can be checked on the next line.
        QApplication::sendEvent(edit.Widget(), &escape);
        EXPECT_EQ(edit.Text().Str(), testsupport::ShownValue(*dataSet, c.field, stored));
        shown.other.SetFocus();
        EXPECT_TRUE(TakeWarnings().empty());
        EXPECT_EQ(Field(c.field, row), stored);
        dataSet->SetConnected(false);
    }
    ExpectCasesSaved(before);
}

TEST_F(BoundEdit, EscapeBringsBackTheStoredValue) {
    edit.SetFieldName("Ordine");
    ConnectAt(1);
    testsupport::Type(edit, "abc");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    edit.SetFocus();
    QApplication::sendEvent(edit.Widget(), &escape);
    // Row 1 holds 2 in Ordine, and Escape puts that back in place of "abc". It also clears the
    // edit's modified mark, so leaving has nothing to write and nothing to refuse.
    EXPECT_EQ(edit.Text(), "2");
    EXPECT_FALSE(edit.Modified());
    int warnings = 0;
    TModalHookScope answer([&](TModalRequest&) { return ++warnings, IDOK; });
    // Cleared just before the focus moves, so that a modified flag found afterwards would have to
    // come from leaving the edit.
    dataSet->SetModified(false);
    other.SetFocus();
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(dataSet->GetModified());
}
