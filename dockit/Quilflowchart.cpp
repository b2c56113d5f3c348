// The flowchart editor: properties, gestures, the band, navigation between
// graphs and painting with the parent graph's preview.
#include "dockit/Quilflowchart.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cstdint>
#include <memory>

using quilbase::clsString;
using quilgrafica::clsBox;
using quilgrafica::clsBoxGroup;
using quilgrafica::clsGraf;

namespace {

// The zone of a point over the selected box, by row and column.
constexpr InputStates kZones[3][3] = {
    {lfcResizeNW, lfcResizeN, lfcResizeNE},
    {lfcResizeW, lfcMoveBox, lfcResizeE},
    {lfcResizeSW, lfcResizeS, lfcResizeSE},
};

// Opposite corners and opposite sides share a cursor, since they stretch along the same axis.
// States that are not a zone of the box get the arrow.
TCursor CursorOf(InputStates zone) {
    switch (zone) {
    case lfcMoveBox:
        return crHandPoint;
    case lfcResizeNW:
    case lfcResizeSE:
        return crSizeNWSE;
    case lfcResizeN:
    case lfcResizeS:
        return crSizeNS;
    case lfcResizeNE:
    case lfcResizeSW:
        return crSizeNESW;
    case lfcResizeE:
    case lfcResizeW:
        return crSizeWE;
    default:
        return crArrow;
    }
}

} // namespace

TQuilFlowChart::TQuilFlowChart(TComponent* owner)
    : TPaintBox(owner), root_(new clsGraf(nullptr)), graf_(root_) {
    quilgrafica::RegisterBoxKinds();
}

TQuilFlowChart::~TQuilFlowChart() {
    Destroying();
    // graf_ only points at the graph on display, which is root_ or one reached through its groups,
    // so it is not deleted separately.
    delete root_;
}

// --- Virtual operations --------------------------------------------------------------

void TQuilFlowChart::BoxSelected(clsBox*) {}

bool TQuilFlowChart::Compute(const clsString& name, bool backwards, bool reset) {
    bool result = graf_->Run(name, backwards, reset);
    // The run may change the run states of boxes, and their flags appear only when painted again.
    Repaint();
    return result;
}

// --- Boxes ---------------------------------------------------------------------------

clsBox* TQuilFlowChart::CreateBox(const clsString& name, const TRect& frame, bool inChars) {
    clsString why;
    // The box stays in the unique_ptr until the graph has it, so a refusal or an exception from
    // the handler frees it.
    std::unique_ptr<clsBox> box(quilgrafica::CreateBoxOfKind(graf_, ToCls(boxStyle_), &why));
    // A failure with a reason raises an exception; one without a reason returns null.
    if (!box && !why.IsEmpty()) throw Exception(ToAnsi(why));
    if (!box) return nullptr;
    box->Name = name;
    box->Frame = frame;
    if (inChars) {
        box->Frame = TRect(graf_->Chars2X(frame.Left), graf_->Chars2Y(frame.Top),
                           graf_->Chars2X(frame.Right), graf_->Chars2Y(frame.Bottom));
    }
    box->ShadowWidth = shadowWidth_;
    box->ShadowColor = shadowColor_;
    box->FillColor = boxFillColor_;
    // An empty or inverted frame is refused before the handler is asked: a frame from (10, 10) to
    // (10, 40) has width 0 and gives null.
    bool cancel = box->Frame.Width() < 1 || box->Frame.Height() < 1;
    // The handler sees the box with its frame and colours set but not yet in the graph, and can
    // refuse it through cancel.
    if (!cancel && OnAfterNewBox) OnAfterNewBox(this, box.get(), cancel);
    if (cancel) return nullptr;
    // Ownership is let go only after AddBox has returned, and boxId_ counts only boxes that were
    // added.
    graf_->AddBox(box.get());
    ++boxId_;
    return box.release();
}

void TQuilFlowChart::RemoveBox() {
    clsBox* box = graf_->Selected;
    if (!box) return;
    bool cancel = false;
    // The handler is called while the box is still in the graph and may keep it there by setting
    // cancel.
    if (OnRemoveBox) OnRemoveBox(this, box, cancel);
    if (cancel) return;
    graf_->RemoveBox(box->Name);
    Repaint();
}

void TQuilFlowChart::ClearBoxes() {
    graf_->Clear();
    Repaint();
}

