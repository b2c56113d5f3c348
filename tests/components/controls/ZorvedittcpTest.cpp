/*
 * Checks edits bound to a data set field, from typed keys to the stored value. FieldName is turned
 * into a column when the data set connects or at Reload; the editor then shows that column of the
 * current row and writes typed text back when the row moves, the focus leaves or SaveEditorChanges
 * is called. The first tests cover the plain edit and its array buttons, the next a linked edit
 * that shows a text looked up by id, the last typed values that are stored or refused with a
 * warning. Edits are built between BeginLoading and EndLoading, because the end of loading names
 * and binds their array index child.
 */
#include "components/controls/Zorvedittcp.h"

#include "components/controls/Zorvarrayindex.h"
#include "components/controls/Zorvedittcplinked.h"
#include "components/controls/Zorvmemo.h"
#include "tests/support/Campi.h"
#include "tests/support/Input.h"
#include "tests/support/Letture.h"
#include "tests/support/Shownform.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::kTariffa;
using testsupport::kTypedCases;
using testsupport::kValori;
using testsupport::TypedCase;

namespace {

// An edit "Campo" on "Fonte", built as a form builds it (its properties set
// between BeginLoading and EndLoading), on a shown form.
template <class Edit> class BoundEdit : public testsupport::LettureTest {
protected:
    void SetUp() override {
        LettureTest::SetUp();
        edit = new Edit(&owner);
        owner.BeginLoading();
        edit->SetName("Campo");
        edit->SetZorvanDataSource(source.get());
        // Runs before EndLoading, so the properties a derived fixture sets are in place when the
        // edit is told it is loaded.
        Configure();
        owner.EndLoading();
        shown.Place(edit, 10, 10, 300, 28);
    }

    // Frees the edit while the form it stands on still exists.
    void TearDown() override { owner.DestroyComponents(); }

    virtual void Configure() { edit->FieldName = "Nome"; }

    std::string Shown() { return edit->Editor()->Text().Str(); }

    // Types text into the open editor and writes it back.
    void Write(const char* text) {
        ASSERT_TRUE(edit->SetEditor(true, false));
        edit->Editor()->SetText(text);
        // True keeps the editor open, so a test can read what it shows after the write.
        edit->SaveEditorChanges(true);
    }

    testsupport::ShownForm shown;
    TComponent owner{nullptr};
    Edit* edit = nullptr;
};

using ZorvEditTcp = BoundEdit<TZorvEditTcp>;

class ZorvEditTcpLinked : public BoundEdit<TZorvEditTcpLinked> {
protected:
    void Configure() override {
        edit->FieldName = "idTariffa";
        edit->TextFieldTable = "Tariffe";
        edit->TextFieldName = "Nome";
        edit->TextFieldIdName = "idTariffa";
    }
};

} // namespace

// --- The bound edit --------------------------------------------------------------------------

TEST_F(ZorvEditTcp, ConnectingShowsTheCurrentRowsFieldAndAMoveWritesTheEditBack) {
    EXPECT_EQ(Shown(), "");
    ConnectAt(0);
    EXPECT_TRUE(edit->GetConnected());
    EXPECT_EQ(edit->GetColumn(), 1);
    EXPECT_EQ(Shown(), "Lettura 0");
    dataSet->SetCurrentRow(3);
    EXPECT_EQ(Shown(), "Lettura 3");
    ASSERT_TRUE(edit->SetEditor(true, false));
    edit->Editor()->SetText("Nuovo");
    dataSet->SetCurrentRow(5);
    // The text lands in row 3, the one being left: it is written before the cursor moves, and only
    // then is row 5 loaded.
    EXPECT_EQ(Field(1, 3), "Nuovo");
    EXPECT_EQ(Shown(), "Lettura 5");
    // A reload that connects shows the field too.
    EXPECT_TRUE(edit->Reload(true));
    EXPECT_EQ(Shown(), "Lettura 5");
}

TEST_F(ZorvEditTcp, AFieldNameThatIsNoFieldShowsEmptyAndWritesNothing) {
    edit->FieldName = "Manca";
    ConnectAt(2);
    // An unknown field does not make Reload fail; only the negative column tells. A missing
    // source, by contrast, makes it answer false.
    EXPECT_TRUE(edit->Reload(true));
    EXPECT_LT(edit->GetColumn(), 0);
    EXPECT_EQ(Shown(), "");
    // The first five columns of the row are kept, so that a write landing in a wrong column is
    // caught as well.
    std::vector<std::string> before;
    for (int c = 0; c < 5; ++c)
        before.push_back(Field(c, 2));
    Write("scritto");
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Field(c, 2), before[c]) << c;
}

