// SPDX-License-Identifier: MIT
// The application's title for a program file.
#pragma once

#include <QString>

// The application's title for a program file: its name without the folder, cut before the
// first full stop, every character after the first in lower case.
QString application_title_for(const QString& program_path);

// The title of the running program, derived from its own file.
QString application_title();
