// Peak memory of the backup folder's index reader (backup.json, on any disk
// and unauthenticated) and of the verification ledger's, over hostile and
// real files, beside the anchor measured in the same run: reading the file's
// bytes alone.
//
//   build/bench/pelk_bench_BackupReadersBench
//
// Counters: `file_MiB`, the file's size; `bytes_growth_MiB`, how far the
// resident high-water mark rose reading the bytes alone (the anchor);
// `load_growth_MiB`, how far it rose for the whole load; `times_file`, the
// load's rise over the file's size; `accepted`, 1 when the load read a value (of the
// ledger, a non-empty one).

#include "core/Backup/BackupIndex.h"
#include "core/Backup/VerificationLedger.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"

#include "bench/BenchSupport.h"
#include "tests/doubles/HostileText.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

using namespace pelk;
using pelk::test::repeated;

namespace {

// Left open after a comma: a case appends one more member and the closing brace. The one
// generation listed is also the current one.
const std::string indexHead = R"({"currentGeneration":1,"format":1,"generations":[{"generation":1,"rounds":1,)"
                              R"("salt":"AQ=="}],"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9",)";
// Open in the same way. With both maps empty, a load that keeps nothing else equals an empty
// ledger and counts as not accepted.
const std::string ledgerHead = R"({"blobs":{},"snapshots":{},)";

// An index caught halfway through a rewrap from generation 99 to 100. The list of finished
// snapshots is the part that grows with the argument.
std::string realIndex(std::size_t snapshots)
{
    BackupIndex index;
    index.writerID = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
    for (std::int64_t g = 1; g <= 100; ++g)
        index.generations.push_back({g, Bytes(16, 0xA5), 600000});
    index.currentGeneration = 100;
    index.rewrapping = BackupIndex::Rewrap{99, 100, {}};
    for (std::size_t i = 0; i < snapshots; ++i)
        index.rewrapping->done.push_back(Uuid::random());
    return index.encoded();
}

// One full entry per blob under a random key, with a 64-character digest, so entries are far
// larger than in the tiny-blob case.
std::string realLedger(std::size_t blobs)
{
    VerificationLedger ledger;
    for (std::size_t i = 0; i < blobs; ++i)
        ledger.blobs[Uuid::random().upper()] = {std::string(64, 'a'), 123456, 1700000000000, 1700000000000,
                                                VerificationLedger::State::ok};
    return ledger.encoded();
}

// Keys no two alike and as short as they come: "0", "1", ... "a", ... "10".
std::string shortKey(std::size_t n)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string key;
    // Base 36, lowest digit first, each put in front of the last: 35 gives "z", and 36 gives "0",
    // then "1" before it, so "10". The test comes at the end so that 0 still yields "0" and not an
    // empty key.
    do {
        key.insert(key.begin(), digits[n % 36]);
        n /= 36;
    } while (n != 0);
    return key;
}

// `count` members made by `member` from distinct short keys, comma-separated.
std::string members(std::size_t count, const std::function<std::string(const std::string&)>& member)
{
    // The comma goes before each member but the first, as JSON allows none at the end; a count of
    // 0 gives an empty string. A maker may ignore its key, and the result then serves as the
    // elements of an array.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            out += ',';
        out += member(shortKey(i));
    }
    return out;
}

// Quoted ids with commas between them; the caller supplies the brackets.
std::string uuidList(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += (i != 0 ? ",\"" : "\"") + Uuid::random().upper() + "\"";
    return out;
}

// One file, read by `load`, which answers whether it accepted the file.
void measure(benchmark::State& state, const std::function<std::string()>& make,
             const std::function<bool(const std::filesystem::path&)>& load)
{
    const std::filesystem::path folder = bench::benchFolder("backup-readers");
    const std::filesystem::path file = folder / "input.json";
    {
        // The inner block destroys the generated text before either rise is measured, so it is not
        // held in memory beside what the readers allocate.
        const std::string text = make();
        if (!DurableFile::write(asBytes(text), file).ok()) {
            state.SkipWithError("cannot write the input");
            return;
        }
    }
    const double fileMiB = static_cast<double>(std::filesystem::file_size(file)) / 1048576.0;
    // Overwritten by each iteration, so the counters show the last one; the cases here run just
    // one.
    long bytesKiB = 0, loadKiB = 0;
    bool accepted = false;
    for (auto _ : state) {
        // The bytes are released when this lambda returns, before the load is measured. The 1 GiB
        // limit is far above the largest input made here. The case's reported time spans this read
        // and the load together.
        bytesKiB = bench::highWaterRiseKiB([&] {
            auto bytes = FileIO::readRegularFile(file, std::size_t{1} << 30, FileIO::Links::follow);
            benchmark::DoNotOptimize(bytes);
        });
        loadKiB = bench::highWaterRiseKiB([&] { accepted = load(file); });
    }
    std::filesystem::remove_all(folder);
    state.counters["file_MiB"] = fileMiB;
    state.counters["bytes_growth_MiB"] = static_cast<double>(bytesKiB) / 1024.0;
    state.counters["load_growth_MiB"] = static_cast<double>(loadKiB) / 1024.0;
    // A rise of 40960 KiB on an 8 MiB file is 40 / 8, so 5.
    state.counters["times_file"] = static_cast<double>(loadKiB) / 1024.0 / fileMiB;
    state.counters["accepted"] = accepted ? 1 : 0;
}

