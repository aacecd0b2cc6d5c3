// SPDX-License-Identifier: MIT
// The failure for a system error number met while opening, reading, writing or closing a text file.
#pragma once

#include "game_error.h"

namespace quorvane {

// The failure for a system error number met while opening, reading, writing or closing a text file.
GameError file_error(int error_number);

} // namespace quorvane
