// What the six simple bound controls do alike: show, clear, write back on
// exit, make one row on an empty data set, re-bind, ignore kinds 32 and
// 256, and forget a destroyed source. One table row per control kind.
#include "components/controls/Zorvanbinding.h"

#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvanlistbox.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// One control kind, driven through its own class.
struct Kind {
    // The label SCOPED_TRACE prints, so a failure inside one of the shared loops says which
    // control kind it belongs to.
    const char* name;
    const char* field;
    // Made, placed on the form and bound to source at field.
    std::function<std::unique_ptr<TWinControl>(TWinControl& form, TZorvanDataSource* source,
                                               const char* field)>
        make;
    // What the control displays, turned into text, so that one comparison serves texts, item
    // indexes, check states and dates alike.
    std::function<std::string(TWinControl&)> shown;
    std::function<void(TWinControl&)> enter; // what the user chooses
    std::function<void(TWinControl&, TZorvanDataSource*)> bind;
    std::function<void(TWinControl&)> showData;
    std::function<bool(TWinControl&, const clsNotifyMessage*)> notify;
    // The control's own notify object; the re-binding test asks it which source is linked under
    // "FZorvanDataSource".
    std::function<clsComponentNotify*(TWinControl&)> hub;
    std::string atRow1;  // shown for row 1
    std::string empty;   // shown cleared
    // This may differ from what is shown: a ticked check box shows "checked" while its field holds
    // "1".
    std::string written; // the field's text after the exit
};

// Makes a control with no owner, so the returned pointer alone frees it. The form is only its
// parent.
template <class C>
std::unique_ptr<TWinControl> Make(TWinControl& form, TZorvanDataSource* source, const char* field) {
    auto control = std::make_unique<C>(nullptr);
    control->SetName("Campo");
    control->SetParent(&form);
    control->SetBounds(10, 10, 200, 100);
    control->SetFieldName(field);
    // Bound last, when the name and the field are already set. "Campo" is the name under which the
    // tests look for the control among the source's clients.
    control->SetZorvanDataSource(source);
    return control;
}

// Fills in the members whose code is the same for each class, so a table row gives only what
// differs and leaves {} in the places of make, bind, showData, notify and hub. The casts below are
// unchecked: a Kind's functions may be given only a control that its own make returned.
template <class C> Kind Bound(Kind kind) {
    kind.make = &Make<C>;
    kind.bind = [](TWinControl& c, TZorvanDataSource* s) {
        static_cast<C&>(c).SetZorvanDataSource(s);
    };
    kind.showData = [](TWinControl& c) { static_cast<C&>(c).ShowData(); };
    kind.notify = [](TWinControl& c, const clsNotifyMessage* m) {
        return static_cast<C&>(c).NotifyMe(m);
    };
    kind.hub = [](TWinControl& c) { return static_cast<C&>(c).GetNotify(); };
    return kind;
}

// Unchecked cast for the table's lambdas. It holds because each test passes a kind's functions
// only the controls made by that same kind.
template <class C> C& As(TWinControl& c) {
    return static_cast<C&>(c);
}

// A state that is neither unchecked nor checked reads as "greyed".
std::string StateText(TCheckBoxState state) {
    return state == cbUnchecked ? "unchecked" : state == cbChecked ? "checked" : "greyed";
}

