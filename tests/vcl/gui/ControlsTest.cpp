/*
 * Checks VCL-style controls built on Qt widgets, one GoogleTest case per behaviour. A case makes
 * controls, sends them synthetic Qt events, window messages or direct calls, and compares what
 * came of it: logged calls, bounds, text, focus or grabbed pixels. Small derived controls override
 * protected hooks such as Paint, KeyDown and WndProc to record what the base class delivers.
 * Application, Screen, Mouse, the clipboard and Qt's style hints are shared by the whole process,
 * so a change to them outlives its case unless undone. A parent frees the controls it still holds,
 * so parented controls on the stack are detached before a case ends.
 */
#include "platform/vcl/gui/Controls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Input.h"
#include "tests/support/Printers.h"
#include "tests/support/Shots.h"
#include "tests/support/gui/Environment.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

using vcltest::SendFocus;
using vcltest::SendKey;
using vcltest::SendMouse;
using vcltest::SendWheel;

// QWidget::grab renders even a widget that was never shown, so a grab is how these tests make a
// hidden control paint whatever is pending.
QImage Grab(TControl* control) {
    return control->Widget()->grab().toImage();
}

// Converts to TColor so that a pixel compares directly with the cl constants. The position counts
// image pixels and must lie inside the image.
TColor PixelOf(const QImage& image, int x, int y) {
    return FromQColor(QColor(image.pixel(x, y)));
}

// A custom control that logs what reaches it and paints a red square.
class TPad : public TCustomControl {
public:
    explicit TPad(TComponent* owner) : TCustomControl(owner) {}
    std::vector<std::string> log;
    int paints = 0;
    // Overwritten by each message that arrives, so it must be read straight after the send under
    // test.
    UINT lastMessage = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, 10, 10));
    }
    // Logs first and then calls the inherited method, whereas DblClick and the mouse overrides
    // below only log.
    void Click() override {
        log.push_back("click");
        TCustomControl::Click();
    }
    void DblClick() override { log.push_back("dblclick"); }
    void MouseDown(TMouseButton, TShiftState shift, int x, int y) override {
        // The ssDouble mark separates the second press of a double click from a plain one: "down
        // double 5,6" against "down 5,6".
        log.push_back(std::string(shift.Contains(ssDouble) ? "down double " : "down ") +
                      std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int, int) override { log.push_back("up"); }
    // Records the message before the base class sees it. The 42 is set before the inherited call
    // too, so the test that expects it back also shows that the base leaves the result of an
    // unknown message alone.
    void WndProc(TMessage& message) override {
        lastMessage = message.Msg;
        if (message.Msg == WM_USER + 1) message.Result = 42;
        TCustomControl::WndProc(message);
    }
};

// The memo base the component layer derives from: it moves itself.
class TMovingMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    // Gives the tests a public way to UpdateBoundsRect, the route that changes the bounds without
    // raising OnResize.
    void SetBoundsRectNoRefresh(const TRect& r) { UpdateBoundsRect(r); }
};

} // namespace

// Owner and parent are different relations here: the form owns both controls, which gives a
// ComponentCount of 2, but parents only the panel, while the panel parents the memo.
TEST(Controls, ParentsFreeTheirChildrenAndWidgetsFollowParents) {
    TWinControl form(nullptr);
    form.SetName("Form");
    auto* panel = new TWinControl(&form);
    panel->SetParent(&form);
    auto* memo = new TCustomMemo(&form);
    memo->SetParent(panel);
    EXPECT_EQ(memo->Widget()->parentWidget(), panel->Widget());
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(form.ComponentCount(), 2);
    EXPECT_FALSE(form.Widget()->isVisible()); // no parent: no window on the screen

    delete panel; // takes the memo it parents, though the form owns it
    // The freed memo has to leave its owner's list as well as its parent's. If it stayed there,
    // the form's destructor would delete it a second time.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.ControlCount(), 0);
}

// Four events go through a whole click and then the second half of a double click. A plain release
// gives "click" before "up"; the double click gives "dblclick" before its "down", and its release
// gives "up" with no further click.
TEST(Controls, MouseEventsComeInVclOrder) {
    TPad pad(nullptr);
    pad.SetBounds(0, 0, 50, 40);
    SendMouse(&pad, QEvent::MouseButtonPress, 5, 6);
    SendMouse(&pad, QEvent::MouseButtonRelease, 5, 6);
    SendMouse(&pad, QEvent::MouseButtonDblClick, 5, 6);
    SendMouse(&pad, QEvent::MouseButtonRelease, 5, 6);
    // A release outside the control is no click.
    SendMouse(&pad, QEvent::MouseButtonPress, 5, 6);
    // The control is 50 wide, so x = 80 is outside it. The release still reaches the control that
    // took the press and logs "up", but no "click" comes before it.
    SendMouse(&pad, QEvent::MouseButtonRelease, 80, 6);
    EXPECT_EQ(pad.log, (std::vector<std::string>{"down 5,6", "click", "up", "dblclick",
                                                 "down double 5,6", "up", "down 5,6", "up"}));
}

TEST(Controls, AMoveWithoutAButtonReachesTheControl) {
    // Runs once for a graphic control and once for a windowed one, since both must report moves;
    // the flag is streamed into the expectation to tell which pass failed.
    for (bool graphic : {false, true}) {
        std::unique_ptr<TControl> control;
        if (graphic)
            control = std::make_unique<TGraphicControl>(nullptr);
        else
            control = std::make_unique<TPad>(nullptr);
        control->SetBounds(0, 0, 50, 40);
        std::vector<std::string> moves;
        control->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
            moves.push_back(std::string(shift.Contains(ssLeft) ? "held " : "free ") +
                            std::to_string(x) + "," + std::to_string(y));
        };
        // Built by hand because a move made by SendMouse carries the left button, as the "held"
        // entry shows. This one has neither a changed button nor a pressed one, so the shift state
        // must come without ssLeft.
        QMouseEvent hover(QEvent::MouseMove, QPointF(7, 8), QPointF(7, 8), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control->Widget(), &hover);
        SendMouse(control.get(), QEvent::MouseMove, 9, 10);
        EXPECT_EQ(moves, (std::vector<std::string>{"free 7,8", "held 9,10"})) << graphic;
    }
}

