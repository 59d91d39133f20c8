// The sync engine's reading and copying: decoding a log of 10,000
// registers, applying it through `read` to a drawer of 10,000 cards, the
// peak memory of reading a snapshot with a 64 MiB payload, a 2 GiB file
// offered to the timed read, and the blob copy of 1 GiB beside `cp`. The
// round: a round with nothing to do in a group of three devices with 1,000
// and 10,000 cards (one attachment per ten cards; median, worst and the
// ratio to the target, with a breakdown by step and by the register
// store's reads every round makes; the round as the application runs it,
// its writer record in a counting keyring double and the device names
// taken after it), a round taking a log of
// 1, 100 and 10,000 changed registers into 10,000 cards, a round taking a
// log of 10,000 and of 100,000 registers, and joining at 600,000 rounds.
//
//   build/bench/pelk_bench_SyncEngineBench
//
// `peak_growth_MiB` is how far the resident high-water mark rose during the
// measured step. Files live in /dev/shm when there is one, else in the
// temporary folder; PELK_BENCH_DIR chooses another.

#include "bench/BenchSupport.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"
#include "core/Sync/SyncKeychainWriter.h"
#include "core/Model/ContentType.h"

#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/SharedFolderRelay.h"
#include "tests/doubles/SyncTestDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// As a std::size_t, this keeps products such as 2048 * MiB (2,147,483,648) out of int arithmetic,
// where they would overflow.
constexpr std::size_t MiB = 1 << 20;
using Steady = std::chrono::steady_clock;
using bench::benchFolder;
using bench::highWaterKiB;
using bench::resetHighWater;

// The other device exists only as this id: its folder name, its file headers and the stamps on its
// registers all use it, so they have to agree.
const Uuid writerDevice = Uuid::parse("cccccccc-1111-4222-8333-444444444444").value();

// Aborts the whole run, because figures from a half-built setup would mean nothing. Being
// noreturn, it also lets `must` unwrap the value right after its check.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "pelk: bench setup failed — %s\n", what.c_str());
    std::abort();
}
// Takes the result by value so that the content can be moved out instead of copied. It suits
// move-only results such as a unique_ptr.
template <class T> T must(Result<T> r)
{
    if (!r)
        fail(r.error().description());
    return std::move(r).value();
}

double secondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// Puts the milliseconds above the low 16 bits and the counter in them, so plain integer order is
// first by time, then by counter. With 1,000 ms and counter 3 the value is 1,000 * 65,536 + 3 =
// 65,536,003.
std::uint64_t clockAt(Date date, std::uint16_t counter)
{
    return (static_cast<std::uint64_t>(date.toMillis()) << 16) | counter;
}

// Title registers of the first `count` of the cards (all by default),
// stamped just now.
std::vector<SyncRegister> titles(const std::vector<Uuid>& cards, Date at, int round,
                                 std::size_t count = static_cast<std::size_t>(-1))
{
    std::vector<SyncRegister> out;
    // The default count is the largest std::size_t, which this cuts down to the number of cards. A
    // count above the drawer's size is cut the same way.
    count = std::min(count, cards.size());
    out.reserve(count);
    // The round goes into both the text and the stamp's counter. A later round therefore carries a
    // different title, and a greater stamp even if both logs are made in the same millisecond. The
    // counter has 16 bits, so that holds up to round 65,535.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(
            SyncRegister{SyncRegisterKey(SyncEntity::card, cards[i], "title"),
                         SyncValue::string("title " + std::to_string(i) + " of round " + std::to_string(round)),
                         SyncStamp{SyncHLC(clockAt(at, static_cast<std::uint16_t>(round))), writerDevice}});
    return out;
}

// A drawer of 10,000 cards in a group whose folder holds another device.
struct Reader {
    // Members are destroyed in reverse order, so the engine, declared near the end, goes before
    // the device, key and reads it was built from. Keep it below them.
    pelk::test::SharedFolderRelay relay;
    pelk::test::SyncTestDevice device{"Reader"};
    SecretBytes key = SecretBytes(Bytes(32, 0x5a));
    SyncReads reads;
    Uuid group;
    fs::path folder;
    // The ids of the inserted cards, kept so that `titles` writes registers for cards the drawer
    // really has.
    std::vector<Uuid> cards;
    std::unique_ptr<SyncEngine> engine;
    SyncWriterRecord record;

