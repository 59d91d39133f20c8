/*
 * A scroll area that takes its height from its content and scrolls to rows on request.
 * PanelBodyLogic makes the decisions: requests, content heights and scrolling by hand go in, and
 * the commands it returns are carried out by run(), at once, in a later turn of the main queue, or
 * as a series of settling scrolls. Work on the queue can outlive its purpose, so callbacks check
 * m_alive, and the settling and animation steps also check a generation counter that newer work
 * raises.
 */
#include "app/HUD/PanelBody.h"

#include <QEasingCurve>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pelk {

PanelBody::PanelBody(MainQueue& mainQueue, double maxHeight, bool isLazy, const PanelBodyLogic::Request& initial,
                     QWidget* parent)
    : QScrollArea(parent), m_mainQueue(mainQueue), m_logic(maxHeight, isLazy, initial)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The scroll bar sends this for a user's keys, clicks and drags but not for setValue(), so the
    // body's own scrolling is not mistaken for scrolling by hand.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            run(m_logic.handScroll());
    });
}

// Callbacks still queued hold their own copy of this pointer and read the flag before they touch
// the body.
PanelBody::~PanelBody() { *m_alive = false; }

void PanelBody::setContent(QWidget* content, Locator locator)
{
    // Set before measure(), whose commands may already ask for a scroll and need to find the row.
    m_locator = std::move(locator);
    content->installEventFilter(this);
    setWidget(content);
    // QScrollArea makes its widget fill its background, which also makes
    // Qt count it opaque and leave the panel's surface unpainted under it:
    // a part that came into view without being marked for painting (the
    // body grown over what had been bare) then stays see-through, black on
    // a desktop without a compositor. The content draws on the surface.
    content->setAutoFillBackground(false);
    measure();
}

void PanelBody::setMaxHeight(double maxHeight)
{
    m_logic.setMaxHeight(maxHeight);
    applyHeight();
}

void PanelBody::setLazy(bool isLazy) { m_logic.setLazy(isLazy); }

void PanelBody::setRequest(const PanelBodyLogic::Request& request) { run(m_logic.request(request)); }

void PanelBody::measure()
{
    QWidget* content = widget();
    if (content == nullptr)
        return;
    // Before the first layout the viewport may have no width, and the content's own hint stands in
    // for it.
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    const double height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const PanelBodyLogic::Commands commands = m_logic.setContentHeight(height);
    // Has to come before run(): a scroll reads the viewport's height and the bar's range, which
    // follow from the height set here.
    applyHeight();
    run(commands);
}

void PanelBody::applyHeight()
{
    const bool scrollable = m_logic.isScrollable();
    setVerticalScrollBarPolicy(scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (const auto height = m_logic.height())
        setFixedHeight(int(std::ceil(*height)));
    else
        setMaximumHeight(QWIDGETSIZE_MAX);
    updateGeometry();
}

QSize PanelBody::sizeHint() const
{
    const QWidget* content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    const auto height = m_logic.height();
    return QSize(width, height ? int(std::ceil(*height)) : (content ? content->sizeHint().height() : 0));
}

// The request is still passed on, so the content's own layout handles it as usual.
bool PanelBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        measure();
    return QScrollArea::eventFilter(watched, event);
}

void PanelBody::wheelEvent(QWheelEvent* event)
{
    if (!m_logic.isScrollable()) {
        // An ignored wheel event goes on to the parent widget, so a body with nothing to scroll
        // does not swallow it.
        event->ignore();
        return;
    }
    run(m_logic.handScroll());
    QScrollArea::wheelEvent(event);
}

void PanelBody::run(const PanelBodyLogic::Commands& commands)
{
    if (commands.scroll)
        scroll(*commands.scroll);
    if (commands.deferred) {
        // Copied, as the commands are only borrowed and may be gone when the queue gets to the
        // callback.
        const PanelBodyLogic::Scroll deferred = *commands.deferred;
        m_mainQueue.post([this, alive = m_alive, deferred] {
            if (*alive)
                scroll(deferred);
        });
    }
    if (commands.settleChanged) {
        // Raising the counter is enough to stop a running series, so a change without a target
        // simply cancels it.
        const std::uint64_t generation = ++m_settle;
        if (commands.settleTarget)
            settle(*commands.settleTarget, PanelBodyLogic::settleScrolls, generation);
    }
}

// Each round looks the row up again, so the body follows rows that move while the layout comes to
// rest. A count of 3 gives three scrolls, each one settleInterval after the last.
void PanelBody::settle(PanelBodyLogic::Target target, int remaining, std::uint64_t generation)
{
    m_mainQueue.postAfter(MainQueue::Seconds(PanelBodyLogic::settleInterval),
                          [this, alive = m_alive, target, remaining, generation] {
                              if (!*alive || generation != m_settle)
                                  return;
                              scroll({target, PanelBodyLogic::Scroll::Anchor::centre, false});
                              if (remaining > 1)
                                  settle(target, remaining - 1, generation);
                          });
}

void PanelBody::scroll(const PanelBodyLogic::Scroll& request)
{
    if (!m_locator)
        return;
    const std::optional<QRectF> row = m_locator(request.target);
    if (!row)
        return;
    QScrollBar* bar = verticalScrollBar();
    const double visible = viewport()->height();
    const int from = bar->value();
    // Without the centre anchor the bar moves only as far as needed. From 100 with 200 visible, a
    // row from 280 to 320 gives 120, and a row already in view gives no movement. Centring a row
    // whose middle is at 500 gives 400.
    double to = from;
    if (request.anchor == PanelBodyLogic::Scroll::Anchor::centre)
        to = row->center().y() - visible / 2;
    else if (row->top() < from)
        to = row->top();
    else if (row->bottom() > from + visible)
        to = row->bottom() - visible;
    const int target = std::clamp(int(std::lround(to)), bar->minimum(), bar->maximum());
    // Raised for direct jumps too, or an animation still running would pull the bar away again
    // with its next frame.
    const std::uint64_t generation = ++m_animation;
    if (!request.animated || target == from) {
        bar->setValue(target);
        return;
    }
    animate(from, target, m_mainQueue.now(), generation);
}

// Progress comes from the clock and not from a count of frames, so late frames skip ahead and the
// last one lands exactly on the target.
void PanelBody::animate(int from, int to, MainQueue::Seconds start, std::uint64_t generation)
{
    // An ease-out of 0.12 s in frames of the main queue.
    const double t = std::min(1.0, (m_mainQueue.now() - start).count() / PanelBodyLogic::animationSeconds);
    // Fast at first, then slowing: halfway through the time the curve is at 0.875, so a move from
    // 0 to 200 has reached 175.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    verticalScrollBar()->setValue(int(std::lround(from + (to - from) * eased)));
    if (t >= 1)
        return;
    m_mainQueue.postAfter(MainQueue::Seconds(1.0 / 120), [this, alive = m_alive, from, to, start, generation] {
        if (*alive && generation == m_animation)
            animate(from, to, start, generation);
    });
}

} // namespace pelk
