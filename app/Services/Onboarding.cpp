/*
 * Moves the first-use tour through its steps and decides when its row or the prompt about
 * sensitive values shows. The step, the prompt's state and the sample IDs are kept in the
 * preferences, while the flags about openings and copies live in this object. Panel events, a
 * copied field, a saved card and the advance and back calls can move the step. Visibility is
 * worked out on demand from an eligible opening combined with a current lesson or the prompt.
 * `prepare` should come before the first opening, as it records the starting step when there is
 * none.
 */
#include "app/Services/Onboarding.h"

#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/LoginItem.h"

#include "core/Model/StashCard.h"

#include <QChar>
#include <QString>

namespace pelk {

Onboarding::Drawer Onboarding::drawerOf(const Store& store)
{
    return {store.cardCount(), store.seededCardIDs(), store.seededFileIDs()};
}

// A step already stored means the tour comes from an earlier run, so it counts as closed before
// and the first opening can continue it.
Onboarding::Onboarding(Preferences& preferences, LoginItem& loginItem, QObject* parent)
    : HUDOnboarding(parent)
    , m_preferences(preferences)
    , m_loginItem(loginItem)
    , m_wasClosed(preferences.onboardingStep().has_value())
{
    // Changes in the preferences are passed on as `changed`, so `setStep`, `advance` and `back`
    // emit nothing themselves.
    connect(&m_preferences, &Preferences::onboardingStepChanged, this, &Onboarding::changed);
    connect(&m_preferences, &Preferences::onboardingSensitivePromptChanged, this, &Onboarding::changed);
    connect(&m_preferences, &Preferences::appLockEnabledChanged, this, &Onboarding::changed);
    connect(&m_preferences, &Preferences::automaticBackupEnabledChanged, this, &Onboarding::changed);
    connect(&m_loginItem, &LoginItem::changed, this, &Onboarding::changed);
}

std::optional<OnboardingStep> Onboarding::step() const { return m_preferences.onboardingStep(); }

void Onboarding::setStep(std::optional<OnboardingStep> step) { m_preferences.setOnboardingStep(step); }

bool Onboarding::prepare(const Drawer& drawer)
{
    // Any stored step ends it here, `done` included, so a finished tour does not begin again.
    if (step())
        return false;
    m_preferences.setOnboardingSampleCardIDs(drawer.seededCardIDs);
    m_preferences.setOnboardingSampleFileIDs(drawer.seededFileIDs);
    // Without seeded cards there is nothing to tour, and the step goes straight to `done`.
    setStep(drawer.seededCardIDs.empty() ? OnboardingStep::done : OnboardingStep::showPanel);
    return step() == OnboardingStep::showPanel;
}

void Onboarding::panelOpened(bool deliberate, bool automatic)
{
    ++m_openings;
    // The old value is needed below, after the member is set. In a fresh tour it is false, so the
    // first opening stays at `showPanel`; after a close, an opening that is not automatic finds it
    // true and moves on to `welcome`.
    const bool wasClosed = m_wasClosed;
    if (step() == OnboardingStep::showPanel && !automatic && wasClosed)
        setStep(OnboardingStep::welcome);
    const bool continuesTour = wasClosed && isLesson(step());
    m_wasClosed = true;
    m_isEligibleOpening = continuesTour || deliberate;
    // The prompt waits until the tour is over and the user opens the panel deliberately.
    m_sensitiveVisible = deliberate && step() == OnboardingStep::done
                         && m_preferences.onboardingSensitivePrompt() == SensitivePromptState::pending;
    // Has to follow the assignment above, since it may hide the prompt again when both protections
    // are already on.
    refreshProtection();
    if (isVisible() && step() == OnboardingStep::finish)
        m_loginItem.forgetStatus();
    Q_EMIT changed();
}

void Onboarding::panelClosed()
{
    const auto now = step();
    const bool early = now == OnboardingStep::showPanel || now == OnboardingStep::welcome
                       || now == OnboardingStep::drawer || now == OnboardingStep::cards;
    // The reminder comes at most once until `restart`; the flag is set even when no handler is
    // installed.
    if (early && !m_reminded) {
        m_reminded = true;
        if (m_onShortcutReminder)
            m_onShortcutReminder();
    }
    m_wasClosed = true;
    m_isEligibleOpening = false;
    m_sensitiveVisible = false;
    // The mark outlives the close of the opening in which the copy was made. A copy in opening 3
    // survives that close (3 < 3 is false) and is cleared when opening 4 closes.
    if (m_justCopied && m_copiedDuringOpening < m_openings)
        m_justCopied = false;
    Q_EMIT changed();
}

void Onboarding::copiedField()
{
    if (step() != OnboardingStep::searchAndCopy)
        return;
    setStep(OnboardingStep::createCard);
    m_justCopied = true;
    m_copiedDuringOpening = m_openings;
    Q_EMIT changed();
}

void Onboarding::saved(const StashCard& card, bool isNew)
{
    // Read once, so the test near the end uses the step the save found, even after `setStep` has
    // moved it.
    const auto onEntry = step();
    if (onEntry == OnboardingStep::createCard && isNew)
        setStep(OnboardingStep::tips);
    // The prompt leaves `notYet` once; later saves stop here.
    if (m_preferences.onboardingSensitivePrompt() != SensitivePromptState::notYet)
        return;
    bool sensitiveValue = false;
    for (const auto& field : card.fields) {
        // A sensitive field holding only white space does not count.
        if (field.isSensitive && !QString::fromStdString(field.value).trimmed().isEmpty()) {
            sensitiveValue = true;
            break;
        }
    }
    if (!sensitiveValue)
        return;
    m_preferences.setOnboardingSensitivePrompt(SensitivePromptState::pending);
    refreshProtection();
    // During the tour the prompt stays pending, and a later deliberate opening shows it.
    if (onEntry != OnboardingStep::done)
        return;
    // Checked again because `refreshProtection` may just have settled the prompt.
    if (m_isEligibleOpening && m_preferences.onboardingSensitivePrompt() == SensitivePromptState::pending) {
        m_sensitiveVisible = true;
        Q_EMIT changed();
    }
}

void Onboarding::refreshProtection()
{
    // Both app lock and automatic backup must be on; with only one, the prompt stays pending.
    if (m_preferences.onboardingSensitivePrompt() == SensitivePromptState::pending && m_preferences.appLockEnabled()
        && m_preferences.automaticBackupEnabled()) {
        m_preferences.setOnboardingSensitivePrompt(SensitivePromptState::done);
        m_sensitiveVisible = false;
        Q_EMIT changed();
    }
}

bool Onboarding::advance(const Drawer& drawer)
{
    const auto now = step();
    if (!now)
        return false;
    std::optional<OnboardingStep> next;
    switch (*now) {
    case OnboardingStep::showPanel:
        next = OnboardingStep::welcome;
        break;
    case OnboardingStep::welcome:
        next = OnboardingStep::drawer;
        break;
    case OnboardingStep::drawer:
        next = OnboardingStep::cards;
        break;
    case OnboardingStep::cards:
        // Searching needs a card to find, so an empty drawer skips that lesson.
        next = drawer.cardCount > 0 ? OnboardingStep::searchAndCopy : OnboardingStep::createCard;
        break;
    case OnboardingStep::searchAndCopy:
        next = OnboardingStep::createCard;
        break;
    case OnboardingStep::createCard:
        next = OnboardingStep::tips;
        break;
    case OnboardingStep::tips:
        next = OnboardingStep::backup;
        break;
    case OnboardingStep::backup:
        next = OnboardingStep::finish;
        break;
    // The tour is not ended from here: `finish` stays until something else sets the step.
    case OnboardingStep::finish:
    case OnboardingStep::done:
        return false;
    }
    setStep(next);
    if (next == OnboardingStep::finish)
        m_loginItem.forgetStatus();
    return true;
}

bool Onboarding::back(const Drawer& drawer)
{
    const auto now = step();
    if (!now)
        return false;
    std::optional<OnboardingStep> previous;
    switch (*now) {
    case OnboardingStep::welcome:
        previous = OnboardingStep::showPanel;
        break;
    case OnboardingStep::drawer:
        previous = OnboardingStep::welcome;
        break;
    case OnboardingStep::cards:
        previous = OnboardingStep::drawer;
        break;
    case OnboardingStep::searchAndCopy:
        previous = OnboardingStep::cards;
        break;
    case OnboardingStep::createCard:
        // Goes by the drawer as it is now. Someone who skipped the search lesson with no cards and
        // has since made one is taken back to that lesson.
        previous = drawer.cardCount > 0 ? OnboardingStep::searchAndCopy : OnboardingStep::cards;
        break;
    case OnboardingStep::tips:
        previous = OnboardingStep::createCard;
        break;
    case OnboardingStep::backup:
        previous = OnboardingStep::tips;
        break;
    case OnboardingStep::finish:
        previous = OnboardingStep::backup;
        break;
    case OnboardingStep::showPanel:
    case OnboardingStep::done:
        return false;
    }
    setStep(previous);
    return true;
}

// Without a source the drawer counts as empty, so the search lesson is skipped.
void Onboarding::advance() { (void)advance(m_drawerSource ? m_drawerSource() : Drawer{}); }

void Onboarding::back() { (void)back(m_drawerSource ? m_drawerSource() : Drawer{}); }

void Onboarding::restart()
{
    // Makes the next opening count as a first one, unless the panel is open now: its close sets
    // the flag again.
    m_wasClosed = false;
    m_reminded = false;
    m_sensitiveVisible = false;
    m_isEligibleOpening = false;
    setStep(OnboardingStep::showPanel);
    Q_EMIT changed();
}

void Onboarding::drawerDidChange(DrawerChange change)
{
    (void)change;
    // Ends the tour at any step. The prompt is hidden but its stored state is untouched, so a
    // pending one can return at a later deliberate opening.
    setStep(OnboardingStep::done);
    m_sensitiveVisible = false;
    m_preferences.setOnboardingSampleCardIDs({});
    m_preferences.setOnboardingSampleFileIDs({});
    Q_EMIT changed();
}

bool Onboarding::isVisible() const { return m_isEligibleOpening && (isLesson(step()) || m_sensitiveVisible); }

double Onboarding::height() const
{
    if (!isVisible())
        return 0;
    // A measured height is returned as it is; only the estimate is multiplied by the scale.
    if (m_measuredHeight)
        return *m_measuredHeight;
    double estimate = 114;
    if (m_sensitiveVisible) {
        estimate = 156;
    } else if (step() == OnboardingStep::finish) {
        // With approval required and an error the estimate is 242 + 48 = 290, which a scale of 1.5
        // turns into 435.
        estimate = m_loginItem.status() == LoginItemStatus::requiresApproval ? 242 : 180;
        if (m_loginItem.error())
            estimate += 48;
    }
    return estimate * m_preferences.uiScale();
}

void Onboarding::setSensitiveVisible(bool visible)
{
    if (m_sensitiveVisible == visible)
        return;
    m_sensitiveVisible = visible;
    Q_EMIT changed();
}

void Onboarding::setMeasuredHeight(std::optional<double> height)
{
    // Emits even when the height is unchanged, unlike `setSensitiveVisible`.
    m_measuredHeight = height;
    Q_EMIT changed();
}

std::vector<Uuid> Onboarding::sampleCardIDs() const { return m_preferences.onboardingSampleCardIDs(); }

LoginItemStatus Onboarding::loginItemStatus() { return m_loginItem.status(); }

// Emits nothing here; views hear of a change through the login item's own signal, connected in the
// constructor.
void Onboarding::setLoginItemEnabled(bool on) { m_loginItem.setEnabled(on); }

void Onboarding::openLoginItemSettings() { m_loginItem.openSettings(); }

void Onboarding::recheckLoginItem() { m_loginItem.recheck(); }

} // namespace pelk
