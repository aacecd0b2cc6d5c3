// SPDX-License-Identifier: MIT
// The sentence said after an operation, made from the lines it left in the panels.
#include "spoken_results.h"

using quorvane::Operation;

namespace {

// The lines as words: blanks trimmed, empty lines left out; a line that ends in a colon runs on
// into the next, the others are parted by commas.
QString said(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        const QString words = line.trimmed();
        if (words.isEmpty())
            continue;
        if (!text.isEmpty())
            text += text.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(", ");
        text += words;
    }
    return text;
}

QString sentence(const QString& words)
{
    if (words.isEmpty())
        return {};
    const QChar last = words.back();
    // A line the player cut after its colon ends the sentence as it is.
    return last == u'.' || last == u'!' || last == u'?' || last == u':' ? words : words + u'.';
}

// A world panel after a turn: its heading ("MONDE :") says nothing the sentence does not.
QString world_figures(const QStringList& lines) { return said(lines.mid(1)); }

QString after_year(const PanelLines& panels)
{
    return sentence(QStringLiteral("Année %1. Joueur 1 : %2 Joueur 2 : %3")
                        .arg(said(panels.memo6), sentence(world_figures(panels.memo1)), world_figures(panels.memo2)));
}

} // namespace

QString spoken_result(Operation operation, const PanelLines& panels)
{
    switch (operation) {
    case Operation::new_game:
        if (const QString year = said(panels.memo6); !year.isEmpty())
            return sentence(QStringLiteral("Nouvelle partie, année ") + year);
        return sentence(QStringLiteral("Nouvelle partie"));
    case Operation::manual_only:
    case Operation::manual_and_automaton:
    case Operation::automaton_only:
        return after_year(panels);
    case Operation::holdings_1:
    case Operation::holdings_2:
        return sentence(QStringLiteral("Joueur %1. ").arg(operation == Operation::holdings_1 ? 1 : 2) +
                        said(panels.memo7));
    case Operation::country_view:
        return sentence(said(panels.memo5));
    case Operation::credits:
        return sentence(said(panels.memo1 + panels.memo6));
    case Operation::select_country:
    case Operation::weighted_export:
    case Operation::ratio_export:
        return {};
    }
    return {};
}
