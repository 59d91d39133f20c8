#include "app/Design/Strings.h"
#include "app/HUD/HUDPanel.h"
#include "app/HUD/HUDPanelWindow.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/State/EditDraft.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/QtMainQueue.h"
#include "app/Platform/HotKeyBackend.h"
#include "app/Services/AppLock.h"
#include "app/Services/HotKeyRegistry.h"

#include "bench/BenchSupport.h"
#include "bench/app/FrameTiming.h"
#include "bench/app/UnlockedDrawer.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/RecordingWindowShape.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"
#include "tests/doubles/app/XClient.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace pelk;
using namespace pelk::test;

// The hot key must draw the panel's first frame at once, and a keystroke in
// a large drawer must rebuild the list and repaint within a frame at 120 Hz.
// The panel is the real widget with its root view; the desktop's layers are
// doubles. The hot key's figure needs an X server (Xvfb) for the map and the
// expose; the offscreen case stands beside it.
namespace {

using bench::check;

struct Drawer : bench::UnlockedDrawer {
    explicit Drawer(int count)
    {
        std::vector<StashCard> cards;
        for (int i = 0; i < count; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = "Card number " + std::to_string(i),
                           .createdAt = SystemClock::shared().now()};
            for (int f = 0; f < 6; ++f)
                card.fields.push_back(StashField{.id = Uuid::random(),
                                                 .name = "Field " + std::to_string(f),
                                                 .value = "value " + std::to_string(f) + " of " + std::to_string(i)});
            cards.push_back(std::move(card));
        }
        check(repository->insert(cards, {}));
        check(repository->markSeeded());
    }
};

// One HUD over a store of `count` cards, or over a drawer of the caller's
// (`hotKeys` then registers the panel's chord, as the application does).
struct HUD {
    explicit HUD(int count) : ownDrawer(std::make_unique<Drawer>(count)), drawer(*ownDrawer) { make(nullptr); }
    HUD(Drawer& shared, HotKeyRegistry& hotKeys) : drawer(shared) { make(&hotKeys); }

    void make(HotKeyRegistry* hotKeys)
    {
        if (!store.load(drawer.repository, drawer.attachments()))
            std::abort();
        desktop.screens.setScreens(
            {ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000)}});
        desktop.screens.setPointer({800, 500});
        session.unlocked = true;
        lock = std::make_unique<AppLock>(session, preferences, strings, authenticator, queue);
        panel = std::make_unique<HUDPanel>(desktop.focus, shape, appearance, queue);
        window = std::make_unique<HUDPanelWindow>(*panel, appearance);
        controller =
            std::make_unique<HUDController>(store, *lock, noLessons,
                                            desktop.environment(strings, queue, SystemClock::shared(), preferences,
                                                                nullptr, {.window = window.get(), .hotKeys = hotKeys}));
        services = std::make_unique<test::ViewServices>(queue, strings);
        root = new HUDRootView(controller->state(), controller->actions(), factory,
                               services->context({.store = &store, .preferences = &preferences}));
        panel->setContent(root);
        settle();
    }

    // Lets the queue's turns and the toolkit's events run out.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // False when the panel is still up after two seconds.
    bool closeAtOnce()
    {
        controller->presenter().dismiss(false, false);
        settle();
        // The slide-out's end and the fallback, and the server's word that
        // the window is gone: a next press timed while it still counted as
        // exposed would stop the clock before the key was even read.
        QElapsedTimer waited;
        waited.start();
        auto exposed = [&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); };
        while ((controller->state().screen() != HUDScreen::idle || exposed()) && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return controller->state().screen() == HUDScreen::idle && !exposed();
    }

    std::unique_ptr<Drawer> ownDrawer;
    Drawer& drawer;
    Strings strings{AppLanguage::english};
    Store store{SystemClock::shared(), strings};
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    QObject context;
    QtMainQueue queue{&context};
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    std::unique_ptr<AppLock> lock;
    test::PanelDesktop desktop;
    RecordingWindowShape shape;
    FixedAppearance appearance;
    HUDScreenFactory factory;
    // Outlives the panel and the views in it.
    std::unique_ptr<test::ViewServices> services;
    std::unique_ptr<HUDPanel> panel;
    std::unique_ptr<HUDPanelWindow> window;
    test::NoLessons noLessons{preferences};
    std::unique_ptr<HUDController> controller;
    HUDRootView* root = nullptr;
};

