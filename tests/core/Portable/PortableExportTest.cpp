/*
 * Runs the portable exporter against real drawers and checks the result, either through the
 * archive reader or by importing it and exporting again. The tests follow an exporter's life:
 * creating it gathers the document and lists the attachments that cannot be read, approving those
 * turns them into missing ones, and writing is refused while a failure is left. Contents fills a
 * drawer with awkward cases for the round trip, and remapped makes two documents comparable once
 * an import has given the attachments new ids. Several tests also check that the temporary root is
 * left without work folders.
 */
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Model/StashCard.h"
#include "tests/core/Portable/PortableDrawer.h"
#include "tests/core/Portable/PortableTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace portableExportTest {

using namespace pelk;
using namespace pelk::test::portable;
namespace fs = std::filesystem;

namespace {

// Everything a drawer can hold that the portable document carries.
struct Contents {
    // One attachment per case: no bytes at all, exactly 1048576 bytes, a size that is no multiple
    // of that, a blob whose file is removed, and a blob whose key is blanked. The first three stay
    // readable; the last two reach the exporter by different routes, as a known missing blob and
    // as a failure.
    KeptAttachment empty, mebibyte, large, gone, noKey;
    StashCard live, trashed, scratch;

    // The order matters: blobs are kept first because the cards refer to their ids, the cards are
    // inserted whole, and the damage is done last, once the rows and files exist.
    explicit Contents(Drawer& d)
    {
        empty = d.keep({}, "empty.txt");
        mebibyte = d.keep(test::patternBytes(1048576, 5), "one.bin");
        large = d.keep(test::patternBytes(3000000, 6), "three.bin");
        gone = d.keep(test::patternBytes(10, 7), "gone.bin");
        noKey = d.keep(test::patternBytes(20, 8), "nokey.bin");

        // Quotes and a two-byte UTF-8 letter check that text survives being written to JSON and
        // parsed again.
        live.title = "Bank \"Nord\" caf\xC3\xA9";
        live.subtitle = "main/savings";
        // The two aliases differ in case alone, so an import that merged them would fail the
        // comparison.
        live.aliases = {"nord", "Nord"};
        // The second field points at an attachment, a reference that has to follow the attachment
        // to its new id. The third is marked deleted further down.
        live.fields = {
            StashField{.name = "PIN", .value = "1234", .type = FieldType::accountNumber, .isSensitive = true},
            StashField{.name = "From scan", .value = "X1", .sourceAttachmentID = mebibyte.attachment.id},
            StashField{.name = "Old", .value = "gone"}};
        live.attachments = {empty.attachment, mebibyte.attachment, large.attachment};
        live.createdAt = Date{1700000000.0};
        trashed.title = "Old card";
        trashed.fields = {StashField{.name = "n", .value = "v"}};
        trashed.attachments = {gone.attachment};
        // The scratch card is recognised by this fixed id. Its two fields and one attachment
        // account for the three entries the round trip expects in scratchOrder.
        scratch.id = StashCard::scratchID();
        scratch.title = "Scratch";
        scratch.fields = {StashField{.name = "s1", .value = "a"}, StashField{.name = "s2", .value = "b"}};
        scratch.attachments = {noKey.attachment};

        // A key goes in for all five attachments, noKey included; its key is blanked afterwards by
        // a direct update.
        const CardRepository::WrappedKeys keys = {
            {empty.attachment.id, empty.wrappedKey}, {mebibyte.attachment.id, mebibyte.wrappedKey},
            {large.attachment.id, large.wrappedKey}, {gone.attachment.id, gone.wrappedKey},
            {noKey.attachment.id, noKey.wrappedKey},
        };
        EXPECT_OK(d.repository->insert({live, trashed, scratch}, keys));
        // One favourite card and two favourite fields make the three entries expected in
        // favoriteOrder.
        EXPECT_OK(d.repository->setFavorite(true, live.id));
        EXPECT_OK(d.repository->setFieldFavorite(true, live.fields[0].id));
        EXPECT_OK(d.repository->setFieldFavorite(true, scratch.fields[1].id));
        // Two uses of the same field must come out as one usage record with a count of 2.
        EXPECT_OK(d.repository->recordUse(live.fields[0].id, Date{1700000100.0}));
        EXPECT_OK(d.repository->recordUse(live.fields[0].id, Date{1700000200.0}));
        EXPECT_OK(d.repository->trash(trashed.id));
        // The column holds milliseconds, while Date above takes seconds. The id is given in upper
        // case, the form also used for the blob's file name.
        EXPECT_OK(d.sql("UPDATE field SET deletedAt = 1700000300000 WHERE id = '" + live.fields[2].id.upper() + "'"));
        EXPECT_OK(d.sql("UPDATE attachment SET wrappedKey = x'' WHERE id = '" + noKey.attachment.id.upper() + "'"));
        // Removing the file is not enough: refreshMissing lets the store learn of the loss, so the
        // exporter counts this blob as missing instead of reporting a failure. The noKey blob
        // keeps its file and therefore is reported.
        fs::remove(d.folder / "attachments" / gone.attachment.id.upper());
        d.store->refreshMissing(allIDs());
    }

