/*
 * Follows the first-run tour and the prompt about protecting sensitive cards, and checks what
 * moves each of them. The tour's step, the sample ids and the prompt's state are kept in
 * Preferences, which the tests read back and often set to jump to a step. What depends on the
 * current opening, such as visibility and the copy acknowledgement, is kept by Onboarding and
 * follows panelOpened and panelClosed. Those two calls have to come in the order a real panel
 * would make them, since several rules depend on an earlier close.
 */
#include "app/Services/Onboarding.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/LoginItem.h"

#include "core/Model/StashCard.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemoryLoginItemService.h"

#include <gtest/gtest.h>

namespace onboardingTest {

using namespace pelk;
using namespace pelk::test;
using Step = OnboardingStep;

namespace {

// Member order matters: preferences needs defaults, layouts and strings, loginItem needs service
// and queue, and onboarding needs preferences and loginItem. Members are built from the top down
// and destroyed in reverse.
struct Fixture {
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    MemoryLoginItemService service;
    ManualMainQueue queue;
    LoginItem loginItem{service, queue};
    std::unique_ptr<Onboarding> onboarding = std::make_unique<Onboarding>(preferences, loginItem);
    int reminders = 0;

    Fixture()
    {
        onboarding->setOnShortcutReminder([this] { ++reminders; });
    }

    // The ids are random on each call, so two seeded drawers differ and a test can tell whose
    // samples were stored.
    static Onboarding::Drawer seeded() { return {3, {Uuid::random(), Uuid::random()}, {Uuid::random()}}; }
    static Onboarding::Drawer empty() { return {0, {}, {}}; }

    std::optional<Step> step() const { return preferences.onboardingStep(); }
};

// The field's name is fixed; just its value and its sensitive flag decide how saving affects the
// tour and the prompt.
StashCard cardWith(std::string value, bool sensitive)
{
    StashCard card;
    StashField field;
    field.name = "PIN";
    field.value = std::move(value);
    field.isSensitive = sensitive;
    card.fields.push_back(field);
    return card;
}

} // namespace

TEST(OnboardingTest, PrepareBeginsATourOnlyForASeededNewDrawer)
{
    Fixture f;
    const auto drawer = Fixture::seeded();
    EXPECT_TRUE(f.onboarding->prepare(drawer));
    EXPECT_EQ(f.step(), Step::showPanel);
    EXPECT_EQ(f.preferences.onboardingSampleCardIDs(), drawer.seededCardIDs);
    EXPECT_EQ(f.preferences.onboardingSampleFileIDs(), drawer.seededFileIDs);
    // A second call must not start over: it returns false and the ids of the first drawer stay.
    EXPECT_FALSE(f.onboarding->prepare(Fixture::seeded()));
    EXPECT_EQ(f.preferences.onboardingSampleCardIDs(), drawer.seededCardIDs);

    Fixture unseeded;
    EXPECT_FALSE(unseeded.onboarding->prepare(Fixture::empty()));
    // An empty drawer gets no tour, so the step goes straight to done.
    EXPECT_EQ(unseeded.step(), Step::done);
    EXPECT_TRUE(unseeded.preferences.onboardingSampleCardIDs().empty());
}

TEST(OnboardingTest, TheAutomaticOpeningWaitsAndTheNextOneMovesOn)
{
    Fixture f;
    ASSERT_TRUE(f.onboarding->prepare(Fixture::seeded()));
    // An automatic opening shows the tour but does not count as the user opening the panel, so the
    // step stays.
    f.onboarding->panelOpened(true, true);
    EXPECT_EQ(f.step(), Step::showPanel);
    EXPECT_TRUE(f.onboarding->isVisible());
    // Closing at showPanel triggers the reminder and records the close, which lets the next
    // opening move on.
    f.onboarding->panelClosed();
    EXPECT_EQ(f.reminders, 1);
    f.onboarding->panelOpened(false, false); // from the top edge
    EXPECT_EQ(f.step(), Step::welcome);
    EXPECT_TRUE(f.onboarding->isEligibleOpening()) << "the opening continues a tour";
    f.onboarding->panelClosed();
    EXPECT_EQ(f.reminders, 1) << "once per run";

    // A restart clears wasClosed: the first opening after it never moves on.
    f.onboarding->restart();
    EXPECT_EQ(f.step(), Step::showPanel);
    f.onboarding->panelOpened(true, false);
    EXPECT_EQ(f.step(), Step::showPanel);
}

TEST(OnboardingTest, AdvanceAndBackFollowTheTables)
{
    struct Case {
        Step from;
        // With no cards there is nothing to search or copy, so searchAndCopy is skipped both ways:
        // cards leads to createCard, and createCard leads back to cards.
        std::size_t cards;
        std::optional<Step> forward;
        std::optional<Step> backward;
    };
    const Case cases[] = {
        {Step::showPanel, 1, Step::welcome, std::nullopt},      {Step::welcome, 1, Step::drawer, Step::showPanel},
        {Step::drawer, 1, Step::cards, Step::welcome},          {Step::cards, 1, Step::searchAndCopy, Step::drawer},
        {Step::cards, 0, Step::createCard, Step::drawer},       {Step::searchAndCopy, 1, Step::createCard, Step::cards},
        {Step::createCard, 1, Step::tips, Step::searchAndCopy}, {Step::createCard, 0, Step::tips, Step::cards},
        {Step::tips, 1, Step::backup, Step::createCard},        {Step::backup, 1, Step::finish, Step::tips},
        {Step::finish, 1, std::nullopt, Step::backup},          {Step::done, 1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.from).toStdString() + " with " + std::to_string(c.cards));
        const Onboarding::Drawer drawer{c.cards, {}, {}};
        Fixture f;
        f.preferences.setOnboardingStep(c.from);
        EXPECT_EQ(f.onboarding->advance(drawer), c.forward.has_value());
        // Where there is no next step the call returns false and leaves the step alone.
        EXPECT_EQ(f.step(), c.forward.value_or(c.from));
        // Advancing has changed the step, so it is set again before going back.
        f.preferences.setOnboardingStep(c.from);
        EXPECT_EQ(f.onboarding->back(drawer), c.backward.has_value());
        EXPECT_EQ(f.step(), c.backward.value_or(c.from));
    }
}