TEST_F(ZorvEditTcp, ANewFieldNameActsOnlyAtTheNextReload) {
    ConnectAt(1);
    edit->FieldName = "Note";
    // Moving the row reloads the text but does not look the name up again, so column 1 stays in
    // use until Reload.
    dataSet->SetCurrentRow(2);
    EXPECT_EQ(edit->GetColumn(), 1);
    EXPECT_EQ(Shown(), "Lettura 2");
    EXPECT_TRUE(edit->Reload(true));
    EXPECT_EQ(edit->GetColumn(), 4);
    EXPECT_EQ(Shown(), "nota 2");
}

TEST_F(ZorvEditTcp, WithoutASourceOrWhileDisconnectedItShowsAndWritesNothing) {
    ConnectAt(0);
    dataSet->SetConnected(false);
    EXPECT_FALSE(edit->GetConnected());
    EXPECT_EQ(edit->GetSourceText(), "");
    Write("via");
    // Connected again only so that the field can be read; \"via\" must not have reached it.
    dataSet->SetConnected(true);
    EXPECT_EQ(Field(1, 0), "Lettura 0");
    source.reset();
    EXPECT_EQ(edit->GetZorvanDataSource(), nullptr);
    EXPECT_FALSE(edit->Reload(true));
}

TEST_F(ZorvEditTcp, OnAnArrayFieldTheButtonsSitAtTheEditorsRightEndTheEditsFullHeight) {
    edit->FieldName = "Valori";
    // No Reload is needed here: the name was set before connecting, and connecting looks it up.
    ConnectAt(4);
    TZorvArrayIndex* index = edit->ArrayIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetColumn(), kValori);
    ASSERT_TRUE(edit->SetEditor(true, false));
    TZorvMemo* editor = edit->Editor();
    EXPECT_TRUE(index->Visible());
    EXPECT_EQ(index->Parent(), edit);
    EXPECT_EQ(editor->Left() + editor->Width(), index->Left());
    EXPECT_EQ(index->Top(), editor->Top());
    // The buttons take the height of the edit and not that of the editor, which ends short of it.
    EXPECT_EQ(index->Height(), edit->Height());
    // The base editor ends at Width - 1; the buttons take its last pixels.
    EXPECT_EQ(index->Left() + index->Width(), edit->Width() - 1);
    EXPECT_EQ(Shown(), "v 4.0");
    index->Button(2)->Click();
    EXPECT_EQ(Shown(), "v 4.1");
    // Hidden with the editor; absent on a plain field.
    edit->SetEditor(false, false);
    EXPECT_FALSE(index->Visible());
    edit->FieldName = "Nome";
    EXPECT_TRUE(edit->Reload(true));
    ASSERT_TRUE(edit->SetEditor(true, false));
    EXPECT_FALSE(index->Visible());
    // On a plain field the editor takes back the width it had given up to the buttons: 300 - 1 =
    // 299.
    EXPECT_EQ(editor->Width(), edit->Width() - 1);
}

TEST_F(ZorvEditTcp, LoadedNamesTheChildAfterTheEditAndBindsIt) {
    EXPECT_EQ(edit->ArrayIndex()->Name(), "Campo_ArrayIndex");
    EXPECT_EQ(edit->ArrayIndex()->GetZorvanDataSource(), source.get());
    EXPECT_TRUE(HasClient(source->GetNotify(), "Campo"));
    EXPECT_TRUE(HasClient(source->GetNotify(), "Campo_ArrayIndex"));

    // Built outside BeginLoading and EndLoading, so its child gets neither name nor source,
    // although the edit itself has both.
    auto* plain = new TZorvEditTcp(&owner);
    plain->SetName("Nudo");
    plain->SetZorvanDataSource(source.get());
    EXPECT_EQ(plain->ArrayIndex()->Name(), "");
    EXPECT_EQ(plain->ArrayIndex()->GetZorvanDataSource(), nullptr);
}

// --- The looked-up text ----------------------------------------------------------------------

TEST_F(ZorvEditTcpLinked, ShowsTheTextOfTheRowTheIdNames) {
    EXPECT_EQ(edit->GetTextFieldQuery(), "");
    ConnectAt(0);
    // Put together from the three TextField properties and the id in the current row, here 7.
    // Before connecting there is no id to ask for and the query is empty.
    EXPECT_EQ(edit->GetTextFieldQuery(), "select Nome from Tariffe where idTariffa=7");
    EXPECT_EQ(edit->GetTextId(), 7);
    EXPECT_EQ(Shown(), "Domestica");
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(Shown(), "O'Brien");
}