    std::set<Uuid> allIDs() const
    {
        return {empty.attachment.id, mebibyte.attachment.id, large.attachment.id, gone.attachment.id,
                noKey.attachment.id};
    }
};

// The drawer's document with attachment ids (and what names them) moved to
// `mapping`; ids that are not attachments stay.
PortableDocument remapped(PortableDocument d, const std::map<Uuid, Uuid>& mapping)
{
    // Ids without a mapping pass through unchanged. scratchOrder needs this because it mixes field
    // ids, which an import keeps, with attachment ids, which it replaces.
    const auto map = [&](const Uuid& id) {
        const auto found = mapping.find(id);
        return found == mapping.end() ? id : found->second;
    };
    for (auto& card : d.cards) {
        for (auto& f : card.fields)
            if (f.sourceAttachmentId)
                f.sourceAttachmentId = map(*f.sourceAttachmentId);
        for (auto& a : card.attachments)
            a.id = map(a.id);
    }
    // The order is absent when the drawer has no scratch card, as the empty drawer test shows.
    if (d.scratchOrder)
        for (auto& id : *d.scratchOrder)
            id = map(id);
    return d;
}

} // namespace

// Exports a drawer, replaces that same drawer with the import, exports again and compares the two
// documents. A value lost or changed on either side shows up as a difference between them.
TEST(PortableExportTest, RoundTripThroughARealDrawer)
{
    Drawer d;
    Contents c(d);

    auto exporter = d.exporter();
    ASSERT_OK(exporter);
    PortableExporter& e = **exporter;
    // Just noKey is a failure. The removed blob was already known to be gone, so it is in
    // missingCount from the start.
    ASSERT_EQ(e.failures().size(), 1u);
    EXPECT_EQ(e.failures()[0].id, c.noKey.attachment.id);
    EXPECT_EQ(e.failures()[0].detail, "no content key recorded for attachment " + c.noKey.attachment.id.upper());
    EXPECT_EQ(e.missingCount(), 1); // the blob the store knows is gone

    const fs::path archive = d.temporaryRoot / "out.pelk";
    // An unapproved failure blocks the write before an archive appears at the destination.
    Status refused = e.write(archive, password);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<PortableAttachmentFailure>());
    EXPECT_FALSE(fs::exists(archive));
    // Approval moves the failure into the missing count, which goes from 1 to 2, and the same
    // exporter can then write.
    ASSERT_OK(e.approveFailures(e.failures()));
    EXPECT_EQ(e.missingCount(), 2);
    ASSERT_OK(e.write(archive, password));

    // A copy, because the exporter is destroyed a few lines down while the document is still
    // needed for the comparison.
    const PortableDocument original = e.document();
    ASSERT_TRUE(original.scratchOrder.has_value());
    EXPECT_EQ(original.scratchOrder->size(), 3u);
    ASSERT_EQ(original.favoriteOrder.size(), 3u);
    ASSERT_EQ(original.fieldUsage.size(), 1u);
    EXPECT_EQ(original.fieldUsage[0].count, 2);
    // Destroying the exporter must clear whatever it kept in the temporary root, leaving the
    // archive as the sole entry.
    exporter->reset();
    EXPECT_TRUE(namesIn(d.temporaryRoot) == std::vector<std::string>{"out.pelk"});

    // Import in place of the drawer, commit, reopen.
    std::set<Uuid> avoiding = original.allIDs();
    d.lock();
    // The restore takes the importer as a callable. The lambda passes six arguments and so leaves
    // the importer's seams at their default.
    VaultRestore restore(*d.vault,
                         [](const Vault& vault, const fs::path& a, std::string_view p, const std::set<Uuid>& avoid,
                            const VaultRestore::IsCancelled& cancelled, const VaultRestore::Progress& progress) {
                             return PortableImporter::prepare(vault, a, p, avoid, cancelled, progress);
                         });
    auto staged = restore.prepareRestore(archive, password, avoiding);
    ASSERT_OK(staged);
    // The live and the scratch card count as cards, and the trashed one is counted apart. All five
    // attachments are counted, although two have no content.
    EXPECT_EQ((*staged)->cardCount(), 2);
    EXPECT_EQ((*staged)->trashCount(), 1);
    EXPECT_EQ((*staged)->attachmentCount(), 5);
    // The empty attachment adds 0 and the two unavailable ones add nothing, so the total is
    // 4048576 bytes.
    EXPECT_EQ((*staged)->portableBytes(), 1048576 + 3000000);
    ASSERT_EQ((*staged)->unavailable().size(), 2u);
    std::set<std::string> lostNames;
    for (const auto& u : (*staged)->unavailable())
        lostNames.insert(u.fileName);
    EXPECT_EQ(lostNames, (std::set<std::string>{"gone.bin", "nokey.bin"}));
    ASSERT_OK(restore.commit(*staged, false));
    d.unlock();

    // The new attachment ids are known just to the reopened repository. They are collected from
    // live and trashed cards, since the lost gone.bin belongs to a trashed one, and handed to
    // refreshMissing so that the second export finds missing blobs and no failures.
    auto sets = d.repository->loadCardsAndTrash();
    ASSERT_OK(sets);
    std::set<Uuid> known;
    for (const auto& card : sets->live)
        for (const auto& a : card.attachments)
            known.insert(a.id);
    for (const auto& t : sets->trashed)
        for (const auto& a : t.card.attachments)
            known.insert(a.id);
    EXPECT_EQ(known.size(), 5u);
    d.store->refreshMissing(known);

    auto again = d.exporter();
    ASSERT_OK(again);
    EXPECT_TRUE((*again)->failures().empty());
    const PortableDocument imported = (*again)->document();

    // Attachments came back under new ids, card by card in the same order.
    std::map<Uuid, Uuid> mapping;
    ASSERT_EQ(imported.cards.size(), original.cards.size());
    // Cards and attachments are paired by position, so the size checks come first: they keep the
    // indexes valid and catch a dropped item before the mapping is built.
    for (std::size_t i = 0; i < original.cards.size(); ++i) {
        ASSERT_EQ(imported.cards[i].attachments.size(), original.cards[i].attachments.size());
        for (std::size_t j = 0; j < original.cards[i].attachments.size(); ++j) {
            const Uuid from = original.cards[i].attachments[j].id;
            const Uuid to = imported.cards[i].attachments[j].id;
            EXPECT_FALSE(avoiding.count(to));
            mapping[from] = to;
        }
    }
    PortableDocument expected = remapped(original, mapping);
    // The export time differs between the two runs by nature, so it is taken over before the
    // documents are compared as a whole.
    expected.exportedAt = imported.exportedAt;
    EXPECT_EQ(imported, expected);
    // The staged restore reports losses under the new ids, hence the lookup through the mapping.
    for (const auto& u : (*staged)->unavailable())
        EXPECT_TRUE(u.id == mapping[c.gone.attachment.id] || u.id == mapping[c.noKey.attachment.id]);

    // And byte for byte.
    const auto bytesOf = [&](const KeptAttachment& kept) {
        // The store finds a blob by id, so the original description is reused with the new id put
        // in.
        StashAttachment a = kept.attachment;
        a.id = mapping[kept.attachment.id];
        auto data = d.store->decryptedData(a);
        EXPECT_TRUE(data.ok()) << data.error().description();
        return data.ok() ? *data : Bytes();
    };
    EXPECT_EQ(bytesOf(c.empty), Bytes());
    EXPECT_EQ(bytesOf(c.mebibyte), test::patternBytes(1048576, 5));
    EXPECT_EQ(bytesOf(c.large), test::patternBytes(3000000, 6));
}

