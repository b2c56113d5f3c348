/*
 * Exercises the date picker, page control, tool bar, status bar, progress bar and page scroller
 * through their public calls, and checks the values they hold, the pixels they are laid out at
 * and, for some, the Qt widget underneath. Input arrives by helpers that send keys and wheel
 * turns, or by calling the click and tab entry points directly, which keeps a user's action apart
 * from a value set by code. Controls are built afresh inside the tests, without a parent or on a
 * small local one. The global FormatSettings is the state that outlives a test, so the one that
 * changes it puts it back.
 */
#include "platform/vcl/gui/Comctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Imglist.h"
#include "tests/support/Input.h"
#include "tests/support/Printers.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The cast is unchecked: it holds only while the picker's widget is itself the QDateEdit. It gives
// tests the text on screen, to compare with what the picker's own Text() reports.
QDateEdit* FieldOf(TDateTimePicker& picker) {
    return static_cast<QDateEdit*>(picker.Widget());
}

} // namespace

TEST(Comctrls, DatePickerShowsAndReadsDayMonthYear) {
    // A TDateTime counts days, with the time of day as the fraction, so eve + 0.75 is 18:00 on
    // 31/12/2024.
    const TDateTime eve = EncodeDate(2024, 12, 31);
    struct Case {
        const char* what;
        TDateTime date;   // set first
        const char* text; // then set, when not null
        // What Date() must give at the end, time included, though the shown text has the day
        // alone. For "12/31/2024" it is the date set before: read day first, the month would be
        // 31, so the text changes nothing.
        TDateTime value;
        const char* shown;
    } cases[] = {
        {"a date", eve, nullptr, eve, "31/12/2024"},
        {"a date with its time", eve + 0.75, nullptr, eve + 0.75, "31/12/2024"},
        {"text", 0, "31/12/2024", eve, "31/12/2024"},
        {"text of one-digit fields", 0, "5/3/2024", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"text with a time", 0, "31/12/2024 18:00", eve + 0.75, "31/12/2024"},
        {"text that is no date", eve, "12/31/2024", eve, "31/12/2024"},
        {"empty text", eve, "", eve, "31/12/2024"},
        {"the first day", 0, nullptr, 0, "30/12/1899"},
    };
    for (const Case& c : cases) {
        TDateTimePicker picker(nullptr);
        picker.SetDate(c.date);
        if (c.text) picker.SetText(c.text);
        // The tolerance is in days: 1e-9 is under a tenth of a millisecond, so a lost time of day
        // would still fail.
        EXPECT_NEAR(picker.Date(), c.value, 1e-9) << c.what;
        EXPECT_EQ(picker.Text(), c.shown) << c.what;
        EXPECT_EQ(FieldOf(picker)->text(), c.shown) << c.what;
    }
}

TEST(Comctrls, DatePickerStartsAtTheCurrentDateAndTime) {
    // The clock is read on both sides of the construction, so the check holds however long
    // building the picker takes.
    TDateTime before = Now();
    TDateTimePicker picker(nullptr);
    TDateTime after = Now();
    EXPECT_GE(picker.Date(), before);
    EXPECT_LE(picker.Date(), after);
}

TEST(Comctrls, DatePickerFollowsTheFormatSettings) {
    // FormatSettings is global. The checks below are EXPECTs, which do not leave the test on
    // failure, so the restoring line at the end is still reached.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    FormatSettings.DateSeparator = '-';
    {
        // Built after the settings change and gone before they are restored, so the picker lives
        // wholly under the month-first format.
        TDateTimePicker picker(nullptr);
        picker.SetText("12-31-2024");
        EXPECT_DOUBLE_EQ(picker.Date(), EncodeDate(2024, 12, 31));
        EXPECT_EQ(picker.Text(), "12-31-2024");
        EXPECT_EQ(FieldOf(picker)->text(), "12-31-2024");
    }
    FormatSettings = saved;
}

