// SPDX-License-Identifier: MIT
// Replays fuzzer inputs (files or directories of files) without libFuzzer, so that the seed
// corpus runs as an ordinary test under any compiler.
#include "fuzz_checks.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fuzz {

namespace {
void replay(const std::filesystem::path& file, InputCheck check)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

int replay_corpus(std::span<char* const> paths, InputCheck check)
{
    std::size_t count = 0;
    for (const char* named : paths) {
        const std::filesystem::path path = named;
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "no such input: %s\n", named);
            return 1;
        }
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) {
                    replay(entry.path(), check);
                    ++count;
                }
        } else {
            replay(path, check);
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}

} // namespace fuzz
