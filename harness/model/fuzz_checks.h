// SPDX-License-Identifier: MIT
// What each fuzz target checks of one input, as plain functions the fuzzers and the replays share.
#pragma once

// What each fuzz target checks of one input, as plain functions: the fuzzers call them, and so
// do the replays of their corpora, under any compiler. A broken check names what it found on
// standard error and aborts.
#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// A seed, a cycle bound and arbitrary bytes as "countries.txt", against the step-by-step
// allocation.
void check_new_game_input(const std::uint8_t* data, std::size_t size);

// A seed, a cycle bound, a sequence of operations and arbitrary bytes as "countries.txt", with
// the game's state checked after each operation.
void check_operations_input(const std::uint8_t* data, std::size_t size);

// The operations' transcript with long double against the software extended type; only in
// builds that have the model's software twin.
void check_extended_differential_input(const std::uint8_t* data, std::size_t size);

using InputCheck = void (*)(const std::uint8_t* data, std::size_t size);

// Runs check over each file named and each file of each folder named, without libFuzzer;
// 0 when at least one input ran and every path named exists.
int replay_corpus(std::span<char* const> paths, InputCheck check);

} // namespace fuzz
