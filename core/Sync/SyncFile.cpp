/*
 * Seals sync payloads into file bytes, opens them again, and converts between file names and the
 * numbers or clocks in them. encode writes a clear prefix, then compresses the payload and
 * encrypts it with that prefix as additional data. decode goes the other way, starting with peek,
 * which needs no key; a changed header byte makes the box fail to open. decode does not know where
 * the file lay, so verify compares the header with that place. Nothing is kept between calls.
 */
#include "core/Sync/SyncFile.h"

#include "core/Platform/Deflate.h"

#include <algorithm>

namespace pelk::SyncFile {

namespace {

constexpr std::size_t boxOverhead = Crypto::nonceSize + Crypto::tagSize;
// The payload text goes to the compressor in chunks of about this size.
constexpr std::size_t textChunk = std::size_t{1} << 16;
constexpr std::string_view restorePrefix = "restore-";
constexpr std::size_t numberDigits = 16;

std::string dottedExtension() { return "." + std::string(fileExtension); }

// What stands in `fileName` between `prefix` and the extension, when it has both.
std::optional<std::string_view> stem(std::string_view fileName, std::string_view prefix)
{
    const std::string extension = dottedExtension();
    if (!fileName.starts_with(prefix) || !fileName.ends_with(extension)
        || fileName.size() < prefix.size() + extension.size())
        return std::nullopt;
    // The size test above keeps this subtraction from wrapping. With an empty prefix, a name that
    // is only the extension gives an empty stem, not nullopt.
    return fileName.substr(prefix.size(), fileName.size() - prefix.size() - extension.size());
}

Result<Bytes> compressed(const SyncPayload& payload, std::size_t limit)
{
    PELK_TRY_ASSIGN(Deflater deflater, Deflater::create(limit, compressionLevel));
    PELK_TRY(payload.write([&deflater](std::string_view text) { return deflater.write(asBytes(text)); }, textChunk));
    return deflater.finish();
}

} // namespace

Result<Bytes> encode(const SyncFileHeader& header, const SyncPayload& payload, const SyncKeys& keys,
                     std::optional<GcmNonce> nonce, std::size_t limit, std::size_t registers)
{
    // Checked here too: a header its peers would refuse is never written.
    if (header.format < 0 || header.format > 0xffff || !header.checkKind())
        return SyncFileError::malformedHeader();
    const std::string headerText = header.json();
    if (headerText.empty() || headerText.size() > maxHeaderBytes)
        return SyncFileError::malformedHeader();

    Bytes out(magic.begin(), magic.end());
    // The range check above makes both casts lossless: format 1 becomes the bytes 0 and 1.
    out.push_back(static_cast<std::uint8_t>(header.format >> 8));
    out.push_back(static_cast<std::uint8_t>(header.format & 0xff));
    appendBigEndian32(out, static_cast<std::uint32_t>(headerText.size()));
    out.insert(out.end(), headerText.begin(), headerText.end());
    // All bytes so far are the additional data, 14 + H of them: a 200-byte header gives 214, which
    // is also where the nonce starts.
    const std::size_t aadLength = out.size();

    if (payload.registers.size() > registers)
        return SyncPayloadLimitError(registers);
    PELK_TRY_ASSIGN(const Bytes plain, compressed(payload, limit));
    // GCM breaks down if a nonce repeats under one key, so a caller that passes its own must never
    // use it twice.
    if (!nonce) {
        PELK_TRY_ASSIGN(nonce, Crypto::randomNonce());
    }
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(keys.log()));
    // Sealed straight into the file's buffer: a large snapshot is not copied.
    out.resize(aadLength + boxOverhead + plain.size());
    std::copy(nonce->begin(), nonce->end(), out.begin() + static_cast<std::ptrdiff_t>(aadLength));
    GcmTag tag{};
    // Taken after the resize, which may move the buffer. With aadLength 214 and 1000 compressed
    // bytes, the nonce fills 214 to 225, the ciphertext starts at 226, the tag at 1226, and the
    // file ends at 1242.
    std::uint8_t* ciphertext = out.data() + aadLength + Crypto::nonceSize;
    PELK_TRY(cipher.seal(*nonce, ByteView(out.data(), aadLength), plain, ciphertext, tag));
    std::copy(tag.begin(), tag.end(), ciphertext + plain.size());
    return out;
}

Result<Peek> peek(ByteView file)
{
    // The size is tested first because the fixed offsets below, up to byte 13, are read without
    // further checks.
    if (file.size() < prefixBytes || !std::equal(magic.begin(), magic.end(), file.begin()))
        return SyncFileError::notSyncFile();
    const auto fileFormat = static_cast<std::uint16_t>((file[8] << 8) | file[9]);
    // Tested before the header is parsed, so a newer layout is reported as newer and not as
    // malformed.
    if (fileFormat > format)
        return SyncFileError::newerFormat(fileFormat);
    if (fileFormat == 0)
        return SyncFileError::malformedHeader();
    const std::uint32_t headerLength = readBigEndian32(file.data() + 10);
    if (headerLength < 1 || headerLength > maxHeaderBytes || file.size() - prefixBytes < headerLength)
        return SyncFileError::malformedHeader();
    // The reader's own error says which field failed; a caller only needs
    // to know the header is not one.
    auto header = SyncFileHeader::decode(asText(file.subspan(prefixBytes, headerLength)));
    // Only format 1 gets past the two tests above, so this makes the JSON's copy of the format
    // agree with the binary one.
    if (!header || header->format != format)
        return SyncFileError::malformedHeader();
    return Peek{std::move(*header), prefixBytes + headerLength};
}

Result<Contents> decode(ByteView file, const SyncKeys& keys, std::size_t limit, std::size_t registers)
{
    PELK_TRY_ASSIGN(Peek peeked, peek(file));
    // Another group's file is told by its key id, before any decryption.
    if (peeked.header.keyId != keys.keyID())
        return SyncFileError::unreadable();
    const ByteView box = file.subspan(peeked.aadLength);
    if (box.size() < boxOverhead)
        return SyncFileError::unreadable();
    // Checks the tag over the clear prefix as well as the ciphertext, so the peeked header counts
    // as authentic only from here on.
    auto plain = Crypto::open(keys.log(), box, file.first(peeked.aadLength));
    if (!plain)
        return SyncFileError::unreadable();
    // The box has opened, so a failure now lies in the contents. The inner error is kept as the
    // cause, which lets isTooLarge tell a size refusal from damage.
    auto payload = SyncPayload::inflate(*plain, limit, registers);
    if (!payload)
        return Error(SyncFileError::undecodable(peeked.header.format), std::move(payload).error());
    return Contents{std::move(peeked.header), std::move(*payload)};
}

bool isTooLarge(const Error& error)
{
    const auto* deflate = error.find<DeflateError>();
    return (deflate && deflate->code == DeflateError::Code::tooLarge) || error.find<SyncPayloadLimitError>();
}

Status verify(const SyncFileHeader& header, const Uuid& group, const Uuid& device, std::optional<std::int64_t> log,
              std::optional<std::int64_t> snapshot, const std::optional<SyncStamp>& restore)
{
    if (header.groupId != group)
        return SyncFileError::misplaced("another sync group");
    if (header.deviceId != device)
        return SyncFileError::misplaced("another device's directory");
    if (restore) {
        // An absent epoch in the header also counts as a mismatch, and the epoch must have been
        // made by the device whose folder this is.
        if (header.kind != SyncFileHeader::Kind::restore || header.epoch != restore || restore->device != device)
            return SyncFileError::misplaced("restore " + restore->token());
    } else if (header.kind == SyncFileHeader::Kind::restore) {
        // Without an expected restore, a restore file fails even when neither a log nor a snapshot
        // number was given.
        return SyncFileError::misplaced("a restore where a log or snapshot belongs");
    }
    if (log && (header.kind != SyncFileHeader::Kind::log || header.seq != log))
        return SyncFileError::misplaced("log " + std::to_string(*log));
    if (snapshot && (header.kind != SyncFileHeader::Kind::snapshot || header.snapshotId != snapshot))
        return SyncFileError::misplaced("snapshot " + std::to_string(*snapshot));
    return success();
}

Result<Bytes> digest(ByteView file)
{
    PELK_TRY_ASSIGN(const Digest full, Crypto::sha256(file));
    return Bytes(full.begin(), full.begin() + 8);
}

std::string name(std::int64_t number)
{
    // 42 has two digits and gets 14 zeros in front. Names of 1 to 9999999999999999 read back
    // through number, and their text order is their numeric order.
    std::string digits = std::to_string(number);
    if (digits.size() < numberDigits)
        digits.insert(0, numberDigits - digits.size(), '0');
    return digits + dottedExtension();
}

std::string restoreName(const SyncStamp& epoch)
{
    return std::string(restorePrefix) + epoch.hlc.hex() + dottedExtension();
}

std::optional<std::int64_t> number(std::string_view fileName)
{
    const auto digits = stem(fileName, {});
    if (!digits || digits->size() != numberDigits
        || !std::all_of(digits->begin(), digits->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Sixteen digits stay below 10^16, well inside 64 bits, so the loop cannot overflow. Sixteen
    // zeros give 0, which is refused below.
    std::int64_t value = 0;
    for (const char c : *digits)
        value = value * 10 + (c - '0');
    if (value <= 0)
        return std::nullopt;
    return value;
}

std::optional<SyncHLC> restoreClock(std::string_view fileName)
{
    const auto clock = stem(fileName, restorePrefix);
    if (!clock)
        return std::nullopt;
    return SyncHLC::parseHex(*clock);
}

} // namespace pelk::SyncFile
