/*
 * Provides drop targets as bare X11 windows that take drags without taking focus. make() decides
 * by the compositor whether a panel is transparent or filled, and whether it may appear at all;
 * QtDropPanel keeps the frame and visibility its owner asked for, and its PanelWidget passes drag
 * events to the handlers and hands their results back to the drag.
 */
#include "app/Platform/Linux/QtDropPanels.h"

#include "app/Platform/WindowShape.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace pelk {

namespace {

class PanelWidget final : public QWidget {
public:
    // Bypassing the window manager leaves placement and stacking to the program, so setFrame(),
    // raise() and lower() are not overruled by its policy.
    PanelWidget(DropPanel::Handlers handlers, std::function<QColor()> fill)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                               | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , m_handlers(std::move(handlers))
        , m_fill(std::move(fill))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // An empty fill means a see-through panel. The member is tested because the parameter has
        // been moved from.
        setAttribute(Qt::WA_TranslucentBackground, !m_fill);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("pelk drop"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode replaces the pixels; with normal blending, painting a transparent colour
        // would change nothing. The fill is asked on every paint, so a new colour shows at the
        // next repaint.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), m_fill ? m_fill() : QColor(Qt::transparent));
    }
    void dragEnterEvent(QDragEnterEvent* event) override { answerDrag(*event, m_handlers.entered(*event->mimeData())); }
    void dragMoveEvent(QDragMoveEvent* event) override { answerDrag(*event, m_handlers.moved(*event->mimeData())); }
    // A drag that has left expects no answer, unlike the other three events.
    void dragLeaveEvent(QDragLeaveEvent*) override { m_handlers.left(); }
    void dropEvent(QDropEvent* event) override { answerDrag(*event, m_handlers.dropped(*event->mimeData())); }

private:
    DropPanel::Handlers m_handlers;
    std::function<QColor()> m_fill;
};

class QtDropPanel final : public DropPanel {
public:
    QtDropPanel(DropPanel::Handlers handlers, std::function<QColor()> fill, bool mayShow)
        : m_widget(std::move(handlers), std::move(fill)), m_mayShow(mayShow)
    {
    }

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override
    {
        // The exact frame is kept for frame(), while the window gets whole pixels: left 10.5 and
        // width 20.2 become 10 and 21. Rounding sizes up keeps a strip 0.5 high at one pixel
        // instead of none.
        m_frame = frame;
        const QRect pixels(static_cast<int>(std::floor(frame.left())), static_cast<int>(std::floor(frame.top())),
                           static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::ceil(frame.height())));
        m_widget.setGeometry(pixels);
    }
    void orderFront() override { order(true); }
    void orderBehind() override { order(false); }
    void orderOut() override
    {
        m_visible = false;
        m_widget.hide();
    }
    bool isVisible() const override { return m_visible; }

private:
    void order(bool above)
    {
        // Records the owner's wish even when the window may not be shown, so isVisible() can be
        // true with nothing on screen.
        m_visible = true;
        if (!m_mayShow)
            return;
        m_widget.show();
        if (above)
            m_widget.raise();
        else
            m_widget.lower();
    }

    PanelWidget m_widget;
    QRectF m_frame;
    bool m_visible = false;
    const bool m_mayShow;
};

} // namespace

QtDropPanels::QtDropPanels(WindowShape& shape, std::function<QColor()> fill) : m_shape(shape), m_fill(std::move(fill))
{
}

// The window flags and stacking used here rely on X11, which Qt drives through its "xcb" platform.
bool QtDropPanels::available() const { return QGuiApplication::platformName() == u"xcb"; }

std::unique_ptr<DropPanel> QtDropPanels::make(Role role, DropPanel::Handlers handlers)
{
    // Asked once per panel; one already made keeps its look if a compositor starts or stops later.
    const bool compositing = m_shape.hasCompositor();
    // With a compositor every role is shown, transparent. Without one a window cannot be
    // see-through, so only the top edge appears, painted with the fill, and other roles stay off
    // screen.
    return std::make_unique<QtDropPanel>(std::move(handlers), compositing ? nullptr : m_fill,
                                         compositing || role == Role::topEdge);
}

} // namespace pelk
