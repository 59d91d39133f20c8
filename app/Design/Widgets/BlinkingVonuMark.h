#pragma once

#include "core/Platform/MainQueue.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace pelk {

class DesktopAppearance;
class Strings;
class VonuMarkWidget;

// The mark, blinking now and then while it is on screen: eyes open for a
// random 2.5 to 6 s, shut for 0.14 s, again and again. It never blinks while
// hidden or while the desktop asks for reduced motion, and stopping always
// leaves the eyes open.
class BlinkingVonuMark : public QWidget {
    Q_OBJECT
public:
    // A uniform draw from [0, 1].
    using Random = std::function<double()>;

    // `random` picks each wait; empty means a generator seeded from the
    // system's entropy. `queue`, `appearance` and `strings` must outlive
    // the mark.
    BlinkingVonuMark(MainQueue& queue, DesktopAppearance& appearance, const Strings& strings, Random random = {},
                     QWidget* parent = nullptr);
    ~BlinkingVonuMark() override;

    void setColour(QColor colour);
    void setLineWidth(double width);
    // Whether the eyes are shut at the moment.
    bool isBlinking() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Starts or stops the blinking when its condition has changed.
    void follow();
    void waitForBlink();
    void blink();

    MainQueue& m_queue;
    DesktopAppearance& m_appearance;
    Random m_random;
    VonuMarkWidget* m_mark;
    bool m_onScreen = false;
    bool m_running = false;
    MainQueue::Pending m_pending;
};

} // namespace pelk
