/*
 * Checks how preferences load from a settings file, how setters write back to it, and which
 * signals and texts follow. A test usually seeds the folder, opens preferences over it, changes
 * them and then reads the file through a second store, so that memory and file are compared
 * separately. The fixture owns one store and one preferences object at a time; seeding or opening
 * again destroys both, and references returned earlier must not be used after that. The fixture's
 * Strings object is shared, and loading or choosing a language changes it.
 */
#include "app/Model/Preferences.h"

#include "app/Design/Strings.h"
#include "app/Model/IniDefaultsStore.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pelk::preferencesTest {
namespace {

using Target = ShortcutPolicy::Target;

// Preferences over a real settings file in a fresh folder. `seed` writes
// what an earlier run left behind; `reopen` reads the file as the next
// start would.
class PreferencesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The preferences work on a reference to the store, so they go first.
        m_preferences.reset();
        m_store.reset();
    }

    // An earlier run's file; the current preferences are gone first.
    void seed(const std::function<void(DefaultsStore&)>& write)
    {
        m_preferences.reset();
        m_store.reset();
        // Declared before the store, which uses it and is destroyed first. The store is gone when
        // this function returns, and the tests count on its writes being in the file by then.
        test::ManualMainQueue queue;
        IniDefaultsStore store(m_folder.path(), queue);
        write(store);
    }

    // Replaces the preferences and their store, so a reference from an earlier call dangles
    // afterwards. The fixed language list keeps the "system" choice at English whatever machine
    // runs the test.
    Preferences& open(QStringList preferredLanguages = {QStringLiteral("en-US")})
    {
        // Must come before the store is replaced, or the old preferences would outlive the store
        // they refer to.
        m_preferences.reset();
        m_store = std::make_unique<IniDefaultsStore>(m_folder.path(), m_queue);
        m_preferences = std::make_unique<Preferences>(*m_store, *m_layouts, strings, std::move(preferredLanguages));
        return *m_preferences;
    }

    // The file as the next start reads it, registered defaults aside.
    std::unique_ptr<IniDefaultsStore> onDisk()
    {
        // Pushes out writes the store may still hold back, since nobody runs its queue here.
        // Before the first `open` there is no store and nothing to flush.
        if (m_store)
            m_store->flush();
        // A separate store with its own queue has to read the file, so it cannot answer from what
        // `m_store` holds in memory.
        return std::make_unique<IniDefaultsStore>(m_folder.path(), m_otherQueue);
    }

    Preferences& reopen() { return open(); }

    // The texts whose language the settings set.
    Strings strings{AppLanguage::english};
    // Members are destroyed in reverse order, so the folder and the queues outlive the store, and
    // the store outlives the preferences.
    test::TempDir m_folder;
    test::ManualMainQueue m_queue;
    test::ManualMainQueue m_otherQueue;
    std::unique_ptr<KeyboardLayouts> m_layouts = KeyboardLayouts::compiled({});
    std::unique_ptr<IniDefaultsStore> m_store;
    std::unique_ptr<Preferences> m_preferences;
};

// Written in upper case, the form in which the ids are stored; loading also accepts lower case.
const Uuid cardA = *Uuid::parse("0F6A4E52-8C3B-4D1E-9A57-2B8C4D6E8F10");
const Uuid cardB = *Uuid::parse("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");

