#include "app/Model/CaptureParser.h"

#include "app/Design/Strings.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace pelk;

// The band previews the card on every keystroke of a capture, so a whole
// pasted megabyte of any shape must read within a frame or two, and twice the
// text must take about twice the time.
namespace {

constexpr std::size_t mebibyte = 1 << 20;

enum Shape : int { mixed, oneLine, colons, spaceRuns, lineBreaks, longName };

std::string filled(std::string_view piece, std::size_t size)
{
    std::string out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    out.resize(size);
    return out;
}

std::string input(int shape, std::size_t size)
{
    switch (shape) {
    case mixed:
        return filled("Home bank\nAccount: 12345678\nPhone: 0912-345-678\nSite: www.example.com\n"
                      "Mail: ann@example.com\nPIN    1234\n名前：山田\nOpening hours differ on holidays\n\n",
                      size);
    case oneLine:
        return filled("nothing to split here, just words ", size);
    case colons:
        return filled(":", size);
    case spaceRuns:
        return filled("  ", size);
    case lineBreaks:
        return filled("\n", size);
    case longName:
        return filled("n", size - 3) + ": v";
    }
    return {};
}

void BM_CaptureCard(benchmark::State& state)
{
    const std::string text = input(int(state.range(0)), std::size_t(state.range(1)) * mebibyte);
    SystemClock clock;
    const Strings strings{AppLanguage::english};
    for (auto _ : state) {
        StashCard card = CaptureParser::card(strings, text, clock);
        benchmark::DoNotOptimize(card);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_CaptureCard)
    ->ArgNames({"shape", "MiB"})
    ->ArgsProduct({{mixed, oneLine, colons, spaceRuns, lineBreaks, longName}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

} // namespace