TEST(Controls, MessagesAreDeliveredSynchronouslyThroughHandles) {
    // On the heap because the test deletes the control halfway and goes on using its handle.
    auto* pad = new TPad(nullptr);
    EXPECT_EQ(pad->Perform(WM_USER + 1, 0, 0), 42);
    HWND handle = pad->Handle();
    EXPECT_EQ(FindControl(handle), pad);
    // The base class does not know this message and answers 0. That lastMessage is already set on
    // the next line shows that the send returned only after WndProc had run.
    EXPECT_EQ(SendMessage(handle, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(pad->lastMessage, WM_USER + 2);
    // SetWindowLong returns the previous value, here 0 because no extended style was set before;
    // the new value is read back separately.
    EXPECT_EQ(SetWindowLong(handle, GWL_EXSTYLE, WS_EX_RIGHT), 0);
    EXPECT_EQ(GetWindowLong(handle, GWL_EXSTYLE), WS_EX_RIGHT);
    delete pad;
    // A handle may outlive its control, so it has to be looked up and not used as a pointer. The
    // same message that gave 42 while the pad lived now finds no one and gives 0.
    EXPECT_EQ(FindControl(handle), nullptr);
    EXPECT_EQ(SendMessage(handle, WM_USER + 1, 0, 0), 0);
}

TEST(Controls, CustomControlsShowTheirBackingImage) {
    TPad pad(nullptr);
    pad.SetColor(clWhite);
    pad.SetBounds(0, 0, 40, 30);
    // The first grab finds no backing image contents yet and runs Paint once. Outside the 10 by 10
    // square that Paint fills, the image shows the control's colour.
    QImage first = Grab(&pad);
    EXPECT_EQ(pad.paints, 1);
    EXPECT_EQ(PixelOf(first, 5, 5), clRed);
    EXPECT_EQ(PixelOf(first, 20, 20), clWhite);

    // Drawing from a handler goes to the backing image and shows without Paint.
    pad.Canvas()->Brush()->SetColor(clBlue);
    pad.Canvas()->FillRect(TRect(20, 20, 30, 30));
    // Nothing was invalidated, so this grab only copies the backing image: the count stays 1 and
    // the blue square drawn from outside Paint is there.
    QImage second = Grab(&pad);
    EXPECT_EQ(pad.paints, 1);
    EXPECT_EQ(PixelOf(second, 25, 25), clBlue);
    second.save(QString::fromStdString(testsupport::ShotPath("custom-control.png")));

    // Invalidate gives up the backing image's contents. The next Paint starts from the white
    // background, so the blue square at 20,20 is gone.
    pad.Invalidate();
    QImage third = Grab(&pad);
    EXPECT_EQ(pad.paints, 2);
    EXPECT_EQ(PixelOf(third, 25, 25), clWhite);

    // PaintTo captures the control's own pixels.
    TBitmap copy;
    copy.SetSize(50, 40);
    // The control lands at 5,5 and covers 5..44 by 5..34 of the bitmap. Bitmap pixel 10,10 is
    // therefore control pixel 5,5, which is red, 30,30 is control pixel 25,25, which is white, and
    // 4,4 lies outside the copy.
    pad.PaintTo(copy.Canvas(), 5, 5);
    EXPECT_EQ(copy.Canvas()->Pixels(10, 10), clRed);
    EXPECT_EQ(copy.Canvas()->Pixels(4, 4), clWhite);
    EXPECT_EQ(copy.Canvas()->Pixels(30, 30), clWhite);
}

TEST(Controls, AlignPlacesChildrenOnEveryResize) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TWinControl top(nullptr), left(nullptr), client(nullptr);
    top.SetHeight(20);
    left.SetWidth(30);
    for (TWinControl* c : {&top, &left, &client})
        c->SetParent(&form);
    // The alignments are set in the reverse of the order in which they claim space, so the result
    // cannot depend on the order of the calls. Top takes the full width first, left takes what
    // remains below it, and client gets the rest.
    client.SetAlign(alClient);
    left.SetAlign(alLeft);
    top.SetAlign(alTop);
    EXPECT_EQ(top.BoundsRect(), TRect(0, 0, 200, 20));
    EXPECT_EQ(left.BoundsRect(), TRect(0, 20, 30, 100));
    // Left edge 30 is the width of the left control and top edge 20 the height of the top one; the
    // other two edges are the form's.
    EXPECT_EQ(client.BoundsRect(), TRect(30, 20, 200, 100));
    form.SetBounds(0, 0, 300, 120);
    EXPECT_EQ(client.BoundsRect(), TRect(30, 20, 300, 120));
    // A hidden control claims no space, so client moves up from 20 to 0 without any resize of the
    // form.
    top.Hide();
    EXPECT_EQ(client.BoundsRect(), TRect(30, 0, 300, 120));
    for (TWinControl* c : {&top, &left, &client})
        c->SetParent(nullptr);
}

TEST(Controls, MemoTextHasCrLfAndLinesSkipTheEmptyLastLine) {
    TCustomMemo memo(nullptr);
    // Counts OnChange. Replacing the whole text must count as a single change, however many lines
    // it has.
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    // Byte 0x80 is the euro sign in Windows-1252. The widget holds it as Unicode with a bare LF
    // between lines, and Text converts both back. The space after the escape matters: a hex escape
    // runs on as long as hex digits follow, and the d of "due" is one.
    memo.SetText("uno\r\n\x80 due\r\n");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo.Widget())->toPlainText(),
              QString::fromUtf8("uno\n\xE2\x82\xAC due\n"));
    EXPECT_EQ(memo.Text(), "uno\r\n\x80 due\r\n");
    TStrings* lines = memo.Lines();
    // The text ends in a line break, so the widget has a third, empty line. The line list leaves
    // it out and counts 2. The ASSERT stops the test before it indexes a line that is not there.
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(1), "\x80 due");
    // The text already ends in a line break, so the new line goes straight after it and gets no
    // break of its own.
    lines->Add("tre");
    EXPECT_EQ(memo.Text(), "uno\r\n\x80 due\r\ntre");
    // After this the lines are zero, uno, the euro line and tre. Index 2 is then the euro line and
    // index 3 is tre, which the next two calls replace and remove.
    lines->Insert(0, "zero");
    lines->SetStrings(2, "DUE");
    lines->Delete(3);
    EXPECT_EQ(memo.Text(), "zero\r\nuno\r\nDUE\r\n");
    lines->Delete(2);
    EXPECT_EQ(memo.Text(), "zero\r\nuno\r\n");
    // Two lines remain, with indexes 0 and 1. The empty line after the last break is no valid
    // index, so 2 raises the error and leaves the text as it was.
    EXPECT_THROW(lines->Delete(2), EStringListError);
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add("solo");
    EXPECT_EQ(memo.Text(), "solo");
    // Eight calls changed the text by now. The test asks only for more than 5, which leaves open
    // how many changes a single line edit raises.
    EXPECT_GT(changes, 5);
}

TEST(Controls, MemoKeysPassThroughTheVclHandlers) {
    TCustomMemo memo(nullptr);
    // OnKeyPress gets the character by reference: a changed value is what gets typed, and 0
    // swallows the key. So a, x, c ends up as "bc".
    memo.OnKeyPress = [](TObject*, char& key) {
        if (key == 'a') key = 'b';
        if (key == 'x') key = 0;
    };
    std::vector<WORD> down;
    memo.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { down.push_back(key); };
    SendKey(&memo, Qt::Key_A, "a");
    SendKey(&memo, Qt::Key_X, "x");
    SendKey(&memo, Qt::Key_C, "c");
    EXPECT_EQ(memo.Text(), "bc");
    // OnKeyDown runs before the character is rewritten and sees virtual key codes, which for
    // letters are the capitals, so the swallowed x is listed too.
    EXPECT_EQ(down, (std::vector<WORD>{'A', 'X', 'C'}));
    // Without WantReturns the memo must leave Return alone, so the text stays as it was; with it
    // the same key adds a line break.
    memo.SetWantReturns(false);
    SendKey(&memo, Qt::Key_Return, "\r");
    EXPECT_EQ(memo.Text(), "bc");
    memo.SetWantReturns(true);
    SendKey(&memo, Qt::Key_Return, "\r");
    EXPECT_EQ(memo.Text(), "bc\r\n");
}

