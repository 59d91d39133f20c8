/*
 * Times a drawer's sync store under bulk edits, single saves, the first round, remote registers,
 * purges and whole replacement. Each benchmark works on a Drawer, which opens a keyed database in
 * its own temporary directory and puts a repository and a SyncDatabase on one shared queue. Local
 * edits go in through SQL or the repository, while remote changes are built in memory and handed
 * to the store. Where old rows must not disturb the figure, the drawer is settled before timing
 * starts. Set-up errors abort the process, and a bad result from apply or replace is reported
 * through SkipWithError.
 */
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Crypto.h"
#include "core/Repository/CardRepository.h"
#include "core/Sync/SyncAttachmentKeys.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Vault/SyncSchema.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pelk;

namespace {

// Fixed ids keep the group and both devices the same in each run; value() relies on the literals
// being well formed.
const Uuid group = Uuid::parse("6f1b0c3a-2d4e-4f60-9a7b-8c9d0e1f2a3b").value();
const Uuid localDevice = Uuid::parse("11111111-2222-4333-8444-555555555555").value();
// Stamps the incoming registers. It has to differ from localDevice, or they would pass for this
// device's own work.
const Uuid otherDevice = Uuid::parse("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee").value();

// Does not return, so must() needs no value for its error path and no benchmark runs on a
// half-built drawer.
[[noreturn]] void fail(const Error& error)
{
    std::fprintf(stderr, "pelk: bench setup failed — %s\n", error.description().c_str());
    std::abort();
}

// Unwraps a Result or ends the process. Moving the value out spares a copy of long card and
// register lists.
template <class T> T must(Result<T> r)
{
    if (!r)
        fail(r.error());
    return std::move(r).value();
}
// The same contract for calls that yield only a Status.
void must(Status s)
{
    if (!s)
        fail(s.error());
}

// Builds cards in memory; the caller inserts them. The index picks the optional parts, so the mix
// is repeatable: card 0 has a subtitle, an alias and the favorite mark, card 1 has none of them.
// For 10,000 cards that makes 3,334 subtitles, 2,500 aliases and 200 favorites.
std::vector<StashCard> makeCards(int count, const std::string& prefix)
{
    std::vector<StashCard> cards;
    cards.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        StashCard card{.id = Uuid::random(),
                       .title = prefix + " card " + std::to_string(i),
                       .subtitle = i % 3 == 0 ? std::optional<std::string>("subtitle") : std::nullopt,
                       .isFavorite = i % 50 == 0,
                       .aliases = {},
                       .fields = {},
                       .attachments = {},
                       .createdAt = SystemClock::shared().now()};
        if (i % 4 == 0)
            card.aliases = {"alias " + std::to_string(i)};
        // Only the third field, f == 2, is sensitive. Fresh random ids let a further batch go into
        // a drawer that already holds cards.
        for (int f = 0; f < 6; ++f) {
            card.fields.push_back(StashField{.id = Uuid::random(),
                                             .name = "Field " + std::to_string(f),
                                             .value = "a value of moderate length for field " + std::to_string(f),
                                             .type = FieldType::text,
                                             .isSensitive = f == 2,
                                             .isFavorite = false,
                                             .sourceAttachmentID = std::nullopt});
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

// A keyed drawer of 10,000 cards with six fields each.
struct Drawer {
    // Declared first and therefore destroyed last, after the store, the repository and the queue
    // have let go of the database in it.
    test::TempDir dir;
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<CardRepository> repo;
    std::unique_ptr<SyncDatabase> store;
    // Must stand above keys, whose initializer reads it. The input is fixed, so drawers share the
    // same group keys.
    SyncKeys groupKeys = must(SyncKeys::derive(Bytes(32, 1)));
    // The first key is random for each drawer. The lambda gives the same bytes for any id, so that
    // lookup cannot fail here.
    SyncContentKeys keys{Crypto::randomKey().value(), groupKeys,
                         [](const Uuid&) -> Result<Bytes> { return Bytes(32, 1); }};

    // The queue comes first because the repository and the store are built on it. Cards go in
    // before sync is on, so settle() has existing rows to publish. A count of zero or less leaves
    // the drawer empty.
    explicit Drawer(int cards = 10'000)
    {
        queue =
            must(DatabaseQueue::open(dir / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 3)))));
        repo = must(test::makeRepository(queue));
        store = std::make_unique<SyncDatabase>(queue);
        if (cards > 0)
            must(repo->insert(makeCards(cards, "Local"), {}));
    }
    // Sync on, every existing row published and sent.
    void settle()
    {
        // The order is fixed: sync goes on, seed publishes the rows already there, unsent lists
        // their registers, and markSent needs that list.
        must(store->adopt(group, true));
        must(store->seed(SystemClock::shared().now()));
        auto regs = must(store->unsent(localDevice, keys));
        // Without this step the registers of the whole drawer would still be pending when the
        // timed part begins.
        must(store->markSent(regs, SyncDatabase::Cursor{localDevice, 1}));
    }
};

// A steady clock does not jump when the system time is set, so these spans can be added and
// subtracted.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Change capture: a bulk edit of a 10,000-card drawer (every title, all
// 60,000 field values, then 10,000 more cards of six fields) with the sync
// triggers removed (0), present with sync off (1), and with sync on (2).
void BM_CaptureBulkEdit(benchmark::State& state)
{
    // Mode 1 takes neither branch below and keeps the drawer as it was opened.
    const int mode = static_cast<int>(state.range(0));
    Drawer drawer;
    if (mode == 0) {
        // The names are joined into the SQL because an identifier cannot be bound as a parameter.
        must(drawer.queue->write([](Database& db) -> Status {
            for (const std::string& name : SyncSchema::triggerNames())
                PELK_TRY(db.execute("DROP TRIGGER " + name));
            return success();
        }));
    } else if (mode == 2) {
        drawer.settle();
    }
    int round = 0;
    double titles = 0;
    double values = 0;
    double inserts = 0;
    // The drawer is not rebuilt between passes: the first updates 10,000 titles and 60,000 values,
    // the second 20,000 and 120,000, because of the cards inserted in between.
    for (auto _ : state) {
        ++round;
        // Appending changes every text on each pass: "Local card 7" becomes "Local card 7 edit 1",
        // then "Local card 7 edit 1 edit 2".
        const std::string suffix = " edit " + std::to_string(round);
        auto start = std::chrono::steady_clock::now();
        must(drawer.queue->write(
            [&](Database& db) { return db.execute("UPDATE card SET title = title || ?", suffix); }));
        titles += seconds(start);
        start = std::chrono::steady_clock::now();
        must(drawer.queue->write(
            [&](Database& db) { return db.execute("UPDATE field SET value = value || ?", suffix); }));
        values += seconds(start);
        // Made before the clock restarts, so insertMs covers the insert alone.
        auto cards = makeCards(10'000, "New" + suffix);
        start = std::chrono::steady_clock::now();
        must(drawer.repo->insert(cards, {}));
        inserts += seconds(start);
    }
    // Sums of seconds become milliseconds per pass: 3 s over 2 passes gives 3 * 1000 / 2 = 1500.
    const double n = static_cast<double>(state.iterations());
    state.counters["titlesMs"] = titles * 1000.0 / n;
    state.counters["valuesMs"] = values * 1000.0 / n;
    state.counters["insertMs"] = inserts * 1000.0 / n;
}
// A fixed count keeps the amount of data comparable between the modes, since the drawer grows with
// each pass.
BENCHMARK(BM_CaptureBulkEdit)->Arg(0)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One card save (title and six fields) with sync off (0) and on (1).
void BM_CaptureCardSave(benchmark::State& state)
{
    // Static because the library may call this function repeatedly while it looks for an iteration
    // count; each mode then builds its drawer once.
    static std::unique_ptr<Drawer> off;
    static std::unique_ptr<Drawer> on;
    auto& slot = state.range(0) ? on : off;
    if (!slot) {
        slot = std::make_unique<Drawer>();
        if (state.range(0))
            slot->settle();
    }
    // Loaded from the store so that update() meets existing ids. at() throws unless the drawer
    // holds more than 5,000 cards.
    StashCard card = must(slot->repo->loadCards()).at(5'000);
    int round = 0;
    for (auto _ : state) {
        // A new number makes the title and all field values differ from the previous pass.
        ++round;
        card.title = "Saved " + std::to_string(round);
        for (auto& f : card.fields)
            f.value = "saved value " + std::to_string(round);
        must(slot->repo->update(card));
    }
}
BENCHMARK(BM_CaptureCardSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Registers of `cards` new cards from another device: two card registers and
// two fields of five registers each per card.
std::vector<SyncRegister> remoteCards(int cards)
{
    // Twelve registers a card, 2 + 2 * 5, so 8,334 cards yield 100,008.
    std::vector<SyncRegister> out;
    // One stamp time serves all registers; it is later than the createdAt values below.
    const std::uint64_t hlc = SyncHLC::fromMilliseconds(1'900'000'000'000).rawValue();
    auto add = [&](SyncEntity e, const std::string& id, const char* name, SyncValue v) {
        out.push_back(SyncRegister{SyncRegisterKey(e, id, name), std::move(v), SyncStamp{SyncHLC(hlc), otherDevice}});
    };
    for (int i = 0; i < cards; ++i) {
        const std::string c = Uuid::random().lower();
        add(SyncEntity::card, c, "title", SyncValue::string("Remote " + std::to_string(i)));
        add(SyncEntity::card, c, "createdAt", SyncValue::integer(1'700'000'000'000 + i));
        for (int f = 0; f < 2; ++f) {
            const std::string id = Uuid::random().lower();
            // Repeats the id of the card made above, which ties the field to it.
            add(SyncEntity::field, id, "cardId", SyncValue::string(c));
            add(SyncEntity::field, id, "name", SyncValue::string("Name"));
            add(SyncEntity::field, id, "value", SyncValue::string("remote value"));
            add(SyncEntity::field, id, "type", SyncValue::string("text"));
            add(SyncEntity::field, id, "createdAt", SyncValue::integer(1'700'000'000'000 + i));
        }
    }
    return out;
}

// Apply of about 100,000 registers (8,334 new cards with fields) into a
// settled 10,000-card drawer; then the empty apply of every round on the
// settled result.
void BM_ApplyLargeLog(benchmark::State& state)
{
    for (auto _ : state) {
        // Each pass needs a drawer that has not yet seen these registers; building it and the log
        // stays untimed.
        state.PauseTiming();
        Drawer drawer;
        drawer.settle();
        const auto regs = remoteCards(8'334);
        state.ResumeTiming();
        auto applied = drawer.store->apply(regs, localDevice, SyncDatabase::Cursor{otherDevice, 1}, std::nullopt,
                                           drawer.keys, SystemClock::shared().now());
        // The batch brings each field together with its card, so a register left waiting counts as
        // a failure.
        if (!applied || applied->waiting != 0)
            state.SkipWithError("apply failed");
        state.PauseTiming();
        state.counters["registers"] = static_cast<double>(regs.size());
        // Timed by hand while the library's timer is paused, so these calls show only in
        // emptyApplyMs: 10 ms over five calls gives 2.
        const auto start = std::chrono::steady_clock::now();
        constexpr int empties = 5;
        for (int i = 0; i < empties; ++i) {
            auto empty = drawer.store->apply({}, localDevice, std::nullopt, std::nullopt, drawer.keys,
                                             SystemClock::shared().now());
            if (!empty || empty->changed)
                state.SkipWithError("empty apply changed the drawer");
        }
        state.counters["emptyApplyMs"] = seconds(start) * 1000.0 / empties;
        // The timer must run again before the loop ends, because the library stops it there
        // itself.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyLargeLog)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first round of a 10,000-card drawer: seed, unsent and markSent.
void BM_SeedUnsentMarkSent(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Drawer drawer;
        // Not settle(), which would already do the work to be measured.
        must(drawer.store->adopt(group, true));
        state.ResumeTiming();
        // One start serves all three steps, and each share is a difference: totals of 2.0, 3.5 and
        // 4.0 s give 2000, 1500 and 500 ms.
        const auto start = std::chrono::steady_clock::now();
        must(drawer.store->seed(SystemClock::shared().now()));
        const double seeded = seconds(start);
        auto regs = must(drawer.store->unsent(localDevice, drawer.keys));
        const double listed = seconds(start);
        must(drawer.store->markSent(regs, SyncDatabase::Cursor{localDevice, 1}));
        state.counters["registers"] = static_cast<double>(regs.size());
        state.counters["seedMs"] = seeded * 1000.0;
        state.counters["unsentMs"] = (listed - seeded) * 1000.0;
        state.counters["markSentMs"] = (seconds(start) - listed) * 1000.0;
    }
}
BENCHMARK(BM_SeedUnsentMarkSent)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A log purging 1,000 cards of a settled 10,000-card drawer.
void BM_ApplyPurges(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Drawer drawer;
        drawer.settle();
        std::vector<SyncRegister> regs;
        const auto cards = must(drawer.repo->loadCards());
        // Later than the time settle() gave to seed, as long as the system clock reads below this
        // value.
        const std::uint64_t hlc = SyncHLC::fromMilliseconds(1'900'000'000'000).rawValue();
        // Takes every tenth card, indexes 0 to 9,990, which spreads the purges over the drawer.
        // The index is unchecked, so at least 9,991 cards must be loaded.
        for (std::size_t i = 0; i < 1'000; ++i)
            regs.push_back(SyncRegister{SyncRegisterKey(SyncEntity::card, cards[i * 10].id, "purged"),
                                        SyncValue::boolean(true), SyncStamp{SyncHLC(hlc), otherDevice}});
        state.ResumeTiming();
        auto applied = drawer.store->apply(regs, localDevice, SyncDatabase::Cursor{otherDevice, 1}, std::nullopt,
                                           drawer.keys, SystemClock::shared().now());
        // Purges that changed nothing would give a meaningless time.
        if (!applied || !applied->changed)
            state.SkipWithError("apply failed");
    }
}
BENCHMARK(BM_ApplyPurges)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replacement by a generation of 10,000 cards (another drawer's snapshot)
// of a drawer that holds 10,000 cards of its own.
void BM_ReplaceGeneration(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Drawer source;
        source.settle();
        const auto snapshot = must(source.store->snapshot());
        // Has random ids of its own, so its cards are not those of the snapshot although the
        // titles match.
        Drawer target;
        target.settle();
        const SyncStamp epoch{SyncHLC::fromMilliseconds(1'900'000'000'000), otherDevice};
        state.counters["registers"] = static_cast<double>(snapshot.registers.size());
        state.ResumeTiming();
        auto replaced = target.store->replace({snapshot.registers}, epoch, {}, localDevice, target.keys,
                                              SystemClock::shared().now(), std::nullopt, std::nullopt);
        // Two checks: the Result may hold an error, and a good Result may still hold no value.
        if (!replaced || !replaced->has_value())
            state.SkipWithError("replace failed");
    }
}
BENCHMARK(BM_ReplaceGeneration)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
