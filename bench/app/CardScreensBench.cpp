// The card screens at their sizes: the all-cards list of 10,000 cards shown
// at most in 50 ms, and a selection move or a drag frame within a 120 Hz
// frame (8.3 ms); the trash of 1,000 cards and a card of 200 fields redrawn
// after a selection move within a frame as well.
#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/AllCardsScreenView.h"
#include "app/HUD/CardScreenView.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/TrashScreenView.h"
#include "bench/app/FrameTiming.h"
#include "bench/app/GeneratedDrawer.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/app/support/WindowMouse.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace pelk;
using namespace pelk::bench;

// A screen in a shown window of the panel's width; the selection follows
// the clicks as the controller's does.
struct Panel {
    explicit Panel(HUDScreen screen, HUDRows rows)
        : hud(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        hud.setScreen(screen);
        hud.setRows(HUDRowList(std::move(rows)));
        hud.setSelectedIndex(0);
        hud.setMaxBodyHeight(600);
        actions.onSelect = [this](int index) { hud.setSelectedIndex(index); };
        DesignContext::attach(&root);
        root.resize(520, 800);
        root.show();
        image = QImage(QSize(520, 800), QImage::Format_ARGB32_Premultiplied);
    }

    void layOutAndPaint(QWidget& view)
    {
        view.setGeometry(0, 0, 520, view.heightForWidth(520));
        QCoreApplication::sendPostedEvents();
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }

    test::ManualMainQueue queue;
    HUDState hud;
    test::RecordingHUDActions actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
    QImage image;
};

// The selection moved down one row at a time through the first `rows`,
// each move followed by the screen's layout and paint.
void measureSelectionMoves(benchmark::State& state, Panel& panel, QWidget& view, int rows)
{
    panel.layOutAndPaint(view);
    std::vector<double> samples;
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % rows;
        QElapsedTimer timer;
        timer.start();
        panel.hud.setSelectedIndex(index);
        panel.layOutAndPaint(view);
        samples.push_back(millisecondsSince(timer));
    }
    state.counters["ms_median"] = percentile(samples, 0.5);
    state.counters["ms_p95"] = percentile(samples, 0.95);
}

HUDRows allCardRows()
{
    HUDRows rows;
    for (const SharedCard& card : *drawer().live)
        if (card->id != StashCard::scratchID())
            rows.push_back(HUDRow{HUDRow::Card{card}});
    return rows;
}

// The screen made over 10,000 card rows, laid out and painted.
void BM_AllCardsFirstDisplay(benchmark::State& state)
{
    const HUDRows rows = allCardRows();
    std::vector<double> samples;
    for (auto _ : state) {
        Panel panel(HUDScreen::allCards, rows);
        QElapsedTimer timer;
        timer.start();
        auto* view = new AllCardsScreenView(panel.hud, panel.actions, panel.context, &panel.root);
        panel.layOutAndPaint(*view);
        samples.push_back(millisecondsSince(timer));
    }
    state.counters["ms_median"] = percentile(samples, 0.5);
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_AllCardsFirstDisplay)->Unit(benchmark::kMillisecond)->Iterations(5);

// The selection one row down, then the screen laid out and painted.
void BM_AllCardsSelectionMove(benchmark::State& state)
{
    Panel panel(HUDScreen::allCards, allCardRows());
    auto* view = new AllCardsScreenView(panel.hud, panel.actions, panel.context, &panel.root);
    measureSelectionMoves(state, panel, *view, 200);
}
BENCHMARK(BM_AllCardsSelectionMove)->Unit(benchmark::kMillisecond)->Iterations(100);

// One pointer movement of a row dragged through the list: its neighbours
// step aside, and the screen is painted.
void BM_AllCardsDragFrame(benchmark::State& state)
{
    Panel panel(HUDScreen::allCards, allCardRows());
    auto* view = new AllCardsScreenView(panel.hud, panel.actions, panel.context, &panel.root);
    panel.layOutAndPaint(*view);
    QWidget* row = view->rowView(2);
    const QPointF at = row->mapTo(row->window(), QRectF(row->rect()).center());
    test::mouseAt(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 10), Qt::LeftButton);
    std::vector<double> samples;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 300;
        QElapsedTimer timer;
        timer.start();
        test::mouseAt(*row, QEvent::MouseMove, at + QPointF(0, 10 + step), Qt::LeftButton);
        panel.layOutAndPaint(*view);
        samples.push_back(millisecondsSince(timer));
    }
    state.counters["ms_median"] = percentile(samples, 0.5);
    state.counters["ms_p95"] = percentile(samples, 0.95);
}
BENCHMARK(BM_AllCardsDragFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

// The trash of 1,000 cards: a selection move and its redraw, each row's
// phrase worked out again.
void BM_TrashSelectionMove(benchmark::State& state)
{
    test::ManualClock clock(Date{1'750'000'000});
    HUDRows rows;
    for (std::size_t i = 0; i < 1000; ++i) {
        TrashedCard entry;
        entry.card = *(*drawer().live)[i];
        entry.deletedAt = clock.now().addingSeconds(-double(i) * 3600);
        rows.push_back(HUDRow{HUDRow::Trashed{std::make_shared<const TrashedCard>(entry)}});
    }
    Panel panel(HUDScreen::trash, rows);
    auto* view = new TrashScreenView(panel.hud, panel.actions, panel.context, clock, &panel.root);
    measureSelectionMoves(state, panel, *view, 100);
}
BENCHMARK(BM_TrashSelectionMove)->Unit(benchmark::kMillisecond)->Iterations(100);

// A card of 200 fields: a selection move and its redraw.
void BM_CardOf200FieldsSelectionMove(benchmark::State& state)
{
    StashCard card;
    card.title = "Many";
    for (int i = 0; i < 200; ++i) {
        StashField field;
        field.name = "Field " + std::to_string(i);
        field.value = "value " + std::to_string(i);
        card.fields.push_back(field);
    }
    HUDRows rows;
    for (const StashField& field : card.fields)
        rows.push_back(HUDRow{HUDRow::Field{card.id, field}});
    Panel panel(HUDScreen::card, rows);
    panel.actions.openCardValue = std::make_shared<const StashCard>(card);
    panel.hud.setOpenCardID(card.id);
    auto* view = new CardScreenView(panel.hud, panel.actions, panel.actions, panel.context, &panel.root);
    measureSelectionMoves(state, panel, *view, 200);
}
BENCHMARK(BM_CardOf200FieldsSelectionMove)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
