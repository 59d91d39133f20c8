#pragma once

#include "core/Archive/ArchiveFile.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelk {

// The sealed archive container "ZUZARAVO": a plaintext header and manifest,
// then AES-256-GCM records of a chunked plaintext stream. Format 1 holds a
// whole drawer (read only), format 2 one backup snapshot, format 3 a portable
// export. Every operation is synchronous on the caller's thread.
namespace VaultArchive {

inline constexpr std::array<std::uint8_t, 8> magic = {'Z', 'U', 'Z', 'A', 'R', 'A', 'V', 'O'};
constexpr std::uint16_t format = 3;
constexpr std::uint16_t wholeDrawerFormat = 1;
constexpr std::uint16_t snapshotFormat = 2;
inline constexpr std::string_view fileExtension = "pelk";
inline constexpr std::string_view snapshotExtension = "pelksnap";

// Key stretching.
constexpr std::uint32_t rounds = 600000;
constexpr std::uint32_t maximumRounds = 6000000;
constexpr std::size_t saltBytes = 32;
constexpr std::size_t keyBytes = 32;

// Container bounds.
constexpr std::size_t headerBytes = 14;
constexpr std::uint32_t maximumManifestBytes = 1048575;
constexpr std::size_t chunkBytes = 1048576;
constexpr std::uint32_t maximumRecordBytes = 1049600; // a chunk, its nonce and tag, and room to spare
constexpr std::size_t recordOverhead = 28;            // nonce and tag
constexpr std::uint32_t maximumPayloadBytes = 67108863;

using IsCancelled = std::function<bool()>;
inline bool neverCancelled() { return false; }

// ---- Manifest -------------------------------------------------------------

// Why a snapshot was taken outside the schedule.
enum class SnapshotReason { beforeRestore, beforeOtherRestore, beforeJoin };
std::string_view rawValue(SnapshotReason reason);
// The case whose raw value equals `raw` exactly, or nothing.
std::optional<SnapshotReason> snapshotReason(std::string_view raw);

// Which snapshot an archive is.
struct SnapshotIdentity {
    Uuid id;
    std::int64_t createdAt = 0; // milliseconds since 1970
    std::int64_t revision = 0;
    std::optional<std::string> reason; // a SnapshotReason's raw value, kept as free text
    friend bool operator==(const SnapshotIdentity&, const SnapshotIdentity&) = default;
};

// The plaintext header of every archive. Its exact bytes are bound into
// every record, so it cannot be edited without the archive failing to open.
struct Manifest {
    enum class Kind { snapshot, portable };

    std::int64_t format = 0;
    std::int64_t createdAt = 0; // milliseconds since 1970
    std::optional<std::int64_t> schemaVersion;
    Bytes salt;
    std::uint32_t rounds = 0;
    std::optional<Kind> kind;
    std::optional<Uuid> snapshotID;
    std::optional<std::int64_t> revision;
    std::optional<std::int64_t> keyGeneration;
    std::optional<Bytes> snapshotSalt;
    std::optional<std::int64_t> rewrappedAt;
    std::optional<std::string> reason;

    Date created() const { return Date::fromMillis(createdAt); }
    bool isSnapshot() const { return kind == Kind::snapshot; }
    bool isPortable() const { return kind == Kind::portable; }
    // Present for a snapshot that names its id and revision.
    std::optional<SnapshotIdentity> snapshot() const;

    // Compact JSON; unset optional fields are left out.
    std::string encoded() const;
    // The standard reader: missing required keys, wrong types, an unknown
    // kind, bad Base64 or a bad UUID fail; unknown keys are ignored.
    static Result<Manifest> decode(ByteView bytes);

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The content rules a decoded manifest must pass for the header's format.
Status checkManifest(const Manifest& manifest, std::uint16_t headerFormat);

// ---- Keys -----------------------------------------------------------------

// One backup password generation's stretched key.
struct BackupKey {
    SecretBytes key;
    Bytes salt;
    std::uint32_t rounds = 0;
    std::int64_t generation = 0;

