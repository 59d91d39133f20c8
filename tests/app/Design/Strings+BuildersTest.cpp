// The builders that choose one key by a value.
#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"

#include "core/Model/FieldType.h"
#include "core/Model/PortableError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Vault/VaultSchema.h"

#include <gtest/gtest.h>

#include <vector>

namespace stringsBuildersTest {

using namespace pelk;

namespace {

using StringsBuildersTest = test::LanguageFixture;

// One row of a table. Where expected is looked up with say(), the row proves which key a builder
// chooses and what it fills in, not how the text reads; the rows with a literal text check the
// wording too.
struct Choice {
    const char* what;
    QString built;
    QString expected;
};

// Both texts of a row were made when the table was built, in the language set at that moment. A
// failed row doesn't stop the loop, so one run reports every wrong row.
void expectChoices(const std::vector<Choice>& choices)
{
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.built, c.expected);
    }
}

} // namespace

TEST_F(StringsBuildersTest, ChoosesTheKeyByTheValue)
{
    using S = Strings;
    // Only a reference, so the builders called through it follow the fixture's current language.
    const Strings& s = strings;
    const QString shortcut = QStringLiteral("Ctrl+Alt+Space");
    // An empty shortcut selects a text of its own without a chord. A device without a name keeps
    // the sentence and fills in a phrase such as the one under syncNewerFormat.anotherDevice,
    // while an absent moment switches to another key. A saved count at or above the total gives
    // the plain text, so 3 of 3 and 4 of 3 read alike and 2 of 3 names both numbers. Byte counts
    // use decimal units: 1500000 is shown as 1.5 MB.
    expectChoices({
        {"lockedFooter", s.lockedFooter(), s.say("lockedFooter.password")},
        {"lockedAuthenticating", s.lockedAuthenticating(), s.say("lockedAuthenticating.password")},
        {"cards samples", s.onboardingCards(S::OnboardingPractice::samples), s.say("onboardingCards.samples")},
        {"cards existing", s.onboardingCards(S::OnboardingPractice::existing), s.say("onboardingCards.existing")},
        {"cards empty", s.onboardingCards(S::OnboardingPractice::empty), s.say("onboardingCards.empty")},
        {"reminder", s.onboardingShortcutReminder(shortcut), s.say("onboardingShortcutReminder", shortcut)},
        {"reminder none", s.onboardingShortcutReminder({}), s.say("onboardingShortcutReminder.noShortcut")},
        {"tips", s.onboardingTips(shortcut), s.say("onboardingTips", shortcut)},
        {"tips none", s.onboardingTips({}), s.say("onboardingTips.noShortcut")},
        {"show panel", s.onboardingShowPanel(shortcut, true), s.say("onboardingShowPanel", shortcut)},
        {"show panel no top edge", s.onboardingShowPanel(shortcut, false),
         s.say("onboardingShowPanel.noTopEdge", shortcut)},
        {"show panel none", s.onboardingShowPanel({}, true), s.say("onboardingShowPanel.noShortcut")},
        {"show panel none, no top edge", s.onboardingShowPanel({}, false),
         s.say("onboardingShowPanel.noShortcut.noTopEdge")},
        {"scratchpad tooltip", s.scratchpadTooltip(shortcut), s.say("scratchpadTooltip", shortcut)},
        {"scratchpad tooltip none", s.scratchpadTooltip({}), s.say("settingsOpenScratchpad")},
        {"all in scratch", s.savedToScratch(3, 3), s.say("putInScratch")},
        {"more than all in scratch", s.savedToScratch(4, 3), s.say("putInScratch")},
        {"some in scratch", s.savedToScratch(2, 3), "Put 2 of 3 files in Scratch"},
        {"sync done", s.syncStateDone(QStringLiteral("at 10:42")), s.say("syncStateDone", "at 10:42")},
        {"sync done, no moment", s.syncStateDone(std::nullopt), s.say("syncStateDone.2")},
        {"newer format", s.syncNewerFormat(QStringLiteral("Laptop")), s.say("syncNewerFormat", "Laptop")},
        {"newer format, unnamed", s.syncNewerFormat(std::nullopt),
         s.say("syncNewerFormat", s.say("syncNewerFormat.anotherDevice"))},
        {"damaged", s.syncDamaged(QStringLiteral("Laptop")), s.say("syncDamaged", "Laptop")},
        {"damaged, unnamed", s.syncDamaged(std::nullopt), s.say("syncDamaged", s.say("syncDamaged.anotherDevice"))},
        {"damaged description, unnamed", s.syncDescriptionDamaged(std::nullopt),
         s.say("syncDescriptionDamaged", s.say("syncDamaged.anotherDevice"))},
        {"clock", s.syncClock(QStringLiteral("Laptop")), s.say("syncClock", "Laptop")},
        {"clock, unnamed", s.syncClock(std::nullopt), s.say("syncClock", s.say("syncClock.anotherDevice"))},
        {"restored", s.syncRestoredTitle(QStringLiteral("Laptop"), QStringLiteral("May 3")),
         "Laptop restored the drawer as of May 3"},
        {"restored, no moment", s.syncRestoredTitle(QStringLiteral("Laptop"), std::nullopt),
         s.say("syncRestoredTitle.2", "Laptop")},
        {"restored, unnamed", s.syncRestoredTitle(std::nullopt, QStringLiteral("May 3")),
         s.say("syncRestoredTitle.3", s.say("syncRestoredTitle"), "May 3")},
        {"not opened", s.restoreCommittedNotOpened(std::filesystem::path("/home/u/pelk")),
         s.say("restoreCommittedNotOpened", "/home/u/pelk")},
        {"not opened, nowhere", s.restoreCommittedNotOpened(std::nullopt),
         s.say("restoreCommittedNotOpened", s.say("restoreCommittedNotOpened.none"))},
        {"drop", s.dropFooter(QStringLiteral("Downloads"), false), s.say("dropFooter", "Downloads")},
        {"drop, removable", s.dropFooter(QStringLiteral("Downloads"), true),
         s.say("dropFooter", "Downloads") + s.say("dropFooter.2")},
        {"portable summary", s.portableRestoreSummary(2, 3, 1500000),
         "Cards in Trash: 2 \u00B7 Attachments: 3 (1.5 MB)"},
    });
}

