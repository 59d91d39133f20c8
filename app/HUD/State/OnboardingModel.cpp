/*
 * Builds the lessons' row as plain data from one snapshot of inputs. onboardingRowModel first
 * rules out a hidden row, then fills in progress, text and buttons; the protection offer takes
 * precedence over the step, and the finish step has a button set of its own. The helpers before it
 * map the step and settings to single pieces of the row. onboardingHeightToStore separately
 * filters the row's measured height.
 */
#include "app/HUD/State/OnboardingModel.h"

#include "app/Design/Strings.h"

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

using Button = OnboardingRowModel::Button;
using Action = Button::Action;
using Style = Button::Style;

// The place in this order is the number the row shows: createCard at index 5 reads as lesson 6 of
// 9. `done` is left out, so it has no index of its own.
const std::vector<OnboardingStep> lessons = {
    OnboardingStep::showPanel, OnboardingStep::welcome,       OnboardingStep::drawer,
    OnboardingStep::cards,     OnboardingStep::searchAndCopy, OnboardingStep::createCard,
    OnboardingStep::tips,      OnboardingStep::backup,        OnboardingStep::finish,
};

// Steps that ask for nothing but reading: their forward button is a prominent continue, while the
// other steps get a plain one worded as skipping. A missing step compares unequal to each of these
// and gives false.
bool isReading(std::optional<OnboardingStep> step)
{
    return step == OnboardingStep::welcome || step == OnboardingStep::drawer || step == OnboardingStep::cards
           || step == OnboardingStep::tips || step == OnboardingStep::backup;
}

std::pair<const char*, const char*> titleAndSymbol(std::optional<OnboardingStep> step)
{
    // A missing step is treated as `done`, and both share the title and symbol of showPanel.
    switch (step.value_or(OnboardingStep::done)) {
    case OnboardingStep::welcome:
        return {"onboardingWelcomeTitle", "hand.wave"};
    case OnboardingStep::drawer:
        return {"onboardingDrawerTitle", "archivebox"};
    case OnboardingStep::cards:
        return {"onboardingCardsTitle", "rectangle.stack"};
    case OnboardingStep::searchAndCopy:
        return {"onboardingCopyTitle", "doc.on.doc"};
    case OnboardingStep::createCard:
        return {"onboardingCreateTitle", "plus.rectangle"};
    case OnboardingStep::tips:
        return {"onboardingTipsTitle", "lightbulb"};
    case OnboardingStep::backup:
        return {"onboardingBackupSyncTitle", "externaldrive.badge.checkmark"};
    case OnboardingStep::finish:
        return {"onboardingFinishTitle", "checkmark"};
    case OnboardingStep::showPanel:
    case OnboardingStep::done:
        break;
    }
    return {"onboardingPanelTitle", "rectangle.topthird.inset.filled"};
}

// For some steps the text depends on more than the step: createCard, for example, has one text on
// the templates screen, one on the edit screen and a general one elsewhere. `done` and a missing
// step give an empty string.
QString instruction(const Strings& strings, const OnboardingInputs& in)
{
    switch (in.step.value_or(OnboardingStep::done)) {
    case OnboardingStep::showPanel:
        return strings.onboardingShowPanel(in.shortcutDisplay, in.topEdgeEnabled);
    case OnboardingStep::welcome:
        return strings.say("onboardingWelcome");
    case OnboardingStep::drawer:
        return strings.say("onboardingDrawer");
    case OnboardingStep::cards:
        if (in.anySampleLive)
            return strings.onboardingCards(Strings::OnboardingPractice::samples);
        return strings.onboardingCards(in.storeHasCards ? Strings::OnboardingPractice::existing
                                                        : Strings::OnboardingPractice::empty);
    case OnboardingStep::searchAndCopy:
        if (in.screen == HUDScreen::card)
            return in.openCardLiveID == in.firstSampleID ? strings.say("onboardingCopyField.company")
                                                         : strings.say("onboardingCopyField");
        // The first sample must both be listed and still give a card; otherwise the text for
        // existing cards is used.
        return in.firstSampleID && in.firstSampleLive ? strings.say("onboardingSearch")
                                                      : strings.say("onboardingSearchExisting");
    case OnboardingStep::createCard:
        if (in.screen == HUDScreen::templates)
            return strings.say("onboardingChooseTemplate");
        if (in.screen == HUDScreen::edit)
            return strings.say("onboardingSaveCard");
        return strings.say("onboardingCreateCard");
    case OnboardingStep::tips:
        return strings.onboardingTips(in.scratchpadShortcutDisplay);
    case OnboardingStep::backup:
        return strings.say("onboardingBackupSync");
    case OnboardingStep::finish:
    case OnboardingStep::done:
        break;
    }
    return {};
}

QString arrow(const OnboardingInputs& in, const char* keys)
{
    // An empty string hides the chord but leaves the button itself enabled. The arrow glyphs are
    // not ASCII, hence fromUtf8.
    return in.arrowsWork ? QString::fromUtf8(keys) : QString();
}

