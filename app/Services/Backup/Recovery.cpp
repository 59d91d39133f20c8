/*
 * Explains why a drawer would not open and runs the repair dialogs until it opens or the user
 * quits. The error's type and code decide the sentence, the buttons and the repair. `offer` puts
 * the error and the callbacks into one shared `Offer` and passes it to `ask`, which shows an alert
 * and starts the chosen repair. A repair that fails stores its error there and calls `ask` again,
 * so the next alert speaks of the latest failure. A repair the user backs out of asks again with
 * the same error.
 */
#include "app/Services/Backup/Recovery.h"

#include "app/Design/Strings.h"
#include "app/Platform/FolderProblem.h"
#include "app/Services/Backup/BackupDialogs.h"

#include "core/Database/DatabaseError.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Keychain.h"
#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultKeyError.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

#include <cerrno>
#include <optional>

namespace pelk {

namespace {

// The key error an error carries, thrown by itself or inside VaultError.key.
const VaultKeyError* keyErrorOf(const Error& error)
{
    if (const auto* key = error.as<VaultKeyError>())
        return key;
    // The inner key error is optional: a key failure that carries none gives null, and callers
    // then treat it as no key error.
    if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::key && vault->keyError)
        return &*vault->keyError;
    return nullptr;
}

bool vaultCase(const Error& error, VaultError::Code code) { return error.is<VaultError>(code); }

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The keychain status of a key failure inside the drawer's error; none when
// the failure is not the keyring's.
std::optional<KeychainStatus> keyringStatus(const Error& error)
{
    // Looks only inside a `VaultError`; a `VaultKeyError` that comes by itself gives none here,
    // unlike in `keyErrorOf`.
    const auto* vault = error.as<VaultError>();
    if (!vault || vault->code != VaultError::Code::key || !vault->keyError
        || vault->keyError->code != VaultKeyError::Code::keychain)
        return std::nullopt;
    return vault->keyError->status;
}

// The folder the drawer could not write in, when that is why its database
// would not open: a refused or read-only write along the causes. The folder
// is the one the refused call names, else the database's.
std::optional<std::filesystem::path> unwritableFolder(const Error& error)
{
    const auto* vault = error.as<VaultError>();
    if (!vault || vault->code != VaultError::Code::databaseUnavailable || !vault->underlying)
        return std::nullopt;
    // Walks from the outermost cause inwards, and the first match decides. Leaving with `break`
    // means a refused write whose folder is not named, so the database's own folder is used below.
    for (const Error* e = &*vault->underlying; e; e = e->cause()) {
        if (const auto* posix = e->as<PosixError>();
            posix && (posix->code == EACCES || posix->code == EPERM || posix->code == EROFS)) {
            if (posix->path.empty())
                break;
            const std::filesystem::path named(posix->path);
            // A refused call may name a folder or a file in it; for a file, the folder to make
            // writable is its parent. With /a/b/c.db named and only /a present, this gives /a/b
            // and the loop below climbs to /a. The loop ends at the root at the latest, which has
            // no relative path.
            std::filesystem::path folder = FileTree::isDirectoryNoFollow(named) ? named : named.parent_path();
            // A folder that is not there is nothing to make writable: the
            // one above it that is.
            while (folder.has_relative_path() && !FileTree::existsNoFollow(folder))
                folder = folder.parent_path();
            return folder;
        }
        // These database codes tell of a refused open or write but carry no path that is read
        // here, so the search ends and the database's folder answers.
        if (const auto* database = e->as<DatabaseError>();
            database
            && (database->code == DatabaseError::Code::readOnly || database->code == DatabaseError::Code::cantOpen
                || database->code == DatabaseError::Code::permission))
            break;
        // The chain ended without a refused write. Without this return the loop would simply run
        // out and the database's folder would be blamed for every failed opening.
        if (!e->cause())
            return std::nullopt;
    }
    if (vault->url.empty())
        return std::nullopt;
    return vault->url.parent_path();
}

} // namespace

bool Recovery::isMissingEntitlement(const Error& error)
{
    const auto* key = keyErrorOf(error);
    return key && key->code == VaultKeyError::Code::missingEntitlement;
}

