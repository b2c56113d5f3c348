#include "components/controls/Zorvancombobox.h"

#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Input.h"
#include "tests/support/Recorder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class Combo : public TZorvanComboBox {
public:
    using TZorvanComboBox::DropDown;
    using TZorvanComboBox::TZorvanComboBox;
    QComboBox* Qt() const { return TZorvanComboBox::Combo(); }
};

// Interni rows carry a text key "Sigla" of a Condomini row: the view
// "Vista" lists Aurora "au", Betulle "be" and Cedri "ce".
//
//   Interni row  0     1     2     3
//   Sigla        "AU"  "be"  "xx"  ""
class LookupCombo : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        EXPECT_GE(archive.AddField("Condomini", "Sigla", 'T', ""), 0);
        EXPECT_GE(archive.AddField("Interni", "Sigla", 'T', ""), 0);
        view = MakeDataSet("Vista", testsupport::kCondomini);
        viewSource = MakeSource("FonteVista", view.get());
        view->SetConnected(true);
        EXPECT_TRUE(view->SetTextFieldByName("Sigla", "au", 0, kPlainField));
        EXPECT_TRUE(view->SetTextFieldByName("Sigla", "be", 1, kPlainField));
        EXPECT_GE(view->NewDataRow({.move = true}), 0);
        EXPECT_TRUE(view->SetTextFieldByName("Nome", "Cedri", kCurrentRow, kPlainField));
        EXPECT_TRUE(view->SetTextFieldByName("Sigla", "ce", kCurrentRow, kPlainField));
        dataSet->SetConnected(true);
        const char* keys[] = {"AU", "be", "xx", ""};
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(dataSet->SetTextFieldByName("Sigla", keys[row], row, kPlainField));
        }

        combo.SetName("Combo");
        Place(&combo, 10, 10, 160, 24);
        combo.FieldName = "Sigla";
        combo.ViewFieldName = "Nome";
        combo.ViewKeyFieldName = "Sigla";
        combo.SetZorvanDataSource(source.get());
        combo.SetViewDataSource(viewSource.get());
        watcher.LinkTo(viewSource.get(), viewSource->GetNotify());
    }
    void TearDown() override {
        combo.SetParent(nullptr);
        BoundFormTest::TearDown();
    }

    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        for (int i = 0; i < combo.Items()->Count(); ++i)
            out.push_back(combo.Items()->Strings(i).Str());
        return out;
    }
    int Reloads() const {
        int n = 0;
        for (const std::string& seen : watcher.seen)
            n += seen.rfind("Vista:4:", 0) == 0;
        return n;
    }

    // The user drops the list down and picks item with the keyboard.
    void Pick(int item) {
        combo.SetFocus();
        combo.Qt()->showPopup();
        QAbstractItemView* list = combo.Qt()->view();
        ASSERT_GT(combo.Items()->Count(), item);
        list->setCurrentIndex(list->model()->index(item, 0));
        vcltest::SendKey(list, Qt::Key_Return, "\r");
    }

    std::unique_ptr<TZorvanDataSet> view;
    std::unique_ptr<TZorvanDataSource> viewSource;
    Combo combo{nullptr};
    testsupport::Recorder watcher{"Osservatore"};
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(LookupCombo, LinksAreRecordedUnderTheirKeys) {
    EXPECT_EQ(combo.GetZorvanDataSource(), source.get());
    EXPECT_EQ(combo.GetViewDataSource(), viewSource.get());
    EXPECT_EQ(combo.GetNotify()->GetSource("FZorvanDataSource"), source.get());
    EXPECT_EQ(combo.GetNotify()->GetSource("FViewDataSource"), viewSource.get());
    EXPECT_TRUE(HasClient(viewSource->GetNotify(), "Combo"));
}

