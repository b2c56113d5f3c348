/*
 * Carries notifications from a data source to a bound control, and the control's value back to the
 * current row. A record comes in through Receive, is sorted by one of the two reaction tables, and
 * ends in callbacks the control supplies, or for grids in calls on the grid itself. The way back
 * is WriteBack, which can first make a row. Both directions reach the data set through the link,
 * which is asked again after steps whose notifications may have cleared it. Once Release has
 * dropped the hub, the remaining methods must cope with a null one.
 */
#include "components/controls/Zorvanbinding.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvaninput.h"
#include "platform/vcl/gui/Grids.h"
#include "utilities/core/Utilitiescomuni.h"

TBoundReaction BoundReactionTo(enmNotifyMessage kind) {
    switch (kind) {
    case nmConnected:
    case nmReloaded:
    case nmDataChanged:
    case nmCursorChanged:
    case nmArrayIndexChanged:
        return TBoundReaction::Show;
    case nmDisconnected:
    case nmSourceDestroyed:
    case nmStructureChanged:
    case nmReloadRequest:
    case nmClientRemoved:
        return TBoundReaction::Clear;
    default:
        return TBoundReaction::Nothing;
    }
}

// A grid keeps its rows on nmStructureChanged and nmReloadRequest and just repaints, where a
// single-field control empties itself.
TGridReaction GridReactionTo(enmNotifyMessage kind) {
    switch (kind) {
    case nmDisconnected:
    case nmSourceDestroyed:
    case nmClientRemoved:
        return TGridReaction::Clear;
    case nmConnected:
    case nmReloaded:
        return TGridReaction::Rebuild;
    case nmDataChanged:
    case nmArrayIndexChanged:
    case nmStructureChanged:
    case nmReloadRequest:
        return TGridReaction::Repaint;
    case nmCursorWillChange:
        return TGridReaction::CursorWillMove;
    case nmCursorChanged:
        return TGridReaction::FollowCursor;
    default:
        return TGridReaction::Nothing;
    }
}

// --- clsBoundLink ------------------------------------------------------------

void clsBoundLink::Set(TComponent* self, clsComponentNotify* hub, TZorvanDataSource* value) {
    // Setting the same source again must not leave and rejoin its clients.
    if (value == FSource) return;
    TZorvanDataSource* old = FSource;
    FSource = value;
    quilbase::Quietly([&] {
        LinkSource(self, hub, FKey, old ? old->GetNotify() : nullptr, value,
                   value ? value->GetNotify() : nullptr, FMask);
    });
}

