// SPDX-License-Identifier: MIT
// Start-up of the game against three Qt Widgets programs: a bare empty window, a window with one
// label, and the yardstick, a window with the game's widgets and captions in one default font.
// Each run is a fresh process, timed from launch to the line it prints after the first paint of
// its window, with the child's peak memory from wait4 and the resident pages it reports next, by
// what they hold (its own file, other files, anonymous). Each iteration runs the programs once
// each, in turn, so that a change of machine load between them does not bias the ratios. They
// run on the offscreen platform and on a virtual X server started here. Then each program runs
// under callgrind on both platforms for its instruction count, which machine load does not touch.
// Extra options: --runs=N (default 30) rounds per platform; --callgrind-runs=N (default 3,
// 0 to skip) runs per program under callgrind.
#include "child_process.h"
#include "resident_memory.h"
#include "temporary_folder.h"
#include "virtual_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
constexpr Program widgets{"widgets", QUORVANE_WIDGETS_PROBE};
constexpr Program game{"game", QUORVANE_GAME_PROBE};
constexpr Program programs[] = {bare, label, widgets, game};
constexpr std::size_t game_index = 3;

struct Samples {
    std::vector<double> paint_ms;
    std::vector<double> exit_ms;
    std::vector<double> peak_mib;
    std::vector<ResidentMemory> resident; // just after the first paint, as the probe reads it
    // The peak less the program file's resident pages of the same run: what is left when the
    // game's own code, which the yardstick has none of, is set aside.
    std::vector<double> peak_less_own_kib;
};
std::map<std::string, Samples> samples;                  // by "platform/program"
std::map<std::string, std::vector<double>> instructions; // by "platform/program"

std::unique_ptr<VirtualDisplay> virtual_display;
std::unique_ptr<TemporaryFolder> working_folder;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The pointer goes to the screen's far corner, away from every probe's window: a window under
// it loads the cursor of the control there, which no window elsewhere pays for.
void park_pointer(const std::string& display)
{
    const std::string xdotool = program_on_path("xdotool");
    if (xdotool.empty()) {
        std::printf("xdotool is not installed (Debian package xdotool): the pointer stays where Xvfb put it\n");
        return;
    }
    ChildOptions options;
    options.arguments = {xdotool, "mousemove", "1279", "1023"};
    options.set_environment = {{"DISPLAY", display}};
    options.silence_stderr = true;
    ChildProcess mover(options);
    const auto ended = mover.wait_for_exit(Clock::now() + std::chrono::seconds(10));
    if (!ended || !ended->exited_with(0))
        std::printf("xdotool could not move the pointer away from the windows\n");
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
        if (!virtual_display) {
            virtual_display = std::make_unique<VirtualDisplay>();
            park_pointer(virtual_display->name());
        }
        options.set_environment["DISPLAY"] = virtual_display->name();
    }
    return options;
}

struct Run {
    double paint_ms;
    double exit_ms;
    double peak_mib;
    ResidentMemory resident;
};

Run run_once(const ChildOptions& options)
{
    const auto start = Clock::now();
    ChildProcess child(options);
    const auto deadline = start + std::chrono::seconds(30);
    if (!child.wait_for_line("painted", deadline))
        throw std::runtime_error(options.arguments.front() + " did not report its first paint");
    const auto painted = Clock::now();
    const std::optional<std::string> resident_line = child.next_line(deadline);
    const std::optional<ResidentMemory> resident =
        resident_line ? parse_resident_memory(*resident_line) : std::optional<ResidentMemory>();
    if (!resident)
        throw std::runtime_error(options.arguments.front() + " did not report its resident memory");
    const auto ended = child.wait_for_exit(deadline);
    if (!ended || !ended->exited_with(0))
        throw std::runtime_error(options.arguments.front() + " did not end cleanly after its first paint");
    const auto exited = Clock::now();
    using Milliseconds = std::chrono::duration<double, std::milli>;
    return {Milliseconds(painted - start).count(), Milliseconds(exited - start).count(),
            static_cast<double>(ended->peak_memory_kib()) / 1024.0, *resident};
}

void BM_StartUp(benchmark::State& state, const std::string& platform)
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
                mine[which]->resident.push_back(run.resident);
                mine[which]->peak_less_own_kib.push_back(run.peak_mib * 1024 -
                                                         static_cast<double>(run.resident.program_file()));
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

