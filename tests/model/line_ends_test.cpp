// SPDX-License-Identifier: MIT
// The search for a line's end at every vector width this processor runs, against a plain scan
// byte by byte.
#include "guarded_bytes.h"
#include "simd/line_ends.h"
#include "vector_widths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

using namespace quorvane;

namespace {

std::size_t line_end_byte_by_byte(std::span<const unsigned char> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 10 || bytes[i] == 26)
            return i;
    }
    return bytes.size();
}

// Every byte but the two that end a line, those next to them in value or in bit pattern first.
std::string filler()
{
    std::string bytes = "\x09\x0B\x19\x1B\x8A\x9A\x0A\x1A\x2A\x3A\xEA\xFA";
    bytes.erase(bytes.find('\x0A'), 1);
    bytes.erase(bytes.find('\x1A'), 1);
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 10 && byte != 26 && bytes.find(static_cast<char>(byte)) == std::string::npos)
            bytes += static_cast<char>(byte);
    return bytes;
}

void expect_every_width_finds(std::span<const unsigned char> bytes, const std::string& what)
{
    const std::size_t expected = line_end_byte_by_byte(bytes);
    for (const VectorWidth width : vector_widths_here())
        ASSERT_EQ(line_end(bytes, width), expected) << what << ", width " << static_cast<int>(width);
    ASSERT_EQ(line_end(bytes), expected) << what << ", the widest";
}

// Lengths past several of the widest steps (four vectors of 32 bytes), with one line feed or
// mark at every offset, a second one after it, or none, and the bytes ending at an unreadable
// page: the end is found wherever it falls in a step, a vector or the bytes left after them.
TEST(LineEnd, everyWidthFindsTheFirstEndWhereverItFalls)
{
    const std::string other_bytes = filler();
    GuardedBytes memory(600);
    for (std::size_t length = 0; length <= 600; ++length) {
        std::string bytes(length, '\0');
        for (std::size_t k = 0; k < length; ++k)
            bytes[k] = other_bytes[(k * 7 + length) % other_bytes.size()];
        expect_every_width_finds(memory.at_the_end(bytes), "no end in " + std::to_string(length) + " bytes");
        for (std::size_t at = 0; at < length; ++at) {
            for (const char end : {'\n', '\x1A'}) {
                std::string with_end = bytes;
                with_end[at] = end;
                if (at + 3 < length)
                    with_end[at + 3] = '\n';
                expect_every_width_finds(memory.at_the_end(with_end),
                                         "end at " + std::to_string(at) + " of " + std::to_string(length));
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// A long run of bytes without an end, as a long name line gives, then the end.
TEST(LineEnd, everyWidthCrossesLongRunsWithoutAnEnd)
{
    const std::string bytes(70000, 'x');
    GuardedBytes memory(bytes.size());
    for (const std::size_t at : {std::size_t{65535}, std::size_t{65536}, std::size_t{69999}}) {
        std::string with_end = bytes;
        with_end[at] = '\n';
        expect_every_width_finds(memory.at_the_end(with_end), "end at " + std::to_string(at));
    }
    expect_every_width_finds(memory.at_the_end(bytes), "no end in a long run");
}

} // namespace