    // A fresh salt and `VaultArchive::rounds`; an empty password is refused
    // before any work is spent.
    static Result<BackupKey> stretch(std::string_view password, std::int64_t generation);
};

// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes as stored (no
// normalisation); the settings are checked first.
Result<SecretBytes> derive(std::string_view password, ByteView salt, std::uint32_t rounds);
Status validateKDF(ByteView salt, std::uint32_t rounds);
// HKDF-SHA256 of a backup key with a snapshot's own salt.
Result<SecretBytes> snapshotKey(ByteView backupKey, ByteView salt);
Result<Bytes> random(std::size_t count);

// ---- Container ------------------------------------------------------------

// One file of an archive.
struct Entry {
    std::string name;
    std::int64_t size = 0;
    std::string digest; // SHA-256, 64 lower-case hex digits
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The sealed index of formats 1 and 2.
struct Payload {
    SecretBytes rootKey;
    std::vector<Entry> entries;

    std::string encoded() const;
    // The standard reader's errors (JsonError) pass through.
    static Result<Payload> decode(ByteView bytes);
};

std::uint16_t readBigEndian16(ByteView bytes);
std::uint32_t readBigEndian32(ByteView bytes);
GcmNonce nonce(std::uint64_t index);

// "attachments/" and a UUID text in either case.
bool isAttachmentName(std::string_view name);
// Attachment names with the UUID in upper case; other names unchanged.
std::string canonicalName(std::string_view name);
// Whether a manifest's kind allows an entry of that name.
bool isAllowedName(std::string_view name, const Manifest& manifest);
// No name twice (in canonical form); a snapshot holds exactly its database
// and its list of files.
Status validate(const std::vector<std::string>& names, const Manifest& manifest);

struct ManifestRead {
    Manifest manifest;
    Bytes bytes; // exactly as stored, for the records' additional data
};
// Reads and checks the header and manifest; leaves `input` at the first record.
Result<ManifestRead> readManifest(ArchiveInput& input);
// The next record without its length into `record`; false at the end.
Result<bool> readChunk(ArchiveInput& input, Bytes& record);

// Cuts a plaintext stream into 1 MiB chunks and writes each as a record as
// soon as it is complete. Holds less than one chunk between calls.
class Sealer {
public:
    static Result<Sealer> create(ByteView key, Bytes manifest, ArchiveOutput& output);

    Status append(ByteView data);
    // Seals one chunk and writes its length and record; the index moves on
    // only when both writes succeed.
    Status emit(ByteView plain, bool isFinal);
    // Seals what is buffered as the final chunk (possibly empty).
    Status finish();

    std::uint64_t index() const { return m_index; }

private:
    Sealer(AesGcm cipher, Bytes manifest, const Digest& manifestDigest, ArchiveOutput& output);

    AesGcm m_cipher;
    Bytes m_manifest;
    Digest m_manifestDigest{};
    ArchiveOutput* m_output;
    Bytes m_buffer;
    std::uint64_t m_index = 0;
    Bytes m_record;
};

// Opens records one by one and unpacks formats 1 and 2 into a directory:
// first the payload, then each entry's file, hashed while written.
class Unsealer {
public:
    static Result<Unsealer> create(ByteView key, Manifest parsed, Bytes manifest, std::filesystem::path directory);
    Unsealer(Unsealer&&) noexcept;
    Unsealer& operator=(Unsealer&&) noexcept;
    ~Unsealer();

    Status consume(ByteView record);
    Result<Payload> finish();

    // Every file this unsealer created, in order, and every directory it
    // made for them; a failed opening removes them.
    const std::vector<std::filesystem::path>& createdFiles() const;
    const std::vector<std::filesystem::path>& createdDirectories() const;

private:
    struct State;
    explicit Unsealer(std::unique_ptr<State> state);
    Status drain();
    std::unique_ptr<State> d;
};

// ---- Archive files --------------------------------------------------------

struct FileToArchive {
    std::string name;
    std::filesystem::path url;
};

struct Restored {
    SecretBytes rootKey;
    Manifest manifest;
    std::vector<Entry> entries;
};

struct PartialFile {
    std::filesystem::path file;
    std::optional<std::filesystem::path> directory; // removed after the write
    // The replacement folder's record, locked for as long as a copy lives.
    std::shared_ptr<const FileIO::Descriptor> claim;
};

using KeyChooser = std::function<Result<SecretBytes>(const Manifest&)>;
// Creates a directory with its parents; an existing directory is fine.
using CreateDirectory = std::function<Status(const std::filesystem::path&)>;
Status createDirectories(const std::filesystem::path& path);

// Writes a format 1 or 2 archive crash-safely: through a partial file that
// replaces `destination` only once complete and flushed. `mover` makes the
// partial file's folder and renames the archive into place; without one, the
// file system's own.
Status write(const std::vector<FileToArchive>& files, ByteView rootKey, const Manifest& manifest, ByteView key,
             const IsCancelled& isCancelled, const std::filesystem::path& destination);
Status write(const std::vector<FileToArchive>& files, ByteView rootKey, const Manifest& manifest, ByteView key,
             const IsCancelled& isCancelled, const std::filesystem::path& destination, const FileMover& mover);
// A new hidden folder ".pelk-replace-<UUID>" beside `near`, on its volume,
// for files moved into place by a rename. It holds the record
// `replacementRecord` naming `file`, the one entry written there, locked
// for as long as `claim` lives: a writer killed midway leaves a folder the
// next sweep of its parent recognises as pelk's own and abandoned.
struct ReplacementDirectory {
    std::filesystem::path path;
    std::shared_ptr<const FileIO::Descriptor> claim;
};
inline constexpr std::string_view replacementPrefix = ".pelk-replace-";
inline constexpr std::string_view replacementRecord = ".pelk-replace.json";
Result<ReplacementDirectory> makeReplacementDirectory(const std::filesystem::path& near, const FileMover& mover,
                                                      const std::string& file);
// Removes, in `folder`, the replacement folders whose writer is gone: only a
// real folder of this user named as above whose record is there, unlocked
// and names its file, and of it only that file (a regular file) and the
// record; the folder itself goes only once empty. Never follows a link and
// never fails: what it cannot remove stays for the next sweep. Every export
// sweeps the destination's folder, every import the archive's.
void sweepReplacementDirectories(const std::filesystem::path& folder);
// An empty file to write `destination`'s content to: in a replacement folder,
// or where none can be made, in the hidden sibling ".<name>.partial".
Result<PartialFile> partialFile(const std::filesystem::path& destination);
Result<PartialFile> partialFile(const std::filesystem::path& destination, const FileMover& mover);
Result<std::int64_t> size(const std::filesystem::path& url);
Result<std::string> digest(const std::filesystem::path& url, const IsCancelled& isCancelled = neverCancelled);

// The manifest alone; needs no key.
Result<Manifest> inspect(const std::filesystem::path& archive);
// Unpacks into `directory` with the key the chooser picks from the manifest.
// On failure the files this call created are removed again.
Result<Restored> open(const std::filesystem::path& archive, const std::filesystem::path& directory,
                      const CreateDirectory& createDirectory, const IsCancelled& isCancelled, const KeyChooser& key);
// A whole-drawer archive (format 1) opened with its password.
Result<Restored> read(const std::filesystem::path& archive, std::string_view password,
                      const std::filesystem::path& directory,
                      const CreateDirectory& createDirectory = createDirectories,
                      const IsCancelled& isCancelled = neverCancelled);

// ---- Snapshots ------------------------------------------------------------

Status writeSnapshot(const std::vector<FileToArchive>& files, ByteView rootKey,
                     std::optional<std::int64_t> schemaVersion, const SnapshotIdentity& identity,
                     const BackupKey& backupKey, std::optional<Date> rewrappedAt, const IsCancelled& isCancelled,
                     const std::filesystem::path& destination);
Status writeSnapshot(const std::vector<FileToArchive>& files, ByteView rootKey,
                     std::optional<std::int64_t> schemaVersion, const SnapshotIdentity& identity,
                     const BackupKey& backupKey, std::optional<Date> rewrappedAt, const IsCancelled& isCancelled,
                     const std::filesystem::path& destination, const FileMover& mover);
Result<Restored> readSnapshot(const std::filesystem::path& snapshot, std::string_view password,
                              const std::filesystem::path& directory, const IsCancelled& isCancelled = neverCancelled);
Result<Restored> readSnapshot(const std::filesystem::path& snapshot, const BackupKey& backupKey,
                              const std::filesystem::path& directory, const IsCancelled& isCancelled = neverCancelled);
// Re-seals a snapshot under another key generation in place, keeping its
// identity, content and file name.
Status rewrapSnapshot(const std::filesystem::path& snapshot, const BackupKey& from, const BackupKey& to,
                      const IsCancelled& isCancelled, const Clock& clock);

} // namespace VaultArchive

} // namespace pelk
