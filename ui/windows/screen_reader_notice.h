// SPDX-License-Identifier: MIT
// A sentence said to a screen reader without moving the focus.
#pragma once

#include <QString>

class QWidget;

// Says a sentence to a screen reader, once, without moving the focus or changing anything on
// the screen: a notification of `window` that appears on the accessibility bus alone, named
// by the sentence. Nothing is sent on while no screen reader listens.
void announce_to_screen_reader(QWidget& window, const QString& sentence);
