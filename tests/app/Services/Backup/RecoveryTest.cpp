/*
 * Feeds hand-built errors to Recovery and checks how each is classified, what sentence it becomes,
 * and which alerts and drawer operations follow from it. The sentence tests compare against the
 * string table or scan the text for things a reader cannot use. The dialog tests script button
 * presses by index and the drawer's answers by queue, then run the offer until it reports whether
 * the drawer is open. A scripted answer may bring up the next alert from inside the same call, so
 * the order of the scripted buttons and answers has to match the order of the alerts.
 */
#include "app/Services/Backup/Recovery.h"

#include "app/Design/Strings.h"
#include "app/Platform/FolderProblem.h"

#include "core/Database/DatabaseError.h"
#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultKeyError.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ScriptedBackupDialogs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <regex>
#include <set>

namespace pelk::recoveryTest {
namespace {

// GoogleTest builds a new fixture for each test, so a test may switch the language of these
// strings without changing what another test reads.
class RecoveryTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

// One error with the answer expected from each of the four predicates. They are separate
// questions: a missing database is both recoverable and open to starting over, while a missing key
// is recoverable only.
struct Row {
    const char* name;
    Error error;
    bool entitlement;
    bool recoverable;
    bool startOver;
    bool temporary;
    // The key the sentence is, or starts with; empty: the description.
    const char* sentenceKey;
};

TEST_F(RecoveryTest, ClassifiesEveryFailureOfOpeningTheDrawer)
{
    const std::filesystem::path database = "/home/u/.local/share/pelk/pelk/vault.sqlite";
    const Error inner = GenericError("disk I/O error");
    // Several errors appear both bare and wrapped in a VaultError, because the wrapping can change
    // the verdict. A malformed key is recoverable only when wrapped, and a locked keychain is
    // temporary only when wrapped, but a missing entitlement is recognised either way.
    const std::vector<Row> rows = {
        {"entitlement alone", VaultKeyError::missingEntitlement(), true, false, false, false,
         "missingKeychainEntitlement"},
        {"entitlement wrapped", VaultError::key(VaultKeyError::missingEntitlement()), true, false, false, false,
         "missingKeychainEntitlement"},
        {"key missing", VaultError::keyMissingForExistingVault(database), false, true, false, false, ""},
        {"database missing", VaultError::databaseMissingForExistingVault(database), false, true, true, false,
         "vaultDatabaseMissing"},
        {"cannot decrypt", VaultError::cannotDecrypt(inner), false, true, false, false, ""},
        {"corrupted", VaultError::corrupted(inner), false, true, false, false, ""},
        {"malformed key wrapped", VaultError::key(VaultKeyError::malformedKey()), false, true, false, false, ""},
        {"malformed key alone", VaultKeyError::malformedKey(), false, false, false, false, ""},
        {"keychain wrapped", VaultError::key(VaultKeyError::keychain(KeychainStatus::locked)), false, false, false,
         true, "temporarilyUnavailable"},
        {"keychain alone", VaultKeyError::keychain(KeychainStatus::locked), false, false, false, false, ""},
        {"database unavailable", VaultError::databaseUnavailable(inner), false, false, false, true,
         "temporarilyUnavailable"},
        {"restore interrupted", VaultError::restoreInterrupted("/d/pelk-replaced-1"), false, false, false, true, ""},
        {"directory creation", VaultError::directoryCreation("/d/pelk", inner), false, false, false, false, ""},
        {"schema too old", VaultSchemaError::tooOld(0, 1), false, true, true, false, ""},
        {"schema too new", VaultSchemaError::tooNew(9, 1), false, false, false, false, ""},
        {"not open", VaultError::notOpen(), false, false, false, false, ""},
        {"other type", GenericError("something else"), false, false, false, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Recovery::isMissingEntitlement(row.error), row.entitlement);
        EXPECT_EQ(Recovery::isRecoverable(row.error), row.recoverable);
        EXPECT_EQ(Recovery::canStartOver(row.error), row.startOver);
        EXPECT_EQ(Recovery::isTemporary(row.error), row.temporary);
        const QString sentence = Recovery::sentence(strings, row.error);
        // With an empty key only the four flags are compared. With a key the sentence need only
        // start with its text, since details may follow it, as the folder does after the missing
        // database's text.
        if (*row.sentenceKey) {
            EXPECT_TRUE(sentence.startsWith(strings.say(row.sentenceKey))) << sentence.toStdString();
        }
    }
}

TEST_F(RecoveryTest, SentencesNameWhatTheyAreAbout)
{
    // The sentence names the folder that held the database, not the database file:
    // /home/u/drawer/vault.sqlite becomes /home/u/drawer on a line of its own.
    const Error missing = VaultError::databaseMissingForExistingVault("/home/u/drawer/vault.sqlite");
    EXPECT_EQ(Recovery::sentence(strings, missing), strings.say("vaultDatabaseMissing") + "\n/home/u/drawer");

    const Error aside = VaultError::restoreInterrupted("/home/u/pelk-replaced-2026");
    EXPECT_EQ(Recovery::sentence(strings, aside), strings.restoreInterruptedPaths("/home/u/pelk-replaced-2026"));

    test::TempDir home;
    const std::filesystem::path drawer = home / "pelk" / "pelk";
    // Only the parent is created. The drawer folder itself stays absent, so the sentence can name
    // it as the one that cannot be made and its parent as the place that is there.
    std::filesystem::create_directories(drawer.parent_path());
    const Error folder = VaultError::directoryCreation(drawer, PosixError(EACCES, "mkdir", drawer.string()));
    EXPECT_EQ(Recovery::sentence(strings, folder),
              strings.say("folderAndNext",
                          strings.say("folderCannotCreate", drawer.string(), drawer.parent_path().string()),
                          strings.say("folderTryAgain")));

    const auto tooNew = VaultSchemaError::tooNew(9, 1);
    EXPECT_EQ(Recovery::sentence(strings, tooNew), strings.vaultSchemaError(tooNew));
    // The rest in plain words of the user's language; the English went to
    // the log.
    EXPECT_EQ(Recovery::sentence(strings, GenericError("plain words")), strings.say("vaultOpenFailed"));
    // Bare, the malformed key gets the general sentence; wrapped in a VaultError it gets the one
    // about a damaged key, which a later test checks.
    EXPECT_EQ(Recovery::sentence(strings, VaultKeyError::malformedKey()), strings.say("vaultOpenFailed"));
}

// What is wrong with a sentence for people: a system call's code, or a path
// they cannot act on (one that is not there, unless the folder above it that
// is there is named too: the place to make writable). Empty when none.
std::string unfitForPeople(const QString& sentence)
{
    const std::string text = sentence.toStdString();
    // The first match is the one reported, so the longer "POSIX error" comes before the "POSIX "
    // it contains.
    for (const char* raw : {"POSIX error", "errno", "POSIX "})
        if (text.find(raw) != std::string::npos)
            return std::string("shows \"") + raw + "\"";
    // The minus sign counts only at the start of the text or after something that is neither a
    // word character nor another hyphen. So "failed: -5" is caught, while the hyphens in
    // "pelk-replaced-2026-01-01" follow a letter or digit and pass. The pattern is static so that
    // it is compiled once for the many sentences checked.
    static const std::regex negative(R"((^|[^\w-])-\d+)");
    if (std::regex_search(text, negative))
        return "shows a bare negative number";
    // The character class includes the dot, which file names need, so a full stop that ends the
    // sentence is matched as part of the path. The loop below trims it: "/home/u/drawer." is
    // recorded as "/home/u/drawer".
    static const std::regex path(R"(/[A-Za-z0-9._/-]+)");
    // All paths are collected before any is judged, because the folder that excuses an absent path
    // may be named after it in the sentence.
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
        std::string p = it->str();
        while (p.size() > 1 && (p.back() == '.' || p.back() == '/'))
            p.pop_back();
        named.insert(p);
    }
    for (const std::string& p : named) {
        // The status of the link itself is asked for, so a symbolic link whose target is gone
        // still counts as being there.
        if (std::filesystem::exists(std::filesystem::symlink_status(p)))
            continue;
        std::filesystem::path above = std::filesystem::path(p).parent_path();
        // Climbs to the nearest ancestor that exists. For data/other/pelk with neither "other" nor
        // "pelk" on disk it stops at data, and the sentence passes only if data is named as well.
        // The relative path runs out at the root, which ends the climb there.
        while (above.has_relative_path() && !std::filesystem::exists(std::filesystem::symlink_status(above)))
            above = above.parent_path();
        if (!named.contains(above.string()))
            return "names " + p + ", which is not there, without the folder above it";
    }
    return {};
}

// Every sentence the drawer's failures can show, over every kind of error
// beneath them, in every language: what happened and what to do, never the
// system's code for it.
TEST_F(RecoveryTest, EverySentenceOverEveryErrorKindIsForPeople)
{
    // The layout is real because unfitForPeople looks each named path up on disk. The drawer, its
    // database, the set-aside folder and a plain file exist; missingDrawer lacks its last two
    // levels, so the nearest folder that is there is home/data.
    test::TempDir home;
    const std::filesystem::path data = home / "data" / "pelk";
    const std::filesystem::path drawer = data / "pelk";
    const std::filesystem::path database = drawer / "vault.sqlite";
    const std::filesystem::path aside = data / "pelk-replaced-2026-01-01";
    const std::filesystem::path file = home / "a-file";
    std::filesystem::create_directories(drawer);
    std::filesystem::create_directories(aside);
    test::writeFile(database, "x");
    test::writeFile(file, "x");
    const std::filesystem::path missingDrawer = home / "data" / "other" / "pelk";

    std::vector<Error> causes;
    // Each code is paired with four subjects: a folder that exists, one that does not, an absent
    // file in an existing folder, and a plain file where a folder was to be made. Twelve codes
    // give 48 causes.
    for (const int code : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT, ENOTDIR, EEXIST, ELOOP, EIO, ENOENT, EBUSY, EINVAL}) {
        causes.push_back(PosixError(code, "mkdir", drawer.string()));
        causes.push_back(PosixError(code, "mkdir", missingDrawer.string()));
        causes.push_back(PosixError(code, "open", (drawer / "vault.sqlite-wal").string()));
        causes.push_back(PosixError(code, "mkdir", file.string()));
    }
    for (const auto code : {FileError::Code::fileWriteUnknown, FileError::Code::fileWriteNoPermission,
                            FileError::Code::fileWriteVolumeReadOnly, FileError::Code::fileReadCorruptFile})
        causes.push_back(FileError(code, drawer.string()));
    for (const auto code : {DatabaseError::Code::cantOpen, DatabaseError::Code::readOnly, DatabaseError::Code::ioError,
                            DatabaseError::Code::full, DatabaseError::Code::busy, DatabaseError::Code::corrupt})
        causes.push_back(DatabaseError(code, static_cast<int>(code), "database error"));
    causes.push_back(GenericError("disk I/O error"));
    const KeychainStatus statuses[] = {
        KeychainStatus::noSuchItem,       KeychainStatus::alreadyExists, KeychainStatus::noService,
        KeychainStatus::notAnswering,     KeychainStatus::noCollection,  KeychainStatus::locked,
        KeychainStatus::unreadableSecret, KeychainStatus::serviceFailed, KeychainStatus::notPermitted};
    for (const KeychainStatus status : statuses)
        causes.push_back(KeychainError(status, "the daemon's words"));