bool Recovery::isRecoverable(const Error& error)
{
    // A `VaultError` is decided entirely inside this block. No error passes both this test and
    // `isTemporary`: of the key failures, a malformed key belongs here and a keychain failure
    // there.
    if (const auto* vault = error.as<VaultError>()) {
        switch (vault->code) {
        case VaultError::Code::keyMissingForExistingVault:
        case VaultError::Code::databaseMissingForExistingVault:
        case VaultError::Code::cannotDecrypt:
        case VaultError::Code::corrupted:
            return true;
        case VaultError::Code::key:
            return vault->keyError && vault->keyError->code == VaultKeyError::Code::malformedKey;
        default:
            return false;
        }
    }
    return error.is<VaultSchemaError>(VaultSchemaError::Code::tooOld);
}

// Narrower than `isRecoverable`: both cases accepted here pass that test too. `report` relies on
// this, since it looks for the start-over button only when it also offers a restore.
bool Recovery::canStartOver(const Error& error)
{
    return vaultCase(error, VaultError::Code::databaseMissingForExistingVault)
           || error.is<VaultSchemaError>(VaultSchemaError::Code::tooOld);
}

bool Recovery::isTemporary(const Error& error)
{
    if (const auto* vault = error.as<VaultError>()) {
        switch (vault->code) {
        // Only a keychain failure may pass by waiting. A malformed key stays as it is however
        // often the drawer is opened, so it is left to `isRecoverable`.
        case VaultError::Code::key:
            return vault->keyError && vault->keyError->code == VaultKeyError::Code::keychain;
        case VaultError::Code::databaseUnavailable:
        case VaultError::Code::restoreInterrupted:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// The tests run from the particular to the general, and the first that fits gives the sentence.
// Moving a general one up would hide the more helpful sentences after it.
QString Recovery::sentence(const Strings& strings, const Error& error)
{
    if (const auto* migration = error.as<VaultMigrationError>()) {
        logLine("drawer upgrade diagnostic: " + migration->description());
        return strings.vaultMigrationError(*migration);
    }
    if (isMissingEntitlement(error))
        return strings.say("missingKeychainEntitlement");
    if (const auto* vault = error.as<VaultError>()) {
        // These two name a place on disk, so they are answered while the error's path is at hand.
        // `restoreInterrupted` also counts as temporary and would otherwise get the general
        // sentence further down.
        if (vault->code == VaultError::Code::databaseMissingForExistingVault)
            return strings.say("vaultDatabaseMissing") + u'\n' + pathText(vault->url.parent_path());
        if (vault->code == VaultError::Code::restoreInterrupted)
            return strings.restoreInterruptedPaths(vault->url);
    }
    // The keyring and the folder are for the user to put right; trying
    // again alone would not help.
    switch (keyringStatus(error).value_or(KeychainStatus::serviceFailed)) {
    case KeychainStatus::noService:
        return strings.say("keyringNotRunning");
    case KeychainStatus::notAnswering:
        return strings.say("keyringSilent");
    case KeychainStatus::noCollection:
        return strings.say("keyringHasNoDefault");
    case KeychainStatus::locked:
        return strings.say("temporarilyUnavailable") + u'\n' + strings.say("keyringLocked");
    // `serviceFailed` also stands for an error that is not the keyring's, so both leave the switch
    // here and go on to the tests below.
    default:
        break;
    }
    // Must come before the temporary test: an unwritable folder arrives as `databaseUnavailable`,
    // which is temporary too, and its sentence would then not name the folder.
    if (const auto folder = unwritableFolder(error))
        return strings.say("vaultFolderNotWritable", pathText(*folder));
    if (isTemporary(error))
        return strings.say("temporarilyUnavailable");
    // The cause is optional; an empty error takes its place so that the folder's path can still be
    // described.
    if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::directoryCreation)
        return strings.folderProblem(
            FolderProblem::of(vault->underlying ? *vault->underlying : Error(GenericError("")), vault->url),
            Strings::FolderNext::tryAgain);
    if (const auto* schema = error.as<VaultSchemaError>())
        return strings.vaultSchemaError(*schema);
    // The drawer's own failures in the user's words; the English text, with
    // its path and inner causes, is for the log.
    if (const auto* vault = error.as<VaultError>()) {
        switch (vault->code) {
        case VaultError::Code::keyMissingForExistingVault:
            return strings.say("vaultKeyMissing");
        case VaultError::Code::cannotDecrypt:
            return strings.say("vaultCannotDecrypt");
        case VaultError::Code::corrupted:
            return strings.say("vaultCorrupted");
        case VaultError::Code::key:
            // A key failure of another kind leaves the switch and gets the general sentence at the
            // end.
            if (vault->keyError && vault->keyError->code == VaultKeyError::Code::malformedKey)
                return strings.say("vaultKeyDamaged");
            break;
        default:
            break;
        }
    }
    // Anything else in plain words; the English, with its codes and
    // causes, went to the log when the drawer did not open.
    return strings.say("vaultOpenFailed");
}

// `choices` is filled in step with `alert.buttons`, so a button's index is also the index of its
// choice. Any button added here needs its choice pushed at the same place.
Recovery::Choice Recovery::report(const Strings& strings, const Error& error, bool offeringRestore,
                                  BackupDialogs& dialogs)
{
    auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::critical, "vaultFailureTitle");
    alert.message = sentence(strings, error);
    // A missing entitlement is told with its sentence alone. Every other error gets a second
    // paragraph, chosen by whether a restore is offered and, if so, by what was lost.
    if (!isMissingEntitlement(error)) {
        if (!offeringRestore)
            alert.messageKey = "vaultFailureBody";
        else if (error.is<VaultSchemaError>(VaultSchemaError::Code::tooOld))
            alert.messageKey = "oldFormatRecoveryBody";
        else if (vaultCase(error, VaultError::Code::databaseMissingForExistingVault))
            alert.messageKey = "missingDatabaseRecoveryBody";
        else
            alert.messageKey = "recoveryBody";
        alert.message += QStringLiteral("\n\n") + strings.say(alert.messageKey.c_str());
    }
    std::vector<Choice> choices;
    if (offeringRestore) {
        alert.buttons << strings.say("recoveryRestoreButton");
        choices.push_back(Choice::restore);
        if (canStartOver(error)) {
            alert.buttons << strings.say("recoveryStartOverButton");
            choices.push_back(Choice::startOver);
        }
    }
    // Quit is added last in every case, which the default button relies on. With restore, start
    // over and quit there are three choices and the default is 2; without start over it is 1.
    alert.buttons << strings.say("quit");
    choices.push_back(Choice::quit);
    // Beside a restore, Quit has the focus: a key meant for another program
    // (the hot key, Space, Return) must not start replacing the drawer.
    if (offeringRestore)
        alert.defaultButton = static_cast<int>(choices.size()) - 1;

    dialogs.activate();
    const auto answer = dialogs.alert(alert);
    // An answer outside the buttons shown counts as Quit, so it can neither start a repair nor
    // index past the end.
    if (answer.button < 0 || answer.button >= static_cast<int>(choices.size()))
        return Choice::quit;
    return choices[static_cast<std::size_t>(answer.button)];
}

// Cancel is button 0 and has the focus, the confirming button is 1. Only an answer of exactly 1
// confirms; anything else leaves the drawer as it is.
bool Recovery::confirmStartOver(const Strings& strings, const Error& error, BackupDialogs& dialogs)
{
    auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::warning, "startOverTitle");
    alert.messageKey = vaultCase(error, VaultError::Code::databaseMissingForExistingVault) ? "startOverMissingMessage"
                                                                                           : "startOverMessage";
    alert.message = strings.say(alert.messageKey.c_str());
    alert.buttons << strings.say("cancelButton") << strings.say("startOverConfirm");
    alert.defaultButton = 0;
    alert.destructiveButton = 1;
    return dialogs.alert(alert).button == 1;
}