TEST(PortableExportTest, EmptyDrawerWritesOnlyTheDocument)
{
    Drawer d;
    auto exporter = d.exporter();
    ASSERT_OK(exporter);
    EXPECT_EQ((*exporter)->missingCount(), 0);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const fs::path archive = d.temporaryRoot / "empty.pelk";
    ASSERT_OK((*exporter)->write(archive, password, {},
                                 [&](std::int64_t a, std::int64_t b) { progress.emplace_back(a, b); }));
    // With nothing to copy, progress is still reported once, as 0 of 0.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
    Recorder recorder;
    auto read = VaultArchive::readPortable(archive, password, {}, recorder.callbacks());
    ASSERT_OK(read);
    EXPECT_TRUE(read->cards.empty());
    EXPECT_FALSE(read->scratchOrder.has_value());
    EXPECT_EQ(recorder.log, std::vector<std::string>{"document 0"});
}

// Covers failures found when the exporter is created, the rules for approving them, and a failure
// that first turns up while writing.
TEST(PortableExportTest, ApprovalsAndAFailureAppearingAfterCreation)
{
    Drawer d;
    const KeptAttachment a = d.keep(test::patternBytes(10, 1), "a.bin");
    const KeptAttachment b = d.keep(test::patternBytes(2500000, 2), "b.bin");
    const KeptAttachment later = d.keep(test::patternBytes(30, 3), "later.bin");
    StashCard card;
    card.title = "c";
    card.attachments = {a.attachment, b.attachment, later.attachment};
    ASSERT_OK(d.repository->insert(
        card,
        {{a.attachment.id, a.wrappedKey}, {b.attachment.id, b.wrappedKey}, {later.attachment.id, later.wrappedKey}}));
    // Two unreadable blobs: one damaged, one whose key does not open.
    {
        Bytes blob = test::readBytes(d.folder / "attachments" / a.attachment.id.upper());
        // A single changed bit in the last byte leaves the file present and of the right length,
        // so the damage shows when the content is decrypted.
        blob[blob.size() - 1] ^= 1;
        test::archive::writeBytes(d.folder / "attachments" / a.attachment.id.upper(), blob);
    }
    // The changed key goes into the row while the blob stays intact, so this failure comes from
    // the key and not from the content.
    Bytes otherKey = b.wrappedKey;
    otherKey[20] ^= 1;
    ASSERT_OK(d.queue->write([&](Database& db) {
        return db.execute("UPDATE attachment SET wrappedKey = ? WHERE id = ?", otherKey, b.attachment.id.upper());
    }));

    auto exporter = d.exporter();
    ASSERT_OK(exporter);
    PortableExporter& e = **exporter;
    ASSERT_EQ(e.failures().size(), 2u);

    // One listed failure is passed together with an unknown one. The call must refuse the whole
    // list: afterwards both failures are still open, so the valid entry was not approved on the
    // way.
    const PortableAttachmentFailure stranger(Uuid::random(), "x", "y");
    Status unknown = e.approveFailures({e.failures()[0], stranger});
    ASSERT_FALSE(unknown.ok());
    const PortableError* p = unknown.error().as<PortableError>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->detail, "unrecognized loss approval");
    EXPECT_EQ(e.failures().size(), 2u);
    // An empty list succeeds and approves nothing; it does not stand for approving everything.
    ASSERT_OK(e.approveFailures({}));
    EXPECT_EQ(e.failures().size(), 2u);

    ASSERT_OK(e.approveFailures({e.failures()[0]}));
    ASSERT_EQ(e.failures().size(), 1u);
    EXPECT_EQ(e.failures()[0].id, b.attachment.id);
    ASSERT_OK(e.approveFailures(e.failures()));

    // The third blob goes bad after creation: the write names it.
    fs::remove(d.folder / "attachments" / later.attachment.id.upper());
    const fs::path archive = d.temporaryRoot / "out.pelk";
    Status failed = e.write(archive, password);
    ASSERT_FALSE(failed.ok());
    const PortableAttachmentFailure* f = failed.error().as<PortableAttachmentFailure>();
    ASSERT_NE(f, nullptr) << failed.error().description();
    EXPECT_EQ(f->id, later.attachment.id);
    EXPECT_EQ(f->fileName, "later.bin");
    EXPECT_FALSE(fs::exists(archive));
    // The failed write adds the blob to the exporter's list, so it can be approved and the write
    // repeated without creating a new exporter. All three attachments then count as missing.
    ASSERT_EQ(e.failures().size(), 1u);
    ASSERT_OK(e.approveFailures(e.failures()));
    ASSERT_OK(e.write(archive, password));
    EXPECT_EQ(e.missingCount(), 3);
    auto read = VaultArchive::readPortable(archive, password, {}, {});
    ASSERT_OK(read);
    EXPECT_TRUE(read->present().empty());
}

