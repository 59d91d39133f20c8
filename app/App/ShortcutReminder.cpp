#include "app/App/ShortcutReminder.h"

#include "app/Platform/TaskbarHint.h"

#include <QPainter>
#include <QWindow>
#include <QPainterPath>

#include <algorithm>

namespace pelk {

ShortcutReminderPanel::ShortcutReminderPanel(const QString& text)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_text(text)
{
    setObjectName(QStringLiteral("pelk.shortcutReminder"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(width, height);
    setWindowTitle(text);
    // A note under the tray icon, not a window to switch to: no taskbar
    // button. The X window is made now so the hint is there when it maps.
    create();
    if (windowHandle())
        keepOffTaskbar(windowHandle()->winId());
}

QRect ShortcutReminderPanel::frame(std::optional<QRect> tray, QRect available)
{
    if (!tray || !tray->isValid())
        return {available.right() + 1 - margin - width, available.top() + margin, width, height};
    // The middle of the icon, as its left edge plus half its width.
    int x = std::max(tray->x() + tray->width() / 2 - width / 2, available.left() + margin);
    x = std::min(x, available.right() + 1 - width - margin);
    // Trays sit at the top or the bottom of the screen.
    const bool trayBelowMiddle = tray->center().y() > available.center().y();
    int y = trayBelowMiddle ? tray->top() - gap - height : tray->bottom() + 1 + gap;
    y = std::clamp(y, available.top() + margin,
                   std::max(available.top() + margin, available.bottom() + 1 - height - margin));
    return {x, y, width, height};
}

void ShortcutReminderPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(plate, palette().window());
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.drawPath(plate);
    painter.setPen(palette().windowText().color());
    painter.drawText(labelFrame(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
}

ShortcutReminder::ShortcutReminder(MainQueue& mainQueue, QObject* parent) : QObject(parent), m_mainQueue(mainQueue) { }

ShortcutReminder::~ShortcutReminder() { close(); }

void ShortcutReminder::show(const QString& text, std::optional<QRect> tray, QRect available)
{
    close();
    m_panel = new ShortcutReminderPanel(text);
    m_panel->setGeometry(ShortcutReminderPanel::frame(tray, available));
    m_panel->show();
    QPointer<ShortcutReminder> self = this;
    m_timer = m_mainQueue.postAfter(MainQueue::Seconds(closeAfter), [self] {
        if (self)
            self->close();
    });
}

void ShortcutReminder::close()
{
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    m_timer.cancel();
}

} // namespace pelk
