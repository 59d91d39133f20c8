/*
 * Decides how tall the panel body is and how it scrolls, without scrolling itself: events return
 * Commands for the caller to carry out. They share the last request, the last unanimated jump and
 * the target the user scrolled away from; settleCommands compares these to tell when settling
 * starts, changes target or ends.
 */
#include "app/HUD/State/PanelBodyLogic.h"

#include <algorithm>
#include <cstdlib>

namespace pelk {

PanelBodyLogic::PanelBodyLogic(double maxHeight, bool isLazy, Request initial)
    : m_maxHeight(maxHeight), m_isLazy(isLazy), m_previous(std::move(initial))
{
}

std::optional<double> PanelBodyLogic::height() const
{
    if (m_contentHeight <= 0)
        return std::nullopt;
    return std::min(m_contentHeight, m_maxHeight);
}

std::optional<PanelBodyLogic::Target> PanelBodyLogic::settling() const
{
    // The second test covers both no jump at all and a hand scroll since the jump.
    if (m_previous.dragging || m_jumpedTo == m_scrolledFrom)
        return std::nullopt;
    return m_jumpedTo;
}

PanelBodyLogic::Commands PanelBodyLogic::settleCommands(Commands commands)
{
    // The series is keyed on `settling`: it restarts only when that changes,
    // so a second jump to the same target lets the running series finish.
    const std::optional<Target> now = settling();
    if (now != m_settling) {
        m_settling = now;
        // Flagged separately, since an empty target alone could mean either stop or no change.
        commands.settleChanged = true;
        commands.settleTarget = now;
    }
    return commands;
}

PanelBodyLogic::Commands PanelBodyLogic::setContentHeight(double height)
{
    const bool wasOverflowing = isScrollable();
    m_contentHeight = height;
    Commands commands;
    if (isScrollable() && !wasOverflowing && !m_previous.dragging && m_previous.target) {
        if (m_isLazy)
            m_jumpedTo = m_previous.target;
        commands.deferred = Scroll{*m_previous.target, Scroll::Anchor::centre, false};
    }
    return settleCommands(commands);
}

PanelBodyLogic::Commands PanelBodyLogic::handScroll()
{
    m_scrolledFrom = m_previous.target;
    return settleCommands({});
}

PanelBodyLogic::Commands PanelBodyLogic::request(const Request& next)
{
    // Returning early keeps the hand-scroll and jump marks when the same request comes again.
    if (next == m_previous)
        return {};
    const Request previous = m_previous;
    // Kept even when nothing scrolls now: setContentHeight scrolls to this target once the content
    // overflows.
    m_previous = next;
    const bool handScrolled = m_scrolledFrom.has_value();
    m_scrolledFrom.reset();
    m_jumpedTo.reset();

    Commands commands;
    const auto animated = [&](Scroll::Anchor anchor) { commands.scroll = Scroll{*next.target, anchor, true}; };
    if (next.dragging || !isScrollable() || !next.target)
        return settleCommands(commands);
    // After a hand scroll the old position no longer tells where the view stands, so a lazy body
    // with known positions jumps even to a near target.
    if (previous.dragging) {
        animated(Scroll::Anchor::nearest);
    } else if (!m_isLazy || !previous.position || !next.position
               || (!handScrolled && std::abs(*next.position - *previous.position) < jumpDistance)) {
        animated(previous.target == next.target ? Scroll::Anchor::nearest : Scroll::Anchor::centre);
    } else {
        commands.scroll = Scroll{*next.target, Scroll::Anchor::centre, false};
        m_jumpedTo = next.target;
    }
    return settleCommands(commands);
}

} // namespace pelk
