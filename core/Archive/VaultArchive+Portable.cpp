/*
 * Seals a list of entries into a password-protected archive and streams such an archive back out
 * through callbacks. Both directions handle one plaintext stream: a four-byte length, a JSON
 * index, then the bytes of the entries in index order, cut into chunks without regard to where an
 * entry ends. validatePortableEntries holds the rules for the list, and writer and reader both
 * apply it before any content moves. While writing, the caller's stream pushes pieces into a sink
 * that measures and hashes them against the index. While reading, unsealPortable feeds records to
 * a PortableReader, whose finish() must succeed before the delivered content counts as complete.
 */
#include "core/Archive/PortableArchive.h"

#include "core/Archive/ArchiveWriting.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StrictJSON.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/TransferSpace.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace pelk::VaultArchive {

namespace {

Result<std::string> hexDigest(Sha256& hash)
{
    PELK_TRY_ASSIGN(const Digest sum, hash.finish());
    return hexEncode(sum);
}

// Gives compact JSON with the keys in insertion order. With the replace handler, invalid UTF-8 in
// a name becomes a replacement character instead of making dump() throw.
std::string encodePayload(const std::vector<Entry>& entries)
{
    OrderedJson list = OrderedJson::array();
    for (const Entry& e : entries)
        list.push_back(OrderedJson{{"name", e.name}, {"size", e.size}, {"digest", e.digest}});
    OrderedJson payload = OrderedJson::object();
    payload["entries"] = std::move(list);
    return payload.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

Manifest portableManifest(std::int64_t createdAt, const PortableKey& key)
{
    Manifest m;
    m.format = format;
    m.kind = Manifest::Kind::portable;
    m.createdAt = createdAt;
    m.salt = key.salt;
    m.rounds = key.rounds;
    return m;
}

} // namespace

// ---- Entry rules ----------------------------------------------------------

bool isHexDigest(std::string_view digest)
{
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string lowercaseDigest(std::string_view digest)
{
    std::string out(digest);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Accepts exactly one slash, after "attachments". "attachments/a/b" is refused because what
// follows the first slash holds another, so a name cannot reach into a deeper folder.
std::optional<Uuid> attachmentID(std::string_view name)
{
    const auto slash = name.find('/');
    if (slash == std::string_view::npos || name.substr(0, slash) != "attachments")
        return std::nullopt;
    const std::string_view rest = name.substr(slash + 1);
    if (rest.find('/') != std::string_view::npos)
        return std::nullopt;
    return Uuid::parse(rest);
}

// The document comes first and each later entry must be an attachment, since the reader tells them
// apart by position alone. A negative size passes the comparison with jsonBytes but is refused in
// the loop before it is added to the total.
Status validatePortableEntries(const std::vector<Entry>& entries)
{
    if (entries.empty() || entries.size() > maximumPortableEntries || entries.front().name != documentName)
        return PortableError::invalid("data.json must be the first entry");
    if (entries.front().size > PortableLimits::jsonBytes)
        return PortableError::limit("JSON larger than 64 MiB");
    std::set<std::string> seen;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.size < 0 || !isHexDigest(entry.digest))
            return PortableError::invalid("entry size or checksum");
        std::string normalised = entry.name;
        if (i > 0) {
            const auto id = attachmentID(entry.name);
            if (!id)
                return PortableError::invalid("attachment entry path");
            // Names are compared with the UUID in one case, so two entries that differ only in the
            // case of their hex letters count as duplicates. Otherwise both could claim the same
            // attachment ID.
            normalised = std::string(attachmentPrefix) + id->upper();
            if (entry.size > PortableLimits::attachmentBytes)
                return PortableError::limit("attachment larger than 4 GiB");
        }
        if (!seen.insert(std::move(normalised)).second)
            return PortableError::invalid("duplicate entry after UUID normalization");
        // Each size is at most 4 GiB here, so the sum cannot overflow first.
        total += entry.size;
        if (total > portableTotalBytes)
            return PortableError::limit("archive total");
    }
    return success();
}

// ---- Writing --------------------------------------------------------------

Result<PortableKey> PortableKey::stretch(std::string_view password)
{
    if (password.empty())
        return VaultArchiveError::emptyPassword();
    PortableKey result;
    PELK_TRY_ASSIGN(result.salt, random(saltBytes));
    result.rounds = VaultArchive::rounds;
    PELK_TRY_ASSIGN(result.key, derive(password, result.salt, result.rounds));
    return result;
}

Status writePortable(const std::vector<Entry>& entries, std::string_view password, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableStream& stream,
                     const std::filesystem::path& destination)
{
    if (password.empty())
        return VaultArchiveError::emptyPassword();
    // The list is refused before a second of stretching is spent on it.
    PELK_TRY(validatePortableEntries(entries));
    PELK_TRY_ASSIGN(const PortableKey key, PortableKey::stretch(password));
    return writePortable(entries, key, createdAt, isCancelled, stream, destination, FileMover::system());
}

Status writePortable(const std::vector<Entry>& entries, std::string_view password, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableContents& contents,
                     const std::filesystem::path& destination)
{
    // Loads an entry whole and hands it on in pieces of at most chunkBytes, the largest the sink
    // accepts. An entry of 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB; an empty one makes no
    // write at all and still passes the size check.
    const PortableStream stream = [&](const Entry& entry, const PortableSink& write) -> Status {
        PELK_TRY_ASSIGN(const Bytes bytes, contents(entry));
        for (std::size_t at = 0; at < bytes.size(); at += chunkBytes)
            PELK_TRY(write(ByteView(bytes).subspan(at, std::min(chunkBytes, bytes.size() - at))));
        return success();
    };
    return writePortable(entries, password, createdAt, isCancelled, stream, destination);
}

Status writePortable(const std::vector<Entry>& entries, const PortableKey& key, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableStream& stream,
                     const std::filesystem::path& destination, const FileMover& mover)
{
    // Checked here too, because a caller with a ready key can enter at this overload without
    // passing through the password one.
    PELK_TRY(validatePortableEntries(entries));
    const Bytes manifestBytes = toBytes(portableManifest(createdAt, key).encoded());
    const std::string payload = encodePayload(entries);
    // readIndex() refuses an index above the same limit, so a larger one would produce an archive
    // that cannot be read back.
    if (payload.size() > static_cast<std::size_t>(PortableLimits::indexBytes))
        return PortableError::limit("entry index");

    std::int64_t sizes = 0;
    for (const Entry& e : entries)
        sizes += e.size;
    // Dividing by 32768 allows 32 bytes for each full 1 MiB chunk, which covers the 28 bytes of
    // nonce and tag. For 1 GiB of content that is 32768 bytes over 1024 chunks. The index and a
    // flat 4096 bytes come on top.
    const std::int64_t needed = sizes + sizes / 32768 + static_cast<std::int64_t>(payload.size()) + 4096;
    PELK_TRY(TransferSpace::require(needed, destination));

    // Asks again for the partial file's own location, which need not be the destination's.
    const auto checkPartial = [&](const PartialFile& partial) { return TransferSpace::require(needed, partial.file); };
    // Produces the plaintext in the order readIndex() and deliver() expect it. The lambda borrows
    // the locals of this call, so it must not be kept beyond it.
    const auto fill = [&](Sealer& sealer) -> Status {
        Bytes length;
        appendBigEndian32(length, static_cast<std::uint32_t>(payload.size()));
        PELK_TRY(sealer.append(length));
        PELK_TRY(sealer.append(asBytes(payload)));

        for (const Entry& entry : entries) {
            if (isCancelled())
                return BackupError::cancelled();
            // Size and hash are taken from the bytes that really pass through the sink, not from
            // the list, so a source that changes after it was listed is noticed.
            std::int64_t count = 0;
            Sha256 hash;
            // Shared, so a sink kept past its entry finds out before it
            // touches anything of a write that may be over.
            const auto open = std::make_shared<bool>(true);
            const PortableSink sink = [open, &isCancelled, &entry, &count, &hash, &sealer](ByteView piece) -> Status {
                if (!*open)
                    return VaultArchiveError::damaged("entry grew during export");
                if (isCancelled())
                    return BackupError::cancelled();
                // An oversized piece or one past the declared size: nothing
                // of it is hashed or sealed.
                if (piece.size() > chunkBytes || static_cast<std::int64_t>(piece.size()) > entry.size - count)
                    return VaultArchiveError::damaged("entry grew during export");
                // The check above keeps count at or below entry.size, so the difference it uses
                // cannot go negative. With 10 bytes declared and 8 taken, a piece of 3 is refused
                // whole.
                hash.update(piece);
                count += static_cast<std::int64_t>(piece.size());
                return sealer.append(piece);
            };
            Status streamed = stream(entry, sink);
            *open = false;
            // The sink is closed before this return, so a failed stream leaves no usable sink
            // behind either.
            PELK_TRY(std::move(streamed));
            PELK_TRY_ASSIGN(const std::string digest, hexDigest(hash));
            // The count catches an entry that came up short, the digest one that changed at equal
            // length. The bytes have already gone to the sealer by now, so the error returned here
            // is what ends the export.
            if (count != entry.size || digest != lowercaseDigest(entry.digest))
                return VaultArchiveError::damaged(entry.name + " changed during export");
        }
        return success();
    };
    return writeSealed(destination, mover, format, manifestBytes, key.key, isCancelled, checkPartial, fill);
}

// ---- Reading --------------------------------------------------------------

namespace {

// The state of one read; nothing survives it.
class PortableReader {
public:
    PortableReader(AesGcm cipher, const Digest& manifestDigest, const IsCancelled& isCancelled,
                   const PortableCallbacks& callbacks)
        : m_cipher(std::move(cipher))
        , m_manifestDigest(manifestDigest)
        , m_isCancelled(isCancelled)
        , m_callbacks(callbacks)
    {
    }

    // Takes one record at a time, in file order. A record may complete the index, finish several
    // entries and start another, or add too little to finish anything; in that last case the call
    // succeeds and waits for more.
    Status consume(ByteView record)
    {
        if (m_isCancelled())
            return BackupError::cancelled();
        if (m_sawFinal)
            return VaultArchiveError::damaged("there is data past the end of it");
        // Must be noted before open() adds plaintext. Once all entries are delivered, an empty
        // final chunk is still fine, but further bytes are not: deliver() would skip its loop and
        // leave them unreported until finish().
        const bool everythingDelivered = m_entries && m_position == m_entries->size();
        PELK_TRY(open(record));
        if (everythingDelivered && remaining() > 0)
            return VaultArchiveError::damaged("there is data it does not account for");
        if (!m_entries) {
            PELK_TRY_ASSIGN(const bool ready, readIndex());
            if (!ready)
                return success();
        }
        return deliver();
    }

    // The end of the input proves nothing by itself. An archive cut off between two records still
    // has chunks that verify, and the missing final one gives it away.
    Status finish()
    {
        const bool complete = m_sawFinal && m_documentSeen && m_entries && m_position == m_entries->size()
                              && m_document.empty() && remaining() == 0;
        if (!complete)
            return VaultArchiveError::damaged("it ends in the middle");
        if (m_isCancelled())
            return BackupError::cancelled();
        return success();
    }

private:
    std::size_t remaining() const { return m_plain.size() - m_start; }
    // The view points into m_plain, so it must not be used after take() or open(), which may
    // clear, shift or reallocate the buffer.
    ByteView remainder() const { return ByteView(m_plain).subspan(m_start); }
    // Expects n to be at most remaining(), which keeps m_start within the buffer. A fully used
    // buffer is reset at once, sparing open() the move.
    void take(std::size_t n)
    {
        m_start += n;
        if (m_start == m_plain.size()) {
            m_plain.clear();
            m_start = 0;
        }
    }

    Status open(ByteView record)
    {
        // Unused plaintext moves to the front, so the buffer never holds more
        // than the rest of the index and one record.
        if (m_start > 0) {
            m_plain.erase(m_plain.begin(), m_plain.begin() + static_cast<std::ptrdiff_t>(m_start));
            m_start = 0;
        }
        // A shorter record cannot hold a nonce and a tag, and the subtraction below would wrap
        // around. It falls through to the errors at the end. A record of 1048604 bytes yields
        // 1048576 of plaintext.
        if (record.size() >= recordOverhead) {
            GcmNonce n{};
            std::memcpy(n.data(), record.data(), n.size());
            const ByteView sealed = record.subspan(Crypto::nonceSize);
            const std::size_t plainSize = sealed.size() - Crypto::tagSize;
            const std::size_t at = m_plain.size();
            m_plain.resize(at + plainSize);
            // Whether a chunk is the last is not read from the record but found by trying both
            // values in the additional data. Ordinary chunks open on the first try. The position
            // goes in as well, so a record that was moved, repeated or left out does not verify.
            for (const bool final : {false, true}) {
                const Bytes additional = ChunkedAEAD::aad(m_manifestDigest, m_index, final);
                if (ChunkedAEAD::openInto(m_cipher, sealed, n, additional, m_plain.data() + at).ok()) {
                    m_sawFinal = final;
                    ++m_index;
                    return success();
                }
            }
            // Drops the space reserved for the plaintext, so nothing from a failed attempt is
            // taken for content.
            m_plain.resize(at);
        }
        // A wrong key shows at the first record. Damage to that record or to the manifest looks
        // the same and gets the same error.
        if (m_index == 0)
            return VaultArchiveError::wrongPassword();
        return VaultArchiveError::damaged("a chunk did not verify");
    }

    // True once the index is read and checked.
    Result<bool> readIndex()
    {
        // Returning false consumes nothing, so the next record's call starts again from the
        // length. A length of 200 needs 204 bytes in the buffer.
        if (remaining() < 4)
            return false;
        const std::uint32_t length = readBigEndian32(remainder().first(4));
        // Refused before waiting for the text, otherwise a huge length would let the buffer grow
        // record by record.
        if (length == 0 || length > PortableLimits::indexBytes)
            return PortableError::limit("entry index");
        if (remaining() < 4 + std::size_t{length})
            return false;
        const ByteView text = remainder().subspan(4, length);
        PELK_TRY_ASSIGN(const Json index, StrictJSON::object(text, PortableLimits::indexBytes));
        const auto structure = [] { return PortableError::invalid("entry index structure"); };
        if (!index.is_object() || index.size() != 1 || !index.contains("entries"))
            return structure();
        const Json& list = index["entries"];
        if (!list.is_array() || list.size() > maximumPortableEntries)
            return structure();
        std::vector<Entry> entries;
        entries.reserve(list.size());
        for (const Json& item : list) {
            if (!item.is_object() || item.size() != 3 || !item.contains("name") || !item.contains("size")
                || !item.contains("digest"))
                return structure();
            const Json& name = item["name"];
            const Json& size = item["size"];
            const Json& digest = item["digest"];
            if (!name.is_string())
                return DecodingError::typeMismatch("name", "a string");
            // Accepts signed and unsigned integers but no floating-point number, not even 5.0.
            if (!size.is_number_integer())
                return DecodingError::typeMismatch("size", "a 64-bit integer");
            if (!digest.is_string())
                return DecodingError::typeMismatch("digest", "a string");
            // Above INT64_MAX the conversion to a signed size would come out negative.
            if (size.is_number_unsigned() && size.get<std::uint64_t>() > std::uint64_t{INT64_MAX})
                return DecodingError::dataCorrupted("size", "a number out of range");
            entries.push_back({name.get<std::string>(), size.get<std::int64_t>(), digest.get<std::string>()});
        }
        // deliver() relies on these rules: sizes are not negative, the document is first and the
        // other names carry the attachment prefix it cuts off. m_entries is therefore set only
        // after they hold.
        PELK_TRY(validatePortableEntries(entries));
        m_entries = std::move(entries);
        take(4 + std::size_t{length});
        return true;
    }