// Positions count CR and LF separately, while the Qt document has one position per line break.
// "ab", CR LF, "cd" thus ends at 6 for the control and at 5 in the widget, and every position
// after the break differs by one.
TEST(Controls, MemoSelectionCountsLineEndsAsTwoCharacters) {
    TCustomMemo memo(nullptr);
    memo.SetText("ab\r\ncd");
    auto* edit = static_cast<QPlainTextEdit*>(memo.Widget());
    const struct {
        int start, length; // set
        // The cursor position expected in the widget, and then what the properties must read back.
        // The two pairs differ because a start between CR and LF, or one beyond the end, is moved
        // to a position that exists: 3 reads back as 2, and 9 as 6.
        int widgetStart, widgetEnd, readStart, readLength;
    } cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 4, 1, 4, 1, 4}, // "b", CR LF, "c"
        {4, 0, 3, 3, 4, 0},                     // the start of the second line
        {3, 0, 2, 2, 2, 0},                     // between CR and LF: the end of the first line
        {6, 0, 5, 5, 6, 0},                     // the end of the text
        {9, 2, 5, 5, 6, 0},                     // beyond it
        {0, 6, 0, 5, 0, 6},                     // everything
    };
    for (const auto& c : cases) {
        // The start goes first because the length is counted from it. Start 1 with length 4
        // reaches control position 5, which is widget position 4 once the line break counts as
        // one.
        memo.SetSelStart(c.start);
        memo.SetSelLength(c.length);
        const QTextCursor cursor = edit->textCursor();
        EXPECT_EQ(cursor.selectionStart(), c.widgetStart) << c.start << "+" << c.length;
        EXPECT_EQ(cursor.selectionEnd(), c.widgetEnd) << c.start << "+" << c.length;
        EXPECT_EQ(memo.SelStart(), c.readStart) << c.start << "+" << c.length;
        EXPECT_EQ(memo.SelLength(), c.readLength) << c.start << "+" << c.length;
    }
}

TEST(Controls, BringToFrontRaisesAmongTheSiblings) {
    TWinControl parent(nullptr);
    TCustomMemo first(nullptr), second(nullptr);
    first.SetParent(&parent);
    second.SetParent(&parent);
    // The last control in the list is the frontmost one, so before the call this is the control
    // parented last.
    ASSERT_EQ(parent.Controls(1), &second);
    first.BringToFront();
    EXPECT_EQ(parent.Controls(1), &first);
    // Qt also paints later children over earlier ones, so the widget order has to change together
    // with the control list.
    EXPECT_EQ(parent.Widget()->children().last(), first.Widget());
    first.SetParent(nullptr);
    second.SetParent(nullptr);
}

TEST(Controls, MemoTabStopsAndRightAlignmentThroughWindowCalls) {
    TCustomMemo memo(nullptr);
    auto* edit = static_cast<QPlainTextEdit*>(memo.Widget());
    // EM_SETTABSTOPS takes the stops in dialog units, a quarter of the average character width
    // each, so 16 stands for about four characters. The 1 in the calls is the number of stops in
    // the array.
    int stops[] = {16};
    EXPECT_EQ(SendMessage(memo.Handle(), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)), 1);
    double narrow = edit->tabStopDistance();
    stops[0] = 64;
    SendMessage(memo.Handle(), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    // 64 is four times 16, so the distance must grow by the same factor; the tolerance of 4 pixels
    // takes up rounding to whole pixels, which the factor multiplies.
    EXPECT_NEAR(edit->tabStopDistance(), narrow * 4, 4);
    EXPECT_GT(narrow, 8);

    // The style is read first so that setting and clearing WS_EX_RIGHT leaves the other bits
    // alone.
    LONG style = GetWindowLong(memo.Handle(), GWL_EXSTYLE);
    SetWindowLong(memo.Handle(), GWL_EXSTYLE, style | WS_EX_RIGHT);
    EXPECT_EQ(edit->document()->defaultTextOption().alignment(), Qt::AlignRight);
    SetWindowLong(memo.Handle(), GWL_EXSTYLE, style & ~WS_EX_RIGHT);
    EXPECT_EQ(edit->document()->defaultTextOption().alignment(), Qt::AlignLeft);
}

TEST(Controls, UpdateBoundsRectMovesWithoutEvents) {
    TMovingMemo memo(nullptr);
    int resizes = 0;
    memo.OnResize = [&](TObject*) { ++resizes; };
    memo.SetBounds(0, 0, 100, 50);
    // An ordinary SetBounds raises OnResize once, which proves the handler works before the silent
    // call is tried.
    EXPECT_EQ(resizes, 1);
    memo.SetBoundsRectNoRefresh(TRect(10, 20, 210, 70));
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(memo.BoundsRect(), TRect(10, 20, 210, 70));
    // TRect holds edges and QRect a position and a size: 210 - 10 gives the width 200 and 70 - 20
    // the height 50. The widget has to follow even though no event was raised.
    EXPECT_EQ(memo.Widget()->geometry(), QRect(10, 20, 200, 50));
}

TEST(Controls, AShownScrollingControlKeepsItsBounds) {
    // The viewport inside the frame and the scroll bars is smaller.
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TCustomMemo memo(nullptr);
    // Both scroll bars are asked for so that the viewport is clearly smaller than the control, and
    // a mix-up of the two sizes would show in the bounds.
    memo.SetScrollBars(ssBoth);
    memo.SetBounds(10, 10, 150, 100);
    memo.SetParent(&form);
    int resizes = 0;
    // Attached only after the bounds and the parent are set, so the count covers just what showing
    // the form does.
    memo.OnResize = [&](TObject*) { ++resizes; };
    form.Widget()->show();
    // Qt delivers the layout and resize events of a first show through the event loop; they must
    // have arrived before the bounds mean anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.BoundsRect(), TRect(10, 10, 160, 110));
    EXPECT_EQ(resizes, 0);
    memo.SetBounds(10, 10, 200, 120);
    QCoreApplication::processEvents();
    // 10 + 200 gives the right edge 210 and 10 + 120 the bottom edge 130. The viewport's own
    // resize must not be counted as a second one.
    EXPECT_EQ(memo.BoundsRect(), TRect(10, 10, 210, 130));
    EXPECT_EQ(resizes, 1);
    memo.SetParent(nullptr);
}

// Reading turns a bare LF into CR LF only when the text has no CR at all. In the second case the
// CR after "a" switches this off, and the final bare LF stays.
TEST(Controls, ClipboardTextCarriesCrLf) {
    struct Case {
        const char* put;
        const char* read;
    } cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb\n", "a\r\nb\n"}, // a CR present: nothing is changed
        {"\x80 5", "\x80 5"},
    };
    for (const Case& c : cases) {
        Clipboard()->SetAsText(c.put);
        EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
        EXPECT_EQ(Clipboard()->AsText(), c.read) << c.put;
    }
    // The conversion belongs to reading alone. Qt's clipboard must hold the text exactly as it was
    // set, as other programs will see it.
    Clipboard()->SetAsText("x\ny");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x\ny"); // written as given
    EXPECT_EQ(Clipboard()->UnheldCharacters().Str(), "");
    // What Windows-1252 cannot hold reads as '?' and is named.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\t\xD0\x96\r\n\xE2\x82\xAC"));
    // The UTF-8 bytes D0 96 are U+0416, a Cyrillic letter that Windows-1252 lacks, so it reads as
    // a question mark. E2 82 AC is the euro sign, which has a place there, 0x80. The CR LF is
    // already complete and stays.
    EXPECT_EQ(Clipboard()->AsText(), "a\t?\r\n\x80");
    EXPECT_EQ(Clipboard()->UnheldCharacters().Str(), "U+0416");
}

