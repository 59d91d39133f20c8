/*
 * Follows attachments through VaultAttachmentStore from intake to reading, installing and removal.
 * Intake runs beginWork, prepare and publish: prepare seals the source into a partial blob under a
 * fresh content key, publish puts the blob under its final name, and finishing the work removes
 * what was not published; keep covers the same path in one call. Reading looks up the wrapped key
 * in the keyring, unwraps it and decrypts the blob. purge, close and the loss of the store cancel
 * work in progress. Many of the tests end by checking that no admission or stray file is left.
 */
#include "core/Attachments/VaultAttachmentStore.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/SystemError.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"
#include "tests/doubles/FileSizeLimit.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vaultAttachmentStoreTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A process identifier that belonged to a process which has exited.
pid_t deadProcessID()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(VaultAttachmentStoreTest, KeptBytesRoundTripUnderTheirOwnWrappedKeys)
{
    AttachmentStoreFixture f;
    const std::string text = patterned(2 * 1048576 + 77);
    auto first = f.keepText(text, "report.txt");
    auto second = f.keepText(text, "report.txt");
    ASSERT_OK(first);
    ASSERT_OK(second);

    const StashAttachment& a = first->attachment;
    EXPECT_EQ(a.fileName, "report.txt");
    EXPECT_EQ(a.title, "Note");
    EXPECT_EQ(a.contentType, ContentType::plainText());
    EXPECT_EQ(a.byteSize, static_cast<std::int64_t>(text.size()));
    EXPECT_NE(a.id, second->attachment.id);

    // One final blob per attachment, upper-case name, mode 0600, no partials.
    const auto blob = f.blobRoot() / a.id.upper();
    EXPECT_TRUE(entryExists(blob));
    EXPECT_EQ(modeOf(blob), 0600u);
    EXPECT_TRUE(f.partialNames().empty());
    EXPECT_EQ(f.blobNames().size(), 2u);

    // Sealed-box form under the wrapping key: 12 + 32 + 16 bytes, each blob
    // with a fresh content key.
    ASSERT_EQ(first->wrappedKey.size(), 60u);
    auto key1 = Crypto::open(f.wrappingKey, first->wrappedKey);
    auto key2 = Crypto::open(f.wrappingKey, second->wrappedKey);
    ASSERT_OK(key1);
    ASSERT_OK(key2);
    EXPECT_EQ(key1->size(), 32u);
    EXPECT_NE(*key1, *key2);

    auto data = f.store->decryptedData(a);
    ASSERT_OK(data);
    EXPECT_EQ(asText(*data), text);

    auto digest = f.store->verifiedBlobDigest(a.id);
    ASSERT_OK(digest);
    EXPECT_EQ(*digest, Crypto::sha256(asBytes(readFile(blob))).value());
    // The static form is given the wrapped key, the wrapping key and the size directly, so it
    // needs neither a store nor a keyring. Both forms must agree on the digest of the sealed file.
    auto statically = VaultAttachmentStore::verifiedDigest(blob, first->wrappedKey, f.wrappingKey, a.byteSize, {});
    ASSERT_OK(statically);
    EXPECT_EQ(*statically, *digest);
    EXPECT_EQ(f.admissions(), 0);
}

TEST(VaultAttachmentStoreTest, UnsafeFileNamesAreRefusedBeforeAnyWork)
{
    AttachmentStoreFixture f;
    // 256 characters is one over the longest accepted name; 251 and the extension, further down,
    // make 255 and pass. The last case states its length, as a plain literal would end at the null
    // byte and turn into "a".
    const std::string cases[] = {"", ".", "..", "a/b", std::string(256, 'n'), std::string("a\0b", 3)};
    for (const auto& name : cases) {
        SCOPED_TRACE(name.size());
        auto kept = f.store->keep(asBytes("x"), name, ContentType::data(), "t");
        ASSERT_FALSE(kept.ok());
        EXPECT_EQ(kept.error().description(),
                  "Cannot import portable data: unsafe attachment file name. The current drawer has not been changed.");

        auto pending = f.pendingFile("ok.txt", "x");
        pending.fileName = name;
        auto work = f.store->beginWork(AttachmentWork::Kind::intake);
        ASSERT_OK(work);
        auto prepared = f.store->prepare(pending, "t", **work, {});
        ASSERT_FALSE(prepared.ok());
        EXPECT_TRUE(prepared.error().is<PortableError>());
        (*work)->finish();
    }
    EXPECT_TRUE(f.blobNames().empty());
    EXPECT_EQ(f.admissions(), 0);

    auto longest = f.keepText("x", std::string(251, 'n') + ".txt");
    EXPECT_OK(longest);
}

TEST(VaultAttachmentStoreTest, PrepareChecksTheRecordedSizeAndFreeSpaceBeforeWriting)
{
    AttachmentStoreFixture f;
    auto pending = f.pendingFile("a.bin", "abc");
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);

    // A negative size gets the same error as one byte over the limit, and both are refused before
    // a partial file is made.
    for (std::int64_t size : {std::int64_t(-1), AttachmentLimits::singleBytes + 1}) {
        SCOPED_TRACE(size);
        pending.byteSize = size;
        auto prepared = f.store->prepare(pending, "t", **work, {});
        ASSERT_FALSE(prepared.ok());
        EXPECT_TRUE(prepared.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    }
    EXPECT_TRUE(f.blobNames().empty());

    // Exactly 4 GiB passes the size check; the file really holds three bytes
    // and is taken in as it is.
    pending.byteSize = AttachmentLimits::singleBytes;
    auto prepared = f.store->prepare(pending, "t", **work, {});
    ASSERT_OK(prepared);
    EXPECT_EQ(prepared->kept.attachment.byteSize, 3);

    // The allowance is S + S / 65536 + 32.
    pending.byteSize = 65536 * 10;
    // For S = 655360 the allowance is 655360 + 10 + 32 = 655402. With 655401 bytes free the intake
    // is refused, and with exactly 655402 it goes ahead. The space is judged by the recorded size,
    // though the file holds three bytes.
    f.freeBytes = 65536 * 10 + 10 + 31;
    auto cramped = f.store->prepare(pending, "t", **work, {});
    ASSERT_FALSE(cramped.ok());
    const auto* space = cramped.error().as<TransferSpaceError>();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->required, 65536 * 10 + 10 + 32);
    f.freeBytes = 65536 * 10 + 10 + 32;
    EXPECT_OK(f.store->prepare(pending, "t", **work, {}));

    (*work)->finish();
    EXPECT_TRUE(f.blobNames().empty()) << "unpublished blobs go with their work";
}

TEST(VaultAttachmentStoreTest, SourceThatGrowsFailsAndOneThatShrankIsTakenAsItIs)
{
    AttachmentStoreFixture f;
    const std::string text = patterned(3 * 1048576);
    auto pending = f.pendingFile("grow.bin", text);

    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    std::vector<std::int64_t> progress;
    // The source holds 3145728 bytes but 2097157 are recorded. Two whole pieces fit and are
    // reported; the third would pass the recorded size, so the intake fails before reporting it.
    pending.byteSize = 2 * 1048576 + 5;
    auto grown = f.store->prepare(pending, "t", **work, [&](std::int64_t n) { progress.push_back(n); });
    ASSERT_FALSE(grown.ok());
    EXPECT_TRUE(grown.error().is<AttachmentStoreError>(AttachmentStoreError::Code::sourceGrew));
    EXPECT_EQ(progress, (std::vector<std::int64_t>{1048576, 2 * 1048576}));
    EXPECT_EQ(f.partialNames().size(), 1u) << "the partial blob stays with its work";
    (*work)->finish();
    EXPECT_TRUE(f.blobNames().empty());

    // A recorded size above the real one is accepted, and the attachment gets the size actually
    // read: 3 MiB, not 4.
    pending.byteSize = 4 * 1048576;
    auto shrank = f.store->keep(pending, "t");
    ASSERT_OK(shrank);
    EXPECT_EQ(shrank->attachment.byteSize, static_cast<std::int64_t>(text.size()));
    // The digest check finds the wrapped key through the keyring, so the result of keep has to be
    // recorded there first.
    f.keyring->record(*shrank);
    auto digest = f.store->verifiedBlobDigest(shrank->attachment.id);
    EXPECT_OK(digest);

    auto empty = f.store->keep(f.pendingFile("empty.txt", ""), "t");
    ASSERT_OK(empty);
    EXPECT_EQ(empty->attachment.byteSize, 0);
    EXPECT_EQ(empty->attachment.fileName, "empty.txt");
    // An empty attachment is the 16-byte header and one empty record, which is just its 16-byte
    // tag.
    EXPECT_EQ(std::filesystem::file_size(f.blobRoot() / empty->attachment.id.upper()), 32u);
    f.keyring->record(*empty);
    auto data = f.store->decryptedData(empty->attachment);
    ASSERT_OK(data);
    EXPECT_TRUE(data->empty());
    EXPECT_EQ(f.admissions(), 0);
}

