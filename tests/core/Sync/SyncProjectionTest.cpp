/*
 * Replays sequences of arriving sync registers and checks that projecting them into card rows step
 * by step ends where a full search of the drawer does. The test's table describes shapes, each a
 * list of steps, and run() plays one shape on two new databases. Within a step, registers stored
 * directly come first, then a local save, then the engine's own rows, and the apply that must take
 * all of it into account comes last. The results of the two applies and a text dump of both
 * databases are then compared.
 */
#include "tests/core/Sync/SyncStoreFixture.h"

#include "core/Platform/Base64.h"

namespace syncProjectionTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Regs = std::vector<SyncRegister>;

// Two drawers take the same registers. One goes through a single register
// store, whose projections start from what the previous one left pending;
// the other through a fresh store for every apply, which searches the whole
// drawer each time. After every step both must hold the same rows, registers
// and counts and report the same.
class SyncProjectionTest : public SyncStoreFixture {
public:
    void SetUp() override
    {
        SyncStoreFixture::SetUp();
        // Keys of another group. Content keys here are sealed under `material`, so a step that
        // applies with these keys cannot open them.
        stranger.group = keysOf(Bytes(32, 0x77));
    }

    // Either pointer stays null when opening failed, so callers check repo before they use the
    // drawer.
    struct Drawer {
        std::shared_ptr<DatabaseQueue> queue;
        std::shared_ptr<CardRepository> repo;
    };
    // A seeded drawer of the group in a file of its own.
    Drawer drawer(const std::string& name)
    {
        Drawer out;
        // The database key is the same fixed one for every drawer; only the file name tells two
        // drawers apart.
        auto queue = DatabaseQueue::open(dir / name, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
        EXPECT_OK(queue);
        if (!queue)
            return out;
        out.queue = *queue;
        auto repository = makeRepository(out.queue, clock);
        EXPECT_OK(repository);
        if (repository)
            out.repo = *repository;
        SyncDatabase registers(out.queue);
        // The group is adopted before seeding, and both drawers take the same path from here, so
        // they start out equal and any later difference comes from the steps.
        EXPECT_OK(registers.adopt(groupA, false));
        EXPECT_OK(registers.seed(clock.now()));
        return out;
    }

    // One step of a shape: registers arriving (none for a quiet round),
    // under content keys that open them or not, a card saved on this
    // computer, or registers written into the drawer outside any apply (as
    // a join's base or a restore writes them), left for the next projection;
    // or the engine's rows kept aside (the read mark, the group file), which
    // leave what was left pending as it was.
    struct Step {
        // The shapes fill these members by position, as in {{}, false, local}, so their order is
        // part of the table's meaning and a new member belongs at the end.
        Regs regs;
        bool strangeKeys = false;
        std::optional<StashCard> local = std::nullopt;
        Regs stored = {};
        // Acts on the kept drawer only, the one whose store has something to remember.
        bool aside = false;
    };

    // The name becomes part of the two database files, so it has to differ from shape to shape.
    void run(const std::string& name, const std::vector<Step>& steps)
    {
        const Drawer kept = drawer(name + "-kept.sqlite");
        const Drawer whole = drawer(name + "-whole.sqlite");
        ASSERT_TRUE(kept.repo && whole.repo);
        // Lives through the whole loop. It is the one store here that carries pending work from
        // step to step; were it made anew inside the loop, both sides would search everything and
        // the comparison would prove nothing.
        SyncDatabase keptRegisters(kept.queue);
        // Later than the clocks of the registers in the shapes: the first apply runs at
        // 1'800'000'101'000, while tick(5) is 1'800'000'005'000.
        std::int64_t ms = 1'800'000'100'000;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = steps[i];
            for (const Drawer* drawer : {&kept, &whole}) {
                // Written through the queue and not through keptRegisters, so that store gets no
                // call that tells it of the new registers. Its next apply has to find them all the
                // same.
                ASSERT_OK(drawer->queue->write([&](Database& db) -> Status {
                    for (const SyncRegister& reg : step.stored)
                        PELK_TRY(SyncDatabase::store(db, reg));
                    return success();
                }));
            }
            if (step.local) {
                // The same card, ID included, goes into both drawers, so later registers can
                // address it in either.
                ASSERT_OK(kept.repo->insert({*step.local}, {}));
                ASSERT_OK(whole.repo->insert({*step.local}, {}));
            }
            if (step.aside) {
                // The step number goes into both writes, so they differ from one step to the next.
                // The other drawer gets neither, which does not upset the comparison because
                // contents() leaves these rows out.
                ASSERT_OK(
                    keptRegisters.setReadMark({{{deviceB, static_cast<std::int64_t>(i)}}, SyncHLC(tick(1))}, groupA));
                ASSERT_OK(keptRegisters.setGroupFile("{\"step\":" + std::to_string(i) + "}"));
            }
            const SyncKeyMaterial& keys = step.strangeKeys ? stranger : material;
            // Advanced once per step and handed to both applies; with a time of their own each,
            // rows stamped with it could differ between the drawers.
            const Date now = Date::fromMillis(ms += 1000);
            auto incremental = keptRegisters.apply(step.regs, deviceA, std::nullopt, std::nullopt, keys.keys(), now);
            auto searched =
                SyncDatabase(whole.queue).apply(step.regs, deviceA, std::nullopt, std::nullopt, keys.keys(), now);
            ASSERT_OK(incremental);
            ASSERT_OK(searched);
            // The two ways may come upon removed attachments in a different order. Only the set
            // matters, so both lists are sorted before they are compared.
            std::sort(incremental->removedAttachments.begin(), incremental->removedAttachments.end());
            std::sort(searched->removedAttachments.begin(), searched->removedAttachments.end());
            EXPECT_EQ(*incremental, *searched);
            EXPECT_EQ(contents(kept.queue), contents(whole.queue));
            // The reads every round makes, from the store that remembers
            // them and from a fresh one, over the same rows.
            SyncDatabase fresh(kept.queue);
            const auto wanted = keptRegisters.attachmentDigests();
            const auto deleted = keptRegisters.deletedAttachments();
            ASSERT_OK(wanted);
            ASSERT_OK(deleted);
            EXPECT_EQ(*wanted, fresh.attachmentDigests().value());
            EXPECT_EQ(*deleted, fresh.deletedAttachments().value());
        }
    }

