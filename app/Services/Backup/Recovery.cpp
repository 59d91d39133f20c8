#include "app/Services/Backup/Recovery.h"

#include "app/Design/Strings.h"
#include "app/Services/Backup/BackupDialogs.h"

#include "core/Platform/Log.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultKeyError.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

namespace pelk {

namespace {

// The key error an error carries, thrown by itself or inside VaultError.key.
const VaultKeyError* keyErrorOf(const Error& error)
{
    if (const auto* key = error.as<VaultKeyError>())
        return key;
    if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::key && vault->keyError)
        return &*vault->keyError;
    return nullptr;
}

bool vaultCase(const Error& error, VaultError::Code code)
{
    return error.is<VaultError>(code);
}

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

bool Recovery::isMissingEntitlement(const Error& error)
{
    const auto* key = keyErrorOf(error);
    return key && key->code == VaultKeyError::Code::missingEntitlement;
}

bool Recovery::isRecoverable(const Error& error)
{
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

bool Recovery::canStartOver(const Error& error)
{
    return vaultCase(error, VaultError::Code::databaseMissingForExistingVault)
        || error.is<VaultSchemaError>(VaultSchemaError::Code::tooOld);
}

bool Recovery::isTemporary(const Error& error)
{
    if (const auto* vault = error.as<VaultError>()) {
        switch (vault->code) {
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

QString Recovery::sentence(const Error& error)
{
    if (const auto* migration = error.as<VaultMigrationError>()) {
        logLine("drawer upgrade diagnostic: " + migration->description());
        return Strings::vaultMigrationError(*migration);
    }
    if (isMissingEntitlement(error))
        return Strings::say("missingKeychainEntitlement");
    if (const auto* vault = error.as<VaultError>()) {
        if (vault->code == VaultError::Code::databaseMissingForExistingVault)
            return Strings::say("vaultDatabaseMissing") + u'\n' + pathText(vault->url.parent_path());
        if (vault->code == VaultError::Code::restoreInterrupted)
            return Strings::restoreInterruptedPaths(vault->url);
    }
    if (isTemporary(error))
        return Strings::say("temporarilyUnavailable");
    if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::directoryCreation) {
        const QString underlying = vault->underlying ? QString::fromStdString(vault->underlying->description()) : QString();
        return Strings::say("vaultDirectoryFailure") + u'\n' + pathText(vault->url) + u'\n' + underlying;
    }
    if (const auto* schema = error.as<VaultSchemaError>())
        return Strings::vaultSchemaError(*schema);
    return QString::fromStdString(error.description());
}

Recovery::Choice Recovery::report(const Error& error, bool offeringRestore, BackupDialogs& dialogs)
{
    auto alert = BackupDialogs::Alert::keyed(BackupDialogs::Style::critical, "vaultFailureTitle");
    alert.message = sentence(error);
    if (!isMissingEntitlement(error)) {
        if (!offeringRestore)
            alert.messageKey = "vaultFailureBody";
        else if (error.is<VaultSchemaError>(VaultSchemaError::Code::tooOld))
            alert.messageKey = "oldFormatRecoveryBody";
        else if (vaultCase(error, VaultError::Code::databaseMissingForExistingVault))
            alert.messageKey = "missingDatabaseRecoveryBody";
        else
            alert.messageKey = "recoveryBody";
        alert.message += QStringLiteral("\n\n") + Strings::say(alert.messageKey.c_str());
    }
    std::vector<Choice> choices;
    if (offeringRestore) {
        alert.buttons << Strings::say("recoveryRestoreButton");
        choices.push_back(Choice::restore);
        if (canStartOver(error)) {
            alert.buttons << Strings::say("recoveryStartOverButton");
            choices.push_back(Choice::startOver);
        }
    }
    alert.buttons << Strings::say("quit");
    choices.push_back(Choice::quit);

    dialogs.activate();
    const auto answer = dialogs.alert(alert);
    if (answer.button < 0 || answer.button >= static_cast<int>(choices.size()))
        return Choice::quit;
    return choices[static_cast<std::size_t>(answer.button)];
}

bool Recovery::confirmStartOver(const Error& error, BackupDialogs& dialogs)
{
    auto alert = BackupDialogs::Alert::keyed(BackupDialogs::Style::warning, "startOverTitle");
    alert.messageKey = vaultCase(error, VaultError::Code::databaseMissingForExistingVault) ? "startOverMissingMessage"
                                                                                           : "startOverMessage";
    alert.message = Strings::say(alert.messageKey.c_str());
    alert.buttons << Strings::say("cancelButton") << Strings::say("startOverConfirm");
    alert.defaultButton = 0;
    alert.destructiveButton = 1;
    return dialogs.alert(alert).button == 1;
}

bool Recovery::offer(Error error, BackupDialogs& dialogs, const Drawer& drawer, const StartingOver& startingOver,
                     const Commit& commit)
{
    // Retry or put back: an alert with the sentence alone and one repair.
    auto askOne = [&](const char* buttonKey) {
        auto alert = BackupDialogs::Alert::keyed(BackupDialogs::Style::informational, "vaultFailureTitle");
        alert.message = sentence(error);
        alert.buttons << Strings::say(buttonKey) << Strings::say("quit");
        dialogs.activate();
        return dialogs.alert(alert).button == 0;
    };

    for (;;) {
        if (const auto* vault = error.as<VaultError>(); vault && vault->code == VaultError::Code::legacyRestoreAside) {
            if (!askOne("restoreLegacyButton"))
                return false;
            const auto aside = vault->url;
            Status attempt = drawer.restoreLegacyAside(aside);
            if (attempt)
                attempt = drawer.unlock();
            if (attempt)
                return true;
            error = std::move(attempt).error();
            continue;
        }
        if (isRecoverable(error)) {
            switch (report(error, true, dialogs)) {
            case Choice::restore:
                if (drawer.restore())
                    return true;
                continue;
            case Choice::startOver: {
                if (!confirmStartOver(error, dialogs))
                    continue;
                auto staged = drawer.prepareEmpty();
                if (!staged) {
                    error = std::move(staged).error();
                    continue;
                }
                if (startingOver)
                    startingOver();
                auto committed = commit(*staged);
                // Nothing of a refused attempt stays on disk: the staging
                // folder goes whether the commit took it or not.
                (*staged)->discard();
                if (committed)
                    return true;
                error = std::move(committed).error();
                continue;
            }
            case Choice::quit:
                return false;
            }
        }
        if (!isTemporary(error)) {
            report(error, false, dialogs);
            return false;
        }
        if (!askOne("retryButton"))
            return false;
        Status opened = drawer.unlock();
        if (opened)
            return true;
        error = std::move(opened).error();
    }
}

} // namespace pelk
