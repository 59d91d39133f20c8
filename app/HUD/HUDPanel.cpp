#include "app/HUD/HUDPanel.h"

#include "app/HUD/HUDRootView.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Platform/WindowFocus.h"
#include "app/Platform/WindowShape.h"
#include "core/Platform/MainQueue.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

QEasingCurve curveOf(HUDPanel::SlideTiming timing)
{
    if (timing == HUDPanel::SlideTiming::linear)
        return QEasingCurve(QEasingCurve::Linear);
    // The ease-out (0, 0, .58, 1) and ease-in (.42, 0, 1, 1) cubic Béziers.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (timing == HUDPanel::SlideTiming::easeOut)
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

} // namespace

double HUDPanel::hiddenOffset(double contentHeight, double scale)
{
    return 12 * scale + 26 * scale + std::max(contentHeight, 320 * scale);
}

HUDPanel::HUDPanel(WindowFocus& focus, WindowShape& shape, const DesktopAppearance& appearance, MainQueue& queue,
                   QWidget* parent, Management management)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint
                          | (management == Management::self ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags()))
    , m_focus(focus)
    , m_shape(shape)
    , m_appearance(appearance)
    , m_queue(queue)
    , m_management(management)
{
    setWindowTitle(QStringLiteral("pelk HUD"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(800, 200);

    m_compositor = m_shape.hasCompositor();
    m_slideHost = new QWidget(this);
    m_slideHost->setMouseTracking(true);
    placeContent();

    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { finishSlide(m_runningSlide); });

    // The window exists from the start, so its filter sees the first key.
    create();
    watchWindow();
}

HUDPanel::~HUDPanel() = default;

void HUDPanel::watchWindow()
{
    QWindow* window = windowHandle();
    if (!window || m_watchedWindow == window)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    window->installEventFilter(this);
    m_watchedWindow = window;
}

void HUDPanel::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(m_slideHost);
        content->setGeometry(m_slideHost->rect());
        content->show();
    }
    refreshContentShape();
    applyShape();
}

void HUDPanel::setFrame(const QRect& frame)
{
    if (geometry() != frame)
        setGeometry(frame);
}

void HUDPanel::setDrawnBlock(const QRect& block)
{
    if (m_block == block)
        return;
    m_block = block;
    refreshContentShape();
    applyShape();
}

void HUDPanel::refreshContentShape()
{
    m_contentShape = QRegion();
    if (m_compositor || m_block.isEmpty() || !m_content)
        return;
    // The panel's own root view knows its outline: nothing is painted for
    // it, on a change of the block that comes with every new body height.
    auto* root = qobject_cast<HUDRootView*>(m_content.data());
    if (!root)
        root = m_content->findChild<HUDRootView*>();
    if (root) {
        // A render first sends the tree's pending moves and resizes, which a
        // screen made in this turn lays itself out by before its first
        // frame (Qt has no public call for that alone): one pixel of it.
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        m_content->render(&pixel, QPoint(), QRegion(QRect(m_block.topLeft(), QSize(1, 1))), QWidget::DrawChildren);
        m_contentShape = root->drawnShape().translated(root->mapTo(m_content.data(), QPoint())) & m_block;
        return;
    }
    // Other content at its revealed place, where the block is.
    QImage image(m_block.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_content->render(&image, QPoint(), QRegion(m_block), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            // Half covered or more counts as drawn.
            const bool drawn = x < image.width() && qAlpha(line[x]) >= 128;
            if (drawn && start < 0)
                start = x;
            if (!drawn && start >= 0) {
                // Rows appended in order merge into bands cheaply.
                m_contentShape += QRect(m_block.x() + start, m_block.y() + y, x - start, 1);
                start = -1;
            }
        }
    }
}

QRegion HUDPanel::nativeRegion(const QRegion& logical, double ratio)
{
    if (ratio == 1)
        return logical;
    QRegion native;
    for (const QRect& rect : logical) {
        const int left = int(std::floor(rect.left() * ratio));
        const int top = int(std::floor(rect.top() * ratio));
        const int right = int(std::ceil((rect.left() + rect.width()) * ratio));
        const int bottom = int(std::ceil((rect.top() + rect.height()) * ratio));
        native += QRect(left, top, right - left, bottom - top);
    }
    return native;
}

void HUDPanel::applyShape()
{
    const QWindow* window = windowHandle();
    if (!window || !window->handle())
        return;
    m_shape.setInputShape(
        window->winId(),
        m_block.isEmpty() ? std::nullopt : std::optional<QRegion>(nativeRegion(m_block, window->devicePixelRatio())));
    applyBoundingShape();
}

void HUDPanel::applyBoundingShape()
{
    const QWindow* window = windowHandle();
    if (!window || !window->handle())
        return;
    if (m_compositor || m_block.isEmpty()) {
        m_shape.setBoundingShape(window->winId(), std::nullopt);
        return;
    }
    const int offset = int(std::lround(m_offset));
    m_shape.setBoundingShape(window->winId(),
                             nativeRegion(m_contentShape.translated(0, -offset) & m_block, window->devicePixelRatio()));
}

void HUDPanel::placeContent()
{
    m_slideHost->setGeometry(0, -int(std::lround(m_offset)), width(), height());
    if (m_content)
        m_content->setGeometry(m_slideHost->rect());
}

void HUDPanel::setOffset(double offset)
{
    m_offset = offset;
    placeContent();
    if (!m_compositor && isVisible())
        applyBoundingShape();
}

bool HUDPanel::isSliding() const { return m_animation->state() == QAbstractAnimation::Running; }

