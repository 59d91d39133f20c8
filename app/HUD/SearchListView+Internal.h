#pragma once

// The parts of `SearchListView`, shared by its files only: the row views
// (SearchListView+RowViews.cpp), the scrolling rows and the pinned links
// (SearchListView+Rows.cpp).

#include "app/HUD/HUDContext.h"
#include "app/HUD/PointerFollow.h"
#include "app/HUD/SearchListLogic.h"
#include "app/HUD/State/RowOffsets.h"

#include "core/Platform/Uuid.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QPaintEvent;
class QResizeEvent;
class QScrollBar;

namespace pelk {

class HUDState;
class ListActions;
class PanelActions;

// The kinds of row view the list makes, one pool each.
enum class ViewKind { header, field, card, attachment, externalFile, link, none };

// Makes, fills and reuses the row views of one list: which view draws a
// row and with what, and what each of its actions asks of the controller.
class RowViewMaker {
public:
    // What the list does for a reorder drag of a row of a movable section.
    struct Reorder {
        // The section holding the row, if any.
        std::function<std::optional<SearchListLogic::Range>(std::size_t)> sectionOf;
        std::function<void(std::size_t, double)> changed;
        std::function<void(std::size_t, double)> ended;
        std::function<void()> cancelled;
        // The list the drags are measured in.
        QWidget* space = nullptr;
    };

    RowViewMaker(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context)
        : m_state(state), m_actions(actions), m_panel(panel), m_context(context)
    {
    }

    void setReorder(Reorder reorder) { m_reorder = std::move(reorder); }

    // A view for the row at `index`, taken from the pool when one waits;
    // a new one is shown by `reveal` once it is placed.
    QWidget* take(std::size_t index, QWidget* parent);
    // Shows a view taken that is not shown yet. Placed first, it is not
    // sized to its own hint on the way (a layout of its texts for nothing).
    void reveal(QWidget& view);
    // Keeps the view, out of sight, for another row of its kind.
    void give(QWidget* view);
    // Whether a view was taken or given since the last call.
    bool takeMoves();
    // How many times a view was shown (made, or moved between lists).
    std::size_t shown() const { return m_shown; }
    // Gives the view the row at `index` with the state's current marks; a
    // new row (`fresh`) starts without hover.
    void fill(QWidget& view, std::size_t index, bool fresh);

    std::size_t made() const { return m_made; }
    // The row drawn lifted, during a drag.
    void setLifted(std::optional<std::size_t> index) { m_lifted = index; }

private:
    bool inSection(std::size_t index) const { return m_reorder.sectionOf && m_reorder.sectionOf(index).has_value(); }
    // Field and card rows are dragged by their handles, which they show
    // only in a movable section; the row's index is looked up at the
    // press, since the view is reused for other rows.
    void addReorderGesture(ViewKind kind, QWidget& view);
    QWidget* make(ViewKind kind, QWidget* parent);
    std::optional<QString> cardLine(const Uuid& cardID) const;

    HUDState& m_state;
    ListActions& m_actions;
    PanelActions& m_panel;
    const HUDContext& m_context;
    std::unordered_map<ViewKind, std::vector<QWidget*>> m_pools;
    std::unordered_map<QWidget*, ViewKind> m_kinds;
    std::unordered_map<QWidget*, std::size_t> m_indices;
    Reorder m_reorder;
    std::optional<std::size_t> m_lifted;
    std::size_t m_made = 0;
    std::size_t m_shown = 0;
    std::size_t m_moves = 0;
};

// The plate a lifted row is drawn on, as a widget of its own so that it
// covers the rows the lifted one passes over.
class LiftedPlate : public QWidget {
public:
    explicit LiftedPlate(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The scrolling rows: the movable sections and short lists built whole, a
// long rest built only within a screen of the visible part. Unbuilt rows
// stand at an estimated height; a built row is measured.
class SearchListRows : public QWidget {
public:
    SearchListRows(HUDState& state, RowViewMaker& maker, const HUDContext& context, QWidget* parent);

    std::function<void()> onHeightChanged;
    std::function<QScrollBar*()> scrollBar;
    std::function<int()> viewportHeight;
    // During a reorder drag: each row's offset, and the lifted row.
    std::function<double(std::size_t)> dragOffset;
    std::optional<std::size_t> lifted;

    // The measured height of a built row.
    std::optional<double> measuredHeight(std::size_t index) const;
    // Places the built rows again (a drag moved).
    void replace();
    // A new list: every row view goes back to its pool.
    void reset(const SearchListLogic::Shape& shape);
    void setShape(const SearchListLogic::Shape& shape) { m_shape = shape; }
    // The state's marks changed: the built rows are filled again.
    void refill();
    // The selection moved: the built rows among these are filled again.
    void refill(std::initializer_list<int> indices);

    double top() const;
    double bottomInset() const { return m_shape.contentBottomInset; }
    std::optional<QRectF> rowRect(std::int64_t index) const;

    // Builds what the scroll position needs, recycles what went out of
    // reach, measures and places the built rows.
    void build();

    std::size_t builtCount() const { return m_built.size(); }
    std::optional<std::pair<std::size_t, std::size_t>> builtRange() const;
    QWidget* view(std::size_t index) const;

    double contentHeight() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    int rowWidth() const;
    void place();
    QString emptyText() const;
    double emptyHeight() const;

    HUDState& m_state;
    RowViewMaker& m_maker;
    const HUDContext& m_context;
    SearchListLogic::Shape m_shape;
    RowOffsets m_offsets;
    std::unordered_map<std::size_t, QWidget*> m_built;
    double m_estimate = 0;
    bool m_empty = false;
    bool m_remeasure = false;
    int m_measuredWidth = -1;
    LiftedPlate* m_plate = nullptr;
    PointerFollow m_follow{*this};
};

// The links pinned below the scrolling rows, on a band that starts 9 below
// the block's top with a divider along its edge.
class SearchListPinned : public QWidget {
public:
    SearchListPinned(HUDState& state, RowViewMaker& maker, QWidget* parent);

    void reset(const SearchListLogic::Shape& shape);
    void refill();
    QWidget* view(std::size_t index) const;
    int blockHeight(int width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return blockHeight(width); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void place();

    HUDState& m_state;
    RowViewMaker& m_maker;
    SearchListLogic::Shape m_shape;
    std::vector<QWidget*> m_views;
    PointerFollow m_follow{*this};
};

} // namespace pelk