TEST(Comctrls, ADayPickedKeepsTheTimeOfDay) {
    // Below zero the fraction still counts forward from midnight: -3.25 is three days before
    // 30/12/1899, at 06:00. One day on, the whole part goes to -2 and the .25 stays.
    struct Case {
        TDateTime start;
        TDateTime picked;
    } cases[] = {
        {EncodeDate(2024, 12, 30) + 0.5, EncodeDate(2024, 12, 31) + 0.5},
        {-3.25, -2.25}, // 27/12/1899 06:00 to the day after
    };
    for (const Case& c : cases) {
        TDateTimePicker picker(nullptr);
        picker.SetDate(c.start);
        std::vector<WORD> down;
        // The handler records the key and leaves it unchanged, so the field still gets to step.
        // The check below also wants it reported exactly once.
        picker.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { down.push_back(key); };
        // The day is the field's first part: Up steps it.
        vcltest::SendKey(&picker, Qt::Key_Up, "");
        EXPECT_NEAR(picker.Date(), c.picked, 1e-9) << c.start;
        EXPECT_EQ(down, std::vector<WORD>{VK_UP});
    }
}

TEST(Comctrls, DatePickerTurnsWithTheWheelOnlyWithTheFocus) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TDateTimePicker picker(nullptr);
    picker.SetParent(&form);
    picker.SetBounds(10, 10, 120, 24);
    picker.SetDate(EncodeDate(2024, 12, 30));
    TWinControl other(nullptr);
    other.SetParent(&form);
    other.SetTabStop(true);
    form.Widget()->show();
    // Qt gives keyboard focus within the active window, so the window is shown and activated
    // before either control asks for the focus.
    QApplication::setActiveWindow(form.Widget());
    other.SetFocus();
    vcltest::SendWheel(&picker, 120);
    EXPECT_DOUBLE_EQ(picker.Date(), EncodeDate(2024, 12, 30));
    picker.SetFocus();
    vcltest::SendWheel(&picker, 120);
    // Only a change is required; the direction and size of the wheel's step are left open.
    EXPECT_NE(picker.Date(), EncodeDate(2024, 12, 30));
    // The picker and the other control are locals that the form does not own, so they are taken
    // off it while all three still exist.
    picker.SetParent(nullptr);
    other.SetParent(nullptr);
}

namespace {

// Three pages on a control 400 x 300, as the main window builds them.
struct Pages {
    TPageControl pc{nullptr};
    // Owned by pc through their constructor, so nothing here deletes them. A test may delete one
    // itself, after which its entry must not be used.
    TTabSheet* sheets[3];
    int changes = 0;
    Pages() {
        pc.SetBounds(0, 0, 400, 300);
        const char* captions[] = {"Usi", "Tariffe", "Voci"};
        for (int i = 0; i < 3; ++i) {
            sheets[i] = new TTabSheet(&pc);
            sheets[i]->SetCaption(captions[i]);
            sheets[i]->SetPageControl(&pc);
        }
        // Hooked up after the pages have joined, so building the control counts no change. The
        // handler holds this, so a Pages must not be copied or moved.
        pc.OnChange = [this](TObject*) { ++changes; };
    }
};

} // namespace

TEST(PageControl, OnlyTheActivePageShowsAndOnlyTheUserFiresOnChange) {
    Pages p;
    ASSERT_EQ(p.pc.PageCount(), 3);
    EXPECT_EQ(p.pc.ActivePage(), p.sheets[0]) << "the first page joined is active";
    EXPECT_EQ(p.sheets[2]->PageIndex(), 2);
    p.pc.SetActivePage(p.sheets[2]);
    EXPECT_EQ(p.pc.ActivePageIndex(), 2);
    EXPECT_EQ(p.changes, 0) << "code setting the page";
    EXPECT_TRUE(p.sheets[2]->Visible());
    EXPECT_FALSE(p.sheets[0]->Visible());
    // TabPicked stands for the user's click on a tab, unlike SetActivePage above, and so it fires
    // OnChange.
    p.pc.TabPicked(1);
    EXPECT_EQ(p.changes, 1);
    EXPECT_EQ(p.pc.ActivePage(), p.sheets[1]);
    p.pc.TabPicked(1);
    EXPECT_EQ(p.changes, 1) << "the tab already active";
    p.pc.TabPicked(7);
    EXPECT_EQ(p.changes, 1) << "no such tab";

    // The active page goes, at index 1. The last sheet moves down from index 2 to 1 and becomes
    // active, which leaves index 2 with no page.
    delete p.sheets[1];
    EXPECT_EQ(p.pc.PageCount(), 2);
    EXPECT_EQ(p.pc.ActivePage(), p.sheets[2]) << "the page that took its place";
    EXPECT_EQ(p.pc.Pages(2), nullptr);
}