// The state of one recovery, kept alive by the continuations that capture it, since a repair may
// end after `ask` has returned. The callbacks are copied in, but `strings` and `dialogs` are
// references and must outlive the whole flow. `error` is the failure now being shown and is
// replaced by each failed repair.
struct Recovery::Offer {
    const Strings& strings;
    Error error;
    BackupDialogs& dialogs;
    Drawer drawer;
    StartingOver startingOver;
    Commit commit;
    Done then;

    void finish(bool open)
    {
        // The callback is taken out before it is called, so a second `finish` does nothing and the
        // caller hears one outcome only.
        if (auto call = std::exchange(then, {}))
            call(open);
    }
    // Retry or put back: an alert with the sentence alone and one repair.
    // Putting back is a restore: beside it Quit has the focus.
    bool askOne(const char* buttonKey, bool restoring)
    {
        auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::informational, "vaultFailureTitle");
        alert.message = sentence(strings, error);
        alert.buttons << strings.say(buttonKey) << strings.say("quit");
        if (restoring)
            alert.defaultButton = 1;
        dialogs.activate();
        // Only the repair button, index 0, means yes; every other answer is taken as Quit.
        return dialogs.alert(alert).button == 0;
    }
};

void Recovery::offer(const Strings& strings, Error error, BackupDialogs& dialogs, const Drawer& drawer,
                     const StartingOver& startingOver, const Commit& commit, Done then)
{
    ask(std::make_shared<Offer>(
        Offer{strings, std::move(error), dialogs, drawer, startingOver, commit, std::move(then)}));
}

