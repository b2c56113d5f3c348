// Quilflowchart: TQuilFlowChart, the kit's flowchart editor and viewer, a
// paint box that shows one graph (clsGraf) and lets the user create boxes by
// dragging, select, move and resize them by their borders, link them with
// the right button, and enter a group by double-clicking it (a double click
// on the empty page goes back up).
//
// Invariants:
//   1. The control owns the root graph; the current graph is the root or a
//      group's nested graph inside it, and every operation works on the
//      current one (saving inside a group writes only the group's graph).
//   2. InputState is lfcNothing between gestures: a left press starts a
//      create, move or resize gesture, a right press on a selection a
//      connect gesture (with ConnectBoxes), and the release ends it.
//   3. The band is drawn in pmNotMerge with a black pen, so drawing it twice
//      removes it; the pen's colour and mode are put back.
//   4. Painting and the mouse handlers swallow their errors and keep the
//      state they had reached; DataFrom passes a refused text to its caller
//      with the graph unchanged.
//   5. Image and Label are cleared when those controls go.
//   6. Coordinates are control pixels: every paint sets the current graph's
//      page to the control's size.
#pragma once

#include "dockit/Clsgraf.h"
#include "platform/vcl/gui/Extctrls.h"

#include <functional>

class TLabel;

enum InputStates {
    lfcNothing,
    lfcCreateBox,
    lfcMoveBox,
    lfcResizeNW,
    lfcResizeN,
    lfcResizeNE,
    lfcResizeE,
    lfcResizeSE,
    lfcResizeS,
    lfcResizeSW,
    lfcResizeW,
    lfcConnect,
};

using TBoxEvent = std::function<void(TObject* sender, quilgrafica::clsBox* box)>;
using TBoxCancelEvent =
    std::function<void(TObject* sender, quilgrafica::clsBox* box, bool& cancel)>;

class TQuilFlowChart : public TPaintBox {
public:
    explicit TQuilFlowChart(TComponent* owner);
    ~TQuilFlowChart() override;

    // New virtual operations, in slot order.
    // Called when the selection changes; nothing here.
    virtual void BoxSelected(quilgrafica::clsBox* box);
    // The current graph's run, then a repaint.
    virtual bool Compute(const quilbase::clsString& name, bool backwards, bool reset);

    // --- Boxes of the current graph ---------------------------------------
    // Null when the kind BoxStyle is unknown or the box is cancelled. What
    // the kind's factory raises goes on (a person's drag: the layer shows it).
    quilgrafica::clsBox* CreateBox(const quilbase::clsString& name, const TRect& frame,
                                   bool inChars);
    void RemoveBox();
    void ClearBoxes();
    void DataTo(quilgrafica::clsConfig& lines) const;
    // Raises what the graph's Load raises; the graph then is as it was.
    void DataFrom(const quilgrafica::clsConfig& lines);
    void SetSelectedBox(quilgrafica::clsBox* box);
    quilgrafica::clsBox* GetSelectedBox() const;
    int GetBoxCount() const;
    quilgrafica::clsBox* GetBox(int index) const;
    quilgrafica::clsBox* GetBox(const quilbase::clsString& name) const;
    quilgrafica::clsBox* FindBoxAt(int x, int y) const;
    int GetNames(const quilbase::clsString& kind, quilbase::clsCStrings& out) const;
    int
    GetScripts(const quilbase::clsString& kind,
               quilbase::clsCollection<quilgrafica::clsStrings, quilbase::clsString>& out) const;
    int X2Chars(int x) const;
    int Y2Chars(int y) const;
    int Chars2X(int c) const;
    int Chars2Y(int r) const;
    void AllineaXY(int& x, int& y) const;
    void SetUnlockAll(bool value);
    bool GetUnlockAll() const;
    // The graph shown now (the root or a group's graph).
    quilgrafica::clsGraf* CurrentGraf() const { return graf_; }

    // --- Navigation and label ---------------------------------------------
    void PreviousGraf();
    AnsiString GetLabelCaption() const;
    void SetLabelCaption();

    // --- Gestures and painting ---------------------------------------------
    InputStates CheckBoxMargin(int x, int y);
    void Selezione();
    void RePaint();
    void DrawOn(TCanvas* canvas);

