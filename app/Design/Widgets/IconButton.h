#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace pelk {

// A small clickable view (a symbol, a short text, a key cap) that assistive
// technologies see as one button named by `label`, whatever it shows
// inside: no children, and a press action that runs `action`. A click with
// the primary button runs it too. It has no look of its own: the content
// draws it, and callers add a hover plate or help text where they want one.
class IconButton : public QWidget {
    Q_OBJECT
public:
    IconButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    // Shows `content` over the whole button; the button owns it and takes
    // the clicks on it.
    void setContent(QWidget* content);

    // Runs the action, as a click or the assistive press does.
    void trigger();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    std::function<void()> m_action;
    bool m_pressed = false;
};

} // namespace pelk
