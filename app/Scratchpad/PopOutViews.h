#pragma once

#include "app/HUD/KeyHint.h"

#include <QWidget>

namespace pelk {

class FloatingBand;
class FloatingEditor;
class FooterView;
class PopOutModel;
class ScratchpadPanel;
class Strings;

// The pop-out's content: the card's name as the title band, the field's
// name when it has one, a divider, the value, and the footer.
class PopOutRootView final : public QWidget {
    Q_OBJECT
public:
    // The band keeps this much clear on either side of the card's name.
    static constexpr double bandSidePadding = 78;

    // `strings` outlive the view.
    PopOutRootView(ScratchpadPanel& panel, PopOutModel& model, FloatingEditor& editor, const Strings& strings,
                   PerformShortcut perform);

    FloatingBand& band() const { return *m_band; }
    FooterView& footer() const { return *m_footer; }
    // The field-name line, null while it is hidden.
    QWidget* fieldLine() const;
    QRect dividerRect() const;

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PopOutModel& m_model;
    FloatingEditor& m_editor;
    const Strings& m_strings;
    FloatingBand* m_band;
    class FieldNameLine* m_fieldLine;
    class PopOutDivider* m_divider;
    QWidget* m_valueGap;
    FooterView* m_footer;
};

} // namespace pelk
