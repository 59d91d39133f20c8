/*
 * Feeds sets of inputs to onboardingRowModel and compares the row description it returns: buttons,
 * progress, title and instruction. Tests start from the inputs visible() builds, change the fields
 * under test and ask for the model again. Button lists go through describe(), which turns them
 * into one string that can be compared whole. Expected texts come from the same Strings table as
 * the model's, so the tests pin which text is chosen and not its wording. The last test covers a
 * separate function that decides whether a measured row height is worth storing.
 */
#include "app/HUD/State/OnboardingModel.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace onboardingModelTest {

using namespace pelk;

namespace {

using Button = OnboardingRowModel::Button;
using Action = Button::Action;
using Style = Button::Style;

// Starts with the row visible, arrows working and the lock available, so a test switches off just
// what it examines. Fields not assigned here keep the defaults of OnboardingInputs, and nullopt
// stands for no step at all.
OnboardingInputs visible(std::optional<OnboardingStep> step)
{
    OnboardingInputs in;
    in.isVisible = true;
    in.step = step;
    in.arrowsWork = true;
    in.canEnableLock = true;
    return in;
}

// Writes a button as its title, then its key in brackets, then "(prominent)", then "(disabled)",
// leaving out the parts that do not apply. An empty list gives an empty string, which is how the
// showPanel case says it has no leading buttons.
std::string describe(const std::vector<Button>& buttons)
{
    std::string out;
    for (const Button& b : buttons) {
        if (!out.empty())
            out += ", ";
        out += b.title.toStdString();
        if (!b.key.isEmpty())
            out += " [" + b.key.toStdString() + "]";
        if (b.style == Style::prominent)
            out += " (prominent)";
        if (!b.enabled)
            out += " (disabled)";
    }
    return out;
}

class OnboardingModelTest : public ::testing::Test {
protected:
    // Gives std::string to match describe(). Checks on the model's QString fields call
    // strings.say() directly instead.
    std::string say(const char* key) const { return strings.say(key).toStdString(); }

    Strings strings{AppLanguage::english};
};

} // namespace

