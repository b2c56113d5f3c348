/*
 * Drives the radio group, image, panel, paint box, splitter and shape controls through their
 * properties and through simulated mouse and key events, then compares what the controls report
 * with what their Qt widgets show. The radio group tests read the real QRadioButton children back
 * through ButtonsOf, and CountedGroup adds a click counter to a group of three items. The painting
 * tests render a control with GrabImage and look at single pixels picked well inside a figure or
 * right on its edge. Controls that get a parent on the stack are taken off it again with
 * SetParent(nullptr) before the locals are destroyed.
 */
#include "platform/vcl/gui/Extctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Input.h"
#include "tests/support/Printers.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks at direct children only, so a radio button nested deeper would not be counted. The vector
// is a snapshot of raw pointers owned by the group: after a change of the items the tests call
// this again and do not reuse an older result.
std::vector<QRadioButton*> ButtonsOf(TCustomRadioGroup& group) {
    // In the order they were made, which is the order of the items.
    QList<QRadioButton*> buttons =
        group.Widget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::vector<QRadioButton*>(buttons.begin(), buttons.end());
}

// A radio group that counts its clicks.
struct CountedGroup {
    // The click handler set in the constructor captures this, so a CountedGroup has to stay where
    // it was built; a copy would go on counting in the first object.
    TCustomRadioGroup group{nullptr};
    int clicks = 0;
    CountedGroup() {
        group.SetBounds(0, 0, 200, 100);
        group.Items()->SetText("uno\r\ndue\r\ntre");
        // Attached last, after the items are filled in, so the count starts at zero whatever the
        // setup did.
        group.OnClick = [this](TObject*) { ++clicks; };
    }
    // Index must name an existing button, 0 to 2 with the items above, because the vector is read
    // without a range check. A Qt button acts on the release, so both halves of the click are
    // sent.
    void ClickButton(int index) {
        QRadioButton* button = ButtonsOf(group)[static_cast<std::size_t>(index)];
        // On the round mark, at the left.
        const int y = button->height() / 2;
        vcltest::SendMouse(button, QEvent::MouseButtonPress, 6, y);
        vcltest::SendMouse(button, QEvent::MouseButtonRelease, 6, y);
    }
};

} // namespace

TEST(Extctrls, RadioGroupButtonsFollowItems) {
    TCustomRadioGroup group(nullptr);
    // The control's strings hold single-byte Windows text: byte 80 is the euro sign, which the
    // widget must show as U+20AC, E2 82 AC in UTF-8. Reading the caption back has to give the
    // original byte, and the ampersand passes through both ways.
    group.SetCaption("&Uso \x80");
    EXPECT_EQ(static_cast<QGroupBox*>(group.Widget())->title(),
              QString::fromUtf8("&Uso \xE2\x82\xAC"));
    EXPECT_EQ(group.Caption(), "&Uso \x80");
    EXPECT_TRUE(ButtonsOf(group).empty());
    EXPECT_EQ(group.ItemIndex(), -1);

    group.Items()->Add("S\xEC");
    group.Items()->Add("No");
    group.Items()->Add("Forse");
    ASSERT_EQ(ButtonsOf(group).size(), 3u);
    EXPECT_EQ(ButtonsOf(group)[0]->text(), QString::fromUtf8("S\xC3\xAC"));
    group.SetItemIndex(2);
    // Changing the text of item 0 while item 2 is chosen must reach the button and leave the
    // choice alone.
    group.Items()->SetStrings(0, "Si");
    EXPECT_EQ(ButtonsOf(group)[0]->text(), "Si");
    EXPECT_TRUE(ButtonsOf(group)[2]->isChecked());

    // Items going leave ItemIndex on the last one.
    group.Items()->Delete(2);
    // Item 2 was the chosen one. With two items left the highest index is 1, so both ItemIndex and
    // the check mark move there.
    ASSERT_EQ(ButtonsOf(group).size(), 2u);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(ButtonsOf(group)[1]->isChecked());
    group.Items()->Clear();
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_TRUE(ButtonsOf(group).empty());
}

