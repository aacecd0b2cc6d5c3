// SPDX-License-Identifier: MIT
// The transcript of a series of operations: each failure, panel line, written file and state figure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

// Plays the operations an input encodes (as the operations fuzzer reads it) and gives
// everything they showed, wrote and left: each failure, panel line, written file and every
// number of the state, the reals as their exact bits. Built once per extended type, so that
// the transcripts of the two types can be compared byte for byte.
std::string operations_transcript(const std::uint8_t* data, std::size_t size);

} // namespace quorvane

// The same over the model's software twin, in a build that has one (quorvane_transcript_soft_twin).
// The twin itself is built with `quorvane` renamed to quorvane_soft, where the line above already
// declares it.
#ifndef quorvane
namespace quorvane_soft {
std::string operations_transcript(const std::uint8_t* data, std::size_t size);
} // namespace quorvane_soft
#endif
