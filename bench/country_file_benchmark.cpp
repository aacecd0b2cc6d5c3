// SPDX-License-Identifier: MIT
// Reading a "countries.txt" whose first name line is 1 GiB long, against a plain read() and
// memchr scan of the same file through a buffer of the same size; the peak resident size
// shows that memory does not grow with the line.
#include "country_data_file.h"
#include "game_state.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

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

} // namespace

BENCHMARK(BM_ReadAndMemchrScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadCountryData)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadAndMemchrScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
