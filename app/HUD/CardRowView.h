#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/CardRowModel.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/State/ShortcutChord.h"
#include "app/Model/CardList.h"

#include <functional>

namespace pelk {

// A whole card as a list row: its title, what it holds (or the armed
// warning), the edit, trash and favourite actions under the pointer or the
// star, optional drag handles and a chevron. A click selects and opens; a
// drag across a selectable title copies the selected text instead.
class CardRowView : public HoverRow {
    Q_OBJECT
public:
    struct Callbacks {
        ViewCallback<void(const QString&)> onCopySelection;
        ViewCallback<void()> onSelect;
        ViewCallback<void()> onActivate;
        ViewCallback<void(const ShortcutChord&)> performShortcut;
    };

    // Its title is selectable in `selectionGroup`.
    CardRowView(const Strings& strings, SelectableTextGroup& selectionGroup, QWidget* parent = nullptr);

    void setCard(SharedCard card);
    void setInputs(const CardRowInputs& inputs);
    void setCallbacks(Callbacks callbacks);
    // All three at once, laying the title out once (a list refilling).
    void setContent(SharedCard card, const CardRowInputs& inputs, Callbacks callbacks);

    CardRowInputs inputs() const;
    CardRowModel model() const;
    CardRowModel::Geometry geometryNow() const;
    // The selectable title; hidden while the title is not selectable.
    SelectableText* titleText() const { return m_titleText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hoverChanged() override;

private:
    void placeTitle();
    double titleHeight(const CardRowModel& model) const;
    double detailHeight(const CardRowModel& model) const;
    void perform(const QString& chord);

    const Strings& m_strings;
    SharedCard m_card;
    CardRowInputs m_inputs;
    // The row's trash button was clicked, and the card stays armed since.
    bool m_trashClicked = false;
    Callbacks m_callbacks;
    SelectableText* m_titleText;
    bool m_pressed = false;
    // The title's wrapped height for the last title, style and width
    // measured: a row is measured, placed and painted for each fill, and
    // each measure would lay the title out again.
    struct TitleHeight {
        QString text;
        TextStyle style;
        double width = 0;
        double height = 0;
    };
    mutable std::optional<TitleHeight> m_titleHeight;
};

} // namespace pelk
