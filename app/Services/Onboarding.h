#pragma once

#include "app/Model/HUDOnboarding.h"
#include "app/Model/OnboardingStep.h"

#include "core/Platform/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class LoginItem;
class Preferences;
class Store;
struct StashCard;

// The first-use tour inside the HUD, one lesson at a time, and after it the
// one-time prompt to protect a drawer that holds sensitive values. Progress
// lives in the preferences, so a tour cut short by quitting goes on at the
// next launch; the counters are per run. The HUD's views reach it as
// `HUDOnboarding`. Main thread only.
class Onboarding final : public HUDOnboarding {
    Q_OBJECT
public:
    static Drawer drawerOf(const Store& store);

    // How the drawer changed under the tour; every kind is treated alike.
    enum class DrawerChange { restored, joinedSync };

    // Both outlive the object.
    Onboarding(Preferences& preferences, LoginItem& loginItem, QObject* parent = nullptr);

    // True when a tour has just begun.
    bool prepare(const Drawer& drawer) override;
    void panelOpened(bool deliberate, bool automatic) override;
    void panelClosed() override;
    void copiedField() override;
    void saved(const StashCard& card, bool isNew) override;
    void refreshProtection() override;
    // True when the step moved.
    bool advance(const Drawer& drawer) override;
    bool back(const Drawer& drawer) override;
    // The steps the row takes, over the drawer `setDrawerSource` reads (an
    // empty one without it).
    void advance() override;
    void back() override;
    void setDrawerSource(std::function<Drawer()> source) { m_drawerSource = std::move(source); }
    void restart();
    void drawerDidChange(DrawerChange change);

    std::optional<OnboardingStep> step() const override;
    void setStep(std::optional<OnboardingStep> step);
    bool isVisible() const override;
    // The height the HUD keeps for the row, in scaled points.
    double height() const override;
    std::vector<Uuid> sampleCardIDs() const override;
    bool isEligibleOpening() const { return m_isEligibleOpening; }
    bool sensitiveVisible() const override { return m_sensitiveVisible; }
    void setSensitiveVisible(bool visible) override;
    bool justCopied() const override { return m_justCopied; }
    std::optional<double> measuredHeight() const override { return m_measuredHeight; }
    void setMeasuredHeight(double height) override { setMeasuredHeight(std::optional<double>(height)); }
    // None goes back to the estimate.
    void setMeasuredHeight(std::optional<double> height);
    Preferences& preferences() const override { return m_preferences; }
    LoginItem& loginItem() const { return m_loginItem; }
    LoginItemStatus loginItemStatus() override;
    void setLoginItemEnabled(bool on) override;
    void openLoginItemSettings() override;
    void recheckLoginItem() override;

    void setOnShortcutReminder(std::function<void()> handler) { m_onShortcutReminder = std::move(handler); }

    static bool isLesson(std::optional<OnboardingStep> step) { return step && *step != OnboardingStep::done; }

private:
    Preferences& m_preferences;
    LoginItem& m_loginItem;
    bool m_isEligibleOpening = false;
    bool m_sensitiveVisible = false;
    bool m_wasClosed = false;
    bool m_reminded = false;
    bool m_justCopied = false;
    std::int64_t m_openings = 0;
    std::int64_t m_copiedDuringOpening = 0;
    std::optional<double> m_measuredHeight;
    std::function<void()> m_onShortcutReminder;
    std::function<Drawer()> m_drawerSource;
};

} // namespace pelk
