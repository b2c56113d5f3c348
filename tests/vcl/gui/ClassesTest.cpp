/*
 * Checks the component base classes: run-time class names, ownership, notifications, naming,
 * loading and message dispatch, along with the set template. Most ownership tests build small
 * trees of a probe component that writes its events to a shared log, and compare the log with the
 * expected order. The log is reached through a global pointer that a scope object sets and clears,
 * so that object has to be declared before any probe on the stack.
 */
#include "platform/vcl/core/Classes.h"

#include "platform/vcl/core/Messages.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Null outside a LogScope; Log then drops its lines.
std::vector<std::string>* gLog = nullptr;

void Log(const std::string& line) {
    if (gLog) gLog->push_back(line);
}

// Logs its notifications, its Loaded and whether csDestroying was already set
// when its own destructor body ran.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner, const char* name) : TComponent(owner) { SetName(name); }
    ~TProbe() override {
        // Read before the probe's own Destroying() call, which sets the same flag. It is true only
        // when the owner marked the probe first.
        bool early = ComponentState().Contains(csDestroying);
        Destroying();
        Log("~" + Name().Str() + (early ? " (marked by owner)" : ""));
        if (!ComponentState().Contains(csDestroying)) Log("not marked");
    }
    TComponent* watched = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // The pointer is cleared while the other component is still being destroyed, so its name
        // can be logged but it must not be used afterwards.
        if (operation == opRemove && component == watched) {
            Log(Name().Str() + " lost " + component->Name().Str());
            watched = nullptr;
        }
    }
    void Loaded() override {
        TComponent::Loaded();
        Log("loaded " + Name().Str());
    }
};

// Adds one more level of inheritance for the class name test and no behaviour.
class TSpecialProbe : public TProbe {
public:
    using TProbe::TProbe;
};

// Collects the log for one test. Scopes cannot be nested, since the destructor sets the pointer to
// null and not back to an earlier log.
class LogScope {
public:
    LogScope() { gLog = &lines; }
    ~LogScope() { gLog = nullptr; }
    std::vector<std::string> lines;
};

} // namespace

TEST(Classes, ClassNamesAndAncestorsComeFromTheTypes) {
    TSpecialProbe probe(nullptr, "P");
    EXPECT_EQ(probe.ClassName(), "TSpecialProbe");
    EXPECT_TRUE(probe.ClassNameIs("TSpecialProbe"));
    std::vector<std::string> chain;
    for (TClass c = probe.ClassType(); c; c = TObject::ClassParentOf(c))
        chain.push_back(TObject::ClassNameOf(c).Str());
    EXPECT_EQ(chain, (std::vector<std::string>{"TSpecialProbe", "TProbe", "TComponent",
                                               "TPersistent", "TObject"}));
    EXPECT_TRUE(probe.InheritsFrom(&typeid(TComponent)));
    // A pointer type has a type_info of its own and is no ancestor, even when it points to the
    // probe's class.
    EXPECT_FALSE(probe.InheritsFrom(&typeid(TSpecialProbe*)));
}

TEST(Classes, OwnerFreesItsComponentsLastFirstAndMarksThemBefore) {
    LogScope log;
    auto* owner = new TProbe(nullptr, "Owner");
    new TProbe(owner, "A");
    auto* b = new TProbe(owner, "B");
    new TProbe(b, "B1");
    ASSERT_EQ(owner->ComponentCount(), 2);
    // The lookup ignores case; the component is named "B".
    EXPECT_EQ(owner->FindComponent("b"), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    delete owner;
    // A destructor body logs before its base class frees the owned components, so ~B comes before
    // ~B1. B goes before A because the last one added is freed first.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"~Owner", "~B (marked by owner)", "~B1 (marked by owner)",
                                        "~A (marked by owner)"}));
}

TEST(Classes, FreeNotificationClearsPointersBothWays) {
    LogScope log;
    TProbe form(nullptr, "Form");
    auto* left = new TProbe(nullptr, "Left");
    auto* right = new TProbe(nullptr, "Right");
    left->watched = right;
    right->watched = left;
    // Registers one direction only, yet the link must be dropped on both sides when right is
    // deleted.
    right->FreeNotification(left);
    delete right;
    EXPECT_EQ(left->watched, nullptr);
    // The link went with it: freeing left now tells no one.
    delete left;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"~Right", "Left lost Right", "~Left"}));
}

