#include "app/Design/Strings.h"
#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/PlaintextClipboard.h"
#include "app/Model/Store.h"
#include "app/Model/ThumbnailCache.h"
#include "app/Model/OffMain.h"
#include "app/Model/VaultSession.h"
#include "app/Platform/QtMainQueue.h"

#include "bench/app/UnlockedDrawer.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Platform/Pbkdf2.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ManualSessionEvents.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace pelk;

namespace {

constexpr int cardCount = 10'000;

using bench::check;

class QuietClipboard final : public PlaintextClipboard {
public:
    void releaseFile() override { }
    void purgeText() override { }
};

// A drawer of 10,000 cards of six fields, closed again, and a session over
// it as the application makes one. Its root key is in memory unless another
// keychain is given.
struct Session {
    test::TempDir dir;
    test::MemoryKeychain memoryKeychain;
    Keychain& keychain;
    SourceConnections::Registry connections;
    test::ManualMainQueue mainQueue;
    std::unique_ptr<AttachmentActivityRegistry> activities = AttachmentActivityRegistry::none();
    const Strings strings{AppLanguage::english};
    Store store{SystemClock::shared(), strings, mainQueue, activities.get(), ThumbnailCache::none()};
    QuietClipboard clipboard;
    test::ManualSessionEvents events;
    std::unique_ptr<VaultSession> session;

    explicit Session(Keychain* chosen = nullptr) : keychain(chosen ? *chosen : memoryKeychain)
    {
        {
            Vault vault(dir / "pelk", keys(), VaultSchema::Plan::current(test::systemClock()), connections,
                        SystemClock::shared());
            auto opened = check(vault.open());
            auto repository = check(test::makeRepository(opened.queue()));
            std::vector<StashCard> cards(cardCount);
            for (int i = 0; i < cardCount; ++i) {
                auto& card = cards[static_cast<std::size_t>(i)];
                card.title = "Card " + std::to_string(i);
                for (int f = 0; f < 6; ++f)
                    card.fields.push_back(
                        StashField{.name = "Field " + std::to_string(f), .value = "value " + std::to_string(i)});
            }
            check(repository->insert(cards, {}));
            check(repository->markSeeded());
            repository.reset();
            check(opened.shut());
        }
        VaultSession::Drawer drawer{.directory = dir / "pelk",
                                    .keys = keys(),
                                    .schema = VaultSchema::Plan::current(test::systemClock()),
                                    .connections = connections,
                                    .temporaryRoot = dir / "tmp"};
        session = std::make_unique<VaultSession>(std::move(drawer), SystemClock::shared(), strings, store, clipboard,
                                                 events, activities.get());
    }
    ~Session() { session->lock(LockReason::termination); }

    // An item of the bench's own, so a real keyring's pelk item is never
    // touched.
    KeyManager keys() { return KeyManager(keychain, "co.brenvale.pelk.bench"); }

    // Drops the drawer's files from the page cache, as after a reboot or a
    // long idle: flushed first, since only clean pages can be dropped.
    void dropDrawerFromPageCache()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "pelk")) {
            if (!entry.is_regular_file())
                continue;
            FileIO::Descriptor fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
            if (!fd.valid())
                continue;
            (void)::fdatasync(fd.get());
            (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        }
    }
};

// The main thread's part of a lock: purge, store closed, the teardown
// queued. The teardown itself runs on its own thread and is waited for
// outside the measurement.
void BM_SessionLock(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        state.PauseTiming();
        check(s.session->unlock(false));
        state.ResumeTiming();
        s.session->lock(LockReason::appLock);
        state.PauseTiming();
        s.session->waitUntilReleased();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SessionLock)->Unit(benchmark::kMillisecond)->Iterations(10);

double processSeconds();
double threadSeconds();

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What an unlock waits for that no load can change: the one key derivation
// of its connection, as SQLCipher runs it (PBKDF2-HMAC-SHA512, 256,000
// rounds, a 16-byte salt) through the routine its derivation is routed to.
// Returns wall and CPU seconds.
std::pair<double, double> keyDerivationSeconds()
{
    const std::array<char, 32> passphrase{};
    const std::array<unsigned char, 16> salt{};
    std::array<unsigned char, 32> key{};
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = threadSeconds();
    if (pelk_pbkdf2_hmac(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                         static_cast<int>(salt.size()), 256'000, EVP_sha512(), static_cast<int>(key.size()), key.data())
        != 1)
        std::abort();
    benchmark::DoNotOptimize(key);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count(),
            threadSeconds() - cpuBefore};
}

constexpr double unlockTargetMs = 40;

// The key derivation alone, for the start-up figure's share
// (bench/app/startup.sh reads `kdf_ms`).
void BM_KeyDerivation(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state)
        ms.push_back(keyDerivationSeconds().first * 1e3);
    state.counters["kdf_ms"] = median(ms);
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

// Where an unlock finds what it reads.
enum class Unlock {
    warm,    // the root key in memory, the drawer's pages in the page cache
    cold,    // the drawer's files dropped from the page cache before each unlock
    keyring, // the root key read from gnome-keyring over D-Bus, pages cached
};

