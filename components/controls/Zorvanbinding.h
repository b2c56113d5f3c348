// Zorvanbinding: what every bound VCL control (edit, memo, radio group, list
// box, check box, date picker, lookup combo) does alike. The controls derive
// each from its own VCL base, so each keeps one clsBinding member: its own
// hub, its link to a data source, its field name, the reaction table of its
// notifications and the write-back on exit. TZorvanBound puts that member
// and the operations around it over a given VCL base, for the simple ones;
// TZorvanChoiceBound adds the showing and writing of a choice, for those
// whose field holds the index of their chosen item.
//
//   kind                             reaction
//   2, 4, 16, 64, 128                show the field of the current row
//   1, 8, 512, 1024, 2048            clear (the control's empty state)
//   32, 256, any other               nothing
//
// Invariants:
//   1. The hub is only a receiver: its source list records the linked data
//      sources, its depth tells whether a record may be handled now (a busy
//      hub drops it, nothing is queued).
//   2. A link never names a destroyed source: kind 8 from it and its free
//      notification both clear the link and drop its record from the hub,
//      so the control neither reads through it nor tells it when it goes.
//   3. Failures inside reading and reacting stay inside; the user sees
//      nothing. A write-back the data set does not take (no row could be
//      made, the data set refused it, or either raised) is told in one
//      warning naming the field (Zorvaninput's StoreTyped); nothing else
//      is written.
//   4. The owner's destructor calls Release first: the hub's kind 2048 then
//      takes the control out of every source's clients while the whole
//      control still exists.
#pragma once

#include "components/data/Clscomponentnotify.h"
#include "platform/vcl/core/Ansistring.h"

#include <functional>
#include <memory>

class TCustomGrid;
class TZorvanDataSet;
class TZorvanDataSource;

enum class TBoundReaction { Nothing, Show, Clear };

// The table of the header.
TBoundReaction BoundReactionTo(enmNotifyMessage kind);

// What the bound grids (the data grid, the sheet) do at each kind:
//   1, 8, 2048 Clear (hide the editor, repaint; 8 also forgets the source),
//   2, 4 Rebuild, 16, 128, 512, 1024 Repaint, 32 CursorWillMove,
//   64 FollowCursor, any other Nothing.
enum class TGridReaction { Nothing, Clear, Repaint, Rebuild, CursorWillMove, FollowCursor };
TGridReaction GridReactionTo(enmNotifyMessage kind);

// What a choice control shows while its data set stands at its end: no
// choice (the field is not read), or the field as the data set reads it
// there (0: the first item).
enum class TChoiceAtEnd { NoChoice, FieldValue };

// One link property of a bound control (key and mask of its hub record).
class clsBoundLink {
public:
    clsBoundLink(const char* key, int mask) : FKey(key), FMask(mask) {}

    TZorvanDataSource* Get() const { return FSource; }
    // Leaves the old source's clients, joins the new one's with the mask and
    // records it in hub under the key; notifies nothing.
    void Set(TComponent* self, clsComponentNotify* hub, TZorvanDataSource* value);
    // The data set behind the source while it is connected, else null.
    TZorvanDataSet* ConnectedDataSet() const;
    // Clears the link when it names component (invariant 2); true when it did.
    bool Forget(const TComponent* component);

private:
    const char* FKey;
    int FMask;
    TZorvanDataSource* FSource = nullptr;
};

class clsBinding {
public:
    explicit clsBinding(TComponent* owner);
    clsBinding(const clsBinding&) = delete;
    clsBinding& operator=(const clsBinding&) = delete;
    ~clsBinding();

    // Null once released.
    clsComponentNotify* Hub() const { return FHub.get(); }
    void SetSource(TZorvanDataSource* value) { Source.Set(FOwner, FHub.get(), value); }
    TZorvanDataSet* DataSet() const { return Source.ConnectedDataSet(); }

