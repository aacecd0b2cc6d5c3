// SPDX-License-Identifier: MIT
// The captions of one menu, each marked with an access letter.
#pragma once

#include <QStringList>

// The captions of one menu, each marked with an access letter ("&") on one of its letters or
// digits. Letters are told apart without regard to case and are distinct within the menu as
// far as the captions allow; a caption whose letters are all taken by others keeps its first
// one. A caption without letters or digits gets none. An "&" already in a caption is kept as
// text.
QStringList with_access_letters(const QStringList& captions);
