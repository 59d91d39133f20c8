/*
 * Drives the portable archive format from both ends: it checks entry lists on their own, then
 * writes archives into a temporary folder, loads the bytes back and reads them through callbacks.
 * A Sample supplies the document, its entries and the matching contents, and a Recorder logs the
 * callbacks, so that what was read can be compared with what was written. Where a write is refused
 * or cancelled over an existing file, that file must keep its old text and no second file may stay
 * beside it. No state passes from one test to the next.
 */
#include "core/Archive/PortableArchive.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Portable/PortableArchiveReader.h"
#include "tests/core/Portable/PortableTestSupport.h"

#include <gtest/gtest.h>

namespace portableArchiveTest {

using namespace pelk;
using namespace pelk::test::portable;
namespace fs = std::filesystem;
using VaultArchive::Entry;

namespace {

// The digest of zero bytes. The entry rules see names, sizes and digests but no contents, so
// entries can carry it whatever size they claim.
const std::string digestOfNothing = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

Entry document(std::int64_t size = 10) { return {"data.json", size, digestOfNothing}; }
// The default id is evaluated anew on each call, so a list of thousands of these entries does not
// trip the duplicate rule.
Entry attachmentEntry(std::int64_t size = 0, const Uuid& id = Uuid::random())
{
    return {"attachments/" + id.upper(), size, digestOfNothing};
}

void expectPortable(const Error& error, PortableError::Code code, const std::string& detail)
{
    // The ASSERT guards the two reads below against a null pointer. It leaves this helper but not
    // the calling test, which goes on after a wrong error type.
    const PortableError* e = error.as<PortableError>();
    ASSERT_NE(e, nullptr) << error.description();
    EXPECT_EQ(e->code, code);
    EXPECT_EQ(e->detail, detail);
}

// The reason is compared as well as the code, because different faults share the code damaged and
// the text alone tells them apart.
void expectDamaged(const Error& error, const std::string& reason)
{
    const VaultArchiveError* e = error.as<VaultArchiveError>();
    ASSERT_NE(e, nullptr) << error.description();
    EXPECT_EQ(e->code, VaultArchiveError::Code::damaged) << error.description();
    EXPECT_EQ(e->reason, reason);
}

} // namespace

// Rows at a limit come in pairs, one on it and one just past it, so a comparison that is off by
// one fails in one of the two.
TEST(PortableArchiveTest, EntryRules)
{
    using C = PortableError::Code;
    const Uuid id = Uuid::random();
    // The count starts at 1 because the document already takes one place: 1 document and 20,000
    // attachments make the 20,001 entries that still pass.
    std::vector<Entry> maximal{document()};
    for (std::size_t i = 1; i < VaultArchive::maximumPortableEntries; ++i)
        maximal.push_back(attachmentEntry());
    // With 20,002 entries the refusal is the same as for an empty list or a misplaced document, so
    // callers cannot tell these three apart by the detail.
    std::vector<Entry> tooMany = maximal;
    tooMany.push_back(attachmentEntry());
    // 64 attachments of 4294967296 bytes make 274877906944 bytes, which is 256 GiB. The document
    // is set to size 0 here and resized in the two copies below.
    std::vector<Entry> full{document(0)};
    for (int i = 0; i < 64; ++i)
        full.push_back(attachmentEntry(4294967296));

    // No code means that the list must pass; the detail is then not looked at.
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::optional<C> code;
        std::string detail;
    };
    // One byte more than the total allows: 256 GiB, a 67108864-byte document and a 1-byte
    // attachment. No single entry is over its own limit, so the sum alone can refuse the list.
    std::vector<Entry> fullPlusOne = full;
    fullPlusOne.front().size = 67108864;
    fullPlusOne.push_back(attachmentEntry(1));
    // Exactly on the total. It shows that the document's 64 MiB come on top of the 256 GiB for
    // attachments and are not taken out of them.
    std::vector<Entry> fullWithDocument = full;
    fullWithDocument.front().size = 67108864;
    // A second data.json is refused for its path and not as a duplicate, since past the first
    // place a name has to be an attachment path. Two spellings of one UUID do count as duplicates,
    // though the names differ as text.
    const std::vector<Case> cases = {
        {"document only", {document()}, std::nullopt, ""},
        {"20,001 entries", maximal, std::nullopt, ""},
        {"20,002 entries", tooMany, C::invalid, "data.json must be the first entry"},
        {"empty", {}, C::invalid, "data.json must be the first entry"},
        {"document second", {attachmentEntry(), document()}, C::invalid, "data.json must be the first entry"},
        {"64 MiB document", {document(67108864)}, std::nullopt, ""},
        {"document a byte over", {document(67108865)}, C::limit, "JSON larger than 64 MiB"},
        {"4 GiB attachment", {document(), attachmentEntry(4294967296)}, std::nullopt, ""},
        {"attachment a byte over", {document(), attachmentEntry(4294967297)}, C::limit, "attachment larger than 4 GiB"},
        {"negative size", {document(), attachmentEntry(-1)}, C::invalid, "entry size or checksum"},
        {"63-digit checksum",
         {document(), {"attachments/" + id.upper(), 0, digestOfNothing.substr(1)}},
         C::invalid,
         "entry size or checksum"},
        {"letter beyond f",
         {document(), {"attachments/" + id.upper(), 0, "g" + digestOfNothing.substr(1)}},
         C::invalid,
         "entry size or checksum"},
        {"upper-case checksum",
         {document(),
          {"attachments/" + id.upper(), 0, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"}},
         std::nullopt,
         ""},
        {"same id in two cases",
         {document(),
          {"attachments/" + id.upper(), 0, digestOfNothing},
          {"attachments/" + id.lower(), 0, digestOfNothing}},
         C::invalid,
         "duplicate entry after UUID normalization"},
        {"second data.json", {document(), document()}, C::invalid, "attachment entry path"},
        {"third part",
         {document(), {"attachments/" + id.upper() + "/x", 0, digestOfNothing}},
         C::invalid,
         "attachment entry path"},
        {"other folder",
         {document(), {"Attachments/" + id.upper(), 0, digestOfNothing}},
         C::invalid,
         "attachment entry path"},
        {"empty id", {document(), {"attachments/", 0, digestOfNothing}}, C::invalid, "attachment entry path"},
        {"not a UUID", {document(), {"attachments/x", 0, digestOfNothing}}, C::invalid, "attachment entry path"},
        {"256 GiB and the document", fullWithDocument, std::nullopt, ""},
        {"a byte past the total", fullPlusOne, C::limit, "archive total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status status = VaultArchive::validatePortableEntries(c.entries);
        if (!c.code) {
            EXPECT_OK(status);
            continue;
        }
        // Stops the test before error() is asked of a status that holds none.
        ASSERT_FALSE(status.ok());
        expectPortable(status.error(), *c.code, c.detail);
    }

    // The id is found whatever the case of its hex digits. An empty part from a doubled slash is
    // not skipped, and a bare UUID without its folder gives no id.
    EXPECT_EQ(VaultArchive::attachmentID("attachments/" + id.lower()), id);
    EXPECT_EQ(VaultArchive::attachmentID("attachments//" + id.lower()), std::nullopt);
    EXPECT_EQ(VaultArchive::attachmentID(id.upper()), std::nullopt);
}

TEST(PortableArchiveTest, StreamsDocumentAndAttachmentsInOrder)
{
    test::TempDir dir;
    // A zero-size attachment right after the document, one over three
    // records, and one whose stream ends exactly on a record boundary.
    Sample sample({0, 3000000, 1048576});
    ASSERT_OK(sample.write(dir / "a.pelk"));
    // The finished archive is the sole file in the folder, so the writer leaves no working file
    // behind.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.pelk"});

    Recorder recorder;
    const Bytes file = test::readBytes(dir / "a.pelk");
    auto read = readArchive(file, recorder);
    ASSERT_OK(read);
    // Compared with a decoding of the same JSON, because decoding does not keep all that was
    // written: the producer is read and dropped.
    EXPECT_EQ(*read, PortableDocument::decode(sample.json).value());
    const auto& list = sample.document.cards[0].attachments;
    // An attachment of size 0 still gets its begin and its finish, and one attachment is finished
    // before the next begins.
    const std::vector<std::string> expected = {
        "document 3", "begin " + list[0].id.upper() + " 0",       "finish", "begin " + list[1].id.upper() + " 3000000",
        "finish",     "begin " + list[2].id.upper() + " 1048576", "finish",
    };
    EXPECT_EQ(recorder.log, expected);
    EXPECT_EQ(recorder.attachments, sample.contents);

    // The same archive through the password and the in-memory form.
    std::vector<std::pair<Uuid, Bytes>> whole;
    // This form gathers an attachment and hands it over in one call with its id, so the callback
    // needs no begin or finish of its own.
    auto again = VaultArchive::readPortable(dir / "a.pelk", password, {}, {}, [&](const Uuid& id, Bytes bytes) {
        whole.emplace_back(id, std::move(bytes));
        return success();
    });
    ASSERT_OK(again);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[1].first, list[1].id);
    EXPECT_EQ(whole[1].second, sample.contents[1]);
}

TEST(PortableArchiveTest, ExactMultipleOfAChunkEndsWithAnEmptyFinalRecord)
{
    // Payload length, payload and entries add up to exactly two chunks.
    Sample sample({0});
    // The length of the plain stream when the attachment is empty, which is what the frame around
    // the content costs.
    const std::size_t overhead = sample.plain().size();
    // A first guess that stays 100 bytes low, to leave room for the longer size digits. The loop
    // then corrects it.
    Sample exact({2 * VaultArchive::chunkBytes - overhead - 100});
    // The document and index grow with the size's digits: settle on the
    // size that makes the stream exactly two chunks.
    for (int i = 0; i < 4 && exact.plain().size() != 2 * VaultArchive::chunkBytes; ++i) {
        // The difference is signed since the stream may be too long as well as too short. If it is
        // 94 bytes short, off is 94 and the attachment grows by 94.
        const auto off =
            static_cast<std::int64_t>(2 * VaultArchive::chunkBytes) - static_cast<std::int64_t>(exact.plain().size());
        exact = Sample({static_cast<std::size_t>(exact.document.cards[0].attachments[0].byteSize + off)});
    }
    // The loop gives up after four rounds, so the exact length has to be confirmed before the
    // record count below means anything.
    ASSERT_EQ(exact.plain().size(), 2 * VaultArchive::chunkBytes);
    test::TempDir dir;
    ASSERT_OK(exact.write(dir / "e.pelk"));
    const Bytes file = test::readBytes(dir / "e.pelk");
    const auto offsets = test::archive::recordOffsets(file);
    ASSERT_EQ(offsets.size(), 3u);
    // Two full records and a third whose length covers the overhead alone, so it carries no
    // payload. Without it the end of the stream would not be marked by a final record of its own.
    EXPECT_EQ(readBigEndian32(file.data() + offsets[2]), VaultArchive::recordOverhead);
    Recorder recorder;
    EXPECT_OK(readArchive(file, recorder));
}

TEST(PortableArchiveTest, WriterRefusesBadPiecesAndLeavesTheDestination)
{
    test::TempDir dir;
    const fs::path destination = dir / "out.pelk";
    test::writeFile(destination, "earlier");
    // One byte more than a single piece may hold, so a correct stream needs two calls of the sink:
    // 1048576 bytes and then 1.
    Sample sample({1048576 + 1});
    const Bytes content = sample.contents[0];
    using Stream = VaultArchive::PortableStream;
    // Builds a stream that sends the right JSON for data.json and leaves the attachment to the
    // given function. That function is captured by value, because the stream outlives this call.
    const auto documentThen = [&](std::function<Status(const VaultArchive::PortableSink&)> attachment) -> Stream {
        return [&sample, attachment](const Entry& entry, const VaultArchive::PortableSink& sink) -> Status {
            if (entry.name == "data.json")
                return sink(sample.json);
            return attachment(sink);
        };
    };
    struct Case {
        const char* name;
        Stream stream;
        std::string reason;
    };
    // Entry 0 is data.json, so entry 1 is the attachment that the message names.
    const std::string changed = sample.entries[1].name + " changed during export";
    // The first row sends the right bytes in total but in one piece of 1048577, so the piece limit
    // alone refuses it. A stream that ends early can be noticed only once it has returned, hence
    // the other reason text.
    std::vector<Case> cases = {
        {"a piece of 1 MiB and a byte",
         documentThen([&](const auto& sink) { return sink(ByteView(content).first(1048577)); }),
         "entry grew during export"},
        {"one byte past the size", documentThen([&](const auto& sink) -> Status {
             PELK_TRY(sink(ByteView(content).first(1048576)));
             PELK_TRY(sink(ByteView(content).subspan(1048576)));
             return sink(ByteView(content).first(1));
         }),
         "entry grew during export"},
        {"one byte short", documentThen([&](const auto& sink) { return sink(ByteView(content).first(1048576)); }),
         changed},
        {"wrong digest", documentThen([&](const auto& sink) -> Status {
             Bytes other = content;
             // One flipped bit leaves the length right, so nothing but the digest can reveal it.
             other[5] ^= 1;
             PELK_TRY(sink(ByteView(other).first(1048576)));
             return sink(ByteView(other).subspan(1048576));
         }),
         changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status status = VaultArchive::writePortable(
            sample.entries, testKey(), 1, [] { return false; }, c.stream, destination, FileMover::system());
        ASSERT_FALSE(status.ok());
        expectDamaged(status.error(), c.reason);
        EXPECT_EQ(test::readFile(destination), "earlier");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.pelk"});
    }

    // A piece of exactly 1 MiB is accepted; a sink kept past its entry is not.
    VaultArchive::PortableSink kept;
    Status kept1 = VaultArchive::writePortable(
        sample.entries, testKey(), 1, [] { return false; }, documentThen([&](const auto& sink) -> Status {
            // The copy lives on after the entry and the whole write are over. Calling it later has
            // to give a failed Status and must not reach an output that is already closed.
            kept = sink;
            PELK_TRY(sink(ByteView(content).first(1048576)));
            return sink(ByteView(content).subspan(1048576));
        }),
        destination, FileMover::system());
    EXPECT_OK(kept1);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept(ByteView(content).first(1)).ok());
}

TEST(PortableArchiveTest, CancellationAfterTheLastEntryLeavesNothing)
{
    test::TempDir dir;
    const fs::path destination = dir / "out.pelk";
    test::writeFile(destination, "earlier");
    Sample sample({10, 20});
    int entriesStreamed = 0;
    bool cancel = false;
    Status status = VaultArchive::writePortable(
        sample.entries, testKey(), 1, [&] { return cancel; },
        [&](const Entry& entry, const VaultArchive::PortableSink& sink) -> Status {
            PELK_TRY(sink(sample.bytesOf(entry)));
            // The entries are data.json and two attachments, so the third call is the last. The
            // flag rises after the last bytes were accepted, and the writer has to ask once more
            // before it replaces the destination.
            if (++entriesStreamed == 3)
                cancel = true;
            return success();
        },
        destination, FileMover::system());
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is<BackupError>(BackupError::Code::cancelled));
    EXPECT_EQ(entriesStreamed, 3);
    EXPECT_EQ(test::readFile(destination), "earlier");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.pelk"});
}

TEST(PortableArchiveTest, PasswordFormRefusesEmptyPasswordFirst)
{
    test::TempDir dir;
    // The entry list is empty, which is an error too. Getting emptyPassword shows that the
    // password is checked before the entries.
    Status status = VaultArchive::writePortable(
        {}, "", 0, [] { return false; }, VaultArchive::PortableContents([](const Entry&) { return Bytes(); }),
        dir / "x.pelk");
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is<VaultArchiveError>(VaultArchiveError::Code::emptyPassword));
    EXPECT_TRUE(namesIn(dir.path()).empty());

