/*
 * Drives the sync store over a real database and checks what it leaves in the meta, syncRegister,
 * syncCursor and syncOverwritten tables. The usual path is adopt, which binds the vault to a
 * group, then seed, which turns the stored cards into registers, then ordinary edits, and finally
 * disable or another adopt. The tests call the store through its gate, but read and plant rows
 * directly on the queue, so they can look at the state even while the gate is closed. Several
 * cases overwrite a meta text by hand to fix what malformed or out-of-range values read as.
 */
#include "tests/core/Sync/SyncStoreFixture.h"

#include "core/Vault/SyncSchema.h"
#include "core/Vault/VaultError.h"

#include <thread>

namespace syncDatabaseTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Inherits the store, repository, gate counters and group and device ids from the fixture, and
// adds one fixed epoch and a way to compare the whole meta table.
class SyncDatabaseTest : public SyncStoreFixture {
public:
    const SyncStamp epochStamp{SyncHLC(at(1'700'000'100'000)), deviceA};
    std::string metaDump()
    {
        // The sorted subquery hands the rows over in key order, so two dumps can be compared as
        // plain strings to prove that a call wrote nothing to meta.
        return text("SELECT group_concat(key || '=' || value, ';') FROM (SELECT * FROM meta ORDER BY key)")
            .value_or("");
    }
};

// --- The entry gate ---

