/*
 * Checks edits, list boxes, combo boxes, check boxes, labels, a group box and memos against the Qt
 * widgets that carry them. Text set or read through a control is in Windows-1252, while typed text
 * is given in UTF-8, so the euro sign is \x80 on one side and \xE2\x82\xAC on the other. Input is
 * simulated as key, mouse, wheel and focus events, and the outcome is read from the control, its
 * widget and the events it logged. Controls made on the stack leave their form through
 * SetParent(nullptr) before the test ends.
 */
#include "platform/vcl/gui/Stdctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Images.h"
#include "tests/support/Input.h"
#include "tests/support/Printers.h"
#include "tests/support/Shots.h"
#include "tests/support/Shownform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using vcltest::SendFocus;
using vcltest::SendKey;
using vcltest::SendMouse;
using vcltest::TypeText;

namespace {

// The cast is unchecked and holds only as long as a TCustomEdit is carried by a QLineEdit.
QLineEdit* LineOf(TCustomEdit& edit) {
    return static_cast<QLineEdit*>(edit.Widget());
}

// An edit that counts its OnChange calls.
struct CountedEdit {
    TCustomEdit edit{nullptr};
    int changes = 0;
    CountedEdit() {
        // The handler captures this, so a CountedEdit has to stay where it was built.
        edit.OnChange = [this](TObject*) { ++changes; };
    }
};

} // namespace

TEST(Stdctrls, EditTextChangesFromCodeAndFromTyping) {
    struct Case {
        const char* what;
        std::function<void(TCustomEdit&)> act;
        const char* text;
        // Typing reports once for each character and a set in code once in all, so typing "ab" and
        // then setting "x" gives 2 + 1 = 3.
        int changes;
        // Typing sets it and SetText clears it, so text typed and then replaced in code counts as
        // unmodified.
        bool modified;
    } cases[] = {
        {"set in code", [](TCustomEdit& e) { e.SetText("uno"); }, "uno", 1, false},
        {"set again the same",
         [](TCustomEdit& e) {
             e.SetText("uno");
             e.SetText("uno");
         },
         "uno", 1, false},
        {"typed", [](TCustomEdit& e) { TypeText(&e, "ab"); }, "ab", 2, true},
        {"typed, then set in code",
         [](TCustomEdit& e) {
             TypeText(&e, "ab");
             e.SetText("x");
         },
         "x", 3, false},
        {"euro sign and i grave", [](TCustomEdit& e) { e.SetText("\x80 S\xEC"); }, "\x80 S\xEC", 1,
         false},
        {"euro sign typed", [](TCustomEdit& e) { TypeText(&e, "\xE2\x82\xAC"); }, "\x80", 1, true},
        {"typed into a read-only edit",
         [](TCustomEdit& e) {
             e.SetReadOnly(true);
             TypeText(&e, "ab");
         },
         "", 0, false},
        {"set in code into a read-only edit",
         [](TCustomEdit& e) {
             // Read-only holds back the person and not the program: SetText still goes in and
             // reports its change.
             e.SetReadOnly(true);
             e.SetText("ok");
         },
         "ok", 1, false},
    };
    for (const Case& c : cases) {
        // A fresh edit for each case, so the count starts at 0 and Modified at false.
        CountedEdit counted;
        c.act(counted.edit);
        EXPECT_EQ(counted.edit.Text(), c.text) << c.what;
        EXPECT_EQ(counted.changes, c.changes) << c.what;
        EXPECT_EQ(counted.edit.Modified(), c.modified) << c.what;
    }
}

TEST(Stdctrls, EditTextReachesTheWidgetThroughTheWindows1252Table) {
    TCustomEdit edit(nullptr);
    edit.SetText("\x80 5, S\xEC");
    // One byte in Windows-1252 may take several in UTF-8: \x80 becomes three bytes and \xEC two,
    // yet each is one character in the widget.
    EXPECT_EQ(LineOf(edit)->text(), QString::fromUtf8("\xE2\x82\xAC 5, S\xC3\xAC"));
    EXPECT_EQ(edit.Text(), "\x80 5, S\xEC");
}

TEST(Stdctrls, AReadOnlyEditHearsTheKeysAndKeepsItsText) {
    TCustomEdit edit(nullptr);
    edit.SetText("fisso");
    edit.SetReadOnly(true);
    std::vector<char> pressed;
    edit.OnKeyPress = [&](TObject*, char& key) { pressed.push_back(key); };
    TypeText(&edit, "ab");
    SendKey(&edit, Qt::Key_Backspace, "\b");
    // OnKeyPress hears keys that then change nothing, Backspace included as '\b', so a call to it
    // is no proof that the text changed.
    EXPECT_EQ(pressed, (std::vector<char>{'a', 'b', '\b'}));
    EXPECT_EQ(edit.Text(), "fisso");
    EXPECT_FALSE(edit.Modified());
}