// A chord can be chosen and still not be registered. The builders must then use a text that says
// so, instead of the one that tells the reader to press it.
TEST_F(StringsBuildersTest, AChordThatIsNotRegisteredIsNeverOffered)
{
    const Strings& s = strings;
    // The second value says whether the chord is registered.
    const ShortcutText taken{QStringLiteral("Alt+Space"), false};
    // The same chord as a bare string, which the builders take as a registered one; the
    // comparisons at the end of the test depend on that difference.
    const QString chord = taken.chord;
    // The keymap note is optional, and the fallbacks are picked so that a wrong answer shows.
    // Where a note is expected, a missing one turns into an empty text and fails; where none is
    // expected, the word "none" appears only if the note is really absent.
    expectChoices({
        {"reminder", s.onboardingShortcutReminder(taken), s.say("onboardingShortcutReminder.unavailable", chord)},
        {"tips", s.onboardingTips(taken), s.say("onboardingTips.unavailable", chord)},
        {"show panel", s.onboardingShowPanel(taken, true), s.say("onboardingShowPanel.unavailable", chord)},
        {"show panel no top edge", s.onboardingShowPanel(taken, false),
         s.say("onboardingShowPanel.unavailable.noTopEdge", chord)},
        {"scratchpad tooltip", s.scratchpadTooltip(taken), s.say("scratchpadTooltip.unavailable", chord)},
        {"band", s.bandShortcutHint({QStringLiteral("Alt+Space"), false}), s.say("shortcutHintUnavailable")},
        {"band, registered", s.bandShortcutHint(QStringLiteral("Alt+Space")), QStringLiteral("Alt+Space")},
        {"band, none", s.bandShortcutHint({QString(), false}), QString()},
        {"keymap note, not registered", s.keymapShortcutNote({QStringLiteral("Alt+Space"), false}).value_or(QString()),
         s.say("menuShortcutUnavailable", QStringLiteral("Alt+Space"))},
        {"keymap note, registered", s.keymapShortcutNote(QStringLiteral("Alt+Space")).value_or(QStringLiteral("none")),
         QStringLiteral("none")},
        // Nothing on this desktop binds keys: no chord to choose in
        // Settings, the desktop's own keyboard settings instead.
        {"keymap note, nothing binds keys", s.keymapShortcutNote(ShortcutText::noneOnThisDesktop()).value_or(QString()),
         s.say("onboardingShortcutReminder.noDesktopShortcuts")},
        // No chord at all: the texts without one, whatever the registration.
        {"reminder none", s.onboardingShortcutReminder({QString(), false}),
         s.say("onboardingShortcutReminder.noShortcut")},
    });
    // Each says where to choose another, in every language.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        // Since s refers to the same object, the builders below answer in this language from here
        // on.
        strings.setLanguage(language);
        SCOPED_TRACE(s.onboardingShortcutReminder(taken).toStdString());
        EXPECT_TRUE(s.onboardingShortcutReminder(taken).contains(chord));
        // Passing the bare chord gives the text for a registered shortcut. If a translation used
        // the same words for both, the reader couldn't tell that the chord doesn't work, so the
        // two must differ in each language.
        EXPECT_NE(s.onboardingShortcutReminder(taken), s.onboardingShortcutReminder(chord));
        EXPECT_NE(s.onboardingTips(taken), s.onboardingTips(chord));
        EXPECT_NE(s.onboardingShowPanel(taken, true), s.onboardingShowPanel(chord, true));
    }
}