    // The list starts as a copy, so each cause is also tried bare. The loop then walks causes and
    // appends to errors, because growing the vector being walked could invalidate its iterators.
    // Each of the 68 causes adds seven wrapped forms, which makes 544 entries before the ones
    // below.
    std::vector<Error> errors = causes;
    for (const Error& cause : causes) {
        errors.push_back(VaultError::cannotDecrypt(cause));
        errors.push_back(VaultError::corrupted(cause));
        // The unavailable database is tried with and without its url. With it the sentence has a
        // folder to name even when the cause carries no path; without it the cause is all there is
        // to go on.
        VaultError unavailable = VaultError::databaseUnavailable(cause);
        unavailable.url = database;
        errors.push_back(unavailable);
        errors.push_back(VaultError::databaseUnavailable(cause));
        errors.push_back(VaultError::directoryCreation(drawer, cause));
        errors.push_back(VaultError::directoryCreation(missingDrawer, cause));
        errors.push_back(VaultError::restoredKeyNotPutBack("vault-root-key", cause));
    }
    // Each keychain status is wrapped with the service's own words and also left bare without
    // them, so both the detail and its absence are covered.
    for (const KeychainStatus status : statuses) {
        errors.push_back(VaultError::key(VaultKeyError::keychain(status, "the daemon's words")));
        errors.push_back(VaultKeyError::keychain(status));
    }
    for (const VaultKeyError& key : {VaultKeyError::missingEntitlement(), VaultKeyError::malformedKey()}) {
        errors.push_back(key);
        errors.push_back(VaultError::key(key));
    }
    errors.push_back(VaultError::keyMissingForExistingVault(database));
    errors.push_back(VaultError::databaseMissingForExistingVault(database));
    errors.push_back(VaultError::restoreInterrupted(aside));
    errors.push_back(VaultError::legacyRestoreAside(aside));
    errors.push_back(VaultError::restorePostponed(3));
    errors.push_back(VaultError::notOpen());
    errors.push_back(VaultError::openDuringRestore());
    errors.push_back(VaultError::restoreAlreadyUsed());
    errors.push_back(VaultError::restoreInProgress());
    errors.push_back(VaultSchemaError::tooOld(0, 1));
    errors.push_back(VaultSchemaError::tooNew(9, 1));

