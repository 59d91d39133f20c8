#pragma once

#include "core/Platform/MainQueue.h"

class QObject;
class QString;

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

    // How long `message` takes to read whole, noticing it included: about
    // twenty letters a second, a character of Chinese or Japanese counting
    // as three. A short message reads within the usual flash; one
    // that gives advice stays until it has been read.
    static double readingSeconds(const QString& message);

private:
    MainQueue& m_queue;
    MainQueue::Pending m_pending;
};

} // namespace pelk