TEST(PageControl, SheetsFillWhatTheTabsLeaveAtTheTopOrTheBottom) {
    for (TTabPosition pos : {tpTop, tpBottom}) {
        Pages p;
        p.pc.SetTabPosition(pos);
        TTabSheet* s = p.pc.ActivePage();
        // Loose bounds, because the height of the tabs depends on the font and style. The width is
        // exact: 400 less 2 pixels at each side.
        EXPECT_GT(s->Height(), 200);
        EXPECT_LT(s->Height(), 300);
        EXPECT_EQ(s->Width(), 396);
        if (pos == tpTop)
            EXPECT_GT(s->Top(), 10);
        else
            EXPECT_EQ(s->Top(), 2);
    }
}

TEST(ToolBar, LaysButtonsSeparatorsAndControlsOutLeftToRight) {
    TToolBar bar(nullptr);
    bar.SetWrapable(false);
    bar.SetButtonWidth(71);
    bar.SetButtonHeight(70);
    auto* a = new TToolButton(&bar);
    a->SetParent(&bar);
    auto* sep = new TToolButton(&bar);
    sep->SetStyle(tbsSeparator);
    sep->SetParent(&bar);
    auto* progress = new TProgressBar(&bar);
    progress->SetWidth(150);
    progress->SetParent(&bar);
    auto* b = new TToolButton(&bar);
    b->SetParent(&bar);
    // The result is the row's width, 300. The separator's 8 and the progress bar's height of 16
    // used below are defaults, as the test sets neither.
    EXPECT_EQ(bar.ArrangeButtons(), 71 + 8 + 150 + 71);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(a->Height(), 70);
    EXPECT_EQ(sep->Left(), 71);
    EXPECT_EQ(progress->Left(), 79);
    EXPECT_EQ(b->Left(), 229);
    EXPECT_EQ(progress->Top(), (70 - 16) / 2) << "in the middle of the row";

    // A wrapping bar narrower than a row: each control that would pass the
    // edge starts a row of its own.
    bar.SetWrapable(true);
    // The button and separator reach 79; the progress bar would end at 229, past 160, so it opens
    // a second row. The last button would end at 221 and opens a third. The result is the widest
    // row: 79, 150 and 71 give 150.
    bar.SetWidth(160);
    EXPECT_EQ(bar.ArrangeButtons(), 150);
    EXPECT_EQ(progress->Left(), 0);
    EXPECT_EQ(progress->Top(), 70 + (70 - 16) / 2);
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(b->Top(), 140);
    int clicks = 0;
    sep->OnClick = [&](TObject*) { ++clicks; };
    sep->Click();
    EXPECT_EQ(clicks, 0) << "a separator is never clicked";
}

// A caption that no line break or smaller font fits in ButtonWidth widens
// every button to the widest caption, as the VCL's bar does.
TEST(ToolBar, ACaptionTooLongForTheButtonWidensEveryButtonToTheWidestCaption) {
    TToolBar bar(nullptr);
    bar.SetWrapable(false);
    bar.SetButtonWidth(23);
    auto* shortOne = new TToolButton(&bar);
    shortOne->SetCaption("Ok");
    shortOne->SetParent(&bar);
    auto* longOne = new TToolButton(&bar);
    longOne->SetCaption("Imposta stampante");
    longOne->SetParent(&bar);
    bar.ArrangeButtons();
    EXPECT_EQ(longOne->Width(), 23) << "captions hidden: the bar's width";

    bar.SetShowCaptions(true);
    // The expected width is taken from the button, since it varies with the font. No
    // ArrangeButtons call comes before the checks: turning captions on must lay the bar out by
    // itself.
    const int wide = longOne->CaptionWidth();
    ASSERT_GT(wide, 23);
    EXPECT_EQ(shortOne->Width(), wide);
    EXPECT_EQ(longOne->Width(), wide);
    EXPECT_EQ(longOne->Left(), wide);
    longOne->SetCaption("Ok");
    // Widening is not permanent: once the long caption is gone, the next layout returns to
    // ButtonWidth.
    bar.ArrangeButtons();
    EXPECT_EQ(longOne->Width(), 23) << "short captions keep ButtonWidth";
}

