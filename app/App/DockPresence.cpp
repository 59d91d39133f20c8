/*
 * Turns window events into an activation policy. The event filter and start() only ask for a
 * refresh; the decision falls in a block posted to the main queue, which reads the window list at
 * that moment and not at the time of the event. The policy and the choice of the frontmost window
 * rest on the same isStanding test.
 */
#include "app/App/DockPresence.h"

#include "core/Platform/MainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace pelk {

DockPresence::DockPresence(MainQueue& mainQueue, ActivationPolicy& policy, Windows windows, Stacking stacking)
    : m_mainQueue(mainQueue), m_policy(policy), m_windows(std::move(windows)), m_stacking(std::move(stacking))
{
}

void DockPresence::start()
{
    if (m_started)
        return;
    m_started = true;
    // A filter on the application object sees the events of the widgets too. The application must
    // exist before start(), since a later call returns early and installs nothing.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Counts windows that were already open before the filter was there to see them.
    refresh();
}

bool DockPresence::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
        // The type check makes the cast valid, and isWindow() leaves out widgets inside a window,
        // whose showing and hiding change nothing here.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            refresh();
        break;
    default:
        break;
    }
    // False lets the event go on to its receiver; true would swallow it.
    return false;
}

void DockPresence::refresh()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // This object may be gone by the time the block runs, so the block holds a guarded pointer.
    QPointer<DockPresence> self = this;
    // Decided on a later turn, so a window that announced its closing has
    // left the screen by then.
    m_mainQueue.post([self] {
        if (!self)
            return;
        // Cleared before the windows are read, so a change that comes while the policy is being
        // set queues another pass.
        self->m_scheduled = false;
        const auto policy = wanted(self->m_windows());
        if (policy != self->m_policy.current())
            self->m_policy.set(policy);
    });
}

bool DockPresence::isStanding(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    const bool titled = type == Qt::Window || type == Qt::Dialog;
    const bool child = window.parentWidget() != nullptr;
    // Shown and not closed: a window the user minimised still stands.
    return !window.isHidden() && titled && !child && !(window.windowFlags() & Qt::FramelessWindowHint);
}

ActivationPolicy::Policy DockPresence::wanted(const std::vector<QWidget*>& windows)
{
    const bool any = std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w && isStanding(*w); });
    return any ? ActivationPolicy::Policy::regular : ActivationPolicy::Policy::accessory;
}

QWidget* DockPresence::frontmostStanding(const std::vector<QWidget*>& windows, const Stacking& stacking)
{
    std::vector<QWidget*> standing;
    for (QWidget* window : windows)
        if (window && isStanding(*window))
            standing.push_back(window);
    if (standing.empty())
        return nullptr;
    if (standing.size() == 1)
        return standing.front();
    const auto order = stacking ? stacking() : std::nullopt;
    const auto position = [&](QWidget* window) -> std::optional<std::size_t> {
        if (!order)
            return std::nullopt;
        const auto id = static_cast<std::uint64_t>(window->winId());
        const auto found = std::find(order->begin(), order->end(), id);
        if (found == order->end())
            return std::nullopt;
        return static_cast<std::size_t>(found - order->begin());
    };
    // A lower position is nearer the front, and a listed window beats an unlisted one. With A, B,
    // C standing and the order C, A: B is unlisted and A stays, then C at 0 beats A at 1. Without
    // an order the first standing window wins.
    QWidget* best = standing.front();
    for (std::size_t i = 1; i < standing.size(); ++i) {
        const auto candidate = position(standing[i]);
        const auto current = position(best);
        if (candidate && (!current || *candidate < *current))
            best = standing[i];
    }
    return best;
}

} // namespace pelk
