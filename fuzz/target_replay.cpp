// SPDX-License-Identifier: MIT
// A fuzz target's entry run over files or folders of inputs instead of libFuzzer's mutations, so
// that what a fuzzer kept or stopped on replays under another sanitizer.
#include "fuzz_checks.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    return fuzz::replay_corpus(std::span(argv + 1, static_cast<std::size_t>(argc - 1)),
                               [](const std::uint8_t* data, std::size_t size) { LLVMFuzzerTestOneInput(data, size); });
}
