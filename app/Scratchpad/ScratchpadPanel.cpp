/*
 * Gives a frameless window what a title bar and border would: moving, resizing, closing, and a
 * frame kept between showings. A filter on the whole application sees key and mouse presses before
 * the child widgets do, and passes them to the owner's handlers or to a resize at the edges. The
 * window manager's close and a replayed Escape both end in requestClose, where the owner's handler
 * decides. The minimum size rests on m_least, which applyMinimum recomputes for a new scale or
 * footer.
 */
#include "app/Scratchpad/ScratchpadPanel.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Model/DefaultsStore.h"
#include "app/Platform/WindowFocus.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyEvent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

constexpr std::uint32_t escapeKeyCode = KeyCodes::escape;
using KeyCodes::chordModifiers;
// Ctrl, Alt or Super: what makes a press a key equivalent rather than typing.
constexpr std::uint32_t equivalentModifiers = KeyCodes::chordModifiers & ~KeyCodes::shift;
// The band along the edges where a press resizes.
constexpr int resizeMargin = 5;

} // namespace

ScratchpadPanel::ScratchpadPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(420, 360);
    // Every press in this window, whichever child has the focus.
    qApp->installEventFilter(this);
}

ScratchpadPanel::~ScratchpadPanel()
{
    // qApp is null once the application object is gone, and this window may outlive it.
    if (qApp)
        qApp->removeEventFilter(this);
}

void ScratchpadPanel::setLeast(QSizeF least)
{
    m_least = least;
    // Rounded up, so a floor of 640.4 becomes 641 and the whole-pixel minimum never falls short of
    // it. This replaces a larger minimum set earlier through setMinimumContentSize.
    setMinimumSize(int(std::ceil(least.width())), int(std::ceil(least.height())));
}

void ScratchpadPanel::applyMinimum(double baseWidth, int footerWidth, double scale)
{
    const double s = scale;
    // With a base of 300 at scale 1.5 the floor is 450, but a footer needing 500 raises it to 500;
    // the height floor is then 240.
    const double w = std::max(baseWidth * s, double(footerWidth));
    setLeast(QSizeF(w, 160 * s));
    if (width() < w)
        resize(int(std::ceil(w)), height());
}

void ScratchpadPanel::setMinimumContentSize(QSizeF size)
{
    const QSizeF clamped(std::max(size.width(), m_least.width()), std::max(size.height(), m_least.height()));
    setMinimumSize(int(std::ceil(clamped.width())), int(std::ceil(clamped.height())));
}

void ScratchpadPanel::setFloating(bool floating)
{
    if (floating == m_floating)
        return;
    m_floating = floating;
    // Read before the flag changes, since the change itself hides the window.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    // Changing a flag hides a top-level window; bring it back as it was.
    if (shown)
        show();
}

void ScratchpadPanel::setFrameAutosave(DefaultsStore& defaults, const QString& name)
{
    // The store is kept as a plain pointer and used again on hiding, so it must outlive this
    // window. It is set before the parsing, so a missing or malformed frame still lets the next
    // hide write a good one.
    m_defaults = &defaults;
    m_autosaveName = name;
    const QVariant kept = defaults.value(name);
    if (!kept.isValid())
        return;
    // Four whole numbers, x, y, width and height, as rememberFrame writes them, such as "100 80
    // 420 360". Anything else leaves the present frame alone.
    const QStringList parts = kept.toString().split(QLatin1Char(' '));
    if (parts.size() != 4)
        return;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return;
    }
    // A kept frame never shrinks the window below its minimum.
    setGeometry(numbers[0], numbers[1], std::max(numbers[2], minimumWidth()), std::max(numbers[3], minimumHeight()));
}

void ScratchpadPanel::rememberFrame()
{
    if (m_defaults && !m_autosaveName.isEmpty())
        m_defaults->setString(m_autosaveName,
                              QStringLiteral("%1 %2 %3 %4").arg(x()).arg(y()).arg(width()).arg(height()));
}

