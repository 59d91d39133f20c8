#include "app/HUD/HUDPanel.h"
#include "tests/doubles/app/BlankRootView.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/RecordingWindowShape.h"

#include <benchmark/benchmark.h>

using namespace pelk;

namespace {

// The panel on a 1920 px screen with the root view in it and no compositor,
// so the drawn shape is worked out from the content.
struct Panel {
    Panel() : root(480), panel(focus, shape, root.appearance, root.queue)
    {
        panel.setContent(root.make());
        panel.setFrame(QRect(0, 0, 1920, 870));
    }

    test::BlankRootView root;
    test::ManualWindowFocus focus;
    test::RecordingWindowShape shape;
    HUDPanel panel;
};

} // namespace

// A change of the content's height while shown: the block and the drawn
// shape are worked out again.
void BM_PanelBlockChange(benchmark::State& state)
{
    Panel p;
    int round = 0;
    for (auto _ : state) {
        const int height = 560 + (++round % 2) * 40;
        p.panel.setDrawnBlock(QRect(674, 0, 572, height));
        benchmark::DoNotOptimize(p.shape.bounding.size());
    }
}
BENCHMARK(BM_PanelBlockChange)->Unit(benchmark::kMicrosecond);

// One frame of a slide without a compositor: the content moves and the
// drawn shape follows it.
void BM_PanelSlideFrame(benchmark::State& state)
{
    Panel p;
    p.panel.setDrawnBlock(QRect(674, 0, 572, 600));
    p.panel.show();
    int round = 0;
    for (auto _ : state) {
        p.panel.slide(false, 10 + (++round % 300), 0, HUDPanel::SlideTiming::linear);
        benchmark::DoNotOptimize(p.shape.bounding.size());
    }
}
BENCHMARK(BM_PanelSlideFrame)->Unit(benchmark::kMicrosecond);
