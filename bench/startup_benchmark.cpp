// SPDX-License-Identifier: MIT
// Start-up of the game against a bare Qt Widgets program showing one empty window: each run is a
// fresh process, timed from launch to the line it prints after the first paint of its window,
// with the child's peak memory from wait4. Each iteration runs the programs once each, in turn,
// so that a change of machine load between them does not bias the ratios. They run on the
// offscreen platform and on a virtual X server started here.
// Extra option: --runs=N (default 30) rounds per platform.
#include "child_process.h"
#include "temporary_folder.h"
#include "virtual_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = ChildProcess::Clock;

struct Program {
    const char* name;
    const char* path;
};
constexpr Program bare{"bare", QUORVANE_BARE_PROBE};
constexpr Program label{"label", QUORVANE_LABEL_PROBE};
constexpr Program game{"game", QUORVANE_GAME_PROBE};
constexpr Program programs[] = {bare, label, game};
constexpr std::size_t game_index = 2;

struct Samples {
    std::vector<double> paint_ms;
    std::vector<double> exit_ms;
    std::vector<double> peak_mib;
};
std::map<std::string, Samples> samples; // by "platform/program"

std::unique_ptr<VirtualDisplay> virtual_display;
std::unique_ptr<TemporaryFolder> working_folder;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

ChildOptions options_for(const Program& program, const std::string& platform)
{
    ChildOptions options;
    options.arguments = {program.path};
    options.working_directory = working_folder->path().string();
    options.capture_stdout = true;
    options.silence_stderr = true;
    options.set_environment = {{"QT_QPA_PLATFORM", platform}};
    if (platform == "xcb") {
        if (!virtual_display)
            virtual_display = std::make_unique<VirtualDisplay>();
        options.set_environment["DISPLAY"] = virtual_display->name();
    }
    return options;
}

struct Run {
    double paint_ms;
    double exit_ms;
    double peak_mib;
};

Run run_once(const ChildOptions& options)
{
    const auto start = Clock::now();
    ChildProcess child(options);
    const auto deadline = start + std::chrono::seconds(30);
    if (!child.wait_for_line("painted", deadline))
        throw std::runtime_error(options.arguments.front() + " did not report its first paint");
    const auto painted = Clock::now();
    const auto ended = child.wait_for_exit(deadline);
    if (!ended || !ended->exited_with(0))
        throw std::runtime_error(options.arguments.front() + " did not end cleanly after its first paint");
    const auto exited = Clock::now();
    using Milliseconds = std::chrono::duration<double, std::milli>;
    return {Milliseconds(painted - start).count(), Milliseconds(exited - start).count(),
            static_cast<double>(ended->peak_memory_kib()) / 1024.0};
}

void BM_StartUp(benchmark::State& state, std::string platform)
{
    try {
        std::vector<ChildOptions> options;
        for (const Program& program : programs) {
            options.push_back(options_for(program, platform));
            run_once(options.back()); // warms the page cache and the font cache
        }
        std::vector<Samples*> mine;
        for (const Program& program : programs) {
            mine.push_back(&samples[platform + "/" + program.name]);
            *mine.back() = {};
        }
        std::size_t round = 0;
        for (auto _ : state) {
            double game_paint_ms = 0;
            for (std::size_t turn = 0; turn < options.size(); ++turn) {
                const std::size_t which = (round + turn) % options.size();
                const Run run = run_once(options[which]);
                mine[which]->paint_ms.push_back(run.paint_ms);
                mine[which]->exit_ms.push_back(run.exit_ms);
                mine[which]->peak_mib.push_back(run.peak_mib);
                if (which == game_index)
                    game_paint_ms = run.paint_ms;
            }
            // The iteration's time is the game's; the others are in the counters and the summary.
            state.SetIterationTime(game_paint_ms / 1000.0);
            ++round;
        }
        for (std::size_t which = 0; which < options.size(); ++which) {
            const std::string name = programs[which].name;
            state.counters[name + "_paint_ms"] = median(mine[which]->paint_ms);
            state.counters[name + "_MiB"] = median(mine[which]->peak_mib);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

int runs_from(int& argc, char* argv[])
{
    int runs = 30;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return runs;
}

double median_of(const std::string& platform, const Program& program, std::vector<double> Samples::*figure)
{
    const auto found = samples.find(platform + "/" + program.name);
    return found == samples.end() || (found->second.*figure).empty() ? 0.0 : median(found->second.*figure);
}

// Prints the medians and the game's ratios to the bare program, with the goals; the ratio to the
// window with one label shows what is left once the first text's cost is shared.
bool report_ratios()
{
    bool all_met = true;
    std::printf("\nmedians     start-up to first paint, ms        peak memory, MiB\n");
    std::printf("%-10s %6s %6s %6s %6s %8s %6s %6s %6s\n", "platform", "bare", "label", "game", "ratio", "game/lbl",
                "bare", "game", "ratio");
    for (const std::string platform : {"offscreen", "xcb"}) {
        const double bare_paint = median_of(platform, bare, &Samples::paint_ms);
        const double label_paint = median_of(platform, label, &Samples::paint_ms);
        const double game_paint = median_of(platform, game, &Samples::paint_ms);
        const double bare_peak = median_of(platform, bare, &Samples::peak_mib);
        const double game_peak = median_of(platform, game, &Samples::peak_mib);
        if (bare_paint <= 0 || label_paint <= 0 || game_paint <= 0 || bare_peak <= 0) {
            std::printf("%-10s no figures\n", platform.c_str());
            all_met = false;
            continue;
        }
        const double time_ratio = game_paint / bare_paint;
        const double memory_ratio = game_peak / bare_peak;
        const bool met = time_ratio <= 1.5 && memory_ratio <= 1.3;
        all_met = all_met && met;
        std::printf("%-10s %6.1f %6.1f %6.1f %6.2f %8.2f %6.1f %6.1f %6.2f  %s\n", platform.c_str(), bare_paint,
                    label_paint, game_paint, time_ratio, game_paint / label_paint, bare_peak, game_peak,
                    memory_ratio, met ? "goals met" : "GOAL MISSED");
    }
    std::printf("goals: game/bare start-up <= 1.50, game/bare peak memory <= 1.30\n");
    return all_met;
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = runs_from(argc, argv);
    working_folder = std::make_unique<TemporaryFolder>("quorvane-startup");
    for (const char* platform : {"offscreen", "xcb"})
        benchmark::RegisterBenchmark((std::string("StartUp/") + platform).c_str(), BM_StartUp, std::string(platform))
            ->UseManualTime()
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool met = report_ratios();
    virtual_display.reset();
    working_folder.reset();
    return met ? 0 : 1;
}
