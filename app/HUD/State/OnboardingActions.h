#pragma once

#include "app/Model/OnboardingStep.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace pelk {

// The in-panel lessons: their step and row, and their keys and buttons.
// Main thread only.
class OnboardingActions {
public:
    virtual ~OnboardingActions() = default;

    // The step of the in-panel lessons; none without lessons or step.
    virtual std::optional<OnboardingStep> onboardingStep() const = 0;
    // The lessons' row: its reserved height, whether Ctrl+Left and Ctrl+Right step the
    // lessons here, and whether the lessons may offer to turn the app lock on.
    virtual double onboardingHeight() const = 0;
    virtual bool onboardingArrowsWork() const = 0;
    virtual bool canEnableOnboardingLock() const = 0;

    // Each answers whether it acted.
    virtual bool handleOnboardingShortcut(const QString& character, std::uint32_t modifiers) = 0;
    virtual bool handleOnboardingCommand(const QString& character, std::uint32_t modifiers) = 0;
    virtual bool moveOnboarding(bool forward, std::uint32_t modifiers) = 0;
    virtual void enableOnboardingLock() = 0;
    virtual void trashOnboardingSamples() = 0;
};

} // namespace pelk
