/*
 * Gives attachment tests a store over temporary folders, with keys in memory and free space that
 * the test decides, and helpers to look at the files it leaves. The drawer, wrapping key and
 * keyring belong to the fixture and not to the store, so a second store made from it can read the
 * same blobs.
 */
#pragma once

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/SecurityScopedAccess.h"
#include "tests/doubles/MemoryAttachmentKeyring.h"
#include "tests/doubles/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pelk::test {

// A drawer folder, a private temporary root, a memory keyring and a store
// over them, with a volume that always has room unless a test says not.
struct AttachmentStoreFixture {
    // Members are built from top to bottom and destroyed in reverse. The paths need temp before
    // them, and store comes last so that its reference is dropped before the connections and
    // folders go.
    TempDir temp;
    std::filesystem::path drawer = temp / "pelk";
    std::filesystem::path temporaryRoot = temp / "tmp";
    SecretBytes wrappingKey = Crypto::randomKey().value();
    std::shared_ptr<MemoryAttachmentKeyring> keyring = std::make_shared<MemoryAttachmentKeyring>();
    // Half of the largest value, which leaves room to add a size to it without overflow.
    std::optional<std::int64_t> freeBytes = std::numeric_limits<std::int64_t>::max() / 2;
    SourceConnections::Registry connections;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    std::shared_ptr<VaultAttachmentStore> store;

    AttachmentStoreFixture()
    {
        std::filesystem::create_directories(drawer);
        store = makeStore();
    }

    std::shared_ptr<VaultAttachmentStore> makeStore()
    {
        // The lambda captures this, so freeBytes is read at each call and a test can change it
        // after the store is made. The fixture must stay where it is and outlive such calls.
        return VaultAttachmentStore::make(drawer, connections, wrappingKey, keyring, temporaryRoot,
                                          [this](const std::filesystem::path&) {
                                              return std::optional<TransferSpace::VolumeCapacity>(
                                                  TransferSpace::VolumeCapacity{std::nullopt, freeBytes});
                                          });
    }

    std::filesystem::path blobRoot() const { return drawer / "attachments"; }

    // Names in the blob folder, sorted.
    std::vector<std::string> blobNames() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // The ec forms do not throw: a missing or unreadable folder gives no names, and a failure
        // midway keeps those found so far.
        for (std::filesystem::directory_iterator it(blobRoot(), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> partialNames() const
    {
        std::vector<std::string> names;
        for (const auto& name : blobNames())
            if (name.rfind(".partial-", 0) == 0)
                names.push_back(name);
        return names;
    }

    std::int64_t admissions() const { return connections.forFolder(drawer)->count(); }

    // Keeps bytes and records the row, as the application's intake does.
    Result<KeptAttachment> keepText(std::string_view text, const std::string& fileName = "note.txt")
    {
        auto kept = store->keep(asBytes(text), fileName, ContentType::plainText(), "Note");
        // Recorded only on success, since a failed result has no value to read. The record is what
        // later lets the store find the content key.
        if (kept)
            keyring->record(*kept);
        return kept;
    }

    PendingAttachment pendingFile(const std::string& name, std::string_view contents)
    {
        const auto folder = temp / "sources";
        std::filesystem::create_directories(folder);
        writeFile(folder / name, contents);
        return PendingAttachment::make(folder / name, nullptr, *securityScopes);
    }
};

// Bytes that differ from position to position, so misplaced chunks show.
inline std::string patterned(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return s;
}

// lstat judges a link itself, not its target. The file type bits are masked off, and a missing
// entry gives 0.
inline mode_t modeOf(const std::filesystem::path& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A link whose target is gone still counts as an entry, because lstat does not follow it.
inline bool entryExists(const std::filesystem::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace pelk::test