// Saves the graph on display, which need not be the root; DataFrom likewise loads into the one on
// display.
void TQuilFlowChart::DataTo(quilgrafica::clsConfig& lines) const {
    graf_->Save(lines);
}

void TQuilFlowChart::DataFrom(const quilgrafica::clsConfig& lines) {
    graf_->Load(lines);
    Repaint();
}

// The selection is stored in the graph, so each graph keeps its own. BoxSelected is called only on
// a change, and with null when the selection is cleared.
void TQuilFlowChart::SetSelectedBox(clsBox* box) {
    if (box == graf_->Selected) return;
    graf_->Selected = box;
    BoxSelected(box);
}

clsBox* TQuilFlowChart::GetSelectedBox() const {
    return graf_->Selected;
}

int TQuilFlowChart::GetBoxCount() const {
    return graf_->GetBoxCount();
}

clsBox* TQuilFlowChart::GetBox(int index) const {
    return graf_->GetBox(index);
}

clsBox* TQuilFlowChart::GetBox(const clsString& name) const {
    return graf_->GetBox(name);
}

clsBox* TQuilFlowChart::FindBoxAt(int x, int y) const {
    return graf_->FindBoxAt(x, y);
}

int TQuilFlowChart::GetNames(const clsString& kind, quilbase::clsCStrings& out) const {
    return graf_ ? graf_->GetNames(kind, out) : 0;
}

int TQuilFlowChart::GetScripts(
    const clsString& kind, quilbase::clsCollection<quilgrafica::clsStrings, clsString>& out) const {
    return graf_ ? graf_->GetScripts(kind, out) : 0;
}

int TQuilFlowChart::X2Chars(int x) const {
    return graf_->X2Chars(x);
}

int TQuilFlowChart::Y2Chars(int y) const {
    return graf_->Y2Chars(y);
}

int TQuilFlowChart::Chars2X(int c) const {
    return graf_->Chars2X(c);
}

int TQuilFlowChart::Chars2Y(int r) const {
    return graf_->Chars2Y(r);
}

void TQuilFlowChart::AllineaXY(int& x, int& y) const {
    x = graf_->AlignX(x);
    y = graf_->AlignY(y);
}

void TQuilFlowChart::SetUnlockAll(bool value) {
    graf_->UnlockAll = value;
}

bool TQuilFlowChart::GetUnlockAll() const {
    return graf_->UnlockAll;
}

// --- Navigation and label ------------------------------------------------------------

void TQuilFlowChart::PreviousGraf() {
    // Goes up to the graph that holds the group box of this one. The root has no owner box and
    // stays on display.
    clsBoxGroup* owner = graf_->OwnerBox;
    graf_ = owner && owner->Owner ? owner->Owner : root_;
    SetLabelCaption();
    Repaint();
}

AnsiString TQuilFlowChart::GetLabelCaption() const {
    clsString path;
    // Walks outwards and puts each name in front: for graph B inside A the path grows from "B : "
    // to "A : B : ", and the result is "Main : A : B : ". The root alone gives "Main : ".
    for (const clsGraf* graph = graf_; graph && graph->OwnerBox; graph = graph->OwnerBox->Owner)
        path = graph->OwnerBox->Name + " : " + path;
    return ToAnsi(clsString("Main : ") + path);
}

void TQuilFlowChart::SetLabelCaption() {
    if (label_) label_->SetCaption(GetLabelCaption());
}

// --- Gestures ------------------------------------------------------------------------

InputStates TQuilFlowChart::CheckBoxMargin(int x, int y) {
    // Tells which part of the selected box lies under the point. With no selection, or a point
    // outside the frame, the current state is returned unchanged.
    const clsBox* box = graf_->Selected;
    if (!box) return inputState_;
    const TRect& f = box->Frame;
    if (x < f.Left || x > f.Right || y < f.Top || y > f.Bottom) return inputState_;
    // The offset of the grab point within the box, which MoveOrResize subtracts during a move.
    // Both callers come here only in lfcNothing, so a running gesture keeps the values from its
    // press.
    dx_ = static_cast<int>(std::int64_t(x) - f.Left);
    dy_ = static_cast<int>(std::int64_t(y) - f.Top);
    // With a border of 4 and a frame from (100, 50) to (200, 90), the point (198, 52) falls in
    // column 2 and row 0, which is lfcResizeNE.
    const int b = resizeBorderWidth_;
    // Left and top win when the box is narrower than two borders.
    const int column = dx_ < b ? 0 : (std::int64_t(x) + b >= f.Right ? 2 : 1);
    const int row = dy_ < b ? 0 : (std::int64_t(y) + b >= f.Bottom ? 2 : 1);
    return kZones[row][column];
}