TEST(Stdctrls, EditCharCaseConvertsTypedAndSetText) {
    struct Case {
        TEditCharCase charCase;
        // Typed and set text are checked apart because they arrive in different encodings, as key
        // events and as a string.
        const char* typed; // UTF-8
        const char* set;   // Windows-1252
        const char* typedText;
        const char* setText;
    } cases[] = {
        {ecUpperCase, "aB\xC3\xA8", "S\xEC", "AB\xC8", "S\xCC"},
        {ecLowerCase, "aB\xC3\x88", "S\xCC", "ab\xE8", "s\xEC"},
        // Letters whose other case Windows-1252 lacks stay as they are (micro
        // sign, sharp s); the letters of 0x80-0x9F change within the table.
        {ecUpperCase, "\xC3\x9F", "\xB5\x9C\x9A\xFF", "\xDF", "\xB5\x8C\x8A\x9F"},
        {ecLowerCase, "Q", "\x8C\x8A\x9F", "q", "\x9C\x9A\xFF"},
        {ecNormal, "aB", "S\xEC", "aB", "S\xEC"},
    };
    for (const Case& c : cases) {
        TCustomEdit edit(nullptr);
        edit.SetCharCase(c.charCase);
        TypeText(&edit, c.typed);
        EXPECT_EQ(edit.Text(), c.typedText) << c.typed;
        edit.SetText(c.set);
        EXPECT_EQ(edit.Text(), c.setText) << c.set;
    }

    // A new case converts the text already there.
    CountedEdit counted;
    counted.edit.SetText("S\xEC");
    // SetText has just counted one change; from 0, the 1 expected below is the conversion alone.
    counted.changes = 0;
    counted.edit.SetCharCase(ecUpperCase);
    EXPECT_EQ(counted.edit.Text(), "S\xCC");
    EXPECT_EQ(counted.changes, 1);
}

TEST(Stdctrls, EditMaxLengthHoldsTheUserNotTheCode) {
    TCustomEdit edit(nullptr);
    edit.SetMaxLength(3);
    TypeText(&edit, "abcd");
    EXPECT_EQ(edit.Text(), "abc");
    // The limit of 3 does not cut text set in code. The six characters stay whole, but typing adds
    // nothing until the text is shorter than the limit again.
    edit.SetText("abcdef");
    EXPECT_EQ(edit.Text(), "abcdef");
    TypeText(&edit, "g");
    EXPECT_EQ(edit.Text(), "abcdef");
    edit.SetText("");
    TypeText(&edit, "wxyz");
    EXPECT_EQ(edit.Text(), "wxy");

    // Changing the limit keeps the text, the caret and Modified.
    edit.SetSelStart(1);
    // 0 means no limit.
    edit.SetMaxLength(0);
    EXPECT_EQ(edit.Text(), "wxy");
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(edit.SelStart(), 1);
    // All five characters go in at the caret, after the first letter: w, then 12345, then xy.
    TypeText(&edit, "12345");
    EXPECT_EQ(edit.Text(), "w12345xy");
}

TEST(Stdctrls, EditPasswordCharHidesTheTextOnly) {
    struct Case {
        char passwordChar;
        const char* shown; // UTF-8
    } cases[] = {
        {'*', "***"},
        {'\x80', "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
        {'\0', "abc"},
    };
    for (const Case& c : cases) {
        TCustomEdit edit(nullptr);
        // Starts from another mask, so each case has to replace one and the '\0' case has to take
        // one away.
        edit.SetPasswordChar('#');
        edit.SetPasswordChar(c.passwordChar);
        edit.SetText("abc");
        // displayText is what the widget paints and Text what it holds; only the first is masked.
        // The character is printed as a number because '\0' would not show in a message.
        EXPECT_EQ(LineOf(edit)->displayText(), QString::fromUtf8(c.shown)) << int(c.passwordChar);
        EXPECT_EQ(edit.Text(), "abc");
        EXPECT_EQ(edit.PasswordChar(), c.passwordChar);
    }
}

TEST(Stdctrls, EditSelectionCountsCharactersFromSelStart) {
    struct Case {
        int start, length;
        int selStart, selLength;
        const char* selected;
    } cases[] = {
        {2, 3, 2, 3, "cde"},   {2, 0, 2, 0, ""},
        {2, 99, 2, 4, "cdef"}, {2, -2, 0, 2, "ab"}, // backwards from SelStart
        {99, 1, 6, 0, ""},     {-1, 1, 0, 1, "a"},
    };
    for (const Case& c : cases) {
        TCustomEdit edit(nullptr);
        edit.SetText("abcdef");
        // SelStart goes first, since SelLength counts from it. With 2 and 99 the length is cut to
        // 6 - 2 = 4. With 2 and -2 the selection runs back to 0, and SelStart then reads 0. A
        // start of 99 becomes 6, the end of the text, where nothing is left to select, and -1
        // becomes 0.
        edit.SetSelStart(c.start);
        edit.SetSelLength(c.length);
        EXPECT_EQ(edit.SelStart(), c.selStart) << c.start << "," << c.length;
        EXPECT_EQ(edit.SelLength(), c.selLength) << c.start << "," << c.length;
        EXPECT_EQ(LineOf(edit)->selectedText(), c.selected) << c.start << "," << c.length;
    }
}

TEST(Stdctrls, EditAutoSelectSelectsAllUnlessClicked) {
    struct Case {
        bool autoSelect;
        Qt::FocusReason reason;
        int selLength; // of "abcdef", the caret left at 2
    } cases[] = {
        {true, Qt::TabFocusReason, 6},
        {true, Qt::BacktabFocusReason, 6},
        {true, Qt::OtherFocusReason, 6}, // SetFocus in code
        {true, Qt::MouseFocusReason, 0},
        {false, Qt::TabFocusReason, 0}, // the caret stays where it was
        {false, Qt::OtherFocusReason, 0},
    };
    for (const Case& c : cases) {
        TCustomEdit edit(nullptr);
        edit.SetText("abcdef");
        // 2 is neither the start nor the end of the text, so a caret that was moved shows up
        // below.
        edit.SetSelStart(2);
        edit.SetAutoSelect(c.autoSelect);
        int entered = 0;
        edit.OnEnter = [&](TObject*) { ++entered; };
        // Sends the focus event alone, with no click behind it. The mouse reason therefore leaves
        // the caret at 2 here, while the whole click in the next test selects all.
        SendFocus(&edit, true, c.reason);
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(edit.SelLength(), c.selLength) << c.autoSelect << " " << c.reason;
        if (c.selLength == 0) {
            EXPECT_EQ(edit.SelStart(), 2) << c.autoSelect << " " << c.reason;
        }
    }
}

// A click that enters the edit selects its whole text, as Tab does, so the
// next key replaces it; a click in the edit that has the focus places the
// caret where it lands.
TEST(Stdctrls, EditEnteredByAClickSelectsItsTextALaterClickPlacesTheCaret) {
    testsupport::ShownForm shown;
    TCustomEdit edit(nullptr);
    shown.Place(&edit, 10, 10, 200, 24);
    edit.SetText("abcdef");
    for (bool autoSelect : {true, false}) {
        SCOPED_TRACE(autoSelect);
        edit.SetAutoSelect(autoSelect);
        // Takes the focus away, so that the click below enters the edit again in both rounds.
        shown.other.SetFocus();
        QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
        ASSERT_TRUE(edit.Focused());
        EXPECT_EQ(edit.SelLength(), autoSelect ? 6 : 0);
        // Elsewhere: no double click.
        QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 12));
        EXPECT_EQ(edit.SelLength(), 0);
        // The click at 14 lands within the text, so the caret must be strictly between 0 and 6;
        // either end would mean it did not follow the mouse.
        EXPECT_GT(edit.SelStart(), 0);
        EXPECT_LT(edit.SelStart(), 6);
    }
    edit.SetParent(nullptr);
}

