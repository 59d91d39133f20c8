#pragma once

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"

#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace pelk::bench {

// What the app benches share: a failed setup ends the run, and a drawer
// unlocked once in a fresh folder, so the key derivation of its opening
// stays outside every measurement.

[[noreturn]] inline void fail(const Error& error)
{
    std::fprintf(stderr, "pelk: bench setup failed — %s\n", error.description().c_str());
    std::abort();
}

template <class T> T check(Result<T> result)
{
    if (!result)
        fail(result.error());
    return std::move(result).value();
}

inline void check(const Status& status)
{
    if (!status)
        fail(status.error());
}

struct UnlockedDrawer {
    test::TempDir dir;
    test::MemoryKeychain keychain;
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<CardRepository> repository;
    std::optional<SecretBytes> attachmentKey;

    UnlockedDrawer()
    {
        vault =
            std::make_unique<Vault>(dir / "pelk", KeyManager(keychain), VaultSchema::Plan::current(test::systemClock()),
                                    connections, SystemClock::shared());
        opened.emplace(check(vault->open()));
        repository = check(test::makeRepository(opened->queue()));
        attachmentKey = check(opened->attachmentKey());
    }

    // A new attachment store over the drawer, as an unlock makes it.
    std::shared_ptr<VaultAttachmentStore> attachments()
    {
        return VaultAttachmentStore::make(dir / "pelk", connections, *attachmentKey, repository, dir / "tmp");
    }
};

} // namespace pelk::bench