// The rows are positional initialisers, so their values must follow the order of Kind's members.
// Three kinds share the field Ordine, which is 2 at row 1: the radio group and the list box show
// it as item index 2, the check box as greyed. Choosing index 3 writes "3", and ticking the box
// writes "1".
std::vector<Kind> Kinds() {
    return {
        Bound<TZorvanEdit>({"edit",
                            "Nome",
                            {},
                            [](TWinControl& c) { return As<TZorvanEdit>(c).Text().Str(); },
                            [](TWinControl& c) { testsupport::Type(As<TZorvanEdit>(c), "Rosa"); },
                            {},
                            {},
                            {},
                            {},
                            "Bianchi",
                            "",
                            "Rosa"}),
        Bound<TZorvanMemo>({"memo",
                            "Nome",
                            {},
                            [](TWinControl& c) { return As<TZorvanMemo>(c).Text().Str(); },
                            [](TWinControl& c) { As<TZorvanMemo>(c).SetText("Rosa\r\nRossa"); },
                            {},
                            {},
                            {},
                            {},
                            "Bianchi",
                            "",
                            "Rosa\r\nRossa"}),
        Bound<TZorvanRadioGroup>(
            {"radio group",
             "Ordine",
             {},
             [](TWinControl& c) { return std::to_string(As<TZorvanRadioGroup>(c).ItemIndex()); },
             [](TWinControl& c) { As<TZorvanRadioGroup>(c).SetItemIndex(3); },
             {},
             {},
             {},
             {},
             "2",
             "-1",
             "3"}),
        Bound<TZorvanListBox>(
            {"list box",
             "Ordine",
             {},
             [](TWinControl& c) { return std::to_string(As<TZorvanListBox>(c).ItemIndex()); },
             [](TWinControl& c) { As<TZorvanListBox>(c).SetItemIndex(3); },
             {},
             {},
             {},
             {},
             "2",
             "-1",
             "3"}),
        Bound<TZorvanCheckBox>(
            {"check box",
             "Ordine",
             {},
             [](TWinControl& c) { return StateText(As<TZorvanCheckBox>(c).State()); },
             [](TWinControl& c) { As<TZorvanCheckBox>(c).SetState(cbChecked); },
             {},
             {},
             {},
             {},
             "greyed",
             "unchecked",
             "1"}),
        Bound<TZorvanDateTimePicker>(
            {"date picker",
             "Data",
             {},
             [](TWinControl& c) {
                 auto& picker = As<TZorvanDateTimePicker>(c);
                 // Emptiness is asked first, so a cleared picker compares as "" and not as the
                 // text of some date. Dates read day first: EncodeDate(2025, 3, 15) is expected as
                 // 15/03/2025.
                 return picker.Empty() ? "" : DateToText(picker.Date(), false).Str();
             },
             [](TWinControl& c) { As<TZorvanDateTimePicker>(c).SetDate(EncodeDate(2025, 3, 15)); },
             {},
             {},
             {},
             {},
             "02/01/2024",
             "",
             "15/03/2025"}),
    };
}

// Adds the choice of items to the shared form fixture, which brings the form, the archive, the
// data set and its source.
class Binding : public testsupport::BoundFormTest {
protected:
    // The kind's control with items to choose from.
    std::unique_ptr<TWinControl> MakeFor(const Kind& kind, TZorvanDataSource* on) {
        // The control is bound before it has items, so callers must connect the data set only
        // after this returns; otherwise row 1's index 2 would arrive at an empty list.
        std::unique_ptr<TWinControl> control = kind.make(form, on, kind.field);
        // Four items give the indexes 0 to 3, enough for the 2 shown at row 1 and the 3 the user
        // chooses.
        const char* items = "zero\r\nuno\r\ndue\r\ntre";
        // The cast gives null for the other kinds, so each of these steps touches only the class
        // it names.
        if (auto* radio = dynamic_cast<TZorvanRadioGroup*>(control.get()))
            radio->Items()->SetText(items);
        if (auto* list = dynamic_cast<TZorvanListBox*>(control.get()))
            list->Items()->SetText(items);
        // Row 1's Ordine is 2, expected as the greyed state, so the box is given its third state.
        if (auto* box = dynamic_cast<TZorvanCheckBox*>(control.get())) box->SetAllowGrayed(true);
        return control;
    }
};

} // namespace

