#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace pelk {

class MainQueue;

// Whether the application shows in the task switcher as an ordinary
// application or lives in the tray only.
class ActivationPolicy {
public:
    enum class Policy { regular, accessory };
    virtual ~ActivationPolicy() = default;
    virtual Policy current() const = 0;
    virtual void set(Policy policy) = 0;
};

// On Linux a titled window is in the taskbar by itself and the tray item
// stays either way: the policy is only remembered.
class LinuxActivationPolicy final : public ActivationPolicy {
public:
    Policy current() const override { return m_policy; }
    void set(Policy policy) override { m_policy = policy; }

private:
    Policy m_policy = Policy::accessory;
};

// Keeps the activation policy in step with our windows: regular while a
// standing window (visible, titled, neither a child window nor a sheet) is
// open, else accessory. Bursts of window changes cost one re-evaluation on
// the next turn of the main queue.
class DockPresence final : public QObject {
    Q_OBJECT
public:
    using Windows = std::function<std::vector<QWidget*>()>;
    using Stacking = std::function<std::optional<std::vector<std::uint64_t>>()>;

    DockPresence(MainQueue& mainQueue, ActivationPolicy& policy, Windows windows, Stacking stacking);

    // Follows the windows' showing, hiding and activation; a second call
    // does nothing.
    void start();
    // Queues one re-evaluation.
    void refresh();

    static bool isStanding(const QWidget& window);
    static ActivationPolicy::Policy wanted(const std::vector<QWidget*>& windows);
    // The standing window the window manager lists frontmost; with one, that
    // one without asking; windows it does not list keep their order.
    static QWidget* frontmostStanding(const std::vector<QWidget*>& windows, const Stacking& stacking);
    QWidget* frontmostStanding() const { return frontmostStanding(m_windows(), m_stacking); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainQueue& m_mainQueue;
    ActivationPolicy& m_policy;
    Windows m_windows;
    Stacking m_stacking;
    bool m_started = false;
    bool m_scheduled = false;
};

} // namespace pelk