TEST_F(PreferencesTest, AFreshStore)
{
    // The file has a dwell value but no version, so it counts as an old one and must go through
    // the migration.
    seed([](DefaultsStore& s) { s.setInteger("topEdgeDwell", 3); });
    Preferences& p = open();

    // 49 is Space and 2048 is Alt; the scratchpad's 2560 adds 512 for Shift.
    EXPECT_EQ(p.shortcut(Target::panel), (Shortcut{49, 2048}));
    EXPECT_EQ(p.shortcut(Target::scratchpad), (Shortcut{49, 2560}));
    EXPECT_FALSE(p.scratchpadPinned());
    EXPECT_TRUE(p.topEdgeEnabled());
    EXPECT_TRUE(p.clipboardAutoClear());
    EXPECT_EQ(p.clipboardAutoClearSeconds(), 60.0);
    EXPECT_EQ(p.uiScale(), 1.0);
    EXPECT_EQ(p.theme(), AppTheme::system);
    EXPECT_EQ(p.language(), AppLanguage::system);
    EXPECT_FALSE(p.appLockEnabled());
    EXPECT_FALSE(p.automaticBackupEnabled());
    EXPECT_EQ(p.autoLockSeconds(), 300.0);
    EXPECT_FALSE(p.recentFilesEnabled());
    EXPECT_EQ(p.recentFileSources(), RecentFileSources{RecentFileSource::downloads});
    EXPECT_EQ(p.onboardingStep(), std::nullopt);
    EXPECT_TRUE(p.onboardingSampleCardIDs().empty());
    EXPECT_TRUE(p.onboardingSampleFileIDs().empty());
    EXPECT_EQ(p.onboardingSensitivePrompt(), SensitivePromptState::notYet);
    EXPECT_FALSE(p.isRecordingShortcut());
    EXPECT_EQ(p.hotKeyProblem(), std::nullopt);
    EXPECT_EQ(p.scratchpadHotKeyProblem(), std::nullopt);
    EXPECT_EQ(p.shortcutDisplay(), QStringLiteral("Alt+Space"));
    EXPECT_EQ(p.scratchpadShortcutDisplay(), QStringLiteral("Alt+Shift+Space"));
    EXPECT_EQ(strings.language(), AppLanguage::english);

    // Loading wrote nothing but the migration.
    const auto disk = onDisk();
    EXPECT_EQ(disk->integer("settingsVersion"), 2);
    // The seeded value is removed by the migration, while the keys below were never written: their
    // defaults apply without a copy in the file.
    EXPECT_FALSE(disk->isStored("topEdgeDwell"));
    EXPECT_FALSE(disk->isStored("hotKeyCode"));
    EXPECT_FALSE(disk->isStored("uiScale"));
    EXPECT_FALSE(disk->isStored("recentFileSources"));
}

// Versions 0 and 1 lose the dwell value and are raised to 2. Versions 2 and 3 keep it, and 3 stays
// 3, so opening a file from a newer version does not lower its number.
TEST_F(PreferencesTest, MigrationRunsUpToVersionOneOnly)
{
    for (std::int64_t version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        test::TempDir folder;
        test::ManualMainQueue queue;
        {
            // Lives in its own block so that it is closed before the next store opens the same
            // folder.
            IniDefaultsStore store(folder.path(), queue);
            store.setInteger("settingsVersion", version);
            store.setReal("topEdgeDwell", 0.4);
        }
        IniDefaultsStore store(folder.path(), queue);
        Preferences preferences(store, *m_layouts, strings, {});
        // Asks the very store the preferences were built on, so the migration's effect shows
        // without a flush.
        EXPECT_EQ(store.isStored("topEdgeDwell"), version >= 2);
        EXPECT_EQ(store.integer("settingsVersion"), std::max<std::int64_t>(version, 2));
    }
}