// Text the program selects whole under the caret (a value shown again) is
// kept whole by the next click, as by the click that enters the edit, so the
// next key replaces it; a click after that, or after the person's own keys
// or clicks, places the caret. Entering selects as a native edit does.
TEST(Stdctrls, AClickKeepsTheTextTheProgramSelectedWholeUnderTheCaretOnce) {
    testsupport::ShownForm shown;
    TCustomEdit edit(nullptr);
    shown.Place(&edit, 10, 10, 200, 24);
    edit.SetText("abcdef");
    const struct {
        const char* what;
        std::function<void()> before;
        // What the first click after the action leaves: 6 when it keeps the selection, 0 when it
        // places the caret.
        int selLength;
    } cases[] = {
        {"SelectAll in code", [&] { edit.SelectAll(); }, 6},
        {"SelectAll, then the person's Ctrl+A",
         [&] {
             edit.SelectAll();
             // The selection looks the same afterwards, six characters, but it is now the person's
             // own, so the next click places the caret.
             QTest::keyClick(edit.Widget(), Qt::Key_A, Qt::ControlModifier);
             ASSERT_EQ(edit.SelLength(), 6);
         },
         0},
        {"SelectAll, then a click",
         [&] {
             edit.SelectAll();
             // This click uses up the one time the selection is kept, so the click of the loop
             // places the caret.
             QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
         },
         0},
        {"SelectAll, then the caret placed in code",
         [&] {
             edit.SelectAll();
             // Moving the caret in code ends the program's selection, and there is nothing left to
             // keep.
             edit.SetSelStart(3);
         },
         0},
        {"SelectAll before the focus came by code",
         [&] {
             // Selected while the focus is elsewhere, the text was not under the caret. The six
             // characters found after SetFocus count as an entry into the edit, which the next
             // click does not keep.
             shown.other.SetFocus();
             edit.SelectAll();
             edit.SetFocus();
             ASSERT_EQ(edit.SelLength(), 6);
         },
         0},
        {"SelectAll without AutoSelect",
         [&] {
             // With AutoSelect off a click always places the caret, even over text the program has
             // just selected.
             edit.SetAutoSelect(false);
             edit.SelectAll();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one edit, and one of them turns AutoSelect off, so each round sets it
        // again before anything else.
        edit.SetAutoSelect(true);
        edit.SetFocus();
        ASSERT_TRUE(edit.Focused());
        // Puts every case at the same start: focused, with the caret placed and nothing selected.
        QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 12));
        ASSERT_EQ(edit.SelLength(), 0) << "the caret placed";
        c.before();
        // The clicks move between x = 14 and x = 40, and 60 in one case, so that Qt does not join
        // two of them into a double click, which would select a word.
        QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
        EXPECT_EQ(edit.SelLength(), c.selLength);
        QTest::mouseClick(edit.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 12));
        EXPECT_EQ(edit.SelLength(), 0) << "the next click places the caret";
    }
    edit.SetParent(nullptr);
}

