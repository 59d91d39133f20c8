/*
 * Times single actions on the row list of a HUDController whose store is loaded from a repository
 * of 10,000 cards. Each benchmark builds one HUD, opens a list, selects the middle row and runs
 * its action once per pass. The elapsed time goes to the library as manual time and into a vector,
 * from which `report` makes the counters. Queued work runs after the clock stops, so a figure
 * holds only what the action does before it returns. The passes share the HUD, so each starts from
 * what the last one left.
 */
#include "app/Design/Strings.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"

#include "bench/app/UnlockedDrawer.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace pelk;
using namespace pelk::test;

// A trash, favourite or restore from the panel at 10,000 rows must rebuild
// its list and put the selection back within a frame at 120 Hz (8.3 ms).
// Each figure is the whole second press (or the one press): the drawer's
// write, the store's lists, the rows and the selection rules; the panel
// window is a double, so no painting is counted.
namespace {

using bench::check;

constexpr int rowCount = 10'000;

// Members are built in the order declared and destroyed in reverse: `preferences` needs
// `defaults`, `layouts` and `strings` before it, and the controller goes before the store, lock
// and desktop it was given.
struct HUD {
    explicit HUD(bool trashed)
    {
        std::vector<StashCard> cards;
        for (int i = 0; i < rowCount; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = "Card number " + std::to_string(i),
                           .createdAt = SystemClock::shared().now()};
            card.fields.push_back(StashField{.id = Uuid::random(), .name = "Field", .value = std::to_string(i)});
            cards.push_back(std::move(card));
        }
        check(drawer.repository->insert(cards, {}));
        check(drawer.repository->markSeeded());
        // The ids were made above, so the same vector still names the cards after the insert.
        // Trashing goes straight to the repository and must come before the store loads from it.
        if (trashed) {
            for (const StashCard& card : cards)
                check(drawer.repository->trash(card.id));
        }
        if (!store.load(drawer.repository, drawer.attachments()))
            std::abort();
        desktop.screens.setScreens(
            {ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000)}});
        session.unlocked = true;
        lock = std::make_unique<AppLock>(session, preferences, strings, authenticator, queue);
        controller = std::make_unique<HUDController>(
            store, *lock, noLessons, desktop.environment(strings, queue, SystemClock::shared(), preferences));
        // Runs what construction queued, and again after the search is shown, so that no set-up
        // work is left for the first timed action.
        queue.runUntilIdle();
        controller->showSearch(false);
        queue.runUntilIdle();
    }

    bench::UnlockedDrawer drawer;
    Strings strings{AppLanguage::english};
    Store store{SystemClock::shared(), strings};
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ManualMainQueue queue;
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    std::unique_ptr<AppLock> lock;
    test::PanelDesktop desktop;
    test::NoLessons noLessons{preferences};
    std::unique_ptr<HUDController> controller;
};

// Sorts its own copy. For 50 samples the median is index 25, the upper of the two middle ones; no
// samples leave no counters, as `back()` needs one.
void report(benchmark::State& state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty())
        return;
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["worst_ms"] = milliseconds.back();
}

template <class Action> void measure(benchmark::State& state, HUD& hud, Action action)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        action();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // The library takes seconds: 4 ms is passed as 0.004.
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        hud.queue.runUntilIdle();
    }
    report(state, times);
}

// The second Ctrl+Backspace on the middle row of the all-cards list.
void BM_TrashAt10000Rows(benchmark::State& state)
{
    HUD hud(false);
    HUDController& hudController = *hud.controller;
    hudController.presenter().showAllCards(std::nullopt, std::nullopt);
    hudController.list().select(rowCount / 2);
    std::vector<double> times;
    for (auto _ : state) {
        // The first press stays outside the clock, which is why this loop is written out instead
        // of using `measure`.
        hudController.list().deleteSelectedCard();
        QElapsedTimer timer;
        timer.start();
        hudController.list().deleteSelectedCard();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        hud.queue.runUntilIdle();
    }
    report(state, times);
}
// The fixed count keeps the library from rerunning the function, and rebuilding the drawer, to
// find one. It also bounds the shrinking: 50 passes trash at most 50 of the 10,000 cards.
BENCHMARK(BM_TrashAt10000Rows)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+Shift+D on the middle row of the all-cards list, marking and unmarking.
void BM_FavoriteAt10000Rows(benchmark::State& state)
{
    HUD hud(false);
    HUDController& hudController = *hud.controller;
    hudController.presenter().showAllCards(std::nullopt, std::nullopt);
    hudController.list().select(rowCount / 2);
    // Marking and unmarking go into the same samples, so the median covers both.
    measure(state, hud, [&] { hudController.list().toggleFavoriteSelection(true); });
}
BENCHMARK(BM_FavoriteAt10000Rows)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// Return on the middle row of a trash of 10,000 cards.
void BM_RestoreAt10000Rows(benchmark::State& state)
{
    // Every card starts in the trash, so the live list begins with none of them and grows as cards
    // are restored.
    HUD hud(true);
    HUDController& hudController = *hud.controller;
    hudController.presenter().showTrash();
    hudController.list().select(rowCount / 2);
    measure(state, hud, [&] { hudController.list().restoreSelection(); });
}
BENCHMARK(BM_RestoreAt10000Rows)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
