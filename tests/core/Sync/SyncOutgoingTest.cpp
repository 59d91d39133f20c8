/*
 * Runs local edits through the outgoing side of a store, then replaces its content with a whole
 * generation stamped by another device. The first fixture joins a group and seeds registers; its
 * tests change rows through repo, collect registers with unsent and hand them to markSent, which
 * records what was sent. The second fixture adds replace, whose batches of registers become the
 * new content, and its tests then read the tables. Raw SQL sets up states such as a foreign device
 * on a register. A register without a device in syncRegister counts as unsent.
 */
#include "tests/core/Sync/SyncStoreFixture.h"

#include "core/Platform/Base64.h"

namespace syncOutgoingTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class SyncOutgoingTest : public SyncStoreFixture {
public:
    // A failed ASSERT in SetUp keeps gtest from running the test body, so the tests may rely on an
    // adopted group and seeded registers.
    void SetUp() override
    {
        SyncStoreFixture::SetUp();
        ASSERT_OK(store->adopt(groupA, true));
        ASSERT_OK(store->seed(clock.now()));
    }
    std::vector<SyncRegister> unsent()
    {
        auto regs = store->unsent(deviceA, material.keys());
        EXPECT_OK(regs);
        return regs.ok() ? *regs : std::vector<SyncRegister>{};
    }
    // The pointer leads into regs, so the vector must outlive it. IDs are compared as text, which
    // is why callers pass the lower-case form.
    static const SyncRegister* find(const std::vector<SyncRegister>& regs, const std::string& id,
                                    const std::string& name)
    {
        for (const auto& r : regs) {
            if (r.key.id == id && r.key.name == name)
                return &r;
        }
        return nullptr;
    }
};

TEST_F(SyncOutgoingTest, DerivedValuesGoOutComputed)
{
    StashCard c = card("Bank", {field("PIN", "1", true), field("Acct", "2")}, true);
    c.aliases = {"money", "cash"};
    ASSERT_OK(repo->insert(c));
    const Uuid a = addAttachment(c.id);
    const auto regs = unsent();
    const std::string id = c.id.lower();
    ASSERT_TRUE(find(regs, id, "aliases"));
    EXPECT_EQ(find(regs, id, "aliases")->value, SyncValue::strings({"money", "cash"}));
    EXPECT_EQ(find(regs, id, "itemOrder")->value,
              SyncValue::strings({c.fields[0].id.lower(), c.fields[1].id.lower(), a.lower()}));
    // Holds the card and its first field, the two created with true, but not the second field.
    EXPECT_EQ(find(regs, "vault", "favoriteOrder")->value, SyncValue::strings({id, c.fields[0].id.lower()}));
    EXPECT_EQ(find(regs, "vault", "cardOrder")->value, SyncValue::strings({id}));
    // The group form of the content key opens to the drawer's content key.
    const auto* key = find(regs, a.lower(), "contentKey");
    ASSERT_TRUE(key);
    // The register holds base64 text of the key in group form; importKey turns it into a form that
    // material.wrapping opens, and takes the attachment's ID as well.
    const Bytes sealed = base64Decode(*key->value.asString()).value();
    const Bytes rewrapped = material.keys().importKey(sealed, a).value();
    EXPECT_EQ(Crypto::open(material.wrapping, rewrapped).value(), Bytes(32, 0x42));
    // Without a stored digest the digest source is asked.
    EXPECT_EQ(find(regs, a.lower(), "blobDigest")->value, SyncValue::string(base64Encode(Bytes(32, 0xd1))));
    for (const auto& r : regs)
        EXPECT_EQ(r.stamp.device, deviceA);
    EXPECT_TRUE(std::is_sorted(regs.begin(), regs.end(), [](const auto& x, const auto& y) { return x.key < y.key; }));
}

