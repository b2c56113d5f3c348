/*
 * Checks when an edit control copies text between its source and its inner memo editor. SetEditor
 * loads the source text and opens or closes the editor; typing makes the edit modified; losing the
 * focus, a cursor about to move or a call of SaveEditorChanges writes the text back, while a data
 * change discards it. The fixture puts the edit on a form with a second control, used to take the
 * focus away, and sends data set notifications by hand. Recorded writes and a count of
 * OnEditChanged calls show whether a write took place.
 */
#include "components/controls/Zorvedit.h"

#include "components/controls/Zorvmemo.h"
#include "tests/support/Input.h"
#include "tests/support/Shownform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::ShownForm;
using vcltest::SendKey;
using vcltest::TypeText;

namespace {

// An edit whose source is one text: what it writes back is recorded.
class TTextEdit : public TZorvEdit {
public:
    TTextEdit() : TZorvEdit(nullptr) { SetName("Campo"); }

    std::string source = "uno";
    std::vector<std::string> writes;

    AnsiString GetSourceText() override { return source; }
    // Keeps the text as the new source, so a later load shows what was written, and records each
    // call, so a needless second write shows in the size of writes.
    bool SetSourceText(AnsiString text) override {
        writes.push_back(text.Str());
        source = text.Str();
        return true;
    }
    AnsiString GetEditText() override { return Editor()->Text(); }
    void SetEditText(AnsiString text) override { Editor()->SetText(text); }
};

class ZorvEdit : public ::testing::Test {
protected:
    ZorvEdit() {
        shown.Place(&edit, 10, 10, 200, 60);
        edit.OnEditChanged = [this](TObject*) { ++edited; };
        edit.SetConnected(true);
    }

    // A notification of the data set the edit is linked to.
    void Notify(enmNotifyMessage kind) {
        const clsNotifyMessage message(&sender, kind, 0, 0);
        // NotifyMe is expected to answer true whether or not the edit acts on the message; the
        // test with a disconnected edit relies on this too.
        ASSERT_TRUE(edit.NotifyMe(&message));
    }

    // Opens the editor with the focus and types text at its end.
    void Type(const char* text) {
        ASSERT_TRUE(edit.SetEditor(true, true));
        edit.Editor()->SetSelStart(edit.Editor()->Text().Length());
        TypeText(edit.Editor(), text);
    }

    // Declared before edit and so destroyed after it: the form outlives the control placed on it.
    ShownForm shown;
    TTextEdit edit;
    TComponent sender{nullptr};
    int edited = 0;
};

} // namespace

TEST_F(ZorvEdit, BuildsAHiddenPaleYellowEditorThatWantsNoReturnsTabsOrWraps) {
    TZorvMemo* editor = edit.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->OwnerEdit(), &edit);
    EXPECT_FALSE(editor->WantReturns());
    EXPECT_FALSE(editor->WantTabs());
    EXPECT_FALSE(editor->WordWrap());
    ASSERT_TRUE(edit.SetEditor(true, false));
    EXPECT_EQ(editor->Parent(), &edit);
    EXPECT_EQ(editor->Color(), kZorvEditorColor);
    EXPECT_FALSE(editor->Ctl3D());
    EXPECT_EQ(editor->Text(), "uno");
    EXPECT_EQ(edit.OldText, "uno");
    // The base frame (0, 0, Width - 1, Height - 1) less one pixel of height.
    EXPECT_EQ(editor->BoundsRect(), TRect(0, 0, 199, 58));
}

TEST_F(ZorvEdit, EnteringAndLeavingWithoutTypingWritesNothing) {
    ASSERT_TRUE(edit.SetEditor(true, true));
    shown.other.SetFocus();
    // Entered and left a second time, because going back into an editor that is already loaded
    // must not count as a change either.
    edit.Editor()->SetFocus();
    shown.other.SetFocus();
    EXPECT_TRUE(edit.writes.empty());
    EXPECT_EQ(edited, 0);
}

TEST_F(ZorvEdit, LeavingAfterTypingWritesOnceAndTellsOnEditChanged) {
    Type("x");
    shown.other.SetFocus();
    EXPECT_EQ(edit.writes, (std::vector<std::string>{"unox"}));
    EXPECT_EQ(edited, 1);
    // OldText moves on to the written text, which is why the edit no longer counts as modified.
    EXPECT_EQ(edit.OldText, "unox");
    EXPECT_FALSE(edit.Modified());
}

TEST_F(ZorvEdit, ADataChangeReplacesTypedTextUnwritten) {
    Type("x");
    edit.source = "due";
    Notify(nmDataChanged);
    EXPECT_EQ(edit.Editor()->Text(), "due");
    EXPECT_TRUE(edit.EditorVisible());
    shown.other.SetFocus();
    // The loaded text becomes the unmodified state. If \"x\" still counted as typed, leaving would
    // write over the new data.
    EXPECT_TRUE(edit.writes.empty());
}

TEST_F(ZorvEdit, ACursorAboutToMoveWritesToTheRowBeingLeftAndKeepsTheEditor) {
    Type("x");
    Notify(nmCursorWillChange);
    EXPECT_EQ(edit.writes, (std::vector<std::string>{"unox"}));
    EXPECT_TRUE(edit.EditorVisible());
    // The row the cursor moved to shows its own text.
    edit.source = "tre";
    Notify(nmCursorChanged);
    EXPECT_EQ(edit.Editor()->Text(), "tre");
    // Still the one write from before the move: loading \"tre\" is not taken for an edit.
    EXPECT_EQ(edit.writes.size(), 1u);
}

TEST_F(ZorvEdit, NotificationsWhileNotConnectedLeaveTheEditorAlone) {
    Type("x");
    edit.SetConnected(false);
    edit.source = "due";
    Notify(nmDataChanged);
    Notify(nmCursorWillChange);
    EXPECT_EQ(edit.Editor()->Text(), "unox");
    EXPECT_TRUE(edit.writes.empty());
}

TEST_F(ZorvEdit, AWriteBackInsideAWriteBackIsSkipped) {
    // A source that notifies the edit again while it takes the text.
    struct TEchoEdit : TTextEdit {
        bool SetSourceText(AnsiString text) override {
            TTextEdit::SetSourceText(text);
            // Runs while the outer SaveEditorChanges is still waiting for SetSourceText to return.
            // Without a guard the nested call would write the same text again from inside its own
            // write.
            SaveEditorChanges(true);
            return true;
        }
    } echo;
    shown.Place(&echo, 10, 100, 200, 60);
    ASSERT_TRUE(echo.SetEditor(true, true));
    TypeText(echo.Editor(), "y");
    // False closes the editor after the write, and the nested call's true does not keep it open.
    echo.SaveEditorChanges(false);
    EXPECT_EQ(echo.writes.size(), 1u);
    EXPECT_FALSE(echo.EditorVisible());
}

TEST_F(ZorvEdit, SelectOnFocusSelectsTheWholeTextAlsoWhenHiding) {
    edit.SetEditOptions(TZorvEditOptions{meSelectOnfocus});
    edit.source = "quattro";
    ASSERT_TRUE(edit.SetEditor(false, false));
    EXPECT_FALSE(edit.EditorVisible());
    // \"quattro\" has seven letters, so the selection covers it whole. The text was loaded by a
    // call that hides the editor, so loading and selecting do not depend on showing it.
    EXPECT_EQ(edit.Editor()->SelStart(), 0);
    EXPECT_EQ(edit.Editor()->SelLength(), 7);

    edit.SetEditOptions(TZorvEditOptions{});
    ASSERT_TRUE(edit.SetEditor(true, false));
    EXPECT_EQ(edit.Editor()->SelLength(), 0);
}