struct RunCounts {
    int runs = 30;
    int callgrind_runs = 3;
};

RunCounts run_counts_from(int& argc, char* argv[])
{
    RunCounts counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            counts.runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--callgrind-runs=", 17) == 0)
            counts.callgrind_runs = std::max(0, std::atoi(argv[i] + 17));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return counts;
}

// The instructions a program runs from launch to the end after its first paint.
double instructions_of(const Program& program, const std::string& platform, const std::string& valgrind)
{
    const std::filesystem::path out = working_folder->path() / "callgrind.out";
    ChildOptions options = options_for(program, platform);
    options.arguments = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + out.string(), program.path};
    ChildProcess child(options);
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    const bool painted = child.wait_for_line("painted", deadline);
    const auto ended = child.wait_for_exit(deadline);
    if (!painted || !ended || !ended->exited_with(0))
        throw std::runtime_error(std::string(program.path) + " did not run to its first paint under callgrind");
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0)
            return std::strtod(line.c_str() + 8, nullptr);
    }
    throw std::runtime_error("callgrind wrote no summary for " + std::string(program.path));
}

void count_instructions(int runs)
{
    const std::string valgrind = program_on_path("valgrind");
    if (runs == 0 || valgrind.empty()) {
        if (runs > 0)
            std::printf("valgrind is not installed (Debian package valgrind): no instruction counts\n");
        return;
    }
    for (const std::string platform : {"offscreen", "xcb"}) {
        for (int run = 0; run < runs; ++run) {
            for (const Program& program : programs)
                instructions[platform + "/" + program.name].push_back(instructions_of(program, platform, valgrind));
        }
    }
}

double median_of(const std::string& platform, const Program& program, std::vector<double> Samples::*figure)
{
    const auto found = samples.find(platform + "/" + program.name);
    return found == samples.end() || (found->second.*figure).empty() ? 0.0 : median(found->second.*figure);
}

double median_instructions(const std::string& platform, const Program& program)
{
    const auto found = instructions.find(platform + "/" + program.name);
    return found == instructions.end() || found->second.empty() ? 0.0 : median(found->second);
}

// The median of one figure of the resident memory a program reported, in KiB.
double median_resident(const std::string& platform, const Program& program, long (ResidentMemory::*figure)() const)
{
    const auto found = samples.find(platform + "/" + program.name);
    if (found == samples.end() || found->second.resident.empty())
        return 0.0;
    std::vector<double> values;
    for (const ResidentMemory& memory : found->second.resident)
        values.push_back(static_cast<double>((memory.*figure)()));
    return median(values);
}

// What the peak memory's ratio weighs: the resident pages of the yardstick and of the game just
// after the first paint, by what they hold. The program's own file is the part the game's code
// decides; the libraries' pages vary from run to run with what the page cache holds.
void report_resident()
{
    struct Column {
        const char* name;
        long (ResidentMemory::*figure)() const;
    };
    const Column columns[] = {{"code", &ResidentMemory::program_code},    {"data", &ResidentMemory::program_data},
                              {"program", &ResidentMemory::program_file}, {"files", &ResidentMemory::other_files},
                              {"anon", &ResidentMemory::anonymous},       {"total", &ResidentMemory::total}};
    std::printf("\nresident just after the first paint (KiB, medians): the program file's code, its other pages, "
                "both;\nother files (libraries, fonts); anonymous (heap, stacks); the total. peak: the peak memory\n");
    std::printf("%-10s %-8s", "platform", "program");
    for (const Column& column : columns)
        std::printf(" %7s", column.name);
    std::printf(" %7s\n", "peak");
    for (const std::string platform : {"offscreen", "xcb"}) {
        for (const Program* program : {&widgets, &game}) {
            std::printf("%-10s %-8s", platform.c_str(), program->name);
            for (const Column& column : columns)
                std::printf(" %7.0f", median_resident(platform, *program, column.figure));
            std::printf(" %7.0f\n", median_of(platform, *program, &Samples::peak_mib) * 1024);
        }
        std::printf("%-10s %-8s", platform.c_str(), "game-wid");
        for (const Column& column : columns)
            std::printf(" %+7.0f", median_resident(platform, game, column.figure) -
                                       median_resident(platform, widgets, column.figure));
        std::printf(" %+7.0f\n",
                    (median_of(platform, game, &Samples::peak_mib) - median_of(platform, widgets, &Samples::peak_mib)) *
                        1024);
    }
}