TEST_F(LookupCombo, ShowsTheTextOfTheViewRowWithTheKeyWhateverItsCase) {
    struct Case {
        int row;
        const char* shown;
        int viewRow; // the view's cursor after ShowData
    };
    const Case cases[] = {{0, "Aurora", 0}, {1, "Betulle", 1}, {2, "", -2}, {3, "", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        dataSet->SetCurrentRow(c.row); // kind 64 from the bound source
        EXPECT_EQ(combo.Text(), c.shown);
        EXPECT_EQ(combo.GetCurrentKey(), FieldText("Sigla", c.row));
        if (c.viewRow >= 0)
            EXPECT_EQ(view->GetCurrentRow(), c.viewRow);
        else
            EXPECT_TRUE(view->Eof());
        EXPECT_EQ(combo.Items()->Count(), 0) << "the list is not touched";
    }
}

TEST_F(LookupCombo, DroppingDownReloadsTheViewAndListsEachRowOnce) {
    dataSet->SetCurrentRow(0);
    const int before = Reloads();
    combo.DropDown();
    combo.DropDown();
    EXPECT_EQ(Reloads(), before + 2);
    EXPECT_EQ(Items(), (Texts{"Aurora", "Betulle", "Cedri"}));
    EXPECT_EQ(combo.GetKeys().Count(), 3);
    EXPECT_EQ(combo.GetKeys().ValueAt(2).ToStd(), "ce");
    EXPECT_EQ(combo.ItemIndex(), 0);

    // Its OnEnter handler runs first, while the old list is still there.
    int itemsAtEnter = -1;
    combo.OnEnter = [&](TObject*) { itemsAtEnter = combo.Items()->Count(); };
    dataSet->SetCurrentRow(2);
    combo.DropDown();
    EXPECT_EQ(itemsAtEnter, 3);
    EXPECT_EQ(combo.Items()->Count(), 3);
    EXPECT_EQ(combo.ItemIndex(), -1) << "an unknown key selects no item";
    EXPECT_EQ(combo.Text(), "");
}

// A pick is written at once. A typed text only shows until the combo is
// left; then the name of an entry (any letter case) is that entry, and any
// other text is refused naming the entries it could be, written nowhere,
// and kept with the focus for correction. Before, leaving wrote nothing:
// a typed name the combo showed was never stored.
TEST_F(LookupCombo, APickIsWrittenAtOnceAndLeavingTakesOnlyAnEntrysName) {
    std::vector<std::string> told;
    const TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    dataSet->SetCurrentRow(1);
    combo.SetFocus();
    combo.Qt()->showPopup();
    QAbstractItemView* list = combo.Qt()->view();
    ASSERT_EQ(combo.Items()->Count(), 3);
    list->setCurrentIndex(list->model()->index(2, 0));
    vcltest::SendKey(list, Qt::Key_Return, "\r");
    EXPECT_EQ(FieldText("Sigla", 1), "ce");
    EXPECT_EQ(combo.Text(), "Cedri");
    EXPECT_FALSE(combo.HoldsUnwrittenEntry());

    // Typing shows, never writes; leaving with no entry's name writes nothing.
    dataSet->SetModified(false);
    combo.SetFocus();
    vcltest::TypeText(&combo, "Zeta");
    EXPECT_TRUE(combo.HoldsUnwrittenEntry());
    EXPECT_FALSE(dataSet->GetModified());
    other.SetFocus();
    EXPECT_EQ(told, (Texts{"Il campo \"Sigla\" non accetta \"CedriZeta\": vi si scrive una voce del "
                           "suo elenco, come \"Cedri\"."}));
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_EQ(FieldText("Sigla", 1), "ce");
    EXPECT_EQ(combo.Text(), "CedriZeta") << "kept for correction";
    EXPECT_TRUE(combo.Focused());
    EXPECT_TRUE(combo.HoldsUnwrittenEntry());

    // Escape takes the refused text back: the combo shows the entry the
    // field holds, and nothing is left to refuse.
    told.clear();
    vcltest::SendKey(&combo, Qt::Key_Escape, QString(QChar(0x1b)));
    EXPECT_EQ(combo.Text(), "Cedri");
    EXPECT_FALSE(combo.HoldsUnwrittenEntry());
    other.SetFocus();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(FieldText("Sigla", 1), "ce");
    combo.SetFocus();

    // An entry's name, in any letter case, is that entry.
    told.clear();
    combo.Qt()->lineEdit()->selectAll();
    vcltest::TypeText(&combo, "AURORA");
    other.SetFocus();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(FieldText("Sigla", 1), "au");
    EXPECT_EQ(combo.Text(), "Aurora");
    EXPECT_FALSE(combo.HoldsUnwrittenEntry());
    dataSet->SetCurrentRow(0);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(combo.Text(), "Aurora");
}

TEST_F(LookupCombo, BackspaceWritesAnEmptyKeyAndIsSwallowed) {
    dataSet->SetCurrentRow(0);
    combo.DropDown();
    ASSERT_EQ(combo.ItemIndex(), 0);
    int keyPresses = 0;
    combo.OnKeyPress = [&](TObject*, char&) { ++keyPresses; };
    char key = '\b';
    EXPECT_TRUE(combo.WidgetKeyPress(key));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(keyPresses, 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(FieldText("Sigla", 0), "");
    // Other characters take the ordinary way.
    key = 'a';
    EXPECT_FALSE(combo.WidgetKeyPress(key));
    EXPECT_EQ(keyPresses, 1);
}

TEST_F(LookupCombo, OnlyKind2ArrivesFromTheView) {
    dataSet->SetCurrentRow(1);
    ASSERT_EQ(combo.Text(), "Betulle");
    combo.SetText("altro");
    view->SetCurrentRow(0);
    for (enmNotifyMessage kind : {nmDataChanged, nmArrayIndexChanged, nmRowAdded})
        view->Refresh(kind);
    EXPECT_EQ(combo.Text(), "altro");
    // A reload goes through the source's own disconnection and connection
    // (kinds 1 and 2 from it): the 2 refreshes.
    view->Reload(true);
    EXPECT_EQ(combo.Text(), "Betulle");
}

TEST_F(LookupCombo, ReBindingTheViewLeavesTheFirstSource) {
    auto otherView = MakeDataSet("Vista2", testsupport::kCondomini);
    auto second = MakeSource("SecondaVista", otherView.get());
    combo.SetViewDataSource(second.get());
    EXPECT_FALSE(HasClient(viewSource->GetNotify(), "Combo"));
    EXPECT_TRUE(HasClient(second->GetNotify(), "Combo"));
    EXPECT_EQ(combo.GetNotify()->GetSource("FViewDataSource"), second.get());
    // The first source's connection no longer reaches it.
    combo.SetText("altro");
    view->Reload(true);
    EXPECT_EQ(combo.Text(), "altro");
    combo.SetViewDataSource(nullptr);
    EXPECT_FALSE(HasClient(second->GetNotify(), "Combo"));
    EXPECT_EQ(combo.GetNotify()->GetSource("FViewDataSource"), nullptr);
    // Without a view nothing shows and nothing is listed.
    dataSet->SetCurrentRow(0);
    EXPECT_EQ(combo.Text(), "");
    combo.DropDown();
    EXPECT_EQ(combo.Items()->Count(), 0);
}

TEST_F(LookupCombo, ADestroyedViewSourceIsForgotten) {
    dataSet->SetCurrentRow(0);
    ASSERT_EQ(combo.Text(), "Aurora");
    viewSource.reset();
    EXPECT_EQ(combo.Text(), "") << "kind 8 clears";
    EXPECT_EQ(combo.GetViewDataSource(), nullptr);
    EXPECT_EQ(combo.GetNotify()->GetSource("FViewDataSource"), nullptr);
    EXPECT_EQ(combo.GetZorvanDataSource(), source.get());
    combo.DropDown();
    EXPECT_EQ(combo.Items()->Count(), 0);
}

TEST_F(LookupCombo, WithoutAConnectedBoundDataSetTheKeyIsEmptyAndNothingIsWritten) {
    dataSet->SetConnected(false);
    EXPECT_EQ(combo.GetCurrentKey(), "");
    dataSet->SetModified(false);
    combo.SetCurrentKey("au");
    EXPECT_FALSE(dataSet->GetModified());
}

TEST_F(LookupCombo, APickWithNoCurrentRowMakesTheRowAsTheEditsDoAndKeepsTheChoice) {
    std::vector<std::string> told;
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    auto empty = MakeDataSet("Vuoto", testsupport::kNoInterni);
    auto onEmpty = MakeSource("FonteVuota", empty.get());
    combo.SetZorvanDataSource(onEmpty.get());
    empty->SetConnected(true);
    ASSERT_EQ(empty->GetRowCount(), 0);

    // Backspace on no row has no key to empty: no row, nothing said.
    char key = '\b';
    combo.WidgetKeyPress(key);
    EXPECT_EQ(empty->GetRowCount(), 0);

    Pick(2);
    EXPECT_EQ(empty->GetRowCount(), 1);
    EXPECT_EQ(empty->GetTextFieldByName("Sigla", kCurrentRow, kPlainField).ToStd(), "ce");
    EXPECT_EQ(combo.Text(), "Cedri");
    // The next pick writes into the same row.
    Pick(0);
    EXPECT_EQ(empty->GetRowCount(), 1);
    EXPECT_EQ(empty->GetTextFieldByName("Sigla", kCurrentRow, kPlainField).ToStd(), "au");
    EXPECT_TRUE(told.empty());
    combo.SetZorvanDataSource(source.get());
}

TEST_F(LookupCombo, APickTheDataSetRefusesIsToldAndTheFieldKeepsItsKey) {
    std::vector<std::string> told;
    TModalHookScope answer([&](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; });
    dataSet->SetCurrentRow(1);
    dataSet->SetReadOnly(true);
    Pick(2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Il campo \"Sigla\" non \xE8 stato scritto: i dati sono di sola lettura.");
    EXPECT_EQ(FieldText("Sigla", 1), "be");
    EXPECT_EQ(combo.Text(), "Betulle") << "the key the field still holds";
    // Backspace likewise.
    char key = '\b';
    combo.WidgetKeyPress(key);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(FieldText("Sigla", 1), "be");
    dataSet->SetReadOnly(false);
}
