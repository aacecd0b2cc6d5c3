// SPDX-License-Identifier: MIT
// Qt's own translations of its standard texts, installed once when first needed.
#pragma once

// Installs Qt's own translations of its standard texts (context menus, dialog buttons) for the
// desktop's language, once, the first time a window is about to show one: start-up never pays
// for them. Without a translation for that language, Qt's texts stay as they are.
void load_qt_translations();
