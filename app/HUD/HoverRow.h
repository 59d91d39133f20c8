#pragma once

#include "app/HUD/SelectableText.h"

#include <QWidget>

#include <vector>

namespace pelk {

class HUDTooltip;
struct RowText;
struct Palette;

// A painted list row that follows the pointer: entering and leaving set
// its hover flag and redraw it. Its selectable texts are SelectableText
// children laid over the places of the painted ones, in the group the row
// is made with, so that one selection holds in the whole application.
class HoverRow : public QWidget {
    Q_OBJECT
public:
    explicit HoverRow(QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    // Where the row's painted actions say their keys when the pointer
    // rests on one; none, and they say nothing.
    void setActionTooltip(HUDTooltip* tooltip) { m_tooltip = tooltip; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // After the hover flag changed.
    virtual void hoverChanged() { }

    // A selectable text child in `group`, hidden until shown.
    SelectableText* addSelectableText(SelectableTextGroup& group);
    // Shows `view` over `rect` with the text, font and colour of `text`
    // (one line centred as painted), keeping the callbacks of `content`.
    static void showSelectable(SelectableText& view, const RowText& text, QRectF rect, const Palette& palette,
                               SelectableText::Content content);

    // An action painted at a place of the row, and the keys that do it.
    struct ActionHelp {
        QRectF rect;
        QString help;
    };
    // The pointer is at `at`: the tooltip of the action under it is asked
    // for, under that action, and any other is put away.
    void followActionHelp(QPointF at, const std::vector<ActionHelp>& actions);

private:
    void dropActionHelp();

    bool m_hovering = false;
    HUDTooltip* m_tooltip = nullptr;
    // Stands where the action under the pointer is painted, for the tooltip
    // to show under it; takes no pointer and draws nothing.
    QWidget* m_helpAnchor = nullptr;
    QString m_helpShown;
};

} // namespace pelk