// Each round takes one kind through its life: empty while unconnected, filled at row 1, cleared by
// the disconnection, written on leaving. The same choice is then repeated without a connection and
// must leave no trace. All rounds share one data set and archive, so each has to undo what it
// wrote.
TEST_F(Binding, EachKindShowsClearsAndWritesBackOnExit) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<TWinControl> control = MakeFor(kind, source.get());
        // Binding shows nothing; the data set's connection does.
        EXPECT_EQ(source->GetNotify()->GetSource("FZorvanDataSet"), dataSet.get());
        kind.showData(*control);
        EXPECT_EQ(kind.shown(*control), kind.empty) << "not connected";
        dataSet->SetConnected(true);
        // Rows count from 0, so this is the second unit, Bianchi.
        dataSet->SetCurrentRow(1);
        EXPECT_EQ(kind.shown(*control), kind.atRow1) << "after kind 64";
        dataSet->SetConnected(false);
        EXPECT_EQ(kind.shown(*control), kind.empty) << "kind 1 clears";
        dataSet->SetConnected(true);
        dataSet->SetCurrentRow(1);

        kind.enter(*control);
        Leave(control.get());
        EXPECT_EQ(FieldText(kind.field, 1), kind.written);
        // Still five rows: with a current row, leaving updates that row and does not add one.
        EXPECT_EQ(dataSet->GetRowCount(), 5);
        EXPECT_TRUE(dataSet->GetModified());
        dataSet->SetConnected(false);
        // Cleared so that the check below can only be tripped by the exit made while unconnected.
        dataSet->SetModified(false);
        // Unconnected: nothing reaches the data, the control keeps its value.
        kind.enter(*control);
        Leave(control.get());
        EXPECT_FALSE(dataSet->GetModified());
        // Destroyed while the source lives on, so the next check sees whether the control took
        // itself off the client list.
        control.reset();
        // Going, it left the source's clients.
        EXPECT_FALSE(HasClient(source->GetNotify(), "Campo"));
        // Puts the written field back for the next kind: the memo must find "Bianchi" again after
        // the edit has written "Rosa".
        archive.DiscardChanges();
    }
}

// A write on leaving reaches every view of the row: a second control of the
// field, as the page's grid beside its pane, shows what the first wrote.
TEST_F(Binding, EachKindsWriteShowsInTheOtherViewsOfTheRow) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<TWinControl> control = MakeFor(kind, source.get());
        std::unique_ptr<TWinControl> other = MakeFor(kind, nullptr);
        // Make names each control "Campo", so the second one is renamed before it is bound and the
        // source has two clients with different names.
        other->SetName("Altro");
        kind.bind(*other, source.get());
        dataSet->SetConnected(true);
        dataSet->SetCurrentRow(1);
        ASSERT_EQ(kind.shown(*other), kind.atRow1);
        kind.enter(*control);
        Leave(control.get());
        ASSERT_EQ(FieldText(kind.field, 1), kind.written);
        // Compared with the first control and not with the written text, because the two can
        // differ: "checked" on screen is "1" in the field.
        EXPECT_EQ(kind.shown(*other), kind.shown(*control));
        // Without this, two controls that both stayed at the old value would pass the comparison
        // above.
        EXPECT_NE(kind.shown(*other), kind.atRow1);
        other.reset();
        control.reset();
        dataSet->SetConnected(false);
        archive.DiscardChanges();
    }
}

