/*
 * Measures three costs of the sync code: reading a drawer's revision while it holds many cards,
 * the longest pause of the event loop while a job runs, and listing a group's folder. The cards,
 * the service and the folder tree are set up before the timing loops, so their cost stays out of
 * the results. The second benchmark also reports its own figure through a counter, because the
 * time per round mostly shows how long the job sleeps.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Services/Sync/SyncDiagnostics.h"

#include "core/Sync/SyncFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <thread>

using namespace pelk;
using namespace pelk::test;

namespace {

// The once-a-second tick reads the drawer's revision: at 10,000 cards.
void BM_TickRevisionRead(benchmark::State& state)
{
    SyncTestDevice device;
    std::vector<StashCard> cards;
    for (int i = 0; i < 10'000; ++i)
        cards.push_back(StashCard{.id = Uuid::random(),
                                  .title = "Card " + std::to_string(i),
                                  .subtitle = {},
                                  .isFavorite = false,
                                  .aliases = {},
                                  .fields = {},
                                  .attachments = {},
                                  .createdAt = device.clock.now()});
    // This does not return: a skip reported before the loop makes the loop run no rounds.
    if (!device.repository->insert(cards, {}))
        state.SkipWithError("insert");
    TestSyncDrawer drawer(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(drawer.revision());
}
BENCHMARK(BM_TickRevisionRead)->Unit(benchmark::kMicrosecond);

// While an interactive job runs, the main loop keeps turning: the longest
// gap between two of its turns, from the job's start to its answer, with
// the main queue served on every turn as the application's loop serves it.
void BM_WorkKeepsEventsFlowing(benchmark::State& state)
{
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs dialogs;
    ServiceDevice a("Mac A", queue, volumes, reads, dialogs);
    // Declared outside the rounds, so the counter holds the worst gap of all five and not that of
    // the last.
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        std::optional<Result<int>> answer;
        QEventLoop loop;
        QTimer turn;
        // An interval of zero makes the timer fire on every turn of the loop.
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            qint64 now = clock.nsecsElapsed();
            // The first turn has no earlier one to compare with and only sets `last`. Later gaps
            // go from nanoseconds to milliseconds: 5,000,000 becomes 5.
            if (last)
                longest = std::max(longest, static_cast<double>(now - last) / 1e6);
            last = now;
            queue.runUntilIdle();
            if (answer)
                loop.quit();
        });
        a.service->onWork<int>(
            false,
            []() -> Result<int> {
                // Were the job to run on the main thread, this sleep would show as a gap of about
                // 300 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return 1;
            },
            [&answer](Result<int> result) { answer.emplace(std::move(result)); });
        turn.start();
        loop.exec();
        turn.stop();
        if (!answer || !*answer)
            state.SkipWithError("job");
    }
    state.counters["longestGapMs"] = longest;
}
BENCHMARK(BM_WorkKeepsEventsFlowing)->Unit(benchmark::kMillisecond)->Iterations(5);

// The report's folder listing for 3 devices with 500 logs and 1,000 blobs.
void BM_ReportListing(benchmark::State& state)
{
    TempDir chosen;
    const Uuid group = Uuid::random();
    std::filesystem::path groupFolder = SyncEngine::groupFolder(chosen.path(), group);
    for (int d = 0; d < 3; ++d) {
        std::filesystem::path device = groupFolder / Uuid::random().upper();
        std::filesystem::create_directories(device / "log");
        std::ofstream(device / "device.json") << "{}";
        for (int i = 1; i <= 500; ++i)
            std::ofstream(device / "log" / SyncFile::name(i)) << "log";
        // The remainder spreads the blobs over 256 subfolders of two hexadecimal digits: blob 999
        // goes to "e7", as 999 % 256 is 231.
        for (int i = 0; i < 1000; ++i) {
            char sub[3];
            std::snprintf(sub, sizeof sub, "%02x", i % 256);
            std::filesystem::create_directories(device / "blobs" / sub);
            std::ofstream(device / "blobs" / sub / Uuid::random().upper()) << "blob";
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncDiagnostics::folder(chosen.path(), group, std::nullopt, {}));
}
BENCHMARK(BM_ReportListing)->Unit(benchmark::kMillisecond);

} // namespace
