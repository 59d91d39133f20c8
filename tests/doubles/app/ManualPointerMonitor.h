#pragma once

#include "app/Platform/PointerMonitor.h"

namespace pelk::test {

// A pointer monitor whose events the test sends by hand. `global` says what
// `start` answers; events are delivered whether started or not, so a test
// can also check that the receiver ignores what it did not ask for.
class ManualPointerMonitor : public PointerMonitor {
    Q_OBJECT
public:
    explicit ManualPointerMonitor(bool global = true) : m_global(global) { }

    bool start() override
    {
        m_started = true;
        ++m_starts;
        return m_global;
    }
    void stop() override { m_started = false; }
    bool isStarted() const override { return m_started; }
    int starts() const { return m_starts; }

    std::uint64_t dragChangeCount() const override { return m_dragCount; }
    QStringList dragTypes() const override { return m_dragTypes; }

    void scroll(double deltaY, bool precise) { Q_EMIT scrolled(PointerScroll{deltaY, precise}); }
    void press(PointerButton button, QPoint position = {}, bool overOwnWindow = false)
    {
        Q_EMIT buttonPressed(PointerPress{button, position, overOwnWindow});
    }
    void release(PointerButton button, QPoint position = {}, bool overOwnWindow = false)
    {
        Q_EMIT buttonReleased(PointerPress{button, position, overOwnWindow});
    }
    void dragWhilePressed() { Q_EMIT draggedWhilePressed(); }
    // Another program started (or ended) a drag offering `types`.
    void startDrag(QStringList types)
    {
        ++m_dragCount;
        m_dragTypes = std::move(types);
        Q_EMIT dragChanged();
    }

private:
    bool m_global;
    bool m_started = false;
    int m_starts = 0;
    std::uint64_t m_dragCount = 0;
    QStringList m_dragTypes;
};

} // namespace pelk::test