// Prints the medians and the game's ratios to the yardstick, the window with the same widgets
// and captions, with the goals; the bare and one-label windows show what any window and its
// first text cost.
bool report_ratios()
{
    bool all_met = true;
    std::printf("\nmedians, start-up to first paint (ms) and peak memory (MiB)\n");
    std::printf("%-10s %7s %7s %7s %7s %7s   %6s %6s %6s %8s %8s\n", "platform", "bare", "label", "widgets", "game",
                "time", "widgets", "game", "memory", "own KiB", "less own");
    for (const std::string platform : {"offscreen", "xcb"}) {
        const double widgets_paint = median_of(platform, widgets, &Samples::paint_ms);
        const double game_paint = median_of(platform, game, &Samples::paint_ms);
        const double widgets_peak = median_of(platform, widgets, &Samples::peak_mib);
        const double game_peak = median_of(platform, game, &Samples::peak_mib);
        if (widgets_paint <= 0 || game_paint <= 0 || widgets_peak <= 0) {
            std::printf("%-10s no figures\n", platform.c_str());
            all_met = false;
            continue;
        }
        const double time_ratio = game_paint / widgets_paint;
        const double memory_ratio = game_peak / widgets_peak;
        const double less_own_ratio = median_of(platform, game, &Samples::peak_less_own_kib) /
                                      median_of(platform, widgets, &Samples::peak_less_own_kib);
        const bool met = time_ratio <= 1.0 && memory_ratio <= 1.0;
        all_met = all_met && met;
        std::printf("%-10s %7.1f %7.1f %7.1f %7.1f %7.3f   %6.1f %6.1f %6.3f %8.0f %8.3f  %s\n", platform.c_str(),
                    median_of(platform, bare, &Samples::paint_ms), median_of(platform, label, &Samples::paint_ms),
                    widgets_paint, game_paint, time_ratio, widgets_peak, game_peak, memory_ratio,
                    median_resident(platform, game, &ResidentMemory::program_file), less_own_ratio,
                    met ? "goals met" : "GOAL MISSED");
    }
    if (!instructions.empty()) {
        std::printf("\ninstructions to first paint (callgrind, millions)\n");
        for (const std::string platform : {"offscreen", "xcb"}) {
            const double widgets_count = median_instructions(platform, widgets);
            const double game_count = median_instructions(platform, game);
            const double ratio = widgets_count > 0 ? game_count / widgets_count : 0;
            const bool met = ratio > 0 && ratio <= 1.02;
            all_met = all_met && met;
            std::printf("%-10s bare %.2f  label %.2f  widgets %.2f  game %.2f  game/widgets %.4f  %s\n",
                        platform.c_str(), median_instructions(platform, bare) / 1e6,
                        median_instructions(platform, label) / 1e6, widgets_count / 1e6, game_count / 1e6, ratio,
                        met ? "goal met" : "GOAL MISSED");
        }
    }
    std::printf("own KiB: the game's program file resident at its first paint (code and data; the yardstick's, "
                "with no game\nbehind it, %.0f KiB): the kernel maps a program's pages in 64 KiB blocks around each "
                "one run, so most\nof it is resident. less own: the peak memory's ratio with each program's own "
                "file set aside\n",
                median_resident("offscreen", widgets, &ResidentMemory::program_file));
    std::printf("goals, game to the window with the same widgets and captions: instructions <= 1.02, "
                "start-up time <= 1.00, peak memory <= 1.00\n");
    return all_met;
}

} // namespace

int main(int argc, char* argv[])
{
    const RunCounts counts = run_counts_from(argc, argv);
    working_folder = std::make_unique<TemporaryFolder>("quorvane-startup");
    for (const char* platform : {"offscreen", "xcb"})
        benchmark::RegisterBenchmark((std::string("StartUp/") + platform).c_str(), BM_StartUp, std::string(platform))
            ->UseManualTime()
            ->Iterations(counts.runs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    try {
        count_instructions(counts.callgrind_runs);
    } catch (const std::exception& failure) {
        std::printf("instruction counts failed: %s\n", failure.what());
        instructions.clear();
    }
    report_resident();
    const bool met = report_ratios();
    virtual_display.reset();
    working_folder.reset();
    return met ? 0 : 1;
}