// A load can succeed and still hold no index, so both are checked.
bool loadIndex(const std::filesystem::path& file)
{
    auto index = BackupIndex::load(file);
    return index.ok() && index->has_value();
}

// The load's result is compared directly with an empty ledger, so a file that really holds an
// empty ledger also counts as not accepted.
bool loadLedger(const std::filesystem::path& file) { return VerificationLedger::load(file) != VerificationLedger{}; }

} // namespace

// The index: what an attacker would plant, and the largest real ones.
BENCHMARK_CAPTURE(
    measure, IndexOf8MiBOfBrackets, [] { return std::string(8 * 1024 * 1024, '['); }, loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Two bytes per value: 199,901 zeros in about 400 KB, so what the parser keeps per value outweighs
// the text.
BENCHMARK_CAPTURE(
    measure, IndexOfSmallValuesToTheCap, [] { return indexHead + R"("extra":[)" + repeated("0,", 199900) + "0]}"; },
    loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The same count with an empty object in place of each number, at three bytes apiece.
BENCHMARK_CAPTURE(
    measure, IndexOfEmptyObjectsToTheCap, [] { return indexHead + R"("extra":[)" + repeated("{},", 199900) + "{}]}"; },
    loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// About 20 times as many values as in the small-value case above, in 8,000,000 bytes of array
// text, a little under 8 MiB.
BENCHMARK_CAPTURE(
    measure, IndexOf8MiBOfSmallValues, [] { return indexHead + R"("extra":[)" + repeated("0,", 4000000) + "0]}"; },
    loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, IndexOfTinyMembersToTheCap,
    [] {
        // Distinct keys keep the members from collapsing into one. The last is number 199,899,
        // which is below 36^4 = 1,679,616, so no key is longer than four characters.
        return indexHead + R"("extra":{)" + members(199900, [](const std::string& k) { return '"' + k + R"(":1)"; })
               + "}}";
    },
    loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, IndexOfTinyGenerationsToTheCap,
    [] {
        // Written out without the shared head, since the generations themselves are the load. Each
        // object brings three values, so 49,990 of them come to 199,960 values counting the
        // objects, close to the other capped cases.
        return R"({"currentGeneration":1,"format":1,"generations":[)"
               + members(49990,
                         [](const std::string&) { return std::string(R"({"generation":1,"rounds":1,"salt":""})"); })
               + R"(],"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})";
    },
    loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// At 39 bytes per id with quotes and comma, the list is about 7.8 MB. The closing braces end the
// rewrap and then the index.
BENCHMARK_CAPTURE(
    measure, IndexOfResealedIdsToTheCap,
    [] { return indexHead + R"("rewrapping":{"done":[)" + uuidList(199980) + R"(],"from":1,"to":2}})"; }, loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, IndexReal100000Snapshots, [] { return realIndex(100000); }, loadIndex)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The ledger.
BENCHMARK_CAPTURE(
    measure, LedgerOf64MiBOfBrackets, [] { return std::string(64 * 1024 * 1024, '['); }, loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Ten times the count of the matching index case, in about 4 MB.
BENCHMARK_CAPTURE(
    measure, LedgerOfSmallValuesToTheCap, [] { return ledgerHead + R"("extra":[)" + repeated("0,", 1999900) + "0]}"; },
    loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, LedgerOfTinyMembersToTheCap,
    [] {
        // Numbers from 1,679,616 up need a fifth character, so the last keys here are five long.
        return ledgerHead + R"("extra":{)" + members(1999900, [](const std::string& k) { return '"' + k + R"(":1)"; })
               + "}}";
    },
    loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, LedgerOfTinyBlobsToTheCap,
    [] {
        // Three fields and the object itself make four values per blob, 1,999,960 in all. The
        // entries carry no digest.
        return R"({"blobs":{)"
               + members(499990,
                         [](const std::string& k) { return '"' + k + R"(":{"modified":0,"size":0,"state":"ok"})"; })
               + R"(},"snapshots":{}})";
    },
    loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    measure, LedgerOfTinySnapshotsToTheCap,
    [] {
        // The same arithmetic for the other map; blobs stay empty, so acceptance rests on the
        // snapshots alone.
        return R"({"blobs":{},"snapshots":{)"
               + members(499990,
                         [](const std::string& k) { return '"' + k + R"(":{"modified":0,"readable":true,"size":0})"; })
               + "}}";
    },
    loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The ledger is built and encoded before the measured loop, so only reading it back counts.
BENCHMARK_CAPTURE(
    measure, LedgerReal300000Blobs, [] { return realLedger(300000); }, loadLedger)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