// Draws the band by inverting the screen: pmNotMerge with a black pen gives the complement of what
// is there, so a second call with the same band and state removes it.
void TQuilFlowChart::Selezione() {
    TCanvas* canvas = Canvas();
    TPen* pen = canvas->Pen();
    const TColor colour = pen->Color();
    const TPenMode mode = pen->Mode();
    // A band that cannot be drawn is left out.
    quilbase::Quietly([&] {
        pen->SetColor(clBlack);
        pen->SetMode(pmNotMerge);
        const TRect& b = band_;
        // A band without width or height, or a connection being drawn, is a single line; otherwise
        // the outline returns to its first corner to close.
        if (b.Left == b.Right || b.Top == b.Bottom || inputState_ == lfcConnect) {
            canvas->MoveTo(b.Left, b.Top);
            canvas->LineTo(b.Right, b.Bottom);
        } else {
            const TPoint corners[] = {{b.Left, b.Top},
                                      {b.Right, b.Top},
                                      {b.Right, b.Bottom},
                                      {b.Left, b.Bottom},
                                      {b.Left, b.Top}};
            canvas->Polyline(corners);
        }
    });
    // Restored outside the guarded block, so the pen gets its colour and mode back even when
    // drawing failed.
    pen->SetColor(colour);
    pen->SetMode(mode);
}

// The mouse gestures: what a box handler raises goes on to the event loop,
// which shows it; the chart keeps the state the gesture had reached.
void TQuilFlowChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A press starts a gesture only from lfcNothing; a second button pressed during a gesture
    // resets the band's corners but not the state.
    if (!busy_) {
        band_ = TRect(graf_->AlignX(x), graf_->AlignY(y), graf_->AlignX(x), graf_->AlignY(y));
        if (inputState_ == lfcNothing) {
            if (button == mbLeft) {
                // Alt drops the selection without a hit test, so a new box can be drawn starting
                // on top of an existing one.
                SetSelectedBox(shift.Contains(ssAlt) ? nullptr : graf_->FindBoxAt(x, y));
                inputState_ = graf_->Selected ? CheckBoxMargin(x, y) : lfcCreateBox;
                Selezione();
                Repaint();
            } else if (button == mbRight) {
                // A connection starts from the box already selected, wherever the right button is
                // pressed.
                if (graf_->Selected) inputState_ = connectBoxes_ ? lfcConnect : lfcNothing;
            } else {
                inputState_ = lfcNothing;
            }
        }
    }
    TPaintBox::MouseDown(button, shift, x, y);
}

// Applies one mouse step to the selected box: the old band is erased, the frame changed by zone,
// and the band drawn at the new place. A box must be selected, which MouseMove checks before
// calling.
void TQuilFlowChart::MoveOrResize(int x, int y) {
    clsBox* box = graf_->Selected;
    Selezione();
    // Sizes in 64 bits, cut to 32: a frame read from a text may be anything.
    using Wide = std::int64_t;
    auto cut = [](Wide v) { return static_cast<int>(v); };
    const int X = graf_->AlignX(x), Y = graf_->AlignY(y);
    const TRect old = box->Frame;
    const int l = old.Left, t = old.Top;
    const Wide r = old.Right, h = Wide(old.Bottom) - old.Top;
    // top is the height that keeps the bottom edge still when the top edge moves: for a box from y
    // 50 to 90 with the mouse at 40, it is 40 - (40 - 50) = 50, and 40 + 50 is again 90.
    const int width = cut(Wide(X) - l), height = cut(Wide(Y) - t), top = cut(h - (Wide(Y) - t));
    switch (inputState_) {
    case lfcMoveBox:
        // Subtracting the grab offset keeps the same point of the box under the mouse: grabbed 30
        // from the left edge and dragged to x 160, the box goes to 130 before alignment.
        box->SetFrame(graf_->AlignX(cut(Wide(x) - dx_)), graf_->AlignY(cut(Wide(y) - dy_)), 0, 0);
        break;
    case lfcResizeNW:
        box->SetFrame(X, Y, -1, top);
        break;
    case lfcResizeN:
        box->SetFrame(l, Y, 0, top);
        break;
    case lfcResizeNE:
        box->SetFrame(l, Y, width, top);
        break;
    case lfcResizeE:
        box->SetFrame(l, t, width, -1);
        break;
    case lfcResizeSE:
        box->SetFrame(l, t, width, height);
        break;
    case lfcResizeS:
        box->SetFrame(l, t, -1, height);
        break;
    case lfcResizeSW:
        // Dragging the left edge keeps the right one: with Right 200 and X 90 the width becomes
        // 110.
        box->SetFrame(X, t, cut(r - X), height);
        break;
    case lfcResizeW:
        box->SetFrame(X, t, cut(r - X), cut(h));
        break;
    default:
        break;
    }
    // The band is read back from the box, so it shows the frame SetFrame actually left; MouseUp
    // later tests this same band.
    band_ = box->Frame;
    Selezione();
}