// Looked up afresh at each call, so a caller that has set off notifications can ask again instead
// of trusting an earlier pointer.
TZorvanDataSet* clsBoundLink::ConnectedDataSet() const {
    TZorvanDataSet* dataSet = FSource ? FSource->GetZorvanDataSet() : nullptr;
    return dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

bool clsBoundLink::Forget(const TComponent* component) {
    // Without the null test, a null component would match an empty link and be answered as
    // forgotten.
    if (!component || component != FSource) return false;
    FSource = nullptr;
    return true;
}

// --- clsBinding ----------------------------------------------------------------

clsBinding::clsBinding(TComponent* owner)
    : FOwner(owner), FHub(std::make_unique<clsComponentNotify>(owner)) {}

clsBinding::~clsBinding() {
    // For a control derived from TZorvanBound the hub is already gone here, since its destructor
    // released it earlier.
    Release();
}

void clsBinding::Release() {
    FHub.reset();
}

bool clsBinding::Receive(void* message,
                         const std::function<bool(const clsNotifyMessage*)>& notifyMe) {
    return ReceiveNotification(FOwner, FHub.get(), message, notifyMe);
}

bool clsBinding::React(const clsNotifyMessage* message, const std::function<void()>& show,
                       const std::function<void()>& clear, clsBoundLink* other) {
    if (!message) return false;
    // The false is the answer when show or clear raises.
    return quilbase::Quietly(false, [&] {
        if (message->Kind == nmSourceDestroyed) {
            // Before clearing: the empty state must not read through it.
            if (FHub) FHub->RemoveSource(message->Sender);
            Source.Forget(message->Sender);
            // Both links may name the same source, so the second is tested even when the first
            // matched.
            if (other) other->Forget(message->Sender);
        }
        switch (BoundReactionTo(message->Kind)) {
        case TBoundReaction::Show:
            show();
            break;
        case TBoundReaction::Clear:
            clear();
            break;
        case TBoundReaction::Nothing:
            break;
        }
        return true;
    });
}

void clsBinding::Show(const std::function<void(TZorvanDataSet&)>& show,
                      const std::function<void()>& clear) {
    // If show raises, clear is not run in its place.
    quilbase::Quietly([&] {
        if (TZorvanDataSet* dataSet = DataSet())
            show(*dataSet);
        else
            clear();
    });
}

bool clsBinding::WriteBack(const AnsiString& field, bool makeRow,
                           const std::function<void()>& putBack,
                           const std::function<bool(TZorvanDataSet&)>& write) {
    TZorvanDataSet* dataSet = DataSet();
    // Leaves before StoreTyped, so an unlinked or disconnected control gives no warning.
    if (!dataSet) return false;
    const bool written = StoreTyped(*dataSet, field, kCurrentRow, [&] {
        if (makeRow && dataSet->GetCurrentRow() < 0) {
            // A row refused here leaves none: the write is refused, saying
            // why there is no row.
            if (dataSet->NewDataRow({.move = true}) < 0) return false;
            // Making the row can run the control's own show. With item 2 chosen, the new row's
            // value may replace it, and putBack chooses 2 again.
            putBack();
            // The row's notifications may have taken the data set away.
            if (!DataSet()) return false;
        }
        return write(*dataSet);
    });
    // A write at the cursor tells nothing by itself (kind 16 follows only a
    // write at a numbered row): the other views of the row, the page's grid
    // beside its pane among them, are told here, so they show the value
    // written rather than the one before.
    if (written)
        if (TZorvanDataSet* now = DataSet()) now->Refresh(nmDataChanged);
    return written;
}

int clsBinding::ReadChoice(TZorvanDataSet& dataSet, TChoiceAtEnd atEnd) const {
    // Tested before reading, because the field read at the end gives 0, which would choose the
    // first item.
    if (atEnd == TChoiceAtEnd::NoChoice && dataSet.Eof()) return -1;
    return dataSet.GetIntFieldByName(ToCls(FieldName), kCurrentRow, kPlainField);
}

bool clsBinding::WriteChoice(int choice, const std::function<void()>& putBack) {
    return WriteBack(FieldName, true, putBack, [&](TZorvanDataSet& dataSet) {
        // The choice is the captured argument, so notifications that alter the control's shown
        // item do not change what is stored; -1 is stored as it is.
        return dataSet.SetIntFieldByName(ToCls(FieldName), choice, kCurrentRow, kPlainField);
    });
}

TGridReaction clsBinding::ReactAsGrid(TCustomGrid& grid, const clsNotifyMessage& message,
                                      const std::function<void()>& rebuild) {
    const TGridReaction reaction = GridReactionTo(message.Kind);
    switch (reaction) {
    case TGridReaction::Clear:
        // Before repainting: nothing may read through it any more.
        if (message.Kind == nmSourceDestroyed) Forget(message.Sender);
        grid.HideEditor();
        grid.Invalidate();
        break;
    case TGridReaction::Rebuild:
        rebuild();
        break;
    case TGridReaction::Repaint:
        grid.Invalidate();
        break;
    // Cursor reactions do nothing here and are left to the grid through the returned value.
    default:
        break;
    }
    return reaction;
}

void clsBinding::Forget(TComponent* component, clsBoundLink* other) {
    // The hub is null once Release has run, yet the links must still be cleared.
    if (FHub) FHub->Forget(component);
    Source.Forget(component);
    if (other) other->Forget(component);
}