TEST_F(ZorvEditTcpLinked, ATypedTextIsLookedUpQuotedAndItsIdWritten) {
    struct Case {
        const char* typed;
        // The id expected in the field, 0 when no row has the typed text. \"Nessuna\" comes right
        // after an id of 12, so the 0 must really be written: keeping the earlier id would fail.
        int id;
    } cases[] = {{"O'Brien", 9},
                 {"Commerciale", 12},
                 {"Nessuna", 0},
                 // Quoted whole: it names no row, whatever it says.
                 {"x' or '1'='1", 0},
                 {"Domestica", 7}};
    ConnectAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Write(c.typed);
        EXPECT_EQ(edit->GetTextId(), c.id);
        EXPECT_EQ(dataSet->GetIntFieldByColumn(kTariffa, 0, kPlainField), c.id);
    }
    Write("O'Brien");
    // Away from the row and back, so the text shown comes from the stored id 9 and not from what
    // was typed.
    dataSet->SetCurrentRow(2);
    dataSet->SetCurrentRow(0);
    EXPECT_EQ(Shown(), "O'Brien");
}

TEST_F(ZorvEditTcpLinked, TextWindows1252CannotHoldIsRefusedNotLookedUp) {
    std::vector<std::string> warned;
    // Answers the warning box in place of a user and keeps its text. It stays in force to the end
    // of the test.
    const TModalHookScope answer([&](TModalRequest& request) {
        warned.push_back(request.Text.Str());
        return IDOK;
    });
    ConnectAt(0);
    ASSERT_TRUE(edit->SetEditor(true, false));
    edit->Editor()->SetText("");
    // The two bytes are the UTF-8 form of U+0416. They are typed as keys, since the editor's
    // Text() can give that character only as \"?\".
    vcltest::TypeText(edit->Editor(), "\xD0\x96");
    edit->SaveEditorChanges(true);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("\"idTariffa\""), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find("U+0416"), std::string::npos) << warned[0];
    // Looking up the \"?\" instead would find no row and put 0 here, losing the id.
    EXPECT_EQ(dataSet->GetIntFieldByColumn(kTariffa, 0, kPlainField), 7);
    EXPECT_EQ(edit->GetTextId(), 7);
    EXPECT_EQ(Shown(), "?");
}

TEST_F(ZorvEditTcpLinked, AnIdTheDataSetDoesNotTakeIsToldAndTheFieldKeepsItsOwn) {
    std::vector<std::string> warned;
    const TModalHookScope answer([&](TModalRequest& request) {
        warned.push_back(request.Text.Str());
        return IDOK;
    });
    ConnectAt(0);
    dataSet->SetReadOnly(true);
    Write("Commerciale");
    // Byte E8 is the accented e in Windows-1252, the encoding these strings use.
    EXPECT_EQ(warned, std::vector<std::string>{"Il campo \"idTariffa\" non \xE8 stato scritto: i "
                                               "dati sono di sola lettura."});
    EXPECT_EQ(dataSet->GetIntFieldByColumn(kTariffa, 0, kPlainField), 7);
    EXPECT_EQ(Shown(), "Commerciale") << "kept for another try";
    dataSet->SetReadOnly(false);
}

// --- Typed text ------------------------------------------------------------------------------

namespace {

// An edit "Campo" on "Fonte" over Campi, on a shown form, the data set
// connected on row 0.
class EditTyping : public testsupport::CampiTest {
protected:
    void SetUp() override {
        CampiTest::SetUp();
        edit = new TZorvEditTcp(&owner);
        owner.BeginLoading();
        edit->SetName("Campo");
        edit->SetZorvanDataSource(source.get());
        edit->FieldName = "Testo";
        owner.EndLoading();
        shown.Place(edit, 10, 10, 300, 28);
        ConnectAt(0);
        ASSERT_TRUE(edit->GetConnected());
    }

    void TearDown() override { owner.DestroyComponents(); }

    // The edit on the field at the row, its editor open with the focus and
    // the text typed over what it showed.
    void TypeInto(const char* field, int row, const char* typed) {
        dataSet->SetCurrentRow(row);
        edit->FieldName = field;
        // The new FieldName counts only from here; without Reload the text would go into the
        // previous field.
        ASSERT_TRUE(edit->Reload(true));
        ASSERT_TRUE(edit->SetEditor(true, true));
        ASSERT_TRUE(edit->Editor()->Focused());
        // Emptied first, so that the field receives exactly the typed keys and not an addition to
        // the old text.
        edit->Editor()->SetText("");
        vcltest::TypeText(edit->Editor(), typed);
    }

    void Escape() { vcltest::SendKey(edit->Editor(), Qt::Key_Escape, QString()); }

    testsupport::ShownForm shown;
    TComponent owner{nullptr};
    TZorvEditTcp* edit = nullptr;
};

} // namespace