TEST_F(SyncOutgoingTest, StoredDigestAndWithheldAttachment)
{
    StashCard c = card("C");
    ASSERT_OK(repo->insert(c));
    const Uuid good = addAttachment(c.id);
    ASSERT_OK(repo->recordBlobDigest(Bytes(32, 0xee), good));
    // This content key is sealed without material.wrapping, and that keeps all registers of this
    // attachment from going out.
    const Uuid bad = addAttachment(c.id, 5, Crypto::seal(Bytes(32, 9), Bytes(32, 1)).value());
    const auto counted = *store->unsentCount();
    const auto regs = unsent();
    EXPECT_EQ(find(regs, good.lower(), "blobDigest")->value, SyncValue::string(base64Encode(Bytes(32, 0xee))));
    for (const auto& r : regs)
        EXPECT_NE(r.key.id, bad.lower());
    EXPECT_EQ(*store->unsentCount(), counted);
    ASSERT_OK(store->markSent(regs, SyncDatabase::Cursor{deviceA, 1}));
    // What is left is exactly the registers of the withheld attachment, so holding them back does
    // not mark them as sent.
    EXPECT_EQ(*store->unsentCount(), count("SELECT count(*) FROM syncRegister WHERE id = '" + bad.lower() + "'"));
}

TEST_F(SyncOutgoingTest, DeletedAttachmentsKeyIsLeftOut)
{
    StashCard c = card("C");
    ASSERT_OK(repo->insert(c));
    const Uuid a = addAttachment(c.id);
    // Disable capture for the deletion so the "contentKey" register stays.
    exec("INSERT INTO meta (key, value) VALUES ('syncApplying', '1')");
    exec("DELETE FROM attachment");
    exec("DELETE FROM meta WHERE key = 'syncApplying'");
    const auto regs = unsent();
    // With the row gone there is no content key to rewrap and no digest to compute, while the
    // title register still goes out.
    EXPECT_FALSE(find(regs, a.lower(), "contentKey"));
    EXPECT_FALSE(find(regs, a.lower(), "blobDigest"));
    EXPECT_TRUE(find(regs, a.lower(), "title"));
    ASSERT_OK(store->markSent(regs, std::nullopt));
    EXPECT_EQ(text("SELECT device FROM syncRegister WHERE id = ? AND name = 'contentKey'", a.lower()), std::nullopt);
}

