/*
 * A hover-aware row widget that holds a copy of its file and rebuilds its model on demand.
 * `setFile` supplies what is shown, and `setActions` supplies what the clicks do.
 */
#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/ExternalFileRowModel.h"
#include "app/HUD/HoverRow.h"
#include "app/Model/RecentFile.h"

#include <QImage>

#include <functional>

namespace pelk {

// A recently touched file as a row: a click selects it, a double click
// activates it.
class ExternalFileRowView : public HoverRow {
    Q_OBJECT
public:
    explicit ExternalFileRowView(const Strings& strings, QWidget* parent = nullptr);

    void setFile(const RecentFile& file, const QImage& icon, bool isSelected);
    void setActions(std::function<void()> onSelect, std::function<void()> onActivate);
    ExternalFileRowModel model() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Held by reference, so the strings must outlive the row.
    const Strings& m_strings;
    RecentFile m_file;
    // The icon passed to `setFile`, or the drawn type icon when that one was null.
    QImage m_icon;
    bool m_selected = false;
    ViewCallback<void()> m_onSelect;
    ViewCallback<void()> m_onActivate;
};

} // namespace pelk
