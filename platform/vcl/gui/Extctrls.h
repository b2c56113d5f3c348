// Extctrls: TCustomRadioGroup, a captioned group of radio buttons over a
// QGroupBox, and TImage, a graphic control that shows a picture.
//
// Invariants:
//   1. One radio button per line of Items, in Columns columns filled top to
//      bottom, then left to right, placed as the VCL places them; they follow
//      every change of Items, Columns, the size and the font.
//   2. ItemIndex is -1 (no button checked) or the checked button's index;
//      setting it keeps it within -1 .. Items->Count() - 1, and a change of
//      Items that leaves it past the end moves it to the last item.
//   3. Click (OnClick) runs whenever a button becomes checked, by the user or
//      through ItemIndex, as the VCL's does; never while Items are rebuilt.
//   4. The buttons are parts of the group: their keys reach the group's
//      KeyDown, KeyPress and KeyUp; OnEnter and OnExit come as the focus
//      enters and leaves the group, not as it moves among its buttons.
//   5. TImage paints its picture at its own size from the top-left corner
//      over the control's colour; every change of the picture repaints it.
//      Its Canvas is the picture's bitmap canvas: an empty picture gets a
//      bitmap of the control's size first, and a picture holding another
//      graphic raises EInvalidOperation, as the VCL does. Whoever draws on
//      that canvas sizes the bitmap and invalidates the image.
//   6. A splitter dragged with the left button resizes the control aligned
//      on the same side just before it, never below MinSize; the parent then
//      realigns.
//   7. A shape draws its figure inside its bounds with its own Pen and
//      Brush and repaints when either changes. A rectangle with a clear
//      brush is only its outline on the screen: what lies behind it shows
//      inside, wherever it is moved or resized.
#pragma once

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Images.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

class TCustomRadioGroup : public TWinControl {
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    // 1 .. 16.
    int Columns() const { return columns_; }
    void SetColumns(int value);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);

protected:
    void Resize() override;
    void FontChanged() override;
    QGroupBox* Group() const;

private:
    void ItemsChanged();
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonChecked(int index);
    void Uncheck(int index);
    void UpdateFocusProxy();

    std::unique_ptr<TStringList> items_;
    std::vector<QRadioButton*> buttons_; // children of the group box
    QButtonGroup* exclusive_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* picture) { picture_->Assign(picture); }
    // The picture's bitmap canvas (invariant 5).
    TCanvas* Canvas();

protected:
    void Paint() override;

private:
    std::unique_ptr<TPicture> picture_;
};

// --- TCustomPanel --------------------------------------------------------------------
//
// A plain windowed container: its colour, an outer and an inner bevel of
// BevelWidth pixels with BorderWidth pixels between them, a single line when
// BorderStyle is bsSingle, and its caption centred. Subclasses that paint
// call the panel's Paint after their own background.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);
    ~TCustomPanel() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    // Kept for the code that sets it: the control always paints off screen.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

protected:
    void Paint() override;

private:
    AnsiString caption_;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    int borderWidth_ = 0;
    bool doubleBuffered_ = false;
};

// --- TPaintBox ------------------------------------------------------------------
//
// A graphic control that leaves its painting to OnPaint (or to a class that
// overrides Paint); its Canvas is the control's backing canvas.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    ~TPaintBox() override;

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// --- TPanel ---------------------------------------------------------------------

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// --- TSplitter ------------------------------------------------------------------

class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    ~TSplitter() override;

    int MinSize() const { return minSize_; }
    void SetMinSize(int value) { minSize_ = value; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool value) { beveled_ = value; }
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The control this splitter resizes (invariant 6), or null.
    TControl* Neighbour() const;
    int minSize_ = 30;
    bool beveled_ = false;
    bool dragging_ = false;
    int start_ = 0;
};

// --- TShape ---------------------------------------------------------------------

enum TShapeType {
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle,
};

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType value);
    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }

protected:
    void Paint() override;
    void Resize() override;
    void WidgetPlaced() override;

private:
    // The figure's box inside the bounds, after the pen and the shape.
    TRect Figure() const;
    // Invariant 7: the widget keeps the outline alone, set before it paints.
    void UpdateMask();

    TShapeType shape_ = stRectangle;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};