TEST(Extctrls, RadioGroupItemIndexFromCodeAndFromClicks) {
    // Each row acts on a fresh group of three items and gives the index and the number of OnClick
    // calls expected afterwards. An index past the end is held at the last item: 7 becomes 2 and
    // still counts as one click.
    struct Case {
        const char* what;
        std::function<void(CountedGroup&)> act;
        int index;
        int clicks;
    } cases[] = {
        {"set", [](CountedGroup& g) { g.group.SetItemIndex(1); }, 1, 1},
        {"set twice the same",
         [](CountedGroup& g) {
             g.group.SetItemIndex(1);
             // The index is already 1, so this call changes nothing and fires nothing.
             g.group.SetItemIndex(1);
         },
         1, 1},
        {"set past the end", [](CountedGroup& g) { g.group.SetItemIndex(7); }, 2, 1},
        {"set below -1",
         [](CountedGroup& g) {
             g.group.SetItemIndex(0);
             // Anything below -1 is taken as -1. Clearing the choice fires no OnClick, so the
             // single click counted comes from the call before.
             g.group.SetItemIndex(-5);
         },
         -1, 1},
        {"clicked", [](CountedGroup& g) { g.ClickButton(2); }, 2, 1},
        {"clicked, then set to none",
         [](CountedGroup& g) {
             g.ClickButton(0);
             g.group.SetItemIndex(-1);
         },
         -1, 1},
        {"set, then clicked",
         [](CountedGroup& g) {
             g.group.SetItemIndex(0);
             // Choosing from code and choosing with the mouse both count, hence two clicks for
             // this row.
             g.ClickButton(1);
         },
         1, 2},
        {"clicked on the checked one",
         [](CountedGroup& g) {
             g.ClickButton(1);
             // A radio button that is already checked stays checked when clicked, so no second
             // OnClick follows.
             g.ClickButton(1);
         },
         1, 1},
        {"items rebuilt with one checked",
         [](CountedGroup& g) {
             g.group.SetItemIndex(1);
             // A fourth item changes the set of buttons while index 1 is chosen. The choice has to
             // survive and must not be reported as a new click.
             g.group.Items()->Add("quattro");
         },
         1, 1},
    };
    for (const Case& c : cases) {
        CountedGroup g;
        c.act(g);
        EXPECT_EQ(g.group.ItemIndex(), c.index) << c.what;
        EXPECT_EQ(g.clicks, c.clicks) << c.what;
        // If two buttons were checked, checked would hold just the last of them, so count is kept
        // beside it to catch that. With no choice the two stay at -1 and 0.
        int checked = -1, count = 0;
        std::vector<QRadioButton*> buttons = ButtonsOf(g.group);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) {
                checked = static_cast<int>(i);
                ++count;
            }
        EXPECT_EQ(checked, c.index) << c.what;
        EXPECT_LE(count, 1) << c.what;
    }
}

TEST(Extctrls, RadioGroupColumnsFillTopToBottomThenLeftToRight) {
    TCustomRadioGroup group(nullptr);
    // The expected positions leave 10 pixels of the width out of the columns: (210 - 10) / 2 gives
    // columns of 100, starting at x 8 and x 108.
    group.SetBounds(0, 0, 210, 120);
    group.Items()->SetText("a\r\nb\r\nc\r\nd\r\ne");
    group.SetColumns(2);
    std::vector<QRadioButton*> b = ButtonsOf(group);
    ASSERT_EQ(b.size(), 5u);
    // Three rows: a b c in the first column, d e in the second.
    for (int i : {0, 1, 2})
        EXPECT_EQ(b[i]->x(), 8) << i;
    for (int i : {3, 4})
        EXPECT_EQ(b[i]->x(), 8 + 100) << i;
    // Buttons of the same row share a y, so d lines up with a, and e with b.
    EXPECT_EQ(b[3]->y(), b[0]->y());
    EXPECT_EQ(b[4]->y(), b[1]->y());
    EXPECT_LT(b[0]->y(), b[1]->y());
    EXPECT_EQ(b[1]->y() - b[0]->y(), b[2]->y() - b[1]->y());
    EXPECT_EQ(b[0]->width(), 100);
    EXPECT_GT(b[0]->y(), QFontMetrics(group.Widget()->font()).height()); // below the caption
    EXPECT_LE(b[2]->geometry().bottom(), 120);

    // Columns stay within 1 .. 16; a new size arranges again.
    group.SetColumns(0);
    EXPECT_EQ(group.Columns(), 1);
    EXPECT_EQ(ButtonsOf(group)[4]->x(), 8);
    group.SetColumns(40);
    EXPECT_EQ(group.Columns(), 16);
    group.SetColumns(1);
    // One column again, now in a narrower box: 110 - 10 leaves a button width of 100, which shows
    // that the resize alone laid the buttons out afresh.
    group.SetWidth(110);
    EXPECT_EQ(ButtonsOf(group)[0]->width(), 100);
}

