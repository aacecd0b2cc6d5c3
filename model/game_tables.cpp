// SPDX-License-Identifier: MIT
// The fixed tables of the game: the country names and the sectors' weights.
#include "game_state.h"

namespace quorvane {

namespace {
// The callers name T and N because a braced list cannot deduce them. N fixes the table's size: a
// list with too many items does not compile, but one with too few does, and its last entries are
// then value-initialised, such as empty names.
template <class T, std::size_t N>
constexpr OneBased<T, static_cast<int>(N)> one_based(const std::array<T, N>& items)
{
    OneBased<T, static_cast<int>(N)> table;
    // Item 0 lands at index 1 and item N - 1 at index N, so the order of a list decides its
    // indices.
    for (int i = 1; i <= static_cast<int>(N); ++i)
        table[i] = items[static_cast<std::size_t>(i - 1)];
    return table;
}
} // namespace

// Five to a line, as the continent menus hold them.
// clang-format off
const OneBased<std::string_view, countries> country_table = one_based<std::string_view, countries>({
    "Ghana", "Afrique du Sud", "Nigeria", "Congo", "Zimbabwe",
    "Algerie", "Maroc", "Soudan", "Ethiopie", "Egypte",
    "USA", "Canada", "Columbie", "Venezuela", "Cuba",
    "Perou", "Chili", "Bresil", "Argentine", "Mexique",
    "Pakistan", "Arabie Saoudite", "Afghanistan", "Turquie", "Inde",
    "Japon", "Chine", "Irak", "Coree du Sud", "Iran",
    "Russie", "Espagne", "Italie", "France", "Suede",
    "Grece", "Pologne", "Allemagne", "Belgique", "Grande Bretagne",
    "Vietnam", "Myanmar", "Malaisie", "Thailande", "Indonesie",
    "Australie", "Philippines", "Nouvelle Zelande", "Cambodge", "Laos",
});

// Sector 1 comes first, five to a line, so sector 4 is {5, 95}. The two shares of each sector add
// up to 100.
const OneBased<SectorWeight, sectors> sector_weight_table = one_based<SectorWeight, sectors>({{
    {100, 0}, {100, 0}, {75, 25}, {5, 95}, {100, 0},
    {100, 0}, {75, 25}, {50, 50}, {0, 100}, {80, 20},
}});
// clang-format on

} // namespace quorvane
