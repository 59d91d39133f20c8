// The builders that choose one key by a value.
#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"

#include "core/Model/FieldType.h"
#include "core/Model/PortableError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Vault/VaultSchema.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pelk;

namespace {

using StringsBuildersTest = test::LanguageFixture;

struct Choice {
    const char* what;
    QString built;
    QString expected;
};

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
    const QString shortcut = QStringLiteral("Ctrl+Alt+Space");
    expectChoices({
        {"lockedFooter", S::lockedFooter(), S::say("lockedFooter.password")},
        {"lockedAuthenticating", S::lockedAuthenticating(), S::say("lockedAuthenticating.password")},
        {"cards samples", S::onboardingCards(S::OnboardingPractice::samples), S::say("onboardingCards.samples")},
        {"cards existing", S::onboardingCards(S::OnboardingPractice::existing), S::say("onboardingCards.existing")},
        {"cards empty", S::onboardingCards(S::OnboardingPractice::empty), S::say("onboardingCards.empty")},
        {"reminder", S::onboardingShortcutReminder(shortcut), S::say("onboardingShortcutReminder", shortcut)},
        {"reminder none", S::onboardingShortcutReminder({}), S::say("onboardingShortcutReminder.noShortcut")},
        {"tips", S::onboardingTips(shortcut), S::say("onboardingTips", shortcut)},
        {"tips none", S::onboardingTips({}), S::say("onboardingTips.noShortcut")},
        {"show panel", S::onboardingShowPanel(shortcut, true), S::say("onboardingShowPanel", shortcut)},
        {"show panel no top edge", S::onboardingShowPanel(shortcut, false),
         S::say("onboardingShowPanel.noTopEdge", shortcut)},
        {"show panel none", S::onboardingShowPanel({}, true), S::say("onboardingShowPanel.noShortcut")},
        {"show panel none, no top edge", S::onboardingShowPanel({}, false),
         S::say("onboardingShowPanel.noShortcut.noTopEdge")},
        {"scratchpad tooltip", S::scratchpadTooltip(shortcut), S::say("scratchpadTooltip", shortcut)},
        {"scratchpad tooltip none", S::scratchpadTooltip({}), S::say("settingsOpenScratchpad")},
        {"all in scratch", S::savedToScratch(3, 3), S::say("putInScratch")},
        {"more than all in scratch", S::savedToScratch(4, 3), S::say("putInScratch")},
        {"some in scratch", S::savedToScratch(2, 3), "Put 2 of 3 files in Scratch"},
        {"sync done", S::syncStateDone(QStringLiteral("at 10:42")), S::say("syncStateDone", "at 10:42")},
        {"sync done, no moment", S::syncStateDone(std::nullopt), S::say("syncStateDone.2")},
        {"newer format", S::syncNewerFormat(QStringLiteral("Laptop")), S::say("syncNewerFormat", "Laptop")},
        {"newer format, unnamed", S::syncNewerFormat(std::nullopt),
         S::say("syncNewerFormat", S::say("syncNewerFormat.anotherMac"))},
        {"damaged", S::syncDamaged(QStringLiteral("Laptop")), S::say("syncDamaged", "Laptop")},
        {"damaged, unnamed", S::syncDamaged(std::nullopt), S::say("syncDamaged", S::say("syncDamaged.anotherMac"))},
        {"damaged description, unnamed", S::syncDescriptionDamaged(std::nullopt),
         S::say("syncDescriptionDamaged", S::say("syncDamaged.anotherMac"))},
        {"clock", S::syncClock(QStringLiteral("Laptop")), S::say("syncClock", "Laptop")},
        {"clock, unnamed", S::syncClock(std::nullopt), S::say("syncClock", S::say("syncClock.anotherMac"))},
        {"restored", S::syncRestoredTitle(QStringLiteral("Laptop"), QStringLiteral("May 3")),
         "Laptop restored the drawer as of May 3"},
        {"restored, no moment", S::syncRestoredTitle(QStringLiteral("Laptop"), std::nullopt),
         S::say("syncRestoredTitle.2", "Laptop")},
        {"restored, unnamed", S::syncRestoredTitle(std::nullopt, QStringLiteral("May 3")),
         S::say("syncRestoredTitle.3", S::say("syncRestoredTitle"), "May 3")},
        {"not opened", S::restoreCommittedNotOpened(std::filesystem::path("/home/u/pelk")),
         S::say("restoreCommittedNotOpened", "/home/u/pelk")},
        {"not opened, nowhere", S::restoreCommittedNotOpened(std::nullopt),
         S::say("restoreCommittedNotOpened", S::say("restoreCommittedNotOpened.none"))},
        {"drop", S::dropFooter(QStringLiteral("Downloads"), false), S::say("dropFooter", "Downloads")},
        {"drop, removable", S::dropFooter(QStringLiteral("Downloads"), true),
         S::say("dropFooter", "Downloads") + S::say("dropFooter.2")},
        {"portable summary", S::portableRestoreSummary(2, 3, 1500000),
         "Cards in Trash: 2 \u00B7 Attachments: 3 (1.5 MB)"},
    });
}