TEST(Extctrls, RadioGroupButtonsAreItsKeysAndFocus) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    CountedGroup g;
    TCustomEdit edit(nullptr);
    g.group.SetParent(&form);
    edit.SetParent(&form);
    edit.SetBounds(0, 120, 100, 24);
    int enters = 0, exits = 0;
    std::vector<char> pressed;
    g.group.OnEnter = [&](TObject*) { ++enters; };
    g.group.OnExit = [&](TObject*) { ++exits; };
    g.group.OnKeyPress = [&](TObject*, char& key) { pressed.push_back(key); };
    form.Widget()->show();
    // Qt gives keyboard focus only inside the active window, so the form is shown and activated
    // before any SetFocus.
    QApplication::setActiveWindow(form.Widget());

    // Chosen before the group takes the focus, so that the focus has a checked button to go to,
    // which is not the first one.
    g.group.SetItemIndex(1);
    g.group.SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), ButtonsOf(g.group)[1]); // the checked one
    EXPECT_EQ(enters, 1);
    // An arrow key moves both the focus and the choice to the next button. The focus stays within
    // the group, so this counts as neither leaving nor entering it; the counters are checked
    // further down.
    vcltest::SendKey(QApplication::focusWidget(), Qt::Key_Down, "");
    EXPECT_EQ(QApplication::focusWidget(), ButtonsOf(g.group)[2]);
    EXPECT_EQ(g.group.ItemIndex(), 2);
    // Sent as Qt sends it: to the focused button, then up to the group box.
    std::vector<std::string> keys;
    // Set after the arrow key was sent, so keys records the X alone.
    g.group.OnKeyDown = [&](TObject*, WORD&, TShiftState) { keys.push_back("down"); };
    g.group.OnKeyUp = [&](TObject*, WORD&, TShiftState) { keys.push_back("up"); };
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(QApplication::focusWidget(), &release);
    // The event passes through two widgets, the button and the group box, yet the group must
    // report it once: one character, one key down and one key up.
    EXPECT_EQ(pressed, std::vector<char>{'x'});
    EXPECT_EQ(keys, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);
    edit.SetFocus();
    EXPECT_EQ(exits, 1);
    // Both controls leave the form while the counters their handlers refer to still exist; those
    // were declared after the group and are destroyed before it.
    g.group.SetParent(nullptr);
    edit.SetParent(nullptr);
}

namespace {

// Renders the widget into an image at once, so paint handlers have run by the time this returns.
// No window has to be on the screen.
QImage GrabImage(TControl* control) {
    return control->Widget()->grab().toImage();
}

} // namespace

TEST(Image, CanvasIsThePicturesBitmapAndPaintingShowsIt) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 30, 20);
    // An empty picture gets a bitmap of the control's size.
    TCanvas* canvas = image.Canvas();
    ASSERT_NE(dynamic_cast<TBitmap*>(image.Picture()->Graphic()), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 30);
    EXPECT_EQ(image.Picture()->Height(), 20);
    // Canvas hands out the canvas of the picture's bitmap itself, so what is drawn on it below is
    // drawn into the picture.
    EXPECT_EQ(canvas, image.Picture()->Bitmap()->Canvas());

    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(TRect(0, 0, 10, 10));
    image.Invalidate();
    QImage shown = GrabImage(&image);
    EXPECT_EQ(FromQColor(QColor(shown.pixel(5, 5))), clRed);

    // A new picture repaints by itself.
    TBitmap blue;
    blue.SetSize(30, 20);
    blue.Canvas()->Brush()->SetColor(clBlue);
    blue.Canvas()->FillRect(TRect(0, 0, 30, 20));
    image.Picture()->SetGraphic(&blue);
    shown = GrabImage(&image);
    EXPECT_EQ(FromQColor(QColor(shown.pixel(5, 5))), clBlue);
}

