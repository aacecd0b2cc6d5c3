// SPDX-License-Identifier: MIT
// Every French text the model shows, once.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::messages {

// Shared wording for errors and prompts, kept as views over string literals, which live as long as
// the program, so a view can be held without copying. Code that needs an owning string builds one,
// as the sector export does for its GameError; only the text that carries a number is assembled at
// run time.
inline constexpr std::string_view file_not_found = "Impossible de trouver le fichier spécifié";
inline constexpr std::string_view access_denied = "Accès au fichier refusé";
inline constexpr std::string_view too_many_open_files = "Trop de fichiers ouverts";
inline constexpr std::string_view invalid_numeric_input = "Saisie numérique incorrecte";
inline constexpr std::string_view fp_invalid_operation = "Opération en virgule flottante incorrecte";
inline constexpr std::string_view fp_zero_divide = "Division par zéro en virgule flottante";
inline constexpr std::string_view fp_overflow = "Débordement en virgule flottante";
inline constexpr std::string_view modal_window_visible = "Impossible de rendre modale une fenêtre visible";
// The figure is literal text, 100 below the largest signed 32-bit integer (2147483647), and
// follows no constant.
inline constexpr std::string_view capacities_beyond_limits =
    "Capacités des pays hors des limites du jeu : leur total ne peut dépasser 2147483547 bits";
inline constexpr std::string_view no_country_chosen_line = "Choisissez un pays dans un menu de continent.";
// Thrown before any figure is computed or written.
inline constexpr std::string_view export_needs_country =
    "Aucun pays choisi : choisissez d'abord un pays dans un menu de continent";

// "Erreur E/S %d" with the system's error number.
inline std::string io_error(int error_number) { return "Erreur E/S " + std::to_string(error_number); }

} // namespace quorvane::messages
