// The editor and the capture box under typing: a keystroke in a value of a
// 100-field draft, and one in a 1 MiB capture, each with the screen's own
// work (binding, rows, height report, footer) and a paint, within a 120 Hz
// frame (8.3 ms).
#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "app/HUD/EditorFieldRow.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/MultilineTextView.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/ValueEditorView.h"
#include "bench/app/FrameTiming.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pelk;
using namespace pelk::bench;

// The fixture both benchmarks share. A benchmark creates its screen view as a child of `root`, so
// the view is deleted with the panel and needs no delete of its own.
struct Panel {
    explicit Panel(HUDScreen screen)
        : hud(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), 1.0, AppLanguage::english})
    {
        hud.setScreen(screen);
        hud.setMaxBodyHeight(600);
        DesignContext::attach(&root);
        root.resize(520, 800);
        root.show();
        image = QImage(QSize(520, 800), QImage::Format_ARGB32_Premultiplied);
    }

    // The screen's queued work, its layout and a paint.
    void settleAndPaint(QWidget& view)
    {
        // Work queued by the last edit has to run before the height is asked for, or the screen
        // would be laid out for its earlier content. Posted events are then delivered so that
        // pending layout requests land inside the measured step and before the paint.
        queue.runUntilIdle();
        view.setGeometry(0, 0, 520, view.heightForWidth(520));
        QCoreApplication::sendPostedEvents();
        // One image serves every frame, so it is cleared first; otherwise translucent parts would
        // build up over the previous frame.
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }

    // Declaration order matters: `hud` and `services` are built from `queue`. Members go in
    // reverse, so `root` and its child view are destroyed while the state, actions and context
    // that the view was given still exist.
    test::ManualMainQueue queue;
    HUDState hud;
    test::RecordingHUDActions actions;
    Strings strings{AppLanguage::english};
    test::ViewServices services{queue, strings};
    HUDContext context = services.context();
    QWidget root;
    QImage image;
};

void BM_EditValueKeystroke100Fields(benchmark::State& state)
{
    Panel panel(HUDScreen::edit);
    EditDraft draft;
    draft.title = "Many fields";
    for (int i = 0; i < 100; ++i) {
        DraftField field = DraftField::blank();
        field.name = "Field " + std::to_string(i);
        field.value = "value " + std::to_string(i);
        draft.fields.push_back(field);
    }
    // The id is taken before the draft is handed over; it sets the focus and later finds the same
    // row in the view.
    const Uuid typedIn = draft.fields[50].id;
    draft.focus = EditFocus::fieldValue(typedIn);
    panel.hud.setDraft(draft);
    auto* view = new EditScreenView(panel.hud, panel.actions, panel.actions, panel.actions, panel.context, &panel.root);
    // The first layout and paint stay outside the samples, which then hold keystrokes alone.
    panel.settleAndPaint(*view);
    ValueEditorView* editor = view->fieldRow(typedIn)->valueEditor();
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The text is never reset, so the value grows by one character per pass: "value 50" has 8
        // at the start and 108 after the 100 iterations.
        editor->insertPlainText(QStringLiteral("x"));
        panel.settleAndPaint(*view);
        samples.push_back(millisecondsSince(timer));
    }
    state.counters["ms_median"] = percentile(samples, 0.5);
    state.counters["ms_p95"] = percentile(samples, 0.95);
}
BENCHMARK(BM_EditValueKeystroke100Fields)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_CaptureKeystroke1MiB(benchmark::State& state)
{
    Panel panel(HUDScreen::capture);
    QString text;
    // The size counts UTF-16 units, and whole 70-unit lines are added, so the loop stops at 14,980
    // lines, or 1,048,600 units.
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("A line of captured text, long enough to wrap now and then in the box.\n");
    panel.hud.setCapture(text);
    auto* view = new CaptureScreenView(panel.hud, panel.actions, panel.actions, panel.context, &panel.root);
    panel.settleAndPaint(*view);
    MultilineTextView* box = view->textView();
    // Typing goes on at the end of the text, with all the earlier lines before the cursor.
    box->moveCursor(QTextCursor::End);
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        box->insertPlainText(QStringLiteral("x"));
        panel.settleAndPaint(*view);
        samples.push_back(millisecondsSince(timer));
    }
    state.counters["ms_median"] = percentile(samples, 0.5);
    state.counters["ms_p95"] = percentile(samples, 0.95);
}
BENCHMARK(BM_CaptureKeystroke1MiB)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