TEST_F(StringsBuildersTest, AChordThatIsNotRegisteredIsNeverOffered)
{
    using S = Strings;
    const ShortcutText taken{QStringLiteral("Alt+Space"), false};
    const QString chord = taken.chord;
    expectChoices({
        {"reminder", S::onboardingShortcutReminder(taken), S::say("onboardingShortcutReminder.unavailable", chord)},
        {"tips", S::onboardingTips(taken), S::say("onboardingTips.unavailable", chord)},
        {"show panel", S::onboardingShowPanel(taken, true), S::say("onboardingShowPanel.unavailable", chord)},
        {"show panel no top edge", S::onboardingShowPanel(taken, false),
         S::say("onboardingShowPanel.unavailable.noTopEdge", chord)},
        {"scratchpad tooltip", S::scratchpadTooltip(taken), S::say("scratchpadTooltip.unavailable", chord)},
        {"band", S::bandShortcutHint({QStringLiteral("⌥␣"), false}), S::say("shortcutHintUnavailable")},
        {"band, registered", S::bandShortcutHint(QStringLiteral("⌥␣")), QStringLiteral("⌥␣")},
        {"band, none", S::bandShortcutHint({QString(), false}), QString()},
        {"keymap note, not registered", S::keymapShortcutNote({QStringLiteral("Alt+Space"), false}).value_or(QString()),
         S::say("menuShortcutUnavailable", QStringLiteral("Alt+Space"))},
        {"keymap note, registered", S::keymapShortcutNote(QStringLiteral("Alt+Space")).value_or(QStringLiteral("none")),
         QStringLiteral("none")},
        // Nothing on this desktop binds keys: no chord to choose in
        // Settings, the desktop's own keyboard settings instead.
        {"keymap note, nothing binds keys", S::keymapShortcutNote(ShortcutText::noneOnThisDesktop()).value_or(QString()),
         S::say("onboardingShortcutReminder.noDesktopShortcuts")},
        // No chord at all: the texts without one, whatever the registration.
        {"reminder none", S::onboardingShortcutReminder({QString(), false}),
         S::say("onboardingShortcutReminder.noShortcut")},
    });
    // Each says where to choose another, in every language.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        Strings::setLanguage(language);
        SCOPED_TRACE(S::onboardingShortcutReminder(taken).toStdString());
        EXPECT_TRUE(S::onboardingShortcutReminder(taken).contains(chord));
        EXPECT_NE(S::onboardingShortcutReminder(taken), S::onboardingShortcutReminder(chord));
        EXPECT_NE(S::onboardingTips(taken), S::onboardingTips(chord));
        EXPECT_NE(S::onboardingShowPanel(taken, true), S::onboardingShowPanel(chord, true));
    }
}

TEST_F(StringsBuildersTest, NamesEveryCaseOfTheEnumerations)
{
    using S = Strings;
    using R = ShortcutPolicy::Refusal;
    using W = ShortcutPolicy::Warning;
    expectChoices({
        {"text", S::fieldTypeName(FieldType::text), S::say("fieldTypeName.text")},
        {"multilineText", S::fieldTypeName(FieldType::multilineText), S::say("fieldTypeName.multilineText")},
        {"date", S::fieldTypeName(FieldType::date), S::say("fieldTypeName.date")},
        {"email", S::fieldTypeName(FieldType::email), S::say("fieldTypeName.email")},
        {"phone", S::fieldTypeName(FieldType::phone), S::say("fieldTypeName.phone")},
        {"url", S::fieldTypeName(FieldType::url), S::say("fieldTypeName.url")},
        {"accountNumber", S::fieldTypeName(FieldType::accountNumber), S::say("fieldTypeName.accountNumber")},
        {"identifier", S::fieldTypeName(FieldType::identifier), S::say("fieldTypeName.identifier")},
        {"refused sameAsPanel", S::shortcutRefusal(R::sameAsPanel), S::say("shortcutSameAsPanel")},
        {"refused sameAsScratchpad", S::shortcutRefusal(R::sameAsScratchpad), S::say("shortcutSameAsScratchpad")},
        {"refused needsModifier", S::shortcutRefusal(R::needsModifier), S::say("settingsNeedsModifier")},
        {"refused commandKey", S::shortcutRefusal(R::commandKey), S::say("shortcutCommandKey")},
        {"refused copyAll", S::shortcutRefusal(R::copyAll), S::say("shortcutCopyAll")},
        {"warned typesCharacter", S::shortcutWarning(W::typesCharacter), S::say("shortcutWarnTypesCharacter")},
        {"warned editsText", S::shortcutWarning(W::editsText), S::say("shortcutWarnEditsText")},
        {"warned system", S::shortcutWarning(W::system), S::say("shortcutWarnSystem")},
        {"warned copyAll", S::shortcutWarning(W::copyAll), S::say("shortcutWarnCopyAll")},
        {"problem taken", S::shortcutProblem(HotKeyProblem::taken), S::say("settingsShortcutTaken")},
        {"problem shared", S::shortcutProblem(HotKeyProblem::shared), S::say("shortcutShared")},
        {"problem failed", S::shortcutProblem(HotKeyProblem::failed), S::say("shortcutFailed")},
        {"problem sameAsPanel", S::shortcutProblem(HotKeyProblem::sameAsPanel), S::say("shortcutSameAsPanel")},
        {"schema tooOld", S::vaultSchemaError(VaultSchemaError::tooOld(0, 1)), S::say("vaultSchemaError.tooOld")},
        {"schema tooNew", S::vaultSchemaError(VaultSchemaError::tooNew(2, 1)), S::say("vaultSchemaError.tooNew")},
        {"schema unreadable", S::vaultSchemaError(VaultSchemaError::unreadableVersion("x")),
         S::say("vaultSchemaError.missingVersion")},
        {"schema missing", S::vaultSchemaError(VaultSchemaError::missingVersion()),
         S::say("vaultSchemaError.missingVersion")},
        {"schema migration name", S::vaultSchemaError(VaultSchemaError::invalidMigrationName("x")),
         S::say("vaultSchemaError.invalidMigrationName")},
    });
    // Every field kind has a name of its own.
    QStringList names;
    for (FieldType type : allFieldTypes)
        names.append(Strings::fieldTypeName(type));
    names.removeDuplicates();
    EXPECT_EQ(names.size(), qsizetype(allFieldTypes.size()));
}

