#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/FieldRowModel.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/State/ShortcutChord.h"

#include <functional>

namespace pelk {

// One field of a card as a list row: name, value (masked while sensitive),
// copy glyph, favourite star, and the action strip under the pointer.
// A drag across the name or a clear value copies the selected text.
class FieldRowView : public HoverRow {
    Q_OBJECT
public:
    struct Callbacks {
        ViewCallback<void()> onReveal;
        ViewCallback<void()> onDiscard;
        ViewCallback<void()> onToggleFavorite;
        ViewCallback<void()> onPopOut;
        // The copied text, and whether it came from the value.
        ViewCallback<void(const QString&, bool)> onCopySelection;
        ViewCallback<void()> onSelect;
        ViewCallback<void()> onActivate;
        // Replays a chord into the panel's key handling; none outside it.
        ViewCallback<void(const ShortcutChord&)> performShortcut;
    };

    // Its name and value are selectable in `selectionGroup`.
    FieldRowView(const Strings& strings, SelectableTextGroup& selectionGroup, QWidget* parent = nullptr);

    // The field and the list's flags; which callbacks exist and the hover
    // and screen-reader flags come from the view itself.
    void setInputs(const FieldRowInputs& inputs);
    void setCallbacks(Callbacks callbacks);
    void setReorderable(bool reorderable);
    // Both at once, laying the texts out once (a list refilling its rows).
    void setContent(const FieldRowInputs& inputs, Callbacks callbacks);

    FieldRowInputs inputs() const;
    FieldRowModel model() const;
    // At the row's own width, or at the width a list is about to give it.
    FieldRowMetrics metrics(const FieldRowModel& model) const { return metrics(model, width()); }
    FieldRowMetrics metrics(const FieldRowModel& model, int width) const;
    FieldRowModel::Geometry geometryNow() const;

    static FieldRowModel::OneLine oneLine(const QString& text) { return FieldRowModel::oneLine(text); }
    // The selectable name and value; hidden while their text is not.
    SelectableText* nameText() const { return m_nameText; }
    SelectableText* valueText() const { return m_valueText; }

    static QString source(qsizetype location, qsizetype length, const QString& raw,
                          const std::vector<qsizetype>& origin)
    {
        return FieldRowModel::source(location, length, raw, origin);
    }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hoverChanged() override;

private:
    void runAction(FieldRowModel::Action action);
    // Lays the selectable texts over the name and the value.
    void placeTexts();

    const Strings& m_strings;
    FieldRowInputs m_inputs;
    Callbacks m_callbacks;
    bool m_reorderable = false;
    SelectableText* m_nameText;
    SelectableText* m_valueText;
};

} // namespace pelk
