/*
 * Checks how a batch of sync registers turns into rows, history and cursors in the local store,
 * and what a batch must leave alone. The fixture gives each test an adopted and seeded store, the
 * helpers build full register sets for a card, field or attachment, and apply() passes them to the
 * store. Tests then read back the result counts, the SQL tables and the stored registers. The
 * first group covers which registers win, are skipped or are rolled back. The second covers when
 * an entity has enough valid registers to get a row, and how its children follow it.
 */
#include "tests/core/Sync/SyncStoreFixture.h"

#include "core/Platform/Base64.h"

namespace syncApplyTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Regs = std::vector<SyncRegister>;

class SyncApplyTest : public SyncStoreFixture {
public:
    // A failed ASSERT in here ends the set-up, and GoogleTest then skips the test body, so tests
    // can rely on an adopted and seeded store.
    void SetUp() override
    {
        SyncStoreFixture::SetUp();
        ASSERT_OK(store->adopt(groupA, false));
        ASSERT_OK(store->seed(clock.now()));
    }

    // Applies as local device deviceA. A failed apply is reported here even when the caller
    // ignores the result, and the caller then gets a default SyncApplyResult. A test that expects
    // failure must therefore call store->apply itself.
    SyncApplyResult apply(const Regs& regs, std::optional<SyncDatabase::Cursor> cursor = std::nullopt,
                          std::optional<std::int64_t> snapshot = std::nullopt)
    {
        auto result = store->apply(regs, deviceA, cursor, snapshot, material.keys(), clock.now());
        EXPECT_OK(result);
        return result.ok() ? *result : SyncApplyResult{};
    }

    // Lower case matters: a register whose card id is in upper case is skipped, and the tests
    // compare these ids with lower(id) in SQL.
    static std::string newID() { return Uuid::random().lower(); }