void TQuilFlowChart::MouseMove(TShiftState shift, int x, int y) {
    if (!busy_) {
        SetCursor(crArrow);
        switch (inputState_) {
        case lfcNothing:
            if (selectOnMouseMove_)
                if (clsBox* box = graf_->FindBoxAt(x, y)) SetSelectedBox(box);
            // Away from the selected box CheckBoxMargin hands back lfcNothing, which gives the
            // arrow.
            SetCursor(CursorOf(CheckBoxMargin(x, y)));
            break;
        case lfcCreateBox:
        case lfcConnect: {
            // A box being drawn holds the chart busy; a connection leaves it as it is.
            if (inputState_ == lfcCreateBox) SetCursor(crCross);
            // DrawOn returns at once while busy_ is set, so no repaint can come between erasing
            // and redrawing a new box's band. The scope restores the flag on leaving the block.
            const quilbase::clsFlagScope busy(busy_, busy_ || inputState_ == lfcCreateBox);
            Selezione();
            band_.Right = graf_->AlignX(x);
            band_.Bottom = graf_->AlignY(y);
            Selezione();
            break;
        }
        default:
            if (graf_->Selected) MoveOrResize(x, y);
            break;
        }
    }
    TPaintBox::MouseMove(shift, x, y);
}

void TQuilFlowChart::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (busy_) return;
    if (readOnly_) {
        Selezione();
        inputState_ = lfcNothing;
    } else {
        band_ = TRect(graf_->AlignX(band_.Left), graf_->AlignY(band_.Top),
                      graf_->AlignX(band_.Right), graf_->AlignY(band_.Bottom));
        if (inputState_ == lfcConnect && graf_->Selected) {
            // The target is the box under the point of release. Releasing on empty ground or on
            // the source box itself makes no link.
            clsBox* target = graf_->FindBoxAt(x, y);
            if (target && target != graf_->Selected) {
                graf_->Selected->Connect(target);
                Repaint();
            }
            inputState_ = lfcNothing;
        } else {
            // The state goes back to lfcNothing before CreateBox and the handlers run, so an
            // exception from them leaves the chart ready for the next gesture.
            const InputStates gesture = inputState_;
            inputState_ = lfcNothing;
            Selezione();
            // Only a band drawn down and to the right counts: one from (80, 60) to (40, 90)
            // creates nothing. A plain click leaves the band empty, so it does not raise
            // OnBoxFrameChanged; after a move or resize the band is the box's frame.
            if (band_.Left < band_.Right && band_.Top < band_.Bottom) {
                if (gesture == lfcCreateBox) CreateBox(clsString(), band_, false);
                if (graf_->Selected && OnBoxFrameChanged) OnBoxFrameChanged(this, graf_->Selected);
            }
        }
    }
    Repaint();
}

void TQuilFlowChart::Click() {
    if (graf_->Selected && OnBoxClick) OnBoxClick(this, graf_->Selected);
}

void TQuilFlowChart::DblClick() {
    if (clsBox* box = graf_->Selected) {
        // A group box opens its inner graph. The handler below still gets the box that was
        // clicked, which belongs to the graph just left.
        if (auto* group = dynamic_cast<clsBoxGroup*>(box); group && group->Graf)
            graf_ = group->Graf;
        if (OnBoxDblClick) OnBoxDblClick(this, box);
    } else {
        PreviousGraf();
    }
    SetLabelCaption();
    Repaint();
}

// --- Painting ------------------------------------------------------------------------

void TQuilFlowChart::Paint() {
    RePaint();
}

void TQuilFlowChart::RePaint() {
    DrawOn(Canvas());
}