TEST_F(StringsBuildersTest, NamesEveryCaseOfTheEnumerations)
{
    const Strings& s = strings;
    using R = ShortcutPolicy::Refusal;
    using W = ShortcutPolicy::Warning;
    // The rows are written out by hand, so a new enumerator needs a row of its own here. Two cases
    // may share a text on purpose: an unreadable schema version reads like a missing one, and
    // sameAsPanel has the same sentence as a refusal and as a problem.
    expectChoices({
        {"text", s.fieldTypeName(FieldType::text), s.say("fieldTypeName.text")},
        {"multilineText", s.fieldTypeName(FieldType::multilineText), s.say("fieldTypeName.multilineText")},
        {"date", s.fieldTypeName(FieldType::date), s.say("fieldTypeName.date")},
        {"email", s.fieldTypeName(FieldType::email), s.say("fieldTypeName.email")},
        {"phone", s.fieldTypeName(FieldType::phone), s.say("fieldTypeName.phone")},
        {"url", s.fieldTypeName(FieldType::url), s.say("fieldTypeName.url")},
        {"accountNumber", s.fieldTypeName(FieldType::accountNumber), s.say("fieldTypeName.accountNumber")},
        {"identifier", s.fieldTypeName(FieldType::identifier), s.say("fieldTypeName.identifier")},
        {"refused sameAsPanel", s.shortcutRefusal(R::sameAsPanel), s.say("shortcutSameAsPanel")},
        {"refused sameAsScratchpad", s.shortcutRefusal(R::sameAsScratchpad), s.say("shortcutSameAsScratchpad")},
        {"refused needsModifier", s.shortcutRefusal(R::needsModifier), s.say("settingsNeedsModifier")},
        {"refused commandKey", s.shortcutRefusal(R::commandKey), s.say("shortcutCommandKey")},
        {"refused copyAll", s.shortcutRefusal(R::copyAll), s.say("shortcutCopyAll")},
        {"refused unknownKey", s.shortcutRefusal(R::unknownKey), s.say("shortcutUnknownKey")},
        {"warned typesCharacter", s.shortcutWarning(W::typesCharacter), s.say("shortcutWarnTypesCharacter")},
        {"warned editsText", s.shortcutWarning(W::editsText), s.say("shortcutWarnEditsText")},
        {"warned system", s.shortcutWarning(W::system), s.say("shortcutWarnSystem")},
        {"warned copyAll", s.shortcutWarning(W::copyAll), s.say("shortcutWarnCopyAll")},
        {"problem taken", s.shortcutProblem(HotKeyProblem::taken), s.say("settingsShortcutTaken")},
        {"problem shared", s.shortcutProblem(HotKeyProblem::shared), s.say("shortcutShared")},
        {"problem failed", s.shortcutProblem(HotKeyProblem::failed), s.say("shortcutFailed")},
        {"problem sameAsPanel", s.shortcutProblem(HotKeyProblem::sameAsPanel), s.say("shortcutSameAsPanel")},
        {"schema tooOld", s.vaultSchemaError(VaultSchemaError::tooOld(0, 1)), s.say("vaultSchemaError.tooOld")},
        {"schema tooNew", s.vaultSchemaError(VaultSchemaError::tooNew(2, 1)), s.say("vaultSchemaError.tooNew")},
        {"schema unreadable", s.vaultSchemaError(VaultSchemaError::unreadableVersion("x")),
         s.say("vaultSchemaError.missingVersion")},
        {"schema missing", s.vaultSchemaError(VaultSchemaError::missingVersion()),
         s.say("vaultSchemaError.missingVersion")},
        {"schema migration name", s.vaultSchemaError(VaultSchemaError::invalidMigrationName("x")),
         s.say("vaultSchemaError.invalidMigrationName")},
    });
    // Every field kind has a name of its own.
    QStringList names;
    // Going through allFieldTypes also reaches a kind that was added to the list without a row in
    // the table above.
    for (FieldType type : allFieldTypes)
        names.append(strings.fieldTypeName(type));
    // Two kinds with the same name would shrink the list: of eight names with one pair alike,
    // seven would remain, and the sizes would no longer match.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), qsizetype(allFieldTypes.size()));
}

