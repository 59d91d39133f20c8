#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QKeyEvent;
class QVariantAnimation;

namespace pelk {

class DesktopAppearance;
class MainQueue;
class WindowFocus;
class WindowShape;

// The HUD's window: a frameless tool window that bypasses the window
// manager (override-redirect), so it is on every workspace, above the
// managed windows when raised and never decorated, moved or cycled to. It
// is shown without taking the keyboard and takes it only when asked. It
// spans the full width of the top strip of one screen; only the drawn block
// takes pointer input (the rest of the strip lets clicks through to the
// windows below), and without a compositor only the block is drawn at all.
//
// Every key press of the panel passes its event filter first: the key
// interceptor, then, for chords with Ctrl, the key-equivalent handler,
// and only then the focused widget; a key no widget takes reaches the
// key-down handler. Escape does nothing in the panel itself.
//
// The content (the root view) lies in a slide host whose vertical offset
// the slide animates: up past the screen's top when hidden, in place when
// revealed. Main thread only.
class HUDPanel : public QWidget {
    Q_OBJECT
public:
    // Answers whether it consumed the key.
    using KeyHandler = std::function<bool(QKeyEvent& event)>;

    // The animation curves of the slide: in with ease-out, out with ease-in.
    enum class SlideTiming { linear, easeIn, easeOut };

    // Seconds of the slides, and the close that finishes even when the
    // slide-out's end never comes.
    static constexpr double slideInSeconds = 0.18;
    static constexpr double slideOutSeconds = 0.14;
    static constexpr double closeFallbackSeconds = 0.64;

    // How far up the hidden content lies: 12s + 26s + max(content height,
    // 320s), with s the interface scale.
    static double hiddenOffset(double contentHeight, double scale);
    // A region of the panel in the X window's own pixels, which are the
    // widget's times `ratio` under QT_SCALE_FACTOR: each rectangle grown to
    // the whole pixels it touches.
    static QRegion nativeRegion(const QRegion& logical, double ratio);

    // Who places the panel and gives it the keyboard. In an X11 session the
    // panel does, as a window no window manager touches. Through XWayland
    // in a Wayland session the desktop must: the compositor hands the
    // keyboard only to windows it manages, so typed keys would go on to the
    // window the user left.
    enum class Management { self, desktop };

    // The collaborators outlive the panel. `queue` runs the completion of a
    // slide that a newer one replaced (on the next turn); `appearance` says
    // when to move without animation.
    HUDPanel(WindowFocus& focus, WindowShape& shape, const DesktopAppearance& appearance, MainQueue& queue,
             QWidget* parent = nullptr, Management management = Management::self);
    ~HUDPanel() override;

    void setKeyDownHandler(KeyHandler handler) { m_keyDown = std::move(handler); }
    void setKeyEquivalentHandler(KeyHandler handler) { m_keyEquivalent = std::move(handler); }
    void setKeyInterceptor(KeyHandler handler) { m_keyInterceptor = std::move(handler); }

    // While set, pointer presses and wheel events are dropped; releases,
    // moves and keys still pass.
    bool dropsMousePresses() const { return m_dropsMousePresses; }
    void setDropsMousePresses(bool drops) { m_dropsMousePresses = drops; }

    // The content goes into the slide host, filling the panel's width and
    // height; the panel owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QWidget* slideHost() const { return m_slideHost; }

    // Places the panel (global coordinates), only when it differs.
    void setFrame(const QRect& frame);
    // The drawn block in the panel's coordinates: its input shape. Without
    // a compositor the panel is drawn only where the content paints inside
    // the block (translucent shadows and clear corners would otherwise be
    // drawn opaque); that shape follows the slide. Empty: the whole panel.
    void setDrawnBlock(const QRect& block);
    QRect drawnBlock() const { return m_block; }

    // Moves the content in (`revealed`) or up by `hiddenOffset`, animated
    // over `seconds` with the curve unless `seconds` is 0 or the desktop asks
    // for reduced motion. An animated slide drops mouse presses until it
    // ends, and only the newest slide clears that. `completion` runs once:
    // when the animation ends, at once for a slide without animation, and
    // on the next turn for a slide that a newer one replaced. A newer slide
    // starts from wherever the running one has got to.
    void slide(bool revealed, double hiddenOffset, double seconds, SlideTiming timing,
               std::function<void()> completion = {});
    bool isSliding() const;
    // The content's current upward offset (0 when revealed).
    double slideOffset() const { return m_offset; }

    // Maps the panel without taking the keyboard, above every window.
    void orderFront();
    // Unmaps it. When the keyboard focus then lies nowhere in particular
    // (the root, none, or still this window) and no other program has
    // taken it, gives it back to the window manager's active window: an
    // unmanaged window that unmaps leaves the focus at the root.
    void orderOut();
    // Takes the keyboard: activates the window for Qt and sets the X input
    // focus on it, since no window manager gives focus to an unmanaged one.
    // Nothing while the panel is hidden.
    void takeKeyboard();
    // Lays the content out and paints it once into an offscreen image,
    // without mapping the panel: the warm-up's drawing pass. (Mapping at
    // zero opacity would show the panel where no compositor honours
    // opacity.)
    void prerender();
    // Lays the content out over the whole panel, as it always lies, and
    // paints it now.
    void layoutContent();
    // The panel is shown and its window holds the keyboard focus.
    bool isKeyWindow() const;
    // The panel's current X window (Qt may replace it when it maps again).
    std::uint64_t nativeWindow() const;

Q_SIGNALS:
    // The panel lost the keyboard focus to another window.
    void resignedKey();
    // The panel took the keyboard focus.
    void becameKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchWindow();
    void applyShape();
    void applyBoundingShape();
    void refreshContentShape();
    void placeContent();
    void setOffset(double offset);
    void finishSlide(std::uint64_t generation);

    WindowFocus& m_focus;
    WindowShape& m_shape;
    const DesktopAppearance& m_appearance;
    MainQueue& m_queue;
    KeyHandler m_keyDown;
    KeyHandler m_keyEquivalent;
    KeyHandler m_keyInterceptor;
    bool m_dropsMousePresses = false;
    QWidget* m_slideHost = nullptr;
    QPointer<QWidget> m_content;
    QRect m_block;
    // Where the content paints inside the block, at its revealed place;
    // kept only without a compositor.
    QRegion m_contentShape;
    bool m_compositor = false;
    Management m_management;
    double m_offset = 0;
    std::uint64_t m_slideGeneration = 0;
    // The generation of the slide the animation runs.
    std::uint64_t m_runningSlide = 0;
    QVariantAnimation* m_animation = nullptr;
    std::function<void()> m_completion;
    QPointer<QObject> m_watchedWindow;
};

} // namespace pelk