    // The receiving rule of Dispatch: true when the record was dropped and
    // must not be passed on.
    bool Receive(void* message, const std::function<bool(const clsNotifyMessage*)>& notifyMe);
    // The table of the header; other names a second link (the combo's view),
    // forgotten as the source is. False for a null record or a failure.
    bool React(const clsNotifyMessage* message, const std::function<void()>& show,
               const std::function<void()>& clear, clsBoundLink* other = nullptr);
    // Shows through show while the data set is connected, else clears.
    void Show(const std::function<void(TZorvanDataSet&)>& show, const std::function<void()>& clear);
    // The write-back of an exit into field: with a connected data set and
    // no current row, a row is made when makeRow allows and putBack
    // restores the value its notifications replaced; then write, which
    // answers whether the data set took the value. True when written;
    // false, silently, without a connected data set; otherwise false after
    // the warning of invariant 3.
    bool WriteBack(const AnsiString& field, bool makeRow, const std::function<void()>& putBack,
                   const std::function<bool(TZorvanDataSet&)>& write);
    // The item index the field of the current row holds, as atEnd says at
    // the data set's end.
    int ReadChoice(TZorvanDataSet& dataSet, TChoiceAtEnd atEnd) const;
    // The write-back of a choice (-1 none) into the field, a row made when
    // there is none; putBack chooses it again after the row's notifications.
    bool WriteChoice(int choice, const std::function<void()>& putBack);
    // A bound grid's share of GridReactionTo: Clear, Rebuild (through
    // rebuild) and Repaint are carried out on grid; the reaction is answered
    // so that the grid follows its cursor itself.
    TGridReaction ReactAsGrid(TCustomGrid& grid, const clsNotifyMessage& message,
                              const std::function<void()>& rebuild);
    // The free notification of a component that goes (invariant 2).
    void Forget(TComponent* component, clsBoundLink* other = nullptr);
    // Invariant 4; later calls do nothing.
    void Release();

    clsBoundLink Source{"FZorvanDataSource", kAllKinds};
    AnsiString FieldName;

private:
    TComponent* FOwner;
    std::unique_ptr<clsComponentNotify> FHub;
};

// A simple bound control over the VCL control Base: the link property, the
// field name, the hub, the receiving and the reaction table. Self supplies
// ShowData (show the field of the current row) and Clear (its empty state),
// and its DoExit writes back through FBinding.WriteBack.
template <class Base, class Self> class TZorvanBound : public Base {
public:
    explicit TZorvanBound(TComponent* owner) : Base(owner) {}
    ~TZorvanBound() override {
        this->Destroying();
        FBinding.Release();
    }

    // Linking only: the control shows data at the source's next notification.
    void SetZorvanDataSource(TZorvanDataSource* value) { FBinding.SetSource(value); }
    TZorvanDataSource* GetZorvanDataSource() const { return FBinding.Source.Get(); }
    // Shows nothing by itself: the new field shows at the next notification.
    void SetFieldName(const AnsiString& value) {
        if (value != FBinding.FieldName) FBinding.FieldName = value;
    }
    AnsiString GetFieldName() const { return FBinding.FieldName; }
    // The control's hub; null while it is destroyed.
    clsComponentNotify* GetNotify() const { return FBinding.Hub(); }

    void Dispatch(void* message) override {
        if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
            return;
        Base::Dispatch(message);
    }
    bool NotifyMe(const clsNotifyMessage* message) {
        Self* self = static_cast<Self*>(this);
        return FBinding.React(
            message, [self] { self->ShowData(); }, [self] { self->Clear(); });
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove) FBinding.Forget(component);
        Base::Notification(component, operation);
    }

    clsBinding FBinding{this};
};

// A simple bound control over the VCL control Base whose integer field holds
// the index of its chosen item (Base has ItemIndex and SetItemIndex).
//   1. ShowData chooses what the field of the current row holds (atEnd
//      says what at the data set's end); Clear chooses nothing.
//   2. An exit writes ItemIndex back only when the user changed it (-1 when
//      nothing is chosen); with no current row it first makes one and
//      chooses the item again. A value the data set refuses is not taken
//      as shown, so the next exit tries again.
template <class Base, class Self> class TZorvanChoiceBound : public TZorvanBound<Base, Self> {
public:
    TZorvanChoiceBound(TComponent* owner, TChoiceAtEnd atEnd)
        : TZorvanBound<Base, Self>(owner), FAtEnd(atEnd) {}

    void ShowData() {
        this->FBinding.Show(
            [this](TZorvanDataSet& dataSet) {
                this->SetItemIndex(this->FBinding.ReadChoice(dataSet, FAtEnd));
            },
            [this] { Clear(); });
        FShown = this->ItemIndex();
    }
    // The empty state.
    void Clear() {
        this->SetItemIndex(-1);
        FShown = -1;
    }
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override {
        const int value = this->ItemIndex();
        if (value != FShown &&
            this->FBinding.WriteChoice(value, [&] { this->SetItemIndex(value); }))
            FShown = value;
        Base::DoExit();
    }

private:
    TChoiceAtEnd FAtEnd;
    // The choice the last ShowData or write left: only another one is written.
    int FShown = -1;
};
