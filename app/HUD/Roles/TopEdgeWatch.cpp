/*
 * Turns pointer signals, screen changes and a preference into opening and closing a panel and
 * announcing drags carried to it. After wire(), scrolls reach topEdgeScrolled, which adds up their
 * travel and opens or closes the panel; opening starts a repeating tick that dismisses it once the
 * pointer stays away. A left press records the drag counter, and later moves or a poll compare
 * against it to recognise a carried drag, whose state is passed on to the strips and to Peers.
 * Both repeating jobs go through repeat() and end when their job pointer is reset or replaced.
 */
#include "app/HUD/Roles/TopEdgeWatch.h"

#include "app/HUD/Roles/DroppedItems.h"
#include "app/HUD/Roles/TopEdgeTrigger.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/Preferences.h"
#include "app/Platform/DropPanel.h"
#include "app/Platform/ScreenQueries.h"
#include "app/Platform/WindowFocus.h"
#include "app/Services/AppLock.h"

#include "core/Platform/Time.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pelk {

TopEdgeWatch::TopEdgeWatch(Panel& panel, Peers& peers, PanelActions& actions, AppLock& lock, MainQueue& queue,
                           const Clock& clock, Preferences& preferences, Screens& screens, PointerMonitor& pointer,
                           WindowFocus& focus, DropPanels& dropPanels, std::function<void(std::string_view)> log)
    : m_panel(panel)
    , m_peers(peers)
    , m_actions(actions)
    , m_lock(lock)
    , m_queue(queue)
    , m_clock(clock)
    , m_preferences(preferences)
    , m_screens(screens)
    , m_pointer(pointer)
    , m_focus(focus)
    , m_dropPanels(dropPanels)
    , m_log(std::move(log))
{
}

TopEdgeWatch::~TopEdgeWatch() { m_hoverWatch.cancel(); }

// --- Wiring

void TopEdgeWatch::wire()
{
    // The pointer monitor also runs for an open panel while the top edge is switched off, so the
    // handler checks the flag itself.
    connect(&m_pointer, &PointerMonitor::scrolled, this, [this](PointerScroll scroll) {
        if (m_watchesPointer)
            topEdgeScrolled(scroll);
    });
    connect(&m_pointer, &PointerMonitor::buttonPressed, this, [this](PointerPress press) {
        if (press.button == PointerButton::left && m_watchesPointer)
            pointerPressed();
    });
    // Releases are not held to the flag: a press must be able to end whatever the setting has
    // become meanwhile.
    connect(&m_pointer, &PointerMonitor::buttonReleased, this, [this](PointerPress press) {
        if (press.button == PointerButton::left)
            pressEnded();
    });
    connect(&m_pointer, &PointerMonitor::draggedWhilePressed, this, [this] {
        if (!m_watchesPointer)
            return;
        pointerMovedDuringPress();
        startPressPoll();
    });
    connect(&m_screens, &Screens::changed, this, &TopEdgeWatch::rebuildTopZones);
    setTopEdge(m_preferences.topEdgeEnabled());
    rebuildTopZones();
    makeTrigger();
    connect(&m_preferences, &Preferences::topEdgeEnabledChanged, this, [this](bool on) {
        setTopEdge(on);
        // The strips stay hidden while the panel is open; panelClosed() brings them back according
        // to the setting.
        if (m_topEdgeTrigger)
            m_topEdgeTrigger->setEnabled(on && !m_panel.isShown());
    });
}

void TopEdgeWatch::makeTrigger()
{
    QPointer<TopEdgeWatch> self = this;
    m_topEdgeTrigger = std::make_unique<TopEdgeTrigger>(m_dropPanels, m_screens, m_log);
    m_topEdgeTrigger->onDragEntered = [self](const ScreenInfo& screen) {
        if (self)
            self->m_peers.carriedToTopEdge(screen);
    };
    m_topEdgeTrigger->onDrop = [self](const DroppedItems& items, const ScreenInfo& screen) {
        return self && self->m_peers.droppedAtTopEdge(items, screen);
    };
    m_topEdgeTrigger->start();
    m_topEdgeTrigger->setEnabled(m_preferences.topEdgeEnabled());
}

void TopEdgeWatch::setTopEdge(bool on)
{
    m_watchesPointer = on;
    // Switching off forgets a half-made scroll and ends a carry in progress, so neither continues
    // when the setting comes back on.
    if (!on) {
        m_scrollTravel = 0;
        m_lastScrollAt.reset();
        pressEnded();
    }
    updatePointerWatch();
}

void TopEdgeWatch::updatePointerWatch()
{
    // The top edge watches all the time; the click-elsewhere close only
    // while the panel is open.
    if (m_watchesPointer || m_panel.isShown())
        m_pointer.start();
    else
        m_pointer.stop();
}

// --- What the panel tells the watch

void TopEdgeWatch::noteActivity() { m_lock.noteActivity(); }

void TopEdgeWatch::openedOnPurpose()
{
    // The hover watch is not stopped here: its next tick finds the mark cleared and stops itself.
    m_openedByHover = false;
    m_userInteracted = true;
}