std::optional<Button> backButton(const Strings& strings, const OnboardingInputs& in)
{
    // showPanel is the first lesson, so there is nothing to go back to.
    if (in.step == OnboardingStep::showPanel)
        return std::nullopt;
    return Button{Action::back, strings.say("onboardingBack"), arrow(in, "Ctrl+←"), Style::quiet, true, 10.5};
}

Button backupButton(const Strings& strings)
{
    return Button{Action::backup, strings.say("onboardingBackup"), QStringLiteral("Ctrl+,"), Style::plain, true, 0};
}

} // namespace

OnboardingRowModel onboardingRowModel(const Strings& strings, const OnboardingInputs& in)
{
    OnboardingRowModel model;
    model.shown = in.isVisible && in.screen != HUDScreen::locked && !in.isLocked;
    // The other fields keep their defaults here, so two hidden rows compare equal whatever else
    // differs in the inputs.
    if (!model.shown)
        return model;

    const auto found = in.step ? std::find(lessons.begin(), lessons.end(), *in.step) : lessons.end();
    // A missing step, or `done`, falls back to index 0 and so reads as lesson 1 of 9.
    model.currentIndex = found == lessons.end() ? 0 : int(found - lessons.begin());
    model.position = model.currentIndex + 1;
    model.lessonCount = int(lessons.size());
    model.label = in.sensitive ? strings.say("onboardingProtectionLabel") : strings.say("onboardingGuide");
    model.showsProgress = !in.sensitive;
    // The protection offer's later button carries the same Ctrl+. chord, so the two must not show
    // together.
    if (!in.sensitive && in.step != OnboardingStep::finish)
        model.skip =
            Button{Action::skipTour, strings.say("onboardingSkip"), QStringLiteral("Ctrl+."), Style::quiet, true, 10};

    if (in.sensitive) {
        model.title = strings.say("onboardingProtectionTitle");
        model.symbol = QStringLiteral("lock.shield");
        model.instruction = strings.say("onboardingSensitive");
    } else {
        const auto [title, symbol] = titleAndSymbol(in.step);
        model.title = strings.say(title);
        model.symbol = QString::fromLatin1(symbol);
        // On the finish step the instruction stays unset, which is distinct from an empty string.
        if (in.step != OnboardingStep::finish)
            model.instruction = instruction(strings, in);
    }
    model.showsCopied = in.justCopied && in.step == OnboardingStep::createCard && !in.sensitive;

    if (in.sensitive) {
        model.part = OnboardingRowModel::ActionPart::protection;
        // With the app lock and automatic backup both on, `leading` stays empty and the later
        // button stands alone.
        if (!in.appLockEnabled)
            model.leading.push_back(Button{Action::enableLock, strings.say("onboardingEnableLock"),
                                           QStringLiteral("Ctrl+Shift+U"), Style::plain, in.canEnableLock, 0});
        if (!in.automaticBackupEnabled)
            model.leading.push_back(backupButton(strings));
        model.trailing.push_back(
            Button{Action::later, strings.say("onboardingLater"), QStringLiteral("Ctrl+."), Style::quiet, true, 10.5});
    } else if (in.step == OnboardingStep::finish) {
        model.part = OnboardingRowModel::ActionPart::finish;
        // Without a live sample the button is shown disabled rather than left out.
        model.leading.push_back(Button{Action::removeSamples, strings.say("onboardingRemoveSamples"),
                                       QStringLiteral("Ctrl+Shift+X"), Style::plain, in.anySampleLive, 0});
        model.showsSamplesNote = true;
        if (auto back = backButton(strings, in))
            model.trailing.push_back(*back);
        model.trailing.push_back(
            Button{Action::done, strings.say("onboardingDone"), arrow(in, "Ctrl+→"), Style::prominent, true, 0});
    } else {
        model.part = OnboardingRowModel::ActionPart::steps;
        if (auto back = backButton(strings, in))
            model.leading.push_back(*back);
        if (in.step == OnboardingStep::backup)
            model.trailing.push_back(backupButton(strings));
        const bool reading = in.step && isReading(in.step);
        model.trailing.push_back(Button{Action::forward,
                                        reading ? strings.say("onboardingContinue") : strings.say("onboardingSkipStep"),
                                        arrow(in, "Ctrl+→"), reading ? Style::prominent : Style::plain, true, 0});
    }
    return model;
}

std::optional<double> onboardingHeightToStore(double measured, std::optional<double> stored)
{
    if (measured <= 0)
        return std::nullopt;
    // With 40 stored, 40.4 is dropped and 41 is passed on. With nothing stored the comparison is
    // against 0, so a first height of 0.5 or less is dropped as well.
    if (std::abs(measured - stored.value_or(0)) > 0.5)
        return measured;
    return std::nullopt;
}

} // namespace pelk
