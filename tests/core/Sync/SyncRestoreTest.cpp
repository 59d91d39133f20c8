/*
 * Runs whole rounds of three devices on one group folder to check how a restored drawer takes the
 * place of the others. A restore starts with a stamp from beginRestore, kept as `restoring` in the
 * writer record, and a mark with the same stamp in the database; the next round publishes a
 * restore file and clears both. Other devices then report restoreWaiting until an approval for
 * that epoch is set on their engine. The later tests write files by hand and call SyncEngineSteps
 * directly, to look at candidates and collected bases that a round would not show.
 */
#include "tests/core/Sync/SyncRoundFixture.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Sync/SyncFile.h"

#include <limits>

namespace pelk::test::syncRestoreTest {
namespace {

class SyncRestoreTest : public SyncRoundFixture {
public:
    // What the restore flow does: commit the chosen backup (here one card
    // more) with the mark in the same write transaction.
    SyncStamp restoreOnA(const std::string& extra = "restored")
    {
        // This has to come first: markRestore below writes the stamp returned here, and a round
        // publishes only when record and mark are both present.
        auto epoch = ma.engine->beginRestore();
        EXPECT_OK(epoch);
        EXPECT_OK(a.opened->queue()->write(
            [&](Database& db) { return SyncDatabase::markRestore(db, *epoch, Date::fromMillis(1'600'000'000'000)); }));
        // The extra card makes A's drawer differ from the others, so comparing cards tells a
        // replaced drawer from an untouched one.
        a.addCard(extra);
        return *epoch;
    }
    void approve(Member& member, const SyncStamp& epoch)
    {
        // The approval is tied to the drawer's revision at this moment. Any edit made afterwards
        // moves the revision on and the replacement is withheld, so call this after the last edit
        // the test is willing to lose.
        member.engine->setApprovedRestore(SyncRestoreApproval{epoch, member.device.repository->revision().value()});
    }
    std::filesystem::path restoreFile(const SyncStamp& epoch)
    {
        return SyncEngine::deviceFolder(folder(), epoch.device) / SyncFile::restoreName(epoch);
    }
    // An engine over a drawer that has never published anything, as on a
    // device that has just joined.
    std::unique_ptr<SyncEngine> newMember(SyncTestDevice& device)
    {
        SyncEngine::Parts parts;
        parts.folder = folder();
        parts.groupId = groupId;
        parts.syncKey = key;
        parts.database = device.database;
        parts.blobs = device.attachments;
        parts.wrapping = device.wrapping;
        parts.writer = device.writer;
        parts.deviceName = device.name();
        // The engine gets the addresses of the device's clock and the fixture's reads, so both
        // must outlive it. Member declares its device before its engine, which destroys the engine
        // first.
        parts.clock = &device.clock;
        parts.scratch = ProcessScratch(device.folder() / "scratch");
        parts.reads = &reads;
        parts.timings = SyncTestDevice::quickTimings();
        return SyncEngine::make(std::move(parts)).value();
    }
    bool hasProblem(const SyncRoundReport& report, SyncProblem::Kind kind)
    {
        return std::any_of(report.problems.begin(), report.problems.end(),
                           [&](const SyncProblem& p) { return p.kind == kind; });
    }
};

TEST_F(SyncRestoreTest, ARestoreReachesEveryDeviceOnceApprovedAndNotOverAnEdit)
{
    a.addCard("A before");
    b.addCard("B before");
    settle();
    const SyncStamp epoch = restoreOnA();
    EXPECT_EQ(a.writer->stored()->restoring, epoch);

    // Publishing moves A's own drawer to the epoch and clears record and mark, so a later round
    // finds nothing to resume.
    const SyncRoundReport published = ma.round();
    EXPECT_TRUE(std::filesystem::exists(restoreFile(epoch)));
    EXPECT_FALSE(a.writer->stored()->restoring);
    EXPECT_FALSE(a.database->restoreMark().value());
    EXPECT_EQ(a.database->epoch().value().stamp, epoch);
    EXPECT_TRUE(published.problems.empty());

    // The others stop and wait for their service's backup and approval.
    b.addCard("B after");
    for (Member* member : {&mb, &mc}) {
        const SyncRoundReport waiting = member->round();
        ASSERT_TRUE(waiting.restoreWaiting);
        EXPECT_EQ(waiting.restoreWaiting->epoch, epoch);
        EXPECT_EQ(waiting.restoreWaiting->backupCreated, Date::fromMillis(1'600'000'000'000));
        // Nothing is sent while waiting, so "B after" never leaves B's drawer and is gone once the
        // restored cards replace it.
        EXPECT_FALSE(waiting.sendRan);
    }
    approve(mb, epoch);
    approve(mc, epoch);
    c.addCard("C after its approval");
    const SyncRoundReport replaced = mb.round();
    EXPECT_EQ(replaced.restored->epoch, epoch);
    EXPECT_EQ(cardsOf(b), cardsOf(a));

    // C changed after its approval: the approval is used up, nothing replaced.
    const SyncRoundReport withheld = mc.round();
    EXPECT_TRUE(withheld.restoreWaiting);
    EXPECT_FALSE(mc.engine->approvedRestore());
    EXPECT_NE(cardsOf(c), cardsOf(a));
    // The second approval takes the revision that includes C's late card, so this time the
    // replacement may drop it.
    approve(mc, epoch);
    EXPECT_TRUE(mc.round().restored);
    EXPECT_EQ(cardsOf(c), cardsOf(a));

    // A device joining afterwards takes the generation as it is.
    Member md("Mac D");
    md.engine = newMember(md.device);
    md.device.addCard("from D");
    const SyncRoundReport joined = md.round();
    EXPECT_FALSE(joined.restoreWaiting);
    EXPECT_EQ(md.device.database->epoch().value().stamp, epoch);
    // D is not in members(), so settle passes it over and it needs a round of its own before its
    // cards can be compared.
    settle();
    md.round();
    EXPECT_EQ(cardsOf(md.device), cardsOf(a));
    EXPECT_EQ(cardsOf(b), cardsOf(a));
}

// The parameter is the name of the checkpoint at which one member's round is made to fail.
class SyncRestoreResumeTest : public SyncRestoreTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(SyncRestoreResumeTest, AFailureAtEachStepResumesOnTheNextRound)
{
    const std::string step = GetParam();
    a.addCard("A before");
    settle();
    const SyncStamp epoch = restoreOnA();
    // Only a device whose drawer is being replaced reaches restore.replaced, so that step fails on
    // B; the other four belong to publishing and fail on A.
    Member& failing = step == "restore.replaced" ? mb : ma;
    failing.failAt = step;
    if (&failing == &ma) {
        EXPECT_FALSE(ma.engine->round().ok());
        // After a failure at any of A's four steps the record still names the epoch, and the next
        // round picks the restore up from there.
        EXPECT_EQ(a.writer->stored()->restoring, epoch);
        failing.failAt.clear();
    }
    // For A's steps this resumes the failed publishing; for restore.replaced it is A's first and
    // undisturbed one.
    ma.round();
    EXPECT_FALSE(a.writer->stored()->restoring);
    EXPECT_FALSE(a.database->restoreMark().value());
    EXPECT_EQ(a.database->epoch().value().stamp, epoch);

