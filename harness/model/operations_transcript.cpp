// SPDX-License-Identifier: MIT
// Plays an operations input and writes down everything it showed, wrote and left.
#include "operations_transcript.h"

#include "count_only_window.h"
#include "fake_panels.h"
#include "fuzz_input.h"
#include "game.h"
#include "game_error.h"
#include "operation.h"
#include "text_panel.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

// Everything here lives in the model's namespace (or an unnamed one in it), never at the top
// level: the software twin renames that namespace, and a top-level class with inline members
// would be defined twice, differently, in one program.
namespace quorvane {

namespace {

class Transcript {
public:
    void text(std::string_view label, std::string_view value)
    {
        out_ += label;
        out_ += ": ";
        out_ += value;
        out_ += '\n';
    }
    void number(std::string_view label, std::int64_t value) { text(label, std::to_string(value)); }
    // The bits, so that two reals that print alike but differ still differ here; written by
    // hand because a whole state is written after every operation.
    void real(std::string_view label, double value)
    {
        static constexpr char digits[] = "0123456789abcdef";
        const auto bits = std::bit_cast<std::uint64_t>(value);
        char hex[16];
        for (int k = 0; k < 16; ++k)
            hex[k] = digits[(bits >> (60 - 4 * k)) & 0xf];
        text(label, std::string_view(hex, sizeof hex));
    }
    void panel(std::string_view name, const LinePanel& panel)
    {
        number(name, static_cast<std::int64_t>(panel.lines().size()));
        for (const std::string& line : panel.lines())
            text(" |", line);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// A digest of every number and name of the state, bit for bit: cheap enough to take after every
// operation, where the whole state in text would cost most of a fuzz run.
class StateDigest {
public:
    void text(std::string_view, std::string_view value)
    {
        for (const char c : value)
            add(static_cast<unsigned char>(c));
        add(0x100);
    }
    void number(std::string_view, std::int64_t value) { add(static_cast<std::uint64_t>(value)); }
    void real(std::string_view, double value) { add(std::bit_cast<std::uint64_t>(value)); }
    std::uint64_t value() const { return hash_; }

private:
    void add(std::uint64_t word)
    {
        hash_ ^= word;
        hash_ *= 0x100000001b3u;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325u;
};

template <typename Sink>
void record_state(Sink& t, const GameState& s)
{
    t.number("country_mouse", s.country_mouse);
    t.number("action1", s.action1 ? 1 : 0);
    t.number("action2", s.action2 ? 1 : 0);
    t.number("year", s.year);
    t.number("invest", s.invest);
    t.number("world_bits", s.world_bits);
    for (int p = 1; p <= 4; ++p)
        for (int i = 1; i <= countries; ++i)
            t.number("holding", s.country_estimated[p][i]);
    for (int i = 1; i <= countries; ++i) {
        t.text("name", s.country_names[i]);
        for (int k = 1; k <= figures_per_country; ++k)
            t.real("figure", s.countries_datas[i][k]);
        t.real("capacity", s.country_capacity[i]);
    }
    t.real("capacity_total", s.capacity_total);
    t.real("productivity_1", s.productivity_1);
    t.real("active_pct_1", s.active_pct_1);
    t.real("productivity_2", s.productivity_2);
    t.real("active_pct_2", s.active_pct_2);
    t.real("world_output_1", s.world_output_1);
    t.real("world_output_2", s.world_output_2);
    for (int j = 1; j <= sectors; ++j)
        t.real("sector_breakdown", s.sector_breakdown[j]);
}

} // namespace

std::string operations_transcript(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint32_t seed = input.word();
    // The operations fuzzer's cycle bound: 1 to 256.
    const std::int64_t bound = 1 + input.byte();
    const std::string_view operations = input.take(input.byte() % 17);

    FakePanels panels;
    CountOnlyWindow repartitions;
    MemoryFiles files;
    Game game([seed] { return seed; });
    game.attach_panels(panels.panels());
    game.attach_files(files);
    files.country_data = input.rest();

    Transcript t;
    OperationInputs inputs;
    inputs.allocation.cycle_bound = bound;
    for (std::size_t k = 0; k < operations.size(); ++k) {
        const std::size_t op = static_cast<std::uint8_t>(operations[k]) % all_operations.size();
        t.number("operation", static_cast<std::int64_t>(op));
        files.breakdown.clear();
        try {
            if (all_operations[op] == Operation::select_country)
                inputs.country =
                    1 + static_cast<std::uint8_t>(k + 1 < operations.size() ? operations[++k] : 0) % countries;
            run_operation(game, all_operations[op], repartitions, inputs);
            t.text("result", "done");
        } catch (const GameError& e) {
            t.text("failure", e.what());
        }
        t.panel("Memo1", panels.Memo1);
        t.panel("Memo2", panels.Memo2);
        t.panel("Memo5", panels.Memo5);
        t.panel("Memo6", panels.Memo6);
        t.panel("Memo7", panels.Memo7);
        t.text("transmis.txt", files.breakdown);
        t.number("Repartitions shown", repartitions.shown);
        StateDigest digest;
        record_state(digest, game.state);
        t.number("state digest", static_cast<std::int64_t>(digest.value()));
    }
    // The last state in full, to show where two runs part.
    record_state(t, game.state);
    return t.take();
}

} // namespace quorvane
