#pragma once

#include "app/Design/AppTheme.h"
#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/KeyPress.h"

#include <QSizeF>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace pelk {

class DefaultsStore;
class DesktopAppearance;
class WindowFocus;

// The floating window of the scratchpad and of the pop-out (one instance
// each): a frameless tool window whose band is its title bar. Every key
// press in it passes here before the focused widget sees it: a plain
// Escape goes to `escapeHandler`, a chord with Ctrl, Alt or Super to
// `keyEquivalentHandler`; when the handler takes it, the widget never
// does. Hiding by the window manager's close hides, never destroys.
class ScratchpadPanel : public QWidget {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(const KeyPress&)>;
    using EscapeHandler = std::function<bool()>;

    // Made hidden, 420 × 360 (unscaled) until its owner sizes it.
    ScratchpadPanel();
    ~ScratchpadPanel() override;

    void setKeyEquivalentHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setEscapeHandler(EscapeHandler handler) { m_escapeHandler = std::move(handler); }
    // The close control's and the window manager's close.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // The floor of the minimum size. Setting it sets the minimum directly.
    QSizeF least() const { return m_least; }
    void setLeast(QSizeF least);
    // The floor both windows keep: `baseWidth` × `scale`, or wider when the
    // footer's hint needs `footerWidth`, by 160 × `scale`; a narrower window
    // is widened to it, keeping its origin and height.
    void applyMinimum(double baseWidth, int footerWidth, double scale);
    // Never below `least`.
    void setMinimumContentSize(QSizeF size);
    QSizeF minimumContentSize() const { return QSizeF(minimumSize()); }

    // Pinned floats above other windows.
    void setFloating(bool floating);
    bool isFloating() const { return m_floating; }

    // The frame is kept under `name` in `defaults`: restored now when one was
    // kept, and written each time the window is hidden.
    void setFrameAutosave(DefaultsStore& defaults, const QString& name);
    bool hasFrameAutosave() const { return !m_autosaveName.isEmpty(); }
    void rememberFrame();

    // The palette follows `theme`, and the desktop's scheme under `system`
    // (light without a desktop to ask).
    void followTheme(AppTheme theme, const DesktopAppearance* appearance);
    // Scales the frame by `ratio` about its top-left corner, each side to
    // the nearest whole pixel; `applyMinimum` runs between, so the new
    // floor holds for the new frame.
    void rescale(double ratio, const std::function<void()>& applyMinimum);
    // In front with the keyboard, in `focusTarget`.
    void bringToFront(WindowFocus* focus, QWidget& focusTarget);
    // Activates `window` when the window manager still lists it.
    static void giveFocusBack(WindowFocus& focus, std::uint64_t window);

    // Starts a move by the window manager, as the band does on a press.
    void beginMove();
    void requestClose();

    // A clicked footer hint: its Escape closes, any other chord goes to the
    // key-equivalent handler as a press of its keys.
    void replay(const ShortcutChord& chord);

    // The key dispatch, reachable for synthetic presses.
    bool dispatchKey(QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool beginResizeAt(QPoint global);

    KeyHandler m_keyHandler;
    EscapeHandler m_escapeHandler;
    std::function<void()> m_closeHandler;
    QSizeF m_least;
    bool m_floating = false;
    DefaultsStore* m_defaults = nullptr;
    QString m_autosaveName;
};

} // namespace pelk
