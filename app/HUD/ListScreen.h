#pragma once

#include "app/HUD/HUDContext.h"

#include <QWidget>

#include <cstddef>
#include <vector>

namespace pelk {

class FooterView;
class HUDState;
class ListActions;
class ListScreenRows;
class PanelBody;

// The frame the all-cards, templates and trash screens share: the state's
// rows stacked in a panel body (inset 6 at the sides and top, 8 at the
// bottom; keeping the selected row in view) and a footer of key
// hints under it. A row of a kind the screen does not draw takes up its
// index and no height. Each screen says how to make and fill its rows and
// what its footer reads; drags only move rows by `rowOffset`.
class ListScreen : public QWidget {
    Q_OBJECT

public:
    ~ListScreen() override;

    PanelBody* body() const { return m_body; }
    FooterView* footer() const { return m_footer; }
    // The view of the row at `index`; null for a row this screen does not draw.
    QWidget* rowView(std::size_t index) const;
    // The content the rows sit in: the space drags are measured in.
    QWidget* rowSpace() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The footer's texts changed.
    void refreshFooter();

protected:
    // The state, the actions and the context's collaborators outlive the
    // view. A lazy screen makes only the rows near the visible part.
    ListScreen(HUDState& state, ListActions& actions, const HUDContext& context, QWidget* parent, bool lazy = false);

    // A new view for the row at `index`, or null when the screen does not
    // draw rows of its kind.
    virtual QWidget* makeRow(std::size_t index, QWidget* parent) = 0;
    // Whether the view made for the row that stood at `index` before the
    // rows changed may show the row there now, filled again, in place of a
    // new one. None does unless a screen says so.
    virtual bool reusesRow(QWidget& /*view*/, std::size_t /*index*/) const { return false; }
    // Gives the view the row's current marks.
    virtual void fillRow(QWidget& view, std::size_t index) = 0;
    virtual QString footerLeading() const = 0;
    // The Escape key cap unless a screen says otherwise.
    virtual QString footerTrailing() const;
    // The vertical offset of a row during a drag.
    virtual double rowOffset(std::size_t) const { return 0; }
    // The row drawn over its neighbours, if any.
    virtual std::optional<std::size_t> liftedRow() const { return std::nullopt; }
    // Before the rows are made anew.
    virtual void beforeBuild() { }
    // After the rows were made and measured.
    virtual void rowsBuilt() { }
    // How many entries the stack holds: one per row unless a screen adds
    // one of its own after them.
    virtual std::size_t entryCount() const;
    // The body's height limit.
    virtual double bodyMaxHeight() const;
    // A widget between the body and the footer while it is visible.
    void setBelowBody(QWidget* widget);
    // The limit or the widget below changed.
    void relayout();

    // Makes every row anew (the screen's constructor calls it once).
    void rebuild();
    // Fills every row again and redraws.
    void refill();
    // Places the rows at their offsets again.
    void placeRows();
    // The measured height of the row at `index`; 0 for an undrawn row or
    // one not made yet.
    int rowHeight(std::size_t index) const;
    void setRequestDragging(bool dragging);
    void resizeEvent(QResizeEvent* event) override;

    HUDState& m_state;
    ListActions& m_actions;
    HUDContext m_context;

private:
    void request();
    void selectionChanged();

    PanelBody* m_body = nullptr;
    ListScreenRows* m_rows = nullptr;
    FooterView* m_footer = nullptr;
    QWidget* m_belowBody = nullptr;
    bool m_dragging = false;
    // The selection the rows were last filled with.
    int m_selected = -1;
};

} // namespace pelk
