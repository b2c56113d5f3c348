/*
 * Drives a single-line edit from two sides, its own setters and simulated keys and focus, and
 * checks where they differ. Text set in code gets past the length limit and the read-only state
 * and leaves Modified false, while typed text obeys both and sets Modified. The control's strings
 * are Windows-1252 bytes, but the Qt line edit beneath holds Unicode and simulated typing takes
 * UTF-8, so one character can have different bytes in the input and in the expected text.
 */
#include "platform/vcl/Stdctrls.h"

#include "tests/vcl/Input.h"
#include "tests/vcl/Printers.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

using vcltest::SendFocus;
using vcltest::SendKey;
using vcltest::TypeText;

namespace {

// The cast is unchecked and relies on the edit's widget being a QLineEdit.
QLineEdit* LineOf(TCustomEdit& edit) {
    return static_cast<QLineEdit*>(edit.Widget());
}

// An edit that counts its OnChange calls.
struct CountedEdit {
    TCustomEdit edit{nullptr};
    int changes = 0;
    CountedEdit() {
        // The handler captures this, so the object has to stay where it was built: the handler of
        // a copy would still count into the first one.
        edit.OnChange = [this](TObject*) { ++changes; };
    }
};

} // namespace

TEST(Stdctrls, EditTextChangesFromCodeAndFromTyping) {
    struct Case {
        const char* what;
        std::function<void(TCustomEdit&)> act;
        const char* text;
        int changes;
        bool modified;
    } cases[] = {
        {"set in code", [](TCustomEdit& e) { e.SetText("uno"); }, "uno", 1, false},
        {"set again the same",
         [](TCustomEdit& e) {
             e.SetText("uno");
             // Setting the text that is already there raises no second OnChange, so the row
             // expects one change.
             e.SetText("uno");
         },
         "uno", 1, false},
        {"typed", [](TCustomEdit& e) { TypeText(&e, "ab"); }, "ab", 2, true},
        {"typed, then set in code",
         [](TCustomEdit& e) {
             TypeText(&e, "ab");
             // The two keys give two changes and this call the third. It also clears the Modified
             // flag that typing had set.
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
             e.SetReadOnly(true);
             e.SetText("ok");
         },
         "ok", 1, false},
    };
    for (const Case& c : cases) {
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
    // In Windows-1252 the byte 0x80 is the euro sign, U+20AC. Read as Latin-1 it would become a
    // control character, so this catches the wrong table.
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
    // The handler hears each key in order, Backspace as '\b'. Being read-only stops the change to
    // the text, not the event.
    EXPECT_EQ(pressed, (std::vector<char>{'a', 'b', '\b'}));
    EXPECT_EQ(edit.Text(), "fisso");
    EXPECT_FALSE(edit.Modified());
}

TEST(Stdctrls, EditCharCaseConvertsTypedAndSetText) {
    struct Case {
        TEditCharCase charCase;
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
    // In the first row e grave is typed as the two UTF-8 bytes C3 A8 and read back as the single
    // byte C8, a capital E grave. The text set in code is Windows-1252 from the start, so EC
    // becomes CC directly.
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
    // The SetText above has already counted one change, so the counter restarts to measure
    // SetCharCase alone.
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
    edit.SetText("abcdef");
    EXPECT_EQ(edit.Text(), "abcdef");
    // Six characters already exceed the limit of three. The text is not cut back, but it takes no
    // further typing.
    TypeText(&edit, "g");
    EXPECT_EQ(edit.Text(), "abcdef");
    edit.SetText("");
    TypeText(&edit, "wxyz");
    EXPECT_EQ(edit.Text(), "wxy");

    // Changing the limit keeps the text, the caret and Modified.
    edit.SetSelStart(1);
    edit.SetMaxLength(0);
    EXPECT_EQ(edit.Text(), "wxy");
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(edit.SelStart(), 1);
    // A limit of 0 means no limit. The caret is still at 1, so all five characters go in after the
    // w.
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
        // A first mask gives the '\0' row something to undo. Without it, that row would pass on an
        // edit that had never hidden its text.
        edit.SetPasswordChar('#');
        edit.SetPasswordChar(c.passwordChar);
        edit.SetText("abc");
        // The mask character goes through the Windows-1252 table too, so byte 0x80 shows as euro
        // signs. The code is printed as a number because '\0' would not be readable in a failure
        // message.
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
        edit.SetSelStart(c.start);
        // The start has to be set first, because the length counts from it. Both are held to the
        // six characters: from 2, a length of 99 selects 4, and a start of 99 becomes 6 with
        // nothing left to select. A length of -2 from 2 selects "ab" and moves SelStart to 0.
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
        edit.SetSelStart(2);
        edit.SetAutoSelect(c.autoSelect);
        int entered = 0;
        edit.OnEnter = [&](TObject*) { ++entered; };
        // The reason matters only with AutoSelect on: the mouse leaves the caret at 2, while Tab,
        // Backtab and focus from code select all six characters.
        SendFocus(&edit, true, c.reason);
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(edit.SelLength(), c.selLength) << c.autoSelect << " " << c.reason;
        // When everything is selected the selection no longer starts at 2, so the caret is checked
        // only in the rows that select nothing.
        if (c.selLength == 0) {
            EXPECT_EQ(edit.SelStart(), 2) << c.autoSelect << " " << c.reason;
        }
    }
}

TEST(Stdctrls, EditRightAlignsWithTheWindowStyle) {
    TCustomEdit edit(nullptr);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignLeft);
    SetWindowLong(edit.Handle(), GWL_EXSTYLE, WS_EX_RIGHT);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignRight);
    // The call replaces the whole extended style, so 0 drops WS_EX_RIGHT, and the live widget has
    // to follow back to the left.
    SetWindowLong(edit.Handle(), GWL_EXSTYLE, 0);
    EXPECT_TRUE(LineOf(edit)->alignment() & Qt::AlignLeft);
    // Tab moves on; arrows and characters are the edit's.
    EXPECT_EQ(edit.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}