// The kinds of failure are tried in order: a drawer set aside, a recoverable one, one that no
// repair here helps, and last a temporary one. Each path ends in `finish`, in another turn, or in
// a repair whose continuation does one of the two.
void Recovery::ask(const std::shared_ptr<Offer>& offer)
{
    const Strings& strings = offer->strings;
    BackupDialogs& dialogs = offer->dialogs;
    const Drawer& drawer = offer->drawer;
    Error& error = offer->error;
    // An opening's outcome: done, or the next alert.
    const Opened opened = [offer](Status outcome) {
        if (outcome)
            return offer->finish(true);
        offer->error = std::move(outcome).error();
        ask(offer);
    };
    // Neither `isRecoverable` nor `isTemporary` knows this code. Without this branch it would fall
    // to the alert that offers nothing but Quit.
    if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::legacyRestoreAside) {
        if (!offer->askOne("restoreLegacyButton", true))
            return offer->finish(false);
        const auto aside = vault->url;
        // When putting back fails, no opening is tried: the failure goes through `opened` like
        // that of an opening and becomes the next alert.
        if (Status attempt = drawer.restoreLegacyAside(aside); !attempt)
            return opened(std::move(attempt));
        return drawer.unlock(opened);
    }
    if (isRecoverable(error)) {
        switch (report(strings, error, true, dialogs)) {
        case Choice::restore:
            return drawer.restore([offer](bool replaced) {
                if (replaced)
                    return offer->finish(true);
                // Nothing was replaced, so the error still holds and the same alert returns.
                ask(offer);
            });
        case Choice::startOver: {
            if (!confirmStartOver(strings, error, dialogs))
                return ask(offer);
            // The empty drawer is staged before anything else happens. If that fails, its error
            // takes the place of the old one, and neither `startingOver` nor the commit is called.
            auto staged = drawer.prepareEmpty();
            if (!staged) {
                error = std::move(staged).error();
                return ask(offer);
            }
            // Called only after the user has confirmed and the staging has worked, and before the
            // commit begins. It may be left empty.
            if (offer->startingOver)
                offer->startingOver();
            const auto restore = std::move(*staged);
            // The continuation holds its own share of the staged drawer, which keeps it alive
            // until the commit has answered and `discard` has run.
            return offer->commit(restore, [offer, restore](Result<RestoreReport> committed) {
                // Nothing of a refused attempt stays on disk: the staging
                // folder goes whether the commit took it or not.
                restore->discard();
                if (committed)
                    return offer->finish(true);
                offer->error = std::move(committed).error();
                ask(offer);
            });
        }
        case Choice::quit:
            return offer->finish(false);
        }
    }
    // Neither a restore nor another try is offered here: the alert has Quit as its only button, so
    // its answer is not looked at.
    if (!isTemporary(error)) {
        report(strings, error, false, dialogs);
        return offer->finish(false);
    }
    // Both conditions are needed: without a `createKeyring` callback the same error gets the plain
    // retry alert below. An error without a keyring status never equals `noCollection`.
    if (keyringStatus(error) == KeychainStatus::noCollection && drawer.createKeyring) {
        // The keyring service runs without a default keyring: it makes
        // one when asked, and the drawer's key then has a home.
        auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::informational, "vaultFailureTitle");
        alert.message = sentence(strings, error);
        alert.buttons << strings.say("createKeyringButton") << strings.say("retryButton") << strings.say("quit");
        dialogs.activate();
        const int answer = dialogs.alert(alert).button;
        // Button 0 creates the keyring and 1 tries again; Quit or any other answer ends the offer.
        if (answer != 0 && answer != 1)
            return offer->finish(false);
        if (answer == 0)
            return drawer.createKeyring([offer, opened](Status made) {
                // A keyring that could not be made is handled as a failed opening, and its error
                // shapes the next alert. Once it is made, the drawer still has to be opened.
                if (!made)
                    return opened(std::move(made));
                offer->drawer.unlock(opened);
            });
    } else if (!offer->askOne("retryButton", false)) {
        return offer->finish(false);
    }
    // Reached by Retry from either alert. A failure comes back through `opened` and is classified
    // afresh, so the next alert may offer a different repair.
    drawer.unlock(opened);
}

} // namespace pelk