    // The order matters: the group has to exist before its folder can be named, the cards are
    // inserted before the engine is built, and the record is asked of that engine last.
    explicit Reader(int count)
    {
        group = must(SyncEngine::create(relay.replica("r"), key, device.clock.now()));
        folder = SyncEngine::groupFolder(relay.replica("r"), group);
        std::vector<StashCard> made;
        for (int i = 0; i < count; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = "card " + std::to_string(i),
                           .subtitle = std::nullopt,
                           .isFavorite = false,
                           .aliases = {},
                           .fields = {},
                           .attachments = {},
                           .createdAt = device.clock.now()};
            // The id is noted before the card is moved into the list.
            cards.push_back(card.id);
            made.push_back(std::move(card));
        }
        if (auto inserted = device.repository->insert(made, {}); !inserted)
            fail(inserted.error().description());
        engine = device.engine(folder, group, key, reads);
        SyncEngineSteps steps(*engine);
        record = must(steps.currentRecord());
        // No engine runs for the other device, so its folders are made by hand. An ofstream
        // creates no directories, and `place` writes straight into these.
        fs::create_directories(folder / writerDevice.lower() / "log");
        fs::create_directories(folder / writerDevice.lower() / "snapshot");
    }
    // Log `round` of the other device: a new title for the first `count`
    // cards (every card by default).
    void placeLog(int round, std::size_t count = static_cast<std::size_t>(-1))
    {
        // Builds the payload, encodes it with the reading engine's own keys, so that engine can
        // open it, and writes it into the other device's log folder. Callers count `round` up from
        // 1, so each log is a new file and not a rewrite of one already read.
        SyncPayload payload;
        payload.registers = titles(cards, device.clock.now(), round, count);
        // The header and the file name below take the same round number; change them together.
        const auto header = SyncFileHeader::log(group, writerDevice, engine->keys().keyID(), round, 0);
        place(folder / writerDevice.lower() / "log" / SyncFile::name(round),
              must(SyncFile::encode(header, payload, engine->keys())));
    }
    // The stream is flushed and closed on return, so the file is complete before the caller
    // resumes timing or starts a read.
    void place(const fs::path& path, const Bytes& file)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
};

