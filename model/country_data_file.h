// SPDX-License-Identifier: MIT
// The reader of "countries.txt" over any source of bytes, and the syntax of its number tokens.
#pragma once

#include "game_state.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quorvane {

inline constexpr std::string_view country_data_file_name = "countries.txt";
inline constexpr std::size_t max_token_length = 64;

// The bytes of a country file handed out block by block, as tests split them. The reader takes
// any type with these two members; the game's own file is such a type without virtual calls.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next block, valid until the next call; empty only at the end. Raises GameError with
    // the file failure's message.
    virtual std::span<const unsigned char> next_block() = 0;
    // Releases the file; raises GameError when the system reports a failure.
    virtual void close() = 0;
};

// Bytes held in memory, read as a file would be, in one block.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::span<const unsigned char> next_block() override
    {
        const std::span<const unsigned char> block(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                                   bytes_.size());
        bytes_ = {};
        return block;
    }
    void close() override {}

private:
    std::string_view bytes_;
};

// Reads the 50 records of "countries.txt" from the current directory into countries_datas.
// Raises GameError with the French message of the failure; a read failure leaves the entries
// before the failing one replaced and the later ones as they were.
void load_country_data(GameState& state);
// The same, stopping with the cancelled-reading failure once `stop` is set by another thread: it
// is looked at before every block and, while a FIFO or a device has nothing to give, every few
// hundredths of a second. What was read before the stop is kept as after any read failure.
void load_country_data_stoppable(GameState& state, const std::atomic<bool>& stop);
// The same from bytes held in memory, read as the file would be.
void load_country_data(GameState& state, std::string_view bytes);
// The same from any source of bytes; the source is closed at the end of a load that succeeds.
void load_country_data(GameState& state, ByteSource& source);

// The value of one number token, or nothing when the token breaks the number syntax.
// Raises the overflow failure for a value too large for a double.
std::optional<double> parse_number_token(std::string_view token);

// The same without the shortcut for usual tokens, every value read by nearest_double
// (std::from_chars, or the C library where that rounds twice); the two agree on every token.
std::optional<double> parse_number_token_exactly(std::string_view token);

} // namespace quorvane
