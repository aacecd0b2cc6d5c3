// SPDX-License-Identifier: MIT
// The failures of the game's files, from the system's error numbers.
#include "file_errors.h"

#include "messages.h"

#include <cerrno>

namespace quorvane {

// Picks the message for an error number passed in, not read from errno, and returns the GameError
// unthrown: the caller must throw it.
GameError file_error(int error_number)
{
    switch (error_number) {
    case ENOENT:
        return GameError(std::string(messages::file_not_found));
    case EACCES:
    case EPERM:
        return GameError(std::string(messages::access_denied));
    case EMFILE:
    case ENFILE:
        return GameError(std::string(messages::too_many_open_files));
    // For example EIO, which write_all returns when a write takes zero bytes.
    default:
        return GameError(messages::io_error(error_number));
    }
}

} // namespace quorvane
