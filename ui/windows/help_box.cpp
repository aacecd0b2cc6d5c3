// SPDX-License-Identifier: MIT
// The help box "Aide de Quorvane".
#include "help_box.h"

#include "qt_translations.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Built at each call, so the folder named is the one current when the box opens.
QString help_text()
{
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    // The two-argument arg() fills every %1 with the version and %2 with the folder in one pass,
    // so a folder called "jeu%1" appears unchanged instead of having the version put into it.
    return QStringLiteral("Quorvane %1, jeu de simulation économique pour deux joueurs.\n"
                          "\n"
                          "Commandes\n"
                          "  afrique … oceanie : choisissent le pays des vues et de l'export.\n"
                          "  Commencement : nouvelle partie, année 2000, avoirs tirés au hasard.\n"
                          "  manuel pur, manuel et automate, automate pur : jouent une année dans ce mode.\n"
                          "  Vue 1, Vue 2 : avoir du joueur 1 ou du joueur 2 dans le pays choisi.\n"
                          "  Je regarde un pays : chiffre d'affaires théorique du pays choisi.\n"
                          "  Droits d'auteur gratuits : les crédits.\n"
                          "  Ctrl+P : export de la répartition par secteur, pondérée, puis la fenêtre Repartitions.\n"
                          "  Ctrl+R : export de la répartition par secteur, en ratios, puis la fenêtre Repartitions.\n"
                          "  Visualisation (fenêtre Repartitions) : dessine la répartition du dernier export.\n"
                          "  F1 : cette aide.\n"
                          "\n"
                          "Fichiers, dans le dossier courant du jeu (%2)\n"
                          "  countries.txt : lu à chaque nouvelle partie.\n"
                          "  transmis.txt : écrit, et remplacé, à chaque export.\n"
                          "\n"
                          "Version %1, licence MIT.")
        .arg(QStringLiteral(QUORVANE_VERSION), folder);
}

} // namespace

// With a null `over` the box simply has no parent, and no window is activated afterwards.
void show_help_box(QWidget* over)
{
    // Comes before the button box is made, since the Close button gets its text then.
    load_qt_translations(); // the button in the desktop's language
    // The box lives on the stack and owns the layout, label and buttons created below, which are
    // deleted with it on return.
    QDialog box(over);
    box.setObjectName(QStringLiteral("HelpBox"));
    box.setWindowTitle(QStringLiteral("Aide de Quorvane"));
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(help_text(), &box);
    text->setObjectName(QStringLiteral("HelpText"));
    // The folder's name may hold characters such as "<"; plain text keeps QLabel from reading them
    // as markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    // Close has the reject role, so a click emits rejected; without this connection the button
    // would leave the box open.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // Blocks in an event loop of its own until the box is closed, during which `over` may have
    // been hidden; hence the visibility test after it.
    box.exec();
    // Back to the window it was opened over, as after any modal box.
    if (over != nullptr && over->isVisible())
        over->activateWindow();
}