TEST(Stdctrls, EditRightAlignsWithTheWindowStyle) {
    TCustomEdit edit(nullptr);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignLeft);
    // The alignment follows the extended style as soon as it is written; writing 0 clears
    // WS_EX_RIGHT and brings the text back to the left.
    SetWindowLong(edit.Handle(), GWL_EXSTYLE, WS_EX_RIGHT);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignRight);
    SetWindowLong(edit.Handle(), GWL_EXSTYLE, 0);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignLeft);
    // Tab moves on; arrows and characters are the edit's.
    EXPECT_EQ(edit.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// --- List box -----------------------------------------------------------------

namespace {

// Unchecked like LineOf: the list box must be carried by a QListWidget.
QListWidget* ListOf(TCustomListBox& box) {
    return static_cast<QListWidget*>(box.Widget());
}

} // namespace

TEST(Stdctrls, ListBoxItemsAreTheWidgetsList) {
    TCustomListBox box(nullptr);
    TStrings* items = box.Items();
    TObject marker;
    items->Add("uno");
    items->AddObject("\x80 due", &marker);
    // Inserting at 0 moves the others down one place, and an object moves with its string: marker
    // was added at 1 and is found at 2.
    items->Insert(0, "zero");
    ASSERT_EQ(ListOf(box)->count(), 3);
    EXPECT_EQ(ListOf(box)->item(2)->text(), QString::fromUtf8("\xE2\x82\xAC due"));
    EXPECT_EQ(items->Strings(2), "\x80 due");
    EXPECT_EQ(items->Objects(2), &marker);
    EXPECT_EQ(items->Objects(1), nullptr);
    items->SetStrings(1, "S\xEC");
    EXPECT_EQ(ListOf(box)->item(1)->text(), QString::fromUtf8("S\xC3\xAC"));
    EXPECT_EQ(items->IndexOf("S\xEC"), 1);
    items->Delete(0);
    // Each line ends in CR LF, the last one too.
    EXPECT_EQ(items->Text(), "S\xEC\r\n\x80 due\r\n");
    // Two items are left, so 0 and 1 are the valid places and 2 already raises.
    EXPECT_THROW(items->Delete(2), EStringListError);
    EXPECT_THROW(items->Strings(-1), EStringListError);

    TStringList other;
    other.Add("a");
    // Replaces the items already there instead of adding to them: two before, one after.
    box.SetItems(&other);
    EXPECT_EQ(ListOf(box)->count(), 1);
}

TEST(Stdctrls, ListBoxItemIndexIsTheSelectedItem) {
    struct Case {
        int set;
        int index;
    } cases[] = {{1, 1}, {0, 0}, {2, 2}, {3, -1}, {-1, -1}, {-5, -1}};
    for (const Case& c : cases) {
        TCustomListBox box(nullptr);
        box.Items()->SetText("a\r\nb\r\nc");
        EXPECT_EQ(box.ItemIndex(), -1);
        box.SetItemIndex(1);
        // Item 1 is chosen first, so a place outside the items is seen to clear the choice and not
        // just to leave it alone.
        box.SetItemIndex(c.set);
        EXPECT_EQ(box.ItemIndex(), c.index) << c.set;
        EXPECT_EQ(ListOf(box)->selectedItems().size(), c.index < 0 ? 0 : 1) << c.set;
    }

    // A click chooses; clearing the items chooses nothing.
    TCustomListBox box(nullptr);
    box.SetBounds(0, 0, 120, 80);
    box.Items()->SetText("a\r\nb\r\nc");
    // visualItemRect answers in the viewport's coordinates, so the mouse events go to the viewport
    // and not to the list widget.
    QWidget* viewport = ListOf(box)->viewport();
    QRect second = ListOf(box)->visualItemRect(ListOf(box)->item(1));
    vcltest::SendMouse(viewport, QEvent::MouseButtonPress, second.center().x(),
                       second.center().y());
    vcltest::SendMouse(viewport, QEvent::MouseButtonRelease, second.center().x(),
                       second.center().y());
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.BoundsRect(), TRect(0, 0, 120, 80));
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    box.SetParent(&form);
    form.Widget()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.BoundsRect(), TRect(0, 0, 120, 80));
    // form is declared after box and is destroyed before it. A Qt parent deletes its child
    // widgets, so box has to leave the form first.
    box.SetParent(nullptr);
    box.Items()->Clear();
    EXPECT_EQ(box.ItemIndex(), -1);
}

// --- Combo box ----------------------------------------------------------------

namespace {

// A combo that logs its DropDown and Select calls with what they found.
class TLoggedCombo : public TCustomComboBox {
public:
    // The events are logged next to the DropDown and Select overrides in one list, which lets a
    // test compare their order as well as their number.
    explicit TLoggedCombo(TComponent* owner) : TCustomComboBox(owner) {
        OnChange = [this](TObject*) { log.push_back("change"); };
        OnExit = [this](TObject*) { log.push_back("exit"); };
    }
    std::vector<std::string> log;
    // Opens the protected Combo() to the tests.
    QComboBox* Qt() const { return Combo(); }
    bool swallowBackspace = false;

protected:
    void DropDown() override {
        // The list is filled here, before it shows.
        log.push_back(std::string("dropdown, list shown: ") +
                      (Combo()->view()->isVisible() ? "yes" : "no"));
        // Replaces the items each time the list drops, so tests that open it find these three
        // whatever was there before.
        Items()->SetText("uno\r\ndue\r\n\x80 tre");
        TCustomComboBox::DropDown();
    }
    void Select() override {
        // Logs the index and text as Select finds them, which shows that both are already those of
        // the picked item.
        log.push_back("select " + std::to_string(ItemIndex()) + " " + Text().Str());
        TCustomComboBox::Select();
    }
    void KeyPress(char& key) override {
        // A key set to 0 counts as handled, so the combo does not act on it.
        if (swallowBackspace && key == '\b') key = 0;
        TCustomComboBox::KeyPress(key);
    }
};

void SendKeyTo(QWidget* w, int key) {
    // Only Return carries a character; the other keys sent this way, such as the arrows, have
    // none.
    SendKey(w, key, key == Qt::Key_Return ? "\r" : "");
}

} // namespace

TEST(Stdctrls, ComboItemIndexAndTextFollowWindows) {
    struct Case {
        const char* what;
        std::function<void(TLoggedCombo&)> act;
        int index;
        const char* text;
        // Changes made in code leave the log empty, even when the index or the text moves; only
        // the typed letter and the arrow key report.
        std::vector<std::string> log;
    } cases[] = {
        {"items added choose nothing", [](TLoggedCombo&) {}, -1, "", {}},
        {"ItemIndex shows the item", [](TLoggedCombo& c) { c.SetItemIndex(2); }, 2, "\x80 tre", {}},
        {"ItemIndex -1 empties the text",
         [](TLoggedCombo& c) {
             c.SetItemIndex(1);
             c.SetItemIndex(-1);
         },
         -1,
         "",
         {}},
        {"ItemIndex out of range",
         [](TLoggedCombo& c) {
             c.SetItemIndex(1);
             c.SetItemIndex(3);
         },
         -1,
         "",
         {}},
        {"Text leaves the item",
         [](TLoggedCombo& c) {
             c.SetItemIndex(1);
             // The text equals that of item 1, but setting it does not look for a match: the index
             // becomes -1 all the same.
             c.SetText("due");
         },
         -1,
         "due",
         {}},
        {"typing leaves the item",
         [](TLoggedCombo& c) {
             c.SetItemIndex(0);
             // The letter goes after the item's text, giving "unox", which is no longer the item,
             // so the index falls to -1.
             TypeText(&c, "x");
         },
         -1,
         "unox",
         {"change"}},
        {"the current item deleted",
         [](TLoggedCombo& c) {
             c.SetItemIndex(1);
             // Deleting the chosen item drops the index but leaves its text standing, while Clear,
             // further down, empties the text as well.
             c.Items()->Delete(1);
         },
         -1,
         "due",
         {}},
        {"another item deleted",
         [](TLoggedCombo& c) {
             c.SetItemIndex(2);
             // The choice stays with its item and not with its number: with item 0 gone, item 2
             // becomes 1 and the text is unchanged.
             c.Items()->Delete(0);
         },
         1,
         "\x80 tre",
         {}},
        {"items cleared",
         [](TLoggedCombo& c) {
             c.SetItemIndex(1);
             c.Items()->Clear();
         },
         -1,
         "",
         {}},
        {"an item added with a text shown",
         [](TLoggedCombo& c) {
             // Starts from an empty list on purpose: a plain QComboBox makes the first item added
             // to an empty list the current one, which would overwrite the text shown.
             c.Items()->Clear();
             c.SetText("scritto");
             c.Items()->Add("primo");
         },
         -1,
         "scritto",
         {}},
        {"arrow down picks the next item",
         [](TLoggedCombo& c) {
             c.SetItemIndex(0);
             // A pick by key counts as the person's: Select runs first, with the new item in
             // place, and OnChange follows.
             SendKeyTo(c.Widget(), Qt::Key_Down);
         },
         1,
         "due",
         {"select 1 due", "change"}},
    };
    for (const Case& c : cases) {
        TLoggedCombo combo(nullptr);
        combo.Items()->SetText("uno\r\ndue\r\n\x80 tre");
        c.act(combo);
        EXPECT_EQ(combo.ItemIndex(), c.index) << c.what;
        EXPECT_EQ(combo.Text(), c.text) << c.what;
        EXPECT_EQ(combo.log, c.log) << c.what;
    }
}

TEST(Stdctrls, ComboDropDownComesBeforeTheListAndSelectAfterAPick) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TLoggedCombo combo(nullptr);
    combo.SetParent(&form);
    combo.SetBounds(10, 10, 150, 24);
    form.Widget()->show();
    QApplication::setActiveWindow(form.Widget());
    combo.SetFocus();
    combo.SetText("due");

    // The combo has no items until now; opening the list runs DropDown, which fills in the three
    // counted below.
    combo.Qt()->showPopup();
    QAbstractItemView* view = combo.Qt()->view();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(combo.Items()->Count(), 3);
    // Making the row current in the view picks nothing yet; Return does, and the log shows a
    // single Select for it.
    view->setCurrentIndex(view->model()->index(2, 0));
    SendKeyTo(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    // The focus went to the list and back: no exit.
    EXPECT_EQ(combo.log, (std::vector<std::string>{"dropdown, list shown: no", "select 2 \x80 tre",
                                                   "change"}));

    // Leaving the edit part with an item's text chooses nothing.
    combo.log.clear();
    combo.SetText("");
    TypeText(&combo, "uno");
    TCustomEdit other(nullptr);
    other.SetParent(&form);
    other.SetFocus();
    EXPECT_EQ(combo.ItemIndex(), -1);
    // One change for each of the three letters and then the exit. No Select comes, although the
    // text typed equals that of an item.
    EXPECT_EQ(combo.log, (std::vector<std::string>{"change", "change", "change", "exit"}));
    combo.SetParent(nullptr);
    other.SetParent(nullptr);
}

TEST(Stdctrls, ComboTurnsWithTheWheelOnlyWithTheFocus) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TLoggedCombo combo(nullptr);
    combo.SetParent(&form);
    combo.SetBounds(10, 10, 150, 24);
    combo.Items()->SetText("uno\r\ndue\r\ntre");
    combo.SetItemIndex(0);
    TCustomEdit other(nullptr);
    other.SetParent(&form);
    form.Widget()->show();
    QApplication::setActiveWindow(form.Widget());
    other.SetFocus();
    // Drops whatever the set-up may have logged, so the comparison below sees the wheel alone.
    combo.log.clear();
    // One notch towards the person. Without the focus it must not turn the combo, so index 0
    // stays; the same notch after SetFocus moves it to 1.
    vcltest::SendWheel(&combo, -120);
    EXPECT_EQ(combo.ItemIndex(), 0);
    combo.SetFocus();
    vcltest::SendWheel(&combo, -120);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.log, (std::vector<std::string>{"select 1 due", "change"}));
    combo.SetParent(nullptr);
    other.SetParent(nullptr);
}

