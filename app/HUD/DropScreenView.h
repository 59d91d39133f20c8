#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/HoverRow.h"

#ifndef Q_MOC_RUN
#include "app/HUD/State/DropScreenLogic.h"
#endif

#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pelk {

class DropZoneView;
class FooterView;
class DropActions;
class HUDScreenFactory;
class HUDState;
class SectionHeaderView;

// One destination of a drop: its title in the label column, its detail in
// the rest, and on the chosen row the save hint; 34 high on the selection
// or hover plate. A click picks it.
class DropDestinationRow : public HoverRow {
    Q_OBJECT
public:
    explicit DropDestinationRow(const Strings& strings, QWidget* parent = nullptr);

    void setRow(const DropScreenLogic::RowTexts& texts, bool isSelected, std::function<void()> pick);

    const DropScreenLogic::RowTexts& texts() const { return m_texts; }
    bool isSelected() const { return m_selected; }
    // What a click or a screen reader's press does.
    void pick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverChanged() override { update(); }

private:
    const Strings& m_strings;
    DropScreenLogic::RowTexts m_texts;
    bool m_selected = false;
    ViewCallback<void()> m_pick;
};

// The destinations of a drop, 34 points a row: only the rows within reach
// of the visible part are made, each keyed by its chip so that a row that
// stays keeps its hover.
class DropDestinationList : public QScrollArea {
    Q_OBJECT
public:
    // Makes the texts of a chip's row.
    using Texts = std::function<DropScreenLogic::RowTexts(int chip)>;

    DropDestinationList(const Strings& strings, std::function<void(int chip)> pick, QWidget* parent = nullptr);

    // The chips shown and the chosen one. The list scrolls just enough to
    // show the chosen row when it or the choices changed, never on the
    // first call.
    void setChoices(std::vector<int> choices, std::optional<int> chosen, Texts texts);
    // The row of a chip, when it is made.
    DropDestinationRow* row(int chip) const;
    std::size_t builtRows() const { return m_rows.size(); }
    const std::vector<int>& choices() const { return m_choices; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    const Strings& m_strings;
    ViewCallback<void(int)> m_pick;
    QWidget* m_content;
    std::vector<int> m_choices;
    std::optional<int> m_chosen;
    Texts m_texts;
    bool m_shown = false;
    std::map<int, DropDestinationRow*> m_rows;
};

// The screen of a pending drop: the drop zone with what was dropped, the
// destinations to save it to under their header, and the footer naming
// what Return does. It keeps nothing of its own: every change of the drop,
// the store's cards and bytes, or the running intakes shows at once, and
// every action is a call to the controller.
class DropScreenView : public QWidget {
    Q_OBJECT
public:
    DropScreenView(HUDState& state, DropActions& actions, const HUDContext& context, QWidget* parent = nullptr);
    ~DropScreenView() override;

    static void registerScreen(HUDScreenFactory& factory);

    DropZoneView* zone() const { return m_zone; }
    SectionHeaderView* header() const { return m_header; }
    DropDestinationList* list() const { return m_list; }
    FooterView* footer() const { return m_footer; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshZone();
    void refreshDestinations();
    void refreshFooter();
    void relayout();

    HUDState& m_state;
    DropActions& m_actions;
    HUDContext m_context;
    DropZoneView* m_zone = nullptr;
    SectionHeaderView* m_header = nullptr;
    DropDestinationList* m_list = nullptr;
    FooterView* m_footer = nullptr;
    // The list's height in points, before the interface scale.
    double m_listHeight = 0;
};

} // namespace pelk
