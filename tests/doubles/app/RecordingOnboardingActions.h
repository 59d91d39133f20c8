/*
 * Plays the lessons role for a test: queries return public fields, and the three handlers each
 * have a switch that decides both the answer and whether the call is logged. The switches start
 * off, so a fresh double declines every key and move, and a missing entry may mean declined as
 * well as not called.
 */
#pragma once

#include "app/HUD/State/OnboardingActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The lessons, acting on request; a key or a move is recorded only when
// it acts.
class RecordingOnboardingActions : public virtual OnboardingActions, public virtual CallRecord {
public:
    std::optional<OnboardingStep> onboardingStepValue;
    double onboardingHeightValue = 0;
    bool arrowsWork = false;
    bool lockCanBeEnabled = false;
    bool onboardingShortcutActs = false;
    bool onboardingCommandActs = false;
    bool onboardingMoves = false;

    std::optional<OnboardingStep> onboardingStep() const override { return onboardingStepValue; }
    double onboardingHeight() const override { return onboardingHeightValue; }
    bool onboardingArrowsWork() const override { return arrowsWork; }
    bool canEnableOnboardingLock() const override { return lockCanBeEnabled; }

    // The unnamed number is ignored here and in the other two handlers, so neither the answer nor
    // the log depends on it.
    bool handleOnboardingShortcut(const QString& character, std::uint32_t) override
    {
        if (onboardingShortcutActs)
            record("handleOnboardingShortcut", character);
        return onboardingShortcutActs;
    }
    bool handleOnboardingCommand(const QString& character, std::uint32_t) override
    {
        if (onboardingCommandActs)
            record("handleOnboardingCommand", character);
        return onboardingCommandActs;
    }
    bool moveOnboarding(bool forward, std::uint32_t) override
    {
        // The result says whether the move acted, not which way it went: with the switch on,
        // moveOnboarding(false, 0) logs false and returns true.
        if (onboardingMoves)
            record("moveOnboarding", forward);
        return onboardingMoves;
    }
    // Logged without looking at lockCanBeEnabled, and without changing it.
    void enableOnboardingLock() override { record("enableOnboardingLock"); }
    void trashOnboardingSamples() override { record("trashOnboardingSamples"); }
};

} // namespace pelk::test