TEST(ToolBar, CaptionsBreakOrShrinkInsideTheButtonWidth) {
    TImageList images(nullptr);
    images.SetWidth(32);
    images.SetHeight(32);
    TToolBar bar(nullptr);
    bar.SetWrapable(false);
    bar.SetButtonWidth(71);
    bar.SetButtonHeight(70);
    bar.SetImages(&images);
    bar.SetShowCaptions(true);
    struct Case {
        const char* caption;
        // Lines expected after breaking; 0 leaves the count unchecked, as it may differ with the
        // font.
        int lines;
        bool smaller; // a smaller font than the button's own
    } cases[] = {
        {"Copia", 1, false},
        {"Calcola riparto", 2, false},
        {"Imposta stampante...", 2, false},
        {"Mostra/Nasconde scheda dati", 0, true}, // breaks after the slash as well
        {"Sovrapponibile", 1, true},              // one word, too wide at the button's font
    };
    std::vector<TToolButton*> buttons;
    for (const Case& c : cases) {
        auto* b = new TToolButton(&bar);
        b->SetCaption(c.caption);
        b->SetParent(&bar);
        buttons.push_back(b);
    }
    bar.SetBounds(0, 0, 71 * 5, 70);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Case& c = cases[i];
        TToolButton* b = buttons[i];
        auto* qt = static_cast<QToolButton*>(b->Widget());
        EXPECT_EQ(b->Width(), 71) << c.caption;
        EXPECT_EQ(b->Left(), 71 * static_cast<int>(i)) << c.caption;
        // Inside the frame the style draws, below the picture.
        const int frame = qt->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, qt);
        // Measured with the font the Qt button ended up with, which may be smaller than the
        // control's own.
        const QFontMetrics metrics(qt->font());
        const QStringList lines = qt->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 71 - 2 * frame)
                << c.caption << ": " << line.toStdString();
        const int count = static_cast<int>(lines.size());
        // Lines after the first add one line spacing each. The room is what the 32-pixel picture
        // and 4 more pixels leave: with a frame of 2, 70 - 4 - 36 = 30.
        const int height = (count - 1) * metrics.lineSpacing() + metrics.height();
        EXPECT_LE(height, 70 - 2 * frame - (32 + 4)) << c.caption;
        if (c.lines) {
            EXPECT_EQ(count, c.lines) << c.caption;
        }
        // Breaks and spaces are removed from both sides, because a break may replace a space or
        // follow a slash where there was none.
        EXPECT_EQ(QString(qt->text()).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                  QString(c.caption).remove(QLatin1Char(' ')))
            << c.caption << ": every word shown";
        // QFontInfo gives the size in pixels of the font really used, so the two compare even if
        // one was set in points.
        EXPECT_EQ(QFontInfo(qt->font()).pixelSize() < QFontInfo(b->Font()->ToQFont()).pixelSize(),
                  c.smaller)
            << c.caption;
        EXPECT_EQ(b->Caption(), c.caption) << "the caption is kept whole";
    }
    bar.Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("toolbar-captions.png")));
}

TEST(StatusBar, PanelsHoldTheirTextsAndAnIndexOutsideIsIgnored) {
    TStatusBar bar(nullptr);
    for (int w : {200, 160, 50})
        bar.AddPanel()->Width = w;
    bar.SetPanelText(0, "Nimbra 1.0");
    // With three panels, 3 and -1 are the nearest indexes outside; writing to them must do
    // nothing.
    bar.SetPanelText(3, "none");
    bar.SetPanelText(-1, "none");
    EXPECT_EQ(bar.Panels(0)->Text, "Nimbra 1.0");
    EXPECT_EQ(bar.Panels(3), nullptr);
    EXPECT_EQ(bar.Align(), alBottom);
    bar.SetBounds(0, 0, 500, 19);
    bar.Repaint();
}

TEST(ProgressBar, PositionStaysWithinTheRange) {
    TProgressBar bar(nullptr);
    struct Case {
        int set, expected;
    } cases[] = {{50, 50}, {-5, 0}, {150, 100}, {100, 100}};
    for (const Case& c : cases) {
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.expected) << c.set;
    }
    // The last case left the position at 100, so lowering the maximum has to pull it down to 40.
    bar.SetMax(40);
    EXPECT_EQ(bar.Position(), 40);
}

