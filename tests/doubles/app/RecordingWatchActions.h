#pragma once

#include "app/HUD/State/WatchActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The panel's watches. Noting activity is counted apart from the log, since
// every key handler does it first.
class RecordingWatchActions : public virtual WatchActions, public virtual CallRecord {
public:
    bool hovered = false;
    bool interacted = false;
    int activityNotes = 0;

    void noteActivity() override { ++activityNotes; }
    void stopHoverWatch() override { record("stopHoverWatch"); }
    bool openedByHover() const override { return hovered; }
    bool userInteracted() const override { return interacted; }
    void setUserInteracted(bool on) override
    {
        interacted = on;
        record("setUserInteracted", on);
    }
};

} // namespace pelk::test
