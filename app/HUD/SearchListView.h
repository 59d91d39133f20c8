#pragma once

#include "app/HUD/HUDContext.h"
#include "app/HUD/SearchListLogic.h"
#include "app/HUD/State/ReorderWalk.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>

namespace pelk {

class FooterView;
class HUDScreenFactory;
class HUDState;
class ListActions;
class PanelActions;
class PanelBody;
class RowViewMaker;
class SearchListPinned;
class SearchListRows;

// The panel's main screen: the rows of the default list or of a query in
// the panel body, the links to all cards and to the trash pinned below it,
// and the footer naming the keys of the selected row. It draws the state's
// rows and reports every pointer action to the controller; it builds no
// rows of its own. Past 40 rows after the movable sections the rows are
// made only near the visible part, and reused as the list scrolls.
class SearchListView : public QWidget {
    Q_OBJECT

public:
    // The state, the actions and the context's collaborators outlive the view.
    SearchListView(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context,
                   QWidget* parent = nullptr);
    ~SearchListView() override;

    // Makes the factory build this view for the search screen (which the
    // root view also draws for `idle`).
    static void registerScreen(HUDScreenFactory& factory);

    const SearchListLogic::Shape& shape() const { return m_shape; }
    PanelBody* body() const { return m_body; }
    FooterView* footer() const { return m_footer; }
    QWidget* pinnedBlock() const;
    // The view of the row at `index` while it is built; null otherwise.
    QWidget* rowView(std::size_t index) const;
    // The scrolling rows built now (the pinned ones not counted), and the
    // lowest and highest of them.
    std::size_t builtRowCount() const;
    std::optional<std::pair<std::size_t, std::size_t>> builtRange() const;
    // The row views made since the view was (reuse does not count).
    std::size_t madeRowViews() const;
    // How many times a row view was shown: made, or moved between the
    // scrolling rows and the pinned links.
    std::size_t shownRowViews() const;
    // The text the footer shows on its leading side.
    QString footerLeading() const;
    // Lays out and builds the rows for the current scroll position now.
    void settle();
    // The favourite or scratch row being dragged into a new place.
    const std::optional<ReorderWalk::Drag>& drag() const { return m_drag; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SearchListLogic::Shape currentShape() const;
    void rowsChanged();
    void marksChanged();
    void selectionChanged();
    void request();
    void refreshFooter();
    void relayout();
    std::vector<SearchListLogic::Range> movableSections() const;
    // Reordering by dragging, within the movable section of the row.
    std::optional<SearchListLogic::Range> sectionOf(std::size_t index) const;
    ReorderWalk::Heights spans() const;
    double dragOffset(std::size_t index) const;
    void setDrag(std::optional<ReorderWalk::Drag> drag);
    void dragChanged(std::size_t index, double distance);
    void dragEnded(std::size_t index, double distance);

    HUDState& m_state;
    ListActions& m_actions;
    HUDContext m_context;
    std::unique_ptr<RowViewMaker> m_maker;
    SearchListLogic::Shape m_shape;
    PanelBody* m_body = nullptr;
    SearchListRows* m_rows = nullptr;
    SearchListPinned* m_pinned = nullptr;
    FooterView* m_footer = nullptr;
    std::optional<ReorderWalk::Drag> m_drag;
    // The selection and the query the rows were last filled with.
    int m_selected = -1;
    QString m_filledQuery;
};

} // namespace pelk
