// SPDX-License-Identifier: MIT
// Arbitrary bytes as "countries.txt", the first four of them as the seed: a new game must
// return with sound holdings or fail with one of its messages, never crash or hang.
#include "game.h"
#include "game_error.h"
#include "messages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace quorvane;

namespace {

// Feeds one fuzzer input to a new game through a real file. The process moves once into a fresh
// temporary folder, because the file name is relative, and each input then overwrites the file
// there. The game gets a seed source fixed by the input's first bytes. A GameError with a known
// message ends the input normally; other messages, broken holdings and failed writes abort, which
// the fuzzer records as a crash.
void enter_scratch_directory()
{
    static bool entered = false;
    if (entered)
        return;
    // mkdtemp replaces the X's in place, so pattern then names the folder that chdir enters.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
        std::abort();
    entered = true;
}

void write_country_file(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::open("countries.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop carries on from where it stopped.
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            std::abort();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

bool expected_failure(const std::string& message)
{
    for (std::string_view known : {messages::invalid_numeric_input, messages::fp_overflow,
                                   messages::fp_invalid_operation, messages::capacities_beyond_limits})
        if (message == known)
            return true;
    return false;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    enter_scratch_directory();
    std::uint32_t seed = 0;
    // An input shorter than four bytes leaves the rest of the seed zero and the file empty.
    const std::size_t seed_bytes = size < 4 ? size : 4;
    std::memcpy(&seed, data, seed_bytes);
    write_country_file(data + seed_bytes, size - seed_bytes);

    Game game([seed] { return seed; });
    try {
        game.start_new_game();
    } catch (const GameError& e) {
        if (!expected_failure(e.what())) {
            std::fprintf(stderr, "unexpected failure: %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    const GameState& s = game.state;
    if (s.country_mouse < 1 || s.country_mouse > countries)
        fail("country_mouse outside 1..50");
    for (int i = 1; i <= countries; ++i) {
        const std::int64_t h1 = s.country_estimated[1][i];
        const std::int64_t h2 = s.country_estimated[2][i];
        if (h1 < 0 || h2 < 0)
            fail("negative holding");
        // Rounding may add up to a half: a capacity of 10.5 allows 11 in total, while a negative
        // one allows 0.
        const long double capacity = s.country_capacity[i];
        // No country above its rounded capacity (or above 0 where the capacity is below).
        if (static_cast<long double>(h1 + h2) > std::max(0.0L, capacity) + 0.5L)
            fail("holding above capacity");
    }
    return 0;
}
