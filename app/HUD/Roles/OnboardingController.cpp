/*
 * Carries the panel's keys and openings into the in-panel lessons. A key press arrives as a
 * character and a modifier mask, passes one shared gate, and ends in a change to the preferences,
 * the tour or the store; the handlers answer false when the key did not apply. The constructor
 * connects nothing, so wire() has to run before the lessons follow any setting. From then on,
 * changes end in lessonsRowChanged(), which lets the host fit the row again.
 */
#include "app/HUD/Roles/OnboardingController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyCodes.h"
#include "app/Services/AppLock.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/Onboarding.h"

#include "core/Platform/MainQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace pelk {

OnboardingController::OnboardingController(HUDOnboarding& onboarding, Store& store, HUDState& state, AppLock& lock,
                                           MainQueue& queue, Preferences& preferences, const Strings& strings,
                                           PanelActions& panel, Panel& host)
    : m_onboarding(onboarding)
    , m_store(store)
    , m_state(state)
    , m_lock(lock)
    , m_queue(queue)
    , m_preferences(preferences)
    , m_panel(panel)
    , m_host(host)
    , m_strings(strings)
{
}

void OnboardingController::wire()
{
    QPointer<OnboardingController> self = this;
    MainQueue& queue = m_queue;
    // Posted work runs after the signal that caused it has returned, so the row is measured once
    // the change is complete. The QPointer drops work whose controller has died by then.
    auto nextTurn = [self, &queue](std::function<void(OnboardingController&)> work) {
        queue.post([self, work = std::move(work)] {
            if (self)
                work(*self);
        });
    };
    connect(&m_onboarding, &HUDOnboarding::changed, this,
            [nextTurn] { nextTurn([](OnboardingController& lessons) { lessons.m_host.lessonsRowChanged(); }); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // The login item and the protection settings may have changed while the application
            // was inactive, so both are read again before the row is measured.
            m_onboarding.recheckLoginItem();
            m_onboarding.refreshProtection();
            m_host.lessonsRowChanged();
        });
    }
    auto protection = [nextTurn] {
        nextTurn([](OnboardingController& lessons) {
            lessons.m_onboarding.refreshProtection();
            lessons.m_host.lessonsRowChanged();
        });
    };
    connect(&m_preferences, &Preferences::appLockEnabledChanged, this, protection);
    connect(&m_preferences, &Preferences::automaticBackupEnabledChanged, this, protection);
    // Run once by hand: the connections above report later changes, not the values the preferences
    // already hold.
    protection();
}

// --- What the panel tells the lessons

void OnboardingController::panelOpened(bool deliberate, bool automatic)
{
    m_onboarding.panelOpened(deliberate, automatic);
}

void OnboardingController::panelClosed() { m_onboarding.panelClosed(); }

void OnboardingController::unlocked()
{
    // The store's contents are handed over before the opening is reported, so a tour that begins
    // in the second call meets the unlocked drawer. The arguments count this as a deliberate
    // opening, not an automatic one.
    m_onboarding.prepare(Onboarding::drawerOf(m_store));
    m_onboarding.panelOpened(true, false);
}

// --- OnboardingActions

std::optional<OnboardingStep> OnboardingController::onboardingStep() const { return m_onboarding.step(); }

double OnboardingController::onboardingHeight() const
{
    // A height of zero also shuts onboardingGate(), so the lessons' chords stop working together
    // with the row. Both tests count because lock and screen can differ for a moment: the lock
    // opens first, and the screen leaves locked when the panel is configured anew.
    if (m_lock.isLocked() || m_state.screen() == HUDScreen::locked)
        return 0;
    return m_onboarding.height();
}

bool OnboardingController::onboardingArrowsWork() const
{
    switch (m_state.screen()) {
    case HUDScreen::edit:
    case HUDScreen::capture:
        return false;
    case HUDScreen::search:
        // Once something is typed, the arrows are left to the search field.
        return m_state.query().isEmpty();
    default:
        return true;
    }
}

bool OnboardingController::canEnableOnboardingLock() const
{
    // A hook replaces the desktop's answer altogether; it is not combined with it.
    if (m_canEnableOnboardingLock)
        return m_canEnableOnboardingLock();
    return m_lock.authenticationAvailability() == AuthenticationAvailability::available;
}

