#pragma once

#include "app/Model/OnboardingStep.h"
#include "app/Platform/LoginItemService.h"

#include "core/Platform/Uuid.h"

#include <QObject>

#include <cstddef>
#include <optional>
#include <vector>

namespace pelk {

class Preferences;
struct StashCard;

// The in-panel lessons as the panel sees them. The views read whether the
// row shows, the protection offer after a sensitive save, the copy that
// finished the last lesson and the row's measured height, and take the steps
// back and forward; the roles tell the lessons what the panel does and ask
// for the step and the row's height. The lessons' owner implements it; the
// views read it and follow `changed`, which it emits on every change of its
// own values and of the settings the lessons read.
class HUDOnboarding : public QObject {
    Q_OBJECT

public:
    // What the tour reads of the open drawer.
    struct Drawer {
        std::size_t cardCount = 0;
        std::vector<Uuid> seededCardIDs;
        std::vector<Uuid> seededFileIDs;
    };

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

    // --- What the panel's roles tell and ask
    // True when a tour has just begun.
    virtual bool prepare(const Drawer& drawer) = 0;
    virtual void panelOpened(bool deliberate, bool automatic) = 0;
    virtual void panelClosed() = 0;
    virtual void saved(const StashCard& card, bool isNew) = 0;
    virtual void refreshProtection() = 0;
    // True when the step moved.
    virtual bool advance(const Drawer& drawer) = 0;
    virtual bool back(const Drawer& drawer) = 0;
    virtual std::optional<OnboardingStep> step() const = 0;
    // The height the panel keeps for the row, in scaled points.
    virtual double height() const = 0;
    // The sample cards the tour put in the drawer.
    virtual std::vector<Uuid> sampleCardIDs() const = 0;
    // The login item the last lesson offers to turn on.
    virtual LoginItemStatus loginItemStatus() = 0;
    virtual void setLoginItemEnabled(bool on) = 0;
    virtual void openLoginItemSettings() = 0;
    virtual void recheckLoginItem() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace pelk
