/*
 * Pins down the archive container byte by byte: a header with a readable manifest, then
 * length-prefixed sealed records that carry an index and the file contents as one stream. The
 * sealer's output is taken apart by hand, a stored archive is read and then damaged in many ways,
 * and hand-built headers and payloads are run through `inspect` and `open`. Expected error texts
 * are compared in full where they are pelk's own, so the order of the reader's checks is part of
 * what the tests fix. `openOutcome` adds to its cases that the source is unchanged and a failure
 * leaves no files.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Model/PortableError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "tests/core/Archive/ArchiveTestSupport.h"

#include <sys/stat.h>

namespace vaultArchiveContainerTest {

using namespace pelk;
using namespace pelk::test;
using namespace pelk::test::archive;

namespace {

// Common start of the damage messages; the cases append the detail to it.
const std::string damaged = "that archive is damaged: ";

// The mask drops the file type bits and keeps the permissions. The structure starts out zeroed, so
// a path that cannot be examined gives 0 and fails a comparison with 0600.
unsigned modeOf(const std::filesystem::path& p)
{
    struct stat st { };
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

// Opens `bytes` as an archive file with `key`, into a fresh folder that must
// be left empty on failure; returns the error text or "" on success.
std::string openOutcome(TempDir& dir, ByteView bytes, ByteView key, const std::string& tag)
{
    // The tag names both the file and the output folder, so it must be unique within `dir`. Output
    // of an earlier case would otherwise make the check for an empty folder fail.
    const auto file = dir / (tag + ".pelk");
    const auto into = dir / (tag + "-out");
    writeBytes(file, bytes);
    auto r =
        VaultArchive::open(file, into, VaultArchive::createDirectories, VaultArchive::neverCancelled, fixedKey(key));
    // Checked before the result is looked at, so it holds for successful and failed openings
    // alike.
    EXPECT_EQ(readBytes(file), Bytes(bytes.begin(), bytes.end())) << "source changed";
    if (r.ok())
        return "";
    EXPECT_TRUE(listFiles(into).empty()) << "left files behind";
    return r.error().description();
}

} // namespace

TEST(VaultArchiveContainerTest, SealerCutsTheStreamIntoMebibyteChunks)
{
    const SecretBytes key = Crypto::randomKey().value();
    const Bytes manifest = toBytes("{\"m\":1}");
    // The digest of the manifest is part of the data each record is authenticated with. That ties
    // the records to their manifest, so an edited manifest makes them fail to open.
    const Digest prefix = Crypto::sha256(manifest).value();
    // A full chunk is not the last one: 1048576 bytes give a full record and then an empty final
    // one, and an empty stream still gives one record. 2097153 is 2 * 1048576 + 1, hence a final
    // record of one byte.
    struct Case {
        std::size_t streamSize;
        std::vector<std::size_t> plainSizes;
    } cases[] = {
        {0, {0}},
        {1048575, {1048575}},
        {1048576, {1048576, 0}},
        {2097153, {1048576, 1048576, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streamSize);
        Bytes plain(c.streamSize);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7);
        MemoryOutput out;
        auto sealer = VaultArchive::Sealer::create(key, manifest, out);
        ASSERT_OK(sealer);
        // Uneven pieces: chunking must not depend on how the stream arrives.
        for (std::size_t at = 0; at < plain.size();) {
            // The piece size does not divide the chunk size. Three pieces make 900003 bytes, so
            // the fourth one runs across the boundary at 1048576 and has to be split.
            const std::size_t n = std::min<std::size_t>(plain.size() - at, 300001);
            ASSERT_OK(sealer->append(ByteView(plain).subspan(at, n)));
            at += n;
        }
        // The last record is sealed here, since only the end of the stream tells the sealer that a
        // chunk is final.
        ASSERT_OK(sealer->finish());
        EXPECT_EQ(sealer->index(), c.plainSizes.size());

        // Reading starts at 0 because the sealer writes records and nothing else; the manifest it
        // was given does not appear in its output.
        std::size_t at = 0;
        Bytes joined;
        for (std::size_t i = 0; i < c.plainSizes.size(); ++i) {
            const std::uint32_t length = readBigEndian32(out.bytes.data() + at);
            // The length counts what follows it: 12 bytes of nonce, the ciphertext and a 16-byte
            // tag, so 28 more than the plain text. An empty chunk thus has length 28 and takes 32
            // bytes with its prefix.
            ASSERT_EQ(length, c.plainSizes[i] + 28);
            const ByteView record = ByteView(out.bytes).subspan(at + 4, length);
            // The nonce follows from the record's position alone, so a key must not be used for
            // two different streams.
            EXPECT_EQ(hexEncode(record.first(12)), hexEncode(ChunkedAEAD::nonce(i)));
            // The final flag is authenticated too, so a record sealed as an inner one cannot pass
            // for the end of the stream.
            const bool final = i + 1 == c.plainSizes.size();
            auto opened =
                ChunkedAEAD::open(record.subspan(12), key, ChunkedAEAD::nonce(i), ChunkedAEAD::aad(prefix, i, final));
            ASSERT_OK(opened);
            joined.insert(joined.end(), opened->begin(), opened->end());
            at += 4 + length;
        }
        // Nothing may follow the last record.
        EXPECT_EQ(at, out.bytes.size());
        EXPECT_EQ(joined, plain);
    }
}

TEST(VaultArchiveContainerTest, SealerKeepsItsIndexWhenAWriteFails)
{
    // Accepts one write and refuses the next, so the failure falls after part of the record has
    // already gone out.
    struct FailingOutput final : ArchiveOutput {
        int writesLeft = 1;
        Status write(ByteView) override
        {
            if (writesLeft-- > 0)
                return success();
            return PosixError(28, "write");
        }
    } out;
    auto sealer = VaultArchive::Sealer::create(Crypto::randomKey().value(), toBytes("{}"), out);
    ASSERT_OK(sealer);
    // Emits a record directly, because `append` would merely collect three bytes until a chunk is
    // full or the stream ends.
    Status s = sealer->emit(asBytes("abc"), false);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(posixCode(s.error()), 28);
    // The index counts completed records and gives the nonce of the next one, so a failed write
    // must not advance it.
    EXPECT_EQ(sealer->index(), 0u);
}

TEST(VaultArchiveContainerTest, ReadsAWholeDrawerArchiveWrittenElsewhere)
{
    TempDir dir;
    auto restored = VaultArchive::read(fixture("whole-drawer.pelk"), fixturePassword, dir / "out");
    ASSERT_OK(restored);
    // 64 hex digits of 1 are 32 bytes of 0x11.
    EXPECT_EQ(hexEncode(restored->rootKey.view()), std::string(64, '1'));
    EXPECT_EQ(restored->manifest.format, 1);
    EXPECT_EQ(restored->manifest.createdAt, 1700000000123);
    EXPECT_FALSE(restored->manifest.kind);
    ASSERT_EQ(restored->entries.size(), 3u);
    // The entry list keeps the name as the archive spells it, in lower case; the file on disk gets
    // the upper-case form.
    EXPECT_EQ(restored->entries[1].name, "attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b");

    // Attachment files land under their upper-case names, owner-only.
    EXPECT_EQ(listFiles(dir / "out"),
              (std::vector<std::string>{"attachments", "attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B",
                                        "attachments/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", "vault.sqlite"}));
    EXPECT_EQ(std::filesystem::file_size(dir / "out/vault.sqlite"), 5000u);
    std::string expected;
    // Seven times 15 bytes, so 105 in all.
    for (int i = 0; i < 7; ++i)
        expected += "attachment one\n";
    EXPECT_EQ(readFile(dir / "out/attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B"), expected);
    // An entry of size 0 has no bytes in the stream, yet its file must still be created.
    EXPECT_EQ(std::filesystem::file_size(dir / "out/attachments/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"), 0u);
    EXPECT_EQ(modeOf(dir / "out/vault.sqlite"), 0600u);
    EXPECT_EQ(modeOf(dir / "out/attachments/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"), 0600u);
}

TEST(VaultArchiveContainerTest, DamagedFilesAreRefusedAndLeaveNothingBehind)
{
    const Bytes original = readBytes(fixture("whole-drawer.pelk"));
    const auto offsets = recordOffsets(original);
    // The later cases index up to record 5. The contents would fit into a single chunk, so the
    // fixture also shows that the reader accepts inner records far shorter than the maximum.
    ASSERT_EQ(offsets.size(), 6u);
    // Derived once with the salt and rounds of the fixture and reused, so the cases do not each
    // pay for the key stretching.
    auto key =
        VaultArchive::derive(fixturePassword, Bytes{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
                             100000);
    ASSERT_OK(key);

    // Finds the last digit of the 13-digit time, searching in front of the first record. Flipping
    // its lowest bit turns '3' into '2', which leaves the JSON valid.
    const std::size_t manifestDigit = std::string(asText(original).substr(0, offsets[0])).find("1700000000123") + 12;
    // Catches a failed search: npos + 12 wraps around to 11, which is below the limit.
    ASSERT_GT(manifestDigit, 14u);
    auto cut = [&](std::size_t size) {
        return Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(size));
    };
    auto flipped = [&](std::size_t at) {
        Bytes b = original;
        b[at] ^= 0x01;
        return b;
    };
    auto appended = [&](Bytes tail) {
        Bytes b = original;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Overwrites the length of one record, high byte first, and leaves its contents alone. The
    // reader therefore meets a false claim about otherwise intact data.
    auto withLength = [&](std::size_t record, std::uint32_t length) {
        Bytes b = original;
        for (int i = 0; i < 4; ++i)
            b[offsets[record] + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
        return b;
    };
    const Bytes finalRecord(original.begin() + static_cast<std::ptrdiff_t>(offsets[5]), original.end());
    // swap_ranges exchanges stretches of equal length, so this relies on records 1 and 2 being the
    // same size. Both stay whole, and they fail because their nonce and authenticated position no
    // longer match their place.
    Bytes swapped = original;
    std::swap_ranges(swapped.begin() + static_cast<std::ptrdiff_t>(offsets[1]),
                     swapped.begin() + static_cast<std::ptrdiff_t>(offsets[2]),
                     swapped.begin() + static_cast<std::ptrdiff_t>(offsets[2]));

    // The place of a failed verification decides the message. If record 0 does not open, the key
    // is taken to be wrong, and since the manifest is authenticated there too, an edited manifest
    // reads as a wrong password. Once record 0 has opened, the key is proven and a later failure
    // means damage.
    struct Case {
        const char* name;
        Bytes bytes;
        // Truncation has two texts: a cut at a record boundary ends "in the middle" because no
        // final record was seen, and a cut within a length or a record ends "mid-chunk". Lengths
        // are judged before their data is read, so 1049601 is impossible, while 1049600 is
        // accepted and then runs out of file. After the final record, three bytes are too few for
        // a length, four zeros are an impossible length, and a whole record is excess data.
        std::string error;
    } cases[] = {
        {"flipped bit in a later record", flipped(offsets[3] + 40), damaged + "a chunk did not verify"},
        {"flipped bit in a tag", flipped(offsets[4] - 1), damaged + "a chunk did not verify"},
        {"flipped bit in the first record", flipped(offsets[0] + 30), "that password does not open this archive"},
        // A digit of "createdAt": still a valid manifest, but no longer the
        // one the records were sealed against.
        {"edited manifest", flipped(manifestDigit), "that password does not open this archive"},
        {"records swapped", swapped, damaged + "a chunk did not verify"},
        {"cut between records", cut(offsets[3]), damaged + "it ends in the middle"},
        {"final record missing", cut(offsets[5]), damaged + "it ends in the middle"},
        {"cut inside a record", cut(offsets[2] + 100), damaged + "it ends mid-chunk"},
        {"cut inside a length", cut(offsets[2] + 2), damaged + "it ends mid-chunk"},
        {"record after the final one", appended(finalRecord), damaged + "there is data past the end of it"},
        {"stray bytes after the end", appended({1, 2, 3}), damaged + "it ends mid-chunk"},
        {"zero length after the end", appended({0, 0, 0, 0}), damaged + "a chunk claims an impossible size"},
        {"impossible record size", withLength(1, 1049601), damaged + "a chunk claims an impossible size"},
        {"record length 0", withLength(1, 0), damaged + "a chunk claims an impossible size"},
        {"largest record size", withLength(1, 1049600), damaged + "it ends mid-chunk"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own tag, as `openOutcome` requires.
        EXPECT_EQ(openOutcome(dir, c.bytes, *key, "case" + std::to_string(n++)), c.error);
    }

    // Through the password reader too: a wrong password, and the source file
    // and destination afterwards.
    const auto copy = dir / "copy.pelk";
    writeBytes(copy, original);
    auto wrong = VaultArchive::read(copy, "Correct horse battery", dir / "wrong");
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.error().is<VaultArchiveError>(VaultArchiveError::Code::wrongPassword));
    // The destination is already created when the first record fails to open. It remains as an
    // empty folder, unlike with a snapshot refused for its key generation, which creates none.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "wrong"));
    EXPECT_TRUE(listFiles(dir / "wrong").empty());
    EXPECT_EQ(readBytes(copy), original);
}

TEST(VaultArchiveContainerTest, HeaderAndManifestAreCheckedWithoutAKey)
{
    const Bytes good = toBytes(wholeDrawerManifest().encoded());
    VaultArchive::Manifest snapshot = snapshotManifest();
    const Bytes snapshotBytes = toBytes(snapshot.encoded());
    const std::string portableSalt = base64Encode(saltOf(3));
    // `extra` goes in front of the closing brace and has to bring its own comma, which allows one
    // more key or a repeated one to be added.
    auto portable = [&](const std::string& extra) {
        return toBytes("{\"format\":3,\"kind\":\"portable\",\"createdAt\":5,\"salt\":\"" + portableSalt
                       + "\",\"rounds\":600000" + extra + "}");
    };
    // Declares a manifest length without supplying any manifest bytes.
    Bytes atLimit = header(1, {}, 1048575);
    const Bytes full = header(1, good);
    auto prefixOf = [&](std::size_t n) { return Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes overLimit = header(1, {}, 1048576);

    // The cases follow the reader's order. Format 4 is refused from the header although the
    // manifest behind it is a valid format 1, and a header that disagrees with its manifest is
    // reported after the manifest has been parsed. Portable manifests are read strictly: an
    // unknown key, a repeated key or another kind makes them unreadable.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error; // "" when it passes
    } cases[] = {
        {"empty file", {}, "that file is not a pelk archive"},
        {"13 bytes", prefixOf(13), "that file is not a pelk archive"},
        {"text file", toBytes("just some text that is long enough"), "that file is not a pelk archive"},
        {"lower-case magic",
         [&] {
             Bytes b = header(1, good);
             // One changed byte in front of an otherwise valid archive.
             b[0] = 'z';
             return b;
         }(),
         "that file is not a pelk archive"},
        {"format 4", header(4, good),
         "that archive was written by a newer version of pelk (format 4; this build understands 3). Update pelk to "
         "restore from it."},
        {"manifest length 0", header(1, {}, 0), damaged + "its manifest is not there"},
        {"manifest length 1 MiB", overLimit, damaged + "its manifest is not there"},
        {"largest manifest length, cut short", atLimit, damaged + "its manifest is not there"},
        {"manifest cut short", prefixOf(full.size() - 1), damaged + "its manifest is not there"},
        {"manifest not JSON", header(1, toBytes("not json")), damaged + "its manifest cannot be read"},
        {"header 1, manifest 2", header(1, snapshotBytes),
         damaged + "its header and manifest disagree about the format"},
        {"too many rounds", header(1, toBytes([] {
                                       auto m = wholeDrawerManifest();
                                       // One above the accepted maximum of 6000000. It is refused
                                       // from the manifest, before such a derivation could be
                                       // started.
                                       m.rounds = 6000001;
                                       return m.encoded();
                                   }())),
         "this backup requests 6000001 password derivation rounds; this build supports up to 6000000. Update pelk "
         "to read backups using a newer policy."},
        {"whole drawer", header(1, good), ""},
        {"snapshot", header(2, snapshotBytes), ""},
        {"portable", header(3, portable("")), ""},
        {"portable with extra key", header(3, portable(",\"x\":1")), damaged + "its manifest cannot be read"},
        {"portable with duplicate key", header(3, portable(",\"rounds\":600000")),
         damaged + "its manifest cannot be read"},
        {"portable of another kind",
         header(3, toBytes("{\"format\":3,\"kind\":\"snapshot\",\"createdAt\":5,\"salt\":\"" + portableSalt
                           + "\",\"rounds\":600000}")),
         damaged + "its manifest cannot be read"},
        {"portable with few rounds",
         header(3, toBytes("{\"format\":3,\"kind\":\"portable\",\"createdAt\":5,\"salt\":\"" + portableSalt
                           + "\",\"rounds\":1000}")),
         damaged + "it asks for too little key stretching"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / ("h" + std::to_string(n++));
        writeBytes(file, c.bytes);
        auto m = VaultArchive::inspect(file);
        if (c.error.empty()) {
            EXPECT_OK(m);
        } else {
            ASSERT_FALSE(m.ok());
            // Compares the full text, so the two limits on rounds stay distinguishable: too many
            // asks for an update, too few counts as damage.
            EXPECT_EQ(m.error().description(), c.error);
        }
    }

    // A portable manifest becomes the common record with nothing else set.
    writeBytes(dir / "p", header(3, portable("")));
    auto m = VaultArchive::inspect(dir / "p");
    ASSERT_OK(m);
    EXPECT_TRUE(m->isPortable());
    EXPECT_EQ(m->createdAt, 5);
    EXPECT_EQ(m->rounds, 600000u);
    EXPECT_FALSE(m->schemaVersion);

    // Inspect reads only the header: the records may be anything.
    Bytes garbage = header(1, good);
    // Claims a record of 0xFFFFFFFF bytes and supplies one. Opening would refuse that length, so
    // success here shows that it was not looked at.
    garbage.insert(garbage.end(), {0xFF, 0xFF, 0xFF, 0xFF, 1});
    writeBytes(dir / "g", garbage);
    EXPECT_OK(VaultArchive::inspect(dir / "g"));
}

TEST(VaultArchiveContainerTest, PayloadAndEntriesAreChecked)
{
    const SecretBytes key = Crypto::randomKey().value();
    const Bytes rootKey(32, 0x22);
    const VaultArchive::Manifest drawer = wholeDrawerManifest();
    const VaultArchive::Manifest snapshot = snapshotManifest();
    // 14 bytes long, the size that the entries for vault.sqlite state.
    const std::string db = "database bytes";
    const std::string emptyDigest = hexEncode(Crypto::sha256({}).value());
    const std::string dbDigest = hexEncode(Crypto::sha256(asBytes(db)).value());
    // The same digest value in other spelling. The reader compares the text and expects lower
    // case.
    std::string upperDigest = dbDigest;
    for (char& ch : upperDigest)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Names are put in without escaping, so they must not contain quotes or backslashes.
    auto entry = [](const std::string& name, std::int64_t size, const std::string& digest) {
        return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(size) + ",\"digest\":\"" + digest + "\"}";
    };
    auto payload = [&](const std::vector<std::string>& entries, const Bytes& root) {
        std::string list;
        for (const auto& e : entries)
            list += (list.empty() ? "" : ",") + e;
        return "{\"rootKey\":\"" + base64Encode(root) + "\",\"entries\":[" + list + "]}";
    };
    // Builds the decrypted stream: the index length, the index and then the file contents in
    // `tail`, joined without separators. The entry sizes alone say where a file ends, which is why
    // wrong sizes show up as missing or excess data.
    auto plain = [&](const std::vector<std::string>& entries, const std::string& tail, const Bytes& root) {
        return stream(payload(entries, root), tail);
    };
    // States a size of 64 MiB with nothing behind it. The complaint is about the size and not
    // about missing data, so the number is checked before the index is read.
    Bytes hugeIndex;
    appendBigEndian32(hugeIndex, 67108864);
    Bytes zeroIndex;
    appendBigEndian32(zeroIndex, 0);
    Bytes cutIndex;
    appendBigEndian32(cutIndex, 100);
    // Four length bytes and 46 spaces, where the length promises 100.
    cutIndex.resize(50, ' ');
    // Two spellings of one UUID. They lead to the same file on disk, so an archive listing both
    // names a file twice.
    const std::string lowerId = "attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b";
    const std::string upperId = "attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B";

    // The size cases differ in where the stream ends. With 17 bytes stated and 14 present,
    // vault.sqlite is short by 3; if the stream ends before a later file has begun, files are
    // missing; one byte too many is data not accounted for. A snapshot needs both of its files and
    // admits no attachments, whereas a whole drawer may be empty but must not hold refs.json.
    struct Case {
        const char* name;
        const VaultArchive::Manifest* manifest;
        Bytes plain;
        std::string error; // "" when it opens
        // Plain bytes per record. With 7, the first record holds the index length and three bytes
        // of the index, so index and files are read across many boundaries. The deeply nested
        // index uses full chunks, as its 400000 brackets would otherwise need more than 57000
        // records.
        std::size_t chunk = 7;
    } cases[] = {
        {"no entries", &drawer, plain({}, "", rootKey), ""},
        {"empty file last", &drawer,
         plain({entry("vault.sqlite", 14, dbDigest), entry(upperId, 0, emptyDigest)}, db, rootKey), ""},
        {"whole records", &drawer, plain({entry("vault.sqlite", 14, dbDigest)}, db, rootKey), "", 1048576},
        {"index too large", &drawer, hugeIndex, damaged + "its index is not a sensible size"},
        {"index of 0", &drawer, zeroIndex, damaged + "its index is not a sensible size"},
        {"index cut short", &drawer, cutIndex, damaged + "it is missing files it says it has"},
        {"index not JSON", &drawer, stream("{\"rootKey\":", ""), "invalid JSON"},
        {"index nested deeply", &drawer,
         stream("{\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}", ""),
         "invalid JSON: too deeply nested", 1048576},
        {"entry size not a number", &drawer,
         stream(payload({"{\"name\":\"vault.sqlite\",\"size\":\"1\",\"digest\":\"\"}"}, rootKey), ""), "invalid JSON"},
        {"refs.json in a whole drawer", &drawer, plain({entry("refs.json", 0, emptyDigest)}, "", rootKey),
         "that archive contains something a vault does not: refs.json"},
        {"plain file name", &drawer, plain({entry("notes.txt", 0, emptyDigest)}, "", rootKey),
         "that archive contains something a vault does not: notes.txt"},
        {"path escape", &drawer, plain({entry("attachments/../vault.sqlite", 0, emptyDigest)}, "", rootKey),
         "that archive contains something a vault does not: attachments/../vault.sqlite"},
        {"attachment in a snapshot", &snapshot, plain({entry(upperId, 0, emptyDigest)}, "", rootKey),
         "that archive contains something a vault does not: " + upperId},
        {"negative size", &drawer, plain({entry("vault.sqlite", -1, emptyDigest)}, "", rootKey),
         damaged + "a file has a negative size"},
        {"same attachment in two cases", &drawer,
         plain({entry(lowerId, 0, emptyDigest), entry(upperId, 0, emptyDigest)}, "", rootKey),
         damaged + "it names the same file twice"},
        {"snapshot with database only", &snapshot, plain({entry("vault.sqlite", 14, dbDigest)}, db, rootKey),
         damaged + "a snapshot has to hold a database and its list of files"},
        {"upper-case digest", &drawer, plain({entry("vault.sqlite", 14, upperDigest)}, db, rootKey),
         damaged + "vault.sqlite does not match its checksum"},
        {"other bytes", &drawer, plain({entry("vault.sqlite", 14, dbDigest)}, "Database bytes", rootKey),
         damaged + "vault.sqlite does not match its checksum"},
        {"file short", &drawer, plain({entry("vault.sqlite", 17, dbDigest)}, db, rootKey),
         damaged + "vault.sqlite is short by 3 bytes"},
        {"file missing", &drawer,
         plain({entry("vault.sqlite", 14, dbDigest), entry(upperId, 5, emptyDigest)}, db, rootKey),
         damaged + "it is missing files it says it has"},
        {"bytes left over", &drawer, plain({entry("vault.sqlite", 14, dbDigest)}, db + "!", rootKey),
         damaged + "there is data it does not account for"},
        {"root key of 31 bytes", &drawer, plain({entry("vault.sqlite", 14, dbDigest)}, db, Bytes(31, 1)),
         damaged + "the key in it is not 32 bytes"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The numbers follow the order of the cases, and the checks after the loop look into p0,
        // p1 and p2. New cases therefore belong after the first three.
        const std::string tag = "p" + std::to_string(n++);
        const std::string outcome = openOutcome(dir, archiveBytes(*c.manifest, key, c.plain, c.chunk), key, tag);
        // The JSON reader's own errors pass through; their texts are the
        // library's, so only the start is compared.
        if (c.error.rfind("invalid JSON", 0) == 0)
            EXPECT_EQ(outcome.rfind(c.error, 0), 0u) << outcome;
        else
            EXPECT_EQ(outcome, c.error);
    }
    // What opened is where it belongs.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p0-out"));
    // An archive without entries still creates its destination folder.
    EXPECT_TRUE(listFiles(dir / "p0-out").empty());
    // Lists the empty attachment as well, although it comes after the last byte of the stream.
    EXPECT_EQ(listFiles(dir / "p1-out"), (std::vector<std::string>{"attachments", upperId, "vault.sqlite"}));
    EXPECT_EQ(readFile(dir / "p2-out/vault.sqlite"), db);
}

TEST(VaultArchiveContainerTest, ShortRecordFailsInTheCipherLayer)
{
    const SecretBytes key = Crypto::randomKey().value();
    const VaultArchive::Manifest m = wholeDrawerManifest();
    Bytes bytes = header(1, toBytes(m.encoded()));
    // One less than the 28 bytes that nonce and tag need. The container refuses a length of 0
    // itself but lets this one through, so the error comes from the cipher and has another type.
    appendBigEndian32(bytes, 27);
    // Supplies the 27 bytes as zeros, so the stated length is true and the reader does not stop at
    // a truncated record.
    bytes.resize(bytes.size() + 27);
    TempDir dir;
    writeBytes(dir / "a", bytes);
    auto r = VaultArchive::open(dir / "a", dir / "o", VaultArchive::createDirectories, VaultArchive::neverCancelled,
                                fixedKey(key));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is<CryptoError>(CryptoError::Code::incorrectParameterSize));
}

TEST(VaultArchiveContainerTest, EntryNameRules)
{
    // The UUID may be in either case but needs its hyphens. The folder part is matched exactly:
    // lower case, one slash after it, and nothing before or behind.
    struct Case {
        const char* name;
        bool attachment;
    } cases[] = {
        {"attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B", true},
        {"attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b", true},
        {"attachments/0F5E6A2C1B3D4E5F8A9B0C1D2E3F4A5B", false},
        {"attachments//0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B", false},
        {"attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B/", false},
        {"Attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B", false},
        {"/attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B", false},
        {"vault.sqlite", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VaultArchive::isAttachmentName(c.name), c.attachment);
    }
    // The UUID part is raised to upper case while the folder part stays as it is. Names that are
    // not attachments come back unchanged.
    EXPECT_EQ(VaultArchive::canonicalName("attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b"),
              "attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(VaultArchive::canonicalName("vault.sqlite"), "vault.sqlite");
    EXPECT_EQ(VaultArchive::readBigEndian16(Bytes{0x01, 0x02}), 0x0102);
    // The high byte comes first: 0x00100001 is 1048577, where the opposite order would give
    // 0x01001000.
    EXPECT_EQ(VaultArchive::readBigEndian32(Bytes{0x00, 0x10, 0x00, 0x01}), 0x00100001u);

    const auto snapshot = snapshotManifest();
    EXPECT_OK(VaultArchive::validate({"refs.json", "vault.sqlite"}, snapshot));
    // Both required files are present, so the repeated name is what gets refused.
    EXPECT_FALSE(VaultArchive::validate({"vault.sqlite", "refs.json", "refs.json"}, snapshot).ok());
    EXPECT_FALSE(VaultArchive::validate({}, snapshot).ok());
    // The same empty list that a snapshot refuses is accepted here, because the rules depend on
    // the manifest's kind.
    EXPECT_OK(VaultArchive::validate({}, wholeDrawerManifest()));
}

} // namespace vaultArchiveContainerTest