// With no rows there is no current one, so the first exit has to make a row to write into. That
// row then is the current one, and the second exit must write to it again instead of adding
// another.
TEST_F(Binding, EachKindMakesOneRowOnAnEmptyDataSetAndNotASecond) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto empty = MakeDataSet("Vuoto", testsupport::kNoInterni);
        auto onEmpty = MakeSource("FonteVuota", empty.get());
        std::unique_ptr<TWinControl> control = MakeFor(kind, onEmpty.get());
        empty->SetConnected(true);
        ASSERT_EQ(empty->GetRowCount(), 0);
        ASSERT_LT(empty->GetCurrentRow(), 0);

        kind.enter(*control);
        // Taken before leaving, because the new row changes the data set under the control, and
        // the user's value must outlast that.
        const std::string chosen = kind.shown(*control);
        Leave(control.get());
        EXPECT_EQ(empty->GetRowCount(), 1);
        EXPECT_EQ(kind.shown(*control), chosen) << "the value stays on screen";
        EXPECT_EQ(empty->GetTextFieldByName(kind.field, kCurrentRow, kPlainField).ToStd(), kind.written);
        // Leaves again with no new choice in between, the case in which a second row could appear.
        Leave(control.get());
        EXPECT_EQ(empty->GetRowCount(), 1);
        EXPECT_EQ(empty->GetTextFieldByName(kind.field, kCurrentRow, kPlainField).ToStd(), kind.written);
        // The control goes while its source and data set still exist, and before the new row is
        // discarded.
        control.reset();
        archive.DiscardChanges();
    }
}

namespace {

// The boxes shown, kept; each answered OK.
class BindingTold : public Binding {
protected:
    // The warning of a write the data set did not take.
    static std::string Unwritten(const char* field, const char* why) {
        // The escape is the single byte of the accented e, and the space after it ends the hex
        // digits. The full stop is added here, so why is passed without one.
        return std::string("Il campo \"") + field + "\" non \xE8 stato scritto: " + why + ".";
    }

    std::vector<std::string> told;
    // Hooks the modal boxes for the whole test, so none waits for a person. push_back gives no
    // value, so the comma operator supplies the answer IDOK. The list is declared before the hook,
    // so it exists before the hook can be called and outlasts it.
    TModalHookScope answer{[this](TModalRequest& r) { return told.push_back(r.Text.Str()), IDOK; }};
};

} // namespace

// A value the data set does not take is told once, naming the field and
// why; the field keeps its value and the control the user's, for another try.
TEST_F(BindingTold, EachKindTellsAWriteBackTheDataSetDoesNotTakeAndKeepsTheValue) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<TWinControl> control = MakeFor(kind, source.get());
        ConnectAt(1);
        const std::string before = FieldText(kind.field, 1);
        // Read-only stops the write and not the choice: the control still takes the user's value,
        // and only the exit is refused.
        dataSet->SetReadOnly(true);
        kind.enter(*control);
        const std::string chosen = kind.shown(*control);
        Leave(control.get());
        // Comparing the whole list checks the wording and also that exactly one box was shown.
        EXPECT_EQ(told,
                  (std::vector<std::string>{Unwritten(kind.field, "i dati sono di sola lettura")}));
        EXPECT_EQ(FieldText(kind.field, 1), before);
        EXPECT_EQ(kind.shown(*control), chosen);
        // Writable again, the next exit writes what is shown.
        told.clear();
        dataSet->SetReadOnly(false);
        // No new choice is made before this exit, so what gets written is the value the control
        // kept from the refused one.
        Leave(control.get());
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(FieldText(kind.field, 1), kind.written);
        dataSet->SetConnected(false);
        archive.DiscardChanges();
    }
}

// A new row that a handler cancels: its message is told, no row is made.
TEST_F(BindingTold, EachKindTellsANewRowAHandlerCancels) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto empty = MakeDataSet("Vuoto", testsupport::kNoInterni);
        auto onEmpty = MakeSource("FonteVuota", empty.get());
        std::unique_ptr<TWinControl> control = MakeFor(kind, onEmpty.get());
        empty->SetConnected(true);
        // The handler's message ends with a full stop while the text expected below has just one:
        // "Scheda nuova annullata." must not be told with two.
        empty->OnBeforeNewRecord = [](TObject*) { throw Exception("Scheda nuova annullata."); };
        kind.enter(*control);
        Leave(control.get());
        EXPECT_EQ(told,
                  (std::vector<std::string>{Unwritten(kind.field, "Scheda nuova annullata")}));
        EXPECT_EQ(empty->GetRowCount(), 0);
        // A silent cancel says nothing.
        told.clear();
        // EAbort is the VCL's silent exception: it cancels the new row as the other does, but asks
        // for no message.
        empty->OnBeforeNewRecord = [](TObject*) { throw EAbort("annullata"); };
        kind.enter(*control);
        Leave(control.get());
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(empty->GetRowCount(), 0);
        // No row was made in this round, so unlike in the other writing tests there is nothing to
        // discard.
        control.reset();
    }
}