    // The contents form cuts each entry into 1 MiB slices.
    Sample sample({2 * 1048576 + 5});
    // 2097157 bytes go out as slices of 1048576, 1048576 and 5. Sent whole, the entry would be
    // refused for the size of the piece.
    ASSERT_OK(VaultArchive::writePortable(
        sample.entries, password, 9, [] { return false; },
        VaultArchive::PortableContents([&](const Entry& e) { return sample.bytesOf(e); }), dir / "c.pelk"));
    Recorder recorder;
    ASSERT_OK(VaultArchive::readPortable(dir / "c.pelk", password, {}, recorder.callbacks()));
    EXPECT_EQ(recorder.attachments, sample.contents);
}

TEST(PortableArchiveTest, InMemoryFormLimitsEachAttachmentTo32MiB)
{
    test::TempDir dir;
    // 33554432 bytes are exactly 32 MiB and still allowed.
    Sample exact({33554432});
    ASSERT_OK(exact.write(dir / "exact.pelk"));
    const Bytes exactFile = test::readBytes(dir / "exact.pelk");
    MemoryInput input(exactFile);
    std::size_t got = 0;
    ASSERT_OK(VaultArchive::readPortable(input, fixedKey(), {}, {}, [&](const Uuid&, Bytes bytes) {
        got = bytes.size();
        return success();
    }));
    EXPECT_EQ(got, 33554432u);

    Sample over({33554433});
    // The writer accepts the larger attachment, so the limit belongs to the in-memory read and not
    // to the format.
    ASSERT_OK(over.write(dir / "over.pelk"));
    const Bytes overFile = test::readBytes(dir / "over.pelk");
    MemoryInput overInput(overFile);
    bool called = false;
    auto refused = VaultArchive::readPortable(overInput, fixedKey(), {}, {}, [&](const Uuid&, Bytes) {
        called = true;
        return success();
    });
    ASSERT_FALSE(refused.ok());
    expectPortable(refused.error(), PortableError::Code::limit,
                   "in-memory attachment callback is limited to 32 MiB; use the streaming sink");
    // The refusal comes before the callback, so a caller is not handed part of an attachment.
    EXPECT_FALSE(called);
}

TEST(PortableArchiveTest, CancellationDuringAndAfterTheRead)
{
    test::TempDir dir;
    Sample sample({3000000});
    ASSERT_OK(sample.write(dir / "a.pelk"));
    const Bytes file = test::readBytes(dir / "a.pelk");
    {
        Recorder recorder;
        int polls = 0;
        // The first two polls answer false and the third true, which stops the read inside the
        // attachment, before its finish is logged.
        auto read = readArchive(file, recorder, [&] { return ++polls > 2; });
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<BackupError>(BackupError::Code::cancelled));
        EXPECT_EQ(recorder.log.size(), 2u); // the document and the begin
    }
    {
        Recorder recorder;
        bool late = false;
        VaultArchive::PortableReadCallbacks callbacks = recorder.callbacks();
        // Replaces the recorder's own finish, so cancellation starts at the last callback of the
        // read. The reader must poll again after it, or it would return the document as a success.
        callbacks.finishAttachment = [&] {
            late = true;
            return success();
        };
        MemoryInput input(file);
        auto read = VaultArchive::readPortable(
            input, fixedKey(), [&] { return late; }, callbacks);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<BackupError>(BackupError::Code::cancelled));
    }
}

} // namespace portableArchiveTest
