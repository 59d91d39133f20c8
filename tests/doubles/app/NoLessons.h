/*
 * Answers the onboarding interface with constants: queries give false, zero, nothing or an empty
 * list, and commands have empty bodies. No call changes what a later one returns, so order does
 * not matter. The one thing it holds is a reference to the caller's preferences.
 */
#pragma once

#include "app/Model/HUDOnboarding.h"

namespace pelk::test {

// The lessons of a panel that has none: no row, no step, no height, no
// login item to offer; what the panel tells them goes nowhere.
class NoLessons : public HUDOnboarding {
public:
    // The preferences are kept by reference, not copied, so they must outlive this object.
    explicit NoLessons(Preferences& preferences) : m_preferences(preferences) { }

    bool isVisible() const override { return false; }
    bool sensitiveVisible() const override { return false; }
    void setSensitiveVisible(bool) override { }
    bool justCopied() const override { return false; }
    std::optional<double> measuredHeight() const override { return std::nullopt; }
    void setMeasuredHeight(double) override { }
    // Const applies to the reference, not to what it names, so callers still get the test's own
    // preferences to change.
    Preferences& preferences() const override { return m_preferences; }
    void advance() override { }
    void back() override { }
    void copiedField() override { }

    bool prepare(const Drawer&) override { return false; }
    void panelOpened(bool, bool) override { }
    void panelClosed() override { }
    void saved(const StashCard&, bool) override { }
    void refreshProtection() override { }
    // False whatever the drawer, in line with `prepare` and the empty `step`.
    bool advance(const Drawer&) override { return false; }
    bool back(const Drawer&) override { return false; }
    std::optional<OnboardingStep> step() const override { return std::nullopt; }
    double height() const override { return 0; }
    std::vector<Uuid> sampleCardIDs() const override { return {}; }
    LoginItemStatus loginItemStatus() override { return LoginItemStatus::notFound; }
    void setLoginItemEnabled(bool) override { }
    void openLoginItemSettings() override { }
    void recheckLoginItem() override { }

private:
    Preferences& m_preferences;
};

} // namespace pelk::test
