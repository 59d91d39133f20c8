#pragma once

#include "app/Model/LockReason.h"

#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Restore/StagedRestore.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/RestoreIntent.h"

#include <functional>
#include <memory>

namespace pelk {

// What the app lock asks of the drawer's owner: whether the drawer is open,
// opening and closing it, dropping decrypted copies, committing a staged
// restore, and telling the lock when the user walks away. The vault session
// implements it; everything is called on the main thread.
class LockSession {
public:
    virtual ~LockSession() = default;

    virtual bool isUnlocked() const = 0;
    // Opens the drawer with the key from the keychain; nothing when it is
    // open already. On failure the drawer stays closed and the error is the
    // one the recovery rules examine. `reportRollback`: a restore the
    // opening rolls back is reported to the user.
    [[nodiscard]] virtual Status unlock(bool reportRollback) = 0;
    // `unlock` with the drawer opened off the main thread, whose keyring may
    // not answer for minutes: the outcome goes to `then` on `main`, never
    // before this call returns. A `lock` meanwhile drops `then`.
    virtual void unlockInBackground(MainQueue& main, bool reportRollback, std::function<void(Status)> then) = 0;
    // Closes the drawer, stashing unsaved work first when `reason` says so.
    // Called also when it is closed already: it then still withdraws what
    // a lock withdraws (a pending restore preparation among it).
    virtual void lock(LockReason reason) = 0;
    // Removes every decrypted copy and clears copied values; the drawer
    // stays open.
    virtual void purgePlaintext() = 0;
    // Closes the drawer, waits up to `drainTimeout` seconds for borrowed
    // database access to end, commits `staged` (running `prepare` on the
    // restored drawer's database queue) and opens the drawer again; the
    // outcome goes to `then` on `main`, never before this call returns.
    using Committed = std::function<void(Result<RestoreReport>)>;
    virtual void commitRestore(MainQueue& main, const std::shared_ptr<StagedRestore>& staged, double drainTimeout,
                               const VaultRestore::PrepareStaged& prepare, Committed then) = 0;
    // Sets the cancellation flag of a restore being prepared for this
    // drawer, if one is.
    virtual void cancelRestorePreparation() = 0;
    // Called when the screens sleep, the machine is about to sleep, the
    // session is switched out or the screen locks. Replaces an earlier one.
    virtual void setOnWalkAway(std::function<void()> handler) = 0;
};

} // namespace pelk