    for (const AppLanguage language : {AppLanguage::english, AppLanguage::traditionalChinese, AppLanguage::japanese}) {
        // The same errors run again in each language, since a translation could drop the folder a
        // sentence needs or let a raw code through.
        strings.setLanguage(language);
        for (const Error& error : errors) {
            const QString sentence = Recovery::sentence(strings, error);
            EXPECT_EQ(unfitForPeople(sentence), "") << error.description() << "\n" << sentence.toStdString();
        }
        // The folder texts on their own, for the launch's window too.
        for (int kind = 0; kind <= static_cast<int>(FolderProblem::Kind::unknown); ++kind) {
            // The loop relies on the kinds being numbered from zero without gaps and on unknown
            // being the last; a kind added after it would not be tried.
            const auto which = static_cast<FolderProblem::Kind>(kind);
            // Only cannotCreate gets the folder that is absent; the other kinds get the drawer
            // that exists. home/data is there in both cases, so naming it satisfies the check on
            // absent paths.
            const FolderProblem problem{which, which == FolderProblem::Kind::cannotCreate ? missingDrawer : drawer,
                                        home / "data"};
            for (const auto next : {Strings::FolderNext::startAgain, Strings::FolderNext::tryAgain}) {
                const QString sentence = strings.folderProblem(problem, next);
                EXPECT_EQ(unfitForPeople(sentence), "") << kind << "\n" << sentence.toStdString();
            }
        }
    }
}