TEST(Image, CanvasOfAPictureHoldingAnotherGraphicRaises) {
    TImage image(nullptr);
    TMetafile metafile;
    image.Picture()->SetGraphic(&metafile);
    // A metafile is not a bitmap, and the image neither replaces nor converts it to provide a
    // canvas; asking for one raises.
    EXPECT_THROW(image.Canvas(), EInvalidOperation);
    GrabImage(&image); // an empty graphic paints nothing and raises nothing
}

TEST(Panel, DefaultsAndPainting) {
    TCustomPanel panel(nullptr);
    EXPECT_EQ(panel.BevelWidth(), 1);
    EXPECT_EQ(panel.BorderWidth(), 0);
    EXPECT_EQ(panel.BorderStyle(), bsNone);
    panel.SetBevelWidth(0); // below 1: kept
    EXPECT_EQ(panel.BevelWidth(), 1);
    panel.SetBounds(0, 0, 60, 30);
    panel.SetColor(clYellow);
    panel.SetBevelOuter(bvLowered);
    panel.SetBevelInner(bvNone);
    panel.SetCaption("Pannello");
    const QImage shown = GrabImage(&panel);
    // A lowered bevel is dark on the left and light on the right. Column 0 and column 59 are the
    // two outermost of 60, and row 10 keeps clear of the corners. The bevel colours are system
    // colours, so ColorToRGB turns them into real ones before the comparison.
    EXPECT_EQ(FromQColor(QColor(shown.pixel(0, 10))), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQColor(QColor(shown.pixel(59, 10))), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(FromQColor(QColor(shown.pixel(3, 3))), clYellow);
}

TEST(PaintBox, PaintsThroughOnPaintOnItsOwnCanvas) {
    TPaintBox box(nullptr);
    box.SetBounds(0, 0, 30, 20);
    int paints = 0;
    box.OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, &box);
        ++paints;
        box.Canvas()->Brush()->SetColor(clGreen);
        box.Canvas()->FillRect(TRect(0, 0, 10, 10));
    };
    QImage shown = GrabImage(&box);
    // Qt may paint more than once for a grab, so the count has a lower bound and no exact value.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(FromQColor(QColor(shown.pixel(5, 5))), clGreen);
    box.OnPaint = nullptr;
    box.Invalidate();
    GrabImage(&box); // without a handler it paints only its colour
}

TEST(Splitter, DraggingResizesTheNeighbourButNotBelowMinSize) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 600, 400);
    auto* left = new TPanel(&host);
    left->SetParent(&host);
    left->SetAlign(alLeft);
    left->SetWidth(200);
    auto* splitter = new TSplitter(&host);
    splitter->SetParent(&host);
    // Puts the splitter at the panel's right edge, so that the panel is the neighbour it resizes.
    splitter->SetLeft(200);
    splitter->SetMinSize(20);
    ASSERT_EQ(splitter->Left(), 200);
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    vcltest::SendMouse(splitter, QEvent::MouseButtonPress, 1, 10);
    // Pressed at x 1 and moved to x 51, the mouse has gone 50 pixels: 200 + 50 is 250. The panel
    // follows during the drag, before the button is let go.
    vcltest::SendMouse(splitter, QEvent::MouseMove, 51, 10);
    EXPECT_EQ(left->Width(), 250);
    // Far enough left to ask for a negative width, so MinSize decides and the panel stops at 20.
    vcltest::SendMouse(splitter, QEvent::MouseMove, -400, 10);
    EXPECT_EQ(left->Width(), 20);
    vcltest::SendMouse(splitter, QEvent::MouseButtonRelease, -400, 10);
    // Two moves and one release make a single OnMoved.
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(splitter->Left(), 20) << "the parent realigned";
}