TEST_F(OnboardingModelTest, ButtonsAndProgressAtEachStep)
{
    // These pieces must follow describe()'s order of title, key, prominence and disabled state, or
    // the comparisons fail though the buttons are right.
    const std::string back = say("onboardingBack") + " [Ctrl+←]";
    const std::string skipStep = say("onboardingSkipStep") + " [Ctrl+→]";
    const std::string next = say("onboardingContinue") + " [Ctrl+→] (prominent)";
    const std::string backup = say("onboardingBackup") + " [Ctrl+,]";
    const struct {
        OnboardingStep step;
        // Counted from one, while the model's currentIndex counts from zero: welcome is position 2
        // and index 1.
        int position;
        // The button that skips the whole tour is a separate optional in the model, so it never
        // appears in the leading or trailing strings. skipStep is another button, which stands in
        // the trailing list.
        bool skip;
        std::string leading;
        std::string trailing;
    } cases[] = {
        {OnboardingStep::showPanel, 1, true, "", skipStep},
        {OnboardingStep::welcome, 2, true, back, next},
        {OnboardingStep::drawer, 3, true, back, next},
        {OnboardingStep::cards, 4, true, back, next},
        {OnboardingStep::searchAndCopy, 5, true, back, skipStep},
        {OnboardingStep::createCard, 6, true, back, skipStep},
        {OnboardingStep::tips, 7, true, back, next},
        {OnboardingStep::backup, 8, true, back, backup + ", " + next},
        {OnboardingStep::finish, 9, false, say("onboardingRemoveSamples") + " [Ctrl+Shift+X] (disabled)",
         back + ", " + say("onboardingDone") + " [Ctrl+→] (prominent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        const OnboardingRowModel model = onboardingRowModel(strings, visible(c.step));
        // A failed ASSERT leaves the whole test, so the steps after a hidden row go unchecked; the
        // EXPECTs below let the loop carry on.
        ASSERT_TRUE(model.shown);
        EXPECT_EQ(model.position, c.position);
        EXPECT_EQ(model.currentIndex, c.position - 1);
        EXPECT_EQ(model.lessonCount, 9);
        EXPECT_TRUE(model.showsProgress);
        EXPECT_EQ(model.skip.has_value(), c.skip);
        // The EXPECT above does not stop on a mismatch, so the optional has to be tested before it
        // is read.
        if (model.skip) {
            EXPECT_EQ(model.skip->key, QStringLiteral("Ctrl+."));
        }
        EXPECT_EQ(describe(model.leading), c.leading);
        EXPECT_EQ(describe(model.trailing), c.trailing);
        // In this table, finish alone has no instruction, and it alone uses the finish action
        // part.
        EXPECT_EQ(model.instruction.has_value(), c.step != OnboardingStep::finish);
        EXPECT_EQ(model.part == OnboardingRowModel::ActionPart::finish, c.step == OnboardingStep::finish);
    }
}

TEST_F(OnboardingModelTest, ArrowChordsOnlyWhereTheArrowsWork)
{
    OnboardingInputs in = visible(OnboardingStep::welcome);
    // Losing the arrows removes the Ctrl+arrow text from Back and Continue but leaves both buttons
    // enabled. Ctrl+. does not depend on the arrows and stays.
    in.arrowsWork = false;
    const OnboardingRowModel model = onboardingRowModel(strings, in);
    EXPECT_EQ(describe(model.leading), say("onboardingBack"));
    EXPECT_EQ(describe(model.trailing), say("onboardingContinue") + " (prominent)");
    EXPECT_EQ(model.skip->key, QStringLiteral("Ctrl+."));
}

TEST_F(OnboardingModelTest, SensitiveOffersProtectionWhateverTheStep)
{
    // Covers a lesson, a finished tour and no step, since the protection offer must look the same
    // in all three. The trace prints -1 for no step.
    for (std::optional<OnboardingStep> step :
         {std::optional(OnboardingStep::cards), std::optional(OnboardingStep::done), std::optional<OnboardingStep>()}) {
        SCOPED_TRACE(step ? int(*step) : -1);
        OnboardingInputs in = visible(step);
        in.sensitive = true;
        in.justCopied = true;
        // A lock that cannot be enabled keeps its button, shown as disabled. What empties the
        // leading list further down is protection that is already on.
        in.canEnableLock = false;
        OnboardingRowModel model = onboardingRowModel(strings, in);
        EXPECT_EQ(model.label, strings.say("onboardingProtectionLabel"));
        EXPECT_FALSE(model.showsProgress);
        EXPECT_FALSE(model.skip);
        EXPECT_EQ(model.title, strings.say("onboardingProtectionTitle"));
        EXPECT_EQ(model.symbol, QStringLiteral("lock.shield"));
        EXPECT_EQ(model.instruction, strings.say("onboardingSensitive"));
        EXPECT_FALSE(model.showsCopied);
        EXPECT_EQ(describe(model.leading),
                  say("onboardingEnableLock") + " [Ctrl+Shift+U] (disabled), " + say("onboardingBackup") + " [Ctrl+,]");
        EXPECT_EQ(describe(model.trailing), say("onboardingLater") + " [Ctrl+.]");

        // With the lock and automatic backup both on there is nothing left to offer, so Later
        // stands alone.
        in.appLockEnabled = true;
        in.automaticBackupEnabled = true;
        model = onboardingRowModel(strings, in);
        EXPECT_TRUE(model.leading.empty());
        EXPECT_EQ(describe(model.trailing), say("onboardingLater") + " [Ctrl+.]");
    }
}

TEST_F(OnboardingModelTest, HiddenWhileLockedOrNotVisible)
{
    // Each condition is put back before the next one is set, so each is shown to hide the row by
    // itself.
    OnboardingInputs in = visible(OnboardingStep::welcome);
    in.screen = HUDScreen::locked;
    EXPECT_FALSE(onboardingRowModel(strings, in).shown);
    in.screen = HUDScreen::search;
    in.isLocked = true;
    EXPECT_FALSE(onboardingRowModel(strings, in).shown);
    in.isLocked = false;
    in.isVisible = false;
    EXPECT_FALSE(onboardingRowModel(strings, in).shown);
}

TEST_F(OnboardingModelTest, InstructionsFollowTheSamplesAndTheScreen)
{
    const Uuid sample = Uuid::random();
    // On the cards step, live samples choose the samples text; without them, storeHasCards decides
    // between the existing and the empty text. On the other steps the screen, the samples or the
    // open card decide.
    const struct {
        const char* name;
        OnboardingStep step;
        HUDScreen screen;
        bool samplesLive;
        // Compared with firstSampleID: the sample's own id gives the text about the company field,
        // a random id the general one.
        std::optional<Uuid> openCard;
        bool storeHasCards;
        QString expected;
    } cases[] = {
        {"cards with samples",
         OnboardingStep::cards,
         HUDScreen::search,
         true,
         {},
         true,
         strings.onboardingCards(Strings::OnboardingPractice::samples)},
        {"cards without samples",
         OnboardingStep::cards,
         HUDScreen::search,
         false,
         {},
         true,
         strings.onboardingCards(Strings::OnboardingPractice::existing)},
        {"empty drawer",
         OnboardingStep::cards,
         HUDScreen::search,
         false,
         {},
         false,
         strings.onboardingCards(Strings::OnboardingPractice::empty)},
        {"search with the sample",
         OnboardingStep::searchAndCopy,
         HUDScreen::search,
         true,
         {},
         true,
         strings.say("onboardingSearch")},
        {"search without it",
         OnboardingStep::searchAndCopy,
         HUDScreen::search,
         false,
         {},
         true,
         strings.say("onboardingSearchExisting")},
        {"the first sample open", OnboardingStep::searchAndCopy, HUDScreen::card, true, sample, true,
         strings.say("onboardingCopyField.company")},
        {"another card open", OnboardingStep::searchAndCopy, HUDScreen::card, true, Uuid::random(), true,
         strings.say("onboardingCopyField")},
        {"templates",
         OnboardingStep::createCard,
         HUDScreen::templates,
         true,
         {},
         true,
         strings.say("onboardingChooseTemplate")},
        {"editing", OnboardingStep::createCard, HUDScreen::edit, true, {}, true, strings.say("onboardingSaveCard")},
        {"elsewhere",
         OnboardingStep::createCard,
         HUDScreen::search,
         true,
         {},
         true,
         strings.say("onboardingCreateCard")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingInputs in = visible(c.step);
        in.screen = c.screen;
        in.firstSampleID = sample;
        // One flag drives both sample inputs, so no case here has the first sample gone while
        // another is still live.
        in.firstSampleLive = c.samplesLive;
        in.anySampleLive = c.samplesLive;
        in.openCardLiveID = c.openCard;
        in.storeHasCards = c.storeHasCards;
        // The instruction is optional, and an absent one compares unequal to any text, so a
        // missing instruction fails here too.
        EXPECT_EQ(onboardingRowModel(strings, in).instruction, c.expected);
    }
}

TEST_F(OnboardingModelTest, CopiedLabelOnlyOnTheCreateStep)
{
    // justCopied stays set while the step changes, so the step alone makes the label disappear.
    OnboardingInputs in = visible(OnboardingStep::createCard);
    in.justCopied = true;
    EXPECT_TRUE(onboardingRowModel(strings, in).showsCopied);
    in.step = OnboardingStep::tips;
    EXPECT_FALSE(onboardingRowModel(strings, in).showsCopied);
}

TEST_F(OnboardingModelTest, HeightMovesOfHalfAPointAreNotStored)
{
    // A change has to exceed half a point: 120.5 against 120.0 is exactly 0.5 and gives nothing,
    // while 120.6 is returned.
    EXPECT_EQ(onboardingHeightToStore(120.5, 120.0), std::nullopt);
    EXPECT_EQ(onboardingHeightToStore(120.6, 120.0), std::optional(120.6));
    // Zero is refused although it differs from 120 by far more than half a point, so an empty
    // measure does not replace a stored height.
    EXPECT_EQ(onboardingHeightToStore(0, 120.0), std::nullopt);
    // With nothing stored yet, 0.4 is still too small to keep, while 80 is taken.
    EXPECT_EQ(onboardingHeightToStore(0.4, std::nullopt), std::nullopt);
    EXPECT_EQ(onboardingHeightToStore(80, std::nullopt), std::optional(80.0));
}

} // namespace onboardingModelTest