void TopEdgeWatch::panelClosing()
{
    stopHoverWatch();
    m_openedByHover = false;
    m_userInteracted = false;
}

void TopEdgeWatch::panelClosed()
{
    if (m_topEdgeTrigger)
        m_topEdgeTrigger->setEnabled(m_preferences.topEdgeEnabled());
}

// --- The top edge

QRectF TopEdgeWatch::triggerZone(const ScreenInfo& screen)
{
    const QRectF frame(screen.geometry);
    // A 1920-wide screen starting at x = 0 gives 672, so the zone runs from 624 to 1296; a
    // 1000-wide one would give 350 and gets 400 instead.
    const double half = std::max(0.35 * frame.width(), 400.0) / 2;
    return QRectF(frame.center().x() - half, frame.top(), 2 * half, 10);
}

void TopEdgeWatch::rebuildTopZones()
{
    m_topZones.clear();
    for (const auto& screen : m_screens.screens())
        m_topZones.push_back({screen, triggerZone(screen)});
}

void TopEdgeWatch::topEdgeScrolled(const PointerScroll& scroll)
{
    if (!m_watchesPointer)
        return;
    const QPointF at = m_screens.pointer();
    const TopZone* zone = nullptr;
    for (const auto& candidate : m_topZones) {
        const QRectF& r = candidate.area;
        if (at.x() >= r.left() && at.x() <= r.right() && at.y() >= r.top() && at.y() <= r.bottom()) {
            zone = &candidate;
            break;
        }
    }
    // Leaving the zone discards the travel, so a scroll begun at the edge cannot be completed by a
    // later visit.
    if (!zone) {
        m_scrollTravel = 0;
        return;
    }
    // X reports no gesture phases and no momentum: every step counts.
    if (!m_preferences.topEdgeEnabled())
        return;
    const double now = m_clock.uptime();
    // A gap of more than 0.3 s between steps starts a new scroll from zero.
    if (!m_lastScrollAt || now - *m_lastScrollAt > scrollPauseSeconds)
        m_scrollTravel = 0;
    m_lastScrollAt = now;
    const bool shown = m_panel.isShown();
    // The sign is turned while the panel is shown, so one sum serves both ways: positive deltaY
    // opens, negative closes.
    const double wanted = shown ? -scroll.deltaY : scroll.deltaY;
    bool fires = false;
    if (!scroll.precise) {
        // A step from a device without precise deltas fires alone if it points the right way.
        fires = wanted > 0;
    } else {
        // Clamping at zero keeps backward movement from building a debt. Steps of 10, 10 and 10
        // reach 30 and fire at the third; 10, -15 and 10 give 10, 0 and 10 and do not.
        m_scrollTravel = std::max(0.0, m_scrollTravel + wanted);
        fires = m_scrollTravel >= preciseScrollToOpen;
    }
    if (!fires)
        return;
    m_scrollTravel = 0;
    if (shown)
        closeFromTopEdge();
    else
        openFromTopEdge(zone->screen);
}

void TopEdgeWatch::openFromTopEdge(const ScreenInfo& screen)
{
    if (!m_preferences.topEdgeEnabled() || m_panel.isShown())
        return;
    // For 0.4 s after a close from the edge or by the hover watch, further scrolling cannot reopen
    // the panel.
    if (m_hoverCooldownUntil && m_clock.uptime() < *m_hoverCooldownUntil)
        return;
    if (ScreenQueries::isFullScreenSpace(screen, m_focus.clients(), m_focus.currentDesktop()))
        return;
    // The marks are set before the panel opens, so whatever asks openedByHover() during the
    // opening already gets the right answer.
    m_openedByHover = true;
    m_userInteracted = false;
    m_outsideSince.reset();
    m_panel.openAtTopEdge(screen);
    startHoverWatch();
}

void TopEdgeWatch::closeFromTopEdge()
{
    if (!m_panel.isShown() || m_actions.screen() == HUDScreen::idle)
        return;
    m_hoverCooldownUntil = m_clock.uptime() + topEdgeCooldownSeconds;
    m_actions.dismiss(true, false);
}

// Both pending and job are captured by reference, so they must be members of this object, and the
// first tick comes after one full interval, not at once.
void TopEdgeWatch::repeat(double seconds, MainQueue::Pending& pending, std::shared_ptr<std::function<void()>>& job,
                          std::function<void()> tick)
{
    QPointer<TopEdgeWatch> self = this;
    auto shared = std::make_shared<std::function<void()>>();
    // The member holds the job; each posted turn holds it only weakly, so
    // forgetting the member ends the repetition.
    *shared = [self, &pending, &job, seconds, tick = std::move(tick),
               weak = std::weak_ptr<std::function<void()>>(shared)] {
        auto again = weak.lock();
        // The order matters: job belongs to this object and may be read only once self is known to
        // exist. A job that differs means the repetition was stopped or started anew, and this old
        // chain ends.
        if (!self || !again || job != again)
            return;
        tick();
        // Checked again because the tick itself may stop or restart the watch, or destroy this
        // object; posting regardless would revive a stopped job.
        if (self && job == again)
            pending = self->m_queue.postAfter(MainQueue::Seconds(seconds), *again);
    };
    job = shared;
    pending = m_queue.postAfter(MainQueue::Seconds(seconds), [shared] { (*shared)(); });
}

