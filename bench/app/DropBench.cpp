#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/DropScreenView.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/DropChips.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Platform/QtMainQueue.h"

#include "bench/app/FrameTiming.h"
#include "bench/app/UnlockedDrawer.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/app/ControllerDesktop.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace pelk;
using namespace pelk::test;

// Dropping must feel immediate: 1,000 files join the pending drop within
// 50 ms, and every keystroke of the destination filter at 10,000 cards
// (storing the filter, choosing the first match, and the choices the drop
// screen reads) stays within 4 ms, and so does the drop screen's own
// repaint after it, with only the visible destination rows made. The controller runs over a real store;
// the panel window is a recording double.
namespace {

using bench::check;

const char* const titleWords[] = {"Bank",    "Mail",  "Café",    "Résumé",  "Visa",   "Router",    "Ｐａｓｓ", "Gym",
                                  "Library", "Hotel", "Airline", "Pension", "Doctor", "Insurance", "Wifi"};

struct Drop {
    explicit Drop(int count)
    {
        std::vector<StashCard> cards;
        for (int i = 0; i < count; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = std::string(titleWords[i % std::size(titleWords)]) + " " + std::to_string(i),
                           .createdAt = SystemClock::shared().now()};
            if (i % 4 == 0)
                card.aliases = {std::string(titleWords[(i / 4) % std::size(titleWords)]) + " alias"};
            cards.push_back(std::move(card));
        }
        check(drawer.repository->insert(cards, {}));
        check(drawer.repository->markSeeded());
        check(store.load(drawer.repository, drawer.attachments()));
        controller = std::make_unique<HUDController>(store, *desktop.lock, desktop.noLessons,
                                                     desktop.environment(strings, queue, SystemClock::shared()));
        QCoreApplication::processEvents();
    }

    bench::UnlockedDrawer drawer;
    Strings strings{AppLanguage::english};
    Store store{SystemClock::shared(), strings};
    QObject context;
    QtMainQueue queue{&context};
    test::ControllerDesktop desktop{queue};
    std::unique_ptr<HUDController> controller;
};

void report(benchmark::State& state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty())
        return;
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["worst_ms"] = milliseconds.back();
}

double elapsedMs(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// One keystroke in the destination filter: the query stored, its first
// match chosen, and the choices read again as the drop screen redraws.
void BM_DropFilterKeystrokeAt10000Cards(benchmark::State& state)
{
    Drop drop(10'000);
    drop.controller->drops().receiveDrop(QStringLiteral("a note"));
    // The titles are folded once per change of the store, before typing.
    (void)drop.controller->drops().dropChoices();
    const QString typed[] = {QStringLiteral("b"),    QStringLiteral("ba"),       QStringLiteral("ban"),
                             QStringLiteral("cafe"), QStringLiteral("résumé 1"), QStringLiteral("pass")};
    std::vector<double> times;
    std::size_t next = 0;
    std::size_t offered = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        drop.controller->drops().setDropQuery(typed[next++ % std::size(typed)]);
        offered += drop.controller->drops().dropChoices().size();
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        drop.controller->drops().setDropQuery(QString());
    }
    benchmark::DoNotOptimize(offered);
    report(state, times);
}
BENCHMARK(BM_DropFilterKeystrokeAt10000Cards)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke in the filter as the drop screen shows it: the query
// stored, the screen's rows and header brought up to date, and the screen
// painted. Only the rows in view (and one beyond each end) are made.
void BM_DropScreenFilterKeystrokeAt10000Cards(benchmark::State& state)
{
    Drop drop(10'000);
    drop.controller->drops().receiveDrop(QStringLiteral("a note"));
    drop.controller->state().setScreen(HUDScreen::drop);
    (void)drop.controller->drops().dropChoices();
    test::ViewServices services(drop.queue, drop.strings);
    const HUDContext context = services.context({.store = &drop.store});
    QWidget root;
    DesignContext::attach(&root);
    auto* view = new DropScreenView(drop.controller->state(), drop.controller->drops(), context, &root);
    root.resize(520, 700);
    root.show();
    QImage image(QSize(520, 700), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        QCoreApplication::sendPostedEvents();
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    };
    paint();
    const QString typed[] = {QStringLiteral("b"),    QStringLiteral("ba"),       QStringLiteral("ban"),
                             QStringLiteral("cafe"), QStringLiteral("résumé 1"), QStringLiteral("pass")};
    std::vector<double> times;
    std::size_t next = 0;
    std::size_t built = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        drop.controller->drops().setDropQuery(typed[next++ % std::size(typed)]);
        paint();
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        built = std::max(built, view->list()->builtRows());
        drop.controller->drops().setDropQuery(QString());
        paint();
        built = std::max(built, view->list()->builtRows());
    }
    if (built > 7)
        state.SkipWithError("the drop screen made rows beyond the visible ones");
    state.counters["rows_made"] = double(built);
    state.counters["p90_ms"] = bench::percentile(times, 0.9);
    report(state, times);
}
BENCHMARK(BM_DropScreenFilterKeystrokeAt10000Cards)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// The folding of 10,000 titles and their aliases, paid once after each
// change of the store, before the next keystroke.
void BM_DropChoiceIndexAt10000Cards(benchmark::State& state)
{
    Drop drop(10'000);
    const CardList cards = drop.store.cards();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DropChoiceIndex index(cards);
        benchmark::DoNotOptimize(index);
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    report(state, times);
}
BENCHMARK(BM_DropChoiceIndexAt10000Cards)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 files dropped onto a drop already holding 1,000 (half of the new
// ones repeat them): the repeats are found through a set.
void BM_ThousandFilesJoinTheDrop(benchmark::State& state)
{
    Drop drop(100);
    const auto folder = drop.drawer.dir / "dropped";
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> first, second;
    for (int i = 0; i < 1500; ++i) {
        const auto path = folder / ("file-" + std::to_string(i) + ".pdf");
        std::ofstream(path) << "bytes";
        (i < 1000 ? first : second).push_back(path);
    }
    second.insert(second.end(), first.begin(), first.begin() + 500);
    drop.controller->drops().receiveDrop(first);
    const PendingDrop held = *drop.controller->state().pendingDrop();
    std::vector<double> times;
    for (auto _ : state) {
        drop.controller->state().setPendingDrop(held);
        QElapsedTimer timer;
        timer.start();
        drop.controller->drops().receiveDrop(second);
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (drop.controller->state().pendingDrop()->attachments.size() != 1500)
            std::abort();
    }
    report(state, times);
}
BENCHMARK(BM_ThousandFilesJoinTheDrop)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
