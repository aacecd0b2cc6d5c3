// SPDX-License-Identifier: MIT
// Runs one game operation for a click, turning a failure into its box.
#pragma once

#include "failure_box.h"
#include "game_error.h"

#include <exception>
#include <utility>

// Runs one game operation for a click. Qt's event dispatch must not be unwound by an
// exception, so every failure stops here and goes to the application's failure box; whatever
// the operation changed before it failed stays changed.
template <class Operation>
void run_guarded(Operation&& operation) noexcept
{
    try {
        std::forward<Operation>(operation)();
    } catch (const quorvane::GameError& failure) {
        show_failure(QString::fromUtf8(failure.what()));
    } catch (const std::exception& failure) {
        show_failure(QString::fromLocal8Bit(failure.what()));
    }
}