void ScratchpadPanel::followTheme(AppTheme theme, const DesktopAppearance* appearance)
{
    DesignContext* context = DesignContext::attach(this);
    if (appearance)
        context->follow(theme, *appearance);
    else
        context->setDark(theme == AppTheme::dark);
}

void ScratchpadPanel::rescale(double ratio, const std::function<void()>& applyMinimum)
{
    // Taken before applyMinimum, which may widen the window; measuring afterwards would scale a
    // width that had already grown.
    const QRect frame = geometry();
    const int width = int(std::round(frame.width() * ratio));
    const int height = int(std::round(frame.height() * ratio));
    if (applyMinimum)
        applyMinimum();
    setGeometry(frame.x(), frame.y(), width, height);
}

void ScratchpadPanel::bringToFront(WindowFocus* focus, QWidget& focusTarget)
{
    show();
    raise();
    activateWindow();
    // The native window exists only after show(), so its id is asked for here and not earlier.
    if (focus && windowHandle())
        focus->activate(windowHandle()->winId());
    focusTarget.setFocus(Qt::ActiveWindowFocusReason);
}

void ScratchpadPanel::giveFocusBack(WindowFocus& focus, std::uint64_t window)
{
    // The window may have closed since its id was noted, so the id is looked up among the present
    // clients first.
    const std::vector<ClientWindow> clients = focus.clients();
    if (std::any_of(clients.begin(), clients.end(), [&](const ClientWindow& client) { return client.id == window; }))
        focus.activate(window);
}

void ScratchpadPanel::beginMove()
{
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void ScratchpadPanel::requestClose()
{
    if (m_closeHandler)
        m_closeHandler();
    else
        hide();
}

void ScratchpadPanel::replay(const ShortcutChord& chord)
{
    // Goes straight to closing and does not ask the escape handler, unlike an Escape that is
    // typed.
    if (chord.keyCode == escapeKeyCode) {
        requestClose();
        return;
    }
    if (m_keyHandler)
        (void)m_keyHandler(chord.keyPress());
}

bool ScratchpadPanel::dispatchKey(QKeyEvent& event)
{
    const KeyPress press = KeyEvent::keyPress(event);
    const std::uint32_t modifiers = press.modifiers & chordModifiers;
    // Shift+Escape is not plain, and Shift alone makes no key equivalent, so that press goes on to
    // the focused widget. Without a handler a plain Escape goes on too.
    if (press.keyCode == escapeKeyCode && modifiers == 0)
        return m_escapeHandler && m_escapeHandler();
    if ((modifiers & equivalentModifiers) == 0)
        return false;
    return m_keyHandler && m_keyHandler(press);
}

bool ScratchpadPanel::beginResizeAt(QPoint global)
{
    const QPoint local = mapFromGlobal(global);
    // At a width of 420, x from 0 to 4 is the left edge and from 415 to 419 the right. A corner
    // sets two edges and so resizes both ways.
    Qt::Edges edges;
    if (local.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    if (local.x() >= width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (local.y() < resizeMargin)
        edges |= Qt::TopEdge;
    if (local.y() >= height() - resizeMargin)
        edges |= Qt::BottomEdge;
    if (!edges || !windowHandle())
        return false;
    return windowHandle()->startSystemResize(edges);
}

bool ScratchpadPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The application's filter also sees objects that are not widgets, and other windows; both
    // pass untouched.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    // An ignored press travels up through the parents and passes here
    // again; a handler that declines has done nothing, so asking again is
    // harmless.
    if (event->type() == QEvent::KeyPress)
        return dispatchKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && beginResizeAt(press->globalPosition().toPoint()))
            return true;
    }
    return false;
}

void ScratchpadPanel::closeEvent(QCloseEvent* event)
{
    // The window manager's close hides; the owner decides what that means.
    event->ignore();
    requestClose();
}

void ScratchpadPanel::hideEvent(QHideEvent* event)
{
    // Saved on hiding, since closing hides this window instead of destroying it.
    rememberFrame();
    QWidget::hideEvent(event);
}

} // namespace pelk