void report(benchmark::State& state, const std::vector<double>& milliseconds)
{
    if (milliseconds.empty())
        return;
    state.counters["median_ms"] = bench::percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = bench::percentile(milliseconds, 0.95);
    state.counters["worst_ms"] = bench::percentile(milliseconds, 1.0);
}

// The worst case against a frame's budget: below 1 within it.
void reportAgainst(benchmark::State& state, const std::vector<double>& milliseconds, double budgetMs)
{
    report(state, milliseconds);
    state.counters["worst_vs_target"] = bench::percentile(milliseconds, 1.0) / budgetMs;
}

// Times the hot key's action up to the end of `paint`, warm: the panel
// opened once before.
void timeOpenings(benchmark::State& state, const std::function<void(HUD&)>& paint)
{
    HUD hud(static_cast<int>(state.range(0)));
    hud.controller->presenter().toggleFromHotKey();
    paint(hud);
    hud.closeAtOnce();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hud.controller->presenter().toggleFromHotKey();
        paint(hud);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        hud.closeAtOnce();
    }
    reportAgainst(state, times, 16);
}

// The hot key's action to the end of the panel's first paint, warm,
// offscreen: no map and no expose, so only the controller's and the
// widgets' share of what the user waits for.
void BM_HotKeyToOffscreenPaint(benchmark::State& state)
{
    timeOpenings(state, [](HUD& hud) { hud.panel->repaint(); });
}
BENCHMARK(BM_HotKeyToOffscreenPaint)
    ->ArgName("cards")
    ->Arg(0)
    ->Arg(10'000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Counts the events of one type a widget is sent: update requests (each
// paints what changed since the last and hands it to the window system),
// paint events.
class EventCount : public QObject {
public:
    EventCount(QWidget& widget, QEvent::Type type) : m_type(type) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Settles the events a keystroke left (the list's and the band's queued
// updates), so the next one starts from a quiet panel.
void settleAfter(HUD& hud)
{
    hud.settle();
    QCoreApplication::sendPostedEvents();
}

const QString typed[] = {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("car"), QStringLiteral("card 1"),
                         QStringLiteral("value 3")};

// Times keystrokes in the open panel over 10,000 cards: the query, the rows,
// the repaint, with the events of the one before settled, after
// `beforeEach` (untimed) for the keystroke's number. The budget is a frame
// at 120 Hz.
void timeKeystrokes(benchmark::State& state, const std::function<void(HUD&, std::size_t)>& beforeEach)
{
    HUD hud(10'000);
    hud.controller->showSearch(false);
    hud.settle();
    // The first query builds the search's index once.
    hud.controller->presenter().setQuery(QStringLiteral("warm"));
    hud.controller->presenter().setQuery(QString());
    settleAfter(hud);
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        beforeEach(hud, next);
        settleAfter(hud);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        hud.controller->presenter().setQuery(typed[next++ % std::size(typed)]);
        hud.panel->repaint();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        hud.controller->presenter().setQuery(QString());
        settleAfter(hud);
    }
    reportAgainst(state, times, 8.3);
}

void BM_KeystrokeAt10000Cards(benchmark::State& state)
{
    timeKeystrokes(state, [](HUD&, std::size_t) {});
}
BENCHMARK(BM_KeystrokeAt10000Cards)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first keystroke after a card was saved: every change of the cards
// reaches the search, so this is the keystroke that pays for it.
void BM_FirstKeystrokeAfterSave(benchmark::State& state)
{
    timeKeystrokes(state, [&state](HUD& hud, std::size_t n) {
        StashCard edit = *(*hud.store.cards())[(n * 997) % 10'000];
        edit.fields[0].value = "saved " + std::to_string(n);
        if (!hud.store.save(edit))
            state.SkipWithError("save failed");
    });
}
BENCHMARK(BM_FirstKeystrokeAfterSave)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// A saved edit as the user waits for it, at 10,000 cards: the editor's
// commit (the write, its commit with full sync, the store publishing the new
// list), the panel's listeners and the frame that shows the saved card.
// The anchor is the disk's floor as the drawer meets it: a 4 KiB append to
// one growing file and its fdatasync in the drawer's folder, as its
// write-ahead log writes a commit, timed before each save; `vs_floor` is
// the median save over the median floor.
void BM_SaveFromTheEditor(benchmark::State& state)
{
    HUD hud(10'000);
    hud.controller->presenter().toggleFromHotKey();
    hud.settle();
    // The panel fully revealed, as the user sees it when they save: a panel
    // still sliding in would show, and repaint, only part of the screen.
    QElapsedTimer sliding;
    sliding.start();
    while (hud.panel->isSliding() && sliding.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> saves, floors, commits, frames;
    bench::AppendFloor floor(hud.drawer.dir.path());
    std::size_t n = 0;
    EventCount updates(*hud.panel, QEvent::UpdateRequest);
    int ownUpdates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // From the live list: the list without the scratch card is made
        // only for screens that show it, and made here it would be let go
        // inside the timed save, a pass the user's save does not make.
        const SharedCard card = (*hud.store.liveCards())[(n * 997) % 10'000];
        hud.controller->presenter().open(*card);
        hud.controller->edit().beginEditingOpenCard();
        hud.controller->state().updateDraft(
            [&](EditDraft& draft) { draft.fields.front().value = "saved " + std::to_string(n); });
        settleAfter(hud);
        floors.push_back(floor.seconds() * 1e3);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const int before = updates.count;
        hud.controller->edit().commitEdit();
        const qint64 committed = timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
        // The saved card is shown by the update the save asked for, painted
        // and handed to the window system among the posted events; painting
        // the whole panel again after it would time a second frame no one
        // waits for. Without one, the panel is painted here.
        if (updates.count == before)
            hud.panel->repaint();
        else
            ++ownUpdates;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        saves.push_back(ms);
        commits.push_back(static_cast<double>(committed) / 1e6);
        frames.push_back(ms - commits.back());
        if (hud.controller->state().draft())
            state.SkipWithError("the edit was not saved");
        ++n;
    }
    report(state, saves);
    // The commit up to the store's publication and the panel's listeners,
    // and what comes after it: the frame painted and handed over.
    state.counters["commit_median_ms"] = bench::percentile(commits, 0.5);
    state.counters["frame_median_ms"] = bench::percentile(frames, 0.5);
    // Saves whose frame came with their own update request, of 50.
    state.counters["own_update"] = ownUpdates;
    const double floorMs = bench::percentile(floors, 0.5);
    state.counters["floor_ms"] = floorMs;
    if (floorMs > 0)
        state.counters["vs_floor"] = bench::percentile(saves, 0.5) / floorMs;
}
BENCHMARK(BM_SaveFromTheEditor)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The hot key to the first paint of a mapped and exposed panel, as the user
// sees it: under a real X server (QT_QPA_PLATFORM=xcb with DISPLAY, Xvfb;
// `make bench` runs it so), the panel's chord pressed through XTest and
// caught by the application's own key grab, the map and the expose
// included. Median and worst of 50 against 16 ms: warm (the panel opened
// before), the first opening of a panel just made (as after start-up), and
// the first after the drawer was locked and unlocked again. Skipped
// offscreen, where nothing is mapped or grabbed.

// The panel's default chord, Alt+Space, as the keyboard presses it: X
// keycodes of the server's evdev keymap.
constexpr std::uint8_t altKey = 64, spaceKey = 65;

// The application's hot keys on the X server, and another client that
// presses keys there.
struct XHotKeys {
    QObject context;
    QtMainQueue queue{&context};
    std::unique_ptr<HotKeyBackend> backend = HotKeyBackend::system();
    HotKeyRegistry registry{*backend, queue};
    test::XClient keyboard;
};

bool onX(benchmark::State& state)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    state.SkipWithError("needs an X server: QT_QPA_PLATFORM=xcb");
    return false;
}

// Presses the chord and waits for the panel's first frame: the window
// exposed, then painted. The exposure paints and hands the frame to the
// server before the loop sees it; the panel is painted here only when it
// did not, which `exposurePaints` counts otherwise. Milliseconds, or a
// negative number when the panel did not show within two seconds.
double pressToFirstPaint(HUD& hud, test::XClient& keyboard, int& exposurePaints)
{
    EventCount paints(*hud.panel, QEvent::Paint);
    QElapsedTimer timer;
    timer.start();
    keyboard.pressKey(altKey);
    keyboard.pressKey(spaceKey);
    keyboard.releaseKey(spaceKey);
    keyboard.releaseKey(altKey);
    while (!(hud.panel->windowHandle() && hud.panel->windowHandle()->isExposed())) {
        if (timer.elapsed() > 2000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (paints.count == 0)
        hud.panel->repaint();
    else
        ++exposurePaints;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Opens and closes the panel twice before the clock runs: the first opening
// again after a close also waits on Xvfb copying the window into memory it
// never touched before (20 ms of the server's page faults, once per window).
bool openedBefore(benchmark::State& state, HUD& hud, test::XClient& keyboard)
{
    int painted = 0;
    for (int i = 0; i < 2; ++i)
        if (pressToFirstPaint(hud, keyboard, painted) < 0 || !hud.closeAtOnce()) {
            state.SkipWithError("the hot key did not show and close the panel");
            return false;
        }
    return true;
}

// One timed opening: `before` (untimed) readies the panel and returns it.
void timeKeyOpenings(benchmark::State& state, const std::function<HUD&()>& before, test::XClient& keyboard)
{
    std::vector<double> times;
    int exposurePaints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HUD& hud = before();
        hud.settle();
        state.ResumeTiming();
        const double ms = pressToFirstPaint(hud, keyboard, exposurePaints);
        if (ms < 0) {
            state.SkipWithError("the hot key did not show the panel");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        state.PauseTiming();
        if (!hud.closeAtOnce()) {
            state.SkipWithError("the panel did not close");
            return;
        }
        state.ResumeTiming();
    }
    reportAgainst(state, times, 16);
    // Openings whose frame the exposure painted, of 50.
    state.counters["exposure_paint"] = exposurePaints;
}

void BM_HotKeyToFirstPaint(benchmark::State& state)
{
    if (!onX(state))
        return;
    XHotKeys x;
    Drawer drawer(static_cast<int>(state.range(0)));
    HUD hud(drawer, x.registry);
    if (!openedBefore(state, hud, x.keyboard))
        return;
    timeKeyOpenings(
        state, [&]() -> HUD& { return hud; }, x.keyboard);
}
BENCHMARK(BM_HotKeyToFirstPaint)
    ->ArgName("cards")
    ->Arg(0)
    ->Arg(10'000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A panel made afresh over a drawer of 10,000 cards, its store loaded, and
// its first opening: what the first hot key after start-up meets, less the
// process's own first use of the toolkit.
void BM_HotKeyToFirstPaintAfterStart(benchmark::State& state)
{
    if (!onX(state))
        return;
    XHotKeys x;
    Drawer drawer(10'000);
    std::unique_ptr<HUD> hud;
    timeKeyOpenings(
        state,
        [&]() -> HUD& {
            hud.reset();
            hud = std::make_unique<HUD>(drawer, x.registry);
            return *hud;
        },
        x.keyboard);
}
BENCHMARK(BM_HotKeyToFirstPaintAfterStart)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first opening after the drawer was locked and unlocked again: the
// store closed, the app lock's unlock answered, the store loaded anew.
void BM_HotKeyToFirstPaintAfterUnlock(benchmark::State& state)
{
    if (!onX(state))
        return;
    XHotKeys x;
    Drawer drawer(10'000);
    HUD hud(drawer, x.registry);
    if (!openedBefore(state, hud, x.keyboard))
        return;
    timeKeyOpenings(
        state,
        [&]() -> HUD& {
            hud.lock->lock(AppLock::ShutCause::byHand);
            hud.store.close();
            hud.settle();
            hud.lock->unlock({}, {});
            hud.authenticator.reply(Status());
            check(hud.store.load(drawer.repository, drawer.attachments()));
            return hud;
        },
        x.keyboard);
}
BENCHMARK(BM_HotKeyToFirstPaintAfterUnlock)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The process's resident memory (VmRSS) in MiB; 0 when unreadable.
double residentMiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %lf kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib / 1024;
}

// Resident memory with a drawer of `cards` cards unlocked and the HUD shown
// once: the whole process, and what building and showing it added.
void BM_ResidentMemoryWithTheHUDShown(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = residentMiB();
        HUD hud(static_cast<int>(state.range(0)));
        hud.controller->showSearch(false);
        hud.panel->repaint();
        hud.settle();
        state.counters["rss_mib"] = residentMiB();
        state.counters["added_mib"] = residentMiB() - before;
        std::printf("VmRSS with %lld cards and the HUD shown: %.1f MiB (%.1f MiB added)\n",
                    static_cast<long long>(state.range(0)), residentMiB(), residentMiB() - before);
    }
}
BENCHMARK(BM_ResidentMemoryWithTheHUDShown)->ArgName("cards")->Arg(0)->Arg(10'000)->Iterations(1);

} // namespace
