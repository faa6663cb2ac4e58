// The per-task cost of the list's work at 1,000, 10,000 and 100,000 tasks of
// realistic text (about 30 characters, 10% done, 20% in progress): reading the
// file, saving it, making the display lines and highlighting the progress.
// The per_task counter and the fitted complexity show whether the cost per
// task stays flat as the list grows.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "model/list.h"
#include "shell/console.h"

namespace {

/// A fresh folder that is also HOME and holds the XDG folders (so that no
/// preferences of the machine's user are read), removed at exit.
class BenchmarkHome {
 public:
  BenchmarkHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillorycl-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    ::setenv("HOME", path_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
  }
  ~BenchmarkHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

const BenchmarkHome& home() {
  static const BenchmarkHome instance;
  return instance;
}

/// The file of `count` realistic tasks: texts of about 30 characters made of
/// everyday words, 10% of the tasks done, 20% in progress, the rest open.
std::string realisticList(int64_t count) {
  static const std::vector<std::string> words = {
      "buy",     "milk",  "call",   "the",  "bank",    "pay",   "rent",   "fix",
      "bike",    "write", "report", "plan", "trip",    "clean", "garage", "read",
      "chapter", "email", "team",   "book", "flights", "water", "plants", "review"};
  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> word(0, words.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9), progress(1, 99);
  std::string file;
  for (int64_t i = 0; i < count; ++i) {
    if (i > 0) file += '\n';
    std::string text;
    while (text.size() < 26) {
      if (!text.empty()) text += ' ';
      text += words[word(random)];
    }
    const int k = kind(random);
    const int percent = k == 0 ? 100 : (k <= 2 ? progress(random) : 0);
    file += text + "\t%" + std::to_string(percent);
  }
  return file;
}

/// Writes the realistic list of `count` tasks and returns its path.
std::string writeList(int64_t count) {
  const std::string path = home().file("list-" + std::to_string(count) + ".txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << realisticList(count);
  return path;
}

/// Reports the time per task (the counter per_task, in seconds) and the list
/// size for the fitted complexity.
void reportPerTask(benchmark::State& state) {
  state.counters["per_task"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

void BM_Load(benchmark::State& state) {
  const std::string path = writeList(state.range(0));
  for (auto _ : state) {
    quillory::List list(path);
    benchmark::DoNotOptimize(list.items.data());
  }
  reportPerTask(state);
}

void BM_Save(benchmark::State& state) {
  quillory::List list(writeList(state.range(0)));
  for (auto _ : state) {
    if (list.save() != quillory::Result::Success) state.SkipWithError("save failed");
  }
  reportPerTask(state);
}

void BM_Display(benchmark::State& state) {
  const quillory::List list(writeList(state.range(0)));
  for (auto _ : state) {
    std::vector<quillory::DisplayLine> lines = list.display();
    benchmark::DoNotOptimize(lines.data());
  }
  reportPerTask(state);
}

void BM_ProgressHighlight(benchmark::State& state) {
  const quillory::List list(writeList(state.range(0)));
  const std::vector<quillory::DisplayLine> lines = list.display(true);
  for (auto _ : state) {
    for (const quillory::DisplayLine& line : lines) {
      std::string rendered = quillory::Console::progressLine(line.text, line.percent);
      benchmark::DoNotOptimize(rendered.data());
    }
  }
  reportPerTask(state);
}

#define QUILLORYCL_LIST_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)
BENCHMARK(BM_Load) QUILLORYCL_LIST_SIZES;
BENCHMARK(BM_Save) QUILLORYCL_LIST_SIZES;
BENCHMARK(BM_Display) QUILLORYCL_LIST_SIZES;
BENCHMARK(BM_ProgressHighlight) QUILLORYCL_LIST_SIZES;

}  // namespace

BENCHMARK_MAIN();
