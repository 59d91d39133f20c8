#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/HoverRow.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

#ifndef Q_MOC_RUN
#include "app/Design/Palette.h"
#include "app/HUD/State/DraftField.h"
#include "app/HUD/State/FieldCommand.h"
#endif

namespace pelk {

class HUDTooltip;
class MainQueue;
class Strings;
class QueryFieldView;
class ValueEditorView;

// A small clickable badge of the card editor: a pill with a short label, or
// the favourite star; the pointer over it lays the control hover on it.
class EditorPill : public HoverRow {
    Q_OBJECT
public:
    explicit EditorPill(QWidget* parent = nullptr);

    // A pill with `label` in the colour of `role`; none: the favourite star.
    void setLabel(std::optional<QString> label, Rgba Palette::*role);
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    const std::optional<QString>& label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QString> m_label;
    Rgba Palette::*m_role = &Palette::muted;
    ViewCallback<void()> m_onClick;
};

// The title or keywords row of the editor: a label 110 wide and the
// one-line field, on the hover plate while it has the editor's focus.
class EditorTextRow : public QWidget {
    Q_OBJECT
public:
    EditorTextRow(MainQueue& queue, QWidget* parent = nullptr);

    QueryFieldView* field() const { return m_field; }
    void setRow(const QString& label, const QString& placeholder, const QString& text, bool isFocused);
    bool isFocused() const { return m_focused; }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QueryFieldView* m_field;
    QString m_label;
    bool m_focused = false;
    ViewCallback<void()> m_onClick;
};

// One field of the draft in the editor: its name on one line, its value on
// up to six, the type, "hidden" and favourite badges, and the grip that
// drags the row to another place. It holds no data: the screen gives it the
// field and the focus, and it reports edits, clicks, hovers and drags.
class EditorFieldRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        DraftField field;
        bool nameFocused = false;
        bool valueFocused = false;
        bool hovered = false;
        bool lifted = false;
        bool isFocused() const { return nameFocused || valueFocused; }
    };
    enum class Badge { type, sensitive, favorite };
    struct Callbacks {
        ViewCallback<void(const QString&)> nameChanged;
        ViewCallback<void(const QString&)> valueChanged;
        ViewCallback<void(bool value)> focused; // the user focused the name or the value
        ViewCallback<bool(FieldCommand::Selector)> command;
        ViewCallback<void(const QString&)> copySensitive;
        ViewCallback<void(Badge)> badgeClicked;
        ViewCallback<void(bool inside)> hover;
        ViewCallback<void(double distance)> dragChanged;
        ViewCallback<void(double distance)> dragEnded;
        std::function<bool()> nameStillFocused;
        std::function<bool()> valueStillFocused;
    };

    EditorFieldRow(MainQueue& queue, HUDTooltip& tooltip, const Strings& strings, QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    QueryFieldView* nameEditor() const { return m_name; }
    ValueEditorView* valueEditor() const { return m_value; }
    EditorPill* typePill() const { return m_type; }
    EditorPill* sensitivePill() const { return m_sensitive; }
    EditorPill* favoriteMark() const { return m_favorite; }
    QWidget* grip() const;
    // The grip shows (it keeps its place either way).
    bool gripShows() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Grip;
    void layOut();
    double valueWidth(int width) const;
    double badgesWidth() const;

    const Strings& m_strings;
    Inputs m_inputs;
    Callbacks m_callbacks;
    QueryFieldView* m_name;
    ValueEditorView* m_value;
    EditorPill* m_type;
    EditorPill* m_sensitive;
    EditorPill* m_favorite;
    Grip* m_grip;
    // The value's font and placeholder colour as last set.
    std::pair<QFont, QColor> m_valueLook;
};

// The editor's row that adds a field.
class AddFieldRow : public HoverRow {
    Q_OBJECT
public:
    AddFieldRow(HUDTooltip& tooltip, const Strings& strings, QWidget* parent = nullptr);

    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Strings& m_strings;
    ViewCallback<void()> m_onClick;
};

} // namespace pelk
