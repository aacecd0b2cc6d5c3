// SPDX-License-Identifier: MIT
// A whole new game on the shipped sample data, file reading included, beside its aim and the
// figure measured before the reader was reworked, on the tree of that time. The same figures
// are then written in other ways, so that tokens the reader takes byte by byte (long digit
// runs, exponents) and other blank runs show their cost too.
#include "fake_panels.h"
#include "game.h"
#include "temporary_folder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

// Runs new games in `folder`, a fresh seed for each.
void run_new_games(benchmark::State& bench, const std::filesystem::path& folder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    LinePanel memo6("Memo6");
    std::uint32_t seed = 1;
    Game game([&seed] { return seed++; });
    game.attach_panels({nullptr, nullptr, nullptr, &memo6, nullptr});
    for (auto _ : bench) {
        game.start_new_game();
        benchmark::DoNotOptimize(game.state.country_estimated);
    }
    std::filesystem::current_path(previous);
}

void BM_NewGameOnSampleData(benchmark::State& bench)
{
    run_new_games(bench, std::filesystem::path(QUORVANE_SAMPLE_DATA).parent_path());
    bench.SetLabel("aim: at most 13 us; before the reader's rework: 24-33 us");
}

// The sample's names and figures, record by record.
struct Record {
    std::string name;
    std::array<double, figures_per_country> figures{};
};

std::vector<Record> sample_records()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    std::vector<Record> records(countries);
    for (Record& r : records) {
        std::getline(in, r.name);
        for (double& figure : r.figures)
            in >> figure;
        std::string tail;
        std::getline(in, tail);
    }
    return records;
}

struct DataSet {
    const char* label;
    const char* format; // printf format of one figure
    const char* blank;  // between two figures
    const char* line_end;
    double scale; // of every figure; 1 + 1e-12 gives every figure seventeen significant digits
};

const DataSet data_sets[] = {
    {"sample figures, signs, trailing zeros, CR LF", "%+.2f", "\t", "\r\n", 1.0},
    {"seventeen significant digits", "%.17g", " ", "\n", 1.0 + 1e-12},
    {"exponents", "%.3e", "  ", "\n", 1.0},
};

void BM_NewGameOnOtherData(benchmark::State& bench)
{
    const DataSet& set = data_sets[bench.range(0)];
    std::string text;
    for (const Record& r : sample_records()) {
        text += r.name + set.line_end;
        for (std::size_t k = 0; k < r.figures.size(); ++k) {
            char figure[64];
            std::snprintf(figure, sizeof figure, set.format, r.figures[k] * set.scale);
            text += figure;
            text += k + 1 < r.figures.size() ? set.blank : set.line_end;
        }
    }
    const TemporaryFolder folder("quorvane-bench");
    folder.write("countries.txt", text);
    run_new_games(bench, folder.path());
    bench.SetLabel(set.label);
}

} // namespace

BENCHMARK(BM_NewGameOnSampleData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewGameOnOtherData)->Unit(benchmark::kMicrosecond)->DenseRange(0, std::size(data_sets) - 1);
BENCHMARK_MAIN();
