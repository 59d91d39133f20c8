#include "app/Design/Strings.h"
#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/Store.h"

#include "bench/app/UnlockedDrawer.h"

#include "core/Model/PendingAttachment.h"
#include "core/Model/SecurityScopedAccess.h"

#include "tests/doubles/ManualMainQueue.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace pelk;

namespace {

constexpr int cardCount = 10'000;

using bench::check;

// A drawer of 10,000 cards of four fields, loaded into a store whose main
// queue runs only when the bench says so; a small file to take in.
struct Intakes : bench::UnlockedDrawer {
    test::ManualMainQueue mainQueue;
    std::unique_ptr<AttachmentActivityRegistry> activities = AttachmentActivityRegistry::none();
    const Strings strings{AppLanguage::english};
    std::unique_ptr<Store> store;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    PendingAttachment file;

    Intakes()
    {
        std::vector<StashCard> cards(cardCount);
        for (int i = 0; i < cardCount; ++i) {
            auto& card = cards[static_cast<std::size_t>(i)];
            card.title = "Card " + std::to_string(i);
            for (int f = 0; f < 4; ++f)
                card.fields.push_back(
                    StashField{.name = "Field " + std::to_string(f), .value = "value " + std::to_string(i)});
        }
        check(repository->insert(cards, {}));
        check(repository->markSeeded());

        store = std::make_unique<Store>(SystemClock::shared(), strings, mainQueue, activities.get(),
                                        ThumbnailCache::none());
        check(store->load(repository, attachments()));
        test::writeFile(dir / "note.txt", "a short note to attach");
        file = PendingAttachment::make(dir / "note.txt", nullptr, *securityScopes);
    }
    ~Intakes() { store->close(); }

    // One file into the n-th card: the main thread's part of its admission.
    void admit(int n, int* completions)
    {
        const Uuid cardID = (*store->liveCards())[static_cast<std::size_t>(n % cardCount)]->id;
        store->attachWithResult({file}, cardID, false, [completions](const AttachmentIntakeResult& result) {
            *completions += static_cast<int>(result.kept);
        });
    }
    // Returns once the admitted files are copied and sealed.
    void copy()
    {
        activities->intakeQueue().sync([] {});
    }
};

// Settling one copied file on the main thread: publishing its blob, adding
// its row, publishing the card list, releasing its reservation and work,
// and the call's completion. The blob's rename and the row's commit are each
// flushed to disk, which is most of the wall time.
void BM_IntakeSettle(benchmark::State& state)
{
    Intakes intakes;
    int completions = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        intakes.admit(n++, &completions);
        intakes.copy();
        state.ResumeTiming();
        intakes.mainQueue.runUntilIdle();
    }
    if (completions != n)
        state.SkipWithError("a file was not kept");
}
BENCHMARK(BM_IntakeSettle)->Unit(benchmark::kMicrosecond)->Iterations(500);

// Admitting one file: the tests, the reservation, the work and the job
// handed to the intake queue.
void BM_IntakeAdmit(benchmark::State& state)
{
    Intakes intakes;
    int completions = 0;
    int n = 0;
    for (auto _ : state) {
        intakes.admit(n++, &completions);
        state.PauseTiming();
        intakes.copy();
        intakes.mainQueue.runUntilIdle();
        state.ResumeTiming();
    }
    if (completions != n)
        state.SkipWithError("a file was not kept");
}
BENCHMARK(BM_IntakeAdmit)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