TEST_F(EditTyping, EachTypedTextIsStoredAsTypedOrRefusedWhereItEnters) {
    const testsupport::SavedArchive before(Path());
    // Case n uses row n, so a later case does not overwrite an earlier result and the saved
    // archive can be checked for the whole table at the end.
    for (int row = 0; row < static_cast<int>(std::size(kTypedCases)); ++row) {
        const TypedCase& c = kTypedCases[row];
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
        const std::string stored = Field(c.field, row);
        TypeInto(c.field, row, c.typed);
        shown.other.SetFocus();
        // A null here marks a text that must be refused; c.warned is then what the warning has to
        // mention.
        if (c.stored) {
            EXPECT_TRUE(TakeWarnings().empty());
            EXPECT_EQ(Field(c.field, row), c.stored);
            EXPECT_EQ(edit->Editor()->Text().Str(),
                      testsupport::ShownValue(*dataSet, c.field, c.stored))
                << "shown as the field holds it";
            continue;
        }
        ExpectOneWarning(c.field, c.warned);
        EXPECT_EQ(Field(c.field, row), stored);
        // The editor keeps the text and takes the focus back.
        EXPECT_TRUE(edit->Editor()->Focused());
        EXPECT_EQ(edit->Editor()->Text().Str(), testsupport::Shown(c.typed).Str());
        // Escape brings the stored value back; leaving then writes nothing.
        Escape();
        EXPECT_EQ(edit->Editor()->Text().Str(), testsupport::ShownValue(*dataSet, c.field, stored));
        shown.other.SetFocus();
        EXPECT_TRUE(TakeWarnings().empty());
        EXPECT_EQ(Field(c.field, row), stored);
    }
    ExpectCasesSaved(before);
}

TEST_F(EditTyping, ACursorMovedAwayFromARefusedTextWarnsOnceAndLeavesTheRowsValue) {
    TypeInto("Data", 2, "31/02/2024");
    dataSet->SetCurrentRow(3);
    ExpectOneWarning("Data", "31/02/2024");
    // When the focus leaves, a refused text stays in the editor; when the cursor moves it is
    // dropped, because the editor now has to show row 3.
    EXPECT_EQ(edit->Editor()->Text(), "15/06/2023");
    EXPECT_FALSE(edit->Modified());
    // Leaving and moving once more shows that the dropped text is not tried a second time.
    shown.other.SetFocus();
    dataSet->SetCurrentRow(4);
    EXPECT_TRUE(TakeWarnings().empty());
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_EQ(SaveAndRead()->Text("Campi", "Data", 2), "15/06/2023");
}

TEST_F(EditTyping, AWriteTheDataSetDoesNotTakeIsToldAndTheTextStays) {
    TypeInto("Testo", 2, "nuovo");
    // Set only after typing, so it is the write that fails and not the opening of the editor.
    dataSet->SetReadOnly(true);
    shown.other.SetFocus();
    ExpectOneWarning("Testo", "non \xE8 stato scritto: i dati sono di sola lettura.");
    EXPECT_EQ(Field("Testo", 2), "testo 2");
    // As a refused text: kept, with the focus, for another try.
    EXPECT_TRUE(edit->Editor()->Focused());
    EXPECT_EQ(edit->Editor()->Text(), "nuovo");
    dataSet->SetReadOnly(false);
    // The second leave writes the kept text without retyping, so the edit must still count as
    // modified after the failed write.
    shown.other.SetFocus();
    EXPECT_TRUE(TakeWarnings().empty());
    EXPECT_EQ(Field("Testo", 2), "nuovo");
}

TEST_F(EditTyping, ShowingAndLeavingEveryFieldWritesNothing) {
    int writes = 0;
    // Counts saves at the data set, so a write is noticed even if it puts back the same value.
    dataSet->OnAfterSaveField = [&](TObject*, const quilbase::clsString&) { ++writes; };
    // Pins the number of fields, so the loop cannot pass by running over none, and a new column
    // makes someone look here.
    ASSERT_EQ(dataSet->GetColCount(), 11);
    for (int column = 0; column < dataSet->GetColCount(); ++column) {
        const std::string field = dataSet->GetFieldName(column).ToStd();
        SCOPED_TRACE(field);
        dataSet->SetCurrentRow(1);
        edit->FieldName = field.c_str();
        ASSERT_TRUE(edit->Reload(true));
        ASSERT_TRUE(edit->SetEditor(true, true));
        shown.other.SetFocus();
        // Each field goes through the ways out of an editor: losing the focus, Escape, a row move
        // and losing the focus again. A field whose shown form differs from its stored one must
        // not be taken for edited in any of them.
        edit->Editor()->SetFocus();
        Escape();
        dataSet->SetCurrentRow(2);
        shown.other.SetFocus();
    }
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_TRUE(TakeWarnings().empty());
}
