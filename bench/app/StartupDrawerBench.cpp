// The drawer the start-up benchmark (bench/app/startup.sh) launches pelk
// over: the user's own drawer in the XDG data folder, made by pelk's first
// run and then filled here to a number of cards, with the drawer's key read
// from the Secret Service as pelk reads it. Beside it, the figure start-up
// is read against: the same drawer opened and loaded in this process.
//
// Opt-in: it writes to the drawer of whoever runs it, so it runs only when
// startup.sh, on its private desktop, sets PELK_BENCH_FILL_CARDS.
#include "app/Design/Strings.h"
#include "app/Model/Store.h"
#include "app/Platform/AppPaths.h"

#include "bench/app/UnlockedDrawer.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Model/ContentType.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pelk;

namespace {

using bench::check;

constexpr std::size_t batch = 1'000;
constexpr std::size_t fieldsPerCard = 6;
// One card in ten carries a small attachment, as in the store benchmark.
constexpr std::size_t attachmentEvery = 10;

const char* const words[] = {"bank",   "mail",   "home",   "work",    "travel",   "insurance", "car",     "health",
                             "doctor", "school", "router", "server",  "cloud",    "energy",    "water",   "phone",
                             "tax",    "gym",    "hotel",  "airline", "passport", "library",   "pension", "licence"};
const char* const fieldNames[] = {"Username", "Password", "Email", "URL", "PIN", "Account number", "Notes", "Phone"};

std::string word(std::size_t n) { return words[n % std::size(words)]; }

StashCard makeCard(std::size_t i)
{
    StashCard card{.id = Uuid::random(),
                   .title = word(i * 7) + " " + word(i * 13 + 1) + " " + std::to_string(i),
                   .subtitle = i % 2 == 0 ? std::optional<std::string>(word(i) + " account") : std::nullopt,
                   .isFavorite = i % 500 == 0,
                   .createdAt = SystemClock::shared().now()};
    const std::string n = std::to_string(i);
    const std::string values[fieldsPerCard] = {word(i + 3) + "." + n + "@example.com",
                                               "pw-" + std::to_string(i * 2654435761u % 1000000007u) + "-" + n,
                                               "https://" + word(i + 5) + ".example.org/login",
                                               std::to_string(i * 40503u % 100000000u),
                                               word(i + 11) + " member " + n,
                                               word(i + 17) + " note " + std::to_string(i % 997)};
    for (std::size_t f = 0; f < fieldsPerCard; ++f)
        card.fields.push_back(StashField{.id = Uuid::random(),
                                         .name = fieldNames[(i + f) % std::size(fieldNames)],
                                         .value = values[f],
                                         .isSensitive = f == 1});
    return card;
}

// The drawer as pelk opens it: its folder, its key in the Secret Service.
struct UsersDrawer {
    AppPaths paths = AppPaths::standard();
    SecretServiceKeychain keychain;
    SourceConnections::Registry connections;

    Vault vault()
    {
        return Vault(paths.drawer, KeyManager(keychain), VaultSchema::Plan::current(test::systemClock()), connections,
                     SystemClock::shared());
    }
};

// Adds cards until the drawer holds `wanted` (the sample cards of its
// first run count), in batches of a thousand.
void fill(UsersDrawer& drawer, std::size_t wanted)
{
    Vault vault = drawer.vault();
    auto opened = check(vault.open());
    auto repository = check(test::makeRepository(opened.queue()));
    const SecretBytes key = check(opened.attachmentKey());
    auto store = VaultAttachmentStore::make(drawer.paths.drawer, drawer.connections, key, repository,
                                            drawer.paths.temporaryRoot);
    std::size_t have = check(repository->loadCards()).size();
    while (have < wanted) {
        std::vector<StashCard> cards;
        CardRepository::WrappedKeys keys;
        for (std::size_t i = have; i < std::min(wanted, have + batch); ++i) {
            StashCard card = makeCard(i);
            if (i % attachmentEvery == 0) {
                const std::string bytes(1024, static_cast<char>('a' + i % 26));
                KeptAttachment kept = check(store->keep(asBytes(bytes), "statement " + std::to_string(i) + ".pdf",
                                                        ContentType::pdf(), "Statement"));
                keys[kept.attachment.id] = kept.wrappedKey;
                card.attachments.push_back(kept.attachment);
            }
            cards.push_back(std::move(card));
        }
        check(repository->insert(cards, keys));
        have += cards.size();
    }
    store->close();
    repository.reset();
    check(opened.shut());
}

// Fills the drawer to PELK_BENCH_FILL_CARDS, then times what an unlock of it
// cannot do without, in this process: the drawer opened with its key from
// the Secret Service (the key derivation included) and its cards loaded
// into the store (`unlock_ms`, the median).
void BM_FillAndOpenUsersDrawer(benchmark::State& state)
{
    const char* wanted = std::getenv("PELK_BENCH_FILL_CARDS");
    if (!wanted) {
        state.SkipWithError("opt-in: bench/app/startup.sh fills its private desktop's drawer");
        return;
    }
    UsersDrawer drawer;
    fill(drawer, static_cast<std::size_t>(std::strtoull(wanted, nullptr, 10)));
    const Strings strings{AppLanguage::english};
    Store store(SystemClock::shared(), strings);
    std::vector<double> opens;
    std::size_t cards = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Vault vault = drawer.vault();
        auto opened = check(vault.open());
        auto repository = check(test::makeRepository(opened.queue()));
        const SecretBytes key = check(opened.attachmentKey());
        check(store.load(repository, VaultAttachmentStore::make(drawer.paths.drawer, drawer.connections, key,
                                                                repository, drawer.paths.temporaryRoot)));
        opens.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
        state.PauseTiming();
        cards = store.liveCards()->size();
        store.close();
        repository.reset();
        check(opened.shut());
        state.ResumeTiming();
    }
    std::sort(opens.begin(), opens.end());
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["unlock_ms"] = opens[opens.size() / 2];
}
BENCHMARK(BM_FillAndOpenUsersDrawer)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
