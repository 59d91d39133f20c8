/*
 * Keeps each draft as its own sealed file in one folder inside the drawer. Writing seals a payload
 * under a fresh name, listing returns the names in order, and reading opens one box with the same
 * key. The name is bound into the seal, so a draft opens only under the name it was written with.
 * A draft leaves the listing either by being deleted or by being renamed aside with its contents
 * kept.
 */
#include "core/Vault/VaultDrafts.h"

#include "core/Platform/PrivateFolders.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view formatVersion = "1";
constexpr std::string_view sealedExtension = ".sealed";

// Drafts are read at every unlock, so a planted FIFO, device or huge file must
// fail at once: a file longer than any draft is a malformed box, as is one
// too short to be a box.
Result<Bytes> readSealed(const fs::path& path)
{
    Result<Bytes> box = FileIO::readRegularFile(path, VaultDrafts::largestSealedBytes, FileIO::Links::follow);
    // Only the size failure becomes a crypto error; other file errors pass through unchanged.
    if (!box && box.error().is<FileError>(FileError::Code::fileReadTooLarge))
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    return box;
}

} // namespace

VaultDrafts::VaultDrafts(const fs::path& vault, SecretBytes key, const Clock& clock)
    : m_vault(vault), m_directory(vault / folderName), m_key(std::move(key)), m_clock(&clock)
{
}

// For a file "x.sealed" this gives the label, then "|1|x.sealed". Changing any part leaves drafts
// already on disk impossible to open.
Bytes VaultDrafts::additionalData(std::string_view fileName)
{
    // The draft-stash key's own derivation label, so the data names the
    // purpose as well as the file.
    const std::string_view stashLabel = label(VaultKeyPurpose::draftStash);
    Bytes aad;
    aad.reserve(stashLabel.size() + formatVersion.size() + 2 + fileName.size());
    for (std::string_view part : {stashLabel, std::string_view("|"), formatVersion, std::string_view("|"), fileName}) {
        const ByteView bytes = asBytes(part);
        aad.insert(aad.end(), bytes.begin(), bytes.end());
    }
    return aad;
}

Result<fs::path> VaultDrafts::write(ByteView payload)
{
    // Checked before any folder is made, so an oversized payload leaves nothing on disk.
    if (payload.size() > largestPayloadBytes)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    PELK_TRY(PrivateFolders::make(m_vault));
    if (::mkdir(m_directory.c_str(), 0700) != 0 && errno != EEXIST)
        return posixError("mkdir", m_directory.string());
    // The new folder's entry lives in the drawer folder, so that is what gets synchronized, even
    // when the folder already existed.
    PELK_TRY(DurableFile::synchronizeDirectory(m_vault));

    // Microseconds, zero-padded to 20 digits, so names sort by writing time.
    char stamp[64];
    // For example, 1700000000.5 seconds becomes 00001700000000500000. Drafts from the same
    // microsecond sort by their random part.
    std::snprintf(stamp, sizeof stamp, "%020.0f", m_clock->now().secondsSince1970 * 1000000.0);
    const std::string name = std::string(stamp) + "-" + Uuid::random().upper() + std::string(sealedExtension);

    PELK_TRY_ASSIGN(const Bytes box, Crypto::seal(m_key, payload, additionalData(name)));
    const fs::path draft = m_directory / name;
    PELK_TRY(DurableFile::write(box, draft));
    return draft;
}

Result<std::vector<fs::path>> VaultDrafts::files() const
{
    std::error_code ec;
    // Before the first draft there is no folder, which counts as an empty list.
    if (!fs::exists(m_directory, ec)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            return posixError(ec.value(), "stat", m_directory.string());
        return std::vector<fs::path>{};
    }
    std::vector<fs::path> drafts;
    fs::directory_iterator it(m_directory, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Skips the durable writer's ".partial-" leftovers and isolated drafts.
        if (!name.starts_with(".") && it->path().extension() == sealedExtension)
            drafts.push_back(it->path());
    }
    // An error part-way through discards the names gathered so far instead of passing off a short
    // list as complete.
    if (ec)
        return posixError(ec.value(), "opendir", m_directory.string());
    std::stable_sort(drafts.begin(), drafts.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return drafts;
}

Result<Bytes> VaultDrafts::read(const fs::path& draft) const
{
    // An override replaces only the file read; the box is still opened with the key and name
    // below.
    PELK_TRY_ASSIGN(const Bytes box, m_readOverride ? m_readOverride(draft) : readSealed(draft));
    return Crypto::open(m_key, box, additionalData(draft.filename().string()));
}

Status VaultDrafts::consume(const fs::path& draft)
{
    if (::unlink(draft.c_str()) != 0)
        return posixError("unlink", draft.string());
    return DurableFile::synchronizeDirectory(m_directory);
}

Status VaultDrafts::isolate(const fs::path& draft)
{
    // Appended after ".sealed", so the extension becomes ".unreadable" and the listing skips the
    // file.
    const fs::path aside = fs::path(draft.string() + ".unreadable");
    PELK_TRY(FileMove::withoutReplacing(draft, aside));
    return DurableFile::synchronizeDirectory(m_directory);
}

} // namespace pelk
