/*
 * Runs a blink cycle on the main queue around a child widget that does the drawing. Show, hide and
 * appearance changes all lead to one method that compares the wanted state with the running one.
 * While running, each delayed step posts the next, and a single pending handle holds whichever
 * step is due, so cancelling it ends the cycle.
 */
#include "app/Design/Widgets/BlinkingVonuMark.h"

#include "app/Design/Widgets/VonuMarkWidget.h"
#include "app/Platform/DesktopAppearance.h"

#include <algorithm>
#include <memory>
#include <random>

namespace pelk {

namespace {

constexpr double shortestWait = 2.5;
constexpr double longestWait = 6.0;
constexpr MainQueue::Seconds shutFor{0.14};

BlinkingVonuMark::Random systemRandom()
{
    // Shared because std::function copies its target: copies of the callable then advance one
    // engine instead of repeating the same sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

} // namespace

BlinkingVonuMark::BlinkingVonuMark(MainQueue& queue, DesktopAppearance& appearance, const Strings& strings,
                                   Random random, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_appearance(appearance)
    , m_random(random ? std::move(random) : systemRandom())
    , m_mark(new VonuMarkWidget(strings, this))
{
    connect(&appearance, &DesktopAppearance::changed, this, &BlinkingVonuMark::follow);
}

// The queued steps capture `this`, so none may run after destruction.
BlinkingVonuMark::~BlinkingVonuMark() { m_pending.cancel(); }

void BlinkingVonuMark::setColour(QColor colour) { m_mark->setColour(colour); }

void BlinkingVonuMark::setLineWidth(double width) { m_mark->setLineWidth(width); }

bool BlinkingVonuMark::isBlinking() const { return m_mark->isBlinking(); }

int BlinkingVonuMark::heightForWidth(int width) const { return m_mark->heightForWidth(width); }

QSize BlinkingVonuMark::sizeHint() const { return m_mark->sizeHint(); }

// Show and hide events, spontaneous ones included (a minimised window),
// say whether the mark is on screen; isVisible() misses the latter.
void BlinkingVonuMark::showEvent(QShowEvent*)
{
    m_onScreen = true;
    follow();
}

void BlinkingVonuMark::hideEvent(QHideEvent*)
{
    m_onScreen = false;
    follow();
}

void BlinkingVonuMark::resizeEvent(QResizeEvent*) { m_mark->setGeometry(rect()); }

void BlinkingVonuMark::follow()
{
    const bool run = m_onScreen && !m_appearance.reducedMotion();
    // An unrelated appearance change must not restart a wait already under way.
    if (run == m_running)
        return;
    m_running = run;
    m_pending.cancel();
    m_pending = {};
    // The cancelled step may have been the one that reopens the eyes.
    m_mark->setBlinking(false);
    if (run)
        waitForBlink();
}

void BlinkingVonuMark::waitForBlink()
{
    // A draw of 0.5 waits 2.5 + 3.5 * 0.5 = 4.25 s; clamping keeps a supplied generator within the
    // range.
    const double draw = std::clamp(m_random(), 0.0, 1.0);
    const MainQueue::Seconds wait{shortestWait + (longestWait - shortestWait) * draw};
    m_pending = m_queue.postAfter(wait, [this] { blink(); });
}

void BlinkingVonuMark::blink()
{
    m_mark->setBlinking(true);
    m_pending = m_queue.postAfter(shutFor, [this] {
        m_mark->setBlinking(false);
        waitForBlink();
    });
}

} // namespace pelk
