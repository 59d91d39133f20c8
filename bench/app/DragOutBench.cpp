#include "app/Design/Strings.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutMimeData.h"
#include "app/Services/DragOutOverlay.h"
#include "app/Services/DragOutStarter.h"

#include "bench/app/UnlockedDrawer.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Model/ContentType.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

using namespace pelk;

namespace {

using bench::check;

// A drag that nobody takes: it ends at once, so the copy goes with it.
struct EndingStarter final : DragOutStarter {
    Qt::DropAction run(QWidget*, std::unique_ptr<DragOutMimeData>, const QImage&, QPoint) override
    {
        return Qt::IgnoreAction;
    }
};

// The largest attachment decrypted on the main thread when its drag starts
// (16 MiB), in a card of an unlocked drawer, over the real attachment store.
struct LargestDirectDrag : bench::UnlockedDrawer {
    std::shared_ptr<VaultAttachmentStore> store = attachments();
    StashAttachment attachment;
    test::ManualMainQueue mainQueue;
    test::ManualClock clock;
    const Strings strings{AppLanguage::english};
    AttachmentActivities activities{mainQueue, clock, strings};
    EndingStarter starter;
    DragOutContext context{mainQueue, activities, starter};

    LargestDirectDrag()
    {
        StashCard card;
        card.title = "Scans";
        check(repository->insert(card));
        const Bytes bytes = test::patternBytes(static_cast<std::size_t>(AttachmentLimits::progressBytes));
        auto kept = check(store->keep(bytes, "scan.tiff", ContentType::fromIdentifier("public.tiff"), "scan"));
        check(repository->append(kept, card.id));
        attachment = kept.attachment;
    }
    ~LargestDirectDrag() { store->close(); }
};

// The decryption alone, as the drag's start asks for it.
void BM_DragOutLease16MiB(benchmark::State& state)
{
    LargestDirectDrag drag;
    for (auto _ : state) {
        auto lease = drag.context.leaseForDrag(drag.attachment, drag.store);
        if (!lease)
            state.SkipWithError("no copy");
        state.PauseTiming();
        if (lease)
            lease->release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * AttachmentLimits::progressBytes);
}
BENCHMARK(BM_DragOutLease16MiB)->Unit(benchmark::kMillisecond);

// A whole press and first movement on the overlay: the copy, the drag image
// (the type's icon), the data, the drag that nobody takes and the copy's
// removal.
void BM_DragOutStart16MiB(benchmark::State& state)
{
    LargestDirectDrag drag;
    QWidget panel;
    panel.resize(300, 60);
    auto* overlay = new DragOutOverlay(drag.context, &panel);
    overlay->setGeometry(0, 0, 300, 60);
    overlay->configure(
        {.attachment = drag.attachment, .store = drag.store, .onDragging = {}, .onClick = {}, .reorder = {}});
    const QPointF at(20, 20);
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, overlay->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &press);
        const QPointF moved = at + QPointF(3, 0);
        QMouseEvent move(QEvent::MouseMove, moved, overlay->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, moved, overlay->mapToGlobal(moved), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &release);
    }
    state.SetBytesProcessed(state.iterations() * AttachmentLimits::progressBytes);
}
BENCHMARK(BM_DragOutStart16MiB)->Unit(benchmark::kMillisecond);

} // namespace
