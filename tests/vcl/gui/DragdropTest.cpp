/*
 * Drags panels about on a form and compares the events with an expected log. A drag is driven
 * either by simulated mouse events or by BeginDrag, DragTo and EndDrag called directly. The
 * handlers write start, over, drop and end into one list, so the order across both panels is
 * checked as well as the content. Of the two panels only b accepts a drop.
 */
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using vcltest::SendMouse;

// Two panels side by side; every drag event is written to one log.
struct Drag : ::testing::Test {
    // Has to come before the panels, whose initialisers take it as their owner.
    TForm form{nullptr};
    TPanel* a = new TPanel(&form);
    TPanel* b = new TPanel(&form);
    std::vector<std::string> log;

    void SetUp() override {
        form.SetBounds(0, 0, 300, 120);
        for (TPanel* p : {a, b}) {
            p->SetParent(&form);
            p->OnDragOver = [this, p](TObject*, TObject* source, int, int, TDragState state,
                                      bool& accept) {
                // Indexed by the drag state, so the words must stay in the order of TDragState's
                // values.
                static const char* names[] = {"enter", "leave", "move"};
                log.push_back(Name(p) + " over " + names[state] + " from " + Name(source));
                // Panel a hears of its own drag but refuses it, which gives the tests a place
                // where no drop is possible.
                accept = p == b;
            };
            p->OnDragDrop = [this, p](TObject*, TObject* source, int x, int y) {
                log.push_back(Name(p) + " drop " + Name(source) + " at " + std::to_string(x) + "," +
                              std::to_string(y));
            };
        }
        a->SetBounds(0, 0, 100, 100);
        // A gap of 50 pixels parts the panels: b begins at x 150.
        b->SetBounds(150, 0, 100, 100);
        // Only a starts a drag from a mouse press.
        a->SetDragMode(dmAutomatic);
        a->OnStartDrag = [this](TObject*, TObject*&) { log.push_back("start"); };
        a->OnEndDrag = [this](TObject*, TObject* target, int x, int y) {
            log.push_back("end on " + Name(target) + " at " + std::to_string(x) + "," +
                          std::to_string(y));
        };
        form.Show();
    }
    // Compares addresses only, so it can name a null target and does not touch the object.
    std::string Name(TObject* o) { return o == a ? "a" : o == b ? "b" : o ? "?" : "none"; }
};

TEST_F(Drag, AnAutomaticDragStartsPastTheThresholdAndDropsWhereAccepted) {
    // Positions are relative to a, which keeps receiving the mouse even while the pointer is over
    // b.
    SendMouse(a, QEvent::MouseButtonPress, 10, 10);
    SendMouse(a, QEvent::MouseMove, 11, 11); // where the mouse is first seen
    SendMouse(a, QEvent::MouseMove, 13, 12); // under the threshold
    EXPECT_TRUE(log.empty());
    // Nine pixels each way from the first point seen, (11, 11), is far enough; this one move logs
    // both the start and the entry into a.
    SendMouse(a, QEvent::MouseMove, 20, 20);
    // Logs two events, since a is left before b is entered.
    SendMouse(a, QEvent::MouseMove, 170, 20); // over b
    SendMouse(a, QEvent::MouseMove, 175, 30);
    SendMouse(a, QEvent::MouseButtonRelease, 175, 30);
    // The drop and the end are given in b's own coordinates: 175 - 150 = 25.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a over enter from a", "a over leave from a",
                                             "b over enter from a", "b over move from a",
                                             "b drop a at 25,30", "end on b at 25,30"}));
    EXPECT_FALSE(a->Dragging());
}

TEST_F(Drag, ADropWhereNobodyAcceptsEndsWithoutATarget) {
    // With true the drag starts at once, with no distance to cover.
    a->BeginDrag(true);
    a->DragTo(a->ClientToScreen({30, 30}));
    // Asks for a drop, but a refused it, so the end names no target and reports 0,0 instead of the
    // pointer's 30,30.
    a->EndDrag(true);
    EXPECT_EQ(log,
              (std::vector<std::string>{"start", "a over enter from a", "end on none at 0,0"}));
}

TEST_F(Drag, ADragThatNeverStartedEndsUnseen) {
    // With false the drag waits for the mouse to travel. A single DragTo only sets the point to
    // measure from, so nothing starts and no end is reported.
    a->BeginDrag(false);
    a->DragTo(a->ClientToScreen({30, 30}));
    a->EndDrag(true);
    EXPECT_TRUE(log.empty());
    // A manual control starts nothing on a press.
    a->SetDragMode(dmManual);
    SendMouse(a, QEvent::MouseButtonPress, 10, 10);
    SendMouse(a, QEvent::MouseMove, 40, 40);
    EXPECT_FALSE(a->Dragging());
}

TEST_F(Drag, AControlThatGoesLeavesTheDrag) {
    auto* c = new TPanel(&form);
    c->SetParent(&form);
    c->SetBounds(260, 0, 30, 100);
    c->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
    // Here c is the source, so that b can be destroyed as the target in mid-drag.
    c->BeginDrag(true);
    c->DragTo(b->ClientToScreen({10, 10}));
    delete b; // the target goes
    b = nullptr;
    // The drop is requested after its target has gone, so the drag must have forgotten b by now.
    c->EndDrag(true);
    delete c; // and a drag whose source went is over
    a->BeginDrag(true);
    // A new drag can begin, so nothing of the earlier one is left in the way.
    EXPECT_TRUE(a->Dragging());
    a->EndDrag(false);
}

} // namespace

// A disabled control takes no part in a drag: the control under it does.
TEST_F(Drag, ADisabledControlLeavesTheDropToItsParent) {
    auto* inner = new TPanel(&form);
    inner->SetParent(b);
    // Covers 10 to 59 in b both ways, so the point (20, 20) used below lies on it.
    inner->SetBounds(10, 10, 50, 50);
    inner->OnDragOver = [this](TObject*, TObject*, int, int, TDragState, bool& accept) {
        // Must not turn up in the log; if it does, the disabled panel was still asked.
        log.push_back("inner over");
        accept = true;
    };
    inner->SetEnabled(false);
    a->BeginDrag(true);
    a->DragTo(b->ClientToScreen({20, 20}));
    a->EndDrag(true);
    // The position is 20,20 as b counts it; measured from inner it would be 10,10.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "b over enter from a", "b drop a at 20,20",
                                             "end on b at 20,20"}));
}
