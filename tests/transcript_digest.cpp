// SPDX-License-Identifier: MIT
// Plays a fixed series of games and prints one digest of each game's transcript, so that two
// builds (two extended types, two machines) can be compared by their output alone.
// Usage: transcript_digest SAMPLE_FILE GAMES [RUN_SEED]
// The inputs come from std::mt19937_64, whose output the standard fixes, and integer
// arithmetic only: every platform plays the same games.
#include "operations_transcript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::uint64_t fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// A decimal figure: up to seven digits and, in most games, a wide exponent.
std::string figure(std::mt19937_64& random, int exponent_span)
{
    std::string text = std::to_string(random() % 10000000);
    if (random() % 4 == 0)
        text.insert(text.begin(), '-');
    if (exponent_span > 0) {
        text += 'e';
        text += std::to_string(static_cast<int>(random() % static_cast<std::uint64_t>(2 * exponent_span + 1)) -
                               exponent_span);
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SAMPLE_FILE GAMES [RUN_SEED]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (sample.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const long games = std::strtol(argv[2], nullptr, 10);
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

    for (long g = 0; g < games; ++g) {
        std::string input;
        for (int k = 0; k < 5; ++k)
            input += static_cast<char>(random() % 256);
        input += static_cast<char>(16);
        for (int k = 0; k < 16; ++k)
            input += static_cast<char>(k == 0 || random() % 6 == 0 ? 0 : random() % 256);
        // One game in four plays the sample as it is; the others its names with new figures,
        // from everyday ones to exponents past both ends of the doubles' range.
        const int span = static_cast<int>(g % 4 == 0 ? -1 : g % 4 == 1 ? 0 : g % 4 == 2 ? 60 : 330);
        if (span < 0) {
            input += sample;
        } else {
            bool name_line = true;
            for (std::size_t k = 0; k < sample.size();) {
                std::size_t end = sample.find('\n', k);
                end = end == std::string::npos ? sample.size() : end + 1;
                if (name_line) {
                    input.append(sample, k, end - k);
                } else {
                    for (int n = 0; n < 12; ++n) {
                        if (n > 0)
                            input += ' ';
                        input += figure(random, span);
                    }
                    input += "\r\n";
                }
                name_line = !name_line;
                k = end;
            }
        }
        const std::string transcript =
            quorvane::operations_transcript(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        std::printf("%ld %016llx\n", g, static_cast<unsigned long long>(fnv1a(transcript)));
    }
    return 0;
}
