// Typing into the panel over a drawer of 10,000 cards: each keystroke runs
// the search, makes the row list, hands it to the search list, lays it out
// and paints what shows, all within one frame at 120 Hz (8.3 ms); the list's
// share (update, layout, paint) at most 4 ms. A long result scrolled three
// rows a frame must lay out and paint within 4 ms at the 95th percentile.
#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/SearchListView.h"
#include "app/HUD/State/HUDState.h"
#include "bench/app/FrameTiming.h"
#include "bench/app/GeneratedDrawer.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace pelk;
using namespace pelk::bench;

// The processor time of this thread: on a loaded machine the wall clock
// also counts the time other programs had the processor.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The list in a shown window of the panel's width, selection following
// the clicks as the controller's does.
struct Screen {
    Screen() : hud(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        hud.setScreen(HUDScreen::search);
        actions.onSelect = [this](int index) { hud.setSelectedIndex(index); };
        DesignContext::attach(&root);
        list = new SearchListView(hud, actions, actions, context, &root);
        root.resize(520, 800);
        root.show();
        image = QImage(QSize(520, 800), QImage::Format_ARGB32_Premultiplied);
    }

    // Lays the list out as the panel does after a change, and paints it.
    void layOutAndPaint()
    {
        layOut();
        paint();
    }
    void layOut()
    {
        list->setGeometry(0, 0, 520, list->heightForWidth(520));
        QCoreApplication::sendPostedEvents();
        list->settle();
    }
    void paint()
    {
        image.fill(Qt::transparent);
        list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }

    // How far below the viewport's bottom or above its top the built rows
    // reach, in screens.
    double reachInScreens() const
    {
        const auto range = list->builtRange();
        if (!range || !list->shape().isLazy)
            return 0;
        const QScrollBar* bar = list->body()->verticalScrollBar();
        const double top = bar->value();
        const double visible = std::max(1, list->body()->viewport()->height());
        double reach = 0;
        for (std::size_t i = std::max(range->first, list->shape().movableEnd); i <= range->second; ++i)
            if (const QWidget* row = list->rowView(i)) {
                const double above = top - (row->y() + row->height());
                const double below = row->y() - (top + visible);
                reach = std::max({reach, above / visible, below / visible});
            }
        return reach;
    }

    test::ManualMainQueue queue;
    HUDState hud;
    test::RecordingHUDActions actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
    SearchListView* list = nullptr;
    QImage image;
};

// One keystroke after another: "b", "ba", "bank", then again. Each sample
// is the whole keystroke; the list's share is the part after the rows are
// made. Medians and the 95th percentile per query length.
void BM_TypeIntoSearchList(benchmark::State& state)
{
    const Drawer& d = drawer();
    const RowSources sources = sourcesOf(d);
    Screen screen;
    const QString typed[] = {QStringLiteral("b"), QStringLiteral("ba"), QStringLiteral("bank")};
    std::vector<double> whole[3], share[3], processor[3];
    double reach = 0;
    std::size_t rows[3] = {};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % 3;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadMilliseconds();
        screen.hud.setQuery(typed[k]);
        auto list = std::make_shared<const HUDRowList>(rowsFor(screen.strings, typed[k], sources));
        const double made = millisecondsSince(timer);
        screen.hud.setRows(list);
        screen.hud.normalizeSelection(+1);
        screen.layOutAndPaint();
        const double total = millisecondsSince(timer);
        whole[k].push_back(total);
        share[k].push_back(total - made);
        processor[k].push_back(threadMilliseconds() - cpuStart);
        rows[k] = list->size();
        reach = std::max(reach, screen.reachInScreens());
    }
    const int lengths[] = {1, 2, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string name = "q" + std::to_string(lengths[k]);
        state.counters[name + "_ms_median"] = percentile(whole[k], 0.5);
        state.counters[name + "_list_ms_median"] = percentile(share[k], 0.5);
        state.counters[name + "_cpu_ms_median"] = percentile(processor[k], 0.5);
        state.counters[name + "_rows"] = double(rows[k]);
    }
    state.counters["built_reach_screens_max"] = reach;
    state.counters["row_views_made"] = double(screen.list->madeRowViews());
}
BENCHMARK(BM_TypeIntoSearchList)->Unit(benchmark::kMillisecond)->Iterations(300);

// A result of 10,000 rows scrolled three rows a frame, from the top down:
// layout and paint per frame.
void BM_ScrollLongResult(benchmark::State& state)
{
    const Drawer& d = drawer();
    HUDRows rows;
    for (const SharedCard& card : *d.live)
        for (const StashField& field : card->fields)
            if (rows.size() < 10'000)
                rows.push_back(HUDRow{HUDRow::Field{card->id, field}});
    Screen screen;
    screen.hud.setQuery(QStringLiteral("e"));
    screen.hud.setRows(HUDRowList(std::move(rows)));
    screen.layOutAndPaint();
    QScrollBar* bar = screen.list->body()->verticalScrollBar();
    const QWidget* first = screen.list->rowView(0);
    const int step = 3 * (first ? first->height() : 40);
    std::vector<double> frames, layouts, processor;
    double reach = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadMilliseconds();
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        screen.layOut();
        layouts.push_back(millisecondsSince(timer));
        screen.paint();
        frames.push_back(millisecondsSince(timer));
        processor.push_back(threadMilliseconds() - cpuStart);
        reach = std::max(reach, screen.reachInScreens());
    }
    state.counters["frame_ms_median"] = percentile(frames, 0.5);
    state.counters["frame_ms_p95"] = percentile(frames, 0.95);
    state.counters["frame_cpu_ms_p95"] = percentile(processor, 0.95);
    state.counters["layout_ms_median"] = percentile(layouts, 0.5);
    state.counters["layout_ms_p95"] = percentile(layouts, 0.95);
    state.counters["built_reach_screens_max"] = reach;
    state.counters["row_views_made"] = double(screen.list->madeRowViews());
}
BENCHMARK(BM_ScrollLongResult)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace
