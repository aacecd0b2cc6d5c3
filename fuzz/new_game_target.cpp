// SPDX-License-Identifier: MIT
// libFuzzer's entry: the harness's check of one input.
#include "fuzz_checks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::check_new_game_input(data, size);
    return 0;
}