    ASSERT_TRUE(mb.round().restoreWaiting);
    approve(mb, epoch);
    if (&failing == &mb) {
        // The replacement is committed before the hook fails.
        EXPECT_FALSE(mb.engine->round().ok());
        failing.failAt.clear();
    }
    // Where B has just failed, this round carries on from a replacement already committed;
    // otherwise it makes the replacement approved above.
    mb.round();
    // C gets no approval here, so only A's and B's drawers are compared.
    settle();
    EXPECT_EQ(cardsOf(b), cardsOf(a));
    EXPECT_EQ(b.database->epoch().value().stamp, epoch);
}

INSTANTIATE_TEST_SUITE_P(Steps, SyncRestoreResumeTest,
                         ::testing::Values("restore.reseeded", "restore.snapshotCommitted", "restore.published",
                                           "restore.markCleared", "restore.replaced"));

TEST_F(SyncRestoreTest, UnverifiedConflictingAndStaleRestoreStates)
{
    settle();
    // R without M: dropped.
    ASSERT_OK(ma.engine->beginRestore());
    // beginRestore has set `restoring` but no mark was committed, so the round drops the epoch
    // from the record.
    ma.round();
    EXPECT_FALSE(a.writer->stored()->restoring);
    // M without R: cleared, nothing published.
    ASSERT_OK(a.opened->queue()->write([&](Database& db) {
        // This stamp is made by hand and matches nothing in the writer record, which the round
        // above left without an epoch.
        return SyncDatabase::markRestore(db, SyncStamp{SyncHLC::fromMilliseconds(5), ma.id()}, Date::fromMillis(1));
    }));
    ma.round();
    EXPECT_FALSE(a.database->restoreMark().value());

    // A damaged file at the restore's name: incomplete, unverified after a day.
    SyncStamp epoch = restoreOnA();
    // The file is placed before A publishes, so A's round finds the name it wants already taken by
    // something it cannot open.
    writeText(restoreFile(epoch), "damaged");
    SyncRoundReport report = ma.round();
    EXPECT_TRUE(report.incomplete);
    EXPECT_FALSE(hasProblem(report, SyncProblem::Kind::restoreUnverified));
    // 86400 seconds is one full day, after which the same file counts as unverified. The epoch
    // stays in the record, so the restore is not given up.
    a.clock.advance(86400);
    report = ma.round();
    EXPECT_TRUE(hasProblem(report, SyncProblem::Kind::restoreUnverified));
    EXPECT_EQ(a.writer->stored()->restoring, epoch);

    // A file of another epoch at that name: a conflict every round.
    const SyncFileHeader other = SyncFileHeader::restore(groupId, ma.id(), ma.engine->keys().keyID(),
                                                         SyncStamp{SyncHLC(epoch.hlc.rawValue() + 1), ma.id()}, 1, 0);
    writeText(restoreFile(epoch),
              std::string(asText(SyncFile::encode(other, SyncPayload{}, ma.engine->keys()).value())));
    // The second pass shows that reporting the conflict does not use it up; record and mark
    // outlast both rounds.
    for (int i = 0; i < 2; ++i) {
        report = ma.round();
        EXPECT_TRUE(hasProblem(report, SyncProblem::Kind::restoreConflict));
        EXPECT_FALSE(report.sendRan);
    }
    EXPECT_EQ(a.writer->stored()->restoring, epoch);
    EXPECT_TRUE(a.database->restoreMark().value());
}

TEST_F(SyncRestoreTest, BeginRestoreIsNewerThanEveryKnownClockAndRefusesAtTheLargest)
{
    settle();
    // The drawer's clock far ahead of this device's clock.
    const SyncHLC ahead = SyncHLC::fromMilliseconds(a.clock.now().toMillis() + 3600000, 7);
    ASSERT_OK(a.database->setEpoch(SyncStamp{ahead, mb.id()}));
    // The drawer's clock is one hour (3600000 ms) ahead of the device's. The new epoch must still
    // be newer, so it is that raw value plus one and not the present time.
    auto epoch = ma.engine->beginRestore();
    ASSERT_OK(epoch);
    EXPECT_EQ(epoch->hlc.rawValue(), ahead.rawValue() + 1);

    // A generation the drawer cannot hold is refused before it could give
    // an epoch without a newer value.
    const SyncStamp top{SyncHLC(std::numeric_limits<std::uint64_t>::max()), mb.id()};
    EXPECT_FALSE(a.database->setEpoch(top).ok());
}

TEST_F(SyncRestoreTest, CollectTakesNoLogsAfterACursorAtTheLargestNumber)
{
    b.addCard("B's");
    settle();
    const SyncStamp epoch = restoreOnA();
    ma.round();
    // A device whose snapshot of the new generation claims B's logs up to
    // the largest 64-bit number.
    const Uuid x = uuid("cccccccc-1111-4222-8333-444444444444");
    SyncPayload payload;
    // Logs are wanted from the one after the cursor on, and the largest signed value plus one
    // overflows, which is undefined behaviour. Such a cursor has to mean that no further log of B
    // is wanted.
    payload.cursors = std::map<std::string, std::int64_t>{{mb.id().lower(), std::numeric_limits<std::int64_t>::max()}};
    const auto header =
        SyncFileHeader::snapshot(groupId, x, ma.engine->keys().keyID(), 1, 0, a.clock.now().toMillis(), epoch);
    writeText(SyncEngine::deviceFolder(folder(), x) / "snapshot" / SyncFile::name(1),
              std::string(asText(SyncFile::encode(header, payload, ma.engine->keys()).value())));

    // The steps are called directly because a round of C would stop to wait for an approval and
    // never show the collected base.
    SyncEngineSteps steps(*mc.engine);
    SyncRoundReport report;
    const auto notice = steps.openRestore(epoch, report).notice;
    const auto base = steps.collect(notice, *c.writer->stored(), report, {});
    ASSERT_OK(base);
    // collect can succeed with an empty optional when the base is not complete yet, so success and
    // value are checked apart.
    ASSERT_TRUE(*base);
    // The cursor comes through as claimed, neither wrapped nor lowered to the last log present.
    EXPECT_EQ((*base)->cursors.at(mb.id()).seq, std::numeric_limits<std::int64_t>::max());
    // B's logs were written before the restore and are skipped.
    EXPECT_FALSE(report.incomplete);
}

} // namespace
} // namespace pelk::test::syncRestoreTest