    // --- Published properties ----------------------------------------------
    bool GridShow() const { return gridShow_; }
    void SetGridShow(bool value);
    bool GridAlignTo() const { return gridAlignTo_; }
    void SetGridAlignTo(bool value);
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor value);
    bool GridChar() const { return gridChar_; }
    void SetGridChar(bool value);
    int GridHorizontalChars() const { return gridHorizontalChars_; }
    void SetGridHorizontalChars(int value) { gridHorizontalChars_ = value; }
    int GridVerticalChars() const { return gridVerticalChars_; }
    void SetGridVerticalChars(int value) { gridVerticalChars_ = value; }
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor value) { shadowColor_ = value; }
    int ShadowWidth() const { return shadowWidth_; }
    void SetShadowWidth(int value) { shadowWidth_ = value; }
    TColor BoxFillColor() const { return boxFillColor_; }
    void SetBoxFillColor(TColor value) { boxFillColor_ = value; }
    AnsiString BoxStyle() const { return boxStyle_; }
    void SetBoxStyle(const AnsiString& value) { boxStyle_ = value; }
    int BoxId() const { return boxId_; }
    void SetBoxId(int value) { boxId_ = value; }
    InputStates InputState() const { return inputState_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    int ResizeBorderWidth() const { return resizeBorderWidth_; }
    void SetResizeBorderWidth(int value) { resizeBorderWidth_ = value; }
    bool SelectOnMouseMove() const { return selectOnMouseMove_; }
    void SetSelectOnMouseMove(bool value) { selectOnMouseMove_ = value; }
    bool ConnectBoxes() const { return connectBoxes_; }
    void SetConnectBoxes(bool value) { connectBoxes_ = value; }
    bool ShowBoxName() const { return showBoxName_; }
    void SetShowBoxName(bool value) { showBoxName_ = value; }
    bool ShowBoxText() const { return showBoxText_; }
    void SetShowBoxText(bool value) { showBoxText_ = value; }
    bool DrawFlags() const { return drawFlags_; }
    void SetDrawFlags(bool value) { drawFlags_ = value; }
    TImage* Image() const { return image_; }
    void SetImage(TImage* value);
    int ImageLeft() const { return imageLeft_; }
    void SetImageLeft(int value) { imageLeft_ = value; }
    int ImageTop() const { return imageTop_; }
    void SetImageTop(int value) { imageTop_ = value; }
    int ImageRight() const { return imageRight_; }
    void SetImageRight(int value) { imageRight_ = value; }
    int ImageBottom() const { return imageBottom_; }
    void SetImageBottom(int value) { imageBottom_ = value; }
    int PreviewLeft() const { return previewLeft_; }
    void SetPreviewLeft(int value);
    int PreviewTop() const { return previewTop_; }
    void SetPreviewTop(int value);
    // The preview's right edge.
    int PreviewWidth() const { return previewWidth_; }
    void SetPreviewWidth(int value);
    // The preview's bottom edge.
    int PreviewHeight() const { return previewHeight_; }
    void SetPreviewHeight(int value);
    TLabel* Label() const { return label_; }
    void SetLabel(TLabel* value);

    TBoxEvent OnBoxClick;
    TBoxEvent OnBoxDblClick;
    TBoxEvent OnBoxFrameChanged;
    TBoxCancelEvent OnAfterNewBox;
    TBoxCancelEvent OnRemoveBox;
    // Published; never raised.
    TNotifyEvent OnBoxRegister;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetPreviewEdge(int& field, int value);
    void MoveOrResize(int x, int y);

    quilgrafica::clsGraf* root_;
    quilgrafica::clsGraf* graf_;
    bool busy_ = false;
    TRect band_;
    int dx_ = 0;
    int dy_ = 0;

    bool gridShow_ = false;
    bool gridAlignTo_ = true;
    TColor gridColor_ = 0xC0C0C0;
    bool gridChar_ = false;
    int gridHorizontalChars_ = 0;
    int gridVerticalChars_ = 0;
    TColor shadowColor_ = 0xC0C0C0;
    int shadowWidth_ = 4;
    TColor boxFillColor_ = 0xFFFF00;
    AnsiString boxStyle_ = "clsBoxRectangle";
    int boxId_ = 0;
    InputStates inputState_ = lfcNothing;
    bool readOnly_ = false;
    int resizeBorderWidth_ = 6;
    bool selectOnMouseMove_ = false;
    bool connectBoxes_ = false;
    bool showBoxName_ = false;
    bool showBoxText_ = false;
    bool drawFlags_ = false;
    TImage* image_ = nullptr;
    int imageLeft_ = 0;
    int imageTop_ = 0;
    int imageRight_ = 0;
    int imageBottom_ = 0;
    int previewLeft_ = 0;
    int previewTop_ = 0;
    int previewWidth_ = 0;
    int previewHeight_ = 0;
    TLabel* label_ = nullptr;
};