// A whole unlock: key derivation, every step of the opening and the store's
// load. Compare with BM_OpenAndLoad for what the session adds.
// `kdf_ms` is the one key derivation of its connection, timed just before
// and just after each unlock (medians over the iterations), `kdf_share` its
// share of the unlock, and `without_kdf_ms` the rest, with `target_ratio`
// that figure over the 40 ms an unlock may take besides the derivation. The
// `_cpu` figures do the same with CPU time (every thread of the process for
// the unlock, as its work hops between the main thread and the database
// queue's). On a busy machine the derivation's own time varies by tens of
// milliseconds from one run to the next: compare these figures over several
// runs, taken in turn.
void timeUnlocks(benchmark::State& state, Session& s, Unlock kind)
{
    std::vector<double> unlockMs, kdfMs, withoutMs, withoutCpuMs;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == Unlock::cold)
            s.dropDrawerFromPageCache();
        const auto [kdfWallBefore, kdfCpuBefore] = keyDerivationSeconds();
        state.ResumeTiming();
        const auto wallBefore = std::chrono::steady_clock::now();
        const double cpuBefore = processSeconds();
        check(s.session->unlock(false));
        const double cpu = processSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        state.PauseTiming();
        s.session->lock(LockReason::appLock);
        s.session->waitUntilReleased();
        const auto [kdfWallAfter, kdfCpuAfter] = keyDerivationSeconds();
        const double kdfWall = (kdfWallBefore + kdfWallAfter) / 2;
        const double kdfCpu = (kdfCpuBefore + kdfCpuAfter) / 2;
        unlockMs.push_back(wall * 1e3);
        kdfMs.push_back(kdfWall * 1e3);
        withoutMs.push_back((wall - kdfWall) * 1e3);
        withoutCpuMs.push_back((cpu - kdfCpu) * 1e3);
        state.ResumeTiming();
    }
    state.counters["unlock_ms"] = median(unlockMs);
    state.counters["kdf_ms"] = median(kdfMs);
    state.counters["kdf_share"] = median(kdfMs) / median(unlockMs);
    state.counters["without_kdf_ms"] = median(withoutMs);
    state.counters["target_ratio"] = median(withoutMs) / unlockTargetMs;
    state.counters["without_kdf_cpu_ms"] = median(withoutCpuMs);
    state.counters["target_ratio_cpu"] = median(withoutCpuMs) / unlockTargetMs;
}

void BM_SessionUnlock(benchmark::State& state)
{
    Session s;
    timeUnlocks(state, s, Unlock::warm);
}
BENCHMARK(BM_SessionUnlock)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SessionUnlockCold(benchmark::State& state)
{
    Session s;
    timeUnlocks(state, s, Unlock::cold);
}
BENCHMARK(BM_SessionUnlockCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opt-in: the root key from a real gnome-keyring, which must be unlocked on
// the session bus; bench/app/keyring-unlock.sh starts a private one (as the
// test run does) and sets PELK_TEST_KEYRING=1.
void BM_SessionUnlockKeyring(benchmark::State& state)
{
    if (std::getenv("PELK_TEST_KEYRING") == nullptr) {
        state.SkipWithError("opt-in: run bench/app/keyring-unlock.sh for a private gnome-keyring");
        return;
    }
    SecretServiceKeychain keyring;
    Session s(&keyring);
    timeUnlocks(state, s, Unlock::keyring);
}
BENCHMARK(BM_SessionUnlockKeyring)->Unit(benchmark::kMillisecond)->Iterations(10);

// What an unlock cannot do without: open the drawer (key derivation
// included) and load its cards into the store.
void BM_OpenAndLoad(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        Vault vault(s.dir / "pelk", s.keys(), VaultSchema::Plan::current(test::systemClock()), s.connections,
                    SystemClock::shared());
        auto opened = check(vault.open());
        auto repository = check(test::makeRepository(opened.queue()));
        auto key = check(opened.attachmentKey());
        check(s.store.load(repository,
                           VaultAttachmentStore::make(s.dir / "pelk", s.connections, key, repository, s.dir / "tmp")));
        state.PauseTiming();
        s.store.close();
        repository.reset();
        check(opened.shut());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Hands `job` to a worker as the long flows do and turns the main loop
// until its answer is back on the main queue.
Result<int> offMainAndBack(std::function<Result<int>()> job)
{
    static QObject context;
    static QtMainQueue main(&context);
    std::optional<Result<int>> answer;
    OffMain<int>::start(main, {}, {}, std::move(job),
                        [&answer](Result<int> value) { answer.emplace(std::move(value)); });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*answer);
}

// The cost of handing an instant job to a worker and having its answer back.
void BM_OffMainInstant(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = offMainAndBack([]() -> Result<int> { return 1; });
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_OffMainInstant)->Unit(benchmark::kMicrosecond);

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processSeconds() { return seconds(CLOCK_PROCESS_CPUTIME_ID); }
double threadSeconds() { return seconds(CLOCK_THREAD_CPUTIME_ID); }

// The main thread waiting 0.5 s for a sleeping job: the CPU it burns, as a
// share of one core ("core_share").
void BM_OffMainIdleWait(benchmark::State& state)
{
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        auto value = offMainAndBack([]() -> Result<int> {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return 1;
        });
        benchmark::DoNotOptimize(value);
        cpu += processSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["core_share"] = cpu / wall;
}
BENCHMARK(BM_OffMainIdleWait)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
