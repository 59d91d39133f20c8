#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace pelk {

class HUDTooltip;

// Help text for one control of the HUD, shown in the HUD's own tooltip: the
// pointer entering the control asks for it, and it hides when the pointer
// leaves, when the control hides, leaves its window or is destroyed. It
// lives as a child of the control and watches the control's events.
class HUDHelp : public QObject {
    Q_OBJECT
public:
    // Gives `control` its help text. The help belongs to the control.
    static HUDHelp* attach(QWidget* control, const QString& text, HUDTooltip& tooltip);
    ~HUDHelp() override;

    const QString& text() const { return m_text; }
    // A new text shows from the next time the pointer enters.
    void setText(const QString& text) { m_text = text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HUDHelp(QWidget* control, const QString& text, HUDTooltip& tooltip);
    // Only this control's own tooltip is hidden: the pointer may already
    // have entered a neighbour, whose tooltip is pending.
    void hideIfOwner();

    QWidget* m_control;
    QString m_text;
    QPointer<HUDTooltip> m_tooltip;
};

} // namespace pelk
