/*
 * Feeds good and damaged portable archives to the archive reader and the importer and checks what
 * is refused, with which error and after which steps. The helpers build files that are sealed
 * correctly but wrong inside, so that a chosen check beyond decryption is the one to fail. Each
 * damaged file goes through the reader alone and then through an import into a real drawer, which
 * must stay as it was. The remaining tests use callbacks and seams to cancel midway, to fake the
 * free space and to script the ids that are drawn.
 */
#include "core/Archive/VaultArchiveError.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/TransferSpace.h"
#include "tests/core/Portable/PortableDrawer.h"
#include "tests/core/Portable/PortableTestSupport.h"

#include <gtest/gtest.h>

namespace portableImportTest {

using namespace pelk;
using namespace pelk::test::portable;
namespace fs = std::filesystem;

namespace {

using VaultArchive::Entry;

std::string describe(const Error& e) { return e.description(); }

// A sealed file whose records follow the final one: one more record sealed
// with the next index.
Bytes withRecordAfterFinal(ByteView plain)
{
    const VaultArchive::Manifest m = manifest();
    // The same manifest bytes go into the header and into the sealer, so both must be made from
    // this one encoding.
    const Bytes manifestBytes = toBytes(m.encoded());
    Bytes file = test::archive::header(VaultArchive::format, manifestBytes);
    test::archive::MemoryOutput out;
    auto sealer = VaultArchive::Sealer::create(testKey().key, manifestBytes, out);
    std::size_t at = 0;
    // Strictly greater, so that plain text of exactly two chunks gives one ordinary record and one
    // full final record, not an empty final one.
    while (plain.size() - at > VaultArchive::chunkBytes) {
        EXPECT_OK(sealer.value().emit(plain.subspan(at, VaultArchive::chunkBytes), false));
        at += VaultArchive::chunkBytes;
    }
    EXPECT_OK(sealer.value().emit(plain.subspan(at), true));
    EXPECT_OK(sealer.value().emit(asBytes("x"), false));
    file.insert(file.end(), out.bytes.begin(), out.bytes.end());
    return file;
}

// The sample with its document text replaced (and its entry fixed to match).
Bytes withDocument(Sample sample, const std::function<void(std::string&)>& edit)
{
    std::string text(asText(sample.json));
    edit(text);
    sample.json = toBytes(text);
    // Size and digest are recomputed from the edited text. With the old ones the checksum would
    // fail first and the document parser would not be reached.
    sample.entries[0] = {"data.json", static_cast<std::int64_t>(text.size()), PortableDocument::digest(sample.json)};
    return sealedFile(sample.plainWith(sample.payload()));
}

// Replaces the entry index with hand-written JSON. The result is sealed normally, so the parser is
// what meets the fault.
Bytes withPayload(const Sample& sample, const std::string& payload) { return sealedFile(sample.plainWith(payload)); }

void flipByte(Bytes& file, std::size_t at) { file[at] ^= 0x01; }

} // namespace

// Each row is a damaged file with the exact error and the exact callbacks expected before it.
// Checking the callbacks shows how far reading got, and so that content is refused as early as
// expected.
TEST(PortableImportTest, DamagedArchivesAreRefusedAndLeaveTheDrawerAlone)
{
    // The sizes are 100 and 2097162 bytes. Together with index and document they fill three
    // records, so the second attachment is still open when the third record is reached.
    Sample sample({100, 2 * 1048576 + 10});
    test::TempDir work;
    ASSERT_OK(sample.write(work / "good.pelk"));
    const Bytes good = test::readBytes(work / "good.pelk");
    const auto offsets = test::archive::recordOffsets(good);
    ASSERT_EQ(offsets.size(), 3u);
    const auto& list = sample.document.cards[0].attachments;
    const std::string begin0 = "begin " + list[0].id.upper() + " 100";
    const std::string begin1 = "begin " + list[1].id.upper() + " 2097162";

    // Cutting at offsets[n] keeps the records before n whole and drops the rest.
    const auto cut = [&](std::size_t length) {
        return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    };
    const auto flipped = [&](std::size_t record) {
        Bytes f = good;
        // The offset lands inside the chosen record and past its beginning, so the record keeps
        // its place in the file while its content changes.
        flipByte(f, offsets[record] + 4 + 20);
        return f;
    };
    // contents[0] belongs to entries[1], since entries[0] is the document. Here the content
    // changes and its entry keeps the old digest, so decryption succeeds and the checksum fails.
    Sample wrongAttachment = sample;
    wrongAttachment.contents[0][3] ^= 1;
    Sample wrongDocumentDigest = sample;
    // 64 letters have the shape of a digest, so the index is accepted and the mismatch appears
    // when the document is read. The value xyz in a row below fails earlier, in the index itself.
    wrongDocumentDigest.entries[0].digest = std::string(64, 'a');
    // The entry and its content agree with each other, 99 bytes with a matching digest, while the
    // document still says 100. That leaves the comparison between document and index as the check
    // that can object.
    Sample disagreeing = sample;
    disagreeing.entries[1].size = 99;
    disagreeing.contents[0].resize(99);
    disagreeing.entries[1].digest = PortableDocument::digest(disagreeing.contents[0]);
    std::string aliases = "[";
    // The loop runs from 0 through 20000, which gives 20001 aliases.
    for (int i = 0; i <= 20000; ++i)
        aliases += i ? ",\"a\"" : "\"a\"";
    aliases += "]";
    // Rows with a hand-written index reuse this well-formed digest, so that the entry fails on the
    // point the row is about and not on its checksum text.
    const std::string entryDigest = sample.entries[0].digest;

    // These two payloads consist of the four length bytes alone. The length must be refused on its
    // own, because no index follows it.
    Bytes zeroLength;
    appendBigEndian32(zeroLength, 0);
    Bytes hugeLength;
    appendBigEndian32(hugeLength, 8388609);

    using C = PortableError::Code;
    // check runs twice for a row, on the reader's error and on the importer's, so both must report
    // the same one. log applies to the reader. password has a default that one row overrides.
    struct Row {
        const char* name;
        Bytes file;
        std::function<void(const Error&)> check;
        std::vector<std::string> log;
        std::string password = "pw";
    };
    // ASSERT_NE leaves just the lambda when the error has another type, which keeps the null
    // pointer from being used while the row loop goes on.
    const auto portable = [](C code, std::string detail) {
        return [code, detail](const Error& e) {
            const PortableError* p = e.as<PortableError>();
            ASSERT_NE(p, nullptr) << describe(e);
            EXPECT_EQ(p->code, code);
            EXPECT_EQ(p->detail, detail);
        };
    };
    const auto damaged = [](std::string reason) {
        return [reason](const Error& e) {
            const VaultArchiveError* v = e.as<VaultArchiveError>();
            ASSERT_NE(v, nullptr) << describe(e);
            EXPECT_EQ(v->code, VaultArchiveError::Code::damaged) << describe(e);
            EXPECT_EQ(v->reason, reason);
        };
    };
    const auto archiveError = [](VaultArchiveError::Code code) {
        return [code](const Error& e) { EXPECT_TRUE(e.is<VaultArchiveError>(code)) << describe(e); };
    };
    // The first attachment ends within the early records and the second has begun, so damage at
    // the third record leaves a begin without its finish.
    const std::vector<std::string> upToSecond = {"document 2", begin0, "finish", begin1};
    // A flipped first record is reported as a wrong password, because a wrong key shows itself in
    // the same way, when the first record does not open. Once a record has opened, the same kind
    // of damage counts as a damaged file. Rows that fail in the index or the document expect an
    // empty log, since the document callback must not run before both are accepted.
    std::vector<Row> rows = {
        {"wrong password", good, archiveError(VaultArchiveError::Code::wrongPassword), {}, "nope"},
        {"format 1",
         test::archive::archiveBytes(test::archive::wholeDrawerManifest(), testKey().key, sample.plain()),
         portable(C::invalid, "not a portable archive"),
         {}},
        {"format 2",
         test::archive::archiveBytes(test::archive::snapshotManifest(), testKey().key, sample.plain()),
         portable(C::invalid, "not a portable archive"),
         {}},
        {"first record flipped", flipped(0), archiveError(VaultArchiveError::Code::wrongPassword), {}},
        {"later record flipped", flipped(2), damaged("a chunk did not verify"), upToSecond},
        {"cut at a record", cut(offsets[2]), damaged("it ends in the middle"), upToSecond},
        {"cut inside a record", cut(offsets[2] + 100), damaged("it ends mid-chunk"), upToSecond},
        {"cut after the manifest", cut(offsets[0]), damaged("it ends in the middle"), {}},
        {"record after the final one",
         withRecordAfterFinal(sample.plain()),
         damaged("there is data past the end of it"),
         {"document 2", begin0, "finish", begin1, "finish"}},
        {"plaintext after the last entry",
         [&] {
             // The extra byte is sealed with the rest, so it decrypts correctly. It is noticed
             // after both attachments have finished, because no entry accounts for it.
             Bytes p = sample.plain();
             p.push_back('x');
             return sealedFile(p);
         }(),
         damaged("there is data it does not account for"),
         {"document 2", begin0, "finish", begin1, "finish"}},
        {"payload length 0", sealedFile(zeroLength), portable(C::limit, "entry index"), {}},
        {"payload length 8,388,609", sealedFile(hugeLength), portable(C::limit, "entry index"), {}},
        {"malformed index", withPayload(sample, "{\"entries\":["), portable(C::invalid, "incomplete JSON"), {}},
        {"index with another key",
         withPayload(sample, R"({"entries":[],"more":1})"),
         portable(C::invalid, "entry index structure"),
         {}},
        {"entry with a fourth key",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":1,"digest":")" + entryDigest + R"(","x":1}]})"),
         portable(C::invalid, "entry index structure"),
         {}},
        {"document not first",
         withPayload(sample, R"({"entries":[{"name":"attachments/)" + list[0].id.upper() + R"(","size":1,"digest":")"
                                 + entryDigest + R"("}]})"),
         portable(C::invalid, "data.json must be the first entry"),
         {}},
        {"attachment path",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":1,"digest":")" + entryDigest
                                 + R"("},{"name":"attachments/x","size":1,"digest":")" + entryDigest + R"("}]})"),
         portable(C::invalid, "attachment entry path"),
         {}},
        {"entry checksum",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":1,"digest":"xyz"}]})"),
         portable(C::invalid, "entry size or checksum"),
         {}},
        {"document over 64 MiB",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":67108865,"digest":")" + entryDigest + R"("}]})"),
         portable(C::limit, "JSON larger than 64 MiB"),
         {}},
        {"attachment over 4 GiB",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":1,"digest":")" + entryDigest
                                 + R"("},{"name":"attachments/)" + list[0].id.upper()
                                 + R"(","size":4294967297,"digest":")" + entryDigest + R"("}]})"),
         portable(C::limit, "attachment larger than 4 GiB"),
         {}},
        {"same attachment twice",
         withPayload(sample, R"({"entries":[{"name":"data.json","size":1,"digest":")" + entryDigest
                                 + R"("},{"name":"attachments/)" + list[0].id.upper() + R"(","size":1,"digest":")"
                                 + entryDigest + R"("},{"name":"attachments/)" + list[0].id.lower()
                                 + R"(","size":1,"digest":")" + entryDigest + R"("}]})"),
         portable(C::invalid, "duplicate entry after UUID normalization"),
         {}},
        {"document digest",
         sealedFile(wrongDocumentDigest.plain()),
         damaged("data.json does not match its checksum"),
         {}},
        {"attachment digest",
         sealedFile(wrongAttachment.plain()),
         damaged(sample.entries[1].name + " does not match its checksum"),
         {"document 2", begin0}},
        {"newer document",
         withDocument(
             sample,
             [](std::string& t) { t.replace(t.find("\"dataFormatVersion\":1"), 21, "\"dataFormatVersion\":2"); }),
         portable(C::newer, "unsupported data format"),
         {}},
        {"invalid document",
         withDocument(sample, [](std::string& t) { t.replace(t.find("pelk.portable"), 13, "pelk.portablX"); }),
         portable(C::invalid, "unknown document identifier"),
         {}},
        {"document over a limit",
         withDocument(sample,
                      [&](std::string& t) { t.replace(t.find("\"aliases\":[]"), 12, "\"aliases\":" + aliases); }),
         portable(C::limit, "too many aliases"),
         {}},
        {"document disagrees with its entries",
         sealedFile(disagreeing.plain()),
         portable(C::invalid, "attachment entry order or metadata differs"),
         {}},
    };

    Drawer drawer;
    const std::set<std::string> before = drawer.besideDrawer();
    // The list is recursive, so it would show a stray blob as well. It is sorted because directory
    // iteration has no fixed order.
    const auto drawerFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(drawer.folder))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto filesBefore = drawerFiles();
    // The names alone would miss a change inside the database, so its bytes are kept for the
    // comparison at the end.
    const Bytes databaseBefore = test::readBytes(drawer.folder / "vault.sqlite");

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        MemoryInput input(row.file);
        // Rows with the usual password get the ready key. The wrong password is derived with the
        // manifest's own salt and rounds, as an entered one would be.
        const VaultArchive::PortableKeyChooser key =
            row.password == std::string(password)
                ? fixedKey()
                : VaultArchive::PortableKeyChooser([&row](const VaultArchive::Manifest& m) {
                      return VaultArchive::derive(row.password, m.salt, m.rounds);
                  });
        auto read = VaultArchive::readPortable(input, key, {}, recorder.callbacks());
        ASSERT_FALSE(read.ok());
        row.check(read.error());
        EXPECT_EQ(recorder.log, row.log);

        // The same file is overwritten for each row. It lies in a separate temporary directory and
        // therefore does not disturb the listing of the drawer's surroundings.
        test::archive::writeBytes(work / "row.pelk", row.file);
        auto staged = drawer.import(work / "row.pelk", row.password);
        ASSERT_FALSE(staged.ok());
        row.check(staged.error());
        // Compared inside the loop, so that staging left behind by one row is reported under that
        // row's name.
        EXPECT_EQ(drawer.besideDrawer(), before);
    }
    EXPECT_EQ(drawerFiles(), filesBefore);
    EXPECT_EQ(test::readBytes(drawer.folder / "vault.sqlite"), databaseBefore);
}