    // Hands out as much buffered plaintext as the entries ask for and keeps its place in the
    // members between records. For each attachment the callbacks run as begin, any number of
    // appends, then finish.
    Status deliver()
    {
        const std::vector<Entry>& entries = *m_entries;
        while (m_position < entries.size()) {
            const Entry& entry = entries[m_position];
            const bool isDocument = m_position == 0;
            // Begins an attachment even when none of its bytes have arrived yet. m_begun keeps the
            // next record from beginning it a second time.
            if (!isDocument && !m_begun) {
                const auto id = Uuid::parse(std::string_view(entry.name).substr(attachmentPrefix.size()));
                if (!id)
                    return PortableError::invalid("attachment entry ID");
                PELK_TRY(m_callbacks.beginAttachment(*id, entry.size));
                m_begun = true;
            }
            // Takes what the entry still lacks or what is buffered, whichever is less. With
            // 1500000 bytes due and 1000000 buffered, n is 1000000 now and 500000 once the next
            // record is open. An empty entry gives 0 and goes straight to its checksum.
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(entry.size - m_delivered, static_cast<std::int64_t>(remaining())));
            if (n > 0) {
                const ByteView piece = remainder().first(n);
                m_hash->update(piece);
                m_delivered += static_cast<std::int64_t>(n);
                // The document is gathered in memory, bounded by the size limit in the entry
                // rules. Attachment bytes go out before their checksum is known, so the receiver
                // must treat them as provisional until finishAttachment().
                if (isDocument)
                    m_document.insert(m_document.end(), piece.begin(), piece.end());
                else
                    PELK_TRY(m_callbacks.appendAttachment(piece));
                take(n);
            }
            if (m_delivered < entry.size)
                return success();
            PELK_TRY_ASSIGN(const std::string digest, hexDigest(*m_hash));
            // A finished hash cannot take more data, so each entry starts with a new one.
            m_hash = std::make_unique<Sha256>();
            if (digest != lowercaseDigest(entry.digest))
                return VaultArchiveError::damaged(entry.name + " does not match its checksum");
            if (isDocument) {
                // Runs before any attachment begins, so the receiver knows the document and the
                // full entry list first.
                PELK_TRY(m_callbacks.onDocument(m_document, entries));
                m_documentSeen = true;
                // Swapping with a temporary releases the memory, where clear() would keep it for
                // the rest of the read. finish() also expects the document to be empty.
                Bytes().swap(m_document);
            } else {
                PELK_TRY(m_callbacks.finishAttachment());
            }
            ++m_position;
            m_delivered = 0;
            m_begun = false;
            // Catches surplus in the same record as the last entry's end; consume() catches it in
            // later records.
            if (m_position == entries.size() && remaining() > 0)
                return VaultArchiveError::damaged("there is data it does not account for");
        }
        return success();
    }

    AesGcm m_cipher;
    Digest m_manifestDigest{};
    // Both references belong to the caller and must outlive the reader.
    const IsCancelled& m_isCancelled;
    const PortableCallbacks& m_callbacks;

    // Position of the next record to open; it advances only when one verifies.
    std::uint64_t m_index = 0;
    bool m_sawFinal = false;
    Bytes m_plain;
    // Bytes of m_plain before this offset are already used.
    std::size_t m_start = 0;
    // Empty until the index has been read in full and accepted.
    std::optional<std::vector<Entry>> m_entries;
    std::size_t m_position = 0;
    bool m_begun = false;
    std::int64_t m_delivered = 0;
    std::unique_ptr<Sha256> m_hash = std::make_unique<Sha256>();
    Bytes m_document;
    bool m_documentSeen = false;
};

} // namespace

Status unsealPortable(ArchiveInput& input, const PortableKeyChooser& key, const IsCancelled& isCancelled,
                      const PortableCallbacks& callbacks)
{
    PELK_TRY_ASSIGN(const ManifestRead header, readManifest(input));
    // Checked before a key is asked for, so no stretching is spent on another kind of archive.
    if (!header.manifest.isPortable())
        return PortableError::invalid("not a portable archive");
    PELK_TRY_ASSIGN(const SecretBytes chosen, key(header.manifest));
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(chosen));
    // Hashes the header bytes as stored. Encoding the parsed manifest again could give different
    // bytes, and no record would verify.
    PELK_TRY_ASSIGN(const Digest manifestDigest, Crypto::sha256(header.bytes));
    PortableReader reader(std::move(cipher), manifestDigest, isCancelled, callbacks);
    Bytes record;
    for (;;) {
        PELK_TRY_ASSIGN(const bool more, readChunk(input, record));
        if (!more)
            break;
        PELK_TRY(reader.consume(record));
    }
    // Callbacks have already run by now, so what they received is complete only if this succeeds.
    return reader.finish();
}

Status unsealPortable(ArchiveInput& input, std::string_view password, const IsCancelled& isCancelled,
                      const PortableCallbacks& callbacks)
{
    // Salt and rounds come from the manifest, not from the current constants, so an archive
    // written with another round count can still be opened.
    const PortableKeyChooser key = [&](const Manifest& m) { return derive(password, m.salt, m.rounds); };
    return unsealPortable(input, key, isCancelled, callbacks);
}

} // namespace pelk::VaultArchive