TEST_F(Binding, KindsThatChangeNothingAndADestroyedSource) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto own = MakeSource("Propria", dataSet.get());
        std::unique_ptr<TWinControl> control = MakeFor(kind, own.get());
        ConnectAt(1);
        ASSERT_EQ(kind.shown(*control), kind.atRow1);

        // Kinds 32 and 256 while the data set stands elsewhere.
        dataSet->SetTemporaryRow(3);
        // Each message goes straight to the control. Rows 1 and 3 differ in name and date (Bianchi
        // and Neri, 02/01/2024 and 04/01/2024), so an edit, memo or date picker that read its
        // field again would show it here.
        for (enmNotifyMessage nothing : {nmCursorWillChange, nmRowAdded}) {
            const clsNotifyMessage message(dataSet.get(), nothing, 0, 0);
            EXPECT_TRUE(kind.notify(*control, &message));
            EXPECT_EQ(kind.shown(*control), kind.atRow1) << nothing;
        }
        // A null message is answered false, while the ignored kinds above are answered true.
        EXPECT_FALSE(kind.notify(*control, nullptr));
        dataSet->SetTemporaryRow(1);

        const std::string before = FieldText(kind.field, 1);
        // The source goes while the control is still bound to it; from here on the control must
        // act as unbound.
        own.reset();
        EXPECT_EQ(kind.shown(*control), kind.empty) << "kind 8 clears";
        dataSet->SetModified(false);
        Leave(control.get());
        EXPECT_EQ(kind.shown(*control), kind.empty);
        EXPECT_FALSE(dataSet->GetModified());
        EXPECT_EQ(FieldText(kind.field, 1), before);
        // The data set is still connected and really moves, so a control still reached by it would
        // fill again.
        dataSet->SetCurrentRow(2);
        EXPECT_EQ(kind.shown(*control), kind.empty) << "no source calls it any more";
        dataSet->SetConnected(false);
    }
}

// A link has two ends, the source's client list and the control's own notify object, and both are
// checked after each change of source. The second data set stays unconnected throughout.
TEST_F(Binding, ReBindingLeavesTheFirstSourcesClients) {
    auto second = MakeDataSet("Condomini", testsupport::kCondomini);
    auto secondSource = MakeSource("Seconda", second.get());
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<TWinControl> control = MakeFor(kind, source.get());
        kind.bind(*control, secondSource.get());
        kind.bind(*control, secondSource.get()); // the same source: nothing
        EXPECT_FALSE(HasClient(source->GetNotify(), "Campo"));
        EXPECT_TRUE(HasClient(secondSource->GetNotify(), "Campo"));
        EXPECT_EQ(kind.hub(*control)->GetSource("FZorvanDataSource"), secondSource.get());
        // Only the first data set is connected, so a value in the control could come from nowhere
        // but the source it left.
        ConnectAt(1);
        EXPECT_EQ(kind.shown(*control), kind.empty) << "the first source no longer reaches it";
        // Binding to null unlinks both ends and puts no other source in place.
        kind.bind(*control, nullptr);
        EXPECT_FALSE(HasClient(secondSource->GetNotify(), "Campo"));
        EXPECT_EQ(kind.hub(*control)->GetSource("FZorvanDataSource"), nullptr);
        dataSet->SetConnected(false);
    }
}