    // Every row of the card tables (the wrapped keys aside: each drawer
    // wraps under a fresh nonce), every register and the drawer's counts.
    static std::vector<std::string> contents(const std::shared_ptr<DatabaseQueue>& queue)
    {
        std::vector<std::string> out;
        // Each query has a fixed order, so equal tables give equal lists however the rows got in.
        // The digest passes through hex() because every column is read as text. From meta only two
        // keys are taken, which leaves out what a step sets aside.
        const char* const queries[] = {
            "SELECT id, title, subtitle, isFavorite, position, favoritePosition, createdAt, updatedAt, deletedAt "
            "FROM card ORDER BY id",
            "SELECT id, cardId, name, value, type, isSensitive, isFavorite, sourceAttachmentId, position, "
            "favoritePosition, createdAt, updatedAt FROM field ORDER BY id",
            "SELECT id, cardId, title, fileName, contentType, byteSize, hex(blobDigest), position, createdAt, "
            "updatedAt FROM attachment ORDER BY id",
            "SELECT cardId, alias, position FROM cardAlias ORDER BY cardId, position",
            // Local saves are stamped by the drawer's own clock: their
            // clocks differ between the drawers.
            "SELECT entity, id, name, value, device, CASE WHEN device IS NULL THEN 0 ELSE hlc END, sentValue, "
            "sentDevice FROM syncRegister ORDER BY entity, id, name",
            "SELECT entity, id, name, value, byDevice FROM syncOverwritten ORDER BY entity, id, name",
            "SELECT key, value FROM meta WHERE key IN ('revision', 'syncErased') ORDER BY key",
        };
        EXPECT_OK(queue->read([&](Database& db) -> Status {
            for (const char* sql : queries) {
                PELK_TRY(db.query(sql, [&](Row& row) {
                    std::string line;
                    // Null is written as a sign of its own, so it does not look like empty text,
                    // and each column ends with a bar to keep neighbours apart.
                    for (int c = 0; c < row.columnCount(); ++c)
                        line += row.optionalText(c).value_or("∅") + "|";
                    out.push_back(std::move(line));
                }));
            }
            return success();
        }));
        return out;
    }

    // Random on every run, so the sort order among the cards or fields of a shape changes too and
    // no shape can lean on it.
    static std::string newID() { return Uuid::random().lower(); }
    // Clocks n seconds after a fixed start: tick(2) is one second later than tick(1). Shapes use n
    // to say which write is newer, whatever the order of arrival.
    static std::uint64_t tick(int n) { return at(1'800'000'000'000 + n * 1000); }

