/*
 * Declares the widget for a link row, which keeps the link's data and two callbacks and derives
 * everything it shows from them.
 */
#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/LinkRowModel.h"

#include <functional>

namespace pelk {

// A row that leads to another screen; a click selects it, then opens it.
class LinkRowView : public HoverRow {
    Q_OBJECT
public:
    explicit LinkRowView(QWidget* parent = nullptr);

    void setLink(const QString& symbol, const QString& title, const QString& detail, bool isSelected, bool isFirst);
    void setActions(std::function<void()> onSelect, std::function<void()> onActivate);
    // Built anew on each call, so it reflects the hover state and look of that moment; keep no
    // copy across changes.
    LinkRowModel model() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_detail;
    bool m_selected = false;
    bool m_first = false;
    ViewCallback<void()> m_onSelect;
    ViewCallback<void()> m_onActivate;
};

} // namespace pelk