TEST(OnboardingTest, TheRowsStepsReadTheDrawerSource)
{
    Fixture f;
    // Through this interface advance and back take no drawer; they ask the drawer source for one.
    HUDOnboarding& row = *f.onboarding;
    std::size_t cards = 0;
    // Captures the count by reference, so the change to 2 below is seen on the next call without
    // setting the source again.
    f.onboarding->setDrawerSource([&cards] { return Onboarding::Drawer{cards, {}, {}}; });
    f.preferences.setOnboardingStep(Step::cards);
    row.advance();
    EXPECT_EQ(f.step(), Step::createCard);
    cards = 2;
    row.back();
    EXPECT_EQ(f.step(), Step::searchAndCopy);
    row.back();
    EXPECT_EQ(f.step(), Step::cards);
    row.advance();
    EXPECT_EQ(f.step(), Step::searchAndCopy);
    EXPECT_EQ(&row.preferences(), &f.preferences);
}

TEST(OnboardingTest, WithoutADrawerSourceTheRowsStepsSeeAnEmptyDrawer)
{
    Fixture f;
    f.preferences.setOnboardingStep(Step::cards);
    // The cast reaches the advance that takes no drawer. With no source set it counts zero cards
    // and goes from cards to createCard.
    static_cast<HUDOnboarding&>(*f.onboarding).advance();
    EXPECT_EQ(f.step(), Step::createCard);
}

TEST(OnboardingTest, ACopyAcknowledgementLastsIntoTheNextOpening)
{
    Fixture f;
    f.preferences.setOnboardingStep(Step::searchAndCopy);
    f.onboarding->panelOpened(true, false);
    // Copying is what this step waits for, so it moves the tour on and sets the acknowledgement.
    f.onboarding->copiedField();
    EXPECT_EQ(f.step(), Step::createCard);
    EXPECT_TRUE(f.onboarding->justCopied());
    f.onboarding->panelClosed();
    // The close right after the copy must keep the acknowledgement, so that it can be shown at the
    // next opening; the close after that one clears it.
    EXPECT_TRUE(f.onboarding->justCopied());
    f.onboarding->panelOpened(true, false);
    f.onboarding->panelClosed();
    EXPECT_FALSE(f.onboarding->justCopied());
    f.onboarding->copiedField();
    EXPECT_FALSE(f.onboarding->justCopied()) << "only during searchAndCopy";
}

TEST(OnboardingTest, SavingMovesTheTourOnlyForANewCard)
{
    Fixture f;
    f.preferences.setOnboardingStep(Step::createCard);
    // The last argument says whether the card is new; saving an edited card leaves the step where
    // it is.
    f.onboarding->saved(cardWith("x", false), false);
    EXPECT_EQ(f.step(), Step::createCard);
    f.onboarding->saved(cardWith("x", false), true);
    EXPECT_EQ(f.step(), Step::tips);
}