TEST(PortableImportTest, CancellationInsideAnAttachmentLeavesNoStaging)
{
    Drawer drawer;
    Sample sample({3000000});
    ASSERT_OK(sample.write(drawer.dir / "a.pelk"));
    // The archive is moved into the temporary root before the listing is taken, so the names
    // compared are the drawer's own surroundings.
    fs::rename(drawer.dir / "a.pelk", drawer.temporaryRoot / "a.pelk");
    const auto before = drawer.besideDrawer();
    int appended = 0;
    bool cancel = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    auto staged = drawer.import(
        drawer.temporaryRoot / "a.pelk", password, {}, [&] { return cancel; },
        [&](std::int64_t done, std::int64_t total) {
            // The opening report is 0 of 3000000 and does not count. The first report with bytes
            // done raises the flag that the importer reads through the other callback, so the
            // import stops after some content has been handled and staging has to be cleaned up.
            progress.emplace_back(done, total);
            if (done > 0 && ++appended == 1)
                cancel = true;
        });
    ASSERT_FALSE(staged.ok());
    EXPECT_TRUE(staged.error().is<BackupError>(BackupError::Code::cancelled)) << describe(staged.error());
    // At least the opening report and the one that raised the flag must have arrived; otherwise
    // the cancellation did not happen inside the attachment.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), std::make_pair(std::int64_t{0}, std::int64_t{3000000}));
    EXPECT_EQ(drawer.besideDrawer(), before);
}

