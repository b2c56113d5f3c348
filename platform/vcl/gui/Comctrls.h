// Comctrls: the common controls: TDateTimePicker (a date field with a
// drop-down calendar, over a QDateEdit), page controls and tab sheets, tool
// bars and tool buttons, the status bar, the progress bar and the page
// scroller.
//
// Invariants:
//   1. Date is the whole TDateTime the picker holds (the current date and
//      time when it is made); the field shows and edits its day, and a day
//      the user picks keeps the time of day Date had.
//   2. The field shows the day as ShortDateFormat and DateSeparator write
//      it, and Text is that text (FormatDateTime); setting Text reads it with
//      TryStrToDateTime, and a text that is no date leaves Date as it was.
//      No locale is read; the calendar's names are Italian.
//   3. The field reaches from 01/01/0100 to 31/12/9999; it shows a Date
//      outside at the nearer end, and Date keeps the value given.
//   8. A date can be typed whole, over an empty field or a filled one:
//      digits and separators ("/", "-", ".") replace what the field showed
//      and are read when the person leaves the field, presses Enter or opens
//      the calendar (ReadTypedDate). A date read becomes Date as a picked
//      day does; a text that is no real date leaves Date as it was and goes
//      to TypedDateRefused, and stays in the field, selected, with the
//      focus, for correction; it is in the field while TypedDateRefused
//      runs. Selecting it all or copying it reads nothing. Escape drops the
//      typed text.
//      Delete or Backspace over the whole text, or Backspace until no typed
//      character is left, empties the field: read as above, it makes the
//      picker empty (Empty, Date 0), as the person left it.
//   4. A page control shows its tab bar at the top or the bottom and the
//      active sheet in the rest; only the active sheet is visible. OnChange
//      runs when the user picks a tab, never when code sets ActivePage.
//  10. A user's pick of another page (a click on its tab, the arrows, a
//      turn) first lets the control with the focus on the page write what
//      it holds as the focus leaves it; one that keeps the focus (its text
//      refused) keeps the page, and a click on the tab changes nothing.
//      Then OnChanging may keep the page (AllowChange false); only then the
//      page changes and OnChange runs.
//   9. A page control takes the focus on its tab bar, which then marks the
//      active tab; Left and Right pick the tab beside it there. Ctrl+Tab and
//      Ctrl+PgDn turn to the next page, round from the last to the first,
//      Ctrl+Shift+Tab and Ctrl+PgUp back (invariant 16 of Controls); a turn
//      from a control on the page leaves the focus on the tab bar, so the
//      control writes what it holds first. Turns, like the arrows, are the
//      user's picks.
//   5. A tool bar lays its controls out left to right in the order they
//      joined it: buttons ButtonWidth x ButtonHeight, separators 8 pixels
//      wide, other controls at their own width; a Wrapable bar starts a new
//      row where the next one would pass its right edge.
//   7. A caption shown on a bar's button stays inside the button: it breaks
//      into lines at spaces (and after "/" and "-") to fit ButtonWidth, and
//      its font steps down, never below 6 pixels, until the lines fit under
//      the picture. When some caption cannot fit even so, every button of
//      the bar takes the width the widest caption needs on one line in its
//      own font, as the VCL's bar does. Caption keeps the whole text.
//   6. A status bar paints its panels left to right at their widths; the
//      last one takes what is left.
#pragma once

#include "platform/vcl/core/Dates.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "platform/vcl/gui/Treeview.h" // the tree view belongs to the common controls

#include <algorithm>
#include <memory>
#include <vector>

class QDateEdit;
class QProgressBar;
class QTabBar;
class QToolButton;
class TImageList;
class TPageControl;

// A date as a person types it into a date field: the fields in the order
// ShortDateFormat gives, separated by "/", "-" or "." ("1/1/2024",
// "01/01/24"), or the digits alone with two-digit day and month and a year
// of two or four digits ("01012024", "010124"). The time of day is 0. False
// for anything else and for days that do not exist ("31/02/2024").
bool ReadTypedDate(const AnsiString& text, TDateTime& day);

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* owner);
    ~TDateTimePicker() override;

    // 0 while the field is empty.
    TDateTime Date() const { return value_; }
    void SetDate(TDateTime value);
    // The field shows no day until one is set or picked; Text is then empty.
    void SetEmpty();
    bool Empty() const { return empty_; }
    AnsiString Text() const;
    void SetText(const AnsiString& text);

    // Layer use: the text typed into the field, read (invariant 8); true
    // when it was a date and Date holds it now. An empty text is the field
    // the person emptied.
    bool TakeTyped(const AnsiString& typed);
    // A text typed into the field and not read yet, or refused (invariant 8).
    bool Typing() const;
    // That text while Typing; empty otherwise.
    AnsiString TypedText() const;

protected:
    void WndProc(TMessage& message) override;
    QDateEdit* Field() const;
    // A typed text that is no date (invariant 8); nothing by default.
    virtual void TypedDateRefused(const AnsiString& typed) { (void)typed; }