TEST(Controls, ScreenCursorNestsAndShowsAsTheOverrideCursor) {
    ASSERT_NE(Screen, nullptr);
    // Callers save the cursor, set their own and put the saved one back. The test does this at two
    // levels, one inside the other.
    TCursor outer = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    TCursor saved = Screen->Cursor();
    Screen->SetCursor(crHandPoint);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->SetCursor(saved);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    // Qt stacks its override cursors, and one pushed for each SetCursor would still be there now.
    // That none is left shows the control layer keeps at most one and replaces it.
    Screen->SetCursor(outer);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

TEST(Controls, QtMessageBoxAnswersTheWindowsNumbers) {
    // The hook holds for the life of this object, so it has to be in place before MessageBox is
    // called.
    TModalHookScope qt(vcltest::QtModalHook());
    Application->SetTitle("Nimbra");
    // The box is answered by a click that the event loop delivers as soon as
    // the box runs; nothing waits on time.
    QString seenTitle;
    // Queued before the call because MessageBox blocks until the box is answered. A zero timer
    // fires once an event loop runs, and by then that loop is the box's own. The captured title is
    // a local that outlives the call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seenTitle = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "No") b->click();
    });
    // The button clicked was found by its text, "No", and the call must turn it into the Windows
    // answer IDNO.
    EXPECT_EQ(Application->MessageBox("Salvare?", "", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seenTitle, "Nimbra");
    EXPECT_EQ(Application->Title(), "Nimbra");
}

TEST(Controls, ControlsAreMadeOnlyOnTheMainThread) {
    bool raised = false;
    TControl* made = nullptr;
    std::thread worker([&] {
        // The exception is caught inside the worker, since one that leaves a thread's function
        // ends the whole program. The throw comes before the assignment, so the pointer keeps its
        // null.
        try {
            made = new TPad(nullptr);
        } catch (const EInvalidOperation&) {
            raised = true;
        }
    });
    // The join comes before the flags are read, which orders the worker's writes before the reads
    // and makes plain variables enough.
    worker.join();
    EXPECT_TRUE(raised);
    EXPECT_EQ(made, nullptr);
    TPad here(nullptr); // the main thread still makes them
    EXPECT_NE(here.Widget(), nullptr);
}

namespace {

// A custom control that paints its whole client area in the colour of its
// paint number and keeps what each Paint was clipped to.
class TCounter : public TCustomControl {
public:
    // Sets its size here so that the tests know the whole client area, 60 by 40, when they compare
    // clips.
    explicit TCounter(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 60, 40); }
    int paints = 0;
    bool invalidateInPaint = false;
    std::vector<TRect> clips;
    // Odd paints are red and even ones blue, so a pixel tells which of two successive paints drew
    // it.
    static TColor ColorOf(int paint) { return paint % 2 ? clRed : clBlue; }

protected:
    void Paint() override {
        ++paints;
        // Taken at the start of Paint, while the canvas is still clipped to the damage.
        clips.push_back(Canvas()->ClipRect());
        Canvas()->Brush()->SetColor(ColorOf(paints));
        Canvas()->FillRect(ClientRect());
        if (invalidateInPaint) {
            // Cleared before the call so that exactly one more paint is asked for; otherwise each
            // repaint would ask for the next.
            invalidateInPaint = false;
            Invalidate();
        }
    }
};

} // namespace

TEST(Controls, RefreshAndRepaintRunPaint) {
    TCounter counter(nullptr);
    Grab(&counter);
    ASSERT_EQ(counter.paints, 1);
    counter.Refresh();
    // The control has never been shown, so this grab makes sure that the asked-for paint has run.
    // The count of 2 holds only if refresh and grab together paint once.
    QImage after = Grab(&counter);
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(PixelOf(after, 5, 5), TCounter::ColorOf(2));
    counter.Repaint();
    Grab(&counter);
    EXPECT_EQ(counter.paints, 3);

    // On the screen Refresh paints at once.
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 100, 80);
    counter.SetParent(&form);
    form.Widget()->show();
    // Lets the paints that come with showing the form happen now, so that they are not counted as
    // the work of Refresh.
    QCoreApplication::processEvents();
    int before = counter.paints;
    counter.Refresh();
    // No event loop runs between the call and this check, so a paint that was only queued would
    // fail here.
    EXPECT_EQ(counter.paints, before + 1);
    // Needed here because the form is declared after the counter and is destroyed first; it would
    // free a control that lives on the stack.
    counter.SetParent(nullptr);
}

TEST(Controls, AnInvalidateInsidePaintPaintsAgain) {
    TCounter counter(nullptr);
    counter.invalidateInPaint = true;
    // The request made during this Paint must neither run within the same grab nor be lost when
    // Paint ends and the control counts as up to date.
    Grab(&counter);
    EXPECT_EQ(counter.paints, 1);
    QImage second = Grab(&counter);
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(PixelOf(second, 5, 5), TCounter::ColorOf(2));
    Grab(&counter);
    EXPECT_EQ(counter.paints, 2); // nothing asked for more
}

TEST(Controls, InvalidateRectRepaintsTheUnitedRectanglesOnly) {
    TCounter counter(nullptr);
    Grab(&counter);
    counter.InvalidateRect(TRect(10, 10, 20, 20));
    RECT second(30, 5, 40, 15);
    // The window call with a handle must add to the same damage as the method above. Its last
    // argument, 0, asks for no erasing.
    InvalidateRect(counter.Handle(), &second, 0);
    QImage image = Grab(&counter);
    ASSERT_EQ(counter.paints, 2);
    // The rectangles 10,10..20,20 and 30,5..40,15 do not touch. Their common box takes the
    // smallest left and top, 10 and 5, and the largest right and bottom, 40 and 20.
    EXPECT_EQ(counter.clips.back(), TRect(10, 5, 40, 20)); // the box of what was damaged
    struct Probe {
        // The last number is the paint whose colour the pixel must have. Right and bottom edges
        // are exclusive, so 19,19 is the last pixel of the first rectangle and 20,19 is already
        // outside. 20,19 and 35,18 lie inside the common box but in neither rectangle, so they
        // keep the first colour: the clipping follows the rectangles and not their box.
        int x, y, paint;
    } probes[] = {
        {10, 10, 2}, {19, 19, 2}, {30, 5, 2},  {39, 14, 2}, // damaged
        {20, 19, 1}, {9, 10, 1},  {35, 18, 1},              // beside the damage
        {50, 30, 1}, {0, 0, 1},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelOf(image, p.x, p.y), TCounter::ColorOf(p.paint)) << p.x << "," << p.y;
    image.save(QString::fromStdString(testsupport::ShotPath("invalidate-rect.png")));

    // Invalidate takes everything again, and drawing after Paint is not clipped.
    counter.InvalidateRect(TRect(0, 0, 5, 5));
    // The small rectangle given just before must not narrow a full invalidation, so the clip is
    // the whole 60 by 40 again.
    counter.Invalidate();
    Grab(&counter);
    EXPECT_EQ(counter.clips.back(), TRect(0, 0, 60, 40));
    counter.Canvas()->Brush()->SetColor(clLime);
    counter.Canvas()->FillRect(TRect(50, 30, 60, 40));
    // The lime square lies far from the small rectangle. It shows only if the clip was lifted
    // after Paint, and only if this grab runs no new Paint over it.
    EXPECT_EQ(PixelOf(Grab(&counter), 55, 35), clLime);
}