TEST_F(StringsBuildersTest, ErrorsWithValues)
{
    // The first number is the space needed and the second the space free. Both are shown in
    // decimal units with one decimal place: 5000000000 as 5.0 GB and 1500000 as 1.5 MB.
    const TransferSpaceError space = TransferSpaceError::insufficient(5000000000, 1500000);
    EXPECT_EQ(strings.transferSpaceError(space, true),
              "Not enough space to export. The export needs 5.0 GB, and 1.5 MB is free.");
    // The flag selects the wording for an export; without it the general sentence receives the
    // same two amounts in the same order.
    EXPECT_EQ(strings.transferSpaceError(space, false), strings.say("transferSpaceError", "5.0 GB", "1.5 MB"));

    const struct {
        PortableError error;
        const char* key;
    } portable[] = {
        {PortableError::invalid("the manifest is missing"), "portableError.invalid"},
        {PortableError::newer("format 9"), "portableError.newer"},
        {PortableError::limit("too many cards"), "portableError.limit"},
    };
    for (const auto& c : portable) {
        SCOPED_TRACE(c.key);
        // The translated sentence comes first and the error's own detail follows on a line of its
        // own, unchanged, for example "format 9" below the text for a newer format.
        EXPECT_EQ(strings.portableError(c.error), strings.say(c.key) + u'\n' + QString::fromStdString(c.error.detail));
    }
}

