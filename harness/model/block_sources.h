// SPDX-License-Identifier: MIT
// Byte sources that cut their bytes into blocks of a fixed size, for the reader's block-boundary tests.
#pragma once

#include "country_data_file.h"
#include "game_error.h"
#include "game_state.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// Hands out bytes in blocks of a fixed size, one byte at a time by default, so that a block may
// end anywhere: inside a blank run, inside a token or right after it, just before or after an
// end-of-data mark. The reader must read them as it reads them in one block.
class FixedBlocks final : public ByteSource {
public:
    explicit FixedBlocks(std::string_view bytes, std::size_t size = 1) : bytes_(bytes), size_(size) {}
    std::span<const unsigned char> next_block() override
    {
        const std::span<const unsigned char> block(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                                   std::min(size_, bytes_.size()));
        bytes_.remove_prefix(block.size());
        return block;
    }
    void close() override { closed = true; }
    bool closed = false;

private:
    std::string_view bytes_;
    std::size_t size_;
};

// The message of the failure that reading the source raises, or nothing when it reads.
inline std::string load_failure(GameState& state, ByteSource& source)
{
    try {
        load_country_data(state, source);
    } catch (const GameError& e) {
        return e.what();
    }
    return {};
}

} // namespace quorvane