namespace {

// A windowed control that logs its key events; it wants Tab when asked to.
class TKeyLog : public TWinControl {
public:
    // The tab stop lets Tab move the focus onto the control, which the focus tests need.
    explicit TKeyLog(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
    std::vector<std::string> log;
    bool wantsTab = false;

protected:
    void KeyDown(WORD& key, TShiftState) override { log.push_back("down " + Hex(key)); }
    void KeyPress(char& key) override {
        // Key codes are logged in hex and characters in decimal. The cast keeps accented
        // characters positive where char is signed: 0xE8 is logged as 232 and not as -24.
        log.push_back("press " + std::to_string(static_cast<unsigned char>(key)));
    }
    void KeyUp(WORD& key, TShiftState) override { log.push_back("up " + Hex(key)); }
    void WndProc(TMessage& message) override {
        // Answered here without the base class, so that wantsTab alone decides whether Tab comes
        // as a key or moves the focus.
        if (message.Msg == WM_GETDLGCODE) {
            message.Result = wantsTab ? DLGC_WANTTAB : 0;
            return;
        }
        TWinControl::WndProc(message);
    }

private:
    static std::string Hex(WORD key) {
        // A WORD has at most four hex digits, so 8 bytes leave room for them and the closing zero.
        char text[8];
        std::snprintf(text, sizeof text, "%02X", key);
        return text;
    }
};

} // namespace

// Each row is one key pressed and released. The codes are those of an Italian keyboard, where the
// slash is Shift+7 and so gives key 37, the code of the digit 7, and the accented letters sit on
// the OEM keys.
TEST(Controls, KeysGiveKeyDownKeyPressAndKeyUp) {
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    struct Case {
        int key;
        // The keypad modifier changes the code but not the character: plus is BB on the main keys
        // and 6B on the pad, and both press 43. Alt alone suppresses KeyPress, while Alt with Ctrl
        // is AltGr and still types.
        Qt::KeyboardModifiers modifiers;
        // KeyPress gets the Windows-1252 code of this text: C3 A8 is U+00E8 and arrives as 232,
        // the euro sign as 128. Ctrl+Z comes without text, so its 26 has to be worked out from the
        // key, Z being the 26th letter.
        const char* text; // UTF-8
        std::vector<std::string> expected;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", {"down 41", "press 97", "up 41"}},
        {Qt::Key_A, Qt::ShiftModifier, "A", {"down 41", "press 65", "up 41"}},
        {Qt::Key_7, Qt::NoModifier, "7", {"down 37", "press 55", "up 37"}},
        {Qt::Key_Slash, Qt::ShiftModifier, "/", {"down 37", "press 47", "up 37"}}, // Shift+7
        {Qt::Key_Period, Qt::NoModifier, ".", {"down BE", "press 46", "up BE"}},
        {Qt::Key_Comma, Qt::NoModifier, ",", {"down BC", "press 44", "up BC"}},
        {Qt::Key_Minus, Qt::NoModifier, "-", {"down BD", "press 45", "up BD"}},
        {Qt::Key_Plus, Qt::NoModifier, "+", {"down BB", "press 43", "up BB"}},
        {Qt::Key_Egrave, Qt::NoModifier, "\xC3\xA8", {"down BA", "press 232", "up BA"}},
        {Qt::Key_Eacute, Qt::ShiftModifier, "\xC3\xA9", {"down BA", "press 233", "up BA"}},
        {Qt::Key_Ugrave, Qt::NoModifier, "\xC3\xB9", {"down BF", "press 249", "up BF"}},
        {Qt::Key_Ograve, Qt::NoModifier, "\xC3\xB2", {"down C0", "press 242", "up C0"}},
        {Qt::Key_Apostrophe, Qt::NoModifier, "'", {"down DB", "press 39", "up DB"}},
        {Qt::Key_Backslash, Qt::NoModifier, "\\", {"down DC", "press 92", "up DC"}},
        {Qt::Key_Igrave, Qt::NoModifier, "\xC3\xAC", {"down DD", "press 236", "up DD"}},
        {Qt::Key_Agrave, Qt::NoModifier, "\xC3\xA0", {"down DE", "press 224", "up DE"}},
        {Qt::Key_Less, Qt::NoModifier, "<", {"down E2", "press 60", "up E2"}},
        {0x20AC,
         Qt::AltModifier | Qt::ControlModifier,
         "\xE2\x82\xAC", // AltGr+E
         {"down 45", "press 128", "up 45"}},
        {Qt::Key_0, pad, "0", {"down 60", "press 48", "up 60"}},
        {Qt::Key_9, pad, "9", {"down 69", "press 57", "up 69"}},
        {Qt::Key_Asterisk, pad, "*", {"down 6A", "press 42", "up 6A"}},
        {Qt::Key_Plus, pad, "+", {"down 6B", "press 43", "up 6B"}},
        {Qt::Key_Minus, pad, "-", {"down 6D", "press 45", "up 6D"}},
        {Qt::Key_Period, pad, ".", {"down 6E", "press 46", "up 6E"}},
        {Qt::Key_Slash, pad, "/", {"down 6F", "press 47", "up 6F"}},
        {Qt::Key_Enter, pad, "\r", {"down 0D", "press 13", "up 0D"}},
        {Qt::Key_Home, pad, "", {"down 24", "up 24"}}, // without Num Lock
        {Qt::Key_Return, Qt::NoModifier, "\r", {"down 0D", "press 13", "up 0D"}},
        {Qt::Key_Escape, Qt::NoModifier, "\x1B", {"down 1B", "press 27", "up 1B"}},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", {"down 08", "press 8", "up 08"}},
        {Qt::Key_Tab, Qt::NoModifier, "\t", {"down 09", "press 9", "up 09"}}, // wanted
        {Qt::Key_C, Qt::ControlModifier, "\x03", {"down 43", "press 3", "up 43"}},
        {Qt::Key_Z, Qt::ControlModifier, "", {"down 5A", "press 26", "up 5A"}}, // no text given
        {Qt::Key_Delete, Qt::NoModifier, "\x7F", {"down 2E", "up 2E"}}, // Delete types nothing
        {Qt::Key_F, Qt::AltModifier, "f", {"down 46", "up 46"}},        // a menu key
        {Qt::Key_F5, Qt::NoModifier, "", {"down 74", "up 74"}},
        {Qt::Key_Shift, Qt::ShiftModifier, "", {"down 10", "up 10"}},
    };
    for (const Case& c : cases) {
        TKeyLog control(nullptr);
        // Without this the Tab row would not reach KeyDown, because Tab would be taken for moving
        // the focus.
        control.wantsTab = true;
        SendKey(&control, c.key, QString::fromUtf8(c.text), c.modifiers);
        EXPECT_EQ(control.log, c.expected) << std::hex << c.key << " " << c.modifiers.toInt();
    }
}

// KeyDown may replace the key code, and from then on the key must act as the new one: OnKeyPress
// gets the character of the new key, and the widget handles that and not what was typed.
TEST(Controls, AKeyRewrittenByKeyDownReachesTheWidgetRewritten) {
    struct Case {
        const char* what;
        int key;
        const char* text;
        // Zero cannot be the mark for an unchanged key, because it is a case of its own: it
        // swallows the key, with no press and no text.
        WORD rewrite; // what KeyDown makes of it; 0xFFFF leaves it
        bool wantTabs;
        // The character is made anew from the code and the shift state. Code 'B' without Shift
        // gives a small b, and VK_OEM_1 gives the accented e, 0xE8. Enter turned into Tab still
        // presses 9, but adds text only when the memo wants tabs.
        const char* widgetText;
        std::vector<int> presses;
    } cases[] = {
        {"Enter unchanged", Qt::Key_Return, "\r", 0xFFFF, false, "\r\n", {13}},
        {"Enter into Tab", Qt::Key_Return, "\r", VK_TAB, false, "", {9}},
        {"Enter into Tab, tabs wanted", Qt::Key_Return, "\r", VK_TAB, true, "\t", {9}},
        {"Enter swallowed", Qt::Key_Return, "\r", 0, false, "", {}},
        {"a into B", Qt::Key_A, "a", 'B', false, "b", {'b'}},
        {"a into the key of \xE8", Qt::Key_A, "a", VK_OEM_1, false, "\xE8", {0xE8}},
        {"Escape into Enter", Qt::Key_Escape, "\x1B", VK_RETURN, false, "\r\n", {13}},
        {"a into numpad 3", Qt::Key_A, "a", VK_NUMPAD3, false, "3", {'3'}},
    };
    for (const Case& c : cases) {
        TCustomMemo memo(nullptr);
        memo.SetWantTabs(c.wantTabs);
        memo.OnKeyDown = [&c](TObject*, WORD& key, TShiftState) {
            if (c.rewrite != 0xFFFF) key = c.rewrite;
        };
        std::vector<int> presses;
        memo.OnKeyPress = [&](TObject*, char& key) {
            // The cast makes 0xE8 compare as 232 where char is signed.
            presses.push_back(static_cast<unsigned char>(key));
        };
        SendKey(&memo, c.key, QString::fromUtf8(c.text));
        EXPECT_EQ(memo.Text(), c.widgetText) << c.what;
        EXPECT_EQ(presses, c.presses) << c.what;
    }
}

TEST(Controls, AControlThatWantsTabGetsItBeforeTheFocusMoves) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TKeyLog first(nullptr), second(nullptr);
    first.SetParent(&form);
    second.SetParent(&form);
    form.Widget()->show();
    // Focus moves between widgets only matter to Qt inside the active window, so the form is shown
    // and made active first.
    QApplication::setActiveWindow(form.Widget());
    first.SetFocus();
    // Typed as a person types: each event goes to the control that has the focus then.
    auto typeTab = [&form] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_Tab, Qt::NoModifier, "\t");
            // The focus widget is looked up again for each event. The press may move the focus,
            // and the release then goes to the new holder, which is why the second control logs a
            // lone "up 09" below.
            QCoreApplication::sendEvent(form.Widget()->focusWidget(), &event);
        }
    };
    typeTab();
    EXPECT_TRUE(first.log.empty()); // a plain control leaves Tab to the form
    EXPECT_EQ(form.Widget()->focusWidget(), second.Widget());

    second.wantsTab = true;
    EXPECT_EQ(second.log, (std::vector<std::string>{"up 09"})); // the release came here
    second.log.clear();
    // The second control now wants Tab, so it gets key, character and release, and the focus stays
    // where it is.
    typeTab();
    EXPECT_EQ(second.log, (std::vector<std::string>{"down 09", "press 9", "up 09"}));
    EXPECT_EQ(form.Widget()->focusWidget(), second.Widget());

    // A memo that wants tabs types them; one that does not passes the focus on.
    TCustomMemo memo(nullptr);
    memo.SetParent(&form);
    memo.SetWantTabs(true);
    memo.SetFocus();
    typeTab();
    EXPECT_EQ(memo.Text(), "\t");
    EXPECT_EQ(form.Widget()->focusWidget(), memo.Widget());
    // The same memo no longer wants tabs: the text keeps its single tab from before, and the focus
    // goes elsewhere.
    memo.SetWantTabs(false);
    typeTab();
    EXPECT_EQ(memo.Text(), "\t");
    EXPECT_NE(form.Widget()->focusWidget(), memo.Widget());
    for (TWinControl* c : std::initializer_list<TWinControl*>{&first, &second, &memo})
        c->SetParent(nullptr);
}

