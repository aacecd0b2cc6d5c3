// SPDX-License-Identifier: MIT
// The window's files: "countries.txt" read on a thread of its own behind a progress box.
#pragma once

#include "game_files.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

// The files of the current directory as the window's game uses them: "countries.txt" is read on
// a thread of its own while the window keeps painting, so that a file that takes long to read (an
// endless device, a FIFO that keeps writing, a slow disk) never freezes it. A read that lasts
// shows, about half a second after it began, a progress box modal to the window, whose
// "Annuler" stops the read and ends the new game as a failure. "transmis.txt" is written as
// everywhere else.
class FilesWithReadingBox final : public quorvane::GameFiles {
public:
    // How long a read goes before the box shows.
    static constexpr std::chrono::milliseconds box_delay{500};

    FilesWithReadingBox();

    // The window the box is modal to; without one, the box is modal to the whole program.
    void set_window(QWidget* window) { window_ = window; }

private:
    static void load(GameFiles& self, quorvane::GameState& state);
    static void write(GameFiles& self, std::string_view bytes);

    QPointer<QWidget> window_;
};