namespace pelk::test::syncRestoreTest {
namespace {

TEST_F(SyncRestoreTest, CandidatesByNameAndClock)
{
    const std::int64_t nowMs = a.clock.now().toMillis();
    const Uuid high = uuid("f1000000-1111-4222-8333-444444444444");
    const Uuid low = uuid("0a000000-1111-4222-8333-444444444444");
    auto place = [&](const Uuid& device, const std::string& name) {
        // The content is no valid sync file, so whatever is listed below was accepted by its name
        // alone.
        writeText(SyncEngine::deviceFolder(folder(), device) / name, "x");
    };
    const SyncHLC same = SyncHLC::fromMilliseconds(nowMs - 1000);
    const SyncHLC dayAhead = SyncHLC::fromMilliseconds(nowMs + 86400000);
    place(high, SyncFile::restoreName(SyncStamp{same, high}));
    place(low, SyncFile::restoreName(SyncStamp{same, low}));
    place(low, SyncFile::restoreName(SyncStamp{dayAhead, low}));
    // One millisecond past a full day ahead is too far, while dayAhead, at exactly 86400000 ms, is
    // still a candidate.
    place(low, SyncFile::restoreName(SyncStamp{SyncHLC::fromMilliseconds(nowMs + 86400001), low}));
    // The shifted value is 0x0ABCDEF000000000, whose hex contains letters. The 16 digits after the
    // eight characters of "restore-" are cut out and put back between a lower-case prefix and
    // suffix, so only the digits are in upper case.
    std::string upper = SyncFile::restoreName(SyncStamp{SyncHLC(0xABCDEF0000000000ull >> 4), low});
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    place(low, "restore-" + upper.substr(8, 16) + ".pelksync");
    // One hex digit is dropped, so the name no longer has the form restoreName gives.
    place(low, "restore-" + same.hex().substr(1) + ".pelksync");

    std::set<Uuid> unlisted;
    const auto candidates = SyncEngineSteps(*ma.engine).restoreCandidates(unlisted);
    ASSERT_OK(candidates);
    EXPECT_TRUE(unlisted.empty());
    // The newest clock comes first; at equal clocks the higher device id does, here f1… before
    // 0a….
    EXPECT_EQ(*candidates,
              (std::vector<SyncStamp>{SyncStamp{dayAhead, low}, SyncStamp{same, high}, SyncStamp{same, low}}));
}

TEST_F(SyncRestoreTest, BaseWaitsForMissingLogsAndRefusesRegistersFromTooFarAhead)
{
    settle();
    const SyncStamp epoch = restoreOnA();
    ma.round();
    const Uuid x = uuid("cccccccc-1111-4222-8333-444444444444");
    const std::int64_t nowMs = c.clock.now().toMillis();
    auto log = [&](std::int64_t seq, std::int64_t aheadMs) {
        SyncPayload payload;
        // Only the register's clock moves by aheadMs. The header keeps nowMs, so a refusal can
        // come only from the register.
        payload.registers = {makeRegister(SyncEntity::card, Uuid::random().upper(), "title", SyncValue::string("x"),
                                          SyncHLC::fromMilliseconds(nowMs + aheadMs).rawValue(), x)};
        const auto header = SyncFileHeader::log(groupId, x, ma.engine->keys().keyID(), seq, nowMs, epoch);
        writeText(SyncEngine::deviceFolder(folder(), x) / "log" / SyncFile::name(seq),
                  std::string(asText(SyncFile::encode(header, payload, ma.engine->keys()).value())));
    };
    SyncEngineSteps steps(*mc.engine);
    // Each call collects anew with a fresh report and so sees the logs written since the call
    // before.
    auto complete = [&] {
        SyncRoundReport report;
        const auto notice = steps.openRestore(epoch, report).notice;
        auto base = steps.collect(notice, *c.writer->stored(), report, {});
        EXPECT_OK(base);
        return base.ok() && base->has_value();
    };
    log(1, 0);
    log(2, 0);
    log(4, 0);
    EXPECT_FALSE(complete()); // log 3 is missing between present ones
    // This fills the gap with a register exactly one day ahead, which is still accepted.
    log(3, 86400000);
    EXPECT_TRUE(complete());
    // One millisecond more holds up the whole base; log 5 is not simply left out.
    log(5, 86400001);
    EXPECT_FALSE(complete());
}

} // namespace
} // namespace pelk::test::syncRestoreTest
