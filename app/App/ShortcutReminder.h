#pragma once

#include "core/Platform/MainQueue.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace pelk {

// The small floating note that names the HUD's hot key during the first-use
// tour: under the tray icon when the tray tells where that is, else near
// the top right of the screen the pointer is on. It takes no focus and goes
// after 8 seconds or when closed.
class ShortcutReminderPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutReminderPanel(const QString& text);
    const QString& text() const { return m_text; }

    static constexpr int width = 278;
    static constexpr int height = 66;
    static constexpr int margin = 8;
    static constexpr int gap = 6;
    static QRect labelFrame() { return {14, 12, 250, 42}; }

    // Where the panel goes: centred under the tray icon, 8 points inside the
    // usable area's edges (above the icon when the tray is at the bottom);
    // without the icon's place, 8 points inside the top right.
    static QRect frame(std::optional<QRect> tray, QRect available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class ShortcutReminder final : public QObject {
    Q_OBJECT
public:
    explicit ShortcutReminder(MainQueue& mainQueue, QObject* parent = nullptr);
    ~ShortcutReminder() override;

    // Replaces a reminder already shown.
    void show(const QString& text, std::optional<QRect> tray, QRect available);
    // Safe at any time.
    void close();
    ShortcutReminderPanel* panel() const { return m_panel; }

    static constexpr double closeAfter = 8;

private:
    MainQueue& m_mainQueue;
    QPointer<ShortcutReminderPanel> m_panel;
    MainQueue::Pending m_timer;
};

} // namespace pelk
