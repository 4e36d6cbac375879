// Micro-benchmarks of the stages of one file's turn on one in-memory text:
// parse, sort, echo and write, each timed alone so that a change to one stage
// can be judged by itself. The argument is the number of entries.
#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/generate.h"
#include "console/console.h"
#include "source/parse.h"
#include "table/echo.h"
#include "table/key_order.h"
#include "table/string_table.h"

namespace {

const uint64_t kSeed = 20261220;

// Gives freed blocks back to the allocator's main lists, as in a fresh
// process, so that a stage does not pay for the clean-up of the one before.
void SettleHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The text as LoadSourceFile leaves it: the units after the byte-order mark
// and a zero unit.
const TextBlock& SourceText(size_t count) {
  static std::map<size_t, TextBlock> texts;
  TextBlock& text = texts[count];
  if (text.empty()) {
    std::string bytes = BenchSourceBytes(MakeBenchStrings(count, kSeed));
    text.resize((bytes.size() - 2) / 2 + 1);
    std::memcpy(text.data(), bytes.data() + 2, bytes.size() - 2);
    text.back() = 0;
  }
  return text;
}

EntryList Parsed(size_t count) {
  ParsedSource parsed;
  ParseSource(TextBlock(SourceText(count)), parsed);
  return std::move(parsed.entries);
}

void BM_Parse(benchmark::State& state) {
  const TextBlock& text = SourceText(state.range(0));
  for (auto _ : state) {
    // The parse works in place: each run gets a fresh copy of the text.
    state.PauseTiming();
    TextBlock copy = text;
    ParsedSource parsed;
    state.ResumeTiming();
    ParseSource(std::move(copy), parsed);
    benchmark::DoNotOptimize(parsed.entries.entries.data());
    state.PauseTiming();  // releasing the list is not the parser's work
    parsed = ParsedSource();
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * 2));
}

void BM_Sort(benchmark::State& state) {
  const EntryList unsorted = Parsed(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EntryList aEntries = unsorted;
    SettleHeap();
    state.ResumeTiming();
    SortEntries(aEntries);
    benchmark::DoNotOptimize(aEntries.entries.data());
    state.PauseTiming();
    aEntries = EntryList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Echo(benchmark::State& state) {
  EntryList aEntries = Parsed(state.range(0));
  SortEntries(aEntries);
  std::string console;
  for (auto _ : state) {
    console.clear();
    ConsoleCaptureTo(&console);
    EchoEntries(aEntries);
    ConsoleFlush();
    ConsoleCaptureTo(nullptr);
    benchmark::DoNotOptimize(console.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(console.size()));
}

void BM_Write(benchmark::State& state) {
  EntryList aEntries = Parsed(state.range(0));
  SortEntries(aEntries);
  FILE* out = std::fopen("/dev/null", "wb");
  if (!out) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  std::setvbuf(out, nullptr, _IONBF, 0);  // as the table file: the blocks are the one buffer
  for (auto _ : state) {
    if (!WriteStringTableTo(out, aEntries))
      state.SkipWithError("write failed");
    std::fflush(out);
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(StringTableSize(aEntries)));
}

}  // namespace

BENCHMARK(BM_Parse)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Echo)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
