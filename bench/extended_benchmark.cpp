// SPDX-License-Identifier: MIT
// The operations computed at extended precision, with long double (x87) and with the software
// extended type, in one run; after the table, each operation's ratio of software to long double.
// Two data sets: the shipped sample, and figures drawn afresh at every run.
#include "extended_workload.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace quorvane_soft {
std::unique_ptr<extended_bench::Workload> make_extended_workload(std::string country_file);
} // namespace quorvane_soft

namespace {

std::string sample_file()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample's names with twelve new figures each, of the sample's size.
std::string fresh_figures()
{
    const std::string sample = sample_file();
    std::mt19937_64 random(std::random_device{}());
    std::uniform_real_distribution<double> figure(1.0, 2000.0);
    std::string out;
    bool name_line = true;
    for (std::size_t k = 0; k < sample.size();) {
        std::size_t end = sample.find('\n', k);
        end = end == std::string::npos ? sample.size() : end + 1;
        if (name_line) {
            out.append(sample, k, end - k);
        } else {
            for (int n = 0; n < 12; ++n) {
                if (n > 0)
                    out += ' ';
                out += std::to_string(figure(random));
            }
            out += "\r\n";
        }
        name_line = !name_line;
        k = end;
    }
    return out;
}

using Make = std::unique_ptr<extended_bench::Workload> (*)(std::string);
using Step = void (extended_bench::Workload::*)();

void run(benchmark::State& state, Make make, const std::string* file, Step step)
{
    const auto workload = make(*file);
    for (auto _ : state) {
        ((*workload).*step)();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(workload->observed());
}

// Keeps each run's time per iteration (in the benchmarks' unit, microseconds) so that the ratios can be printed after
// the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads plainly.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                microseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> microseconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string sample = sample_file();
    const std::string fresh = fresh_figures();
    const std::pair<const char*, const std::string*> data_sets[] = {{"sample", &sample}, {"fresh", &fresh}};
    const std::pair<const char*, Step> steps[] = {
        {"new_game_capacities", &extended_bench::Workload::new_game_capacities},
        {"yearly_turn", &extended_bench::Workload::yearly_turn},
        {"views", &extended_bench::Workload::views}};
    const std::pair<const char*, Make> types[] = {{"long_double", &quorvane::make_extended_workload},
                                                  {"software", &quorvane_soft::make_extended_workload}};
    for (const auto& [step_name, step] : steps)
        for (const auto& [set_name, file] : data_sets)
            for (const auto& [type_name, make] : types)
                benchmark::RegisterBenchmark((std::string(step_name) + "/" + set_name + "/" + type_name).c_str(), run,
                                             make, file, step)
                    ->Unit(benchmark::kMicrosecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nsoftware / long double, same run (time per operation):\n");
    for (const auto& [step_name, step] : steps)
        for (const auto& [set_name, file] : data_sets) {
            const std::string name = std::string(step_name) + "/" + set_name + "/";
            const auto hardware = reporter.microseconds.find(name + "long_double");
            const auto software = reporter.microseconds.find(name + "software");
            if (hardware != reporter.microseconds.end() && software != reporter.microseconds.end())
                std::printf("  %-32s %8.1f us  %6.1fx\n", name.c_str(), software->second,
                            software->second / hardware->second);
        }
    benchmark::Shutdown();
    return 0;
}