TEST(Shape, PaintsItsFigureWithItsPenAndBrush) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 100, 100);
    host.Show();
    TShape shape(nullptr);
    shape.SetParent(&host);
    shape.SetBounds(0, 0, 40, 40);
    shape.Brush()->SetColor(clRed);
    shape.Pen()->SetColor(clBlue);
    QImage rect = GrabImage(&shape);
    EXPECT_EQ(rect.pixelColor(20, 20), QColor(255, 0, 0));
    // Column 0 lies on the outline and has the pen's colour, while the centre has the brush's.
    EXPECT_EQ(rect.pixelColor(0, 20), QColor(0, 0, 255));
    shape.SetShape(stCircle);
    QImage circle = GrabImage(&shape);
    EXPECT_EQ(circle.pixelColor(20, 20), QColor(255, 0, 0));
    // From the centre at 20,20 this pixel is about 27 away, beyond the radius of 20. What shows
    // there depends on the background, so only the brush colour is ruled out.
    EXPECT_NE(circle.pixelColor(1, 1), QColor(255, 0, 0)) << "the corner is outside the circle";
    shape.SetParent(nullptr);
}

TEST(Shape, AClearRectangleShowsWhatLiesBehindItInsideItsOutline) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 100, 100);
    host.SetColor(clLime);
    host.Show();
    TShape shape(nullptr);
    shape.SetParent(&host);
    shape.SetBounds(10, 10, 40, 40);
    shape.Brush()->SetStyle(bsClear);
    shape.Pen()->SetColor(clBlue);
    GrabImage(&shape); // paints, which shapes the widget
    // Grabbing the panel renders its children too, and pixels are now counted from the panel's
    // corner: the shape's left edge is at x 10 and its centre at 30,30.
    QImage all = host.Widget()->grab().toImage();
    EXPECT_EQ(all.pixelColor(30, 30), QColor(0, 255, 0)) << "the panel inside the outline";
    EXPECT_EQ(all.pixelColor(10, 30), QColor(0, 0, 255)) << "the outline itself";
    // A solid brush fills again.
    shape.Brush()->SetStyle(bsSolid);
    shape.Brush()->SetColor(clRed);
    shape.Invalidate();
    GrabImage(&shape);
    all = host.Widget()->grab().toImage();
    EXPECT_EQ(all.pixelColor(30, 30), QColor(255, 0, 0));
    shape.SetParent(nullptr);
}

// On the screen as well: moved and resized over its parent, a clear
// rectangle leaves the parent's pixels inside its outline each time, as it
// did where it stood before.
TEST(Shape, AClearRectangleMovedAndResizedLeavesWhatIsBehindItOnTheScreen) {
    TForm window(nullptr);
    window.SetBounds(0, 0, 160, 120);
    TPanel host(nullptr);
    host.SetParent(&window);
    host.SetBounds(0, 0, 160, 120);
    host.SetColor(clLime);
    window.Show();
    // Pixels are read from the screen below, so the window must really have appeared first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Widget()->windowHandle()));
    TShape shape(nullptr);
    shape.SetParent(&host);
    shape.Brush()->SetStyle(bsClear);
    shape.Pen()->SetColor(clBlue);
    // Left, top, right and bottom of each place. The first one comes back as the third, so a spot
    // already left once is tried again.
    const TRect places[] = {
        {10, 10, 50, 50}, {60, 20, 140, 70}, {10, 10, 50, 50}, {5, 80, 155, 115}};
    for (const TRect& r : places) {
        shape.SetBounds(r.Left, r.Top, r.Width(), r.Height());
        // Lets the move and the repaint happen before the screen is read.
        QApplication::processEvents();
        // Reads what is on the screen and does not render the widget anew, so pixels left over
        // from the previous place would show up here.
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(window.Widget()->winId(), 0, 0, 160, 120)
                                  .toImage();
        const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
        EXPECT_EQ(screen.pixelColor(midX, midY), QColor(0, 255, 0)) << r.Left << "," << r.Top;
        EXPECT_EQ(screen.pixelColor(r.Left, midY), QColor(0, 0, 255)) << r.Left << "," << r.Top;
    }
    shape.SetParent(nullptr);
    host.SetParent(nullptr);
}
