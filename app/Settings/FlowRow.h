#pragma once

#include <QLayout>

#include <vector>

namespace pelk {

// A row of controls that goes on to a next line when the form is too
// narrow for all of them, as long translations and large interface sizes
// make it: no control is ever squeezed below the width its text needs.
// The row's lines start at the leading edge, or end at the trailing edge
// with `Qt::AlignRight`; with `Qt::AlignJustify` the last item stands at
// the trailing edge, on its own line when it must.
class FlowRow final : public QLayout {
public:
    explicit FlowRow(int spacing, Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect`, moving them only when `apply`; returns
    // the height used.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_gap;
    Qt::Alignment m_side;
};

} // namespace pelk
