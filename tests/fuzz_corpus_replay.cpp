// SPDX-License-Identifier: MIT
// The fuzz targets' checks over their seed corpora, as ordinary tests under any compiler.
// Usage: fuzz_corpus_replay CHECK PATH... (CHECK: new_game, operations, extended_differential)
#include "fuzz_checks.h"

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

int main(int argc, char** argv)
{
    struct Named {
        std::string_view name;
        fuzz::InputCheck check;
    };
    static constexpr Named checks[] = {
        {"new_game", fuzz::check_new_game_input},
        {"operations", fuzz::check_operations_input},
#ifdef QUORVANE_EXTENDED_DIFFERENTIAL
        {"extended_differential", fuzz::check_extended_differential_input},
#endif
    };
    if (argc >= 2)
        for (const Named& named : checks)
            if (named.name == argv[1])
                return fuzz::replay_corpus(std::span(argv + 2, static_cast<std::size_t>(argc - 2)), named.check);
    std::fprintf(stderr, "usage: %s CHECK PATH...; CHECK is one of:", argv[0]);
    for (const Named& named : checks)
        std::fprintf(stderr, " %.*s", static_cast<int>(named.name.size()), named.name.data());
    std::fprintf(stderr, "\n");
    return 2;
}