// The seven bound controls on one form over one data set, at unit Bianchi.
TEST_F(Binding, AFormOfTheSevenBoundControls) {
    form.SetBounds(0, 0, 460, 300);
    auto place = [&](TWinControl* control, const char* name, int left, int top, int width,
                     int height) {
        control->SetName(name);
        Place(control, left, top, width, height);
    };
    auto* edit = new TZorvanEdit(&form);
    place(edit, "Nome", 10, 10, 200, 24);
    edit->SetFieldName("Nome");
    auto* amount = new TZorvanEdit(&form);
    place(amount, "Importo", 220, 10, 100, 24);
    amount->SetFieldName("Importo");
    amount->SetAlignment(taRightJustify);
    auto* memo = new TZorvanMemo(&form);
    place(memo, "Note", 10, 40, 200, 60);
    memo->SetFieldName("Nome");
    auto* radio = new TZorvanRadioGroup(&form);
    place(radio, "Ordine", 10, 110, 200, 130);
    radio->SetCaption("Ordine");
    radio->Items()->SetText("Nessuno\r\nPrimo\r\nSecondo\r\nTerzo");
    radio->SetFieldName("Ordine");
    auto* list = new TZorvanListBox(&form);
    place(list, "Lista", 220, 40, 100, 80);
    list->Items()->SetText("zero\r\nuno\r\ndue\r\ntre");
    list->SetFieldName("Ordine");
    auto* check = new TZorvanCheckBox(&form);
    place(check, "InParte", 220, 130, 200, 20);
    check->SetCaption("In parte");
    check->SetAllowGrayed(true);
    check->SetFieldName("Ordine");
    auto* date = new TZorvanDateTimePicker(&form);
    place(date, "Data", 220, 160, 120, 24);
    date->SetFieldName("Data");
    auto* combo = new TZorvanComboBox(&form);
    place(combo, "Condominio", 220, 194, 200, 24);
    // The combo box stores one field and shows another: the unit's idCondominio is looked up by
    // key in the view data set, and that row's Nome is displayed, "Aurora" for row 1.
    combo->FieldName = "idCondominio";
    combo->ViewFieldName = "Nome";
    combo->ViewKeyFieldName = "idCondominio";
    auto condomini = MakeDataSet("Condomini", testsupport::kCondomini);
    auto views = MakeSource("FonteCondomini", condomini.get());
    combo->SetViewDataSource(views.get());
    // Connected before the units, so the condominium names are there to be looked up when the
    // combo box first shows a row.
    condomini->SetConnected(true);

    edit->SetZorvanDataSource(source.get());
    amount->SetZorvanDataSource(source.get());
    memo->SetZorvanDataSource(source.get());
    radio->SetZorvanDataSource(source.get());
    list->SetZorvanDataSource(source.get());
    check->SetZorvanDataSource(source.get());
    date->SetZorvanDataSource(source.get());
    combo->SetZorvanDataSource(source.get());
    // Connecting comes after all the bindings, so one connection and row change has to fill every
    // control on the form.
    ConnectAt(1);

    EXPECT_EQ(edit->Text(), "Bianchi");
    // A number shows with the decimal comma.
    ASSERT_EQ(FieldText("Importo", 1), "20.5");
    EXPECT_EQ(amount->Text(), "20,5");
    // The next three checks read the same Ordine, 2, in three ways: the radio group's third item,
    // the list's third item and the greyed box.
    EXPECT_EQ(radio->ItemIndex(), 2);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(check->State(), cbGrayed);
    EXPECT_EQ(date->Text(), "02/01/2024");
    EXPECT_EQ(combo->Text(), "Aurora");

    // Lets pending events run first, so the picture is taken of a form that has handled them.
    QCoreApplication::processEvents();
    QImage shot = form.Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(testsupport::ShotPath("bound-controls.png"))));
    // The form owns them; they go before the data set and its sources.
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{edit, amount, memo, radio, list, check, date, combo})
        delete c;
}