void HUDPanel::slide(bool revealed, double hiddenOffset, double seconds, SlideTiming timing,
                     std::function<void()> completion)
{
    const double target = revealed ? 0 : hiddenOffset;
    // From wherever a running slide has got to; otherwise a reveal starts
    // from the hidden place and a hide from where the content is.
    const double start = isSliding() ? m_offset : (revealed ? hiddenOffset : m_offset);
    const std::uint64_t generation = ++m_slideGeneration;
    const double duration = m_appearance.reducedMotion() ? 0 : std::max(0.0, seconds);
    m_dropsMousePresses = duration > 0;

    if (isSliding()) {
        // stop() emits no `finished`: the replaced slide's completion still
        // runs once, on the next turn, as an interrupted animation's would.
        m_animation->stop();
        if (auto replaced = std::exchange(m_completion, {}))
            m_queue.post(std::move(replaced));
    }
    if (duration <= 0) {
        setOffset(target);
        if (completion)
            completion();
        return;
    }
    m_completion = std::move(completion);
    m_runningSlide = generation;
    m_animation->setStartValue(start);
    m_animation->setEndValue(target);
    m_animation->setDuration(int(std::lround(duration * 1000)));
    m_animation->setEasingCurve(curveOf(timing));
    setOffset(start);
    m_animation->start();
}

void HUDPanel::finishSlide(std::uint64_t generation)
{
    if (generation == m_slideGeneration)
        m_dropsMousePresses = false;
    if (auto completion = std::exchange(m_completion, {}))
        completion();
}

void HUDPanel::orderFront()
{
    // The compositor may have come or gone since the panel was last shown.
    const bool compositor = m_shape.hasCompositor();
    if (compositor != m_compositor || m_contentShape.isEmpty()) {
        m_compositor = compositor;
        refreshContentShape();
    }
    show();
    raise();
    watchWindow();
    // Qt may have made a new X window for the map.
    applyShape();
}

void HUDPanel::orderOut()
{
    const std::uint64_t window = nativeWindow();
    const bool hadFocus = window != 0 && m_focus.inputFocus() == window;
    hide();
    // A window the desktop manages has its focus returned by the desktop.
    if (!hadFocus || m_management == Management::desktop)
        return;
    // The server gave the focus to the root (or the pointer's window) when
    // the unmanaged window went; the window manager still names the window
    // it counts as active. Unless another program took the focus meanwhile,
    // it goes back there. Same connection as Qt's unmap, so in order.
    const std::uint64_t focus = m_focus.inputFocus();
    if (focus != 0 && focus != 1 && focus != m_focus.rootWindow() && focus != window)
        return;
    const std::optional<std::uint64_t> active = m_focus.activeWindow();
    if (active && *active != window)
        m_focus.setInputFocus(*active);
}

void HUDPanel::prerender()
{
    ensurePolished();
    placeContent();
    if (QLayout* layout = m_content ? m_content->layout() : nullptr)
        layout->activate();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void HUDPanel::layoutContent()
{
    // Not at the content's own size hint: the drawn shape is read from the
    // content, and one shrunk to its hint (the old scale's, until its
    // layout runs again) would cut the panel short.
    placeContent();
    if (!m_content)
        return;
    if (QLayout* layout = m_content->layout())
        layout->activate();
    m_content->repaint();
}

void HUDPanel::takeKeyboard()
{
    // Hidden, the panel takes nothing: Qt would keep an activation asked of
    // an unmapped window for its next map, which may be the warm-up's, and
    // the keyboard would go to a panel nobody sees. A claim made before the
    // panel maps is made again once it is up.
    if (!isVisible())
        return;
    activateWindow();
    // No window manager gives an unmanaged window the focus, and Qt's own
    // request carries the time of the last event it saw, which the server
    // refuses when another client set the focus since. A desktop that
    // manages the panel may still turn the request down (a panel shown by a
    // second launch without a token carries no user's action): the X focus
    // is taken too, which holds wherever XWayland has the keyboard.
    if (const std::uint64_t window = nativeWindow())
        m_focus.setInputFocus(window);
}

bool HUDPanel::isKeyWindow() const
{
    // Qt names the window it last activated until its focus-out settles,
    // and the server the window it last focused until the unmap arrives:
    // a hidden panel holds no keyboard either way.
    if (!isVisible())
        return false;
    if (windowHandle() && QGuiApplication::focusWindow() == windowHandle())
        return true;
    const std::uint64_t window = nativeWindow();
    return window != 0 && m_focus.inputFocus() == window;
}

std::uint64_t HUDPanel::nativeWindow() const
{
    const QWindow* window = windowHandle();
    return window && window->handle() ? window->winId() : 0;
}

bool HUDPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watchedWindow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_keyInterceptor && m_keyInterceptor(*key))
            return true;
        // Chords with Ctrl are key equivalents, tried before the
        // focused field.
        if ((key->modifiers() & Qt::ControlModifier) && m_keyEquivalent && m_keyEquivalent(*key))
            return true;
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return m_dropsMousePresses;
    default:
        return false;
    }
}

bool HUDPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        Q_EMIT becameKey();
        break;
    case QEvent::WindowDeactivate:
        Q_EMIT resignedKey();
        break;
    case QEvent::Show:
    case QEvent::WinIdChange: {
        const bool handled = QWidget::event(event);
        watchWindow();
        applyShape();
        return handled;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void HUDPanel::keyPressEvent(QKeyEvent* event)
{
    if (m_keyDown && m_keyDown(*event)) {
        event->accept();
        return;
    }
    // The panel's own cancel action does nothing: Escape is the key tables'.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace pelk
