#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/Platform/Error.h"
#include "core/Restore/StagedRestore.h"
#include "core/Vault/RestoreIntent.h"

namespace pelk {

class BackupDialogs;
class Strings;

// What to tell and offer when the drawer will not open: the one-sentence
// explanation of a failure and which repairs can help, and the dialog the
// application runs at launch when the drawer fails to open. The
// classification is pure and callable on any thread; `offer` runs on the
// main thread.
class Recovery {
public:
    enum class Choice { restore, startOver, quit };

    // A `VaultMigrationError` also writes a diagnostic line to the log.
    static QString sentence(const Strings& strings, const Error& error);
    // Restoring a backup may repair it.
    static bool isRecoverable(const Error& error);
    // Starting over with an empty drawer is offered.
    static bool canStartOver(const Error& error);
    // Trying again later may work.
    static bool isTemporary(const Error& error);
    static bool isMissingEntitlement(const Error& error);

    // What an opening or a keyring's making ended with, on the main thread.
    using Opened = std::function<void(Status)>;
    // What the dialog does to the drawer. The application passes the vault
    // session's and a `Vault`'s operations over the drawer folder. What asks
    // the keyring runs off the main thread, which waits for it through the
    // event loop: a keyring that does not answer holds no window up.
    struct Drawer {
        // Opens the drawer, reporting a rolled-back restore; the outcome
        // goes to its continuation.
        std::function<void(Opened)> unlock;
        // Puts a drawer set aside by an earlier restore back in place.
        std::function<Status(const std::filesystem::path& aside)> restoreLegacyAside;
        // A staged empty drawer with a new root key.
        std::function<Result<std::shared_ptr<StagedRestore>>()> prepareEmpty;
        // The restore flow, for this device only; its continuation gets true
        // when the drawer was replaced.
        std::function<void(std::function<void(bool)>)> restore;
        // Asks the keyring service to make the default keyring it lacks
        // (the service asks for the new keyring's password); none where it
        // cannot be offered. The outcome goes to its continuation.
        std::function<void(Opened)> createKeyring;
    };
    using StartingOver = std::function<void()>;
    using Committed = std::function<void(Result<RestoreReport>)>;
    using Commit = std::function<void(const std::shared_ptr<StagedRestore>&, Committed)>;
    using Done = std::function<void(bool open)>;

    // Goes on until the drawer is open (true) or the user quits (false),
    // which `then` is told; a repair that fails becomes the next alert.
    static void offer(const Strings& strings, Error error, BackupDialogs& dialogs, const Drawer& drawer,
                      const StartingOver& startingOver, const Commit& commit, Done then);

private:
    struct Offer;
    // One turn of the offer, from its current error.
    static void ask(const std::shared_ptr<Offer>& offer);
    static Choice report(const Strings& strings, const Error& error, bool offeringRestore, BackupDialogs& dialogs);
    static bool confirmStartOver(const Strings& strings, const Error& error, BackupDialogs& dialogs);
};

} // namespace pelk