// Totals are the plain sizes, 2500000 + 100 = 2500100. The first attachment advances in steps of
// 1048576 and ends with the remaining 402848; the second adds its 100 in one step.
TEST(PortableExportTest, ProgressCountsPlaintextBytes)
{
    Drawer d;
    const KeptAttachment a = d.keep(test::patternBytes(2500000, 1), "a.bin");
    const KeptAttachment b = d.keep(test::patternBytes(100, 2), "b.bin");
    StashCard card;
    card.title = "c";
    card.attachments = {a.attachment, b.attachment};
    ASSERT_OK(d.repository->insert(card, {{a.attachment.id, a.wrappedKey}, {b.attachment.id, b.wrappedKey}}));
    auto exporter = d.exporter();
    ASSERT_OK(exporter);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    ASSERT_OK((*exporter)->write(d.temporaryRoot / "p.pelk", password, {},
                                 [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); }));
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {0, 2500100}, {1048576, 2500100}, {2097152, 2500100}, {2500000, 2500100}, {2500100, 2500100}};
    EXPECT_EQ(progress, expected);
}

TEST(PortableExportTest, MoreThan20000CardsAreRefusedAndLeaveNoWorkFolder)
{
    Drawer d;
    // Rows are inserted with plain SQL inside one write, with a prepared statement reused for each
    // card. The explicit Status return type gives the error macros something to return.
    const auto insertCards = [&](int from, int to) {
        return d.queue->write([&](Database& db) -> Status {
            PELK_TRY_ASSIGN(Statement insert, db.prepare("INSERT INTO card (id,title,position,createdAt,updatedAt) "
                                                         "VALUES (?,?,?,0,0)"));
            for (int i = from; i < to; ++i)
                PELK_TRY(insert.execute(Uuid::random().upper(), "card", i));
            return success();
        });
    };
    // Exactly 20000 cards must still pass, which pins the limit to the first refused count, 20001.
    ASSERT_OK(insertCards(0, 20000));
    {
        auto exporter = d.exporter();
        ASSERT_OK(exporter);
        EXPECT_EQ((*exporter)->document().cards.size(), 20000u);
    }
    // The block above has ended, so the first exporter is gone and cannot account for a folder or
    // connection found below.
    ASSERT_OK(insertCards(20000, 20001));
    auto refused = d.exporter();
    ASSERT_FALSE(refused.ok());
    const PortableError* p = refused.error().as<PortableError>();
    ASSERT_NE(p, nullptr) << refused.error().description();
    EXPECT_EQ(p->detail, "card count");
    EXPECT_TRUE(namesIn(d.temporaryRoot).empty());
    EXPECT_EQ(d.connections.forFolder(d.folder)->count(), 1); // the drawer's own
}

