/*
 * Drives an edit control bound to one field of a data set's current row. Text reaches the edit
 * through the data set's notifications and goes back to the field when the focus leaves, so the
 * tests set the field name, connect at a row, type, leave and then read the field. The fixture's
 * edit, data set and archive are shared by the helpers. The parameterised tests repeat that path
 * for a table of entries, then save and reopen the archive to see what was really kept.
 */
#include "components/Zorvanedit.h"

#include "components/Zorvandataset.h"
#include "platform/vcl/Modal.h"
#include "tests/support/Boundforms.h"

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
    void TearDown() override {
        // The edit is a member and lives until the fixture is destroyed, after this method, so it
        // leaves its parent before the base tears down.
        edit.SetParent(nullptr);
        BoundFormTest::TearDown();
    }

    bool ShownRight() {
        // The window style and the Qt alignment must agree; one of them alone does not count as
        // shown right.
        return (edit.ExStyle() & WS_EX_RIGHT) != 0 &&
               (static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignRight) != 0;
    }

    TZorvanEdit edit{nullptr};
};

} // namespace

TEST_F(BoundEdit, MaxLengthLimitsTypingNeverWhatIsShownOrLeft) {
    dataSet->SetConnected(true);
    dataSet->SetTextFieldByName("Nome", "Bianchissimi", 1, -1);
    edit.SetMaxLength(4);
    dataSet->SetCurrentRow(1);
    // The stored text has 12 characters against a limit of 4, and is still shown whole.
    EXPECT_EQ(edit.Text(), "Bianchissimi");
    // Passing through writes nothing: the field keeps its whole text.
    dataSet->SetModified(false);
    Leave(&edit);
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_EQ(FieldText("Nome", 1), "Bianchissimi");
    // What the user types is limited.
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->maxLength(), 12);
    dataSet->SetCurrentRow(0);
    // The widget's limit is the larger of MaxLength and the length of the text shown: 12 for
    // Bianchissimi, 5 for the five letters of Rossi in row 0.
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
    // The mask drops the vertical bits, which would spoil the comparison.
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(BoundEdit, ReadOnlyStopsTypingButNotTheWriteBack) {
    ConnectAt(1);
    edit.SetReadOnly(true);
    // The text gets into the edit here although ReadOnly is set, so the next check is about the
    // write at exit alone.
    testsupport::Type(edit, "Rosa");
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    // A read-only data set refuses it, and the text stays on screen.
    dataSet->SetReadOnly(true);
    testsupport::Type(edit, "Viola");
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    EXPECT_EQ(edit.Text(), "Viola");
}

TEST_F(BoundEdit, AFieldNameChangeShowsAtTheNextNotification) {
    ConnectAt(1);
    edit.SetFieldName("Ordine");
    EXPECT_EQ(edit.GetFieldName(), "Ordine");
    EXPECT_EQ(edit.Text(), "Bianchi");
    // The row change is the notification: the edit now reads Ordine, which is 1 in row 2.
    dataSet->SetCurrentRow(2);
    EXPECT_EQ(edit.Text(), "1");
}

TEST_F(BoundEdit, ExitRunsTheOrdinaryHandlingBoundOrNot) {
    int exits = 0;
    edit.OnExit = [&](TObject*) { ++exits; };
    Leave(&edit);
    // The first exit had a source whose data set was not connected, this second one has no source;
    // both must reach OnExit.
    edit.SetZorvanDataSource(nullptr);
    Leave(&edit);
    EXPECT_EQ(exits, 2);
}