bool OnboardingController::onboardingGate(std::uint32_t modifiers, std::uint32_t chord) const
{
    // Modifiers outside the mask are ignored, the rest must match exactly. Command with Shift
    // therefore fails a gate that asks for Command alone, and one press cannot act in both
    // handlers below.
    return (modifiers & KeyCodes::chordModifiers) == chord && onboardingHeight() > 0;
}

void OnboardingController::endOnboarding()
{
    m_preferences.setOnboardingStep(OnboardingStep::done);
    m_onboarding.setSensitiveVisible(false);
}

bool OnboardingController::handleOnboardingShortcut(const QString& character, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command | KeyCodes::shift))
        return false;
    // The sensitive prompt goes before the tour's step: while it shows, the samples cannot be
    // trashed from here, even at the finish.
    if (m_onboarding.sensitiveVisible()) {
        if (character != u"u" || m_preferences.appLockEnabled())
            return false;
        enableOnboardingLock();
        return true;
    }
    if (character != u"x" || m_preferences.onboardingStep() != OnboardingStep::finish)
        return false;
    trashOnboardingSamples();
    return true;
}

bool OnboardingController::handleOnboardingCommand(const QString& character, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command))
        return false;
    Preferences& preferences = m_preferences;
    const bool prompt = m_onboarding.sensitiveVisible();
    const bool finish = preferences.onboardingStep() == OnboardingStep::finish;
    if (character == u".") {
        // The prompt is answered on its own and the tour keeps its step; a second press then ends
        // the tour.
        if (prompt) {
            preferences.setOnboardingSensitivePrompt(SensitivePromptState::done);
            m_onboarding.setSensitiveVisible(false);
            return true;
        }
        if (finish)
            return false;
        endOnboarding();
        return true;
    }
    if (character == u",") {
        // Over the prompt the chord applies while automatic backup is off, whatever the step.
        // Without the prompt it belongs to the backup step.
        const bool applies =
            prompt ? !preferences.automaticBackupEnabled() : preferences.onboardingStep() == OnboardingStep::backup;
        if (!applies)
            return false;
        m_panel.openBackupSettings();
        return true;
    }
    if (character == u"j") {
        if (!finish || prompt)
            return false;
        const LoginItemStatus status = m_onboarding.loginItemStatus();
        // The chord is a toggle: notRegistered and notFound ask for the login item to be turned
        // on, every other status, requiresApproval included, for it to be turned off.
        m_onboarding.setLoginItemEnabled(status == LoginItemStatus::notRegistered
                                         || status == LoginItemStatus::notFound);
        return true;
    }
    if (character == u"i") {
        if (!finish || prompt || m_onboarding.loginItemStatus() != LoginItemStatus::requiresApproval)
            return false;
        m_onboarding.openLoginItemSettings();
        return true;
    }
    return false;
}

bool OnboardingController::moveOnboarding(bool forward, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command) || m_onboarding.sensitiveVisible() || !onboardingArrowsWork())
        return false;
    const HUDOnboarding::Drawer drawer = Onboarding::drawerOf(m_store);
    if (!forward)
        return m_onboarding.back(drawer);
    // The last step has nothing to advance to, so going forward from it ends the tour.
    if (m_preferences.onboardingStep() != OnboardingStep::finish)
        return m_onboarding.advance(drawer);
    endOnboarding();
    return true;
}

void OnboardingController::enableOnboardingLock()
{
    if (!canEnableOnboardingLock())
        return;
    if (!m_preferences.appLockEnabled())
        m_preferences.setAppLockEnabled(true);
    // The preference's own signal refreshes the offer a queue turn later; this call brings it up
    // to date before the handler returns.
    m_onboarding.refreshProtection();
}

void OnboardingController::trashOnboardingSamples()
{
    const std::vector<Uuid> samples = m_onboarding.sampleCardIDs();
    if (samples.empty())
        return;
    for (const Uuid& id : samples) {
        // Trashed or deleted by hand already.
        if (!m_store.card(id))
            continue;
        // A refusal ends the run. Cards deleted before it stay deleted, and another try skips them
        // through the check above.
        if (!m_store.deleteCard(id)) {
            m_panel.flash(m_strings.say("couldNotDeleteCard"), false, PanelActions::flashSeconds);
            return;
        }
    }
    // A sample that was open is gone now, so the panel leaves it for the search.
    const std::optional<Uuid>& open = m_state.openCardID();
    if (open && std::find(samples.begin(), samples.end(), *open) != samples.end())
        m_host.showSearch(false);
    m_panel.refreshDefaultList();
}

} // namespace pelk