// exportDrawer is tried in both forms, from an opened vault with its store and from a ready
// source. It hands back no exporter, so an unreadable attachment ends the export.
TEST(PortableExportTest, DrawerExportsOfferNoApproval)
{
    Drawer d;
    const KeptAttachment a = d.keep(test::patternBytes(10, 1), "a.bin");
    StashCard card;
    card.title = "c";
    card.attachments = {a.attachment};
    ASSERT_OK(d.repository->insert(card, {{a.attachment.id, a.wrappedKey}}));
    const fs::path archive = d.temporaryRoot / "direct.pelk";
    ASSERT_OK(PortableExport::exportDrawer(*d.opened, d.store, d.connections, SystemClock::shared(), d.temporaryRoot,
                                           archive, password));
    Recorder recorder;
    ASSERT_OK(VaultArchive::readPortable(archive, password, {}, recorder.callbacks()));
    EXPECT_EQ(recorder.attachments, std::vector<Bytes>{test::patternBytes(10, 1)});

    // An unreadable attachment fails the export with its failure.
    fs::remove(archive);
    // refreshMissing is not called here, so the absent file is an unexpected failure and not a
    // known missing blob.
    fs::remove(d.folder / "attachments" / a.attachment.id.upper());
    Status failed = PortableExport::exportDrawer(d.source(), d.connections, SystemClock::shared(), d.temporaryRoot,
                                                 archive, password);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().is<PortableAttachmentFailure>()) << failed.error().description();
    EXPECT_TRUE(namesIn(d.temporaryRoot).empty());
}

} // namespace portableExportTest
