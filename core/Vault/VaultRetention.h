#pragma once

#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Vault/KeyManager.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelk {

// What stays beside a drawer after a restore: the drawer a restore moved
// aside ("<drawer>-replaced-<stamp>") is kept, together with its root key
// under a set-aside keychain account, until the restored drawer has been
// opened with its own key. A small record beside the drawer says that the
// set-aside drawer may then go; the sweep deletes the directory, the key
// and the record, in that order.
namespace VaultRetention {

// The construction that `fingerprint` implements; records name it so that a
// later construction can never be mistaken for this one.
inline constexpr int fingerprintVersion = 1;
// Records of set-aside drawers: ".pelk-replaced-<UUID>.json" in the parent.
inline constexpr std::string_view replacedRecordPrefix = ".pelk-replaced-";
// A set-aside drawer is named "<drawer>-<suffix>", the suffix
// "replaced-<stamp>": this marker stands between the two.
inline constexpr std::string_view setAsideMarker = "-replaced-";
inline constexpr std::string_view replacedSuffixPrefix = setAsideMarker.substr(1);

using CancellationTest = std::function<bool()>;

// 64 lower-case hexadecimal digits: the SHA-256 of the key derived from the
// root key for the purpose restoreCleanupFingerprint. Records and the
// restore journal hold keys only in this form. A key that is not 32 bytes
// has no fingerprint: the result is empty and equals no real fingerprint.
// A failure of the crypto library is an error, never an empty fingerprint.
Result<std::string> fingerprint(const SecretBytes& rootKey);

// Whether a set-aside suffix has the form "replaced-yyyy-MM-dd-HHmmss".
bool isReplacedSuffix(std::string_view suffix);

// Makes sure a durable record exists that lets the sweep delete the drawer
// `replaced` (set aside from `vault` under `suffix`) once `vault` holds the
// key with `restoredFingerprint`. Idempotent: when a record with the same
// drawer, account, name, suffix and fingerprints exists, it is only flushed
// again. Fails with the listing, flush, write or permission error.
Status record(const std::filesystem::path& vault, const std::filesystem::path& replaced, std::string_view suffix,
              const KeyManager& keys, std::string_view previousFingerprint, std::string_view restoredFingerprint,
              Date now);

// Deletes the set-aside drawers of `vault` that are done with: recorded,
// confirmed by `current` (the root key the drawer was just opened with)
// matching the record's restored fingerprint, their set-aside key matching
// the record's previous fingerprint, and not in use by any connection or
// opening. Does nothing while a restore journal lies beside the drawer.
// Never fails: whatever it cannot do now is left for the next sweep.
void sweep(const std::filesystem::path& vault, const KeyManager& keys, const SecretBytes& current,
           const SourceConnections::Registry& connections, const CancellationTest& isCancelled = {});

} // namespace VaultRetention

} // namespace pelk
