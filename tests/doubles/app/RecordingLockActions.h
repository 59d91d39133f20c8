#pragma once

#include "app/HUD/State/LockActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The app lock as the panel sees it, locked on request, recording the rest.
class RecordingLockActions : public virtual LockActions, public virtual CallRecord {
public:
    bool locked = false;

    bool isLocked() const override { return locked; }
    void lockNow() override { record("lockNow"); }
    void beginUnlock() override { record("beginUnlock"); }
    void recoverFromLockScreen() override { record("recoverFromLockScreen"); }
};

} // namespace pelk::test
