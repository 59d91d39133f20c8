#pragma once

#include "app/HUD/KeyHint.h"
#include "app/HUD/State/DrawerWait.h"
#include "app/Services/LockFailure.h"

#include <QWidget>

#include <optional>

namespace pelk {

class FooterView;
class HUDTooltip;
class LockActions;
class Strings;

// The lock screen: one sentence, the prompt or why the last unlock failed,
// over a footer of key hints. A click anywhere on the sentence's padded
// rectangle starts unlocking, or recovery after a recoverable drawer failure.
// While the launch's opening of the drawer has not landed it says what the
// opening waits for instead, and a click does nothing: no password opens a
// drawer that is still being opened.
class LockScreenView : public QWidget {
    Q_OBJECT

public:
    enum class Click { none, unlock, recover };

    // What the screen shows for the lock's failure and prompt.
    struct Model {
        QString sentence;
        bool isFailure = false; // drawn in `accent`, else `muted`
        QString footer;
        Click click = Click::unlock;
    };
    static Model model(const Strings& strings, const std::optional<LockFailure>& failure, bool isAuthenticating,
                       DrawerWait wait);

    // Its footer shows its help in `tooltip`.
    LockScreenView(LockActions& actions, HUDTooltip& tooltip, const Strings& strings, QWidget* parent = nullptr);

    void setLock(const std::optional<LockFailure>& failure, bool isAuthenticating, DrawerWait wait);
    void setPerformShortcut(PerformShortcut perform);
    const Model& current() const { return m_model; }
    // The sentence's padded rectangle, which takes the clicks.
    QRect sentenceRect() const;
    FooterView* footer() const { return m_footer; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int sentenceHeight(int width) const;
    QFont sentenceFont() const;

    LockActions& m_actions;
    const Strings& m_strings;
    Model m_model;
    FooterView* m_footer;
    bool m_pressed = false;
};

} // namespace pelk