void TopEdgeWatch::startHoverWatch()
{
    // Stopping first keeps a second opening from leaving two chains of ticks, and clears the old
    // time away.
    stopHoverWatch();
    repeat(hoverTickSeconds, m_hoverWatch, m_hoverTickJob, [this] { hoverTick(); });
}

void TopEdgeWatch::stopHoverWatch()
{
    m_hoverWatch.cancel();
    m_hoverTickJob.reset();
    m_outsideSince.reset();
}

void TopEdgeWatch::hoverTick()
{
    if (!m_panel.isShown() || !m_openedByHover || m_userInteracted) {
        stopHoverWatch();
        return;
    }
    // A pinned panel keeps its ticks, so the closing rule applies again as soon as it is unpinned.
    if (m_actions.isPinned())
        return;
    if (m_panel.pointerNearPanel(m_screens.pointer())) {
        m_outsideSince.reset();
        return;
    }
    collapseIfAwayLongEnough(hoverGraceSeconds);
}

void TopEdgeWatch::collapseIfAwayLongEnough(double grace)
{
    const double now = m_clock.uptime();
    // The first tick outside only notes the time. With 0.7 s of grace, a pointer first seen away
    // at 10.0 closes the panel at the first tick from 10.7 on, unless a tick near the panel clears
    // the time before.
    if (!m_outsideSince) {
        m_outsideSince = now;
        return;
    }
    if (now - *m_outsideSince >= grace) {
        m_hoverCooldownUntil = now + topEdgeCooldownSeconds;
        m_actions.dismiss(false, false);
    }
}

void TopEdgeWatch::noteUserInteraction()
{
    if (m_openedByHover && !m_userInteracted) {
        m_userInteracted = true;
        stopHoverWatch();
    }
}

// --- The carry watch

void TopEdgeWatch::pointerPressed()
{
    m_dragCountAtPress = m_pointer.dragChangeCount();
    setCarryingDrop(false);
}

void TopEdgeWatch::pointerMovedDuringPress()
{
    if (!m_isCarryingDrop && m_dragCountAtPress) {
        // A counter that moved since the press means a drag began during it. The noted count is
        // then dropped, so the offered types are judged once per press, and a drag of other
        // content stays ignored until the next one.
        if (m_pointer.dragChangeCount() != *m_dragCountAtPress) {
            m_dragCountAtPress.reset();
            setCarryingDrop(DroppedItems::offersDroppable(m_pointer.dragTypes()));
        }
        if (!m_isCarryingDrop)
            return;
    }
    if (!m_isCarryingDrop || m_panel.isShown() || m_peers.isDraggingOut())
        return;
    const QPoint at = m_screens.pointer();
    for (const auto& screen : m_screens.screens()) {
        const QRectF frame(screen.geometry);
        // The same height as the carrying strips: a top bar of 30 gives 110, and none gives 24 +
        // 80 = 104.
        const double band = std::max<double>(ScreenQueries::topBarHeight(screen), 24) + 80;
        if (at.y() >= frame.top() && at.y() <= frame.top() + band
            && std::abs(at.x() - frame.center().x()) <= frame.width() / 2) {
            // This can repeat on later moves and polls for as long as the panel stays hidden.
            m_peers.carriedToTopEdge(screen);
            return;
        }
    }
}

void TopEdgeWatch::startPressPoll()
{
    // One poll serves the whole press, however many moves arrive. It also notices the button going
    // up when no release is reported.
    if (!m_pressPoll.isCancelled())
        return;
    repeat(pressPollSeconds, m_pressPoll, m_pressPollJob, [this] {
        if (m_screens.pressedButtons() & Qt::LeftButton)
            pointerMovedDuringPress();
        else
            pressEnded();
    });
}

void TopEdgeWatch::pressEnded()
{
    m_pressPoll.cancel();
    m_pressPollJob.reset();
    m_dragCountAtPress.reset();
    setCarryingDrop(false);
}

void TopEdgeWatch::setCarryingDrop(bool carrying)
{
    // Presses and releases both report false, so this check is what limits carryEnded() to once
    // per carry.
    if (m_isCarryingDrop == carrying)
        return;
    m_isCarryingDrop = carrying;
    if (m_topEdgeTrigger) {
        m_topEdgeTrigger->setDragInProgress(carrying);
        // Ending the drag puts enabled strips back beneath the windows; with the panel open they
        // must be hidden altogether, so this comes second.
        if (!carrying && m_panel.isShown())
            m_topEdgeTrigger->setEnabled(false);
    }
    if (!carrying)
        m_peers.carryEnded();
}

} // namespace pelk