void BM_DecodeLog10k(benchmark::State& state)
{
    // Keys come straight from 32 fixed bytes, since decoding needs neither a group folder nor an
    // engine.
    const SyncKeys keys = must(SyncKeys::derive(Bytes(32, 0x5a)));
    std::vector<Uuid> cards(10000);
    for (auto& id : cards)
        id = Uuid::random();
    SyncPayload payload;
    payload.registers = titles(cards, SystemClock::shared().now(), 1);
    // The writer's id also fills the group's place in the header. Decode is handed only the file
    // and the keys, so there is no outside group to match.
    const Bytes file =
        must(SyncFile::encode(SyncFileHeader::log(writerDevice, writerDevice, keys.keyID(), 1, 0), payload, keys));
    // `must` aborts on an error, so a failed and perhaps quicker decode can't slip into the
    // average.
    for (auto _ : state)
        benchmark::DoNotOptimize(must(SyncFile::decode(file, keys)));
    // kIsRate divides the total by the measured time: 5 iterations in 2 seconds give 50,000 / 2 =
    // 25,000 registers per second.
    state.counters["registers_per_s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024.0;
}

void BM_ReadLog10kInto10kCards(benchmark::State& state)
{
    Reader reader(10000);
    int round = 0;
    for (auto _ : state) {
        // Making, encoding and writing the log happens with the clock stopped; only the engine's
        // reading and applying is measured.
        state.PauseTiming();
        ++round;
        reader.placeLog(round);
        state.ResumeTiming();
        SyncRoundReport report;
        // `applied` is expected to be 1 for a log of 10,000 registers, so it counts the file and
        // not its registers. A round number used twice would not give the engine a new log to
        // apply.
        if (auto read = SyncEngineSteps(*reader.engine).read(reader.record, report, {}); !read || report.applied != 1)
            state.SkipWithError("the log was not applied");
    }
    state.counters["registers_per_s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadSnapshot64MiBPayload(benchmark::State& state)
{
    // The drawer starts empty, and the registers below name random card ids, so none of them
    // belongs to a card already there.
    Reader reader(0);
    // 16,384 registers of 4 KiB of varied text: a 64 MiB payload.
    std::vector<SyncRegister> registers;
    // A xorshift generator with a fixed seed, so the text is the same on each run. The seed must
    // not be zero: shifts and xors of zero stay zero, and every letter would be an 'a', which
    // compresses to almost nothing.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    const Date at = reader.device.clock.now();
    for (int i = 0; i < 16384; ++i) {
        std::string text(4096, ' ');
        for (char& c : text) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>('a' + x % 26);
        }
        registers.push_back(SyncRegister{SyncRegisterKey(SyncEntity::card, Uuid::random(), "title"),
                                         SyncValue::string(std::move(text)),
                                         SyncStamp{SyncHLC(clockAt(at, 1)), writerDevice}});
    }
    // Grows by one per iteration and names the snapshot both in its header and on disk, so each
    // read meets a file it has not seen.
    std::int64_t id = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++id;
        SyncPayload payload;
        // A copy, because the payload is emptied before the measured read while the next iteration
        // needs the registers again.
        payload.registers = registers;
        // Makes the cursors present but empty, which differs from leaving the optional unset.
        payload.cursors = std::map<std::string, std::int64_t>{};
        const auto header =
            SyncFileHeader::snapshot(reader.group, writerDevice, reader.engine->keys().keyID(), id, 0, 0);
        {
            // The inner scope ends the encoded file's life before the memory baseline is taken.
            const Bytes file = must(SyncFile::encode(header, payload, reader.engine->keys()));
            reader.place(reader.folder / writerDevice.lower() / "snapshot" / SyncFile::name(id), file);
        }
        // Drops the payload's copy of the 64 MiB before the mark is reset. If it were still held,
        // the baseline would include it, and the read could reuse that memory without showing any
        // growth.
        payload = {};
        // Reset first, then take the baseline: the mark otherwise still holds the peak of
        // encoding, and a smaller peak during the read would show as zero.
        resetHighWater();
        const long before = highWaterKiB();
        state.ResumeTiming();
        SyncRoundReport report;
        if (auto read = SyncEngineSteps(*reader.engine).read(reader.record, report, {}); !read || report.applied != 1)
            state.SkipWithError("the snapshot was not applied");
        // Keeps the worst iteration and turns KiB into MiB: a rise of 20,480 KiB is reported as
        // 20.
        growth = std::max(growth, static_cast<double>(highWaterKiB() - before) / 1024.0);
    }
    state.counters["peak_growth_MiB"] = growth;
    state.counters["payload_MiB"] = 64;
}

void BM_TimedReadOf2GiBFile(benchmark::State& state)
{
    const fs::path folder = benchFolder("pelk-sync-bench");
    const fs::path big = folder / "0000000000000001.pelksync";
    {
        // The temporary stream creates an empty file and closes it at once; truncate needs a file
        // that exists.
        std::ofstream(big, std::ios::binary | std::ios::trunc);
    }
    // Extending by truncate writes no data, so on a filesystem with sparse files the 2 GiB take up
    // hardly any room.
    if (::truncate(big.c_str(), static_cast<off_t>(2048 * MiB)) != 0)
        fail("truncate");
    SyncReads reads;
    double growth = 0;
    for (auto _ : state) {
        resetHighWater();
        const long before = highWaterKiB();
        // Refusal is the expected answer here. The growth counter then tells whether the file was
        // turned down without its contents being pulled into memory.
        const auto answer = reads.read(big, 30, SyncReads::fileLimit);
        if (answer.outcome != SyncReads::Outcome::refused)
            state.SkipWithError("the 2 GiB file was not refused");
        growth = std::max(growth, static_cast<double>(highWaterKiB() - before) / 1024.0);
    }
    state.counters["peak_growth_MiB"] = growth;
    fs::remove_all(folder);
}

void BM_BoundedCopy1GiB(benchmark::State& state)
{
    const fs::path folder = benchFolder("pelk-sync-copy-bench");
    const fs::path source = folder / "source";
    bench::writePatternFile(source, 1024 * MiB);
    // cp runs once, before the benchmark loop, so its time goes only into its own counter and not
    // into the measured iterations.
    const auto cpStart = Steady::now();
    // The single quotes keep spaces in the folder's path from splitting the arguments in the
    // shell.
    const std::string command = "cp '" + source.string() + "' '" + (folder / "cp").string() + "'";
    if (std::system(command.c_str()) != 0)
        fail("cp");
    // The figure is in MiB per second: 1,024 MiB in 0.5 seconds gives 2,048. MB_per_s below uses
    // the same unit, so the two compare directly.
    const double cpRate = 1024.0 / secondsSince(cpStart);
    // Frees a gigabyte before the loop, which matters when the folder is in /dev/shm, where files
    // occupy memory.
    fs::remove(folder / "cp");

    SyncReads reads;
    SyncReads::CopyOptions options;
    // The copy runs under the engine's own limit for blobs, so that limit has to admit the 1 GiB
    // source or every iteration fails.
    options.maximumBytes = SyncEngine::maximumBlobBytes();
    double growth = 0;
    double elapsed = 0;
    for (auto _ : state) {
        resetHighWater();
        const long before = highWaterKiB();
        const auto start = Steady::now();
        if (!reads.boundedCopy(source, folder / "copy", folder / "key", options, {}))
            state.SkipWithError("the copy failed");
        // Stopped before the copy is removed. The benchmark's own time includes the reset and the
        // removal, while MB_per_s is worked out from this sum and leaves them out.
        elapsed += secondsSince(start);
        growth = std::max(growth, static_cast<double>(highWaterKiB() - before) / 1024.0);
        fs::remove(folder / "copy");
    }
    state.counters["peak_growth_MiB"] = growth;
    state.counters["MB_per_s"] = 1024.0 * static_cast<double>(state.iterations()) / elapsed;
    state.counters["cp_MB_per_s"] = cpRate;
    fs::remove_all(folder);
}

} // namespace

// A round that takes one log of `state.range(0)` title registers.
void BM_RoundTakingLog(benchmark::State& state)
{
    // One number sets both the size of the drawer and the registers in each log, so the 100,000
    // case also has 100,000 cards.
    const int count = static_cast<int>(state.range(0));
    Reader reader(count);
    // Run outside the timing, so that the engine's first pass over a fresh drawer is not charged
    // to the rounds that take a log.
    if (!reader.engine->round())
        fail("first round");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        reader.placeLog(round);
        state.ResumeTiming();
        auto report = reader.engine->round();
        if (!report || report->applied != 1)
            state.SkipWithError("the log was not applied");
    }
    state.counters["registers_per_s"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A round at 10,000 cards that takes one log changing the titles of
// `state.range(0)` of them: the round's cost should follow the change.
void BM_RoundApplyingChanges(benchmark::State& state)
{
    // Only the log's size varies; the drawer stays at 10,000 cards, so differences between the
    // cases come from the amount of change.
    const auto changed = static_cast<std::size_t>(state.range(0));
    Reader reader(10000);
    if (!reader.engine->round())
        fail("first round");
    int round = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        reader.placeLog(round, changed);
        state.ResumeTiming();
        const auto start = Steady::now();
        auto report = reader.engine->round();
        // Each round is also timed by hand, since the benchmark reports only an average and the
        // median and worst need single samples.
        samples.push_back(secondsSince(start));
        // `changed` must be set as well: each round's titles differ from the last, so a log that
        // was applied without altering the drawer means something went wrong.
        if (!report || report->applied != 1 || !report->changed)
            state.SkipWithError("the log was not applied");
    }
    // With 9 sorted samples, index 9 / 2 = 4 is the middle one and the last is the slowest.
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1000;
    state.counters["worst_ms"] = samples.back() * 1000;
    state.counters["registers"] = static_cast<double>(changed);
}

