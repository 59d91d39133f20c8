#pragma once

#include <QObject>

#include <optional>

namespace pelk {

class Preferences;

// The in-panel lessons as the panel's views see them: whether the row shows,
// the protection offer after a sensitive save, the copy that finished the
// last lesson, the row's measured height, and the steps back and forward.
// The lessons' owner implements it; the views read it and follow `changed`,
// which it emits on every change of its own values and of the settings the
// lessons read.
class HUDOnboarding : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~HUDOnboarding() override = default;

    virtual bool isVisible() const = 0;
    // The row offers to protect a card just saved with a sensitive field.
    virtual bool sensitiveVisible() const = 0;
    virtual void setSensitiveVisible(bool visible) = 0;
    // The copy that finished the search-and-copy lesson has just happened.
    virtual bool justCopied() const = 0;
    virtual std::optional<double> measuredHeight() const = 0;
    virtual void setMeasuredHeight(double height) = 0;
    // The settings the lessons live in.
    virtual Preferences& preferences() const = 0;
    virtual void advance() = 0;
    virtual void back() = 0;
    // A field's value was copied from a row.
    virtual void copiedField() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace pelk