TEST(PortableImportTest, SpaceShortageIsFoundBeforeAnythingIsWritten)
{
    Drawer drawer;
    Sample sample({1000});
    ASSERT_OK(sample.write(drawer.temporaryRoot / "a.pelk"));
    const auto before = drawer.besideDrawer();
    PortableImporter::Seams seams;
    std::int64_t asked = 0;
    // Replaces the volume query with a fixed answer of 268435456 bytes, so the result does not
    // depend on the machine running the test.
    seams.capacity = [&](const fs::path& path) -> std::optional<TransferSpace::VolumeCapacity> {
        // The staging folder does not exist yet: the check asks its parent.
        EXPECT_FALSE(fs::exists(path / "attachments"));
        ++asked;
        return TransferSpace::VolumeCapacity{std::nullopt, 268435456};
    };
    auto staged = drawer.import(drawer.temporaryRoot / "a.pelk", password, seams);
    ASSERT_FALSE(staged.ok());
    const TransferSpaceError* e = staged.error().as<TransferSpaceError>();
    ASSERT_NE(e, nullptr) << describe(staged.error());
    // The requirement comes to 268436488 bytes, which is 1032 more than the capacity offered: the
    // 1000 bytes of content and the added 32.
    EXPECT_EQ(e->required, 1000 + 268435456 + 32);
    // One question is enough; the import must give up on that answer without asking again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(drawer.besideDrawer(), before);
}