TEST(OnboardingTest, TheProtectionPrompt)
{
    {
        SCOPED_TRACE("blank sensitive values start nothing");
        Fixture f;
        f.preferences.setOnboardingStep(Step::done);
        // A sensitive field with nothing but white space holds nothing to protect, so the prompt's
        // state stays as it was.
        f.onboarding->saved(cardWith(" \n\t ", true), true);
        EXPECT_EQ(f.preferences.onboardingSensitivePrompt(), SensitivePromptState::notYet);
    }
    {
        SCOPED_TRACE("lock and backup on: settled at once");
        Fixture f;
        f.preferences.setOnboardingStep(Step::done);
        f.preferences.setAppLockEnabled(true);
        f.preferences.setAutomaticBackupEnabled(true);
        f.onboarding->panelOpened(true, false);
        f.onboarding->saved(cardWith("1234", true), true);
        // With both protections on there is nothing to suggest, so the state skips pending.
        EXPECT_EQ(f.preferences.onboardingSensitivePrompt(), SensitivePromptState::done);
        EXPECT_FALSE(f.onboarding->sensitiveVisible());
    }
    {
        SCOPED_TRACE("during the tour: pending, shown after it, not from the top edge");
        Fixture f;
        f.preferences.setOnboardingStep(Step::tips);
        f.onboarding->panelOpened(true, false);
        // The card is not new here: for the prompt a sensitive value is enough, unlike for the
        // tour's step.
        f.onboarding->saved(cardWith("1234", true), false);
        EXPECT_EQ(f.preferences.onboardingSensitivePrompt(), SensitivePromptState::pending);
        EXPECT_FALSE(f.onboarding->sensitiveVisible());
        f.onboarding->panelClosed();
        f.preferences.setOnboardingStep(Step::done);
        // An opening from the top edge neither shows the prompt nor uses it up; the next ordinary
        // opening still does.
        f.onboarding->panelOpened(false, false);
        EXPECT_FALSE(f.onboarding->sensitiveVisible());
        f.onboarding->panelClosed();
        f.onboarding->panelOpened(true, false);
        EXPECT_TRUE(f.onboarding->sensitiveVisible());
        EXPECT_TRUE(f.onboarding->isVisible());
        f.onboarding->panelClosed();
        EXPECT_FALSE(f.onboarding->sensitiveVisible());
    }
}

TEST(OnboardingTest, ARestoreEndsTheTourAndForgetsTheSamples)
{
    Fixture f;
    ASSERT_TRUE(f.onboarding->prepare(Fixture::seeded()));
    f.preferences.setOnboardingStep(Step::cards);
    // The restored drawer replaces the one the samples were in, so their ids are dropped and the
    // tour ends from whatever step it was at, here cards.
    f.onboarding->drawerDidChange(Onboarding::DrawerChange::restored);
    EXPECT_EQ(f.step(), Step::done);
    EXPECT_TRUE(f.preferences.onboardingSampleCardIDs().empty());
    EXPECT_TRUE(f.preferences.onboardingSampleFileIDs().empty());
}

TEST(OnboardingTest, HeightIsZeroUnlessVisibleThenMeasuredOrEstimated)
{
    Fixture f;
    f.preferences.setUiScale(1.3);
    f.preferences.setOnboardingStep(Step::welcome);
    f.onboarding->setMeasuredHeight(90.0);
    // A measured height alone is not enough: until an eligible opening the row takes no space.
    EXPECT_EQ(f.onboarding->height(), 0) << "not an eligible opening";
    f.onboarding->panelOpened(true, false);
    // A measured height is used as it is, without the UI scale.
    EXPECT_EQ(f.onboarding->height(), 90.0);
    f.onboarding->setMeasuredHeight(std::nullopt);
    // The estimate does follow the scale: 114 × 1.3 = 148.2.
    EXPECT_DOUBLE_EQ(f.onboarding->height(), 114 * 1.3);
    f.preferences.setOnboardingStep(Step::finish);
    f.service.setStatus(LoginItemStatus::requiresApproval);
    // The login item remembers its status, so it has to forget it before the service's new one is
    // seen.
    f.loginItem.forgetStatus();
    // At finish, with approval still needed, the row's estimate is larger: 242 × 1.3 = 314.6.
    EXPECT_DOUBLE_EQ(f.onboarding->height(), 242 * 1.3);
    f.preferences.setUiScale(1.0);
}

} // namespace onboardingTest