TEST_F(StringsBuildersTest, FieldNamesAreTrimmedOfSpacesAndTabsOnly)
{
    // Spaces and tabs are cut from both ends, and a name with nothing left, such as " \t \t", gets
    // the unnamed text. A line break is not cut: "PIN\n" keeps it, and a lone line break still
    // counts as a name.
    const struct {
        const char* name;
        const char* shown; // null: the unnamed text
    } cases[] = {
        {"PIN", "PIN"}, {" \t PIN code\t ", "PIN code"}, {"", nullptr}, {" \t \t", nullptr}, {"PIN\n", "PIN\n"},
        {"\n", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Arming the deletion and reporting it afterwards must treat a name alike, so each row
        // goes through both builders.
        if (c.shown) {
            EXPECT_EQ(strings.armDeleteField(name), strings.say("armDeleteField", c.shown));
            EXPECT_EQ(strings.deletedField(name), strings.say("deletedField", c.shown));
        } else {
            EXPECT_EQ(strings.armDeleteField(name), strings.say("armDeleteField.unnamed"));
            EXPECT_EQ(strings.deletedField(name), strings.say("deletedField.unnamed"));
        }
    }
    // Checks the finished English sentence once, with its curly quotes close around the trimmed
    // name.
    EXPECT_EQ(strings.deletedField(QStringLiteral(" PIN ")), QString::fromUtf8("Deleted “PIN”"));
}

// From the path of a folder that was set aside, the builder works out the path it had before, and
// the text names both.
TEST_F(StringsBuildersTest, InterruptedRestorePaths)
{
    // The former name is what stands before the last "-replaced-" in the final part of the path,
    // so a-replaced-b-replaced-c gives a-replaced-b. Without that marker, or with nothing in front
    // of it, no former name can be told and the parent folder is named instead. A slash at the end
    // is dropped before the name is taken apart and doesn't show in the text either.
    const struct {
        const char* setAside;
        const char* former;
        const char* shownSetAside;
    } cases[] = {
        {"/data/pelk-replaced-2024-05-03", "/data/pelk", "/data/pelk-replaced-2024-05-03"},
        {"/data/a-replaced-b-replaced-c", "/data/a-replaced-b", "/data/a-replaced-b-replaced-c"},
        {"/data/plain", "/data", "/data/plain"},
        {"/data/-replaced-x", "/data", "/data/-replaced-x"},
        {"/data/pelk-replaced-1/", "/data/pelk", "/data/pelk-replaced-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setAside);
        EXPECT_EQ(strings.restoreInterruptedPaths(c.setAside),
                  strings.say("restoreInterruptedPaths", c.former, c.shownSetAside));
    }
}

TEST_F(StringsBuildersTest, ProgressAndCapacity)
{
    // The percentage is cut toward zero, not rounded: 2 of 3 is 66% and -1 of 3 is -33%. A total
    // of zero or less counts as 1, which avoids a division by zero and turns 5 of 0 into 500%.
    // Values above 100 are left as they are. The largest 64-bit count times 100 would overflow, so
    // the last row expects a fixed large number and not a wrapped one.
    const struct {
        std::int64_t done;
        std::int64_t total;
        const char* expected;
    } progress[] = {
        {1, 3, "33%"},   {2, 3, "66%"},
        {3, 3, "100%"},  {5, 0, "500%"},
        {0, 0, "0%"},    {7, -4, "700%"},
        {-1, 3, "-33%"}, {std::numeric_limits<std::int64_t>::max(), 1, "9000000000000000000%"},
    };
    for (const auto& c : progress) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        EXPECT_EQ(strings.attachmentProgress(c.done, c.total), c.expected);
    }

    // Unlike the transfer sizes, these amounts are binary: 1610612736 / 1073741824 = 1.5 GiB. A
    // negative remainder is shown as 0.0. Large amounts stay in GiB and get no thousands
    // separator, as the last row shows; its LL suffix makes the product a 64-bit one, since it
    // wouldn't fit in 32 bits.
    const struct {
        std::int64_t remaining;
        const char* shown;
    } capacity[] = {
        {-5, "0.0 GiB"},
        {0, "0.0 GiB"},
        {1610612736, "1.5 GiB"},
        {1073741824LL * 1000, "1000.0 GiB"},
    };
    for (const auto& c : capacity) {
        SCOPED_TRACE(c.remaining);
        EXPECT_EQ(strings.attachmentCapacityWarning(c.remaining), strings.say("attachmentCapacityWarning", c.shown));
    }
    // The rows above compare two lookups of the same key; this one fixes the whole English
    // sentence.
    EXPECT_EQ(strings.attachmentCapacityWarning(0), "Only 0.0 GiB left for attachments.");
    // The point stays a point in every language.
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_TRUE(strings.attachmentCapacityWarning(1610612736).contains(u"1.5 GiB"));
}

} // namespace stringsBuildersTest
