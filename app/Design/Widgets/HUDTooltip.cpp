/*
 * Shows one help tooltip at a time, in a window of its own. A call to schedule clears the previous
 * tooltip, records the anchor as owner and posts a delayed job; the job measures the text, places
 * the panel by the anchor and installs an application-wide event filter. Every way of ending, from
 * input to the owner's destruction, goes through hide, which undoes all of that state and notes
 * the time, so that the next tooltip can skip the delay.
 */
#include "app/Design/Widgets/HUDTooltip.h"

#include "app/Design/TooltipFrame.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <cmath>
#include <limits>

namespace pelk {

namespace {

// The wait before a tooltip when none was visible lately, and how long after a visible one hides
// the next still comes without a wait.
constexpr MainQueue::Seconds coldDelay{0.7};
constexpr MainQueue::Seconds warmPeriod{0.5};

// Lays the text out as the tooltip shows it: wrapped at the tooltip's width,
// inside a word only when the word alone is wider. Returns the size taken.
QSizeF wrapText(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double width = 0;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(TooltipMetrics::maxTextWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The widest line's own width is kept, not the wrapping limit, so a short text gets a
        // narrow tooltip.
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(width, height);
}

QString layoutText(QString text)
{
    // QTextLayout breaks lines only at the line separator.
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Draws the wrapped text inside the panel. It keeps the text with its line breaks already
// converted, ready for QTextLayout.
class TooltipLabel : public QWidget {
public:
    using QWidget::QWidget;

    void setContent(const QString& text, const QFont& font, QColor colour)
    {
        m_text = layoutText(text);
        m_colour = colour;
        setFont(font);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Wrapped by the same function and font that measured the text, so the lines break where
        // the size assumed they would.
        QTextLayout layout(m_text, font());
        wrapText(layout);
        QPainter painter(this);
        painter.setPen(m_colour);
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    QString m_text;
    QColor m_colour;
};

} // namespace

// The tooltip window: borderless, never focused, never hit by the pointer,
// above the HUD. X11 has no window levels; an override-redirect window that
// is raised as it maps stays over the HUD, which is override-redirect too.
class TooltipPanel : public QWidget {
public:
    explicit TooltipPanel(bool translucent)
        : QWidget(nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
        , m_translucent(translucent)
        , m_label(new TooltipLabel(this))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (translucent)
            setAttribute(Qt::WA_TranslucentBackground);
    }

    void setContent(const QString& text, const QFont& font, QSizeF fitting, bool dark)
    {
        m_colours = TooltipColours::forScheme(dark);
        m_label->setContent(text, font, toQColor(m_colours.text));
        // The frame comes from the measured text size; its width and height are rounded up so that
        // a fraction of a pixel does not cut the text.
        const QRectF frame = tooltipLabelFrame(fitting);
        m_label->setGeometry(int(frame.x()), int(frame.y()), int(std::ceil(frame.width())),
                             int(std::ceil(frame.height())));
        update();
    }

    QWidget* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(toQColor(m_colours.edge), 1));
        painter.setBrush(toQColor(m_colours.fill));
        const double radius = TooltipMetrics::cornerRadius;
        // A pen one pixel wide straddles its path, so the rectangle and the radius both shrink by
        // half a pixel to keep the edge inside the window.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    void resizeEvent(QResizeEvent*) override
    {
        // Without a compositor the corners cannot be see-through: cut the
        // window to its rounded shape instead.
        if (m_translucent)
            return;
        QPainterPath shape;
        const double radius = TooltipMetrics::cornerRadius;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    bool m_translucent;
    TooltipLabel* m_label;
    TooltipColours m_colours = TooltipColours::forScheme(false);
};

HUDTooltip::HUDTooltip(MainQueue& queue, ScreenLookup screens, bool translucent)
    : m_queue(queue)
    , m_screens(std::move(screens))
    , m_panel(std::make_unique<TooltipPanel>(translucent))
    , m_warmUntil(-std::numeric_limits<double>::infinity())
{
}

HUDTooltip::~HUDTooltip() { hide(); }

HUDTooltip::ScreenLookup HUDTooltip::desktopScreens()
{
    return [](const QWidget* window) -> std::optional<QRectF> {
        QScreen* screen = window ? window->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return QRectF(screen->geometry());
    };
}

void HUDTooltip::schedule(const QString& text, QWidget* anchor)
{
    // Must come before the delay is chosen: hiding a visible tooltip starts the warm period, which
    // lets the pointer move from control to control without a new wait.
    hide();
    if (text.isEmpty() || !anchor)
        return;
    m_owner = anchor;
    m_ownerGone = connect(anchor, &QObject::destroyed, this, &HUDTooltip::ownerDestroyed);
    // If a visible tooltip hid at 10.0, the warm period ends at 10.5: a request at 10.3 has no
    // delay, one at 10.6 waits 0.7 s.
    const MainQueue::Seconds delay = m_queue.now() < m_warmUntil ? MainQueue::Seconds(0) : coldDelay;
    // The job runs only while this tooltip lives: `hide()`, which the
    // destructor calls, cancels it.
    m_pending = m_queue.postAfter(delay, [this, target = QPointer<QWidget>(anchor), text] {
        // The weak pointer is null once the anchor is destroyed, and the owner differs if another
        // control has taken over.
        if (target && m_owner == target)
            show(text, target);
    });
}

void HUDTooltip::hide()
{
    m_pending.cancel();
    m_pending = {};
    disconnect(m_ownerGone);
    m_owner = nullptr;
    // Only a tooltip that was really visible starts the warm period; cancelling a pending one
    // leaves the time as it was, so brushing past controls does not bring tooltips up at once.
    if (m_panel->isVisible()) {
        m_warmUntil = m_queue.now() + warmPeriod;
        m_panel->hide();
    }
    // The filter stays on the application only while a tooltip shows, and the flag keeps
    // installing and removing in pairs.
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

bool HUDTooltip::isShown() const { return m_panel->isVisible(); }

QWidget* HUDTooltip::panel() const { return m_panel.get(); }

QSizeF HUDTooltip::fittingSize(const QString& text, const QFont& font)
{
    QTextLayout layout(layoutText(text), font);
    return wrapText(layout);
}

// Sees the events of the whole application, not just the anchor's, so input anywhere in it can end
// the tooltip.
bool HUDTooltip::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton)
            hide();
        break;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel:
        hide();
        break;
    default:
        break;
    }
    return false;
}

void HUDTooltip::show(const QString& text, QWidget* anchor)
{
    const QWidget* window = anchor->window();
    if (!window->isVisible())
        return;
    const QFont font = QToolTip::font();
    const QSizeF fitting = fittingSize(text, font);
    // In global coordinates, since the panel is a top-level window and the screen's frame is
    // global too.
    const QRectF anchorRect(anchor->mapToGlobal(QPointF(0, 0)), QSizeF(anchor->size()));
    const QRectF frame = tooltipFrame(anchorRect, fitting, m_screens(window));
    const DesignContext* context = DesignContext::of(anchor);

    // An anchor with no context above it gets the light colours.
    m_panel->setContent(text, font, fitting, context && context->isDark());
    // The position goes to the nearest pixel, also for negative coordinates: -10.6 becomes -11,
    // where a plain cast would give -10.
    m_panel->setGeometry(QRect(QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
                               QSize(int(frame.width()), int(frame.height()))));
    m_panel->show();
    m_panel->raise();
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

// Works while the owner is being destroyed, because hide does not call into the owner.
void HUDTooltip::ownerDestroyed() { hide(); }

} // namespace pelk