namespace {

struct FocusCounts {
    int enters = 0, exits = 0;
    // The handlers capture this object's address. They go on counting in the object Count was
    // called on, whatever is copied from or into it.
    void Count(TWinControl& control) {
        control.OnEnter = [this](TObject*) { ++enters; };
        control.OnExit = [this](TObject*) { ++exits; };
    }
};

} // namespace

TEST(Controls, EnterAndExitFollowTheFocusBetweenControlsOnly) {
    struct Case {
        Qt::FocusReason reason;
        // A window change, a popup or a menu only borrows the focus. The control stays the entered
        // one, so neither event may come when the focus goes or when it returns.
        int exits, enters; // for focus leaving an entered control and coming back
    } cases[] = {
        {Qt::TabFocusReason, 1, 1},
        {Qt::BacktabFocusReason, 1, 1},
        {Qt::MouseFocusReason, 1, 1},
        {Qt::ShortcutFocusReason, 1, 1},
        {Qt::OtherFocusReason, 1, 1},
        {Qt::ActiveWindowFocusReason, 0, 0}, // another window was active for a while
        {Qt::PopupFocusReason, 0, 0},        // a menu or a list dropped down
        {Qt::MenuBarFocusReason, 0, 0},      // the menu bar took the keys
    };
    for (const Case& c : cases) {
        TKeyLog control(nullptr);
        FocusCounts counts;
        counts.Count(control);
        SendFocus(&control, true, Qt::TabFocusReason);
        ASSERT_EQ(counts.enters, 1);
        // The control is entered now, and that first entry must not count. The assignment zeroes
        // the numbers in place, so the address in the handlers still fits.
        counts = FocusCounts();
        counts.Count(control);
        SendFocus(&control, false, c.reason);
        SendFocus(&control, true, c.reason);
        EXPECT_EQ(counts.exits, c.exits) << c.reason;
        EXPECT_EQ(counts.enters, c.enters) << c.reason;
    }

    // A window shown with the focus on a control enters it.
    TKeyLog shown(nullptr);
    FocusCounts counts;
    counts.Count(shown);
    // The reason alone does not decide. The table expects no enter for this reason on a control
    // that is already entered; this one is not entered yet, so the same reason must raise one.
    SendFocus(&shown, true, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(counts.enters, 1);
}

TEST(Controls, AFocusMovedWhileTheWindowWasInactiveExitsTheOldControl) {
    TWinControl form(nullptr);
    TKeyLog first(nullptr), second(nullptr);
    first.SetParent(&form);
    second.SetParent(&form);
    FocusCounts a, b;
    a.Count(first);
    b.Count(second);
    SendFocus(&first, true, Qt::TabFocusReason);
    SendFocus(&first, false, Qt::ActiveWindowFocusReason);
    // The window comes back with the focus on the second control.
    SendFocus(&second, true, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(a.enters, 1);
    EXPECT_EQ(a.exits, 1);
    EXPECT_EQ(b.enters, 1);
    EXPECT_EQ(b.exits, 0);
    first.SetParent(nullptr);
    second.SetParent(nullptr);
}

TEST(Controls, APopupThatFocusesAWidgetOfItsOwnIsNoExit) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TKeyLog control(nullptr);
    control.SetParent(&form);
    FocusCounts counts;
    counts.Count(control);
    form.Widget()->show();
    QApplication::setActiveWindow(form.Widget());
    control.SetFocus();
    ASSERT_EQ(counts.enters, 1);

    // As a combo box's list: the popup shows, then its list takes the focus.
    QWidget popup(nullptr, Qt::Popup);
    QWidget* list = new QWidget(&popup);
    list->setFocusPolicy(Qt::StrongFocus);
    popup.show();
    list->setFocus();
    // Makes sure that the focus really went to the list; otherwise the zero exits counted below
    // would prove nothing.
    EXPECT_EQ(QApplication::focusWidget(), list);
    popup.hide();
    EXPECT_EQ(QApplication::focusWidget(), control.Widget());
    EXPECT_EQ(counts.exits, 0);
    EXPECT_EQ(counts.enters, 1);
    control.SetParent(nullptr);
}

namespace {

// A list of 100 000 rows on a scroll area, drawn row by row as a grid draws
// its cells; the scroll bar counts rows.
class TRowList : public TCustomControl {
public:
    static constexpr int kRows = 100000;
    static constexpr int kRowHeight = 16;
    // Rows take the four colours in turn, so the colour at the top tells how far the list has
    // scrolled: row 0 is red and row 3 yellow.
    static constexpr TColor kColors[] = {clRed, clLime, clBlue, clYellow};

    // The scroll bars are always on, so the viewport's size does not hang on the range that is
    // computed from it. SetBounds comes last because it leads to Resize, which sets that range on
    // the finished scroll area.
    explicit TRowList(TComponent* owner) : TCustomControl(owner, MakeScrollArea(this)) {
        ScrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ScrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        SetBounds(0, 0, 200, 150);
    }
    int drawn = 0;     // cells drawn by the last Paint
    int firstRow = -1; // the first of them
    QScrollBar* Bar() const { return ScrollArea()->verticalScrollBar(); }
    int TopRow() const { return Bar()->value(); }

protected:
    // Counts whole rows only, so at the bottom of the range the last row is fully in view. A
    // client height of 130 holds 130 / 16 = 8 rows, and the bar then ends at 99992.
    void Resize() override {
        const int visible = ClientHeight() / kRowHeight;
        Bar()->setRange(0, kRows - visible);
        Bar()->setPageStep(visible);
    }
    void Paint() override {
        drawn = 0;
        firstRow = TopRow();
        // Runs until a row would start below the client area, so a row cut off at the bottom is
        // drawn as well. At a height of 130 rows 0 to 8 are drawn, the last starting at 128: 9
        // cells, one more than Resize counts.
        for (int row = TopRow(); row < kRows && (row - TopRow()) * kRowHeight < ClientHeight();
             ++row)
            DrawCell(row, Bounds(0, (row - TopRow()) * kRowHeight, ClientWidth(), kRowHeight));
    }
    void DrawCell(int row, const TRect& r) {
        ++drawn;
        Canvas()->Brush()->SetColor(kColors[row % 4]);
        Canvas()->FillRect(r);
        Canvas()->Font()->SetColor(clBlack);
        Canvas()->TextOut(r.Left + 4, r.Top + 1, AnsiString("Riga ") + AnsiString(row));
    }
    bool DoMouseWheel(TShiftState shift, int delta, const TPoint& mousePos) override {
        // The inherited method goes first, so that an OnMouseWheel handler can take the event and
        // stop the scrolling.
        if (TCustomControl::DoMouseWheel(shift, delta, mousePos)) return true;
        // Turning the wheel towards the user gives a negative delta, and subtracting it moves
        // down: -120 with 3 lines adds 3 rows. QScrollBar keeps the value within its range, so
        // neither end needs a check here.
        Bar()->setValue(TopRow() - delta / 120 * Mouse->WheelScrollLines());
        return true;
    }
};

} // namespace

TEST(Controls, AScrollingControlPaintsItsViewportAndOnlyTheVisibleRows) {
    TRowList list(nullptr);
    QWidget* viewport = list.ScrollArea()->viewport();
    // The client area is the viewport: no frame, no scroll bars.
    EXPECT_EQ(list.ClientWidget(), viewport);
    EXPECT_EQ(list.ClientWidth(), viewport->width());
    EXPECT_EQ(list.ClientHeight(), viewport->height());
    EXPECT_LT(list.ClientWidth(), list.Width() - list.Bar()->sizeHint().width() + 1);
    EXPECT_LT(list.ClientHeight(), list.Height() - 10);
    // Rounds up, to match the partly visible last row that Paint draws, while the maximum checked
    // below rounds down as Resize does.
    const int visible = (list.ClientHeight() + TRowList::kRowHeight - 1) / TRowList::kRowHeight;
    EXPECT_EQ(list.Bar()->maximum(), TRowList::kRows - list.ClientHeight() / TRowList::kRowHeight);

    QImage first = list.Widget()->grab().toImage();
    EXPECT_EQ(list.drawn, visible);
    EXPECT_EQ(list.firstRow, 0);
    // The canvas must be as large as the viewport and not as the whole control, frame and scroll
    // bars included.
    EXPECT_EQ(GetDeviceCaps(list.Canvas()->Handle(), HORZRES), list.ClientWidth());
    EXPECT_EQ(GetDeviceCaps(list.Canvas()->Handle(), VERTRES), list.ClientHeight());
    // The grab shows the whole control with its frame, so a viewport position has to be shifted
    // before it can be looked up in the image.
    QPoint top = viewport->mapTo(list.Widget(), QPoint(60, 2));
    EXPECT_EQ(PixelOf(first, top.x(), top.y()), clRed);
    first.save(QString::fromStdString(testsupport::ShotPath("row-list.png")));

    // The wheel turns by notches of 120; each scrolls WheelScrollLines rows.
    SendWheel(&list, -120);
    EXPECT_EQ(list.TopRow(), 3);
    QImage second = list.Widget()->grab().toImage();
    EXPECT_EQ(list.firstRow, 3);
    EXPECT_EQ(list.drawn, visible);
    EXPECT_EQ(PixelOf(second, top.x(), top.y()), clYellow);
    second.save(QString::fromStdString(testsupport::ShotPath("row-list-scrolled.png")));

    QGuiApplication::styleHints()->setWheelScrollLines(5);
    // Two notches of 5 rows go from 3 to 13, and the single notch back below gives 8.
    SendWheel(&list, -240);
    EXPECT_EQ(list.TopRow(), 13);
    SendWheel(&list, 120);
    EXPECT_EQ(list.TopRow(), 8);
    // The style hint belongs to the application, so later tests would otherwise scroll by 5.
    QGuiApplication::styleHints()->setWheelScrollLines(3);

    // Mouse positions are in the client area, inside the frame.
    TPoint down(-1, -1);
    list.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
    QPointF at(5, 6);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget Qt gives mouse events to in a scroll area.
    // The handler must see 5,6 unchanged, with no frame added.
    QCoreApplication::sendEvent(viewport, &press);
    EXPECT_EQ(down, TPoint(5, 6));
}

TEST(Controls, WheelScrollLinesIsThreeWhenTheDesktopDoesNotSay) {
    // Read first so that it can be put back at the end; the expected value allows for a desktop
    // that reports no lines, where 3 stands in.
    const int desktop = QGuiApplication::styleHints()->wheelScrollLines();
    EXPECT_EQ(Mouse->WheelScrollLines(), desktop > 0 ? desktop : 3);
    QGuiApplication::styleHints()->setWheelScrollLines(0);
    EXPECT_EQ(Mouse->WheelScrollLines(), 3);
    QGuiApplication::styleHints()->setWheelScrollLines(7);
    EXPECT_EQ(Mouse->WheelScrollLines(), 7);
    QGuiApplication::styleHints()->setWheelScrollLines(desktop);
}

TEST(Controls, WheelEventsReachDoMouseWheelInScreenCoordinates) {
    TPad pad(nullptr);
    pad.SetBounds(0, 0, 50, 40);
    int total = 0;
    TPoint where;
    // Adds up the deltas, -120 + 240 = 120, and keeps the last position. Setting handled tells the
    // control that the event is used up.
    pad.OnMouseWheel = [&](TObject*, TShiftState, int delta, const TPoint& pos, bool& handled) {
        total += delta;
        where = pos;
        handled = true;
    };
    SendWheel(&pad, -120);
    SendWheel(&pad, 240);
    EXPECT_EQ(total, 120);
    // The handler gets screen coordinates. Turned back, they must give 20,20, the point inside the
    // pad at which the helper turns the wheel.
    EXPECT_EQ(pad.ScreenToClient(where), TPoint(20, 20));
}

// Tab orders follow the order of parenting and stay 0 .. n - 1 when one is
// moved or a control leaves; graphic controls take no part.
TEST(Controls, TabOrderAmongWindowedSiblings) {
    // The order runs through these states: a b c, then c a b once c goes to place 0, then c b a
    // once a goes to the end, then b a once c is freed, and at last a alone.
    TWinControl parent(nullptr);
    auto* a = new TWinControl(nullptr);
    auto* b = new TWinControl(nullptr);
    auto* c = new TWinControl(nullptr);
    auto* graphic = new TGraphicControl(nullptr);
    // The element type is spelled out because the list mixes windowed and graphic controls, from
    // which the compiler cannot deduce one. The graphic control joins second, yet b still gets 1.
    for (TControl* child : std::initializer_list<TControl*>{a, graphic, b, c})
        child->SetParent(&parent);
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(b->TabOrder(), 1);
    EXPECT_EQ(c->TabOrder(), 2);
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(b->TabOrder(), 2);
    a->SetTabOrder(99); // clamped to the last place
    EXPECT_EQ(a->TabOrder(), 2);
    delete c;
    EXPECT_EQ(b->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    b->SetParent(nullptr);
    // A control without a parent has no place in any order, and the ones left behind close the
    // gap.
    EXPECT_EQ(b->TabOrder(), -1);
    EXPECT_EQ(a->TabOrder(), 0);
    // It has neither parent nor owner by now, so the test must free it. The parent takes the rest
    // with it.
    delete b;
}

TEST(Controls, ChildrenTakeTheParentsFontUntilTheyChangeTheirOwn) {
    TForm form(nullptr);
    // Set before any child joins, so what the children show later was taken over when they got
    // their parent.
    form.Font()->SetName("Verdana");
    form.Font()->SetHeight(-13);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* plain = new TLabel(&form);
    plain->SetParent(panel);
    auto* bold = new TLabel(&form);
    bold->SetParent(panel);
    // Only the style changes, but that detaches the whole font: name and height stay as they were
    // taken, and later changes of the form pass this label by.
    bold->Font()->SetStyle(TFontStyles{fsBold});
    for (TControl* c : std::initializer_list<TControl*>{panel, plain, bold})
        EXPECT_EQ(c->Font()->Name(), "Verdana") << "taken on joining, through the panel";
    EXPECT_EQ(plain->Font()->Height(), -13);
    EXPECT_TRUE(plain->ParentFont());
    EXPECT_FALSE(bold->ParentFont()) << "its own change ends the inheritance";

    form.Font()->SetName("Arial"); // reaches every inheriting descendant
    EXPECT_EQ(panel->Font()->Name(), "Arial");
    EXPECT_EQ(plain->Font()->Name(), "Arial");
    EXPECT_EQ(bold->Font()->Name(), "Verdana");
    EXPECT_TRUE(bold->Font()->Style().Contains(fsBold));

    // Turning the inheritance on again takes the parent's whole font at once, so the label's own
    // bold is lost.
    bold->SetParentFont(true);
    EXPECT_EQ(bold->Font()->Name(), "Arial");
    EXPECT_FALSE(bold->Font()->Style().Contains(fsBold));
}

TEST(Controls, HintIsTheToolTipAndAFreedPopupMenuIsForgotten) {
    TControl control(nullptr);
    control.SetHint("fai doppio click");
    EXPECT_EQ(control.Hint(), "fai doppio click");
    EXPECT_EQ(control.Widget()->toolTip(), "fai doppio click");
    auto* menu = new TPopupMenu(nullptr);
    control.SetPopupMenu(menu);
    EXPECT_EQ(control.PopupMenu(), menu);
    // The menu has no owner and is freed by hand. The control has to notice and clear its pointer,
    // or it would be left with a dangling one.
    delete menu;
    EXPECT_EQ(control.PopupMenu(), nullptr);
}

// The topmost visible child at the point; disabled and windowed ones only
// when asked for.
TEST(Controls, ControlAtPosFindsTheTopmostChild) {
    // The children overlap: one covers 10..60 and the other 30..80 both ways, so 40,40 is in both
    // and the order decides. The second argument lets disabled controls count and the third
    // windowed ones.
    TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    TGraphicControl below(nullptr);
    below.SetParent(&parent);
    below.SetBounds(10, 10, 50, 50);
    TWinControl above(nullptr);
    above.SetParent(&parent);
    above.SetBounds(30, 30, 50, 50);

    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), false, true), &above);
    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), false), &below) << "windowed left out";
    // The first child ends at 60 and does not include that column, and the second starts only at y
    // = 30, so nothing is hit.
    EXPECT_EQ(parent.ControlAtPos(TPoint(60, 10), false, true), nullptr) << "right edge outside";
    below.BringToFront();
    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), false, true), &below);
    // A disabled control is skipped and the search goes on to the one beneath it, unless the
    // second argument lets it count.
    below.SetEnabled(false);
    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), false, true), &above);
    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), true, true), &below);
    // Hiding outweighs both arguments: the control is passed over although disabled ones are
    // allowed.
    below.Hide();
    EXPECT_EQ(parent.ControlAtPos(TPoint(40, 40), true, true), &above);
    below.SetParent(nullptr);
    above.SetParent(nullptr);
}
