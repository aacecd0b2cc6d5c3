// SPDX-License-Identifier: MIT
#pragma once

#include "game_files.h"
#include "game_state.h"

#include <optional>
#include <string_view>

namespace quorvane {

inline constexpr std::string_view country_data_file_name = "countries.txt";
inline constexpr std::size_t max_token_length = 64;

// Reads the 50 records of "countries.txt" from the current directory into countries_datas.
// Raises GameError with the French message of the failure; a read failure leaves the entries
// before the failing one replaced and the later ones as they were.
void load_country_data(GameState& state);
// The same from any source of bytes; the source is closed at the end of a load that succeeds.
void load_country_data(GameState& state, ByteSource& source);

// The value of one number token, or nothing when the token breaks the number syntax.
// Raises the overflow failure for a value too large for a double.
std::optional<double> parse_number_token(std::string_view token);

} // namespace quorvane
