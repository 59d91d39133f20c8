#pragma once

#include "app/HUD/DeferredFocus.h"
#include "app/HUD/PlaceholderTextView.h"
#include "app/HUD/State/FieldCommand.h"

#include "core/Platform/MainQueue.h"

#include <functional>

namespace pelk {

// The card editor's editor of one field value: it keeps the value (line
// breaks included) in step with its owner, grows with its text from one line
// up to `maxLines` and scrolls beyond, keeps Return and the up and down
// arrows for itself and offers every other command to its owner. A focus
// request from the owner selects the whole value.
class ValueEditorView : public PlaceholderTextView {
    Q_OBJECT

public:
    // `queue` runs the deferred focus requests and outlives the editor.
    ValueEditorView(MainQueue& queue, const Strings& strings, QWidget* parent = nullptr);
    ~ValueEditorView() override;

    // The height `text` takes at `width` in `font`, laid out as the editor
    // lays it out.
    static double measuredHeight(const QString& text, const QFont& font, double width);
    // One line of `font`.
    static double lineHeight(const QFont& font);
    // The editor's height for `text`: at least one line, at most `maxLines`,
    // rounded up to a whole point.
    static double fittingHeight(const QString& text, const QFont& font, double width, int maxLines);

    // The owner's value; not written while the input method composes.
    void setBoundText(const QString& text);
    void setOnTextChange(std::function<void(const QString&)> onChange) { m_onTextChange = std::move(onChange); }
    void setOnCommand(std::function<bool(FieldCommand::Selector)> onCommand) { m_onCommand = std::move(onCommand); }
    void setMaxLines(int lines);
    void setEditorFont(const QFont& font);
    void setColours(const QColor& text, const QColor& caret);
    void requestFocus(bool isFocused, std::function<bool()> stillFocused = {});

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool offerCommand(const QKeyEvent& event);

    DeferredFocus m_focus;
    std::function<void(const QString&)> m_onTextChange;
    std::function<bool(FieldCommand::Selector)> m_onCommand;
    bool m_settingText = false;
    int m_maxLines = 6;
};

} // namespace pelk