TEST(PortableImportTest, NewAttachmentIdsAvoidTheDocumentAndTheAvoidedSet)
{
    Drawer drawer;
    Sample sample({0, 0});
    // Both attachments are missing: the staged restore names their new ids.
    for (auto& a : sample.document.cards[0].attachments) {
        // A missing attachment carries no digest, so the two values are changed together to keep
        // the document valid.
        a.contentState = "missing";
        a.sha256.reset();
    }
    // The document was edited in place, so the sample is refreshed before it is written.
    sample.refresh();
    ASSERT_OK(sample.write(drawer.temporaryRoot / "a.pelk"));
    const Uuid avoided = Uuid::random();
    const Uuid fresh1 = Uuid::random();
    const Uuid fresh2 = Uuid::random();
    const auto& list = sample.document.cards[0].attachments;
    // The draws play out in order. The document's second attachment id and the avoided id are
    // rejected, and fresh1 goes to the first attachment. Then the card's id is rejected, fresh1 is
    // rejected because it is already taken, and fresh2 goes to the second.
    std::vector<Uuid> draws = {list[1].id, avoided, fresh1, sample.document.cards[0].id, fresh1, fresh2};
    std::size_t next = 0;
    PortableImporter::Seams seams;
    // at throws once the list is used up, so a seventh draw would fail the test instead of reading
    // past the end.
    seams.newID = [&] { return draws.at(next++); };
    auto staged =
        PortableImporter::prepare(*drawer.vault, drawer.temporaryRoot / "a.pelk", password, {avoided}, {}, {}, seams);
    ASSERT_OK(staged);
    ASSERT_EQ((*staged)->unavailable().size(), 2u);
    EXPECT_EQ((*staged)->unavailable()[0].id, fresh1);
    EXPECT_EQ((*staged)->unavailable()[1].id, fresh2);
    EXPECT_EQ((*staged)->unavailable()[0].fileName, list[0].fileName);
    EXPECT_EQ((*staged)->unavailable()[0].reason, UnavailableAttachment::Reason::missingWhenBackedUp);
    // Missing attachments still count as attachments but bring no bytes, hence 2 here and 0 for
    // portableBytes.
    EXPECT_EQ((*staged)->attachmentCount(), 2);
    EXPECT_EQ((*staged)->cardCount(), 1);
    EXPECT_EQ((*staged)->portableBytes(), 0);
    EXPECT_EQ((*staged)->created(), Date::fromMillis(1700000000000));
    (*staged)->discard();
}

} // namespace portableImportTest