    // The registers of a whole card. createdAt depends on n, so a card made with 2 differs from
    // one made with 1 in its content as well as in its clocks.
    static Regs cardRegs(const std::string& id, const std::string& title, int n, bool favorite = false)
    {
        return {reg(SyncEntity::card, id, "title", SyncValue::string(title), tick(n)),
                reg(SyncEntity::card, id, "isFavorite", SyncValue::boolean(favorite), tick(n)),
                reg(SyncEntity::card, id, "createdAt", SyncValue::integer(1'000 + n), tick(n))};
    }
    // The parent card is a register like the others, so a shape can move the field by sending a
    // newer "cardId" alone. The value carries n, as in "value 1", which shows in the dump which
    // write won.
    static Regs fieldRegs(const std::string& id, const std::string& cardID, int n, bool favorite = false)
    {
        return {reg(SyncEntity::field, id, "cardId", SyncValue::string(cardID), tick(n)),
                reg(SyncEntity::field, id, "name", SyncValue::string("Name"), tick(n)),
                reg(SyncEntity::field, id, "value", SyncValue::string("value " + std::to_string(n)), tick(n)),
                reg(SyncEntity::field, id, "type", SyncValue::string("text"), tick(n)),
                reg(SyncEntity::field, id, "isFavorite", SyncValue::boolean(favorite), tick(n)),
                reg(SyncEntity::field, id, "createdAt", SyncValue::integer(2'000 + n), tick(n))};
    }
    Regs attachmentRegs(const std::string& id, const std::string& cardID, int n) const
    {
        // A content key of 32 bytes is wrapped under this group's keys and exported for this very
        // attachment ID. It therefore opens under `material` and not under `stranger`, which is
        // why this helper is not static.
        const Bytes sealed = material.keys().exportKey(material.wrap(Bytes(32, 0x33)), uuid(id)).value();
        return {reg(SyncEntity::attachment, id, "cardId", SyncValue::string(cardID), tick(n)),
                reg(SyncEntity::attachment, id, "title", SyncValue::string("Scan"), tick(n)),
                reg(SyncEntity::attachment, id, "fileName", SyncValue::string("scan.pdf"), tick(n)),
                reg(SyncEntity::attachment, id, "contentType", SyncValue::string("application/pdf"), tick(n)),
                reg(SyncEntity::attachment, id, "byteSize", SyncValue::integer(10), tick(n)),
                reg(SyncEntity::attachment, id, "contentKey", SyncValue::string(base64Encode(sealed)), tick(n)),
                reg(SyncEntity::attachment, id, "blobDigest", SyncValue::string(base64Encode(Bytes(32, 7))), tick(n)),
                reg(SyncEntity::attachment, id, "createdAt", SyncValue::integer(3'000 + n), tick(n))};
    }
    // A single change to one item. It takes n, not a clock, and turns it into one with tick().
    static SyncRegister one(SyncEntity entity, const std::string& id, const std::string& name, SyncValue value, int n)
    {
        return reg(entity, id, name, std::move(value), tick(n));
    }
    // Puts the lists one after the other, without sorting or dropping repeats, so a shape decides
    // the order in which registers are handed to the apply.
    static Regs join(std::initializer_list<Regs> parts)
    {
        Regs out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    SyncKeyMaterial stranger;
};

TEST_F(SyncProjectionTest, StartingFromWhatWasLeftPendingEqualsSearchingTheWholeDrawer)
{
    const std::string c1 = newID(), c2 = newID(), c3 = newID();
    const std::string f1 = newID(), f2 = newID(), f3 = newID();
    const std::string a1 = newID();
    const SyncValue yes = SyncValue::boolean(true);
    const std::string vault(SyncRegisterKey::vaultID);
    // The vault's registers share one fixed ID; the orders of cards and favourites hang on it and
    // not on a card.
    StashCard local = RepositoryFixture::card("typed here");
    // Made once, before the table, because one shape both saves this card locally and later sends
    // a new title to its ID.
    local.fields = {RepositoryFixture::field("Note", "kept")};

    struct Shape {
        const char* name;
        // Played in order on the same two drawers. An empty step is a quiet round: nothing
        // arrives, so a row may change only through work left pending.
        std::vector<Step> steps;
    };
    // Most shapes make a part wait for another and put quiet rounds between them, so pending work
    // must survive rounds that cannot finish it. In the second, f1 comes with clock 1, waits
    // through a round and needs c1, which arrives with clock 2. The early purge has clock 5, and
    // the card it ends arrives afterwards with clock 1. The attachment is applied twice with
    // `true`, under the stranger's keys, and then twice without new registers under the right
    // ones, so the later rounds must take it up by themselves.
    const std::vector<Shape> shapes{
        {"a card and its field arrive whole, then quiet rounds",
         {{join({cardRegs(c1, "One", 1), fieldRegs(f1, c1, 1)})}, {}, {}}},
        {"a field arrives before its card", {{fieldRegs(f1, c1, 1)}, {}, {cardRegs(c1, "One", 2)}, {}}},
        {"a card's parts arrive in two logs",
         {{{one(SyncEntity::card, c1, "title", SyncValue::string("One"), 1)}},
          {},
          {{one(SyncEntity::card, c1, "createdAt", SyncValue::integer(5), 2)}},
          {}}},
        {"a field moves to a card not here yet, which comes later",
         {{join({cardRegs(c1, "One", 1), fieldRegs(f1, c1, 1), fieldRegs(f2, c1, 1)})},
          {{one(SyncEntity::field, f1, "cardId", SyncValue::string(c2), 2)}},
          {},
          {cardRegs(c2, "Two", 3)},
          {}}},
        {"a purge takes a card's rows; a child moved away later comes back",
         {{join({cardRegs(c1, "One", 1), cardRegs(c2, "Two", 1), fieldRegs(f1, c1, 1), fieldRegs(f2, c1, 1),
                 attachmentRegs(a1, c1, 1)})},
          {{one(SyncEntity::card, c1, "purged", yes, 2)}},
          {},
          {{one(SyncEntity::field, f2, "cardId", SyncValue::string(c2), 3)}},
          {}}},
        {"a purge arrives before the card it ends",
         {{{one(SyncEntity::card, c1, "purged", yes, 5)}}, {cardRegs(c1, "One", 1)}, {fieldRegs(f1, c1, 1)}, {}}},
        {"a field is deleted, another edited",
         {{join({cardRegs(c1, "One", 1), fieldRegs(f1, c1, 1), fieldRegs(f2, c1, 1)})},
          {{one(SyncEntity::field, f1, "deleted", yes, 2),
            one(SyncEntity::field, f2, "value", SyncValue::string("changed"), 2)}},
          {}}},
        {"an attachment whose key opens only later",
         {{join({cardRegs(c1, "One", 1), attachmentRegs(a1, c1, 1)}), true}, {{}, true}, {}, {}}},
        {"favourites come and go, with the orders",
         {{join({cardRegs(c1, "One", 1, true), cardRegs(c2, "Two", 1), cardRegs(c3, "Three", 1),
                 fieldRegs(f1, c2, 1, true)})},
          {{one(SyncEntity::card, c2, "isFavorite", yes, 2)}},
          {},
          {{one(SyncEntity::field, f1, "isFavorite", SyncValue::boolean(false), 3),
            one(SyncEntity::vault, vault, "cardOrder", SyncValue::strings({c3, c1, c2}), 3)}},
          {},
          {{one(SyncEntity::vault, vault, "favoriteOrder", SyncValue::strings({c2, c1}), 4)}},
          {{one(SyncEntity::card, c3, "purged", yes, 5)}},
          {}}},
        {"items reordered on one card, aliases on another",
         {{join({cardRegs(c1, "One", 1), cardRegs(c2, "Two", 1), fieldRegs(f1, c1, 1), fieldRegs(f2, c1, 1),
                 fieldRegs(f3, c1, 1)})},
          {{one(SyncEntity::card, c1, "itemOrder", SyncValue::strings({f3, f1, f2}), 2),
            one(SyncEntity::card, c2, "aliases", SyncValue::strings({"two", "deux"}), 2)}},
          {}}},
        {"a card saved here between rounds, waiting parts still waiting",
         {{fieldRegs(f1, c1, 1)},
          {{}, false, local},
          {{one(SyncEntity::card, local.id.lower(), "title", SyncValue::string("edited there"), 2)}},
          {cardRegs(c1, "One", 3)},
          {}}},
        {"registers written outside an apply between quiet rounds",
         {{join({cardRegs(c1, "One", 1), attachmentRegs(a1, c1, 1)})},
          {},
          {},
          {{}, false, std::nullopt, join({cardRegs(c2, "Two", 2), fieldRegs(f2, c2, 2)})},
          {},
          {{}, false, std::nullopt, {one(SyncEntity::card, c1, "title", SyncValue::string("Uno"), 3)}},
          {},
          {{}, false, std::nullopt, {one(SyncEntity::attachment, a1, "deleted", yes, 4)}},
          {},
          {}}},
        {"the engine's rows kept aside between rounds, waiting parts still waiting",
         {{join({fieldRegs(f1, c1, 1), attachmentRegs(a1, c2, 1)})},
          {{}, false, std::nullopt, {}, true},
          {{}, false, std::nullopt, {}, true},
          {cardRegs(c1, "One", 2)},
          {{}, false, std::nullopt, {}, true},
          {cardRegs(c2, "Two", 3)},
          {{}, false, std::nullopt, {}, true},
          {}}},
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(shapes[i].name);
        // Every shape gets two new drawers through its index. A fatal assertion leaves run() only,
        // so the remaining shapes are still played.
        run("shape" + std::to_string(i), shapes[i].steps);
    }
}

} // namespace

} // namespace syncProjectionTest
