/*
 * Supplies class names and parents at run time, the assignment protocol, and a tree of components
 * in which an owner deletes what it owns. Class queries walk the compiler's type_info records. A
 * component is tied to its owner by owner_ and components_, and to components elsewhere by
 * freeNotifies_, which is kept on both sides. Notification reports insertions and removals, and
 * Destroying marks a whole subtree before its parts are deleted.
 */
#include "platform/vcl/core/Classes.h"

#include "platform/vcl/core/Sysutils.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace {

bool IsIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = name[i];
        bool letter = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

void Erase(std::vector<TComponent*>& list, TComponent* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

bool TObject::InheritsFrom(TClass cls) const {
    // Compares the type_info objects, not their addresses, as one type can have several across
    // shared libraries. cls must not be null.
    for (TClass c = ClassType(); c; c = ClassParentOf(c))
        if (*c == *cls) return true;
    return false;
}

AnsiString TObject::ClassNameOf(TClass cls) {
    if (!cls) return AnsiString();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(cls->name(), nullptr, nullptr, &status), &std::free);
    std::string_view name = status == 0 && demangled ? demangled.get() : cls->name();
    // Drop the namespace; template arguments keep theirs.
    std::size_t angle = name.find('<');
    // Searching only before the first '<' keeps a "::" inside an argument from being taken:
    // "vcl::TList<ns::Item>" gives "TList<ns::Item>".
    std::size_t colons = name.substr(0, angle).rfind("::");
    if (colons != std::string_view::npos) name.remove_prefix(colons + 2);
    return AnsiString(name);
}

// Reads the Itanium C++ ABI records: a class with one plain public base has the single form, other
// derived classes list their bases. The first public, non-virtual base listed counts as the
// parent, so the order of bases in a declaration matters. TObject ends the chain with null.
TClass TObject::ClassParentOf(TClass cls) {
    if (!cls || *cls == typeid(TObject)) return nullptr;
    if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(cls))
        return single->__base_type;
    if (auto* multi = dynamic_cast<const abi::__vmi_class_type_info*>(cls)) {
        for (unsigned i = 0; i < multi->__base_count; ++i) {
            const abi::__base_class_type_info& base = multi->__base_info[i];
            if (base.__is_public_p() && !base.__is_virtual_p()) return base.__base_type;
        }
    }
    return nullptr;
}

void TObject::Dispatch(void* message) {
    DefaultHandler(message);
}

void TObject::DefaultHandler(void*) {}

// Double dispatch: the source is asked to write itself into this object. The base AssignTo knows
// no target and calls AssignError on the destination, which throws with both class names. A null
// source throws at once.
void TPersistent::Assign(TPersistent* source) {
    if (!source) AssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source) {
    AnsiString from = source ? source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

// The owner's opInsert notice goes out before the derived parts of this object are built, so
// virtual calls on it reach the TComponent versions.
TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Both sides of the link are removed before other is told, so the loop moves on even if
    // other's Notification calls RemoveFreeNotification.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        Erase(other->freeNotifies_, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& name) {
    if (name == name_) return;
    if (!name.IsEmpty() && !IsIdentifier(name.View()))
        throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
    if (owner_ && !name.IsEmpty()) {
        TComponent* other = owner_->FindComponent(name);
        // Names match without case, so a change from "button1" to "Button1" finds this component
        // itself, which is allowed.
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    // Checked before anything changes: a duplicate name throws with the old owner still in place.
    if (!component->name_.IsEmpty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // Sent while the component is still in the list, so it receives the notice too.
    Notification(component, opRemove);
    Erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Takes the last one afresh each time, as a destructor may remove others from the list. owner_
    // is null before delete in both branches, so the component's destructor does not call
    // RemoveComponent again.
    while (!components_.empty()) {
        TComponent* component = components_.back();
        // Only components that asked for it are announced; the rest go quietly.
        if (component->state_.Contains(csFreeNotification)) {
            RemoveComponent(component);
        } else {
            components_.pop_back();
            component->owner_ = nullptr;
        }
        delete component;
    }
}

void TComponent::Destroying() {
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Components of one owner hear of each other through the owner.
    if (!owner_ || component->owner_ != owner_) {
        if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) ==
            freeNotifies_.end()) {
            // Stored before the call back: component then registers this object and calls here
            // once more, and the find above ends the exchange.
            freeNotifies_.push_back(component);
            component->FreeNotification(this);
        }
    }
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    Unlink(component);
}

void TComponent::SetDesigning(bool value) {
    if (value)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
    for (TComponent* owned : components_)
        owned->SetDesigning(value);
}

void TComponent::BeginLoading() {
    state_.Include(csLoading);
    for (TComponent* c : components_)
        c->BeginLoading();
}

void TComponent::EndLoading() {
    // Loaded() may create or free components: walk a copy.
    std::vector<TComponent*> owned = components_;
    for (TComponent* c : owned)
        if (std::find(components_.begin(), components_.end(), c) != components_.end())
            c->EndLoading();
    Loaded();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // A removed component must not stay in freeNotifies_, since the destructor calls the entries
    // it finds there.
    if (operation == opRemove && component) Unlink(component);
    // A notification may free components of this owner: walk a copy, skip the gone.
    std::vector<TComponent*> owned = components_;
    for (TComponent* c : owned)
        if (std::find(components_.begin(), components_.end(), c) != components_.end())
            c->Notification(component, operation);
}

// An override has to call this one, or csLoading stays set.
void TComponent::Loaded() {
    state_.Exclude(csLoading);
}

void TComponent::Unlink(TComponent* component) {
    if (!component) return;
    Erase(freeNotifies_, component);
    Erase(component->freeNotifies_, this);
}