    // Title and createdAt are together enough for a card row; with the title alone the card is
    // left waiting.
    Regs cardRegs(const std::string& id, const std::string& title, std::uint64_t hlc = at(1'800'000'000'000))
    {
        return {reg(SyncEntity::card, id, "title", SyncValue::string(title), hlc),
                reg(SyncEntity::card, id, "createdAt", SyncValue::integer(1'000), hlc)};
    }
    // The order is relied on: one test replaces the type through index 3. All five registers share
    // one stamp, so a later change needs a higher hlc to win.
    Regs fieldRegs(const std::string& id, const std::string& card, const std::string& value,
                   std::uint64_t hlc = at(1'800'000'000'000))
    {
        return {reg(SyncEntity::field, id, "cardId", SyncValue::string(card), hlc),
                reg(SyncEntity::field, id, "name", SyncValue::string("Name"), hlc),
                reg(SyncEntity::field, id, "value", SyncValue::string(value), hlc),
                reg(SyncEntity::field, id, "type", SyncValue::string("text"), hlc),
                reg(SyncEntity::field, id, "createdAt", SyncValue::integer(2'000), hlc)};
    }
    // Builds a complete attachment whose content key is 32 bytes of 0x33, first wrapped with the
    // drawer's key and then exported for this very id. The id must parse as a UUID. The size and
    // digestSize parameters let a test break one rule at a time while the other registers stay
    // valid.
    Regs attachmentRegs(const std::string& id, const std::string& card, std::int64_t size = 10,
                        std::size_t digestSize = 32, std::uint64_t hlc = at(1'800'000'000'000))
    {
        const Uuid uuid = Uuid::parse(id).value();
        const Bytes sealed = material.keys().exportKey(material.wrap(Bytes(32, 0x33)), uuid).value();
        return {
            reg(SyncEntity::attachment, id, "cardId", SyncValue::string(card), hlc),
            reg(SyncEntity::attachment, id, "title", SyncValue::string("Scan"), hlc),
            reg(SyncEntity::attachment, id, "fileName", SyncValue::string("scan.pdf"), hlc),
            reg(SyncEntity::attachment, id, "contentType", SyncValue::string("application/pdf"), hlc),
            reg(SyncEntity::attachment, id, "byteSize", SyncValue::integer(size), hlc),
            reg(SyncEntity::attachment, id, "contentKey", SyncValue::string(base64Encode(sealed)), hlc),
            reg(SyncEntity::attachment, id, "blobDigest", SyncValue::string(base64Encode(Bytes(digestSize, 7))), hlc),
            reg(SyncEntity::attachment, id, "createdAt", SyncValue::integer(3'000), hlc)};
    }
    // Keeps the parts in the order given, which is also the order in which the store receives
    // them.
    static Regs join(std::initializer_list<Regs> parts)
    {
        Regs out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // SQL cannot bind a column name as a parameter, so the column is pasted into the statement and
    // should only be a literal from a test.
    std::optional<std::string> cardColumn(const std::string& id, const std::string& column)
    {
        return text("SELECT " + column + " FROM card WHERE lower(id) = ?", id);
    }
};

// --- Applying ---

TEST_F(SyncApplyTest, InvalidKeysAndFarClocksAreSkippedWithoutTrace)
{
    const std::string id = newID();
    const std::string clockBefore = *meta("syncHLC");
    std::string upper = id;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Each register breaks one rule: an upper-case card id, a vault id spelled "Vault", a stamp
    // exactly at clockLimit, and one with bit 63 set, which would be negative as a signed 64-bit
    // integer. The first two carry otherwise usable stamps far ahead, so a skipped register that
    // still raised the clock would show in syncHLC.
    const Regs regs = {
        reg(SyncEntity::card, upper, "title", SyncValue::string("X"), at(1'900'000'000'000)),
        reg(SyncEntity::vault, "Vault", "cardOrder", SyncValue::strings({}), at(1'900'000'000'000)),
        reg(SyncEntity::card, id, "title", SyncValue::string("X"), SyncDatabase::clockLimit),
        reg(SyncEntity::card, id, "title", SyncValue::string("X"), std::uint64_t{1} << 63),
    };
    const auto before = registers();
    SyncApplyResult result = apply(regs);
    EXPECT_EQ(registers(), before);
    EXPECT_EQ(*meta("syncHLC"), clockBefore);
    EXPECT_EQ(result, SyncApplyResult{});
    // A local edit afterwards still ticks a sane clock.
    ASSERT_OK(repo->insert(card("Local")));
    EXPECT_GT(std::stoll(*meta("syncHLC")), 0);
}

TEST_F(SyncApplyTest, RegistersOfOneKeyCompeteInTurnAndLosersRaiseTheClock)
{
    const std::string id = newID();
    // The stamps end in 000, 005 and 001. "Second" wins with 005 although "Older" comes after it
    // in the batch, so the stamp decides and not the position.
    Regs regs = cardRegs(id, "First", at(1'800'000'000'000));
    regs.push_back(reg(SyncEntity::card, id, "title", SyncValue::string("Second"), at(1'800'000'000'005)));
    regs.push_back(reg(SyncEntity::card, id, "title", SyncValue::string("Older"), at(1'800'000'000'001)));
    apply(regs);
    EXPECT_EQ(cardColumn(id, "title"), "Second");
    // Despite its text, "Loser" has the highest stamp so far, one below that of 1'850'000'000'000,
    // and takes the title. "Late loser" is older than every earlier stamp and changes nothing.
    apply({reg(SyncEntity::card, id, "title", SyncValue::string("Loser"), at(1'850'000'000'000) - 1, deviceA)});
    apply({reg(SyncEntity::card, id, "title", SyncValue::string("Late loser"), at(1'700'000'000'000))});
    EXPECT_EQ(cardColumn(id, "title"), "Loser");
    // The drawer clock is at least every clock it has seen.
    EXPECT_GE(static_cast<std::uint64_t>(std::stoll(*meta("syncHLC"))), at(1'850'000'000'000) - 1);
}

TEST_F(SyncApplyTest, OverwrittenHistoryKeepsLosingLocalValues)
{
    StashCard local = card("Mine", {field("PIN", "1111")});
    ASSERT_OK(repo->insert(local));
    const std::string id = local.id.lower();
    const std::string f = local.fields[0].id.lower();
    const auto unsentBefore = *store->unsentCount();
    // All four registers beat local ones, but only the title leaves history. The field value is
    // the same "1111" and the order holds the same single field, so nothing is lost there, and a
    // replaced createdAt is not recorded.
    const Regs regs = {
        reg(SyncEntity::card, id, "title", SyncValue::string("Theirs"), at(1'800'000'000'000)),
        reg(SyncEntity::field, f, "value", SyncValue::string("1111"), at(1'800'000'000'000)),
        reg(SyncEntity::card, id, "itemOrder", SyncValue::strings({f}), at(1'800'000'000'000)),
        reg(SyncEntity::card, id, "createdAt", SyncValue::integer(5), at(1'800'000'000'000)),
    };
    SyncApplyResult result = apply(regs);
    EXPECT_EQ(result.overwritten, 1);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(count("SELECT count(*) FROM syncOverwritten"), 1);
    // History stores the value in its encoded form, so the quotes are part of the text;
    // overwritten() decodes it back to a plain string below.
    EXPECT_EQ(text("SELECT value FROM syncOverwritten WHERE id = ? AND name = 'title'", id), "\"Mine\"");
    EXPECT_EQ(text("SELECT byDevice FROM syncOverwritten"), deviceB.lower());
    // The four local registers had not been sent yet. Once beaten they no longer count as unsent,
    // so the count falls by four, not just by the one that left history.
    EXPECT_EQ(*store->unsentCount(), unsentBefore - 4);
    EXPECT_EQ(cardColumn(id, "title"), "Theirs");

    auto history = store->overwritten(Date::fromMillis(0));
    ASSERT_OK(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ((*history)[0].value, SyncValue::string("Mine"));
    // A row whose device is not a UUID is left out of the list instead of making the whole call
    // fail. The row itself stays in the table until it is pruned.
    exec("UPDATE syncOverwritten SET byDevice = 'nobody'");
    EXPECT_TRUE(store->overwritten(Date::fromMillis(0))->empty());
    // The cutoff lies one second after the current test time, so the entry just made is older than
    // it and goes.
    ASSERT_OK(store->pruneOverwritten(clock.now().addingSeconds(1)));
    EXPECT_EQ(count("SELECT count(*) FROM syncOverwritten"), 0);
}

TEST_F(SyncApplyTest, ErasedEntitiesStayErasedAndTerminalsCountOnce)
{
    const std::string c = newID();
    const std::string f = newID();
    apply(join({cardRegs(c, "Card"), fieldRegs(f, c, "v")}));
    ASSERT_EQ(count("SELECT count(*) FROM field"), 1);
    // Plants a history entry for the field, to show that erasing an entity also removes its old
    // values from the history.
    exec("INSERT INTO syncOverwritten VALUES ('field', ?, 'value', '\"x\"', 1, 'd')", f);
    const Regs deletion = {reg(SyncEntity::field, f, "deleted", SyncValue::boolean(true), at(1'800'000'001'000))};
    apply(deletion);
    EXPECT_EQ(meta("syncErased"), "2"); // the register and the row
    EXPECT_EQ(count("SELECT count(*) FROM field"), 0);
    EXPECT_EQ(registers().count("field/" + f + "/value"), 0u);
    EXPECT_EQ(count("SELECT count(*) FROM syncOverwritten"), 0);
    // Applying the same deletion again must not raise syncErased, or every repeated delivery would
    // inflate the count.
    apply(deletion);
    EXPECT_EQ(meta("syncErased"), "2");
    // This value is stamped far later than the deletion and is still refused: a deletion is final
    // and does not compete by stamp.
    apply({reg(SyncEntity::field, f, "value", SyncValue::string("late"), at(1'900'000'000'000))});
    EXPECT_EQ(registers().count("field/" + f + "/value"), 0u);
    EXPECT_EQ(count("SELECT count(*) FROM field"), 0);
}

TEST_F(SyncApplyTest, CursorsNeverMoveBack)
{
    apply({}, SyncDatabase::Cursor{deviceB, 7}, 3);
    // Both numbers are lower than the stored ones, 5 against 7 and 1 against 3, so neither may
    // replace them.
    apply({}, SyncDatabase::Cursor{deviceB, 5}, 1);
    EXPECT_EQ(store->cursors()->at(deviceB), 7);
    EXPECT_EQ(store->snapshotsRead()->at(deviceB), 3);
    // One call can hold back one device and move another: deviceB stays at 7 when offered 4, while
    // deviceA, which had no cursor, starts at 2.
    ASSERT_OK(store->advance({{deviceB, 4}, {deviceA, 2}}));
    EXPECT_EQ(store->cursors()->at(deviceB), 7);
    EXPECT_EQ(store->cursors()->at(deviceA), 2);
    ASSERT_OK(store->markSnapshotRead(groupB, 9));
    // Marking a snapshot for an id that has no cursor yet also makes its cursor entry, at 0, so no
    // log position is claimed as read.
    EXPECT_EQ(store->cursors()->at(groupB), 0);
    EXPECT_EQ(store->snapshotsRead()->at(groupB), 9);
}

TEST_F(SyncApplyTest, EmptyApplyOnSettledDrawerChangesNothing)
{
    ASSERT_OK(repo->insert(card("A", {field("n", "v", true)}, true)));
    apply(join({cardRegs(newID(), "Remote")}));
    const auto revision = this->revision();
    // With local and remote rows already settled, an empty batch must write nothing. Otherwise the
    // revision would move on every idle apply.
    SyncApplyResult result = apply({});
    EXPECT_EQ(result, SyncApplyResult{});
    EXPECT_EQ(this->revision(), revision);
}

TEST_F(SyncApplyTest, UndecodableStoredValueRollsTheWholeApplyBack)
{
    const std::string good = newID();
    const std::string bad = newID();
    // A lone brace cannot be decoded. Its stamp of 1 is older than the incoming title, so applying
    // the bad card has to deal with this stored value.
    exec("INSERT INTO syncRegister (entity, id, name, value, hlc, device) VALUES ('card', ?, 'title', '{', 1, ?)", bad,
         deviceB.lower());
    const auto before = registers();
    const auto revision = this->revision();
    // The good card comes first in the batch, so its registers can only be absent afterwards if
    // the whole apply is undone.
    auto result = store->apply(join({cardRegs(good, "Good"), cardRegs(bad, "Bad")}), deviceA,
                               SyncDatabase::Cursor{deviceB, 1}, std::nullopt, material.keys(), clock.now());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(registers(), before);
    EXPECT_EQ(this->revision(), revision);
    // The syncApplying marker must not outlive a failed apply, and the cursor must not be kept
    // either, or the batch would count as read though none of it was stored.
    EXPECT_EQ(meta("syncApplying"), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM syncCursor"), 0);
}

TEST_F(SyncApplyTest, ApplyCapturesNothing)
{
    ASSERT_OK(repo->insert(card("Local")));
    const auto unsent = *store->unsentCount();
    const std::string c = newID();
    SyncApplyResult result =
        apply(join({cardRegs(c, "Remote"), fieldRegs(newID(), c, "v"), attachmentRegs(newID(), c)}));
    // No entity waits, so the rows really were written. That gives the next check its meaning:
    // writing them must not count as local edits, or received data would be queued for sending
    // again.
    EXPECT_EQ(result.waiting, 0);
    EXPECT_EQ(*store->unsentCount(), unsent);
}

// --- Projection ---

TEST_F(SyncApplyTest, WaitingEntitiesAreMadeByALaterApply)
{
    const std::string c = newID();
    const std::string f = newID();
    SyncApplyResult first = apply({reg(SyncEntity::card, c, "title", SyncValue::string("T"), at(1'800'000'000'000))});
    // The card has a title but no createdAt, so it gets no row. Adding a complete field below
    // raises the count to 2, because the field cannot have a row before its card has one.
    EXPECT_EQ(first.waiting, 1);
    EXPECT_FALSE(first.changed);
    // A field before its card waits too.
    EXPECT_EQ(apply(fieldRegs(f, c, "v")).waiting, 2);
    // The card's last register arrives with something unrelated; its field follows.
    SyncApplyResult second =
        apply({reg(SyncEntity::card, c, "createdAt", SyncValue::integer(9), at(1'800'000'000'000))});
    // One register completes the card, and the field that arrived in an earlier batch gets its row
    // in the same apply. Waiting entities are therefore looked at again even when the batch does
    // not name them.
    EXPECT_EQ(second.waiting, 0);
    EXPECT_TRUE(second.changed);
    EXPECT_EQ(count("SELECT count(*) FROM field"), 1);

    // An entity left waiting is found again by an empty apply.
    const std::string d = newID();
    // Writes the registers straight into the table, with sent columns equal to the current ones,
    // so they are complete and already sent but have no card row.
    exec("INSERT INTO syncRegister (entity, id, name, value, hlc, device, sentValue, sentHlc, sentDevice) VALUES "
         "('card', ?1, 'title', '\"Quiet\"', 5, ?2, '\"Quiet\"', 5, ?2), ('card', ?1, 'createdAt', '4', 5, ?2, '4', 5, "
         "?2)",
         d, deviceB.lower());
    SyncApplyResult settled = apply({});
    EXPECT_TRUE(settled.changed);
    EXPECT_EQ(cardColumn(d, "title"), "Quiet");
}

TEST_F(SyncApplyTest, CardColumnsSubtitleAndAliases)
{
    const std::string c = newID();
    Regs regs = cardRegs(c, "T");
    regs.push_back(reg(SyncEntity::card, c, "subtitle", SyncValue::string("Sub"), at(1'800'000'000'000)));
    // The repeated "x" is dropped and the first occurrence keeps its place, so x, y, x is stored
    // as x, y.
    regs.push_back(reg(SyncEntity::card, c, "aliases", SyncValue::strings({"x", "y", "x"}), at(1'800'000'000'000)));
    apply(regs);
    EXPECT_EQ(cardColumn(c, "subtitle"), "Sub");
    EXPECT_EQ(text("SELECT group_concat(alias, ',') FROM (SELECT alias FROM cardAlias ORDER BY position)"), "x,y");
    // Absent: kept. Null: cleared.
    apply({reg(SyncEntity::card, c, "title", SyncValue::string("T2"), at(1'800'000'000'001))});
    EXPECT_EQ(cardColumn(c, "subtitle"), "Sub");
    apply({reg(SyncEntity::card, c, "subtitle", SyncValue::null(), at(1'800'000'000'002)),
           reg(SyncEntity::card, c, "aliases", SyncValue::strings({}), at(1'800'000'000'002))});
    EXPECT_EQ(count("SELECT count(*) FROM card WHERE subtitle IS NULL"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM cardAlias"), 0);
}

TEST_F(SyncApplyTest, FieldTypeNamesMustMatchExactly)
{
    const std::string c = newID();
    const std::string f = newID();
    apply(join({cardRegs(c, "T"), fieldRegs(f, c, "v")}));
    // The name differs only in case and is not accepted. The register is newer, yet the existing
    // row keeps its last valid type.
    apply({reg(SyncEntity::field, f, "type", SyncValue::string("Text"), at(1'800'000'000'009))});
    EXPECT_EQ(text("SELECT type FROM field"), "text");
    Regs second = fieldRegs(newID(), c, "w");
    // Index 3 is the type register in fieldRegs. A new field has no earlier valid type to fall
    // back on, so it waits instead of getting a row.
    second[3].value = SyncValue::string("Text");
    EXPECT_EQ(apply(second).waiting, 1);
}

TEST_F(SyncApplyTest, AttachmentSizeAndDigestRules)
{
    const std::string c = newID();
    apply(cardRegs(c, "T"));
    struct Case {
        const char* name;
        std::int64_t size;
        std::size_t digest;
        std::int64_t waiting;
    };
    // The size limit is inclusive: 4'294'967'296 bytes is accepted and one more is not. A digest
    // must be exactly 32 bytes, so one too few and one too many both wait.
    const std::vector<Case> cases = {
        {"4 GiB", 4'294'967'296, 32, 0}, {"one byte more", 4'294'967'297, 32, 1}, {"negative", -1, 32, 1},
        {"31-byte digest", 10, 31, 1},   {"33-byte digest", 10, 33, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("DELETE FROM attachment");
        // The registers have to go as well as the rows, or an attachment left waiting by one case
        // would be counted in the next.
        exec("DELETE FROM syncRegister WHERE entity = 'attachment'");
        const std::string a = newID();
        EXPECT_EQ(apply(attachmentRegs(a, c, k.size, k.digest)).waiting, k.waiting);
        // A waiting attachment has no row and an accepted one has exactly one, hence 1 - waiting.
        EXPECT_EQ(count("SELECT count(*) FROM attachment"), 1 - k.waiting);
    }
    // 256 GiB in all: 63 attachments of 4 GiB fill all but 4 GiB; one more
    // fits exactly, and nothing beyond.
    exec("DELETE FROM attachment");
    exec("DELETE FROM syncRegister WHERE entity = 'attachment'");
    Regs many;
    for (int i = 0; i < 64; ++i) {
        Regs one = attachmentRegs(newID(), c, 4'294'967'296);
        many.insert(many.end(), one.begin(), one.end());
    }
    // 64 times 4 GiB is exactly 256 GiB, so the total limit is inclusive too. The next attachment
    // is a single byte and already has to wait.
    EXPECT_EQ(apply(many).waiting, 0);
    EXPECT_EQ(apply(attachmentRegs(newID(), c, 1)).waiting, 1);
    // The wrapped key opens under this drawer's wrapping key.
    auto wrapped = m_queue->read([](Database& db) { return db.scalar("SELECT wrappedKey FROM attachment LIMIT 1"); });
    // The bytes are the content key that attachmentRegs sealed, so this shows that export, import
    // and storage kept the key intact.
    EXPECT_EQ(Crypto::open(material.wrapping, wrapped->blob()).value(), Bytes(32, 0x33));
}

TEST_F(SyncApplyTest, MovingAFieldReordersBothCards)
{
    const std::string c1 = newID();
    const std::string c2 = newID();
    const std::string f = newID();
    apply(join({cardRegs(c1, "One"), cardRegs(c2, "Two"), fieldRegs(f, c1, "v"), fieldRegs(newID(), c2, "w")}));
    apply({reg(SyncEntity::field, f, "cardId", SyncValue::string(c2), at(1'800'000'000'100))});
    EXPECT_EQ(text("SELECT lower(cardId) FROM field WHERE lower(id) = ?", f), c2);
    // Each field was alone on its card before the move. On the same card they must take the
    // distinct, gapless positions 0 and 1.
    EXPECT_EQ(
        text("SELECT group_concat(position, ',') FROM (SELECT position FROM field WHERE lower(cardId) = ? ORDER BY "
             "position)",
             c2),
        "0,1");
}

TEST_F(SyncApplyTest, PurgedCardTakesItsChildrenAndLateOnesMakeNoRow)
{
    const std::string c = newID();
    const std::string a = newID();
    apply(join({cardRegs(c, "T"), fieldRegs(newID(), c, "v"), attachmentRegs(a, c)}));
    SyncApplyResult purge =
        apply({reg(SyncEntity::card, c, "purged", SyncValue::boolean(true), at(1'800'000'001'000))});
    // The caller learns from the result which attachments lost their rows, here through the purge
    // of their card and not through a deletion of their own.
    EXPECT_EQ(purge.removedAttachments, std::vector<Uuid>{Uuid::parse(a).value()});
    EXPECT_EQ(count("SELECT count(*) FROM card") + count("SELECT count(*) FROM field")
                  + count("SELECT count(*) FROM attachment"),
              0);
    // A field of that card arriving later makes no row and does not wait;
    // a newer move to a live card brings it in.
    const std::string late = newID();
    SyncApplyResult after = apply(fieldRegs(late, c, "late", at(1'800'000'000'500)));
    EXPECT_EQ(after.waiting, 0);
    EXPECT_EQ(count("SELECT count(*) FROM field"), 0);
    // The registers are kept although no row was made. That is why the single, newer cardId
    // register below is enough to build the field on the live card.
    EXPECT_EQ(registers().count("field/" + late + "/value"), 1u);
    const std::string live = newID();
    apply(cardRegs(live, "Live"));
    apply({reg(SyncEntity::field, late, "cardId", SyncValue::string(live), at(1'800'000'002'000))});
    EXPECT_EQ(text("SELECT lower(cardId) FROM field"), live);
}

TEST_F(SyncApplyTest, ReapplyingChangesNoRowAndNoRevision)
{
    const std::string c = newID();
    const Regs regs = join({cardRegs(c, "T"), fieldRegs(newID(), c, "v"), attachmentRegs(newID(), c)});
    EXPECT_TRUE(apply(regs).changed);
    const auto revision = this->revision();
    // The same registers with the same stamps bring nothing new, so a batch delivered twice leaves
    // rows and revision as they were.
    EXPECT_FALSE(apply(regs).changed);
    EXPECT_EQ(this->revision(), revision);
}

} // namespace

} // namespace syncApplyTest
