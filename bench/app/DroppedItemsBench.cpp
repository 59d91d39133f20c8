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
//
// HTML-only drops (`BM_DroppedHtml`): each shape the size of the HTML bound,
// read as the drop reads it (fetched, decoded, converted to its text), the
// median of five: `convert_ms` beside `decode_ms`, the same bytes decoded as
// UTF-8 into a string, which a plain-text drop of them costs
// (`convert_vs_decode`), and against the goal of 100 ms
// (`convert_vs_target`); `growth_MiB` over `payload_MiB`
// (`growth_vs_payload`, goal under 4).

#include "app/HUD/Roles/DroppedItems.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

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
        refused = items && items->refusal == DroppedItems::Refusal::textTooLarge;
    });
    if (!refused)
        state.SkipWithError("the text was not refused");
}
BENCHMARK(BM_DroppedText100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

// RTF at its bound, and 100 MB of "{" handed to the RTF reader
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
BENCHMARK_CAPTURE(BM_DroppedRtfOfBraces, AtTheRtfBound, DroppedItems::largestRtfBytes, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedRtfOfBraces, ReaderAlone100MB, hundredMB, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// HTML shapes that cost a document's layout dearly, at the HTML bound.
enum class HtmlShape { paragraphs, rows, nestedTables, nestedDivs, text };

QByteArray htmlPayload(HtmlShape shape, qsizetype size)
{
    auto repeated = [size](const QByteArray& piece, qsizetype reserve = 0) {
        QByteArray out;
        out.reserve(size);
        while (out.size() + piece.size() + reserve <= size)
            out += piece;
        return out;
    };
    switch (shape) {
    case HtmlShape::paragraphs:
        return repeated("<p>a</p>");
    case HtmlShape::rows:
        return "<table>" + repeated("<tr><td>x", 7);
    case HtmlShape::nestedTables:
        return repeated("<table><tr><td>");
    case HtmlShape::nestedDivs:
        return repeated("<div>");
    case HtmlShape::text: {
        // Nearly the capture's whole limit of text in one paragraph, with a
        // reference in every word ("word & " from each piece).
        const QByteArray piece = "word &amp; ";
        const qsizetype pieces = (DroppedItems::largestTextBytes - 1) / 7;
        QByteArray out = "<p>";
        out.reserve(3 + pieces * piece.size() + 4);
        for (qsizetype i = 0; i < pieces; ++i)
            out += piece;
        return out + "</p>";
    }
    }
    return {};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_DroppedHtml(benchmark::State& state, HtmlShape shape)
{
    const QByteArray payload = htmlPayload(shape, DroppedItems::largestHtmlBytes);
    QMimeData data;
    data.setData(QStringLiteral("text/html"), payload);
    std::vector<double> convert;
    std::vector<double> decode;
    long growthKiB = 0;
    bool taken = true;
    for (auto _ : state) {
        decode.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(QString::fromUtf8(payload)); }));
        convert.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(DroppedItems::read(data)); }));
        growthKiB = std::max(growthKiB, bench::highWaterRiseKiB([&] {
                                 const auto items = DroppedItems::read(data);
                                 taken = items && items->refusal != DroppedItems::Refusal::textTooLarge;
                             }));
    }
    if (!taken)
        state.SkipWithError("the HTML was refused as too large");
    const double payloadMiB = static_cast<double>(payload.size()) / 1048576.0;
    const double growthMiB = static_cast<double>(growthKiB) / 1024.0;
    state.counters["payload_MiB"] = payloadMiB;
    state.counters["growth_MiB"] = growthMiB;
    state.counters["growth_vs_payload"] = growthMiB / payloadMiB;
    state.counters["convert_ms"] = median(convert);
    state.counters["decode_ms"] = median(decode);
    state.counters["convert_vs_decode"] = median(decode) > 0 ? median(convert) / median(decode) : 0;
    state.counters["convert_vs_target"] = median(convert) / 100.0;
}
BENCHMARK_CAPTURE(BM_DroppedHtml, Paragraphs, HtmlShape::paragraphs)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedHtml, TableRows, HtmlShape::rows)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedHtml, NestedTables, HtmlShape::nestedTables)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedHtml, NestedDivs, HtmlShape::nestedDivs)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DroppedHtml, TextAtTheLimit, HtmlShape::text)->Iterations(5)->Unit(benchmark::kMillisecond);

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
