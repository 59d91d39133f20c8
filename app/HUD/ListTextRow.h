#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/RowLook.h"

#include <functional>

namespace pelk {

// A row of three texts, as the templates and trash screens draw them: a
// title wrapping in the 110-point label column, a detail taking the rest
// (on one line unless its line limit allows more), and a trailing text at its own width; 12 in at the sides, 8 at
// top and bottom, on the selection or hover plate. A click runs `onClick`,
// a double click `onDoubleClick` (when given; else it counts as a click).
class ListTextRow : public HoverRow {
    Q_OBJECT
public:
    struct Texts {
        RowText title;
        RowText detail;
        RowText trailing;
    };

    explicit ListTextRow(QWidget* parent = nullptr);

    void setTexts(Texts texts, bool isSelected);
    void setActions(std::function<void()> onClick, std::function<void()> onDoubleClick);

    const Texts& texts() const { return m_texts; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // The trailing text alone, for a row that works it out as it is drawn:
    // no new layout, no new paint.
    void setTrailingText(QString text) { m_texts.trailing.text = std::move(text); }

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hoverChanged() override { update(); }

private:
    double titleHeight() const;
    // The detail's room beside the title and the trailing text, and its
    // height there, in a row `rowWidth` wide.
    double detailWidth(double rowWidth) const;
    double detailHeight(double rowWidth) const;

    Texts m_texts;
    bool m_selected = false;
    ViewCallback<void()> m_onClick;
    ViewCallback<void()> m_onDoubleClick;
    bool m_afterDoubleClick = false;
};

} // namespace pelk
