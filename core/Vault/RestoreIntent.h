#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

class KeyManager;

// A named point of the restore machinery. A hook that fails there stops the
// operation exactly as a crash at that point would (tests drive every crash
// this way); the application passes none.
using RestoreCheckpoint = std::function<Status(const std::string& name)>;

// The interruption error: a checkpoint hook failing with it makes the commit
// skip the clean-up it does for other failures, so disk and keychain stay as
// a process that died there would leave them.
struct RestoreSimulationCrash final : ErrorInfo {
    std::string description() const override { return "the restore was interrupted at a checkpoint"; }
};

// What a commit did, made from its journal.
struct RestoreReport {
    Date created;
    std::int64_t cardCount = 0;
    // Where the replaced drawer now lies; none when no drawer existed.
    std::optional<std::filesystem::path> replaced;
    // The replaced drawer's key was read and set aside in the keychain.
    bool replacedKeyKept = false;
    // The replaced drawer has no retention record, so no sweep ever deletes
    // it: it was not open before the restore.
    bool replacedPreserved = false;
    // The retention record and the journal's removal are still to be done.
    bool cleanupPending = false;
};

// The outcome of resolving a journal at an opening.
struct RestoreResolution {
    bool completed = false; // false: rolled back
    bool cleanupPending = false;
    RestoreReport report;
};

// The restore journal: written beside the drawer before a restore touches
// anything, so that the next opening can finish or undo a restore cut short
// at any instant. It names where the old drawer goes, the set-aside suffix of
// the old key and both keys by fingerprint only.
struct RestoreIntent {
    enum class Phase { pending, committed, rollingBack };

    // A drawer whose upgrade failed after a restore is kept aside as
    // "<drawer>-upgrade-failed-<UUID>".
    static constexpr std::string_view failedUpgradePrefix = "upgrade-failed-";

    Phase phase = Phase::pending;
    std::string vault;        // standardised path of the drawer folder
    std::string account;      // the drawer key manager's account
    std::string replacedName; // drawer name + "-" + suffix
    std::string suffix;       // "replaced-" + stamp
    std::optional<std::string> previousKey;
    std::string restoredKey;
    bool replacedWasOpen = true;
    bool hadOriginal = false;
    Date created;
    std::int64_t cardCount = 0;
    std::optional<bool> validateUpgradeOnOpen;
    std::optional<std::string> failedUpgradeName;

    static std::string phaseText(Phase phase);

    // Where the journal of `vault` lies: in the parent of the folder as
    // written, named after a digest of its standardised path.
    static Result<std::filesystem::path> location(const std::filesystem::path& vault);

    // The journal of `vault`, or none when there is no file. A file that is
    // not a journal of this drawer and key account fails: a decode error, or
    // `fileReadCorruptFile` when it belongs elsewhere or breaks a naming rule.
    static Result<std::optional<RestoreIntent>> load(const std::filesystem::path& vault, const KeyManager& keys);

    // Replaces the journal durably, passing "intent.<phase>.renamed" once the
    // new file is in place and "intent.<phase>.synced" once it is durable.
    Status write(const std::filesystem::path& vault, const RestoreCheckpoint& checkpoint) const;

    RestoreReport report() const;

    std::string encode() const;
    static Result<RestoreIntent> decode(std::string_view text);

    // The fingerprint the journal records for a root key.
    static Result<std::string> fingerprint(const SecretBytes& rootKey);
    // "replaced-yyyy-MM-dd-HHmmss".
    static bool isSuffix(std::string_view suffix);
};

} // namespace pelk
