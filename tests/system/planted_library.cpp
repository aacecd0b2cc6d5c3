// SPDX-License-Identifier: MIT
// A library planted in a player's folder under the name of one the game loads: if the loader
// takes it, its constructor leaves a file there that says so.
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void say_loaded()
{
    const int file = open("planted-library-loaded", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0)
        close(file);
}

} // namespace
