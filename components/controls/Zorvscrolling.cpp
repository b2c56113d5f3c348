/*
 * Sets up a horizontal and a vertical scroll bar inside an edit and works out how much room they
 * leave for drawing. Changes of the bars run through lambdas into two virtual handlers that do
 * nothing here and exist to be overridden. FShowScrollBars decides both where the bars sit and how
 * the free area is measured, so the two have to change together.
 */
#include "components/controls/Zorvscrolling.h"

#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Scrollbar.h"

TZorvScrolling::TZorvScrolling(TComponent* owner) : TZorvEdit(owner) {
    FHorizontalScrollBar = new TScrollBar(this);
    FHorizontalScrollBar->SetKind(sbHorizontal);
    FVerticalScrollBar = new TScrollBar(this);
    FVerticalScrollBar->SetKind(sbVertical);
    FHorizontalScrollBar->SetVisible(true);
    FVerticalScrollBar->SetVisible(true);
    FVerticalScrollBar->SetAlign(alRight);
    FHorizontalScrollBar->SetAlign(alBottom);
    // Through the virtual table: the descendants' handlers get the events.
    FHorizontalScrollBar->OnChange = [this](TObject* sender) {
        HorizontalScrollBarChanged(sender);
    };
    FVerticalScrollBar->OnChange = [this](TObject* sender) { VerticalScrollBarChanged(sender); };
    FHorizontalScrollBar->SetParent(this);
    FVerticalScrollBar->SetParent(this);
    if (FEditor) FEditor->SetVisible(false);
}

TZorvScrolling::~TZorvScrolling() {
    BeginDestruction();
    // The lambdas capture this and call virtual methods, so they are cut before this part of the
    // object is gone; the bars, owned components, outlive this body.
    FHorizontalScrollBar->OnChange = nullptr;
    FVerticalScrollBar->OnChange = nullptr;
}

void TZorvScrolling::HorizontalScrollBarChanged(TObject* /*Sender*/) {}

void TZorvScrolling::VerticalScrollBarChanged(TObject* /*Sender*/) {}

void TZorvScrolling::ResetScrollBars() {
    FHorizontalScrollBar->SetParams(0, 0, 100);
    FVerticalScrollBar->SetParams(0, 0, 100);
}

void TZorvScrolling::SetShowScrollBars(bool value) {
    // The flag starts true, matching the bars the constructor shows, so a first call with true
    // changes nothing.
    if (value == FShowScrollBars) return;
    FShowScrollBars = value;
    FHorizontalScrollBar->SetVisible(value);
    FVerticalScrollBar->SetVisible(value);
    if (value) {
        FVerticalScrollBar->SetAlign(alRight);
        FHorizontalScrollBar->SetAlign(alBottom);
    } else {
        // Alignment goes first: an aligned bar would be laid back against its edge and lose the
        // position set next. A bar 17 wide then gets Left -21 and ends at -4, out of sight.
        FVerticalScrollBar->SetAlign(alNone);
        FHorizontalScrollBar->SetAlign(alNone);
        FVerticalScrollBar->SetLeft(-FVerticalScrollBar->Width() - 4);
        FHorizontalScrollBar->SetTop(-FHorizontalScrollBar->Height() - 4);
    }
    Invalidate();
}

// Without the bars the free area is the whole client area: measured from
// bars moved out of sight it would be negative and leave nothing to draw in.
int TZorvScrolling::FreeWidth() const {
    // In a client area 200 wide with a bar of 17, the bar's Left is 183 and the free width 182.
    return FShowScrollBars ? FVerticalScrollBar->Left() - 1 : ClientWidth();
}

int TZorvScrolling::FreeHeight() const {
    return FShowScrollBars ? FHorizontalScrollBar->Top() - 1 : ClientHeight();
}

TRect TZorvScrolling::FreeRect() const {
    const TRect client = ClientRect();
    return TRect(client.Left, client.Top, client.Left + FreeWidth(), client.Top + FreeHeight());
}
