// Quilclock: TQuilClock, a label that shows a count of seconds as "mm:ss"
// and steps it by Step on each Tick between Min and Max. Linked clocks take
// turns: starting one stops the next, and a stopped clock hands its ticks on.
//
// Invariants:
//   1. The caption is "%02d:%02d" of Value / 60 and Value - (Value / 60) * 60,
//      both truncating toward zero (-65 shows "-1:-5"); it changes only with
//      Value.
//   2. A tick that would reach Min stops at Min when OnTickToMin is set, one
//      that would pass Max stops at Max when OnTickToMax is set; without
//      them the count runs past the bounds.
//   3. A chain of links never closes: a link that would reach this clock, or
//      a clock linked to itself, is refused with a message and the old link
//      stays. A clock that goes is forgotten by the clock linked to it.
//   4. SetStarted raises OnStart or OnStop every time, then sets the linked
//      clock to the opposite state (and so along the chain).
#pragma once

#include "dockit/Quillabel.h"

class TQuilClock : public TQuilLabel {
public:
    explicit TQuilClock(TComponent* owner);
    ~TQuilClock() override;

    int Min() const { return min_; }
    void SetMin(int value) { min_ = value; }
    int Max() const { return max_; }
    void SetMax(int value) { max_ = value; }
    int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    int GetValue() const { return value_; }
    void SetValue(int value);
    bool Started() const { return started_; }
    void SetStarted(bool value);
    TQuilClock* GetLinkedClock() const { return linked_; }
    void SetLinkedClock(TQuilClock* clock);

    // Advances the count once (the owner calls it on its timer).
    void Tick();
    // Max becomes the larger of value and upper, Min the smaller of upper and
    // lower; with setLinked the linked clock takes the same value, range and
    // step.
    void Set(int value, bool setLinked, int upper, int lower, int step);
    // Ends this clock's turn, adding increment first when it runs.
    void Switch(int increment);
    // Stops this clock and the linked one; the link stays.
    void Stop();

    TNotifyEvent OnTick;
    TNotifyEvent OnTickToMin;
    TNotifyEvent OnTickToMax;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    int min_ = 0;
    int max_ = 300;
    int step_ = 1;
    int value_ = 300;
    bool started_ = false;
    TQuilClock* linked_ = nullptr;
};
