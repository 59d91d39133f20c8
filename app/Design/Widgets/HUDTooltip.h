#pragma once

#include "core/Platform/MainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFont;

namespace pelk {

class TooltipPanel;

// The HUD's help tooltip: one borderless window of its own, shown just
// below the control under the pointer, instead of the desktop's tooltips,
// which would open under the HUD and in the desktop's colours. It shows 0.7 s
// after `schedule`, at once within 0.5 s of the last visible tooltip hiding,
// and hides on `hide()`, on the owner going away, and on any click, key
// press or scroll in the application. Only one tooltip exists at a time.
//
// The composition root owns it; it must outlive the controls that use it.
// The HUD calls `hide()` when it has finished closing. Main thread only.
class HUDTooltip : public QObject {
    Q_OBJECT
public:
    // The full frame, in global coordinates, of the screen `window` is on;
    // the main screen when it is on none; nothing when there is no screen.
    using ScreenLookup = std::function<std::optional<QRectF>(const QWidget* window)>;

    // `translucent`: whether a compositing manager is running, so that the
    // rounded corners can be see-through; without one the window is opaque
    // and cut to its rounded shape.
    HUDTooltip(MainQueue& queue, ScreenLookup screens, bool translucent);
    ~HUDTooltip() override;
    HUDTooltip(const HUDTooltip&) = delete;
    HUDTooltip& operator=(const HUDTooltip&) = delete;

    // The desktop's screens, as Qt knows them.
    static ScreenLookup desktopScreens();

    // Asks for `text` under `anchor`, replacing any tooltip pending or shown.
    // An empty text only hides. The pending showing holds the anchor weakly
    // and is dropped when the anchor has gone, is no longer the owner, or
    // its window is hidden by then.
    void schedule(const QString& text, QWidget* anchor);
    // Cancels anything pending and hides the tooltip now.
    void hide();

    // The control whose tooltip is pending or shown.
    QWidget* owner() const { return m_owner; }
    bool isShown() const;
    // The tooltip window, for looking at it.
    QWidget* panel() const;

    // The text's size wrapped at the tooltip's width, in `font`.
    static QSizeF fittingSize(const QString& text, const QFont& font);

protected:
    // While a tooltip shows: any click, key press or scroll hides it and
    // goes on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QString& text, QWidget* anchor);
    void ownerDestroyed();

    MainQueue& m_queue;
    ScreenLookup m_screens;
    std::unique_ptr<TooltipPanel> m_panel;
    QPointer<QWidget> m_owner;
    QMetaObject::Connection m_ownerGone;
    MainQueue::Pending m_pending;
    bool m_filtering = false;
    MainQueue::Seconds m_warmUntil;
};

} // namespace pelk
