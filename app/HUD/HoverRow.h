#pragma once

#include "app/HUD/SelectableText.h"

#include <QWidget>

namespace pelk {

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

private:
    bool m_hovering = false;
};

} // namespace pelk
