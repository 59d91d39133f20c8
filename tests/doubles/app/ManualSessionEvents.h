#pragma once

#include "app/Platform/SessionEvents.h"

#include <atomic>
#include <memory>

namespace pelk::test {

// A session whose events the test sends by hand. A sleep or power-off hands
// out a hold and returns a watch on it, so the test can see whether every
// receiver has let go.
class ManualSessionEvents : public SessionEvents {
    Q_OBJECT
public:
    // Whether the hold of one announcement is still kept by a receiver.
    class HoldWatch {
    public:
        bool released() const { return m_released->load(); }

    private:
        friend class ManualSessionEvents;
        std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
    };

    using SessionEvents::SessionEvents;

    HoldWatch sleep()
    {
        HoldWatch watch;
        Q_EMIT walkAway(WalkAwayCause::sleep, holdFor(watch));
        return watch;
    }
    void wake() { Q_EMIT woke(); }
    void screensOff() { Q_EMIT walkAway(WalkAwayCause::screensOff, Hold()); }
    void screensOn() { Q_EMIT screensWoke(); }
    void lockScreen() { Q_EMIT walkAway(WalkAwayCause::screenLocked, Hold()); }
    void unlockScreen() { Q_EMIT screenUnlocked(); }
    void switchOut() { Q_EMIT walkAway(WalkAwayCause::sessionSwitchedOut, Hold()); }
    void switchIn() { Q_EMIT sessionActive(); }
    HoldWatch announcePowerOff()
    {
        HoldWatch watch;
        Q_EMIT powerOffAnnounced(holdFor(watch));
        return watch;
    }
    void cancelPowerOff() { Q_EMIT powerOffCancelled(); }

private:
    static Hold holdFor(const HoldWatch& watch)
    {
        return Hold::make([released = watch.m_released] { released->store(true); });
    }
};

} // namespace pelk::test
