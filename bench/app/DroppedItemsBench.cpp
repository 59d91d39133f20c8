// Peak memory and time of reading what a drag onto the panel carries, for
// hostile payloads, beside the anchor measured in the same run: one copy of
// the payload's bytes.
//
//   build/bench/pelk_bench_DroppedItemsBench
//
// `payload_MiB` is the payload's size; `copy_growth_MiB` how far the resident
// high-water mark rose copying it once (the anchor); `growth_MiB` how far it
// rose for the work itself; `times_payload` the work's rise over the
// payload's size. The drag events (`BM_DragEvents`) are 1,000 drag moves
// judged by the drag's types, timed per event.

#include "app/HUD/Roles/DroppedItems.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QMimeData>

#include <functional>

using namespace pelk;

namespace {

constexpr qsizetype hundredMB = 100 * 1000 * 1000;

void measure(benchmark::State& state, const QByteArray& payload, const std::function<void()>& work)
{
    long copyKiB = 0, workKiB = 0;
    for (auto _ : state) {
        copyKiB = bench::highWaterRiseKiB([&] {
            QByteArray copy(payload.constData(), payload.size());
            benchmark::DoNotOptimize(copy.data());
        });
        workKiB = bench::highWaterRiseKiB(work);
    }
    const double payloadMiB = static_cast<double>(payload.size()) / 1048576.0;
    state.counters["payload_MiB"] = payloadMiB;
    state.counters["copy_growth_MiB"] = static_cast<double>(copyKiB) / 1024.0;
    state.counters["growth_MiB"] = static_cast<double>(workKiB) / 1024.0;
    state.counters["times_payload"] = static_cast<double>(workKiB) / 1024.0 / payloadMiB;
}

// 100 MB of "a:b\n" dropped as text: refused by its size, never decoded.
void BM_DroppedText100MB(benchmark::State& state)
{
    QByteArray payload;
    payload.reserve(hundredMB);
    while (payload.size() < hundredMB)
        payload.append("a:b\n");
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), payload);
    bool refused = false;
    measure(state, payload, [&] {
        const auto items = DroppedItems::read(data);
        refused = items && items->textTooLarge;
    });
    if (!refused)
        state.SkipWithError("the text was not refused");
}
BENCHMARK(BM_DroppedText100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

// RTF at the markup bound, and 100 MB of "{" handed to the RTF reader
// itself (a drop never passes it that much).
void BM_DroppedRtfOfBraces(benchmark::State& state, qsizetype size, bool whole)
{
    const QByteArray payload(size, '{');
    QMimeData data;
    data.setData(QStringLiteral("text/rtf"), payload);
    measure(state, payload, [&] {
        if (whole)
            benchmark::DoNotOptimize(DroppedItems::read(data));
        else
            benchmark::DoNotOptimize(
                DroppedItems::plainTextOfRtf(std::string_view(payload.constData(), std::size_t(payload.size()))));
    });
}
BENCHMARK_CAPTURE(BM_DroppedRtfOfBraces, AtTheMarkupBound, DroppedItems::largestMarkupBytes, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedRtfOfBraces, ReaderAlone100MB, hundredMB, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 100 MB drag carried over a drop target: each move is judged by types.
void BM_DragEvents(benchmark::State& state)
{
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), QByteArray(hundredMB, 'a'));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(DroppedItems::judge(data));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DragEvents)->Unit(benchmark::kMicrosecond);

} // namespace
