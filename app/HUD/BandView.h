#pragma once

#include "app/HUD/HUDContext.h"
#include "app/HUD/State/BandModel.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace pelk {

class BandButton;
class DropActions;
class HUDState;
class KeyActions;
class PanelActions;
class QueryFieldView;
class WatchActions;

// The strip across the top of the panel: where the user is on the left (the
// search field, a title, or a back control and a title), the mark and the
// hot-key hint in the middle (or the notch's gap), counts and the screen's
// buttons on the right. It keeps only which control the pointer is over;
// everything else is drawn from the state, the store and the controller.
class BandView : public QWidget {
    Q_OBJECT

public:
    BandView(HUDState& state, PanelActions& panel, KeyActions& keys, DropActions& drop, WatchActions& watch,
             const HUDContext& context, QWidget* parent = nullptr);
    ~BandView() override;

    const BandModel& model() const { return m_model; }
    BandInputs inputs() const;
    // The control under the pointer: a button's symbol or "‹".
    const std::optional<QString>& hoveredButton() const { return m_hovered; }
    QueryFieldView* field() const { return m_field; }
    // The controls of the right part, in order, and the back control.
    std::vector<QWidget*> buttons() const;
    QWidget* backButton() const;
    // Where the centre group stands.
    QRectF centreRect() const { return m_centre; }
    // Whether the hot-key hint stands beside the mark: it gives its room to
    // counts that would not fit beside it.
    bool hintShown() const { return m_hintShown; }
    // Where the counts stand, how wide they are whole, and the counts
    // before the star as drawn.
    QRectF metaRect() const { return m_metaArea; }
    double metaWidth() const;
    QString shownMeta() const;

    QSize sizeHint() const override;
    // The panel's interface scale, which the band's controls draw at.
    double scale() const;

    // The band's controls report the pointer entering and leaving them.
    void enterControl(const QString& name);
    void leaveControl(const QString& name);
    void perform(BandModel::Action action);
    void goBack();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();
    void applyFieldLook();
    // The hot-key hint's width as the centre group typesets it.
    double hintWidth() const;
    QString helpFor(BandModel::Action action) const;

    HUDState& m_state;
    PanelActions& m_panel;
    KeyActions& m_keys;
    DropActions& m_drop;
    WatchActions& m_watch;
    const HUDContext& m_context;
    BandModel m_model;
    std::optional<QString> m_hovered;
    QueryFieldView* m_field = nullptr;
    BandButton* m_back = nullptr;
    std::vector<BandButton*> m_buttons;
    QWidget* m_mark = nullptr;
    QRectF m_centre;
    QRectF m_leftArea;
    QRectF m_metaArea;
    bool m_hintShown = false;
    // The scale and hint of the last layout: with the model, all a layout
    // reads besides the width.
    double m_laidScale = 0;
    QString m_laidHint;
    // The last few measures of the counts and the last of the hint, with
    // what they measured.
    struct MetaMeasure {
        BandModel::Meta meta;
        double scale = 0;
        double width = 0;
    };
    mutable std::array<MetaMeasure, 4> m_metaMeasures{};
    mutable std::size_t m_nextMetaMeasure = 0;
    struct HintMeasure {
        QString hint;
        double scale = 0;
        double width = 0;
    };
    mutable HintMeasure m_hintMeasure;
};

} // namespace pelk