// Reading a whole attachment into memory stops at 32 MiB, and the refusal
// names that bound rather than an attachment's own.
TEST(VaultAttachmentStoreTest, AWholeReadPastItsBoundSaysWhichBoundApplied)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("small", "small.txt");
    ASSERT_OK(kept);
    f.keyring->record(*kept);
    StashAttachment large = kept->attachment;
    // Only the recorded size is raised, to 33554433; the blob still holds five bytes. The refusal
    // therefore comes from the record and not from the amount read.
    large.byteSize = AttachmentLimits::thumbnailBytes + 1;
    auto data = f.store->decryptedData(large);
    ASSERT_FALSE(data.ok());
    EXPECT_TRUE(data.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    EXPECT_EQ(data.error().description(), "an attachment read whole is limited to 32 MiB");
    EXPECT_EQ(ChunkedBlobError::tooLarge().description(), "each attachment is limited to 4 GiB");
}

TEST(VaultAttachmentStoreTest, CancellingPrepareStopsAtTheNextPieceAndFinishRemovesThePartial)
{
    AttachmentStoreFixture f;
    auto pending = f.pendingFile("big.bin", patterned(3 * 1048576));
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    int calls = 0;
    // The callback cancels after the first 1 MiB piece. The cancellation is noticed before the
    // second is reported, so calls stays at 1 although three pieces were due.
    auto prepared = f.store->prepare(pending, "t", **work, [&](std::int64_t) {
        ++calls;
        (*work)->cancel();
    });
    ASSERT_FALSE(prepared.ok());
    EXPECT_TRUE(isCancellation(prepared.error()));
    EXPECT_EQ(calls, 1);
    // Cancelled work keeps its admission and its paths until it finishes.
    EXPECT_EQ(f.admissions(), 1);
    EXPECT_EQ(f.partialNames().size(), 1u);
    (*work)->finish();
    EXPECT_EQ(f.admissions(), 0);
    EXPECT_TRUE(f.blobNames().empty());
}

TEST(VaultAttachmentStoreTest, PublishingAfterTheWorkEndedLeavesNoBlob)
{
    AttachmentStoreFixture f;
    auto pending = f.pendingFile("a.txt", "hello");
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge);
        auto work = f.store->beginWork(AttachmentWork::Kind::intake);
        ASSERT_OK(work);
        auto prepared = f.store->prepare(pending, "t", **work, {});
        ASSERT_OK(prepared);
        if (purge)
            f.store->purge();
        else
            (*work)->finish();
        // prepare had already succeeded, so publish has to check the work again; otherwise a blob
        // could appear under its final name after the work that would have removed it had ended.
        auto published = f.store->publish(*prepared);
        ASSERT_FALSE(published.ok());
        EXPECT_TRUE(isCancellation(published.error()));
        EXPECT_FALSE(entryExists(f.blobRoot() / prepared->kept.attachment.id.upper()));
        (*work)->finish();
    }
    EXPECT_TRUE(f.blobNames().empty());

    // Published before the work finishes, the blob stays.
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    auto prepared = f.store->prepare(pending, "t", **work, {});
    ASSERT_OK(prepared);
    auto published = f.store->publish(*prepared);
    ASSERT_OK(published);
    EXPECT_EQ(*published, prepared->kept);
    (*work)->finish();
    // Publishing takes the blob out of the work's hands, so the finish that removes unpublished
    // files leaves this one.
    EXPECT_EQ(f.blobNames(), std::vector<std::string>{prepared->kept.attachment.id.upper()});
}