TEST_F(SyncDatabaseTest, RefusedGateRunsNoStatement)
{
    // Counts committed transactions, to show that a refusal comes before any write and not by way
    // of a commit.
    int commits = 0;
    m_queue->addCommitObserver([&] { ++commits; });
    gates.closed = true;
    struct Case {
        const char* name;
        std::function<Error()> call;
    };
    // The calls return different result types; each lambda reduces its own to the error, so one
    // loop can demand the same refusal from all of them.
    const std::vector<Case> cases = {
        {"enable", [&] { return store->enable().error(); }},
        {"adopt", [&] { return store->adopt(groupA, true).error(); }},
        {"clock", [&] { return store->clock().error(); }},
        {"seed", [&] { return store->seed(clock.now()).error(); }},
        {"apply",
         [&] { return store->apply({}, deviceA, std::nullopt, std::nullopt, material.keys(), clock.now()).error(); }},
        {"unsent", [&] { return store->unsent(deviceA, material.keys()).error(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Error error = c.call();
        EXPECT_TRUE(error.is<VaultError>(VaultError::Code::notOpen));
        EXPECT_EQ(error.description(), "the vault is not open");
    }
    EXPECT_EQ(commits, 0);
    // A refused call is not counted as an entry, so it owes no leave either.
    EXPECT_EQ(gates.entries, 0);
    // This call returns a plain map with no room for an error, so a closed gate shows as an empty
    // map and it cannot join the table above.
    EXPECT_TRUE(store->unreadableSince(groupA).empty());
}

TEST_F(SyncDatabaseTest, LeaveRunsAfterSuccessAndFailure)
{
    ASSERT_OK(store->enable());
    EXPECT_EQ(gates.leaves, 1);
    // A stored value that does not decode fails the apply inside the gate.
    exec("INSERT INTO syncRegister (entity, id, name, value, hlc, device) VALUES ('card', ?, 'title', 'nonsense', 1, "
         "NULL)",
         deviceA.lower());
    // Names the same entity, id and name as the broken row, so the merge has to read that stored
    // value. An incoming register for another key would not meet it.
    auto applied = store->apply(std::vector<SyncRegister>{reg(SyncEntity::card, deviceA.lower(), "title",
                                                              SyncValue::string("T"), at(1'800'000'000'000))},
                                deviceA, std::nullopt, std::nullopt, material.keys(), clock.now());
    EXPECT_FALSE(applied.ok());
    // One entry for enable and one for apply; the row planted by exec goes around the gate. Leaves
    // must match entries even though the second call failed, or the gate would stay occupied.
    EXPECT_EQ(gates.entries, 2);
    EXPECT_EQ(gates.leaves, 2);
    EXPECT_EQ(gates.inside, 0);
}

TEST_F(SyncDatabaseTest, LockDuringWriteLetsItFinishAndRefusesTheNext)
{
    ASSERT_OK(store->adopt(groupA, true));
    // A lock arrives while the write holds the queue: set the closed flag from
    // inside a commit observer of that very transaction.
    const auto token = m_queue->addCommitObserver([&] { gates.closed = true; });
    ASSERT_OK(store->setEpoch(epochStamp));
    m_queue->removeCommitObserver(token);
    // Read past the gate, which is closed by now: the value set by the interrupted write was
    // committed whole. The next call through the store is the first to be refused.
    EXPECT_EQ(meta("syncEpoch"), epochStamp.token());
    EXPECT_TRUE(store->epoch().error().is<VaultError>(VaultError::Code::notOpen));
    EXPECT_EQ(gates.inside, 0);
}

// --- Schema operations ---

TEST_F(SyncDatabaseTest, SeedJoiningFoundingAndTwice)
{
    StashCard c = card("Bank", {field("PIN", "1234")});
    ASSERT_OK(repo->insert(c));
    const std::string id = c.id.lower();
    {
        SCOPED_TRACE("joining: every register at clock 0");
        // The second argument is false for joining and true for founding. Joining seeds at clock
        // 0, so any value the group stamped with a real clock is newer than the local one.
        ASSERT_OK(store->adopt(groupA, false));
        ASSERT_OK(store->seed(clock.now()));
        auto regs = registers();
        // A register holds its value as JSON text, so the title Bank is stored with its quotes. A
        // seeded register at clock 0 has no device.
        EXPECT_EQ(regs.at("card/" + id + "/title"), (Reg{"\"Bank\"", 0, std::nullopt}));
        EXPECT_EQ(regs.at("vault/vault/cardOrder").hlc, 0);
        // A field's registers are keyed by the field's own id, not by the id of its card.
        EXPECT_EQ(regs.at("field/" + c.fields[0].id.lower() + "/value").value, "\"1234\"");
        EXPECT_EQ(regs.count("card/" + id + "/itemOrder"), 1u);
        EXPECT_EQ(meta("syncSeeded"), "1");
        // The text 0 stands for no epoch, both here and after the slash in the lineage.
        EXPECT_EQ(meta("syncEpoch"), "0");
        EXPECT_EQ(meta("syncLineage"), groupA.lower() + "/0");
    }
    {
        SCOPED_TRACE("founding: the ticked clock, the flag gone");
        // Disabling drops the registers but not the cards, so the next seed rebuilds them from the
        // same card under the new group.
        ASSERT_OK(store->disable());
        ASSERT_OK(store->adopt(groupB, true));
        // Set by the founding adopt and used up by the seed: the flag is what tells the seed to
        // stamp with a ticked clock in place of 0.
        EXPECT_EQ(meta("syncFounding"), "1");
        ASSERT_OK(store->seed(clock.now()));
        EXPECT_EQ(meta("syncFounding"), std::nullopt);
        auto regs = registers();
        // The seed ticks once and gives that single clock to its registers, so title and createdAt
        // both equal the stored syncHLC.
        const std::int64_t ticked = std::stoll(*meta("syncHLC"));
        EXPECT_GT(ticked, 0);
        EXPECT_EQ(regs.at("card/" + id + "/title").hlc, ticked);
        EXPECT_EQ(regs.at("card/" + id + "/createdAt").hlc, ticked);
    }
    {
        SCOPED_TRACE("twice: only the clock moves");
        const auto before = registers();
        const auto clockBefore = std::stoll(*meta("syncHLC"));
        ASSERT_OK(store->seed(clock.now()));
        EXPECT_EQ(registers(), before);
        EXPECT_GT(std::stoll(*meta("syncHLC")), clockBefore);
    }
}

TEST_F(SyncDatabaseTest, ClearAndDisableKeepLineageRestoreMarkAndUnreadable)
{
    ASSERT_OK(store->adopt(groupA, true));
    ASSERT_OK(store->seed(clock.now()));
    // markRestore works on a database handle, not on the store, so the test opens the write
    // itself. The backup date is kept in milliseconds and comes back below as 5'000.
    ASSERT_OK(m_queue->write(
        [&](Database& db) { return SyncDatabase::markRestore(db, epochStamp, Date::fromMillis(5'000)); }));
    ASSERT_OK(store->setUnreadableSince({{"log-1", Date::fromMillis(7'000)}}, groupA));
    ASSERT_OK(repo->insert(card("New")));
    // Makes sure there is unsent work for disable to throw away; without it the empty register
    // table below would prove less.
    ASSERT_GT(*store->unsentCount(), 0);
    ASSERT_OK(store->disable());
    EXPECT_FALSE(*store->isEnabled());
    EXPECT_EQ(*store->clock(), SyncHLC::zero);
    EXPECT_EQ(count("SELECT count(*) FROM syncRegister"), 0);
    // The lineage outlives the group binding, so a later adopt can tell a return to the same group
    // from joining a new one.
    EXPECT_EQ(meta("syncLineage"), groupA.lower() + "/0");
    EXPECT_EQ(meta("syncGroup"), std::nullopt);
    EXPECT_EQ(meta("syncSeeded"), std::nullopt);
    auto mark = store->restoreMark();
    ASSERT_OK(mark);
    ASSERT_TRUE(mark->has_value());
    EXPECT_EQ((*mark)->epoch, epochStamp);
    EXPECT_EQ((*mark)->backupCreated, 5'000);
    EXPECT_EQ(store->unreadableSince(groupA), (std::map<std::string, Date>{{"log-1", Date::fromMillis(7'000)}}));
    // Nothing is captured while sync is off.
    ASSERT_OK(repo->insert(card("Quiet")));
    EXPECT_EQ(count("SELECT count(*) FROM syncRegister"), 0);
}

// --- Group binding ---

TEST_F(SyncDatabaseTest, AdoptSameGroupWritesNothingAndSkipsDiscarding)
{
    // The founding flag is still set here, as no seed has run. The second adopt passes false, so a
    // call that did rewrite the binding would show in the dump.
    ASSERT_OK(store->adopt(groupA, true));
    const auto metaBefore = metaDump();
    bool asked = false;
    auto again = store->adopt(groupA, false, [&](const std::vector<StashCard>&) {
        asked = true;
        return std::vector<Uuid>{};
    });
    ASSERT_OK(again);
    // The value inside the result tells whether the binding changed: false here, true when a
    // second group replaces the first.
    EXPECT_FALSE(*again);
    EXPECT_FALSE(asked);
    EXPECT_EQ(metaDump(), metaBefore);
}

TEST_F(SyncDatabaseTest, AdoptSecondGroupClearsTheFirst)
{
    ASSERT_OK(store->adopt(groupA, true));
    ASSERT_OK(store->seed(clock.now()));
    // This edit, the cursor and the hand-made overwritten row fill the three tables, so each zero
    // count after the second adopt shows a real removal.
    ASSERT_OK(repo->insert(card("A")));
    ASSERT_OK(store->advance({{deviceB, 3}}));
    exec("INSERT INTO syncOverwritten VALUES ('field', 'x', 'value', '\"a\"', 1, 'y')");
    auto adopted = store->adopt(groupB, false);
    ASSERT_OK(adopted);
    EXPECT_TRUE(*adopted);
    EXPECT_EQ(count("SELECT count(*) FROM syncRegister"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM syncCursor"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM syncOverwritten"), 0);
    EXPECT_EQ(meta("syncGroup"), groupB.lower());
    // The lineage names the first group, so joining the second keeps no texts.
    EXPECT_EQ(meta("syncJoinLocal"), std::nullopt);
}

TEST_F(SyncDatabaseTest, AdoptDropsDiscardedCardsWithoutCapturingThem)
{
    StashCard live = card("Live");
    StashCard trashed = card("Trashed");
    StashCard kept = card("Kept");
    ASSERT_OK(repo->insert(std::vector<StashCard>{live, trashed, kept}, {}));
    ASSERT_OK(repo->trash(trashed.id));
    std::size_t offered = 0;
    // The callback sees the local cards during the adopt and returns the ids to drop. Trashed
    // cards are offered as well, hence three and not two.
    ASSERT_OK(store->adopt(groupA, true, [&](const std::vector<StashCard>& cards) {
        offered = cards.size();
        return std::vector<Uuid>{live.id, trashed.id};
    }));
    EXPECT_EQ(offered, 3u);
    EXPECT_EQ(count("SELECT count(*) FROM card"), 1);
    // The drop is local only: a register or an erased note left here could carry the deletion on
    // to the group's other members.
    EXPECT_EQ(count("SELECT count(*) FROM syncRegister"), 0);
    EXPECT_EQ(meta("syncErased"), std::nullopt);
}

TEST_F(SyncDatabaseTest, AdoptDropsFortyThousandCardsInOneJoin)
{
    std::vector<StashCard> cards;
    for (int i = 0; i < 40'000; ++i)
        cards.push_back(card("C" + std::to_string(i)));
    ASSERT_OK(repo->insert(cards, {}));
    // Returns all the ids at once, so the adopt has to remove a list of 40,000 cards in a single
    // call.
    ASSERT_OK(store->adopt(groupA, false, [](const std::vector<StashCard>& all) {
        std::vector<Uuid> ids;
        for (const auto& c : all)
            ids.push_back(c.id);
        return ids;
    }));
    EXPECT_EQ(count("SELECT count(*) FROM card"), 0);
}

TEST_F(SyncDatabaseTest, RejoiningTheLineageGroupRestoresEpochAndKeepsFieldTexts)
{
    StashCard c = card("Bank", {field("PIN", "1234")});
    ASSERT_OK(repo->insert(c));
    ASSERT_OK(store->adopt(groupA, true));
    // Recorded in the lineage too, which is how the epoch survives the disable and comes back with
    // the second adopt.
    ASSERT_OK(store->setEpoch(epochStamp));
    ASSERT_OK(store->disable());
    ASSERT_OK(store->adopt(groupA, false));
    EXPECT_EQ(meta("syncEpoch"), epochStamp.token());
    auto kept = meta("syncJoinLocal");
    ASSERT_TRUE(kept);
    const std::string f = c.fields[0].id.lower();
    // Each entry is field id, register name and the value's JSON text. That text is encoded again
    // inside the list, so 1234 appears with escaped quotes. The card's title is not kept, only the
    // texts of its field.
    EXPECT_EQ(*kept, "[[\"" + f + "\",\"name\",\"\\\"PIN\\\"\"],[\"" + f + "\",\"value\",\"\\\"1234\\\"\"]]");

    // The group's value arrives; the first seeding records what it replaced.
    ASSERT_OK(store->apply(
        std::vector<SyncRegister>{reg(SyncEntity::field, f, "value", SyncValue::string("9999"), at(1'800'000'000'000))},
        deviceA, std::nullopt, std::nullopt, material.keys(), clock.now()));
    // Must follow the apply: the seed compares the kept texts with what the fields hold now. The
    // name is still PIN and counts for nothing; the value went from 1234 to 9999, so one text is
    // recorded.
    auto replaced = store->seed(clock.now());
    ASSERT_OK(replaced);
    EXPECT_EQ(*replaced, 1);
    EXPECT_EQ(text("SELECT value FROM syncOverwritten WHERE id = ? AND name = 'value'", f), "\"1234\"");
    EXPECT_EQ(meta("syncJoinLocal"), std::nullopt);
}

TEST_F(SyncDatabaseTest, KeepJoinReplacedReadsBadTextAsEmpty)
{
    // In turn: no JSON at all, an object where a list belongs, an entry of numbers, and a list
    // whose second entry is no list. Each must count as nothing kept, without an error.
    for (const char* bad : {"not json", "{\"a\":1}", "[[1,2,3]]", "[[\"a\",\"b\"], 7]"}) {
        SCOPED_TRACE(bad);
        exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('syncJoinLocal', ?)", std::string(bad));
        auto n = m_queue->write([&](Database& db) { return SyncDatabase::keepJoinReplaced(db, clock.now()); });
        ASSERT_OK(n);
        EXPECT_EQ(*n, 0);
        // The unusable text is removed as well, so it is not read again at the next seed.
        EXPECT_EQ(meta("syncJoinLocal"), std::nullopt);
    }
}

// --- Stored texts ---

TEST_F(SyncDatabaseTest, LineageTexts)
{
    const std::string g = groupA.lower();
    struct Case {
        std::string text;
        std::optional<SyncDatabase::Lineage> expected;
    };
    // The group id is read in either letter case, and what follows the slash must be 0 or a full
    // stamp token. A stamp exactly at clockLimit is refused, so the limit itself is already out of
    // range.
    const std::vector<Case> cases = {
        {g + "/0", SyncDatabase::Lineage{groupA, std::nullopt}},
        {groupA.upper() + "/" + epochStamp.token(), SyncDatabase::Lineage{groupA, epochStamp}},
        {g + "/", std::nullopt},
        {g, std::nullopt},
        {g + "/1", std::nullopt},
        {"/0", std::nullopt},
        {"nope/0", std::nullopt},
        {g + "//0", std::nullopt},
        {g + "/" + SyncStamp{SyncHLC(SyncDatabase::clockLimit), deviceA}.token(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('syncLineage', ?)", c.text);
        auto lineage = store->lineage();
        // A malformed lineage is no error: the call succeeds and reports none.
        ASSERT_OK(lineage);
        EXPECT_EQ(*lineage, c.expected);
    }
}

TEST_F(SyncDatabaseTest, EpochKnownness)
{
    auto read = [&] {
        auto e = store->epoch();
        EXPECT_OK(e);
        return e.ok() ? *e : SyncDatabase::Epoch{};
    };
    // The second member tells whether the answer can be relied on. It turns true with syncSeeded,
    // and an unreadable epoch text afterwards reads as a known absence of an epoch.
    EXPECT_EQ(read(), (SyncDatabase::Epoch{std::nullopt, false}));
    exec("INSERT INTO meta (key, value) VALUES ('syncSeeded', '1')");
    EXPECT_EQ(read(), (SyncDatabase::Epoch{std::nullopt, true}));
    exec("INSERT INTO meta (key, value) VALUES ('syncEpoch', 'garbage')");
    EXPECT_EQ(read(), (SyncDatabase::Epoch{std::nullopt, true}));
    exec("UPDATE meta SET value = ? WHERE key = 'syncEpoch'", epochStamp.token());
    EXPECT_EQ(read(), (SyncDatabase::Epoch{epochStamp, true}));
}

TEST_F(SyncDatabaseTest, RestoredNoticeAndRestoreMarkTexts)
{
    const std::string token = epochStamp.token();
    struct Case {
        std::string text;
        std::optional<SyncRestoreNotice> expected;
    };
    // The stamp before the bar is required and the date after it is optional: a missing or
    // unreadable date is dropped and the notice stays, while a bad stamp voids the whole notice.
    const std::vector<Case> cases = {
        {token + "|", SyncRestoreNotice{epochStamp, 0, std::nullopt}},
        {token + "|1500", SyncRestoreNotice{epochStamp, 0, Date::fromMillis(1500)}},
        {token, SyncRestoreNotice{epochStamp, 0, std::nullopt}},
        {token + "|x", SyncRestoreNotice{epochStamp, 0, std::nullopt}},
        {"bad|1500", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('syncRestored', ?)", c.text);
        auto notice = store->restoredNotice();
        ASSERT_OK(notice);
        EXPECT_EQ(*notice, c.expected);
    }
    ASSERT_OK(store->clearRestoredNotice());
    EXPECT_EQ(*store->restoredNotice(), std::nullopt);

    // Moving a mark that does not exist leaves none.
    ASSERT_OK(store->moveRestoreMark(epochStamp));
    EXPECT_EQ(*store->restoreMark(), std::nullopt);
    // The trailing letter makes the number unreadable as a whole; 12 is not salvaged from it, and
    // the mark keeps its epoch without a backup time.
    exec("INSERT INTO meta (key, value) VALUES ('syncRestoreEpoch', ?), ('syncRestoreBackup', '+12x')", token);
    EXPECT_EQ(*store->restoreMark(), (SyncDatabase::RestoreMark{epochStamp, std::nullopt}));
    exec("UPDATE meta SET value = '-42' WHERE key = 'syncRestoreBackup'");
    EXPECT_EQ(*store->restoreMark(), (SyncDatabase::RestoreMark{epochStamp, -42}));
    // One more than the largest signed 64-bit number: it must read as absent, not wrap round to a
    // negative time like the valid -42 above.
    exec("UPDATE meta SET value = '9223372036854775808' WHERE key = 'syncRestoreBackup'");
    EXPECT_EQ(*store->restoreMark(), (SyncDatabase::RestoreMark{epochStamp, std::nullopt}));
    ASSERT_OK(store->clearRestoreMark());
    EXPECT_EQ(*store->restoreMark(), std::nullopt);
}

TEST_F(SyncDatabaseTest, UnreadableSightingsBelongToTheirGroup)
{
    ASSERT_OK(store->setUnreadableSince({{"a", Date::fromMillis(1'000)}, {"b", Date::fromMillis(2'500)}}, groupA));
    EXPECT_EQ(store->unreadableSince(groupA).size(), 2u);
    // The sightings are stored together with their group's id, so asking for another group gives
    // none.
    EXPECT_TRUE(store->unreadableSince(groupB).empty());
    exec("UPDATE meta SET value = '{' WHERE key = 'syncUnreadable'");
    EXPECT_TRUE(store->unreadableSince(groupA).empty());
    // An empty map deletes the key, which also clears the broken text planted above.
    ASSERT_OK(store->setUnreadableSince({}, groupA));
    EXPECT_EQ(meta("syncUnreadable"), std::nullopt);
}

TEST_F(SyncDatabaseTest, BeginGenerationSeedsWithTheEpochClock)
{
    StashCard c = card("A");
    ASSERT_OK(repo->insert(c));
    ASSERT_OK(store->adopt(groupA, true));
    ASSERT_OK(store->seed(clock.now()));
    ASSERT_OK(store->beginGeneration(epochStamp, groupA));
    EXPECT_TRUE(*store->needsEpochSnapshot());
    // The title was first stamped by the seed; the new generation stamps it again with the epoch's
    // own clock. The cast is needed because the column is signed and the raw clock is not.
    EXPECT_EQ(registers().at("card/" + c.id.lower() + "/title").hlc,
              static_cast<std::int64_t>(epochStamp.hlc.rawValue()));
    // At least, not equal: the clock is raised to the epoch but may already stand beyond it.
    EXPECT_GE(store->clock()->rawValue(), epochStamp.hlc.rawValue());
    EXPECT_EQ(meta("syncLineage"), groupA.lower() + "/" + epochStamp.token());
    ASSERT_OK(store->clearEpochSnapshot());
    EXPECT_FALSE(*store->needsEpochSnapshot());
}

TEST_F(SyncDatabaseTest, ClocksBeyondAnyRealDateAreRefused)
{
    ASSERT_OK(store->adopt(groupA, true));
    ASSERT_OK(store->setEpoch(epochStamp));
    // Moving a mark that does not exist succeeds and does nothing, so one is planted to give
    // moveRestoreMark something it must leave alone.
    exec("INSERT INTO meta (key, value) VALUES ('syncRestoreEpoch', ?)", epochStamp.token());
    const auto before = metaDump();
    // The first refused value, then the two that a signed 64-bit column would hold as negative
    // numbers: 2^63 as the smallest one and all bits set as -1.
    for (std::uint64_t raw : {SyncDatabase::clockLimit, std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
        SCOPED_TRACE(raw);
        const SyncStamp far{SyncHLC(raw), deviceA};
        std::vector<Error> errors = {
            store->setEpoch(far).error(),
            store->beginGeneration(far, groupA).error(),
            store->moveRestoreMark(far).error(),
            m_queue->write([&](Database& db) { return SyncDatabase::markRestore(db, far, Date::fromMillis(1)); })
                .error(),
            store->replace({}, far, {}, deviceA, material.keys(), clock.now(), std::nullopt, std::nullopt).error(),
        };
        for (const Error& e : errors) {
            EXPECT_TRUE(e.is<SyncDatabaseError>(SyncDatabaseError::Code::clockBeyondRange));
            EXPECT_EQ(e.description(), "sync clock is beyond any real date");
        }
    }
    // A refusal must come before the first meta write: epoch, lineage and restore mark are all as
    // they were.
    EXPECT_EQ(metaDump(), before);
    // Just below the limit is a real (if distant) date.
    EXPECT_OK(store->setEpoch(SyncStamp{SyncHLC(SyncDatabase::clockLimit - 1), deviceA}));
}

TEST_F(SyncDatabaseTest, FlagsClockAndArrivedBlobs)
{
    EXPECT_FALSE(*store->isEnabled());
    ASSERT_OK(store->enable());
    EXPECT_TRUE(*store->isEnabled());
    EXPECT_FALSE(*store->isSeeded());
    // The local variable hides the fixture's method of the same name, which is why the call below
    // needs this->.
    const auto revision = this->revision();
    ASSERT_OK(store->noteArrivedBlobs());
    EXPECT_EQ(this->revision(), revision + 1);
    exec("UPDATE meta SET value = '12345' WHERE key = 'syncHLC'");
    EXPECT_EQ(*store->clock(), SyncHLC(12345));
    // A missing clock row reads as zero, not as an error.
    exec("DELETE FROM meta WHERE key = 'syncHLC'");
    EXPECT_EQ(*store->clock(), SyncHLC::zero);
}

TEST_F(SyncDatabaseTest, RegisterRowStatements)
{
    ASSERT_OK(m_queue->write([&](Database& db) -> Status {
        // Storing fills the sent columns with the same value, clock and device, so the row holds
        // no difference between what it has and what was sent.
        PELK_TRY(SyncDatabase::store(
            db, reg(SyncEntity::card, groupA.lower(), "title", SyncValue::string("a/b"), 77, deviceB)));
        // Lower than the register's 77 on purpose: syncHLC ends at 50, so storing a register does
        // not move the clock by itself. Raising to 10 later leaves 50, as the clock only goes up.
        PELK_TRY(SyncDatabase::raiseClock(db, SyncHLC(50)));
        return success();
    }));
    auto row = m_queue->read([&](Database& db) -> Result<std::string> {
        std::string out;
        PELK_TRY(db.query("SELECT value, hlc, device, sentValue, sentHlc, sentDevice FROM syncRegister", [&](Row& r) {
            for (int i = 0; i < 6; ++i)
                out += r.text(i) + ";";
        }));
        return out;
    });
    EXPECT_EQ(*row, "\"a/b\";77;" + deviceB.lower() + ";\"a/b\";77;" + deviceB.lower() + ";");
    EXPECT_EQ(meta("syncHLC"), "50");
    ASSERT_OK(m_queue->write([&](Database& db) { return SyncDatabase::raiseClock(db, SyncHLC(10)); }));
    EXPECT_EQ(meta("syncHLC"), "50");

    for (const auto& [entity, terminal] : {std::pair{SyncEntity::card, "purged"}, {SyncEntity::field, "deleted"}}) {
        // Asks about the title, but the answer comes from another register of the same entity and
        // id: purged for a card, deleted for a field.
        const SyncRegisterKey key(entity, deviceA.lower(), "title");
        auto check = [&] { return *m_queue->read([&](Database& db) { return SyncDatabase::isDeleted(db, key); }); };
        exec("DELETE FROM syncRegister");
        exec("INSERT INTO syncRegister (entity, id, name, value, hlc) VALUES (?, ?, ?, 'false', 1)", rawValue(entity),
             key.id, std::string(terminal));
        // The marker's presence is not enough; its value must be true.
        EXPECT_FALSE(check());
        exec("UPDATE syncRegister SET value = 'true'");
        EXPECT_TRUE(check());
    }
}

} // namespace

} // namespace syncDatabaseTest
