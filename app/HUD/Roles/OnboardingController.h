#pragma once

#include "app/HUD/State/OnboardingActions.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelk {

class AppLock;
class HUDState;
class MainQueue;
class HUDOnboarding;
class PanelActions;
class Preferences;
class Store;
class Strings;

// The in-panel lessons as the panel runs them: their chords and commands,
// the steps through the tour, the app lock turned on from it, the sample
// cards trashed at its end, and the room their row takes. The tour's own
// progress is the Onboarding service's; this keeps it told of the panel's
// openings and closings and of the settings its protection offer reads.
// Without the service the row takes no room and no key acts. The panel is
// asked through PanelActions and Panel. Main thread only.
class OnboardingController final : public QObject, public OnboardingActions {
public:
    // What the lessons ask of the panel beyond PanelActions.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void showSearch(bool automatic) = 0;
        // The lessons' row may have changed its height: the panel fits its
        // frame again.
        virtual void lessonsRowChanged() = 0;
    };

    // Everything outlives the controller.
    OnboardingController(HUDOnboarding& onboarding, Store& store, HUDState& state, AppLock& lock, MainQueue& queue,
                         Preferences& preferences, const Strings& strings, PanelActions& panel, Panel& host);

    // Follows the lessons, the application's activation and the settings
    // the protection offer reads from here on.
    void wire();

    // Whether the lessons may offer to turn the app lock on; by default
    // whenever the desktop can authenticate.
    void setCanEnableOnboardingLock(std::function<bool()> hook) { m_canEnableOnboardingLock = std::move(hook); }

    // --- What the panel tells the lessons
    void panelOpened(bool deliberate, bool automatic);
    void panelClosed();
    // The drawer was unlocked on an open panel: a tour may begin now.
    void unlocked();

    // --- OnboardingActions
    std::optional<OnboardingStep> onboardingStep() const override;
    double onboardingHeight() const override;
    bool onboardingArrowsWork() const override;
    bool canEnableOnboardingLock() const override;

    bool handleOnboardingShortcut(const QString& character, std::uint32_t modifiers) override;
    bool handleOnboardingCommand(const QString& character, std::uint32_t modifiers) override;
    bool moveOnboarding(bool forward, std::uint32_t modifiers) override;
    void enableOnboardingLock() override;
    void trashOnboardingSamples() override;

private:
    // Exactly `chord` held, over lessons whose row shows.
    bool onboardingGate(std::uint32_t modifiers, std::uint32_t chord) const;
    void endOnboarding();

    HUDOnboarding& m_onboarding;
    Store& m_store;
    HUDState& m_state;
    AppLock& m_lock;
    MainQueue& m_queue;
    Preferences& m_preferences;
    PanelActions& m_panel;
    Panel& m_host;
    const Strings& m_strings;
    std::function<bool()> m_canEnableOnboardingLock;
};

} // namespace pelk
