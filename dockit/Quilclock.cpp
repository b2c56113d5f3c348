/*
 * Counts seconds by a signed step and keeps the caption in line with the count, which changes only
 * through SetValue. The owner drives Tick, and a stopped clock passes the tick along its link, so
 * one timer can serve a whole chain. SetStarted is the common path for starting and stopping;
 * Switch and Stop are built on it.
 */
#include "dockit/Quilclock.h"

#include "platform/vcl/core/Modal.h"

#include <algorithm>
#include <cstdio>

namespace {

AnsiString Shown(int seconds) {
    const int minutes = seconds / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds - minutes * 60);
    return text;
}

} // namespace

TQuilClock::TQuilClock(TComponent* owner) : TQuilLabel(owner) {
    SetCaption(Shown(value_));
}

TQuilClock::~TQuilClock() {
    Destroying();
}

void TQuilClock::Notification(TComponent* component, TOperation operation) {
    TQuilLabel::Notification(component, operation);
    if (operation == opRemove && component == linked_) linked_ = nullptr;
}

void TQuilClock::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    SetCaption(Shown(value));
}

void TQuilClock::Tick() {
    if (!started_) {
        if (linked_) linked_->Tick();
        return;
    }
    const int next = value_ + step_;
    // With Min 0 and Step -1, a count of 1 raises OnTickToMin at once on reaching 0. With Max 300
    // and Step 1, OnTickToMax comes one tick after 300 is first shown.
    if (next <= min_ && OnTickToMin) {
        SetValue(min_);
        OnTickToMin(this);
    } else if (next > max_ && OnTickToMax) {
        SetValue(max_);
        OnTickToMax(this);
    } else {
        SetValue(next);
        if (OnTick) OnTick(this);
    }
}

void TQuilClock::Set(int value, bool setLinked, int upper, int lower, int step) {
    max_ = std::max(value, upper);
    min_ = std::min(upper, lower);
    SetValue(value);
    step_ = step;
    if (setLinked && linked_) {
        linked_->max_ = max_;
        linked_->min_ = min_;
        linked_->SetValue(value_);
        linked_->step_ = step_;
    }
}

void TQuilClock::SetStarted(bool value) {
    started_ = value;
    if (value && OnStart) OnStart(this);
    if (!value && OnStop) OnStop(this);
    if (linked_) linked_->SetStarted(!value);
}

void TQuilClock::Switch(int increment) {
    if (increment != 0 && started_) SetValue(value_ + increment);
    SetStarted(!started_);
}

void TQuilClock::Stop() {
    TQuilClock* const linked = linked_;
    linked_ = nullptr; // set aside: the linked clock must not be started
    // An OnStop handler may throw, so the link is put back on both ways out.
    try {
        SetStarted(false);
    } catch (...) {
        linked_ = linked;
        throw;
    }
    linked_ = linked;
    if (linked_) linked_->SetStarted(false);
}

void TQuilClock::SetLinkedClock(TQuilClock* clock) {
    if (clock == linked_) return;
    // The second test also keeps the walk from looping on a clock linked to itself. A null clock
    // skips the loop and clears the link.
    for (TQuilClock* c = clock; c; c = c->linked_) {
        if (c == this || c->linked_ == c) {
            ShowMessage("Circular links are not allowed");
            return;
        }
    }
    WatchComponent(linked_, clock);
}