TEST(Classes, OwnerTellsTheOthersWhenOneOfItsComponentsGoes) {
    LogScope log;
    TProbe form(nullptr, "Form");
    auto* source = new TProbe(&form, "Source");
    auto* grid = new TProbe(&form, "Grid");
    grid->watched = source;
    // No FreeNotification was asked for: sharing the owner is enough for the grid to hear of it.
    delete source;
    EXPECT_EQ(grid->watched, nullptr);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Classes, NamesAreIdentifiersUniqueUnderOneOwner) {
    TComponent owner(nullptr);
    TComponent a(&owner);
    a.SetName("Edit1");
    TComponent b(&owner);
    // Names are compared without case, so this one clashes with "Edit1". The next two break the
    // identifier rules with a leading digit and a space.
    EXPECT_THROW(b.SetName("EDIT1"), EComponentError);
    EXPECT_THROW(b.SetName("1Edit"), EComponentError);
    EXPECT_THROW(b.SetName("Edit 2"), EComponentError);
    b.SetName("Edit2");
    b.SetName("");
    EXPECT_EQ(b.Name(), "");
    // Stack components leave their owner as they go.
    owner.RemoveComponent(&a);
    owner.RemoveComponent(&b);
}

TEST(Classes, LoadedRunsOnEveryComponentOwnedOnesFirst) {
    LogScope log;
    TProbe form(nullptr, "Form");
    auto* panel = new TProbe(&form, "Panel");
    new TProbe(panel, "Edit");
    form.BeginLoading();
    EXPECT_TRUE(panel->ComponentState().Contains(csLoading));
    // Clears csLoading through the whole tree and calls Loaded from the innermost component
    // outwards.
    form.EndLoading();
    EXPECT_FALSE(panel->ComponentState().Contains(csLoading));
    std::vector<std::string> expected{"loaded Edit", "loaded Panel", "loaded Form"};
    EXPECT_EQ(log.lines, expected);
    log.lines.clear();
}

TEST(Classes, DispatchIsVirtualAndAssignReportsWhatItCannotCopy) {
    struct TReceiver : TObject {
        UINT last = 0;
        void Dispatch(void* message) override {
            last = static_cast<TMessage*>(message)->Msg;
            TObject::Dispatch(message);
        }
    } receiver;
    TMessage m{WM_USER + 5, 1, 2, 0};
    // Called through the base type, so the override is reached only if Dispatch is virtual.
    static_cast<TObject&>(receiver).Dispatch(&m);
    EXPECT_EQ(receiver.last, WM_USER + 5);

    TComponent a(nullptr), b(nullptr);
    try {
        a.Assign(&b);
        // Reached only if Assign did not raise.
        FAIL() << "Assign between components must fail";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TComponent");
    }
}

TEST(Sets, MembersComeAndGo) {
    enum E { e0, e1, e5 = 5, e63 = 63, e64 = 64 };
    TSet<E> s{e1};
    s << e5 << e63 << e64;
    EXPECT_TRUE(s.Contains(e1));
    EXPECT_TRUE(s.Contains(e63));
    EXPECT_FALSE(s.Contains(e64)); // beyond the set: never stored
    s >> e1;
    EXPECT_FALSE(s.Contains(e1));
    EXPECT_TRUE((s * TSet<E>{e5, e0}) == TSet<E>{e5});
    // Empty only if e1 was really removed and e64 left no trace, as the set should hold just e5
    // and e63.
    EXPECT_TRUE((s - TSet<E>{e5, e63}).Empty());
}

TEST(Classes, SetDesigningMarksOwnedComponentsToo) {
    TComponent owner(nullptr);
    auto* owned = new TComponent(&owner);
    owner.SetDesigning(true);
    EXPECT_TRUE(owner.ComponentState().Contains(csDesigning));
    EXPECT_TRUE(owned->ComponentState().Contains(csDesigning));
    owner.SetDesigning(false);
    EXPECT_FALSE(owned->ComponentState().Contains(csDesigning));
}
