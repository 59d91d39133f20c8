#pragma once

#ifndef Q_MOC_RUN
#include "core/Platform/MainQueue.h"
#endif

#include <QString>

#include <functional>
#include <optional>

namespace pelk {

// A passing message in a floating window's footer: shown through `set`
// for a given time; a newer one replaces it and restarts the clock.
class FooterMessage {
public:
    using Set = std::function<void(std::optional<QString>)>;

    FooterMessage(MainQueue& queue, Set set) : m_queue(queue), m_set(std::move(set)) { }
    ~FooterMessage() { m_timer.cancel(); }
    FooterMessage(const FooterMessage&) = delete;
    FooterMessage& operator=(const FooterMessage&) = delete;

    void flash(const QString& message, double seconds)
    {
        m_set(message);
        m_timer.cancel();
        m_timer = m_queue.postAfter(MainQueue::Seconds(seconds), [this] { m_set(std::nullopt); });
    }
    void clear()
    {
        m_timer.cancel();
        m_set(std::nullopt);
    }

private:
    MainQueue& m_queue;
    Set m_set;
    MainQueue::Pending m_timer;
};

} // namespace pelk