void TQuilFlowChart::DrawOn(TCanvas* canvas) {
    // The flag stops a repaint requested while painting from entering again.
    if (busy_ || !canvas) return;
    quilbase::clsFlagScope busy(busy_);
    // What was drawn stays.
    quilbase::Quietly([&] {
        // With an image, the background is cleared here and the image laid over it, and the graph
        // is then painted without its own fill, which would cover the image. Without one,
        // clsGraf::Paint clears the page itself.
        if (image_) {
            canvas->Brush()->SetColor(clWhite);
            canvas->FillRect(TRect(0, 0, Width(), Height()));
        }
        canvas->Font()->Assign(Font());
        if (image_)
            canvas->StretchDraw(TRect(imageLeft_, imageTop_, imageRight_, imageBottom_),
                                image_->Picture()->Graphic());
        // The page must be set first, since Paint takes the fill area and the grid from it.
        graf_->SetPage(Width(), Height(), gridHorizontalChars_, gridVerticalChars_);
        graf_->Paint(canvas, !image_, drawFlags_, showBoxText_, showBoxName_);
        clsBoxGroup* owner = graf_->OwnerBox;
        // A nested graph also shows a small preview of the graph above it, recorded at that
        // graph's own extent and then scaled into the preview rectangle.
        if (owner && owner->Owner) {
            clsGraf* parent = owner->Owner;
            TMetafile preview;
            preview.SetWidth(parent->MaxRight());
            preview.SetHeight(parent->MaxBottom());
            {
                // The recording reaches the metafile only when its canvas is destroyed, so the
                // inner block must end before the preview is drawn.
                TMetafileCanvas recording(&preview, canvas->Handle());
                parent->SetPage(parent->MaxRight(), parent->MaxBottom(), gridHorizontalChars_,
                                gridVerticalChars_);
                parent->Paint(&recording, !image_, drawFlags_, showBoxText_, showBoxName_);
            }
            // TRect takes edges, so previewWidth_ and previewHeight_ act as the right and bottom
            // ones: with left 10 and width 110 the preview is 100 wide.
            canvas->StretchDraw(TRect(previewLeft_, previewTop_, previewWidth_, previewHeight_),
                                &preview);
        }
    });
}

// --- Properties ----------------------------------------------------------------------

void TQuilFlowChart::SetGridShow(bool value) {
    // The graph gets the value even when the chart's own field already has it, since the graph on
    // display may have changed since the last call.
    graf_->GridShow = value;
    if (value == gridShow_) return;
    gridShow_ = value;
    Repaint();
}

void TQuilFlowChart::SetGridAlignTo(bool value) {
    gridAlignTo_ = value;
    graf_->GridAlignTo = value;
}

void TQuilFlowChart::SetGridColor(TColor value) {
    graf_->GridColor = value;
    if (value == gridColor_) return;
    gridColor_ = value;
    Repaint();
}

void TQuilFlowChart::SetGridChar(bool value) {
    if (value == gridChar_) return;
    gridChar_ = value;
    Repaint();
}

void TQuilFlowChart::SetImage(TImage* value) {
    if (value == image_) return;
    WatchComponent(image_, value);
    Repaint();
}

void TQuilFlowChart::SetLabel(TLabel* value) {
    // The caption is refreshed even when the label stays the same; with a null label
    // SetLabelCaption does nothing.
    if (value != label_) WatchComponent(label_, value);
    SetLabelCaption();
}

// The four preview setters share this, so a repaint is requested only when the given field really
// changes.
void TQuilFlowChart::SetPreviewEdge(int& field, int value) {
    if (value == field) return;
    field = value;
    Repaint();
}

void TQuilFlowChart::SetPreviewLeft(int value) {
    SetPreviewEdge(previewLeft_, value);
}

void TQuilFlowChart::SetPreviewTop(int value) {
    SetPreviewEdge(previewTop_, value);
}

void TQuilFlowChart::SetPreviewWidth(int value) {
    SetPreviewEdge(previewWidth_, value);
}

void TQuilFlowChart::SetPreviewHeight(int value) {
    SetPreviewEdge(previewHeight_, value);
}

// Drops the pointer to an image or label that is being removed; DrawOn and SetLabelCaption test
// these pointers before using them.
void TQuilFlowChart::Notification(TComponent* component, TOperation operation) {
    TPaintBox::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == image_) image_ = nullptr;
    if (component == label_) label_ = nullptr;
}
