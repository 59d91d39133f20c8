#pragma once

#include "app/HUD/DeferredFocus.h"
#include "app/HUD/State/FieldCommand.h"
#include "app/HUD/State/QueryFieldEditor.h"

#include "core/Platform/MainQueue.h"

#include <QLineEdit>

#include <functional>

namespace pelk {

// The panel's one-line text field: the query in the band, the drop screen's
// card query, and the editor's one-line fields. It keeps its text on one
// line both ways, draws its placeholder and a caret in colours of its own,
// takes the focus when its owner asks, and offers every editing command to
// its owner as a FieldCommand before performing it.
class QueryFieldView : public QLineEdit, public QueryFieldEditor {
    Q_OBJECT

public:
    struct Look {
        QColor text;
        QColor placeholder;
        QColor caret;
        QFont font;
        friend bool operator==(const Look&, const Look&) = default;
    };

    // `queue` runs the deferred focus requests and outlives the field.
    explicit QueryFieldView(MainQueue& queue, QWidget* parent = nullptr);
    ~QueryFieldView() override;

    // Line breaks (LF, VT, FF, CR, NEL, LS, PS; CR LF as one) become single
    // spaces, with empty lines dropped; text without one is returned as is.
    static QString oneLine(const QString& text);

    // The owner's value: shown as one line, written only when it differs.
    void setBoundText(const QString& text);
    // Told on every edit with the one-line text.
    void setOnTextChange(std::function<void(const QString&)> onChange) { m_onTextChange = std::move(onChange); }
    // The owner's command handler; true means handled, and the field then
    // does not perform the command.
    void setOnCommand(std::function<bool(const FieldCommand&)> onCommand) { m_onCommand = std::move(onCommand); }
    void setOnFocus(std::function<void()> onFocus) { m_onFocus = std::move(onFocus); }
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // `isFocused` true queues one focus step after this update; it moves the
    // focus into the field unless a later request withdrew it, `stillFocused`
    // answers false, or the field has it already. It never calls onFocus.
    void requestFocus(bool isFocused, std::function<bool()> stillFocused = {});

    // The input method is composing text in the field.
    bool hasMarkedText() const { return !m_preedit.isEmpty(); }
    // Where the caret is painted, in the field's coordinates.
    QRect caretRect() const { return cursorRect(); }

    // --- QueryFieldEditor
    bool focusFirstTextField() override;
    bool isEditing() const override;
    void moveCaretToEnd() override;
    bool offerToInputMethod(const KeyPress& key) override;
    void insertAtCaret(const QString& text) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void unparkCaret();
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Offers the key's command to the owner; true when the owner took it.
    bool offerCommand(const QKeyEvent& event);
    void edited(const QString& text);

    DeferredFocus m_focus;
    std::function<void(const QString&)> m_onTextChange;
    std::function<bool(const FieldCommand&)> m_onCommand;
    std::function<void()> m_onFocus;
    bool m_placingFromDraft = false;
    // The caret was put at the start only to show a long line's start.
    bool m_caretParked = false;
    QString m_preedit;
    Look m_look;
    bool m_lookSet = false;
};

} // namespace pelk