TEST(Stdctrls, ComboKeysPassKeyPressFirst) {
    TLoggedCombo combo(nullptr);
    combo.swallowBackspace = true;
    TypeText(&combo, "ab");
    // KeyPress sees the key before the combo does and sets it to 0, so "ab" stays; the second
    // Backspace gets through and removes the b.
    SendKey(&combo, Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo.Text(), "ab");
    combo.swallowBackspace = false;
    SendKey(&combo, Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo.Text(), "a");
    EXPECT_EQ(combo.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// --- Check box ----------------------------------------------------------------

namespace {

// Unchecked as well: the check box must be carried by a QCheckBox.
QCheckBox* BoxOf(TCustomCheckBox& box) {
    return static_cast<QCheckBox*>(box.Widget());
}

} // namespace

TEST(Stdctrls, CheckBoxClicksStepAsOnWindows) {
    struct Case {
        bool allowGrayed;
        TCheckBoxState start;
        std::vector<TCheckBoxState> steps; // after each press of the space bar
    } cases[] = {
        {false, cbUnchecked, {cbChecked, cbUnchecked, cbChecked}},
        {true, cbUnchecked, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
        {true, cbChecked, {cbUnchecked, cbGrayed}},
        {false, cbGrayed, {cbChecked, cbUnchecked, cbChecked}}, // greyed in code
    };
    for (const Case& c : cases) {
        TCustomCheckBox box(nullptr);
        box.SetAllowGrayed(c.allowGrayed);
        // Code may set the grey state even where AllowGrayed is false. The next press then leads
        // to checked, and grey does not come back. With AllowGrayed the round is unchecked, grey,
        // checked, unchecked.
        box.SetState(c.start);
        EXPECT_EQ(box.State(), c.start);
        // Each press clicks the box once, its new state already shown.
        std::vector<TCheckBoxState> seen, clicked;
        // Records the state as the handler sees it. Matching the steps exactly shows one call for
        // each press, made after the state has changed.
        box.OnClick = [&](TObject*) { clicked.push_back(box.State()); };
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SendKey(&box, Qt::Key_Space, " ");
            seen.push_back(box.State());
        }
        EXPECT_EQ(seen, c.steps) << c.allowGrayed << " " << c.start;
        EXPECT_EQ(clicked, c.steps) << c.allowGrayed << " " << c.start;
        // QCheckBox turns its own third state on when it is set to partly checked, but AllowGrayed
        // must still answer what the program gave it.
        EXPECT_EQ(box.AllowGrayed(), c.allowGrayed);
    }
}

// A mouse click steps the box and clicks it once, as Space does.
TEST(Stdctrls, CheckBoxMouseClickClicksOnce) {
    TCustomCheckBox box(nullptr);
    box.SetCaption("Stampa");
    box.SetBounds(0, 0, 120, 20);
    box.Widget()->show();
    std::vector<TCheckBoxState> clicked;
    box.OnClick = [&](TObject*) { clicked.push_back(box.State()); };
    SendMouse(&box, QEvent::MouseButtonPress, 6, 10);
    SendMouse(&box, QEvent::MouseButtonRelease, 6, 10);
    // Press and release together give a single entry, and the handler already finds the new state.
    EXPECT_EQ(clicked, std::vector<TCheckBoxState>{cbChecked});
}

TEST(Stdctrls, CheckBoxCaptionAndAlignment) {
    TCustomCheckBox box(nullptr);
    box.SetCaption("&Pi\xF9 \x80");
    EXPECT_EQ(BoxOf(box)->text(), QString::fromUtf8("&Pi\xC3\xB9 \xE2\x82\xAC"));
    EXPECT_EQ(box.Caption(), "&Pi\xF9 \x80");
    // The value names the side of the caption: to the right of the box by default. Left is done by
    // turning the widget's layout direction round, which puts the box at the right end.
    EXPECT_EQ(box.Alignment(), taRightJustify);
    EXPECT_EQ(BoxOf(box)->layoutDirection(), Qt::LeftToRight);
    box.SetAlignment(taLeftJustify);
    EXPECT_EQ(BoxOf(box)->layoutDirection(), Qt::RightToLeft);
}

// --- On a form ----------------------------------------------------------------

TEST(Stdctrls, AFormOfTheStandardControls) {
    TWinControl form(nullptr);
    form.SetColor(clBtnFace);
    form.SetBounds(0, 0, 420, 250);

    auto place = [&form](TWinControl* control, int left, int top, int width, int height) {
        control->SetParent(&form);
        control->SetBounds(left, top, width, height);
    };
    // The controls have the form as owner and parent, so the form frees them and the test does not
    // take them off again.
    auto* name = new TCustomEdit(&form);
    place(name, 10, 10, 190, 22);
    name->SetText("Mario Rossi \x80");
    auto* amount = new TCustomEdit(&form);
    place(amount, 10, 40, 90, 22);
    amount->SetText("1.234,50");
    SetWindowLong(amount->Handle(), GWL_EXSTYLE, WS_EX_RIGHT);
    auto* secret = new TCustomEdit(&form);
    place(secret, 110, 40, 90, 22);
    secret->SetPasswordChar('*');
    secret->SetText("segreto");
    auto* paid = new TCustomCheckBox(&form);
    place(paid, 10, 70, 190, 20);
    paid->SetCaption("Pagato");
    paid->SetState(cbChecked);
    auto* partly = new TCustomCheckBox(&form);
    place(partly, 10, 92, 190, 20);
    partly->SetCaption("In parte (pi\xF9 rate)");
    partly->SetAllowGrayed(true);
    partly->SetState(cbGrayed);
    auto* left = new TCustomCheckBox(&form);
    place(left, 10, 114, 190, 20);
    left->SetCaption("Didascalia a sinistra");
    left->SetAlignment(taLeftJustify);
    auto* use = new TCustomRadioGroup(&form);
    place(use, 10, 140, 190, 100);
    use->SetCaption("Uso");
    use->Items()->SetText("Domestico\r\nCommerciale\r\nAgricolo\r\nAltro\r\nS\xEC");
    use->SetColumns(2);
    use->SetItemIndex(1);
    auto* list = new TCustomListBox(&form);
    place(list, 215, 10, 195, 82);
    list->Items()->SetText("Scala A\r\nScala B\r\nScala C\r\nBox \x80\r\nCantina");
    list->SetItemIndex(1);
    auto* day = new TDateTimePicker(&form);
    place(day, 215, 100, 120, 24);
    day->SetDate(EncodeDate(2024, 12, 31));
    auto* combo = new TCustomComboBox(&form);
    place(combo, 215, 132, 195, 24);
    combo->Items()->SetText("Rossi Mario\r\nBianchi Anna");
    combo->SetItemIndex(0);

    form.Widget()->show();
    QCoreApplication::processEvents();
    // Each control keeps its place on the screen.
    EXPECT_EQ(list->BoundsRect(), TRect(215, 10, 410, 92));
    EXPECT_EQ(combo->BoundsRect(), TRect(215, 132, 410, 156));
    QImage shot = form.Widget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is saved for a person to look at; the test itself asks only that there is one.
    shot.save(QString::fromStdString(testsupport::ShotPath("standard-controls.png")));
}

TEST(Label, PaintsItsCaptionOnItsColourUnlessTransparent) {
    TLabel label(nullptr);
    label.SetBounds(0, 0, 60, 20);
    label.SetColor(clYellow);
    label.Font()->SetColor(clBlack);
    label.SetCaption("MMM");
    EXPECT_EQ(label.Caption(), "MMM");
    QImage shown = label.Widget()->grab().toImage();
    bool ink = false;
    // Any pixel that is not the background counts as ink, so the test does not depend on the
    // font's shapes. The pixel read below, near the lower right corner, lies clear of the caption.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y)
            ink = ink || FromQColor(QColor(shown.pixel(x, y))) != clYellow;
    EXPECT_TRUE(ink) << "the caption is drawn";
    EXPECT_EQ(FromQColor(QColor(shown.pixel(58, 18))), clYellow);

    EXPECT_FALSE(label.Transparent());
    label.SetTransparent(true);
    EXPECT_TRUE(label.Transparent());
}

TEST(Label, WordWrapBreaksTheCaptionAtSpacesToFitTheWidth) {
    TLabel label(nullptr);
    label.SetBounds(0, 0, 70, 60);
    label.SetColor(clYellow);
    label.Font()->SetColor(clBlack);
    label.SetCaption("MMM MMM MMM");
    // Rows with ink below the first line tell whether a second one was drawn.
    auto inkBelow = [&](int top) {
        QImage shown = label.Widget()->grab().toImage();
        for (int y = top; y < 60; ++y)
            for (int x = 0; x < 70; ++x)
                if (FromQColor(QColor(shown.pixel(x, y))) != clYellow) return true;
        return false;
    };
    TBitmap measure;
    measure.Canvas()->SetFont(label.Font());
    // The line height is measured with the label's own font, so the rows looked at are right
    // whatever font the machine has.
    const int line = measure.Canvas()->TextHeight("Wg");
    EXPECT_FALSE(inkBelow(line + 1)) << "one line, cut at the right";
    label.SetWordWrap(true);
    EXPECT_TRUE(label.WordWrap());
    EXPECT_TRUE(inkBelow(line + 1)) << "the words that do not fit go below";

    // A line break starts a line, an empty one leaves a line empty; the
    // words are never run together.
    label.SetWidth(300);
    // At a width of 300 both words would fit on one line, so only the breaks can push text down.
    // The second line is empty and the ink has to be on the third.
    label.SetCaption("MMM\n\nMMM");
    EXPECT_TRUE(inkBelow(2 * line + 1)) << "the third line";
    label.SetCaption("MMM\r\nMMM");
    EXPECT_TRUE(inkBelow(line + 1)) << "CR LF breaks as LF does";
    // CR LF is one break and not two; taken as two, it would put the second word on the third
    // line.
    EXPECT_FALSE(inkBelow(2 * line + 1));
}

TEST(Label, AOneLineCaptionStandsLeftCentredOrRight) {
    TLabel label(nullptr);
    label.SetBounds(0, 0, 200, 20);
    label.SetColor(clYellow);
    label.Font()->SetColor(clBlack);
    label.SetCaption("MM");
    // The leftmost and rightmost columns with ink.
    auto ink = [&] {
        QImage shown = label.Widget()->grab().toImage();
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
                if (FromQColor(QColor(shown.pixel(x, y))) != clYellow) {
                    // The columns are read from left to right, so the first one with ink is kept
                    // and the last is overwritten until the end. Without ink both stay -1.
                    if (first < 0) first = x;
                    last = x;
                }
        return std::make_pair(first, last);
    };
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_LT(ink().first, 5);
    label.SetAlignment(taRightJustify);
    EXPECT_GT(ink().second, 194);
    // The left end has to move too: the caption as a whole stands at the right, it is not
    // stretched across the label.
    EXPECT_GT(ink().first, 150);
    label.SetAlignment(taCenter);
    const auto [first, last] = ink();
    // Compares the middle of the ink with the middle of the label, allowing 3 pixels for the space
    // around the letters. Ink from 88 to 111 would give 99, one off.
    EXPECT_LE(std::abs((first + last) / 2 - 100), 3) << first << ".." << last;
}

TEST(GroupBox, CaptionAndFrame) {
    TCustomGroupBox box(nullptr);
    box.SetBounds(0, 0, 80, 40);
    box.SetCaption("Gruppo");
    EXPECT_EQ(std::string(box.Caption().c_str()), "Gruppo");
    const QImage shown = box.Widget()->grab().toImage();
    // Column 0 at row 30 is on the left side of the frame, well below the caption. ColorToRGB
    // turns the system colour into the plain one a pixel can be compared with.
    EXPECT_EQ(FromQColor(QColor(shown.pixel(0, 30))), ColorToRGB(clBtnShadow));
}

// The item chosen by the mouse or by the arrow keys clicks the list once,
// its new choice already made; a key that moves nothing clicks nothing.
TEST(Stdctrls, ListBoxClicksOnceForEveryChoiceMouseOrKeys) {
    TCustomListBox box(nullptr);
    box.SetBounds(0, 0, 120, 80);
    box.Items()->SetText("a\r\nb\r\nc");
    std::vector<int> clicked;
    box.OnClick = [&](TObject*) { clicked.push_back(box.ItemIndex()); };
    QWidget* viewport = ListOf(box)->viewport();
    const QPoint second = ListOf(box)->visualItemRect(ListOf(box)->item(1)).center();
    vcltest::SendMouse(viewport, QEvent::MouseButtonPress, second.x(), second.y());
    vcltest::SendMouse(viewport, QEvent::MouseButtonRelease, second.x(), second.y());
    EXPECT_EQ(clicked, std::vector<int>{1});
    SendKey(&box, Qt::Key_Down, "");
    SendKey(&box, Qt::Key_Down, ""); // at the last item already
    SendKey(&box, Qt::Key_Home, "");
    // The click chose 1, the first arrow 2, and Home 0. The second arrow, at the end of the list,
    // left no entry.
    EXPECT_EQ(clicked, (std::vector<int>{1, 2, 0}));
}

TEST(Stdctrls, ListBoxMultiSelectKeepsSeveralItemsSelected) {
    TCustomListBox list(nullptr);
    for (const char* t : {"a", "b", "c", "d", "e"})
        list.Items()->Add(t);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    // The second call moved the selection from item 1 to item 3.
    EXPECT_EQ(list.SelCount(), 1) << "one item at a time without MultiSelect";
    list.SetMultiSelect(true);
    for (int i : {0, 2, 4})
        list.SetSelected(i, true);
    // Item 3 stays selected when MultiSelect is turned on, and 0, 2 and 4 join it: 1 + 3 = 4.
    EXPECT_EQ(list.SelCount(), 4);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_FALSE(list.Selected(7)) << "outside the items";
    list.SetSelected(2, false);
    EXPECT_FALSE(list.Selected(2));
}

TEST(Stdctrls, EditBorderStyleTakesTheFrameAway) {
    TEdit edit(nullptr);
    // Checked here, unlike LineOf: another kind of widget gives null, and the assertion stops the
    // test before line is used.
    auto* line = qobject_cast<QLineEdit*>(edit.Widget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(edit.BorderStyle(), bsSingle);
    EXPECT_TRUE(line->hasFrame());
    edit.SetBorderStyle(bsNone);
    EXPECT_FALSE(line->hasFrame());
    edit.SetBorderStyle(bsSingle);
    EXPECT_TRUE(line->hasFrame());
    EXPECT_EQ(edit.ClassName(), "TEdit");
}

TEST(Stdctrls, TheCharactersAMemoOrAnEditCannotHoldAreNamedLineBreaksAreNot) {
    TMemo memo(nullptr);
    // Lets the memo take Return as a line break, which its text then holds as CR LF.
    memo.SetWantReturns(true);
    TypeText(&memo, "uno");
    SendKey(&memo, Qt::Key_Return, "\r");
    TypeText(&memo, "due");
    EXPECT_EQ(memo.Text(), "uno\r\ndue");
    EXPECT_EQ(memo.UnheldCharacters().Str(), "");
    TypeText(&memo, " \xD0\x96");
    // The Cyrillic letter has no place in Windows-1252, so the text holds a question mark and
    // UnheldCharacters names the letter by its code point.
    EXPECT_EQ(memo.Text(), "uno\r\ndue ?");
    EXPECT_EQ(memo.UnheldCharacters().Str(), "U+0416");

    TCustomEdit edit(nullptr);
    TypeText(&edit, "citt\xC3\xA0 \xD0\x96\xD0\xB8");
    EXPECT_EQ(edit.Text(), "citt\xE0 ??");
    // The a grave fits the table and is not named. The two letters that do not fit are listed in
    // the order typed, one question mark in the text for each.
    EXPECT_EQ(edit.UnheldCharacters().Str(), "U+0416, U+0438");
}

TEST(Stdctrls, MemoIsTheCustomMemo) {
    TMemo memo(nullptr);
    memo.Lines()->Add("uno");
    memo.Lines()->Add("due");
    // No CR LF follows the last line, unlike the Text of the list box items above.
    EXPECT_EQ(memo.Text(), "uno\r\ndue");
    memo.Lines()->Clear();
    // An emptied memo has no lines at all, not a single empty one.
    EXPECT_EQ(memo.Lines()->Count(), 0);
    EXPECT_EQ(memo.ClassName(), "TMemo");
}