TEST(VaultAttachmentStoreTest, DecryptedDataIsLimitedTo32MiB)
{
    AttachmentStoreFixture f;
    // Exactly 33554432 bytes are still allowed; one more, below, is not.
    const std::string text = patterned(static_cast<std::size_t>(AttachmentLimits::thumbnailBytes));
    auto kept = f.keepText(text, "big.bin");
    ASSERT_OK(kept);
    auto data = f.store->decryptedData(kept->attachment);
    ASSERT_OK(data);
    EXPECT_TRUE(asText(*data) == text);

    StashAttachment larger = kept->attachment;
    larger.byteSize += 1;
    // An unchanged lookup count shows that the refusal came before the keyring was asked, and so
    // before there was a key to open the blob with.
    const int before = f.keyring->lookups();
    auto refused = f.store->decryptedData(larger);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
    EXPECT_EQ(f.keyring->lookups(), before) << "refused without touching the blob";
}

TEST(VaultAttachmentStoreTest, ReadFailuresKeepTheirCause)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText(patterned(5000));
    ASSERT_OK(kept);
    const StashAttachment a = kept->attachment;
    const auto blob = f.blobRoot() / a.id.upper();

    // No row: missingKey naming the id.
    f.keyring->remove(a.id);
    auto noKey = f.store->decryptedData(a);
    ASSERT_FALSE(noKey.ok());
    EXPECT_TRUE(noKey.error().is<AttachmentStoreError>(AttachmentStoreError::Code::missingKey));
    EXPECT_EQ(noKey.error().description(), "no content key recorded for attachment " + a.id.upper());
    // A digest check needs the key as well, because it authenticates the records and does not just
    // hash the file.
    auto noKeyDigest = f.store->verifiedBlobDigest(a.id);
    ASSERT_FALSE(noKeyDigest.ok());
    EXPECT_TRUE(noKeyDigest.error().is<AttachmentStoreError>(AttachmentStoreError::Code::missingKey));

    // A wrapped key damaged, too short, or sealed under another key: the
    // platform's crypto error.
    Bytes damaged = kept->wrappedKey;
    // Byte 20 lies in the sealed key, after the 12-byte nonce. The second case keeps 20 bytes,
    // fewer than the 28 that nonce and tag take by themselves, and the third is well formed but
    // sealed under a random key.
    damaged[20] ^= 1;
    const Bytes cases[] = {damaged, Bytes(kept->wrappedKey.begin(), kept->wrappedKey.begin() + 20),
                           *Crypto::seal(Crypto::randomKey().value(), Crypto::randomKey().value())};
    for (const auto& wrapped : cases) {
        f.keyring->setWrappedKey(a.id, wrapped);
        auto opened = f.store->decryptedData(a);
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(opened.error().is<CryptoError>()) << opened.error().description();
    }
    // Puts the good row back, so that the failures further down have no cause but the one they set
    // up.
    f.keyring->record(*kept);

    // The keyring's own refusal reaches the caller unchanged.
    f.keyring->failWith(Error(BackupError::cancelled()));
    auto refused = f.store->decryptedData(a);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isCancellation(refused.error()));
    f.keyring->failWith(std::nullopt);

    // A recorded size that differs from the blob's.
    StashAttachment wrongSize = a;
    // decryptedData compares the blob with the size in the attachment it is given, while
    // verifiedBlobDigest uses the size in the keyring's row, so each is made wrong in its own
    // place.
    wrongSize.byteSize -= 1;
    auto sized = f.store->decryptedData(wrongSize);
    ASSERT_FALSE(sized.ok());
    EXPECT_TRUE(sized.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    f.keyring->setByteSize(a.id, a.byteSize + 1);
    auto sizedDigest = f.store->verifiedBlobDigest(a.id);
    ASSERT_FALSE(sizedDigest.ok());
    EXPECT_TRUE(sizedDigest.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    f.keyring->setByteSize(a.id, std::nullopt);
    EXPECT_OK(f.store->verifiedBlobDigest(a.id)); // an unknown size is not compared

    // Altered sealed bytes: the authentication failure.
    std::string sealed = readFile(blob);
    // Offset 40 is 24 bytes into the first record's ciphertext, past the 16-byte header, so the
    // layout stays valid and the tag has to catch the change.
    sealed[40] ^= 1;
    writeFile(blob, sealed);
    auto altered = f.store->verifiedBlobDigest(a.id);
    ASSERT_FALSE(altered.ok());
    EXPECT_TRUE(altered.error().is<CryptoError>(CryptoError::Code::authenticationFailure));

    // A missing blob: the file system's not-found error.
    std::filesystem::remove(blob);
    auto missing = f.store->decryptedData(a);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
    auto missingStatic = VaultAttachmentStore::verifiedDigest(blob, kept->wrappedKey, f.wrappingKey, {}, {});
    ASSERT_FALSE(missingStatic.ok());
    EXPECT_TRUE(isNoSuchFile(missingStatic.error()));
    EXPECT_EQ(f.admissions(), 0);
}

TEST(VaultAttachmentStoreTest, ProvingABlobSurvivesAPlaintextPurgeButNotAPurgeOrClose)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText(patterned(3 * 1048576));
    ASSERT_OK(kept);
    const Uuid id = kept->attachment.id;

    // The hook runs during the key lookup, when the work has begun but the blob can't have been
    // decrypted yet, so the purge hits a check in progress. The check survives this one because
    // proving a blob doesn't count as plaintext work.
    f.keyring->setOnLookup([&] { f.store->purgePlaintext(); });
    EXPECT_OK(f.store->verifiedBlobDigest(id));

    f.keyring->setOnLookup([&] { f.store->purge(); });
    auto purged = f.store->verifiedBlobDigest(id);
    ASSERT_FALSE(purged.ok());
    EXPECT_TRUE(isCancellation(purged.error()));

    // The work was admitted before the close, so it ends as cancelled and not with the closed
    // error that new work gets.
    f.keyring->setOnLookup([&] { f.store->close(); });
    auto closed = f.store->verifiedBlobDigest(id);
    ASSERT_FALSE(closed.ok());
    EXPECT_TRUE(isCancellation(closed.error()));
    f.keyring->setOnLookup({});
    EXPECT_EQ(f.admissions(), 0);
}

