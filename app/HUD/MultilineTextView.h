#pragma once

#include "app/HUD/PlaceholderTextView.h"

#include <QColor>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#ifndef Q_MOC_RUN
#include "app/HUD/State/FieldCommand.h"
#endif

namespace pelk {

class MainQueue;
class Strings;

// The capture screen's text box: a placeholder text view kept in step with
// its owner's text. Every edit writes the whole text back, every command it
// is about to perform (a line break, a caret move, a deletion, Escape) is
// offered to the owner first, and the text's height is reported a queue turn
// later, rounded up and only when it moved by a point or more.
class MultilineTextView : public PlaceholderTextView {
    Q_OBJECT

public:
    struct Config {
        QString text;
        QString placeholder;
        QColor textColour;
        QColor placeholderColour;
        QColor caretColour;
        bool isFocused = false;
        bool isEditable = true;
    };
    // Where the height goes: read to compare, written when it moved.
    struct HeightBinding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    // `queue` runs the height reports and focus claims and outlives the view.
    MultilineTextView(MainQueue& queue, const Strings& strings, QWidget* parent = nullptr);
    ~MultilineTextView() override;

    static constexpr double topInset = 2;

    void setOnTextChange(std::function<void(const QString&)> onChange) { m_onTextChange = std::move(onChange); }
    void setOnCommand(std::function<bool(FieldCommand::Selector)> onCommand) { m_onCommand = std::move(onCommand); }
    void setContentHeight(std::optional<HeightBinding> binding) { m_height = std::move(binding); }

    // The owner's rebuild: puts the bound text in (never during an input
    // method's composition), the look, and claims the focus while asked to.
    void update(const Config& config);

    // The text's laid-out height with its insets, rounded up. Measuring
    // stops once it passes `ceiling`: a box that never grows beyond it needs
    // no more, and a long text is not laid out on every keystroke.
    double contentHeight() const;
    void setHeightCeiling(double ceiling) { m_ceiling = ceiling; }
    void reportHeight();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MainQueue& m_queue;
    std::function<void(const QString&)> m_onTextChange;
    std::function<bool(FieldCommand::Selector)> m_onCommand;
    std::optional<HeightBinding> m_height;
    bool m_settingText = false;
    double m_ceiling = std::numeric_limits<double>::infinity();
    // Ends the queued work of a destroyed view.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelk
