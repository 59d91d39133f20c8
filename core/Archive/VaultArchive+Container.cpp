/*
 * Reads the container's header, manifest and records, seals plaintext into records, and opens
 * records back into files. A reader takes the manifest first, then length-prefixed records; the
 * unsealer authenticates each one, gathers the plaintext until the index is whole, and then
 * streams the rest into the files the index lists. The sealer cuts its input into chunks and binds
 * each to the manifest's digest, its position and a final flag. Both sides need their `finish`
 * call: one writes the final record, the other refuses an archive without it.
 */
#include "core/Archive/VaultArchive.h"

#include "core/Model/DrawerFiles.h"
#include "core/Model/StrictJSON.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/Base64.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::VaultArchive {

namespace {

constexpr std::string_view databaseName = DrawerFiles::database;
constexpr std::string_view referencesName = "refs.json";
constexpr std::string_view attachmentsFolder = DrawerFiles::attachments;

// The portable manifest of format 3 carries exactly these keys.
Result<Manifest> decodePortableManifest(ByteView bytes)
{
    PELK_TRY_ASSIGN(const Json object, StrictJSON::object(bytes, 1048576));
    // Five members in all, with the five names below all present, leaves no room for an unknown
    // key.
    if (!object.is_object() || object.size() != 5)
        return JsonError("not a portable manifest");
    for (const char* key : {"format", "kind", "createdAt", "salt", "rounds"}) {
        if (!object.contains(key))
            return JsonError("not a portable manifest");
    }
    const Json& kind = object["kind"];
    if (!kind.is_string() || kind.get<std::string>() != "portable")
        return JsonError("not a portable manifest");
    // The remaining fields decode as the common manifest's do.
    Json common = object;
    // The common decoder is given the four fields left: format, createdAt, salt and rounds.
    common.erase("kind");
    PELK_TRY_ASSIGN(const Manifest decoded, Manifest::decode(asBytes(common.dump())));
    Manifest m;
    m.format = decoded.format;
    m.createdAt = decoded.createdAt;
    m.salt = decoded.salt;
    m.rounds = decoded.rounds;
    // Set by hand, since `kind` was taken out before decoding.
    m.kind = Manifest::Kind::portable;
    return m;
}

} // namespace

// The caller passes exactly two bytes: 01 02 gives 1 * 256 + 2 = 258. A longer view would silently
// lose its high bytes.
std::uint16_t readBigEndian16(ByteView bytes)
{
    std::uint16_t value = 0;
    for (std::uint8_t b : bytes)
        value = static_cast<std::uint16_t>(value * 256 + b);
    return value;
}

// Takes exactly four bytes, highest first: 00 00 01 2C gives 300.
std::uint32_t readBigEndian32(ByteView bytes)
{
    std::uint32_t value = 0;
    for (std::uint8_t b : bytes)
        value = value * 256 + b;
    return value;
}

GcmNonce nonce(std::uint64_t index) { return ChunkedAEAD::nonce(index); }

// One folder, one slash and a UUID. Refusing a second slash and anything that is not a UUID
// matters because `drain` turns the name into a path: "..", for one, cannot pass.
bool isAttachmentName(std::string_view name)
{
    const auto slash = name.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view folder = name.substr(0, slash);
    const std::string_view rest = name.substr(slash + 1);
    return folder == attachmentsFolder && rest.find('/') == std::string_view::npos && Uuid::parse(rest).has_value();
}

// Gives the UUID in upper case, so spellings that differ in letter case become one name.
// `validate` finds duplicates by it and `drain` names the file by it; the two must agree, or two
// entries could land on one file.
std::string canonicalName(std::string_view name)
{
    if (!isAttachmentName(name))
        return std::string(name);
    // The UUID has already parsed in `isAttachmentName`, so the dereference holds; the 1 skips the
    // slash.
    return std::string(attachmentsFolder) + "/" + Uuid::parse(name.substr(attachmentsFolder.size() + 1))->upper();
}

// A snapshot may hold the database and its list of files but no attachments; the other kinds may
// hold the database and attachments but no such list.
bool isAllowedName(std::string_view name, const Manifest& manifest)
{
    if (name == databaseName)
        return true;
    if (manifest.isSnapshot())
        return name == referencesName;
    return isAttachmentName(name);
}

Status validate(const std::vector<std::string>& names, const Manifest& manifest)
{
    std::set<std::string> canonical;
    for (const std::string& name : names) {
        if (!canonical.insert(canonicalName(name)).second)
            return VaultArchiveError::damaged("it names the same file twice");
    }
    // Duplicates are already refused, so equal sets mean exactly these two names, in either order.
    if (manifest.isSnapshot()) {
        const std::set<std::string> plain(names.begin(), names.end());
        const std::set<std::string> expected{std::string(databaseName), std::string(referencesName)};
        if (plain != expected)
            return VaultArchiveError::damaged("a snapshot has to hold a database and its list of files");
    }
    return success();
}

Result<ManifestRead> readManifest(ArchiveInput& input)
{
    std::array<std::uint8_t, headerBytes> header{};
    PELK_TRY_ASSIGN(const std::size_t got, input.read(header.data(), header.size()));
    // A file too short for the header, an empty one included, gets the same answer as one with the
    // wrong magic.
    if (got < header.size() || !std::equal(magic.begin(), magic.end(), header.begin()))
        return VaultArchiveError::notAnArchive();
    // The format is in bytes 8 and 9 and the manifest's length in bytes 10 to 13, both big-endian.
    // Lower formats go on to the checks below; a higher one is refused before its manifest is
    // touched.
    const std::uint16_t headerFormat = readBigEndian16(ByteView(header).subspan(8, 2));
    if (headerFormat > format)
        return VaultArchiveError::unsupportedFormat(headerFormat);
    const std::uint32_t length = readBigEndian32(ByteView(header).subspan(10, 4));
    // Checked before the buffer is allocated, since four bytes of the file could otherwise ask for
    // almost 4 GiB.
    if (length == 0 || length > maximumManifestBytes)
        return VaultArchiveError::damaged("its manifest is not there");
    Bytes bytes(length);
    PELK_TRY_ASSIGN(const std::size_t read, input.read(bytes.data(), bytes.size()));
    if (read < length)
        return VaultArchiveError::damaged("its manifest is not there");

    auto decoded = headerFormat == format ? decodePortableManifest(bytes) : Manifest::decode(bytes);
    if (!decoded)
        return VaultArchiveError::damaged("its manifest cannot be read");
    PELK_TRY(checkManifest(*decoded, headerFormat));
    // The raw bytes go back beside the decoded manifest because the records are authenticated
    // against their digest; encoding the manifest again might not give the same bytes.
    return ManifestRead{std::move(decoded).value(), std::move(bytes)};
}

// Returns true with the next record, without its length prefix, and false when the input ends
// exactly between two records. That false does not prove the archive complete: a cut at a record
// boundary looks the same here and is caught by `Unsealer::finish`.
Result<bool> readChunk(ArchiveInput& input, Bytes& record)
{
    std::array<std::uint8_t, 4> lengthBytes{};
    PELK_TRY_ASSIGN(const std::size_t got, input.read(lengthBytes.data(), lengthBytes.size()));
    if (got == 0)
        return false;
    if (got < lengthBytes.size())
        return VaultArchiveError::damaged("it ends mid-chunk");
    const std::uint32_t length = readBigEndian32(lengthBytes);
    // The limit comes before the resize, so a false length cannot claim memory.
    if (length == 0 || length > maximumRecordBytes)
        return VaultArchiveError::damaged("a chunk claims an impossible size");
    record.resize(length);
    PELK_TRY_ASSIGN(const std::size_t read, input.read(record.data(), length));
    if (read < length)
        return VaultArchiveError::damaged("it ends mid-chunk");
    return true;
}

// ---- Sealer ---------------------------------------------------------------

Sealer::Sealer(AesGcm cipher, Bytes manifest, const Digest& manifestDigest, ArchiveOutput& output)
    : m_cipher(std::move(cipher)), m_manifest(std::move(manifest)), m_manifestDigest(manifestDigest), m_output(&output)
{
}

// The sealer keeps a pointer to `output`, which must outlive it. The digest is computed once here
// and goes into the additional data of each record.
Result<Sealer> Sealer::create(ByteView key, Bytes manifest, ArchiveOutput& output)
{
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    PELK_TRY_ASSIGN(const Digest manifestDigest, Crypto::sha256(manifest));
    return Sealer(std::move(cipher), std::move(manifest), manifestDigest, output);
}

// Leaves less than one chunk in the buffer on success. With chunks of N bytes and N - 1 buffered,
// appending N + 2 bytes seals the buffer after one byte, seals the next N in place and keeps the
// last one.
Status Sealer::append(ByteView data)
{
    while (!data.empty()) {
        // Whole chunks of the caller's bytes are sealed in place rather than
        // copied through the buffer.
        if (m_buffer.empty() && data.size() >= chunkBytes) {
            PELK_TRY(emit(data.first(chunkBytes), false));
            data = data.subspan(chunkBytes);
            continue;
        }
        const std::size_t take = std::min(chunkBytes - m_buffer.size(), data.size());
        m_buffer.insert(m_buffer.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
        data = data.subspan(take);
        if (m_buffer.size() == chunkBytes) {
            PELK_TRY(emit(m_buffer, false));
            m_buffer.clear();
        }
    }
    return success();
}

// Writes a 4-byte length, the nonce, the ciphertext and the tag; the length does not count its own
// four bytes. The additional data carries the index and the final flag, so records that are
// reordered or come from an archive with another manifest do not open. After a failed write the
// output may end inside a record and sealing cannot go on.
Status Sealer::emit(ByteView plain, bool isFinal)
{
    const GcmNonce n = nonce(m_index);
    const Bytes additional = ChunkedAEAD::aad(m_manifestDigest, m_index, isFinal);
    const std::size_t recordSize = Crypto::nonceSize + plain.size() + Crypto::tagSize;
    m_record.resize(4 + recordSize);
    const auto length = static_cast<std::uint32_t>(recordSize);
    // Big-endian, as `readChunk` expects: 300 becomes 0, 0, 1, 44.
    for (int i = 0; i < 4; ++i)
        m_record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
    std::memcpy(m_record.data() + 4, n.data(), n.size());
    PELK_TRY(ChunkedAEAD::sealInto(m_cipher, plain, n, additional, m_record.data() + 4 + Crypto::nonceSize));
    PELK_TRY(m_output->write(ByteView(m_record).first(4)));
    PELK_TRY(m_output->write(ByteView(m_record).subspan(4)));
    ++m_index;
    return success();
}

// Seals what is left even when that is nothing, because the record's final flag is what tells a
// complete archive from a cut one. Call it once, after the last `append`.
Status Sealer::finish()
{
    PELK_TRY(emit(m_buffer, true));
    m_buffer.clear();
    return success();
}

// ---- Unsealer -------------------------------------------------------------

Status createDirectories(const std::filesystem::path& path) { return PrivateFolders::make(path); }

// What `consume`, `drain` and `finish` share between calls, so that an index or a file may stretch
// over several records.
struct Unsealer::State {
    // The file being filled, with its byte count and running hash. At most one is open at a time,
    // since contents follow each other in index order.
    struct OpenFile {
        FileHandle handle;
        Entry entry;
        std::int64_t written = 0;
        Sha256 hash;
        explicit OpenFile(FileHandle h, Entry e) : handle(std::move(h)), entry(std::move(e)) { }
    };

    State(AesGcm c, Manifest p, Bytes m, const Digest& digest, std::filesystem::path dir)
        : cipher(std::move(c))
        , parsed(std::move(p))
        , manifest(std::move(m))
        , manifestDigest(digest)
        , directory(std::move(dir))
    {
    }

    AesGcm cipher;
    Manifest parsed;
    Bytes manifest;
    Digest manifestDigest{};
    std::filesystem::path directory;
    // Counts the records opened so far and has to keep step with the sealer's index, or the
    // additional data will not match.
    std::uint64_t index = 0;
    bool sawFinal = false;

    // Opened plaintext not yet used lives in pending[pendingStart, pendingEnd);
    // the buffer only grows, so opening a record costs no clearing.
    Bytes pending;
    std::size_t pendingStart = 0;
    std::size_t pendingEnd = 0;
    // Plaintext past the last file is counted, not kept: it can only end in
    // an error, and keeping it would let a hostile file fill the memory.
    std::uint64_t surplus = 0;

    // Empty until the whole index has been decoded; `drain` tells its two phases apart by it.
    std::optional<Payload> payload;
    std::vector<Entry> entries; // the payload's entries, moved out of it
    std::size_t nextEntry = 0;  // entries[nextEntry...] are the remaining ones
    std::unique_ptr<OpenFile> open;

    // Nothing here removes files after an error. These lists tell the caller what was made, so
    // that it can.
    std::vector<std::filesystem::path> createdFiles;
    std::vector<std::filesystem::path> createdDirectories;

    std::size_t pendingSize() const { return pendingEnd - pendingStart; }
    ByteView pendingView() const { return ByteView(pending).subspan(pendingStart, pendingSize()); }
    // `count` may not exceed `pendingSize()`. Going back to zero once all is used spares `consume`
    // the move to the front.
    void take(std::size_t count)
    {
        pendingStart += count;
        if (pendingStart == pendingEnd)
            pendingStart = pendingEnd = 0;
    }
    bool remainingEmpty() const { return nextEntry >= entries.size(); }

    // The payload, root key included, passes through `pending`: wipe it on
    // growth and at the end rather than leave it in freed memory.
    void growPending(std::size_t size)
    {
        Bytes grown(size);
        // Not memcpy: the first growth copies from an empty buffer, whose
        // null data pointer memcpy may not be given even for no bytes.
        std::copy(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pendingEnd), grown.begin());
        secureWipe(pending.data(), pending.size());
        pending.swap(grown);
    }
    ~State() { secureWipe(pending.data(), pending.size()); }
};

Unsealer::Unsealer(std::unique_ptr<State> state) : d(std::move(state)) { }
// The moves and the destructor are defined here, where `State` is complete, as deleting it through
// the unique pointer requires.
Unsealer::Unsealer(Unsealer&&) noexcept = default;
Unsealer& Unsealer::operator=(Unsealer&&) noexcept = default;
Unsealer::~Unsealer() = default;

// Nothing is opened or written yet, so a key that does not belong to the archive shows at the
// first record.
Result<Unsealer> Unsealer::create(ByteView key, Manifest parsed, Bytes manifest, std::filesystem::path directory)
{
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    PELK_TRY_ASSIGN(const Digest manifestDigest, Crypto::sha256(manifest));
    return Unsealer(std::make_unique<State>(std::move(cipher), std::move(parsed), std::move(manifest), manifestDigest,
                                            std::move(directory)));
}

const std::vector<std::filesystem::path>& Unsealer::createdFiles() const { return d->createdFiles; }
const std::vector<std::filesystem::path>& Unsealer::createdDirectories() const { return d->createdDirectories; }

Status Unsealer::consume(ByteView record)
{
    State& s = *d;
    if (s.sawFinal)
        return VaultArchiveError::damaged("there is data past the end of it");
    // Without a minimum size, subtracting the tag's size below would wrap around for a short
    // record.
    if (record.size() < recordOverhead)
        return CryptoError(CryptoError::Code::incorrectParameterSize);

    GcmNonce n{};
    std::memcpy(n.data(), record.data(), n.size());
    const ByteView sealed = record.subspan(Crypto::nonceSize);
    const std::size_t plainSize = sealed.size() - Crypto::tagSize;

    // Moves the unused bytes to the front so the buffer need hold just them and one more record:
    // with start 10 and end 14, four bytes move and the end becomes 4. The ranges may overlap,
    // hence memmove.
    if (s.pendingStart > 0) {
        std::memmove(s.pending.data(), s.pending.data() + s.pendingStart, s.pendingSize());
        s.pendingEnd -= s.pendingStart;
        s.pendingStart = 0;
    }
    if (s.pending.size() < s.pendingEnd + plainSize)
        s.growPending(s.pendingEnd + plainSize);
    // Taken after any growth, which replaces the buffer. `pendingEnd` advances only once the
    // record verifies, so the output of a failed attempt is never used.
    std::uint8_t* out = s.pending.data() + s.pendingEnd;

    // The final flag is not stored: the additional data that authenticates
    // the record tells it.
    for (const bool final : {false, true}) {
        const Bytes additional = ChunkedAEAD::aad(s.manifestDigest, s.index, final);
        if (ChunkedAEAD::openInto(s.cipher, sealed, n, additional, out).ok()) {
            s.sawFinal = final;
            ++s.index;
            s.pendingEnd += plainSize;
            return drain();
        }
    }
    // At the first record a wrong key and a damaged record look alike. Once one has opened, the
    // key is right and a failure means damage.
    if (s.index == 0)
        return VaultArchiveError::wrongPassword();
    return VaultArchiveError::damaged("a chunk did not verify");
}

// Uses up as much pending plaintext as it can and returns success when it needs more; the next
// call goes on from the same state.
Status Unsealer::drain()
{
    State& s = *d;
    if (!s.payload) {
        if (s.pendingSize() < 4)
            return success();
        const std::uint32_t length = readBigEndian32(s.pendingView().first(4));
        // Checked as soon as the length is known, so an excessive one is refused rather than
        // waited for.
        if (length == 0 || length > maximumPayloadBytes)
            return VaultArchiveError::damaged("its index is not a sensible size");
        if (s.pendingSize() < 4 + std::size_t{length})
            return success();
        // Decoded before `take`, because the view points into the pending buffer.
        auto decoded = Payload::decode(s.pendingView().subspan(4, length));
        s.take(4 + std::size_t{length});
        if (!decoded)
            return std::move(decoded).error();
        Payload payload = std::move(decoded).value();
        std::vector<std::string> names;
        names.reserve(payload.entries.size());
        // The whole list is checked before the first file is created, so a bad name further down
        // leaves nothing on disk.
        for (const Entry& e : payload.entries) {
            if (!isAllowedName(e.name, s.parsed))
                return VaultArchiveError::unexpectedContent(e.name);
            if (e.size < 0)
                return VaultArchiveError::damaged("a file has a negative size");
            names.push_back(e.name);
        }
        PELK_TRY(validate(names, s.parsed));
        s.entries = std::move(payload.entries);
        s.nextEntry = 0;
        s.payload = std::move(payload);
    }

    for (;;) {
        if (!s.open) {
            if (s.remainingEmpty()) {
                s.surplus += s.pendingSize();
                s.take(s.pendingSize());
                return success();
            }
            const Entry& next = s.entries[s.nextEntry];
            // An empty file needs no bytes and is created at once; waiting for more would leave an
            // empty last entry unmade.
            if (s.pendingSize() == 0 && next.size != 0)
                return success();
            // A copy, because `finish` hands the full list back.
            Entry entry = next;
            ++s.nextEntry;
            const std::filesystem::path file = s.directory / canonicalName(entry.name);
            PELK_TRY(PrivateFolders::make(file.parent_path(), &s.createdDirectories));
            // Replace whatever is there; a symbolic link is removed, never
            // followed.
            ::unlink(file.c_str());
            auto handle = FileHandle::createExclusive(file, 0600);
            if (!handle)
                return VaultArchiveError::cannotWrite(file);
            s.createdFiles.push_back(file);
            s.open = std::make_unique<State::OpenFile>(std::move(handle).value(), std::move(entry));
        }

        State::OpenFile& f = *s.open;
        // Cannot be negative: negative sizes were refused and no more than `wanted` is ever
        // written. With size 10, 7 written and 5 pending, 3 bytes go to this file and 2 stay for
        // the next.
        const auto wanted = static_cast<std::uint64_t>(f.entry.size - f.written);
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, s.pendingSize()));
        if (count > 0) {
            const ByteView piece = s.pendingView().first(count);
            PELK_TRY(f.handle.write(piece));
            f.hash.update(piece);
            f.written += static_cast<std::int64_t>(count);
            s.take(count);
        }
        if (f.written < f.entry.size)
            return success();
        // Closed by hand because the handle's destructor would ignore an error.
        PELK_TRY(f.handle.close());
        PELK_TRY_ASSIGN(const Digest digest, f.hash.finish());
        const std::string actual = hexEncode(digest);
        // The mismatch shows only after the file is complete on disk; it stays there, listed in
        // `createdFiles`.
        if (actual != f.entry.digest)
            return VaultArchiveError::damaged(f.entry.name + " does not match its checksum");
        s.open.reset();
    }
}

// Call it once, after the last record. The checks go from the most specific to the most general,
// so a file cut short is named before missing entries are reported.
Result<Payload> Unsealer::finish()
{
    State& s = *d;
    if (!s.sawFinal)
        return VaultArchiveError::damaged("it ends in the middle");
    PELK_TRY(drain());
    if (s.open) {
        (void)s.open->handle.close();
        const std::int64_t missing = s.open->entry.size - s.open->written;
        // Copied out before the reset destroys the entry.
        const std::string name = s.open->entry.name;
        s.open.reset();
        return VaultArchiveError::damaged(name + " is short by " + std::to_string(missing) + " bytes");
    }
    // Either the index never became whole or some of its files were never started.
    if (!s.payload || !s.remainingEmpty())
        return VaultArchiveError::damaged("it is missing files it says it has");
    if (s.pendingSize() > 0 || s.surplus > 0)
        return VaultArchiveError::damaged("there is data it does not account for");
    Payload result = std::move(*s.payload);
    // `drain` moved the entries out of the payload; they go back so the caller gets it whole.
    result.entries = std::move(s.entries);
    s.payload.reset();
    return result;
}

} // namespace pelk::VaultArchive