namespace {

// One entry typed into the edit over unit Bianchi (row 1) and what the
// archive holds for it once saved and opened again; a refused entry leaves
// the value the row had.
struct Entry {
    const char* field;
    const char* typed; // UTF-8
    const char* held;  // the field's text after saving and reopening
    bool refused;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Entry to
// name the entry in failure messages.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << e.field << " \"" << e.typed << "\"";
}

// clang-format off
const Entry kEntries[] = {
    {"Ordine",    "abc",                  "2",                    true},
    {"Ordine",    "3.7",                  "2",                    true},
    {"Ordine",    "99999999999",          "2",                    true},  // no 32-bit wrap
    {"Ordine",    " -7 ",                 "-7",                   false},
    {"Ordine",    "1,234",                "1234",                 false},
    {"Matricola", "-1",                   "1000000000002",        true},  // no 2^64 - 1
    {"Matricola", "18446744073709551615", "18446744073709551615", false},
    {"Data",      "31/02/2024",           "02/01/2024",           true},
    {"Data",      "oggi",                 "02/01/2024",           true},
    {"Data",      "31/12/2024",           "31/12/2024",           false},
    {"Data",      "",                     "",                     false}, // emptied on purpose
    {"Importo",   "1e3",                  "20.5",                 true},
    {"Importo",   "1.234,5",              "1234.5",               false},
    {"Importo",   "12.345",               "20.5",                 true},  // a third decimal
    {"Quota",     "2,5",                  "2.5",                  false},
    {"Nome",      "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "Bianchi", true},  // Cyrillic
    {"Nome",      "Rosa",                 "Rosa",                 false},
};
// clang-format on

class BoundEditEntries : public BoundEdit, public testing::WithParamInterface<Entry> {};

} // namespace

TEST_P(BoundEditEntries, StoresExactlyWhatTheFieldHoldsOrRefusesWithOneWarning) {
    const Entry& e = GetParam();
    // The field comes before the connection because a new field name shows only at the next
    // notification.
    edit.SetFieldName(e.field);
    ConnectAt(1);
    std::vector<std::string> warnings;
    {
        // The hook answers modal requests while it is in scope, so both the typing and the exit
        // that may raise the warning happen inside this block.
        TModalHookScope answer([&](TModalRequest& request) {
            warnings.push_back(request.Text.Str());
            return IDOK;
        });
        testsupport::Type(edit, e.typed);
        Leave(&edit);
    }
    if (e.refused) {
        // An assertion, not an expectation, because the next check reads warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("\"") + e.field + "\""), std::string::npos)
            << warnings[0];
        EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->text().toStdString(), e.typed)
            << "kept for correction";
        EXPECT_TRUE(edit.Modified());
        EXPECT_TRUE(edit.Focused()) << "the focus comes back to the entry";
    } else {
        // The message after the check is evaluated only on failure, when there is a first warning
        // to print.
        EXPECT_TRUE(warnings.empty()) << warnings[0];
    }

    // Closing both the data set and the archive makes the last check read stored data. It also
    // shows how the marks are taken: 1.234,5 comes back as 1234.5, while the lone point in 12.345
    // counts as a decimal mark and the entry is refused.
    ASSERT_TRUE(archive.Save(false));
    dataSet->SetConnected(false);
    archive.SetConnected(false);
    archive.SetConnected(true);
    ConnectAt(1);
    EXPECT_EQ(FieldText(e.field, 1), e.held);
}

INSTANTIATE_TEST_SUITE_P(Typed, BoundEditEntries, testing::ValuesIn(kEntries));

TEST_F(BoundEdit, EscapeBringsBackTheStoredValue) {
    edit.SetFieldName("Ordine");
    ConnectAt(1);
    testsupport::Type(edit, "abc");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    edit.SetFocus();
    // sendEvent delivers the key before it returns, so the checks can follow at once.
    QApplication::sendEvent(edit.Widget(), &escape);
    EXPECT_EQ(edit.Text(), "2");
    EXPECT_FALSE(edit.Modified());
    int warnings = 0;
    TModalHookScope answer([&](TModalRequest&) { return ++warnings, IDOK; });
    // Cleared so that only the coming exit could set it; had abc still been pending, that exit
    // would have warned.
    dataSet->SetModified(false);
    other.SetFocus();
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(dataSet->GetModified());
}