TEST(VaultAttachmentStoreTest, InstallingAReceivedBlobCopiesItByteForByte)
{
    AttachmentStoreFixture f;
    // The blob as another machine sealed it.
    AttachmentStoreFixture other;
    // Both fixtures must share a wrapping key, or the received wrapped key would not open here.
    // The store is rebuilt so that it uses the new key.
    other.wrappingKey = f.wrappingKey;
    other.store = other.makeStore();
    auto kept = other.keepText(patterned(1048576 + 3));
    ASSERT_OK(kept);
    const Uuid id = kept->attachment.id;
    auto source = other.store->sealedBlob(id);
    ASSERT_TRUE(source.has_value());
    const std::string sealed = readFile(*source);
    const Digest digest = Crypto::sha256(asBytes(sealed)).value();
    f.keyring->record(*kept);
    EXPECT_FALSE(f.store->sealedBlob(id).has_value());

    // A wrong digest installs nothing.
    Digest wrong = digest;
    wrong[0] ^= 1;
    auto refused = f.store->installSealedBlob(*source, id, wrong);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    // Sixteen correct bytes are not enough: a digest of the wrong length must be refused and not
    // compared as a prefix.
    auto truncatedDigest = f.store->installSealedBlob(*source, id, ByteView(digest.data(), 16));
    EXPECT_FALSE(truncatedDigest.ok());

    // A cancelled copy installs nothing either.
    auto cancelled = f.store->installSealedBlob(*source, id, digest, [] { return true; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error()));
    EXPECT_TRUE(f.blobNames().empty());

    // refreshMissing reports the ids that have no blob and remembers them for isMissing. A
    // successful install has to clear that mark, even on a closed store.
    EXPECT_EQ(f.store->refreshMissing({id}), std::vector<Uuid>{id});
    EXPECT_TRUE(f.store->isMissing(id));
    // Installation needs no open store.
    f.store->close();
    ASSERT_OK(f.store->installSealedBlob(*source, id, digest));
    EXPECT_FALSE(f.store->isMissing(id));
    auto installed = f.store->sealedBlob(id);
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(readFile(*installed), sealed);
    EXPECT_EQ(modeOf(*installed), 0600u);
    EXPECT_EQ(f.blobNames(), std::vector<std::string>{id.upper()});

    // An existing blob is kept: the source is not even read.
    EXPECT_OK(f.store->installSealedBlob(f.temp / "no-such-file", id, wrong));
    EXPECT_EQ(readFile(*installed), sealed);

    // And it opens with the row's key in a later store.
    auto reopened = f.makeStore();
    auto data = reopened->decryptedData(kept->attachment);
    ASSERT_OK(data);
    EXPECT_EQ(asText(*data), patterned(1048576 + 3));
}