// Three devices on one folder holding the given number of cards, each with
// a field, and an attachment on one card in ten, settled; then A's rounds
// with nothing to do. A's engine is built as the application builds it: its
// writer record in a keyring item, here a keychain in memory that counts
// its calls.
struct QuietGroup {
    pelk::test::SharedFolderRelay relay;
    pelk::test::SyncTestDevice a{"A"}, b{"B"}, c{"C"};
    pelk::test::MemoryKeychain keyring;
    SecretBytes key = SecretBytes(Bytes(32, 0x5a));
    SyncReads reads;
    Uuid group;
    fs::path folder;
    // Declared last so that the engines are destroyed first. A's engine is given pointers to
    // `reads` and to A's clock, and its writer record goes through `keyring`.
    std::unique_ptr<SyncEngine> ea, eb, ec;

    explicit QuietGroup(int cards)
    {
        group = must(SyncEngine::create(relay.replica("g"), key, a.clock.now()));
        folder = SyncEngine::groupFolder(relay.replica("g"), group);
        std::vector<StashCard> made;
        for (int i = 0; i < cards; ++i) {
            StashField field{.id = Uuid::random(),
                             .name = "Note",
                             .value = "value " + std::to_string(i),
                             .type = FieldType::text,
                             .isSensitive = false,
                             .isFavorite = false,
                             .sourceAttachmentID = std::nullopt};
            made.push_back(StashCard{.id = Uuid::random(),
                                     .title = "card " + std::to_string(i),
                                     .subtitle = std::nullopt,
                                     .isFavorite = false,
                                     .aliases = {},
                                     .fields = {field},
                                     .attachments = {},
                                     .createdAt = a.clock.now()});
        }
        if (auto inserted = a.repository->insert(made, {}); !inserted)
            fail(inserted.error().description());
        // Integer division gives 100 attachments for 1,000 cards. They go to the first tenth of
        // the cards, not to every tenth one, and each has its own text, so no two share the same
        // content.
        for (int i = 0; i < cards / 10; ++i) {
            const std::string data = "attachment " + std::to_string(i);
            auto kept = must(a.attachments->keep(asBytes(data), "f.pdf", ContentType::pdf(), "File"));
            if (auto appended = a.repository->append(kept, made[static_cast<std::size_t>(i)].id); !appended)
                fail(appended.error().description());
        }
        ea = a.engine(folder, group, key, reads);
        {
            // The same engine, its record kept where the application keeps it.
            SyncEngine::Parts parts;
            parts.folder = folder;
            parts.groupId = group;
            parts.syncKey = key;
            parts.database = a.database;
            parts.blobs = a.attachments;
            parts.wrapping = a.wrapping;
            // The record reaches `keyring` through the KeyManager, which is what makes
            // `totalCalls` a count of the engine's keyring use.
            parts.writer = std::make_shared<SyncKeychainWriter>(
                KeyManager(keyring, std::string(KeyManager::defaultService), "bench.sync-writer", "bench"));
            parts.deviceName = a.name();
            // The clock and the reads are passed as pointers, so both have to outlive the engine.
            parts.clock = &a.clock;
            parts.scratch = ProcessScratch(a.folder() / "scratch");
            parts.reads = &reads;
            parts.timings = pelk::test::SyncTestDevice::quickTimings();
            ea = must(SyncEngine::make(std::move(parts)));
        }
        eb = b.engine(folder, group, key, reads);
        ec = c.engine(folder, group, key, reads);
        // Within a pass A goes first and C last, so what C writes is there for A only in the next
        // pass. Going round several times lets the exchanges die down; the benchmark stops with an
        // error if a round still applies or sends something.
        for (int pass = 0; pass < 4; ++pass)
            for (SyncEngine* engine : {ea.get(), eb.get(), ec.get()})
                if (!engine->round())
                    fail("settling round");
    }
};

