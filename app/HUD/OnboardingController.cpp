/*
 * Runs the tour from the panel controller's side: it says how much height the tour takes, turns
 * key chords into its actions, switches on the app lock and trashes the sample cards. The key
 * handlers first go through onboardingGate and report by their result whether they took the key.
 * They choose by two pieces of state, the step kept in the preferences and whether the sensitive
 * prompt is visible, and the prompt comes before the step.
 */
#include "app/HUD/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyCodes.h"
#include "app/Services/AppLock.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/Onboarding.h"

#include <algorithm>

namespace pelk {

// Zero also closes onboardingGate, so a locked panel takes none of the tour's chords.
double HUDController::onboardingHeight() const
{
    if (!m_onboarding || m_lock.isLocked() || m_state->screen() == HUDScreen::locked)
        return 0;
    return m_onboarding->height();
}

bool HUDController::onboardingArrowsWork() const
{
    switch (m_state->screen()) {
    case HUDScreen::edit:
    case HUDScreen::capture:
        return false;
    case HUDScreen::search:
        return m_state->query().isEmpty();
    default:
        return true;
    }
}

// The masked modifiers must equal the chord, so a further modifier within the mask fails it.
// Passing also proves that m_onboarding is set, which the handlers and endOnboarding rely on when
// they dereference it.
bool HUDController::onboardingGate(std::uint32_t modifiers, std::uint32_t chord) const
{
    return (modifiers & KeyCodes::chordModifiers) == chord && m_onboarding && onboardingHeight() > 0;
}

void HUDController::endOnboarding()
{
    m_env.preferences.setOnboardingStep(OnboardingStep::done);
    m_onboarding->setSensitiveVisible(false);
}

bool HUDController::handleOnboardingShortcut(const QString& character, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command | KeyCodes::shift))
        return false;
    if (m_onboarding->sensitiveVisible()) {
        if (character != u"u" || m_env.preferences.appLockEnabled())
            return false;
        enableOnboardingLock();
        return true;
    }
    if (character != u"x" || m_env.preferences.onboardingStep() != OnboardingStep::finish)
        return false;
    trashOnboardingSamples();
    return true;
}

bool HUDController::handleOnboardingCommand(const QString& character, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command))
        return false;
    Preferences& preferences = m_env.preferences;
    const bool prompt = m_onboarding->sensitiveVisible();
    const bool finish = preferences.onboardingStep() == OnboardingStep::finish;
    // With the prompt open over a step other than finish, the first press closes only the prompt
    // and leaves the step; a second press ends the tour.
    if (character == u".") {
        if (prompt) {
            preferences.setOnboardingSensitivePrompt(SensitivePromptState::done);
            m_onboarding->setSensitiveVisible(false);
            return true;
        }
        if (finish)
            return false;
        endOnboarding();
        return true;
    }
    if (character == u",") {
        const bool applies = prompt ? !preferences.automaticBackupEnabled()
                                    : preferences.onboardingStep() == OnboardingStep::backup;
        if (!applies)
            return false;
        openBackupSettings();
        return true;
    }
    if (character == u"j") {
        if (!finish || prompt)
            return false;
        LoginItem& loginItem = m_onboarding->loginItem();
        const LoginItemStatus status = loginItem.status();
        // Works as a toggle, and a status of requiresApproval counts as on: the key then switches
        // the item off.
        loginItem.setEnabled(status == LoginItemStatus::notRegistered || status == LoginItemStatus::notFound);
        return true;
    }
    if (character == u"i") {
        if (!finish || prompt || m_onboarding->loginItem().status() != LoginItemStatus::requiresApproval)
            return false;
        m_onboarding->loginItem().openSettings();
        return true;
    }
    return false;
}

bool HUDController::moveOnboarding(bool forward, std::uint32_t modifiers)
{
    if (!onboardingGate(modifiers, KeyCodes::command) || m_onboarding->sensitiveVisible() || !onboardingArrowsWork())
        return false;
    const Onboarding::Drawer drawer = Onboarding::drawerOf(m_store);
    if (!forward)
        return m_onboarding->back(drawer);
    if (m_env.preferences.onboardingStep() != OnboardingStep::finish)
        return m_onboarding->advance(drawer);
    // Forward from the finish step has no lesson to go to and closes the tour instead.
    endOnboarding();
    return true;
}

void HUDController::enableOnboardingLock()
{
    if (!canEnableOnboardingLock())
        return;
    if (!m_env.preferences.appLockEnabled())
        m_env.preferences.setAppLockEnabled(true);
    if (m_onboarding)
        m_onboarding->refreshProtection();
}

void HUDController::trashOnboardingSamples()
{
    if (!m_onboarding)
        return;
    // A copy, so the list stays the same through the deletes and the check of the open card below.
    const std::vector<Uuid> samples = m_env.preferences.onboardingSampleCardIDs();
    for (const Uuid& id : samples) {
        // Trashed or deleted by hand already.
        if (!m_store.card(id))
            continue;
        // The first failure ends the run; samples deleted before it stay deleted.
        if (!m_store.deleteCard(id)) {
            flash(Strings::say("couldNotDeleteCard"), false, flashSeconds);
            return;
        }
    }
    // An open sample has just lost its card, so the panel leaves it for the search screen.
    const std::optional<Uuid>& open = m_state->openCardID();
    if (open && std::find(samples.begin(), samples.end(), *open) != samples.end())
        showSearch(false);
    refreshDefaultList();
}

} // namespace pelk