TEST(VaultAttachmentStoreTest, InstallFailsWithFileWriteUnknownWhenItCannotCreateItsTemporary)
{
    AttachmentStoreFixture f;
    const auto source = f.temp / "blob";
    writeFile(source, "sealed");
    // The blob folder is removed after the store was created, so the temporary has nowhere to go.
    // Source and digest match, which leaves the missing folder as the cause of the failure.
    std::filesystem::remove_all(f.blobRoot());
    auto result = f.store->installSealedBlob(source, Uuid::random(), Crypto::sha256(asBytes("sealed")).value());
    ASSERT_FALSE(result.ok());
    const auto* file = result.error().as<FileError>();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->code, FileError::Code::fileWriteUnknown);
}

TEST(VaultAttachmentStoreTest, ClosingRefusesNewWorkButForgetStillDeletes)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("keep me");
    ASSERT_OK(kept);
    // A live hold would keep forget from deleting. This one stays in scope to the end of the test,
    // so it is the close that drops it and not the hold's destruction.
    auto hold = f.store->holdAll();
    f.store->close();

    auto refused = f.keepText("more");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
    EXPECT_EQ(refused.error().description(), "the vault is closed");
    for (auto kind : {AttachmentWork::Kind::intake, AttachmentWork::Kind::plaintext}) {
        auto work = f.store->beginWork(kind);
        ASSERT_FALSE(work.ok());
        EXPECT_TRUE(work.error().is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
    }
    auto data = f.store->decryptedData(kept->attachment);
    ASSERT_FALSE(data.ok());
    EXPECT_TRUE(data.error().is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
    EXPECT_EQ(f.admissions(), 0) << "a refused work gives its admission back";

    // Closing dropped the hold: the blob goes at once.
    f.store->forget(kept->attachment.id);
    EXPECT_TRUE(f.blobNames().empty());
    f.store->forget(kept->attachment.id); // nothing left: still no failure
}

TEST(VaultAttachmentStoreTest, CreationRemovesPartialsAndScratchFoldersOfDeadProcessesOnly)
{
    AttachmentStoreFixture f;
    // The first store goes before the leftovers are made, so the sweep being checked is the one
    // run by creating the next store.
    f.store.reset();
    const std::string dead = std::to_string(deadProcessID());
    const std::string self = std::to_string(::getpid());
    const std::string uuid = Uuid::random().upper();

    // The flag says whether the entry survives. Removal needs the prefix, the number of a dead
    // process and a further part after it. A plus sign before the digits still reads as a number,
    // "abc" doesn't, and a name without the last part is left alone.
    const std::vector<std::pair<std::string, bool>> partials = {
        {".partial-" + dead + "-" + uuid, false},
        {".partial-+" + dead + "-" + uuid, false},
        {".partial-" + self + "-" + uuid, true},
        {".partial-abc-" + uuid, true},
        {".partial-" + dead, true}, // two pieces only
        {"notes-" + dead + "-x", true},
    };
    for (const auto& [name, survives] : partials)
        writeFile(f.blobRoot() / name, "x");

    std::filesystem::create_directories(f.temporaryRoot);
    // Here the whole rest after the prefix must be a process number. A trailing x or the portable
    // name is not one, so those folders stay even though the digits before the x belong to a dead
    // process.
    const std::vector<std::pair<std::string, bool>> scratch = {
        {"pelk-" + dead, false},      {"pelk-" + self, true},  {"pelk-portable-" + uuid, true},
        {"pelk-" + dead + "x", true}, {"other-" + dead, true},
    };
    for (const auto& [name, survives] : scratch) {
        std::filesystem::create_directories(f.temporaryRoot / name / "inner");
        writeFile(f.temporaryRoot / name / "inner" / "file", "x");
    }

    f.store = f.makeStore();
    for (const auto& [name, survives] : partials) {
        SCOPED_TRACE(name);
        EXPECT_EQ(entryExists(f.blobRoot() / name), survives);
    }
    for (const auto& [name, survives] : scratch) {
        SCOPED_TRACE(name);
        EXPECT_EQ(entryExists(f.temporaryRoot / name), survives);
    }

    // The launch sweep alone does the same.
    std::filesystem::create_directories(f.temporaryRoot / ("pelk-" + dead));
    VaultAttachmentStore::sweepAbandonedMaterializations(f.temporaryRoot);
    EXPECT_FALSE(entryExists(f.temporaryRoot / ("pelk-" + dead)));
    VaultAttachmentStore::sweepAbandonedMaterializations(f.temp / "missing"); // never fails
}

TEST(VaultAttachmentStoreTest, DroppingTheStorePurgesItsWork)
{
    AttachmentStoreFixture f;
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    auto prepared = f.store->prepare(f.pendingFile("a.txt", "abc"), "t", **work, {});
    ASSERT_OK(prepared);
    EXPECT_EQ(f.partialNames().size(), 1u);
    // Unlike a cancel on the work itself, losing the store removes the partial file at once. The
    // admission remains until the work finishes, so the late finish still has something to return.
    f.store.reset();
    EXPECT_TRUE(f.partialNames().empty());
    EXPECT_TRUE((*work)->isCancelled());
    EXPECT_EQ(f.admissions(), 1);
    (*work)->finish();
    EXPECT_EQ(f.admissions(), 0);
}

// The disk filling up while a file is sealed fails the intake with the
// write's error and leaves neither a blob nor a partial file behind.
TEST(VaultAttachmentStoreTest, AWriteFailingWhileAFileIsSealedLeavesNoBlob)
{
    AttachmentStoreFixture f;
    auto pending = f.pendingFile("big.bin", patterned(3 * 1048576 + 7));
    {
        // Header and first record take 1048608 bytes and fit within 1048676; the second record is
        // cut off after 68 bytes.
        const FileSizeLimit limit(1048576 + 100);
        auto kept = f.store->keep(pending, "t");
        ASSERT_FALSE(kept.ok());
        EXPECT_EQ(posixCode(kept.error()), EFBIG) << kept.error().description();
    }
    // The work was begun inside keep, so the failed call must finish it by itself; the caller has
    // no handle to do so.
    EXPECT_TRUE(f.blobNames().empty());
    EXPECT_EQ(f.admissions(), 0);
}

} // namespace vaultAttachmentStoreTest