// What the user reads says what happened and what to do, in their language,
// without the drawer's English; only the log keeps that.
TEST_F(RecoveryTest, FailuresTheUserCanPutRightAreSaidInTheirWords)
{
    const std::filesystem::path database = "/home/u/.local/share/pelk/pelk/vault.sqlite";
    // This database error carries no path, so the folder in the expected sentence can come only
    // from the url set below.
    VaultError unwritable = VaultError::databaseUnavailable(
        DatabaseError(DatabaseError::Code::cantOpen, 14, "unable to open database file"));
    unwritable.url = database;
    test::TempDir media;
    std::filesystem::create_directories(media / "ro" / "pelk");
    // The refused system call sits beneath a general error, and its path lies in a different
    // folder from the url. The expected sentence names the folder of the refused call, so the path
    // found beneath outranks the url.
    VaultError refusedMarker = VaultError::databaseUnavailable(
        Error(GenericError("could not open the write-ahead log"),
              PosixError(EROFS, "open", (media / "ro" / "pelk" / "vault.sqlite-wal").string())));
    refusedMarker.url = database;
    // A refusal inside a folder that is gone names the one above it that is
    // there.
    VaultError refusedGone = VaultError::databaseUnavailable(
        PosixError(EACCES, "open", (media / "ro" / "gone" / "pelk" / "vault.sqlite").string()));
    refusedGone.url = database;
    // Sentences are compared whole here, so added text or a missing detail fails the case, unlike
    // the check on the beginning in the classification table.
    const struct {
        const char* name;
        Error error;
        QString sentence;
        bool temporary;
    } cases[] = {
        {"no keyring service", VaultError::key(VaultKeyError::keychain(KeychainStatus::noService, "no such name")),
         strings.say("keyringNotRunning"), true},
        // It runs: telling the user to start one would send them the wrong
        // way. Try Again stays offered.
        {"a keyring that does not answer",
         VaultError::key(VaultKeyError::keychain(KeychainStatus::notAnswering, "Timeout was reached")),
         strings.say("keyringSilent"), true},
        {"keyring locked", VaultError::key(VaultKeyError::keychain(KeychainStatus::locked)),
         strings.say("temporarilyUnavailable") + "\n" + strings.say("keyringLocked"), true},
        {"drawer folder read-only", unwritable, strings.say("vaultFolderNotWritable", "/home/u/.local/share/pelk/pelk"),
         true},
        {"refused write names its folder", refusedMarker,
         strings.say("vaultFolderNotWritable", (media / "ro" / "pelk").string()), true},
        {"refused write in a folder that is gone", refusedGone,
         strings.say("vaultFolderNotWritable", (media / "ro").string()), true},
        {"key lost", VaultError::keyMissingForExistingVault(database), strings.say("vaultKeyMissing"), false},
        {"wrong key", VaultError::cannotDecrypt(GenericError("file is not a database")),
         strings.say("vaultCannotDecrypt"), false},
        {"damaged database", VaultError::corrupted(GenericError("malformed")), strings.say("vaultCorrupted"), false},
        {"damaged key", VaultError::key(VaultKeyError::malformedKey()), strings.say("vaultKeyDamaged"), false},
        {"busy database stays temporary", VaultError::databaseUnavailable(GenericError("database is locked")),
         strings.say("temporarilyUnavailable"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sentence = Recovery::sentence(strings, c.error);
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_EQ(Recovery::isTemporary(c.error), c.temporary);
        // The database file is itself called vault.sqlite, so this also fails a sentence that
        // shows the file's path where the folder would do.
        EXPECT_FALSE(sentence.contains(QStringLiteral("vault"))) << sentence.toStdString();
        EXPECT_FALSE(sentence.contains(QStringLiteral("keychain"))) << sentence.toStdString();
    }
    // The key the user lost is told in Japanese too.
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(Recovery::sentence(strings, VaultError::keyMissingForExistingVault(database)),
              strings.say("vaultKeyMissing"));
    // The comparison above has the same lookup on both sides and would hold even if that gave back
    // the key's name in place of a text. This line rules that out, and the next rules out a text
    // left in English.
    EXPECT_NE(strings.say("vaultKeyMissing"), QStringLiteral("vaultKeyMissing"));
    EXPECT_FALSE(strings.say("vaultKeyMissing").contains(QStringLiteral("key")));
}

TEST_F(RecoveryTest, AnUpgradeFailureIsLoggedAsADiagnostic)
{
    // The two audiences are checked separately: the returned sentence is the one for the user,
    // while the error's full description has to turn up on the error stream, which is captured
    // only around the call.
    const VaultMigrationError failure("/d/pelk/vault.sqlite.pre-upgrade", GenericError("no space left"));
    ::testing::internal::CaptureStderr();
    const QString sentence = Recovery::sentence(strings, failure);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sentence, strings.vaultMigrationError(failure));
    EXPECT_NE(log.find("pelk: drawer upgrade diagnostic: " + failure.description()), std::string::npos) << log;
}

// The drawer operations the dialog calls, scripted and counted.
struct ScriptedDrawer {
    // Each call takes the front answer of its queue. When a queue is empty, unlocking and putting
    // back a set-aside drawer succeed, but a restore answers false, as if the user had backed out
    // of it.
    std::deque<Status> unlocks;
    std::deque<Status> legacy;
    std::deque<bool> restores;
    // This has no default answer: calling it while it is unset throws std::bad_function_call, so a
    // test that confirms starting over has to supply it.
    std::function<Result<std::shared_ptr<StagedRestore>>()> prepareEmpty;
    int unlockCalls = 0;
    int restoreCalls = 0;
    std::vector<std::filesystem::path> legacyAsked;

    // The operations capture this object, so their counts and queues stay readable in the test
    // after the offer. No createKeyring is set here; the tests that offer one assign their own.
    Recovery::Drawer drawer()
    {
        Recovery::Drawer d;
        d.unlock = [this](const Recovery::Opened& then) {
            ++unlockCalls;
            if (unlocks.empty())
                return then(success());
            // The answer is copied and removed before it is passed on. Passing it on can show the
            // next alert, whose button may call unlock again inside this call, and that inner call
            // has to find the next answer, not the same one.
            auto s = unlocks.front();
            unlocks.pop_front();
            then(s);
        };
        d.restoreLegacyAside = [this](const std::filesystem::path& aside) -> Status {
            legacyAsked.push_back(aside);
            if (legacy.empty())
                return success();
            auto s = legacy.front();
            legacy.pop_front();
            return s;
        };
        d.prepareEmpty = [this] { return prepareEmpty(); };
        d.restore = [this](std::function<void(bool)> then) {
            ++restoreCalls;
            if (restores.empty())
                return then(false);
            bool r = restores.front();
            restores.pop_front();
            then(r);
        };
        return d;
    }
};

// The offer's outcome; every double here answers at once.
bool offer(const Strings& strings, const Error& error, BackupDialogs& dialogs, const Recovery::Drawer& drawer,
           const Recovery::StartingOver& startingOver, const Recovery::Commit& commit)
{
    // The optional keeps "did not answer" apart from "answered false". If nothing came back the
    // expectation fails and the caller gets false, so the test goes on to its other checks.
    std::optional<bool> open;
    Recovery::offer(strings, error, dialogs, drawer, startingOver, commit, [&open](bool answer) { open = answer; });
    EXPECT_TRUE(open.has_value());
    return open.value_or(false);
}

// Turns string keys into the English labels in the order given, so the index of a key is also the
// index of the button a test presses. It makes its own Strings because it stands outside the
// fixture.
QStringList said(std::initializer_list<const char*> keys)
{
    const Strings strings{AppLanguage::english};
    QStringList texts;
    for (const char* key : keys)
        texts << strings.say(key);
    return texts;
}

TEST_F(RecoveryTest, EachFailureOffersItsRepairsWithItsBody)
{
    struct Case {
        const char* name;
        Error error;
        QStringList buttons;
        const char* body; // empty: the sentence stands alone
        // The button with the focus: beside a restore, Quit.
        int focused;
    };
    // Quit is the last button in each case, and it is the only one where there is nothing to
    // repair. Where Try Again is offered it has the focus at index 0; where a restore or a putting
    // back is offered, the focus is on Quit.
    const std::vector<Case> cases = {
        {"database missing", VaultError::databaseMissingForExistingVault("/d/pelk/vault.sqlite"),
         said({"recoveryRestoreButton", "recoveryStartOverButton", "quit"}), "missingDatabaseRecoveryBody", 2},
        {"too old", VaultSchemaError::tooOld(0, 1), said({"recoveryRestoreButton", "recoveryStartOverButton", "quit"}),
         "oldFormatRecoveryBody", 2},
        {"cannot decrypt", VaultError::cannotDecrypt(GenericError("x")), said({"recoveryRestoreButton", "quit"}),
         "recoveryBody", 1},
        {"entitlement", VaultError::key(VaultKeyError::missingEntitlement()), said({"quit"}), "", 0},
        {"other", GenericError("odd"), said({"quit"}), "vaultFailureBody", 0},
        {"keychain", VaultError::key(VaultKeyError::keychain(KeychainStatus::locked)), said({"retryButton", "quit"}),
         "", 0},
        {"legacy aside", VaultError::legacyRestoreAside("/d/pelk-replaced-1"), said({"restoreLegacyButton", "quit"}),
         "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedBackupDialogs dialogs;
        // The index is worked out from the number of buttons: three labels give 2 and a single one
        // gives 0. Quitting ends the offer after one alert.
        dialogs.buttons = {static_cast<int>(c.buttons.size()) - 1}; // quit
        ScriptedDrawer drawer;
        // An unscripted unlock would succeed and make the outcome true, so false together with the
        // zero counts below shows that quitting ran no operation. The empty callbacks are not
        // reached.
        EXPECT_FALSE(offer(strings, c.error, dialogs, drawer.drawer(), {}, {}));
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        const auto& alert = dialogs.alerts[0];
        EXPECT_EQ(alert.title, strings.say("vaultFailureTitle"));
        EXPECT_EQ(alert.buttons, c.buttons);
        EXPECT_EQ(alert.defaultButton, c.focused);
        const QString sentence = Recovery::sentence(strings, c.error);
        if (*c.body) {
            EXPECT_EQ(alert.message, sentence + "\n\n" + strings.say(c.body));
        } else {
            EXPECT_EQ(alert.message, sentence);
        }
        EXPECT_EQ(drawer.unlockCalls + drawer.restoreCalls, 0);
    }
}

TEST_F(RecoveryTest, DecliningStartOverOrBackingOutOfTheRestoreShowsTheSameAlertAgain)
{
    const Error missing = VaultError::databaseMissingForExistingVault("/d/pelk/vault.sqlite");
    test::ScriptedBackupDialogs dialogs;
    // Restore (backed out), start over (cancelled), then quit.
    dialogs.buttons = {0, 1, 0, 2};
    ScriptedDrawer drawer;
    // The first press runs the restore, which answers false and brings the alert back. The second
    // opens the confirmation, where 0 cancels, and the fourth press quits the alert that returns.
    // That makes four alerts, with the confirmation at index 2.
    drawer.restores = {false};
    drawer.prepareEmpty = []() -> Result<std::shared_ptr<StagedRestore>> {
        ADD_FAILURE() << "nothing may be staged";
        return GenericError("no");
    };
    EXPECT_FALSE(offer(strings, missing, dialogs, drawer.drawer(), {}, {}));
    EXPECT_EQ(drawer.restoreCalls, 1);
    ASSERT_EQ(dialogs.alerts.size(), 4u);
    EXPECT_EQ(dialogs.alerts[2].title, strings.say("startOverTitle"));
    EXPECT_EQ(dialogs.alerts[2].message, strings.say("startOverMissingMessage"));
    // The confirming button is marked destructive while the focus stays on the one that cancels,
    // so pressing Return out of habit discards nothing.
    EXPECT_EQ(dialogs.alerts[2].destructiveButton, 1);
    EXPECT_EQ(dialogs.alerts[2].defaultButton, 0);
    EXPECT_EQ(dialogs.alerts[3].message, dialogs.alerts[0].message);
}

TEST_F(RecoveryTest, ARestoreThatReplacesTheDrawerEndsTheDialog)
{
    test::ScriptedBackupDialogs dialogs;
    dialogs.buttons = {0};
    ScriptedDrawer drawer;
    // A restore that answers true ends the offer as open after a single alert, so one button press
    // is all the script needs.
    drawer.restores = {true};
    EXPECT_TRUE(offer(strings, VaultError::cannotDecrypt(GenericError("x")), dialogs, drawer.drawer(), {}, {}));
}

TEST_F(RecoveryTest, AFailedStartOverLeavesNoStagingAndShowsTheNewFailure)
{
    test::TempDir temp;
    const auto staging = temp.path() / "staging";
    // The subfolder makes the staging folder non-empty, so removing it takes a recursive delete.
    std::filesystem::create_directories(staging / "attachments");
    test::ScriptedBackupDialogs dialogs;
    // Start over, confirm; then quit on the alert for the commit's failure.
    dialogs.buttons = {1, 1, 1};
    ScriptedDrawer drawer;
    int startedOver = 0;
    // The staged restore is handed over without the test keeping a reference, so nothing here
    // prolongs its life past the offer.
    drawer.prepareEmpty = [&]() -> Result<std::shared_ptr<StagedRestore>> {
        return std::make_shared<StagedRestore>(0, Date(), staging, SecretBytes(std::size_t{32}), std::nullopt);
    };
    const Error commitFailure = VaultError::restoreInterrupted(temp.path() / "pelk-replaced-1");
    bool existedDuringCommit = false;
    // The staging folder has to survive until the commit has run and be gone once the offer
    // returns. Looking inside the callback is what tells a cleanup after the commit from one that
    // came too early.
    auto commit = [&](const std::shared_ptr<StagedRestore>& staged, Recovery::Committed then) {
        existedDuringCommit = std::filesystem::exists(staged->directory());
        then(commitFailure);
    };
    EXPECT_FALSE(offer(
        strings, VaultError::databaseMissingForExistingVault(temp.path() / "vault.sqlite"), dialogs, drawer.drawer(),
        [&] { ++startedOver; }, commit));
    EXPECT_TRUE(existedDuringCommit);
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_EQ(startedOver, 1);
    ASSERT_EQ(dialogs.alerts.size(), 3u);
    // The last alert is about the commit's failure, not the missing database that began the offer.
    // An interrupted restore is temporary, so its buttons are Try Again and Quit, and the third
    // scripted 1 means Quit.
    EXPECT_EQ(dialogs.alerts[2].message, Recovery::sentence(strings, commitFailure));
    EXPECT_EQ(dialogs.alerts[2].buttons, said({"retryButton", "quit"}));
}

TEST_F(RecoveryTest, AKeychainFailureRetriedAfterTheKeyringAnswersOpensTheDrawer)
{
    test::ScriptedBackupDialogs dialogs;
    dialogs.buttons = {0, 0};
    ScriptedDrawer drawer;
    // The first press of Try Again meets a keyring that is still locked and brings a second alert;
    // the second press meets success and ends the offer. Hence two unlocks and two alerts.
    drawer.unlocks = {Status(VaultError::key(VaultKeyError::keychain(KeychainStatus::locked))), success()};
    EXPECT_TRUE(offer(strings, VaultError::key(VaultKeyError::keychain(KeychainStatus::locked)), dialogs,
                      drawer.drawer(), {}, {}));
    EXPECT_EQ(drawer.unlockCalls, 2);
    EXPECT_EQ(dialogs.alerts.size(), 2u);
}

// "Try Again" and "Create Keyring" hand the opening to the drawer and return
// at once: the alert is gone and nothing else shows while the keyring does
// not answer (the event loop runs), and the outcome, when it comes, ends
// the offer or brings the next alert.
TEST_F(RecoveryTest, TryAgainWaitsForTheKeyringWithoutHoldingTheMainThread)
{
    const Error locked = VaultError::key(VaultKeyError::keychain(KeychainStatus::locked));
    const Error noDefault = VaultError::key(VaultKeyError::keychain(KeychainStatus::noCollection));
    // The button index depends on the error: a locked keyring puts Try Again at 0, while one
    // without a default has Create Keyring at 0 and Try Again at 1.
    const struct {
        const char* name;
        Error error;
        int button;
        int created;
    } cases[] = {
        {"try again", locked, 0, 0}, {"create keyring", noDefault, 0, 1}, {"try again, no default", noDefault, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedBackupDialogs dialogs;
        dialogs.buttons = {c.button, 1};
        std::vector<Recovery::Opened> waiting;
        int created = 0;
        Recovery::Drawer drawer = ScriptedDrawer().drawer();
        // The unlock keeps its continuation instead of answering, which stands in for a keyring
        // that is still silent. Creating a keyring answers at once and leads on to this same
        // unlock, so all three cases end up with one continuation waiting.
        drawer.unlock = [&waiting](Recovery::Opened then) { waiting.push_back(std::move(then)); };
        drawer.createKeyring = [&created](const Recovery::Opened& then) {
            ++created;
            then(success());
        };
        std::optional<bool> open;
        // Recovery::offer is called directly because the helper above expects an answer before it
        // returns, and here there must be none yet.
        Recovery::offer(strings, c.error, dialogs, drawer, {}, {}, [&open](bool answer) { open = answer; });
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_FALSE(open.has_value());
        EXPECT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(created, c.created);

        // Still not answering in the end: the next alert, then Quit.
        std::exchange(waiting, {}).front()(locked);
        EXPECT_EQ(dialogs.alerts.size(), 2u);
        EXPECT_EQ(open, std::optional<bool>(false));

        test::ScriptedBackupDialogs again;
        again.buttons = {c.button};
        std::optional<bool> reopened;
        Recovery::offer(strings, c.error, again, drawer, {}, {}, [&reopened](bool answer) { reopened = answer; });
        ASSERT_EQ(waiting.size(), 1u);
        // The list is emptied before the continuation runs, so an unlock asked for during that
        // call would be stored in a fresh list and not in the one whose element is running.
        std::exchange(waiting, {}).front()(success());
        EXPECT_EQ(reopened, std::optional<bool>(true));
        EXPECT_EQ(again.alerts.size(), 1u);
    }
}

// A keyring service with no default keyring (gnome-keyring started outside
// a desktop login) is neither "no keyring" nor "locked": the alert says so
// and offers to create it; once created, the drawer opens. A creation the
// person turns down shows the alert again, and Try Again stays offered.
TEST_F(RecoveryTest, AKeyringWithoutADefaultCollectionIsOfferedOneAndThenOpens)
{
    const Error noDefault = VaultError::key(VaultKeyError::keychain(KeychainStatus::noCollection, "no collection"));
    EXPECT_EQ(Recovery::sentence(strings, noDefault), strings.say("keyringHasNoDefault"));
    EXPECT_NE(Recovery::sentence(strings, noDefault),
              Recovery::sentence(strings, VaultError::key(VaultKeyError::keychain(KeychainStatus::noService))));
    EXPECT_TRUE(Recovery::isTemporary(noDefault));

    test::ScriptedBackupDialogs dialogs;
    // Create (turned down in the keyring's prompt), create again, done.
    dialogs.buttons = {0, 0};
    ScriptedDrawer drawer;
    // The first creation is refused with the same error that began the offer, so the same alert
    // returns; the second succeeds.
    std::deque<Status> creations = {Status(noDefault), success()};
    int created = 0;
    auto offered = drawer.drawer();
    offered.createKeyring = [&](const Recovery::Opened& then) {
        ++created;
        auto s = creations.front();
        creations.pop_front();
        then(s);
    };
    EXPECT_TRUE(offer(strings, noDefault, dialogs, offered, {}, {}));
    EXPECT_EQ(created, 2);
    // Only the creation that succeeded leads to an unlock. Two would mean the drawer was also
    // tried after the refused one.
    EXPECT_EQ(drawer.unlockCalls, 1);
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    for (const auto& alert : dialogs.alerts) {
        EXPECT_EQ(alert.message, strings.say("keyringHasNoDefault"));
        EXPECT_EQ(alert.buttons, said({"createKeyringButton", "retryButton", "quit"}));
    }

    // Made elsewhere (Seahorse), then Try Again.
    test::ScriptedBackupDialogs retried;
    // Try Again is the second of the three buttons here. The unscripted unlock succeeds, so the
    // drawer opens without the creation being called.
    retried.buttons = {1};
    ScriptedDrawer again;
    auto offeredAgain = again.drawer();
    offeredAgain.createKeyring = [](const Recovery::Opened& then) {
        ADD_FAILURE() << "nothing may be created";
        then(success());
    };
    EXPECT_TRUE(offer(strings, noDefault, retried, offeredAgain, {}, {}));
    EXPECT_EQ(again.unlockCalls, 1);
}

TEST_F(RecoveryTest, PuttingBackASetAsideDrawerOpensItOrExplainsTheNewFailure)
{
    const std::filesystem::path aside = "/d/pelk-replaced-20260101";
    {
        test::ScriptedBackupDialogs dialogs;
        dialogs.buttons = {0};
        ScriptedDrawer drawer;
        // With nothing scripted, putting the folder back succeeds and so does the unlock that
        // follows it. The path passed on is the one the error carried.
        EXPECT_TRUE(offer(strings, VaultError::legacyRestoreAside(aside), dialogs, drawer.drawer(), {}, {}));
        EXPECT_EQ(drawer.legacyAsked, std::vector<std::filesystem::path>{aside});
        EXPECT_EQ(drawer.unlockCalls, 1);
    }
    {
        test::ScriptedBackupDialogs dialogs;
        dialogs.buttons = {0, 1};
        ScriptedDrawer drawer;
        const Error refused = VaultError::cannotDecrypt(GenericError("bad key"));
        // The refusal stops the sequence before any unlock and becomes the error of the next
        // alert. That one offers a restore and Quit, so the second press, 1, quits.
        drawer.legacy = {Status(refused)};
        EXPECT_FALSE(offer(strings, VaultError::legacyRestoreAside(aside), dialogs, drawer.drawer(), {}, {}));
        EXPECT_EQ(drawer.unlockCalls, 0);
        ASSERT_EQ(dialogs.alerts.size(), 2u);
        EXPECT_EQ(dialogs.alerts[1].buttons, said({"recoveryRestoreButton", "quit"}));
        // Only the beginning is compared, because an alert for a drawer that cannot be decrypted
        // adds the recovery text after its sentence.
        EXPECT_TRUE(dialogs.alerts[1].message.startsWith(Recovery::sentence(strings, refused)));
    }
}

} // namespace
} // namespace pelk::recoveryTest