TEST_F(ZorvEdit, TogglingMaximizeEditorWritesFirstThenShowsTheEditorOverTheControl) {
    Type("x");
    edit.SetMaximizeEditor(true);
    EXPECT_EQ(edit.writes, (std::vector<std::string>{"unox"}));
    EXPECT_TRUE(edit.GetMaximizeEditor());
    EXPECT_TRUE(edit.EditorVisible());
    EXPECT_TRUE(edit.Editor()->Focused());
    // One pixel taller than the usual editor on this 200 x 60 control, which ends at 58.
    EXPECT_EQ(edit.Editor()->BoundsRect(), TRect(0, 0, 199, 59));
    edit.SetMaximizeEditor(true); // unchanged: nothing
    EXPECT_EQ(edit.writes.size(), 1u);
}

TEST_F(ZorvEdit, SetEditorWhileDesignedAnswersFalseAndLeavesTheEditor) {
    // Closes the editor first, so an open one found below could only come from SetEditor.
    edit.SaveEditorChanges(false);
    const TRect before = edit.Editor()->BoundsRect();
    edit.SetDesigning(true);
    EXPECT_FALSE(edit.SetEditor(true, true));
    EXPECT_FALSE(edit.EditorVisible());
    EXPECT_EQ(edit.Editor()->Text(), "");
    EXPECT_EQ(edit.Editor()->BoundsRect(), before);
    EXPECT_EQ(edit.Editor()->Parent(), nullptr);
    edit.SetDesigning(false);
}

TEST_F(ZorvEdit, TheEditorHandsItsKeysToTheOwnerFirst) {
    // An owner that takes "A" as handled and rewrites "B" to "C".
    struct TKeyEdit : TTextEdit {
        bool EditorKeyDown(WORD& key, TShiftState) override {
            // The key is passed by reference, so the change reaches the character too: typing
            // \"b\" enters \"c\". Both A and the rewritten key answer true, as handled.
            if (key == 'B') key = 'C';
            return key == 'A' || key == 'C';
        }
        bool EditorKeyPress(char& key) override { return key == 'd'; }
    } keyed;
    shown.Place(&keyed, 10, 100, 200, 60);
    ASSERT_TRUE(keyed.SetEditor(true, true));
    std::vector<WORD> downs;
    std::vector<char> presses;
    keyed.Editor()->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
    keyed.Editor()->OnKeyPress = [&](TObject*, char& key) { presses.push_back(key); };
    // Clears the loaded \"uno\", leaving only typed characters to compare.
    keyed.Editor()->SetText("");
    TypeText(keyed.Editor(), "abd");
    // Handled keys skip the memo's own handlers but still type.
    EXPECT_EQ(keyed.Editor()->Text(), "acd");
    EXPECT_EQ(downs, (std::vector<WORD>{'D'}));
    // Key down and key press are filtered apart: D reaches OnKeyDown but its \"d\" is held back
    // here, while \"a\" and \"c\" were held back there and arrive here.
    EXPECT_EQ(presses, (std::vector<char>{'a', 'c'}));
}

TEST(ZorvEditBare, ShowsAnEmptyEditorAfterEveryResizeAndDiscardsTyping) {
    ShownForm shown;
    TZorvEdit edit(nullptr);
    int edited = 0;
    edit.OnEditChanged = [&](TObject*) { ++edited; };
    shown.Place(&edit, 0, 0, 120, 40);
    EXPECT_TRUE(edit.EditorVisible());
    // Two pixels less than the control each way: 120 x 40 gives 118 x 38, and the resize to 150 x
    // 50 below gives 148 x 48.
    EXPECT_EQ(edit.Editor()->BoundsRect(), TRect(0, 0, 118, 38));
    ASSERT_TRUE(edit.SetEditor(true, true));
    TypeText(edit.Editor(), "abc");
    EXPECT_FALSE(edit.Modified()); // the bare edit reads no editor text
    shown.other.SetFocus();
    EXPECT_EQ(edited, 0);
    edit.SetBounds(0, 0, 150, 50);
    EXPECT_TRUE(edit.EditorVisible());
    EXPECT_EQ(edit.Editor()->BoundsRect(), TRect(0, 0, 148, 48));
    edit.SetParent(nullptr);
}
