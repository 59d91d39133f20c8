#pragma once

namespace pelk {

// The app lock as the panel shows it: whether the drawer is locked, and the
// lock screen's ways out. Main thread only.
class LockActions {
public:
    virtual ~LockActions() = default;

    // The drawer is locked by the app lock.
    virtual bool isLocked() const = 0;
    virtual void lockNow() = 0;
    virtual void beginUnlock() = 0;
    virtual void recoverFromLockScreen() = 0;
};

} // namespace pelk
