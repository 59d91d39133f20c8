#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace pelk {

// The drawer's stash of unsaved work: each payload sealed into its own file
// of the drawer's "drafts" folder under the draft-stash key, with the file
// name bound into the authentication so a renamed or foreign draft never
// opens. Payloads are opaque bytes.
class VaultDrafts {
public:
    static constexpr std::string_view folderName = "drafts";

    using ReadOverride = std::function<Result<Bytes>(const std::filesystem::path&)>;

    // A payload is one unsaved item of the panel: one card's edit with its
    // texts (each at most 1 MiB encoded) and a little more. 64 MiB, the bound
    // of a whole drawer's cards as one portable JSON document, leaves room
    // for any real item while keeping a read at unlock within memory.
    static constexpr std::size_t largestPayloadBytes = 64 * 1024 * 1024;
    // The largest file the writer makes: nonce, ciphertext and tag. Anything
    // longer was never written here and is refused before it is read.
    static constexpr std::size_t largestSealedBytes = largestPayloadBytes + Crypto::nonceSize + Crypto::tagSize;

    // `vault` is the drawer folder; `key` the 32-byte draft-stash key. Touches
    // no file.
    VaultDrafts(const std::filesystem::path& vault, SecretBytes key, const Clock& clock);

    const std::filesystem::path& directory() const { return m_directory; }

    // When set, `read` takes the sealed bytes from it instead of the file.
    void setReadOverride(ReadOverride readOverride) { m_readOverride = std::move(readOverride); }

    // Seals `payload` into a new draft and returns its path. Fails with the
    // folder's creation or flush error, the crypto error (a payload over
    // largestPayloadBytes: `incorrectParameterSize`, nothing touched) or the
    // durable write's error; no draft is left on failure.
    Result<std::filesystem::path> write(ByteView payload);

    // The drafts, oldest first; an empty list when the folder is missing.
    Result<std::vector<std::filesystem::path>> files() const;

    // The payload of a draft. A missing or unreadable file fails with its
    // file error (anything but a regular file, a FIFO or device included:
    // `fileReadCorruptFile`, without waiting on it); a damaged, foreign or
    // renamed draft with a CryptoError, a file longer than largestSealedBytes
    // with `incorrectParameterSize`, as a box too short to be one.
    Result<Bytes> read(const std::filesystem::path& draft) const;

    // Deletes a draft whose payload has been taken.
    Status consume(const std::filesystem::path& draft);

    // Moves an unreadable draft to its own name + ".unreadable", never over an
    // existing file; it is never listed again.
    Status isolate(const std::filesystem::path& draft);

    // The additional authenticated data of a draft with this file name.
    static Bytes additionalData(std::string_view fileName);

private:
    std::filesystem::path m_vault;
    std::filesystem::path m_directory;
    SecretBytes m_key;
    const Clock* m_clock;
    ReadOverride m_readOverride;
};

} // namespace pelk