TEST_F(SyncOutgoingTest, EditBetweenUnsentAndMarkSentStaysUnsent)
{
    StashCard c = card("Before");
    ASSERT_OK(repo->insert(c));
    const auto regs = unsent();
    c.title = "After";
    ASSERT_OK(repo->update(c));
    ASSERT_OK(store->markSent(regs, SyncDatabase::Cursor{deviceA, 4}));
    // Only the title differs from what was sent. sentValue holds "Before" and value holds "After",
    // each as JSON text with its quotes.
    EXPECT_EQ(*store->unsentCount(), 1);
    const std::string id = c.id.lower();
    EXPECT_EQ(text("SELECT sentValue FROM syncRegister WHERE id = ? AND name = 'title'", id), "\"Before\"");
    EXPECT_EQ(text("SELECT value FROM syncRegister WHERE id = ? AND name = 'title'", id), "\"After\"");
    EXPECT_EQ(store->cursors()->at(deviceA), 4);
    // A lower position must not pull the cursor back: 2 after 4 leaves 4.
    ASSERT_OK(store->markSent({}, SyncDatabase::Cursor{deviceA, 2}));
    EXPECT_EQ(store->cursors()->at(deviceA), 4);

    // The snapshot carries the published version, not the edit.
    auto snap = store->snapshot();
    ASSERT_OK(snap);
    // Without this flag a snapshot lacking the title would pass unnoticed.
    bool seen = false;
    for (const auto& r : snap->registers) {
        if (r.key.id == id && r.key.name == "title") {
            EXPECT_EQ(r.value, SyncValue::string("Before"));
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(snap->cursors.at(deviceA), 4);
}

TEST_F(SyncOutgoingTest, NothingUnsentAndErasures)
{
    ASSERT_OK(store->markSent(unsent(), std::nullopt));
    EXPECT_TRUE(unsent().empty());
    EXPECT_EQ(*store->unsentCount(), 0);
    EXPECT_FALSE(*store->hasUnsent());
    StashCard c = card("Gone", {field("a", "b")});
    ASSERT_OK(repo->insert(c));
    const Uuid a = addAttachment(c.id);
    ASSERT_OK(repo->purge(c.id));
    // One card, one field and one attachment make three.
    EXPECT_EQ(*store->erasures(), 3);
    EXPECT_EQ(*store->deletedAttachments(), std::vector<Uuid>{a});
    ASSERT_OK(store->clearErasures(5));
    EXPECT_EQ(*store->erasures(), 0);
}

TEST_F(SyncOutgoingTest, AttachmentDigestsFromRowOrPublishedRegister)
{
    StashCard c = card("C");
    ASSERT_OK(repo->insert(c));
    const Uuid stored = addAttachment(c.id);
    const Uuid published = addAttachment(c.id);
    const Uuid neither = addAttachment(c.id);
    ASSERT_OK(repo->recordBlobDigest(Bytes(32, 1), stored));
    // The device is set along with the value, since a register counts as published only with one.
    // The attachment with neither source is absent from the result.
    exec("UPDATE syncRegister SET device = ?, value = ? WHERE id = ? AND name = 'blobDigest'", deviceB.lower(),
         SyncValue::string(base64Encode(Bytes(32, 2))).encode(), published.lower());
    auto digests = store->attachmentDigests();
    ASSERT_OK(digests);
    std::map<Uuid, Bytes> byID;
    for (const auto& d : *digests)
        byID[d.id] = d.digest;
    EXPECT_EQ(byID, (std::map<Uuid, Bytes>{{stored, Bytes(32, 1)}, {published, Bytes(32, 2)}}));
    (void)neither;
}

TEST_F(SyncOutgoingTest, SettledCardOrderIsMarkedOnlyWhenPlacesDiffer)
{
    ASSERT_OK(store->markSent(unsent(), std::nullopt));
    StashCard first = card("First");
    ASSERT_OK(repo->insert(first));
    ASSERT_OK(store->markSent(unsent(), std::nullopt));
    // A new card at the end, newest: every device places it there anyway.
    clock.advance(1'000);
    ASSERT_OK(repo->insert(card("Second")));
    exec("UPDATE syncRegister SET value = 'null' WHERE name = 'cardOrder'");
    ASSERT_OK(m_queue->write([](Database& db) { return SyncDatabase::settleCardOrder(db); }));
    // The order counts as sent without having gone out, since sorting by creation gives the same
    // places.
    EXPECT_EQ(text("SELECT device FROM syncRegister WHERE name = 'cardOrder'"), deviceA.lower());
    // Moved to the front: the order must travel.
    StashCard third = card("Third");
    ASSERT_OK(repo->insert(third));
    ASSERT_OK(repo->setPositions({third.id}));
    // Set by hand, so that the empty device afterwards can only come from settleCardOrder, which
    // marks the order as unsent.
    exec("UPDATE syncRegister SET device = ? WHERE name = 'cardOrder'", deviceA.lower());
    ASSERT_OK(m_queue->write([](Database& db) { return SyncDatabase::settleCardOrder(db); }));
    EXPECT_EQ(text("SELECT device FROM syncRegister WHERE name = 'cardOrder'"), std::nullopt);
}

// --- Replacement ---

class SyncReplaceTest : public SyncOutgoingTest {
public:
    // The tests give their registers times 1 or 2 above this one, so they lie after the epoch.
    const SyncStamp epoch{SyncHLC(at(1'800'000'000'000)), deviceB};
    // The result has two levels: an error is a failed call, while an empty optional means that
    // ifRevision did not match and nothing was replaced. Without ifRevision the revision is not
    // checked.
    Result<std::optional<SyncApplyResult>> replace(const std::vector<std::vector<SyncRegister>>& batches,
                                                   std::optional<std::int64_t> ifRevision = std::nullopt,
                                                   std::map<Uuid, SyncDatabase::DeviceCursor> cursors = {})
    {
        return store->replace(batches, epoch, cursors, deviceA, material.keys(), clock.now(),
                              SyncDatabase::Notice{deviceB, std::nullopt}, ifRevision);
    }
};

TEST_F(SyncReplaceTest, RevisionCheck)
{
    ASSERT_OK(repo->insert(card("Mine")));
    const auto revision = this->revision();
    const auto before = registers();
    auto refused = replace({}, revision + 1);
    ASSERT_OK(refused);
    EXPECT_FALSE(refused->has_value());
    EXPECT_EQ(registers(), before);
    EXPECT_EQ(count("SELECT count(*) FROM card"), 1);
    EXPECT_EQ(meta("syncApplying"), std::nullopt);
    auto done = replace({}, revision);
    ASSERT_OK(done);
    ASSERT_TRUE(done->has_value());
    EXPECT_TRUE((*done)->changed);
}

TEST_F(SyncReplaceTest, EmptyGenerationLeavesAnEmptyDrawer)
{
    StashCard c = card("Mine", {field("a", "b")});
    ASSERT_OK(repo->insert(c));
    const Uuid a = addAttachment(c.id);
    // Gives the store a cursor to lose: replace gets none here, so syncCursor must end up empty.
    ASSERT_OK(store->advance({{deviceB, 3}}));
    auto done = replace({});
    ASSERT_OK(done);
    EXPECT_EQ((*done)->removedAttachments, std::vector<Uuid>{a});
    EXPECT_EQ(count("SELECT count(*) FROM card") + count("SELECT count(*) FROM field"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM syncCursor"), 0);
    EXPECT_EQ(std::stoll(*meta("syncHLC")), static_cast<std::int64_t>(epoch.hlc.rawValue()));
    EXPECT_EQ(meta("syncEpoch"), epoch.token());
    EXPECT_EQ(meta("syncRestored"), epoch.token() + "|");
    EXPECT_EQ(meta("syncEpochSnapshot"), "1");
    // Rows removed by a replacement must not count as local edits to send.
    EXPECT_EQ(*store->unsentCount(), 0);
}

TEST_F(SyncReplaceTest, KeysMergeAcrossBatchesInEitherOrder)
{
    const std::string c = Uuid::random().lower();
    const auto older = reg(SyncEntity::card, c, "title", SyncValue::string("Older"), at(1'800'000'000'001));
    const auto newer = reg(SyncEntity::card, c, "title", SyncValue::string("Newer"), at(1'800'000'000'002));
    const auto created = reg(SyncEntity::card, c, "createdAt", SyncValue::integer(1), at(1'800'000'000'001));
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        // "Older" and "Newer" share a key across batches. With flip the older one comes last, so
        // taking the last batch would leave "Older"; the clock has to decide. The second pass runs
        // on the store left by the first.
        std::vector<std::vector<SyncRegister>> batches = {{older, created}, {newer}};
        if (flip)
            std::swap(batches[0], batches[1]);
        ASSERT_OK(replace(batches));
        EXPECT_EQ(text("SELECT title FROM card"), "Newer");
        EXPECT_EQ(*store->unsentCount(), 0);
        // The beaten value came from the same generation, so it is not recorded as overwritten.
        EXPECT_EQ(count("SELECT count(*) FROM syncOverwritten"), 0);
    }
}

TEST_F(SyncReplaceTest, UnknownRowsGoAndSourceLinksAreCleared)
{
    // The generation knows the local card and its field, not the attachment
    // the field was taken from, nor the second card.
    StashCard local = card("Local", {field("n", "v")});
    ASSERT_OK(repo->insert(local));
    ASSERT_OK(repo->insert(card("Unknown")));
    const Uuid a = addAttachment(local.id);
    exec("UPDATE field SET sourceAttachmentId = ?", a.upper());
    const std::string c = local.id.lower();
    const std::string f = local.fields[0].id.lower();
    // The last register has an upper-case ID, unlike the others, and must leave nothing in
    // syncRegister.
    std::vector<SyncRegister> gen = {
        reg(SyncEntity::card, c, "title", SyncValue::string("Kept"), at(1'800'000'000'001)),
        reg(SyncEntity::card, c, "createdAt", SyncValue::integer(1), at(1'800'000'000'001)),
        reg(SyncEntity::field, f, "cardId", SyncValue::string(c), at(1'800'000'000'001)),
        reg(SyncEntity::field, f, "value", SyncValue::string("w"), at(1'800'000'000'001)),
        reg(SyncEntity::field, Uuid::random().upper(), "name", SyncValue::string("dropped"), at(1'800'000'000'001)),
    };
    auto done = replace({gen});
    ASSERT_OK(done);
    // The generation has the card but no register of its attachment, so the attachment goes
    // although its card stays.
    EXPECT_EQ((*done)->removedAttachments, std::vector<Uuid>{a});
    // group_concat joins all titles, so this also shows that "Unknown" is gone.
    EXPECT_EQ(text("SELECT group_concat(title) FROM card"), "Kept");
    EXPECT_EQ(text("SELECT value FROM field"), "w");
    EXPECT_EQ(count("SELECT count(*) FROM field WHERE sourceAttachmentId IS NULL"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM syncRegister WHERE value = '\"dropped\"'"), 0);
    EXPECT_EQ(*store->unsentCount(), 0);
}

} // namespace

} // namespace syncOutgoingTest