private:
    // The user picked another day in the field.
    void DayPicked();
    // Date takes day, keeping its time of day.
    void TakeDay(TDateTime day);
    TDateTime value_ = 0;
    bool empty_ = false;
};

// --- Page control ---------------------------------------------------------------

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Joins pc as its last page (null: leaves it).
    void SetPageControl(TPageControl* pc);
    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    // Place among the pages, -1 without a page control.
    int PageIndex() const;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    AnsiString caption_;
    int imageIndex_ = -1;
};

enum TTabPosition { tpTop, tpBottom };

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Null outside 0 .. PageCount() - 1.
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
    void SetActivePageIndex(int index) { SetActivePage(Pages(index)); }
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition value);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool value) { hotTrack_ = value; }
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { multiLine_ = value; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    // Layer use: pages join and leave; the user picked tab index.
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void TabPicked(int index);
    void PageChanged(TTabSheet* page);
    // Invariant 10: whether the user may leave the active page now.
    bool CanLeavePage();

protected:
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;
    bool TurnPage(bool goForward) override;

private:
    void Layout();
    void Show(TTabSheet* page);
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    TTabPosition tabPosition_ = tpTop;
    bool hotTrack_ = false;
    bool multiLine_ = false;
    bool picking_ = false;
    // CanLeavePage answered yes for the pick on its way.
    bool leaveAsked_ = false;
    TImageList* images_ = nullptr;
    QTabBar* bar_ = nullptr;
};

// --- Tool bar -------------------------------------------------------------------

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value) { flat_ = value; }
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool value) { wrapable_ = value; }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // Places the controls (invariant 5); runs when a button joins and when
    // the bar is resized. Answers the width of the widest row.
    int ArrangeButtons();

protected:
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool flat_ = false;
    bool wrapable_ = true;
    bool showCaptions_ = false;
    TImageList* images_ = nullptr;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TWinControl, private TActionClient {
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    void SetParent(TWinControl* parent) override;
    AnsiString Caption() const;
    void SetCaption(const AnsiString& value);
    AnsiString Hint() const;
    void SetHint(const AnsiString& value);
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle value);
    // A check button stays down from one click to the next.
    bool Down() const { return down_; }
    void SetDown(bool value);
    int ImageIndex() const;
    void SetImageIndex(int value);
    void Click() override;

    // Layer use: shows caption, hint and image (invariant 1 of Actnlist).
    void UpdateLook();
    // Layer use: the caption the bar shows (empty for a separator or on a
    // bar without captions), and the width it needs on one line in the
    // button's font.
    AnsiString ShownCaption() const;
    int CaptionWidth() const;
    // Layer use: lays the shown caption out in a button width x height
    // pixels, the picture's height taken off (invariant 7); false when it
    // does not fit, and it then stands on one line in the button's font.
    bool FitCaption(int width, int height);

protected:
    void FontChanged() override;

private:
    void ActionChanged() override { UpdateLook(); }
    void ActionFreed() override;
    QToolButton* Button() const;
    AnsiString caption_, hint_;
    AnsiString fitted_; // the caption FitCaption laid out last
    TAction* action_ = nullptr;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
};

// --- Status bar -----------------------------------------------------------------

class TStatusPanel {
public:
    int Width = 50;
    AnsiString Text;
    TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Adds a panel at the end and answers it.
    TStatusPanel* AddPanel();
    // Null outside 0 .. PanelCount() - 1.
    TStatusPanel* Panels(int index) const;
    // Sets a panel's text and repaints; an index outside is ignored.
    void SetPanelText(int index, const AnsiString& text);

protected:
    void Paint() override;

private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// --- Progress bar ---------------------------------------------------------------

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    ~TProgressBar() override;

    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const { return position_; }
    // Clamped to Min .. Max.
    void SetPosition(int value);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { smooth_ = value; }

private:
    void Apply();
    QProgressBar* Bar() const;
    int min_ = 0, max_ = 100, position_ = 0;
    bool smooth_ = false;
};

// --- Page scroller --------------------------------------------------------------

enum TPageScrollerOrientation { soHorizontal, soVertical };

// Holds one control (a tool bar) across the scroller: at its height, or,
// soVertical, at its width (a tool bar then as long as its rows). A control
// longer than the scroller that way scrolls: an arrow button at each end
// shows while there is more of the control that way, and moves it by
// Increment pixels per click (repeating while held).
class TPageScroller : public TWinControl {
public:
    explicit TPageScroller(TComponent* owner);
    ~TPageScroller() override;

    TWinControl* Control() const { return control_; }
    void SetControl(TWinControl* control);
    TPageScrollerOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPageScrollerOrientation value);
    // Pixels of the control scrolled out at the left (at the top when
    // vertical); clamped to 0 .. the part that does not fit.
    int Position() const { return position_; }
    void SetPosition(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = std::max(1, value); }
    // Layer use: the arrow buttons (left and right, or up and down).
    QToolButton* Arrow(bool right) const { return right ? right_ : left_; }

protected:
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Place();
    TWinControl* control_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;
    int position_ = 0;
    int increment_ = 71;
    TPageScrollerOrientation orientation_ = soHorizontal;
};
