// Every keystroke repaints the band, the footer and the frame: their costs at
// the largest interface size.
#include "app/Design/Strings.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/KeyHint.h"
#include "app/HUD/SelectableText.h"
#include "app/HUD/State/HUDState.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace pelk;

// Only the query changes between passes: `++typed % 10` gives bank1, bank2 up to bank9, then
// bank0, so no pass paints the same text as the one before.
void BM_RootViewPaintWithoutBody(benchmark::State& state)
{
    test::ManualMainQueue queue;
    HUDState hud(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.3, AppLanguage::english});
    hud.setScreen(HUDScreen::search);
    hud.setPanelRevealed(true);
    test::RecordingHUDActions actions;
    HUDScreenFactory factory; // no screens: an empty body
    const Strings strings{AppLanguage::english};
    test::ViewServices services(queue, strings);
    const HUDContext context = services.context();
    HUDRootView view(hud, actions, factory, context);
    // 572 * 1.3 is 743.6, rounded up to 744; with the 200 added the view is 944 wide.
    view.resize(int(std::ceil(572 * 1.3)) + 200, 400);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int typed = 0;
    for (auto _ : state) {
        hud.setQuery(QStringLiteral("bank%1").arg(++typed % 10));
        // Rendering draws over what the image holds, so the last pass is cleared first; the
        // clearing is part of the measured time.
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RootViewPaintWithoutBody)->Unit(benchmark::kMicrosecond);

void BM_TypesetThreeClauseHint(benchmark::State& state)
{
    const QString hint = QStringLiteral("↩ copy · Ctrl+K open card · Ctrl+Shift+D favourite");
    for (auto _ : state) {
        // The hint string is built once outside the loop, so its construction is not counted.
        TypesetText text = KeyHint::typeset(hint, 11.5, true, 1.3);
        benchmark::DoNotOptimize(text.width());
    }
}
BENCHMARK(BM_TypesetThreeClauseHint)->Unit(benchmark::kMicrosecond);

void BM_SizeSelectableRowsFromAWarmCache(benchmark::State& state)
{
    // Declared before the rows that are made with it, so it is destroyed after them.
    SelectableTextGroup group;
    std::vector<std::unique_ptr<SelectableText>> rows;
    for (int i = 0; i < 200; ++i) {
        auto row = std::make_unique<SelectableText>(group);
        SelectableText::Content content;
        content.text = QStringLiteral("field value number %1 with some words").arg(i);
        content.font = QFont(QStringLiteral("DejaVu Sans Mono"), 13);
        content.lineLimit = 1;
        row->setContent(std::move(content));
        // Sized once at the same 300.0 the loop asks for, which keeps each row's first layout out
        // of the measurement.
        row->fittingSize(300.0);
        rows.push_back(std::move(row));
    }
    // One pass sizes all 200 rows: a result of 100 µs means 0.5 µs a row.
    for (auto _ : state) {
        for (auto& row : rows)
            benchmark::DoNotOptimize(row->fittingSize(300.0));
    }
}
BENCHMARK(BM_SizeSelectableRowsFromAWarmCache)->Unit(benchmark::kMicrosecond);

} // namespace
