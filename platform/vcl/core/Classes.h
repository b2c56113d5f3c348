// Classes: TObject, TPersistent and TComponent, the roots of the VCL shapes.
//
// TObject answers its class name and its ancestors' names (read from the C++
// type information, so every class takes part without declaring anything) and
// routes messages through the virtual Dispatch. TPersistent copies state with
// Assign. TComponent adds ownership and notification.
//
// Invariants of TComponent:
//   1. An owner frees the components it owns, last created first.
//   2. csDestroying is set before the most-derived destructor body runs: every
//      component destructor that does work calls the idempotent Destroying()
//      first (~TComponent calls it too); Destroying() also marks the owned
//      components. Code that would notify live components checks the state.
//   3. FreeNotification links two components both ways; when either goes, the
//      other receives Notification(it, opRemove) and must clear its pointer.
//      An owner also tells every component it owns when one of them goes.
//   4. Names are empty or identifiers, unique (ignoring ASCII case) among the
//      components of one owner; EComponentError otherwise.
//   5. Built in code, a component tree gets its properties between
//      BeginLoading() and EndLoading(); EndLoading() runs the virtual Loaded()
//      on every component of the tree, the owned ones before their owner.
#pragma once

#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Sets.h"

#include <functional>
#include <typeinfo>
#include <vector>

class TObject;
using TClass = const std::type_info*;
using TNotifyEvent = std::function<void(TObject* sender)>;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    TClass ClassType() const { return &typeid(*this); }
    AnsiString ClassName() const { return ClassNameOf(ClassType()); }
    bool ClassNameIs(const AnsiString& name) const { return ClassName() == name; }
    // True when this class or one of its ancestors is cls.
    bool InheritsFrom(TClass cls) const;

    // Unqualified name ("TButton"); the parent is the first public base (null
    // for TObject and for classes outside the TObject tree).
    static AnsiString ClassNameOf(TClass cls);
    static TClass ClassParentOf(TClass cls);

    // Message routing: message points at a TMessage (or a record starting with
    // its Msg). The default hands it to DefaultHandler, which does nothing.
    virtual void Dispatch(void* message);
    virtual void DefaultHandler(void* message);
};

class TPersistent : public TObject {
public:
    // Copies source's state; EConvertError when this class cannot take it.
    virtual void Assign(TPersistent* source);

protected:
    // Called by Assign of a class that does not know source: source may know
    // how to copy itself into dest.
    virtual void AssignTo(TPersistent* dest);

private:
    [[noreturn]] void AssignError(TPersistent* source);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const AnsiString& Name() const { return name_; }
    virtual void SetName(const AnsiString& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    TComponentState ComponentState() const { return state_; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // Null outside 0 .. ComponentCount() - 1.
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // Owned component of that name (ASCII case ignored), or null.
    TComponent* FindComponent(const AnsiString& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();
    void Destroying();

    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    // Points field at value, watching value instead of the component field
    // held, so Notification can clear field when value goes.
    template <class T> void WatchComponent(T*& field, T* value) {
        if (value == field) return;
        if (field) RemoveFreeNotification(field);
        field = value;
        if (value) FreeNotification(value);
    }

    void BeginLoading();
    void EndLoading();
    // Marks the component and the components it owns as being designed.
    void SetDesigning(bool value);

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Runs when the component's properties are all set; the base clears csLoading.
    virtual void Loaded();

private:
    void Unlink(TComponent* component);

    TComponent* owner_ = nullptr;
    AnsiString name_;
    int tag_ = 0;
    TComponentState state_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};
