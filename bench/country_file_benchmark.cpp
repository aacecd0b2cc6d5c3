// SPDX-License-Identifier: MIT
// Reading a "countries.txt" whose first name line is 1 GiB long, against a plain read() and
// memchr scan of the same file through a buffer of the same size; the peak resident size
// shows that memory does not grow with the line. Beside the reader, the same read() with the
// reader's line-end search at each vector width this processor runs, to show what each width
// buys. They alternate with the memchr scan, and the end prints each one's speed as a share of
// the scan's (aim for the reader: at least 0.95), the median over the rounds against the mean of
// the scans on either side of it.
#include "country_data_file.h"
#include "game_state.h"
#include "simd/line_ends.h"
#include "vector_widths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace quorvane;

namespace {

constexpr std::size_t line_length = std::size_t{1} << 30;

class LongLineFile {
public:
    LongLineFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        std::ofstream out(dir_ / "countries.txt", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::size_t written = 0; written < line_length; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out << "\n";
        std::ifstream sample(QUORVANE_SAMPLE_DATA, std::ios::binary);
        std::string first_name;
        std::getline(sample, first_name); // the long line stands for the first name line
        out << sample.rdbuf();
    }
    ~LongLineFile() { std::filesystem::remove_all(dir_); }
    const std::filesystem::path& dir() const { return dir_; }
    std::uintmax_t size() const { return std::filesystem::file_size(dir_ / "countries.txt"); }

private:
    std::filesystem::path dir_;
};

LongLineFile& file()
{
    static LongLineFile instance;
    return instance;
}

// One pass over the file before the first timing, so that the first scan does not pay for
// what the page cache still had to settle after the writing.
void read_through(const std::filesystem::path& path)
{
    static unsigned char buffer[64 * 1024];
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

double peak_resident_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadAndMemchrScan(benchmark::State& bench)
{
    const auto path = file().dir() / "countries.txt";
    static unsigned char buffer[64 * 1024];
    for (auto _ : bench) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t lines = 0;
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            const unsigned char* p = buffer;
            const unsigned char* end = buffer + count;
            while ((p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
                ++lines;
                ++p;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(file().size()));
    bench.counters["peak_rss_MiB"] = peak_resident_mib();
}

// The same scan with the reader's search for line ends at one vector width.
void BM_ReadAndLineEnd(benchmark::State& bench, VectorWidth width)
{
    const auto path = file().dir() / "countries.txt";
    alignas(64) static unsigned char buffer[64 * 1024];
    for (auto _ : bench) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t lines = 0;
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            std::span<const unsigned char> rest(buffer, static_cast<std::size_t>(count));
            for (std::size_t end = line_end(rest, width); end < rest.size(); end = line_end(rest, width)) {
                ++lines;
                rest = rest.subspan(end + 1);
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(file().size()));
}

void BM_LoadCountryData(benchmark::State& bench)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(file().dir());
    GameState state;
    for (auto _ : bench) {
        load_country_data(state);
        benchmark::DoNotOptimize(state.countries_datas);
    }
    std::filesystem::current_path(previous);
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(file().size()));
    bench.counters["peak_rss_MiB"] = peak_resident_mib();
}

// The console's report, with each run's time per iteration kept by benchmark name.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Plain text: a reporter handed to the library does not follow --benchmark_color.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    }

    // The scans came first and last, one after each round of the others.
    void print_ratios() const
    {
        const auto scans = times_.find(scan_name);
        if (scans == times_.end())
            return;
        for (const auto& [name, times] : times_) {
            if (name == scan_name || scans->second.size() != times.size() + 1)
                continue;
            std::vector<double> ratios;
            for (std::size_t k = 0; k < times.size(); ++k)
                ratios.push_back((scans->second[k] + scans->second[k + 1]) / 2 / times[k]);
            std::sort(ratios.begin(), ratios.end());
            const double best_ratio = *std::min_element(scans->second.begin(), scans->second.end()) /
                                      *std::min_element(times.begin(), times.end());
            std::printf("%s's speed / read()+memchr's: %.3f (median of %zu rounds, from %.3f to %.3f; best times: "
                        "%.3f%s)\n",
                        name.c_str(), ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back(),
                        best_ratio, name.starts_with("BM_Load") ? "; aim >= 0.95" : "");
        }
    }

private:
    static constexpr const char* scan_name = "BM_ReadAndMemchrScan/min_time:1.000";
    std::map<std::string, std::vector<double>> times_;
};

void register_scan()
{
    benchmark::RegisterBenchmark("BM_ReadAndMemchrScan", BM_ReadAndMemchrScan)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    read_through(file().dir() / "countries.txt");
    constexpr int rounds = 5;
    register_scan();
    for (int k = 0; k < rounds; ++k) {
        benchmark::RegisterBenchmark("BM_LoadCountryData", BM_LoadCountryData)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        for (const VectorWidth width : vector_widths_here()) {
            const std::string name =
                std::string("BM_ReadAndLineEnd/vectors:") + (width == VectorWidth::none ? "none" : "avx2");
            benchmark::RegisterBenchmark(name.c_str(), BM_ReadAndLineEnd, width)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
        register_scan();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