TEST(PageScroller, HoldsItsToolBarAtItsHeightAndForgetsItWhenItGoes) {
    TPageScroller scroller(nullptr);
    scroller.SetBounds(0, 0, 300, 70);
    auto* bar = new TToolBar(&scroller);
    bar->SetWrapable(false);
    bar->SetButtonWidth(71);
    bar->SetButtonHeight(70);
    for (int i = 0; i < 5; ++i)
        (new TToolButton(bar))->SetParent(bar);
    // SetControl also makes the scroller the bar's parent; until here it was just the owner. Five
    // buttons of 71 give the 355 expected below.
    scroller.SetControl(bar);
    EXPECT_EQ(bar->Parent(), &scroller);
    EXPECT_EQ(bar->Height(), 70);
    EXPECT_EQ(bar->Width(), 355) << "wider than the scroller: all buttons kept";
    // The scroller must drop its pointer when the bar is destroyed from outside, or Control()
    // would return a dead object.
    delete bar;
    EXPECT_EQ(scroller.Control(), nullptr);
}

TEST(PageScroller, ArrowsReachEveryPartOfABarWiderThanTheScroller) {
    TPageScroller scroller(nullptr);
    scroller.SetBounds(0, 0, 300, 70);
    auto* bar = new TToolBar(&scroller);
    bar->SetWrapable(false);
    bar->SetButtonWidth(71);
    bar->SetButtonHeight(70);
    for (int i = 0; i < 5; ++i)
        (new TToolButton(bar))->SetParent(bar);
    scroller.SetControl(bar); // 355 wide: 55 pixels do not fit
    QToolButton* left = scroller.Arrow(false);
    QToolButton* right = scroller.Arrow(true);
    // The scroller is never shown, so isVisible would be false for both arrows. isVisibleTo asks
    // whether the arrow would appear if the scroller did.
    EXPECT_FALSE(left->isVisibleTo(scroller.Widget())) << "nothing scrolled out at the left";
    EXPECT_TRUE(right->isVisibleTo(scroller.Widget()));
    // QRect's right() is the last pixel inside, so 299 is flush with a width of 300.
    EXPECT_EQ(right->geometry().right(), 299) << "at the right edge";

    right->click();
    EXPECT_EQ(scroller.Position(), 55) << "a click moves at most to the end";
    EXPECT_EQ(bar->Left(), -55);
    EXPECT_TRUE(left->isVisibleTo(scroller.Widget()));
    EXPECT_FALSE(right->isVisibleTo(scroller.Widget()));

    left->click();
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_EQ(bar->Left(), 0);

    scroller.SetWidth(400); // now it fits: no arrows, nothing scrolled
    // The furthest position is the bar's width less the scroller's, and never below 0. At 355 in
    // 400 nothing can scroll, so 30 becomes 0.
    scroller.SetPosition(30);
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_FALSE(left->isVisibleTo(scroller.Widget()));
    EXPECT_FALSE(right->isVisibleTo(scroller.Widget()));
}

TEST(ToolBar, WithoutCaptionsButtonsShowTheirPicturesOnly) {
    TToolBar bar(nullptr);
    auto* button = new TToolButton(&bar);
    button->SetCaption("actFirst");
    button->SetParent(&bar);
    auto* qt = bar.Widget()->findChild<QToolButton*>();
    ASSERT_NE(qt, nullptr);
    bar.SetShowCaptions(true);
    EXPECT_EQ(qt->text(), "actFirst");
    // Hiding captions empties the text of the Qt button and leaves the control's Caption alone, so
    // it can be shown again.
    bar.SetShowCaptions(false);
    EXPECT_EQ(qt->text(), "");
    EXPECT_EQ(button->Caption(), "actFirst") << "the caption is kept";
}

TEST(ToolButton, ACheckButtonStaysDownFromOneClickToTheNext) {
    TToolBar bar(nullptr);
    TToolButton check(nullptr), plain(nullptr);
    check.SetStyle(tbsCheck);
    check.SetParent(&bar);
    plain.SetParent(&bar);
    int clicks = 0;
    check.OnClick = [&](TObject*) { ++clicks; };
    check.Click();
    EXPECT_TRUE(check.Down());
    EXPECT_EQ(clicks, 1) << "the handler sees the new state";
    check.Click();
    EXPECT_FALSE(check.Down());
    plain.Click();
    EXPECT_FALSE(plain.Down()) << "a plain button never stays down";
    // Both buttons are locals with no owner, so they leave the bar before any of the three is
    // destroyed.
    check.SetParent(nullptr);
    plain.SetParent(nullptr);
}
