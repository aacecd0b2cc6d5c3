// SPDX-License-Identifier: MIT
// Choosing the windows' font among the faces the system has.
#include "window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

struct Face {
    const char* family;
    // Width in percent of the face's own: Arial-metric faces run about 5% wider than
    // "MS Sans Serif", in which the layout's captions were measured.
    int stretch;
};

// The faces the window may use, closest first. Liberation Sans (Debian: fonts-liberation) at
// 95% gives the layout's label widths within two pixels and its 13-pixel text lines; the
// narrow face still fits every caption; whatever else remains is the system's sans serif.
constexpr Face preferred_faces[] = {
    {"MS Sans Serif", 100}, {"Microsoft Sans Serif", 100},   {"Liberation Sans", 95}, {"Arimo", 95},
    {"Arial", 95},          {"Liberation Sans Narrow", 100},
};

struct ChosenFace {
    QString family;
    int stretch = 100;
};

// Chosen once from the installed families, so that a missing face never costs the font
// matcher's alias search at start-up.
ChosenFace chosen_face()
{
    const QStringList installed = QFontDatabase::families();
    for (const Face& face : preferred_faces) {
        const QString wanted = QString::fromLatin1(face.family);
        // A family that two foundries provide is listed with its foundry: "Name [foundry]".
        for (const QString& name : installed) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0 ||
                name.startsWith(wanted + QLatin1String(" ["), Qt::CaseInsensitive))
                return {name, face.stretch};
        }
    }
    return {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 100};
}

} // namespace

QFont game_font(int pixel_size)
{
    static const ChosenFace face = chosen_face();
    QFont font(face.family);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(face.stretch);
    font.setPixelSize(pixel_size);
    return font;
}