// A stored value that cannot be used gives way to its default, while a usable one is kept even if
// it is unusual. Each case gets a new folder, so no key from one case reaches the next.
TEST_F(PreferencesTest, StoredValuesLoadWithTheirFallbacks)
{
    // NaN compares false with everything, so a plain "less than 1" test would let it through;
    // infinity passes that test as well. Both must load as 1.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(DefaultsStore&)> write;
        std::function<void(const Preferences&)> check;
    };
    const std::vector<Case> cases{
        {"scale below 1", [](DefaultsStore& s) { s.setReal("uiScale", 0.5); },
         [](const Preferences& p) { EXPECT_EQ(p.uiScale(), 1.0); }},
        {"scale 1.3", [](DefaultsStore& s) { s.setReal("uiScale", 1.3); },
         [](const Preferences& p) { EXPECT_EQ(p.uiScale(), 1.3); }},
        {"scale NaN", [=](DefaultsStore& s) { s.setReal("uiScale", nan); },
         [](const Preferences& p) { EXPECT_EQ(p.uiScale(), 1.0); }},
        {"scale infinite", [=](DefaultsStore& s) { s.setReal("uiScale", inf); },
         [](const Preferences& p) { EXPECT_EQ(p.uiScale(), 1.0); }},
        {"theme in the wrong case", [](DefaultsStore& s) { s.setString("theme", "Dark"); },
         [](const Preferences& p) { EXPECT_EQ(p.theme(), AppTheme::system); }},
        {"theme", [](DefaultsStore& s) { s.setString("theme", "dark"); },
         [](const Preferences& p) { EXPECT_EQ(p.theme(), AppTheme::dark); }},
        {"language", [](DefaultsStore& s) { s.setString("language", "traditionalChinese"); },
         [](const Preferences& p) { EXPECT_EQ(p.language(), AppLanguage::traditionalChinese); }},
        {"unknown language", [](DefaultsStore& s) { s.setString("language", "klingon"); },
         [](const Preferences& p) { EXPECT_EQ(p.language(), AppLanguage::system); }},
        {"sources with a stranger",
         [](DefaultsStore& s) {
             s.setStringList("recentFileSources", {"desktop", "music", "downloads"});
         },
         [](const Preferences& p) {
             // The unknown "music" is skipped without spoiling its neighbours. In the next case a
             // stored empty list stays empty: it is a choice of its own and not the same as a
             // missing key, which gives downloads.
             EXPECT_EQ(p.recentFileSources(),
                       (RecentFileSources{RecentFileSource::desktop, RecentFileSource::downloads}));
         }},
        {"no sources", [](DefaultsStore& s) { s.setStringList("recentFileSources", {}); },
         [](const Preferences& p) { EXPECT_TRUE(p.recentFileSources().empty()); }},
        {"onboarding",
         [](DefaultsStore& s) {
             s.setString("onboarding.step", "searchAndCopy");
             s.setString("onboarding.sensitivePrompt", "pending");
             // The lower-case text parses to `cardA`, the broken entry in the middle is left out,
             // and the remaining ids keep their order.
             s.setStringList("onboarding.sampleCardIDs", {"0f6a4e52-8c3b-4d1e-9a57-2b8c4d6e8f10", "not a uuid",
                                                          "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"});
         },
         [](const Preferences& p) {
             EXPECT_EQ(p.onboardingStep(), OnboardingStep::searchAndCopy);
             EXPECT_EQ(p.onboardingSensitivePrompt(), SensitivePromptState::pending);
             EXPECT_EQ(p.onboardingSampleCardIDs(), (std::vector<Uuid>{cardA, cardB}));
         }},
        {"unknown onboarding texts",
         [](DefaultsStore& s) {
             s.setString("onboarding.step", "Welcome");
             s.setString("onboarding.sensitivePrompt", "later");
         },
         [](const Preferences& p) {
             EXPECT_EQ(p.onboardingStep(), std::nullopt);
             EXPECT_EQ(p.onboardingSensitivePrompt(), SensitivePromptState::notYet);
         }},
        {"seconds and switches",
         [](DefaultsStore& s) {
             s.setReal("clipboardAutoClearSeconds", 15);
             // Zero is a valid stored value here and must not be taken for a missing one, which
             // would load as 300.
             s.setReal("autoLockSeconds", 0);
             s.setBool("clipboardAutoClear", false);
             s.setBool("recentFilesEnabled", true);
         },
         [](const Preferences& p) {
             EXPECT_EQ(p.clipboardAutoClearSeconds(), 15.0);
             EXPECT_EQ(p.autoLockSeconds(), 0.0);
             EXPECT_FALSE(p.clipboardAutoClear());
             EXPECT_TRUE(p.recentFilesEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        test::ManualMainQueue queue;
        {
            IniDefaultsStore store(folder.path(), queue);
            c.write(store);
        }
        // Declared before the preferences so that it is destroyed after them.
        IniDefaultsStore store(folder.path(), queue);
        const Preferences preferences(store, *m_layouts, strings, {});
        c.check(preferences);
    }
}

// The value must be checked before it is narrowed. Cut to 32 bits, 4294967296 would become 0 and
// -1 would become 4294967295, both of which count as valid here. 1e20 does not even fit a signed
// 64-bit integer, whose largest value is about 9.2e18.
TEST_F(PreferencesTest, AHotKeyValueOutsideUnsigned32BitsReadsAsTheDefault)
{
    struct Case {
        const char* name;
        std::function<void(DefaultsStore&, const QString&)> write;
        // Empty means that the default is expected; it differs between the two targets, so it
        // cannot be given as one number.
        std::optional<std::uint32_t> kept;
    };
    const std::vector<Case> cases{
        {"largest", [](DefaultsStore& s, const QString& k) { s.setInteger(k, 4294967295); }, 4294967295u},
        {"zero", [](DefaultsStore& s, const QString& k) { s.setInteger(k, 0); }, 0u},
        {"negative", [](DefaultsStore& s, const QString& k) { s.setInteger(k, -1); }, std::nullopt},
        {"one too many", [](DefaultsStore& s, const QString& k) { s.setInteger(k, 4294967296); }, std::nullopt},
        {"a huge double", [](DefaultsStore& s, const QString& k) { s.setReal(k, 1e20); }, std::nullopt},
        {"no number", [](DefaultsStore& s, const QString& k) { s.setString(k, "space"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by the cases, but each one overwrites the same four keys, so
        // nothing of the previous case is left to read.
        seed([&](DefaultsStore& s) {
            for (const char* key :
                 {"hotKeyCode", "hotKeyModifiers", "scratchpad.hotKeyCode", "scratchpad.hotKeyModifiers"})
                c.write(s, QString::fromLatin1(key));
        });
        const Preferences& p = open();
        // The zeros put in for an empty `kept` are never compared, because the expectations below
        // then use the default chord.
        const Shortcut stored{c.kept.value_or(0), c.kept.value_or(0)};
        EXPECT_EQ(p.shortcut(Target::panel), (c.kept ? stored : Shortcut{49, 2048}));
        EXPECT_EQ(p.shortcut(Target::scratchpad), (c.kept ? stored : Shortcut{49, 2560}));
    }
}

TEST_F(PreferencesTest, AssignmentsAreStoredAtOnceAndReachTheFile)
{
    Preferences& p = open();
    p.setUiScale(0.5);
    p.setTheme(AppTheme::light);
    p.setClipboardAutoClearSeconds(30);
    p.setScratchpadPinned(true);
    EXPECT_EQ(p.uiScale(), 0.5); // applied as assigned
    // Read from the live store before any flush: the setter itself has already passed the value
    // on.
    EXPECT_EQ(m_store->real("uiScale"), 0.5);

    const auto disk = onDisk();
    EXPECT_EQ(disk->value("uiScale"), QVariant(0.5));
    EXPECT_EQ(disk->value("theme"), QVariant(QStringLiteral("light")));
    EXPECT_EQ(disk->value("clipboardAutoClearSeconds"), QVariant(30.0)); // written as a double
    EXPECT_EQ(disk->value("scratchpad.pinned"), QVariant(true));

    // Destroys the object behind `p`, which must not be used below this line. The 0.5 in the file
    // is under the lower limit of 1 and loads as 1.0.
    Preferences& again = reopen();
    EXPECT_EQ(again.uiScale(), 1.0); // the load's rule, not the assignment's
    EXPECT_EQ(again.theme(), AppTheme::light);
    EXPECT_TRUE(again.scratchpadPinned());
}

// What a change forgets is the old set minus the new one. Going from {downloads, desktop} to
// {downloads} removes the desktop bookmark alone; documents was in neither set, so its bookmark
// remains.
TEST_F(PreferencesTest, DroppedSourcesLoseTheirBookmarksAndTheListIsStoredSorted)
{
    seed([](DefaultsStore& s) {
        for (const char* name : {"downloads", "desktop", "documents"})
            s.setBytes(QStringLiteral("recentFolderBookmark.") + QString::fromLatin1(name), "bookmark");
    });
    Preferences& p = open();
    p.setRecentFileSources({RecentFileSource::downloads, RecentFileSource::desktop});
    p.setRecentFileSources({RecentFileSource::downloads});
    auto disk = onDisk();
    EXPECT_FALSE(disk->isStored("recentFolderBookmark.desktop"));
    EXPECT_TRUE(disk->isStored("recentFolderBookmark.downloads"));
    EXPECT_TRUE(disk->isStored("recentFolderBookmark.documents")); // never in the set: untouched
    EXPECT_EQ(disk->stringList("recentFileSources"), QStringList{"downloads"});

    // Given as documents, desktop but stored as desktop, documents. Downloads is in the old set
    // and not in the new one, so its bookmark goes now.
    p.setRecentFileSources({RecentFileSource::documents, RecentFileSource::desktop});
    // The earlier `disk` was read before this change; a new call flushes again and opens the file
    // afresh.
    disk = onDisk();
    EXPECT_FALSE(disk->isStored("recentFolderBookmark.downloads"));
    EXPECT_EQ(disk->stringList("recentFileSources"), (QStringList{"desktop", "documents"}));
}

// Switching off does more than reset the sources to {downloads}. The old set minus the new one
// would be desktop and documents, but the downloads bookmark has to go too, although downloads was
// not chosen before and is the source that remains.
TEST_F(PreferencesTest, TurningRecentFilesOffForgetsEveryFolder)
{
    seed([](DefaultsStore& s) {
        s.setBool("recentFilesEnabled", true);
        s.setStringList("recentFileSources", {"desktop", "documents"});
        for (const char* name : {"downloads", "desktop", "documents"})
            s.setBytes(QStringLiteral("recentFolderBookmark.") + QString::fromLatin1(name), "bookmark");
    });
    Preferences& p = open();
    int sourceSignals = 0;
    QObject::connect(&p, &Preferences::recentFileSourcesChanged, [&] { ++sourceSignals; });
    p.setRecentFilesEnabled(false);
    EXPECT_EQ(p.recentFileSources(), RecentFileSources{RecentFileSource::downloads});
    // The two sources are replaced in one step, so observers hear of a single change.
    EXPECT_EQ(sourceSignals, 1);
    const auto disk = onDisk();
    for (const char* name : {"downloads", "desktop", "documents"})
        EXPECT_FALSE(disk->isStored(QStringLiteral("recentFolderBookmark.") + QString::fromLatin1(name))) << name;
    EXPECT_EQ(disk->stringList("recentFileSources"), QStringList{"downloads"});
    EXPECT_EQ(disk->boolean("recentFilesEnabled"), false);
}

// Missing keys load as the default, so a default chord is kept by removing both its keys. The
// comparison ignores Caps Lock (1024): 2048 + 1024 = 3072 still counts as the panel's default. A
// default belongs to its own target, so 2560 on the panel is written out.
TEST_F(PreferencesTest, ADefaultChordRemovesItsKeys)
{
    struct Case {
        const char* name;
        Target target;
        Shortcut shortcut;
        bool stored;
    };
    const std::vector<Case> cases{
        {"panel, option-space", Target::panel, {49, 2048}, false},
        {"panel, option-space with Caps Lock", Target::panel, {49, 2048 | 1024}, false},
        {"panel, command-space", Target::panel, {49, 256}, true},
        {"panel, the scratchpad's chord", Target::panel, {49, 2560}, true},
        {"scratchpad, option-shift-space", Target::scratchpad, {49, 2560}, false},
        {"scratchpad, option-space", Target::scratchpad, {49, 2048}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = c.target == Target::panel ? "hotKeyCode" : "scratchpad.hotKeyCode";
        const QString modifiers = c.target == Target::panel ? "hotKeyModifiers" : "scratchpad.hotKeyModifiers";
        // Another chord is stored first, so a key that is missing afterwards must have been
        // removed by the setter.
        seed([&](DefaultsStore& s) {
            s.setInteger(code, 1);
            s.setInteger(modifiers, 256);
        });
        Preferences& p = open();
        p.setShortcut(c.shortcut, c.target);
        // With Caps Lock the getter still returns 3072, even though the file now holds neither
        // key.
        EXPECT_EQ(p.shortcut(c.target), c.shortcut); // the published values stay
        const auto disk = onDisk();
        EXPECT_EQ(disk->isStored(code), c.stored);
        EXPECT_EQ(disk->isStored(modifiers), c.stored);
        if (c.stored) {
            EXPECT_EQ(disk->integer(modifiers), c.shortcut.modifiers);
        }
    }
}

// A reset is refused when the target's default equals the chord the other hot key holds now. With
// the scratchpad on 2048, the panel cannot return to 2048, but the scratchpad can return to 2560
// because the panel is on 256. Caps Lock is ignored; otherwise the whole mask and the key code
// must match, so 2048 + 256 = 2304 or the same modifiers on key 0 block nothing.
TEST_F(PreferencesTest, AResetIsBlockedWhenTheOtherHotKeyHoldsTheDefault)
{
    struct Case {
        const char* name;
        Shortcut panel;
        Shortcut scratchpad;
        std::optional<ShortcutPolicy::Refusal> panelReset;
        std::optional<ShortcutPolicy::Refusal> scratchpadReset;
    };
    const std::vector<Case> cases{
        {"defaults", {49, 2048}, {49, 2560}, std::nullopt, std::nullopt},
        {"scratchpad on option-space", {49, 256}, {49, 2048}, ShortcutPolicy::Refusal::sameAsScratchpad, std::nullopt},
        {"scratchpad on option-space with Caps Lock",
         {49, 256},
         {49, 2048 | 1024},
         ShortcutPolicy::Refusal::sameAsScratchpad,
         std::nullopt},
        {"scratchpad on option-command-space", {49, 256}, {49, 2048 | 256}, std::nullopt, std::nullopt},
        {"panel on option-shift-space", {49, 2560}, {49, 256}, std::nullopt, ShortcutPolicy::Refusal::sameAsPanel},
        {"panel on option-shift on another key", {0, 2560}, {49, 256}, std::nullopt, std::nullopt},
    };
    // One object serves the whole table, as each case sets both chords before asking.
    Preferences& p = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.setShortcut(c.panel, Target::panel);
        p.setShortcut(c.scratchpad, Target::scratchpad);
        EXPECT_EQ(p.resetBlocked(Target::panel), c.panelReset);
        EXPECT_EQ(p.resetBlocked(Target::scratchpad), c.scratchpadReset);
    }
}

TEST_F(PreferencesTest, OnboardingValues)
{
    Preferences& p = open();
    p.setOnboardingStep(OnboardingStep::tips);
    p.setOnboardingSampleCardIDs({cardA, cardB});
    p.setOnboardingSensitivePrompt(SensitivePromptState::done);
    auto disk = onDisk();
    EXPECT_EQ(disk->string("onboarding.step"), QStringLiteral("tips"));
    EXPECT_EQ(disk->stringList("onboarding.sampleCardIDs"),
              (QStringList{"0F6A4E52-8C3B-4D1E-9A57-2B8C4D6E8F10", "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"}));
    EXPECT_EQ(disk->string("onboarding.sensitivePrompt"), QStringLiteral("done"));

    // No step is expressed by removing the key, and a missing key loads as no step again.
    p.setOnboardingStep(std::nullopt);
    disk = onDisk();
    EXPECT_FALSE(disk->isStored("onboarding.step"));

    Preferences& again = reopen();
    EXPECT_EQ(again.onboardingStep(), std::nullopt);
    EXPECT_EQ(again.onboardingSampleCardIDs(), (std::vector<Uuid>{cardA, cardB}));
    EXPECT_EQ(again.onboardingSensitivePrompt(), SensitivePromptState::done);
}

// A stored choice wins over the desktop's list, so English holds although Japanese is listed
// first. Choosing "system" turns to the list and takes ja-JP, and a later explicit choice takes
// over again at once.
TEST_F(PreferencesTest, TheLanguageInForceFollowsTheChoiceOrTheDesktop)
{
    seed([](DefaultsStore& s) { s.setString("language", "english"); });
    Preferences& p = open({QStringLiteral("ja-JP"), QStringLiteral("en-US")});
    EXPECT_EQ(strings.language(), AppLanguage::english);
    p.setLanguage(AppLanguage::system);
    EXPECT_EQ(strings.language(), AppLanguage::japanese);
    p.setLanguage(AppLanguage::traditionalChinese);
    EXPECT_EQ(strings.language(), AppLanguage::traditionalChinese);
}

TEST_F(PreferencesTest, EachChangeSignalsOnceAndAnObserverSeesItsEffects)
{
    Preferences& p = open();
    int scaleSignals = 0;
    double scaleSeen = 0;
    QObject::connect(&p, &Preferences::uiScaleChanged, [&](double scale) {
        ++scaleSignals;
        // Reads back through the getter from inside the signal, so the new value must be in place
        // before the signal is sent.
        scaleSeen = p.uiScale();
        EXPECT_EQ(scale, 1.3);
    });
    int clipboardSignals = 0;
    QObject::connect(&p, &Preferences::clipboardAutoClearChanged, [&](bool on) {
        ++clipboardSignals;
        EXPECT_FALSE(on);
    });
    int problemSignals = 0;
    QObject::connect(&p, &Preferences::hotKeyProblemChanged, [&] { ++problemSignals; });
    int codeSignals = 0;
    QObject::connect(&p, &Preferences::hotKeyCodeChanged, [&] { ++codeSignals; });
    int modifierSignals = 0;
    QObject::connect(&p, &Preferences::hotKeyModifiersChanged, [&] { ++modifierSignals; });

    p.setUiScale(1.3);
    p.setUiScale(1.3);
    p.setClipboardAutoClear(false);
    p.setClipboardAutoClear(false);
    p.setHotKeyProblem(HotKeyProblem::taken);
    p.setHotKeyProblem(HotKeyProblem::taken);
    // The repeated "taken" is no change, so setting and clearing the problem make two signals in
    // total.
    p.setHotKeyProblem(std::nullopt);
    // From {49, 2048} to {49, 256} the modifiers alone differ, and the key code's signal must stay
    // silent.
    p.setShortcut({49, 256}, Target::panel); // the key code stays

    EXPECT_EQ(scaleSignals, 1);
    EXPECT_EQ(scaleSeen, 1.3);
    EXPECT_EQ(clipboardSignals, 1);
    EXPECT_EQ(problemSignals, 2);
    EXPECT_EQ(codeSignals, 0);
    EXPECT_EQ(modifierSignals, 1);
    EXPECT_EQ(p.shortcutDisplay(), QStringLiteral("Ctrl+Space"));
}

TEST_F(PreferencesTest, ShortcutTextsNameDesktopKeysAndWhetherTheChordWorks)
{
    Preferences& p = open();
    EXPECT_EQ(p.shortcutText(Target::panel).chord, QStringLiteral("Alt+Space"));
    EXPECT_EQ(p.shortcutText(Target::scratchpad).chord, QStringLiteral("Alt+Shift+Space"));
    struct Case {
        std::optional<HotKeyProblem> problem;
        bool works;
    };
    // A shared chord still reaches the app and counts as working; the other three problems make it
    // unavailable.
    for (const Case c : {Case{std::nullopt, true}, Case{HotKeyProblem::shared, true}, Case{HotKeyProblem::taken, false},
                         Case{HotKeyProblem::failed, false}, Case{HotKeyProblem::sameAsPanel, false}}) {
        SCOPED_TRACE(c.problem ? name(*c.problem) : "none");
        p.setHotKeyProblem(c.problem);
        // One hot key has the problem while the other has none, and then the roles change below,
        // which shows that neither state leaks into the other.
        p.setScratchpadHotKeyProblem(std::nullopt);
        EXPECT_EQ(p.shortcutText(Target::panel).available, c.works);
        EXPECT_TRUE(p.shortcutText(Target::scratchpad).available);
        // The hint speaks for the panel: its chord while that works, otherwise a fixed text in its
        // place.
        EXPECT_EQ(p.shortcutHint(), c.works ? p.shortcutDisplay() : strings.say("shortcutHintUnavailable"));
        p.setHotKeyProblem(std::nullopt);
        p.setScratchpadHotKeyProblem(c.problem);
        EXPECT_EQ(p.shortcutText(Target::scratchpad).available, c.works);
        EXPECT_TRUE(p.shortcutText(Target::panel).available);
    }
}

// A desktop without global keys is a stronger state than a failed binding. A failure alone would
// give the "unavailable" hint, but here the hint and both chords are empty, so nothing suggests
// that another chord would help.
TEST_F(PreferencesTest, WhereNothingBindsGlobalKeysNoTextOffersAChordOrAPlaceToChooseOne)
{
    Preferences& p = open();
    p.setHotKeyProblem(HotKeyProblem::failed);
    p.setScratchpadHotKeyProblem(HotKeyProblem::failed);
    p.setHotKeysOnThisDesktop(false);
    for (const Target target : {Target::panel, Target::scratchpad}) {
        EXPECT_TRUE(p.shortcutText(target).chord.isEmpty());
        EXPECT_FALSE(p.shortcutText(target).available);
    }
    EXPECT_EQ(p.shortcutHint(), QString());
    // The reminder has a text of its own for this state, chosen from the shortcut text that is
    // passed in.
    EXPECT_EQ(strings.onboardingShortcutReminder(p.shortcutText(Target::panel)),
              strings.say("onboardingShortcutReminder.noDesktopShortcuts"));
    // The texts that name no chord already send the user elsewhere.
    EXPECT_EQ(strings.onboardingShowPanel(p.shortcutText(Target::panel), false),
              strings.say("onboardingShowPanel.noShortcut.noTopEdge"));
    EXPECT_EQ(strings.onboardingTips(p.shortcutText(Target::scratchpad)), strings.say("onboardingTips.noShortcut"));
}

// The lists are built from the language at the moment of the call, so a caller has to fetch them
// again after a change of language. The values do not depend on it: scales are factors and locks
// are seconds, as in 5 minutes = 300.
TEST_F(PreferencesTest, ChoiceListsSpeakTheLanguageInForce)
{
    open();
    strings.setLanguage(AppLanguage::english);
    const std::vector<Preferences::Choice> sizes = Preferences::uiScaleChoices(strings);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], (Preferences::Choice{"Default (100%)", 1.0}));
    EXPECT_EQ(sizes[1], (Preferences::Choice{"Large (115%)", 1.15}));
    EXPECT_EQ(sizes[2], (Preferences::Choice{"Larger (130%)", 1.3}));
    const std::vector<Preferences::Choice> locks = Preferences::autoLockChoices(strings);
    ASSERT_EQ(locks.size(), 4u);
    EXPECT_EQ(locks[0], (Preferences::Choice{"1 minute", 60}));
    EXPECT_EQ(locks[1], (Preferences::Choice{"5 minutes", 300}));
    EXPECT_EQ(locks[2], (Preferences::Choice{"15 minutes", 900}));
    // The last choice carries 0 in place of a time, a value that loading keeps as it is.
    EXPECT_EQ(locks[3].value, 0);

    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(Preferences::autoLockChoices(strings)[1].label, QStringLiteral("5 分"));
}

} // namespace
} // namespace pelk::preferencesTest
