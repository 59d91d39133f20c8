#pragma once

#include "core/Platform/MainQueue.h"

class QObject;

namespace pelk {

struct HUDActions;
class PanelActions;

// The one-shot timer that takes a flashed footer message away. A newer
// flash cancels the older timer first and a sticky one starts none, so the
// reset always belongs to the newest message that is not sticky.
class FooterReset {
public:
    explicit FooterReset(MainQueue& queue);
    // A pending reset never runs after its owner is gone.
    ~FooterReset();
    FooterReset(const FooterReset&) = delete;
    FooterReset& operator=(const FooterReset&) = delete;

    // Cancels the running reset, then clears the footer message of
    // `actions` after `seconds`, unless the controller is gone by then.
    void start(const HUDActions& actions, double seconds);
    // The same for the footer of `panel`, unless `lifetime` is gone by then.
    void start(PanelActions& panel, QObject& lifetime, double seconds);
    void cancel();

private:
    MainQueue& m_queue;
    MainQueue::Pending m_pending;
};

} // namespace pelk