// The median against the target: 20 ms at 10,000 cards, 5 ms at 1,000.
void BM_QuietRound3Devices(benchmark::State& state)
{
    const int cards = static_cast<int>(state.range(0));
    QuietGroup group(cards);
    std::vector<double> samples;
    // Taken after the group has settled, so the keyring calls of building and settling it are left
    // out.
    const int callsBefore = group.keyring.totalCalls();
    for (auto _ : state) {
        // What the application's round does: the round, then the device
        // names, which the round's own survey answers.
        const auto start = Steady::now();
        auto report = group.ea->round();
        // The names come from the round's report when it carries a survey; otherwise `deviceInfos`
        // is asked, and its cost falls inside the same sample.
        std::map<Uuid, SyncDeviceInfo> names;
        if (report && report->devices)
            names = *report->devices;
        else
            names = group.ea->deviceInfos();
        benchmark::DoNotOptimize(names);
        samples.push_back(secondsSince(start));
        if (!report || report->applied != 0 || report->sent != 0)
            state.SkipWithError("the round was not quiet");
    }
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    // An average over the timed rounds: 42 calls in 21 rounds would show as 2. It is worked out
    // before the steps below run, so their calls don't count.
    state.counters["keyring_calls_per_round"] =
        static_cast<double>(group.keyring.totalCalls() - callsBefore) / static_cast<double>(samples.size());
    state.counters["median_ms"] = median * 1000;
    state.counters["worst_ms"] = samples.back() * 1000;
    // Below 1 the target is met: a median of 10 ms at 10,000 cards gives 0.5, the same median at
    // 1,000 cards gives 2.
    state.counters["vs_target"] = median / (cards >= 10000 ? 0.020 : 0.005);
    // The steps one by one, each timed alone on the same settled group.
    SyncEngineSteps steps(*group.ea);
    const SyncWriterRecord record = must(steps.currentRecord());
    // Runs a step five times and stores the mean in milliseconds under "ms_" and its name: 10 ms
    // for the five becomes 2. It runs after the loop, so it adds nothing to the benchmark's own
    // time.
    auto time = [&](const char* name, const std::function<void()>& step) {
        const auto start = Steady::now();
        for (int i = 0; i < 5; ++i)
            step();
        state.counters[std::string("ms_") + name] = secondsSince(start) * 1000 / 5;
    };
    // One report and one record serve all the steps; what the steps return is dropped, as only
    // their time is wanted.
    SyncRoundReport report;
    time("group_json",
         [&] { (void)steps.rememberedRead(group.folder / "group.json", 30, SyncReads::descriptorLimit, {}); });
    time("survey", [&] { (void)steps.surveyDevices({}); });
    time("classify", [&] { (void)steps.classify(record); });
    time("wraps", [&] { (void)steps.wrapProblems(record); });
    time("settle", [&] { (void)steps.settleGeneration(record, report, {}); });
    time("read", [&] { (void)steps.read(record, report, {}); });
    time("send", [&] { (void)steps.send(record, report, {}); });
    time("empty_apply", [&] { (void)steps.project(record, report); });
    time("download", [&] { (void)steps.download(report, {}); });
    time("wanted_blobs", [&] { (void)group.a.database->attachmentDigests(); });
    time("forget_deleted", [&] { steps.forgetDeletedBlobs(); });
    time("prune", [&] { (void)group.a.database->pruneOverwritten(group.a.clock.now()); });
}

void BM_Join600kRounds(benchmark::State& state)
{
    pelk::test::SharedFolderRelay relay;
    pelk::test::SyncTestDevice device{"Joiner"};
    SecretBytes key = SecretBytes(Bytes(32, 0x5a));
    SyncReads reads;
    const Uuid group = must(SyncEngine::create(relay.replica("j"), key, device.clock.now()));
    const fs::path folder = SyncEngine::groupFolder(relay.replica("j"), group);
    auto engine = device.engine(folder, group, key, reads);
    // The group was created from a raw key, while `join` is given only a password, so one has to
    // be set before the loop.
    if (!engine->changePassword("correct horse"))
        fail("first wrap");
    for (auto _ : state) {
        if (!SyncEngine::join(reads, folder, "correct horse", device.clock.now()))
            state.SkipWithError("join failed");
    }
}

BENCHMARK(BM_DecodeLog10k)->Unit(benchmark::kMillisecond);
// The fixed count bounds the setup as well: paused time does not count towards the library's
// minimum, so left to itself it could repeat the costly setup many times. Real time includes
// waiting on files, which CPU time would miss.
BENCHMARK(BM_ReadLog10kInto10kCards)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadSnapshot64MiBPayload)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TimedReadOf2GiBFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundedCopy1GiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK(BM_RoundTakingLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RoundApplyingChanges)
    ->Arg(1)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseRealTime();
// An odd count gives the median a true middle sample, here the eleventh of 21.
BENCHMARK(BM_QuietRound3Devices)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(21)->UseRealTime();
BENCHMARK(BM_Join600kRounds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