TEST_F(StringsBuildersTest, ErrorsWithValues)
{
    const TransferSpaceError space = TransferSpaceError::insufficient(5000000000, 1500000);
    EXPECT_EQ(Strings::transferSpaceError(space, true),
              "Not enough space to export. The export needs 5.0 GB, and 1.5 MB is free.");
    EXPECT_EQ(Strings::transferSpaceError(space, false), Strings::say("transferSpaceError", "5.0 GB", "1.5 MB"));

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
        EXPECT_EQ(Strings::portableError(c.error), Strings::say(c.key) + u'\n' + QString::fromStdString(c.error.detail));
    }
}

TEST_F(StringsBuildersTest, FieldNamesAreTrimmedOfSpacesAndTabsOnly)
{
    const struct {
        const char* name;
        const char* shown; // null: the unnamed text
    } cases[] = {
        {"PIN", "PIN"},
        {" \t PIN code\t ", "PIN code"},
        {"", nullptr},
        {" \t \t", nullptr},
        {"PIN\n", "PIN\n"},
        {"\n", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        if (c.shown) {
            EXPECT_EQ(Strings::armDeleteField(name), Strings::say("armDeleteField", c.shown));
            EXPECT_EQ(Strings::deletedField(name), Strings::say("deletedField", c.shown));
        } else {
            EXPECT_EQ(Strings::armDeleteField(name), Strings::say("armDeleteField.unnamed"));
            EXPECT_EQ(Strings::deletedField(name), Strings::say("deletedField.unnamed"));
        }
    }
    EXPECT_EQ(Strings::deletedField(QStringLiteral(" PIN ")), QString::fromUtf8("Deleted “PIN”"));
}

TEST_F(StringsBuildersTest, InterruptedRestorePaths)
{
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
        EXPECT_EQ(Strings::restoreInterruptedPaths(c.setAside),
                  Strings::say("restoreInterruptedPaths", c.former, c.shownSetAside));
    }
}

TEST_F(StringsBuildersTest, ProgressAndCapacity)
{
    const struct {
        std::int64_t done;
        std::int64_t total;
        const char* expected;
    } progress[] = {
        {1, 3, "33%"}, {2, 3, "66%"}, {3, 3, "100%"}, {5, 0, "500%"}, {0, 0, "0%"}, {7, -4, "700%"}, {-1, 3, "-33%"},
        {std::numeric_limits<std::int64_t>::max(), 1, "9000000000000000000%"},
    };
    for (const auto& c : progress) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        EXPECT_EQ(Strings::attachmentProgress(c.done, c.total), c.expected);
    }

    const struct {
        std::int64_t remaining;
        const char* shown;
    } capacity[] = {
        {-5, "0.0 GiB"}, {0, "0.0 GiB"}, {1610612736, "1.5 GiB"}, {1073741824LL * 1000, "1000.0 GiB"},
    };
    for (const auto& c : capacity) {
        SCOPED_TRACE(c.remaining);
        EXPECT_EQ(Strings::attachmentCapacityWarning(c.remaining), Strings::say("attachmentCapacityWarning", c.shown));
    }
    EXPECT_EQ(Strings::attachmentCapacityWarning(0), "Only 0.0 GiB left for attachments.");
    // The point stays a point in every language.
    Strings::setLanguage(AppLanguage::japanese);
    EXPECT_TRUE(Strings::attachmentCapacityWarning(1610612736).contains(u"1.5 GiB"));
}
