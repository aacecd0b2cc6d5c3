// SPDX-License-Identifier: MIT
// The yardstick the game's start-up is held to: a Qt Widgets window with the same widgets, the
// same captions and the same places as the main window, in the toolkit's one default font, with
// no icon and no game behind it; it ends after its first paint.
#include "first_paint_exit.h"
#include "game_state.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

struct Control {
    enum Kind { label, panel, button } kind;
    const char* text;
    QRect place;
};

// The main window's controls in layout order.
const Control controls[] = {
    {Control::label, "Annee", {248, -3, 31, 13}},
    {Control::label, "1 :", {24, 32, 12, 13}},
    {Control::label, "2 :", {112, 32, 12, 13}},
    {Control::label, "Bits mondiaux production puis chômage", {207, 38, 187, 13}},
    {Control::label, "selon compilateur americain", {328, 19, 130, 13}},
    {Control::panel, "Memo1", {32, 8, 81, 66}},
    {Control::panel, "Memo2", {119, 8, 82, 67}},
    {Control::button, "Vue 1", {0, 80, 49, 17}},
    {Control::button, "Vue 2", {0, 104, 49, 17}},
    {Control::button, "manuel pur", {96, 207, 57, 17}},
    {Control::button, "Je regarde un pays ", {129, 81, 177, 17}},
    {Control::panel, "Memo5", {56, 143, 250, 58}},
    {Control::button, "Commencement", {344, 151, 81, 33}},
    {Control::panel, "Memo6", {248, 8, 41, 33}},
    {Control::panel, "Memo7", {129, 97, 281, 48}},
    {Control::button, "Droits d'auteur gratuits", {312, 56, 129, 33}},
    {Control::button, "manuel et automate", {168, 208, 105, 18}},
    {Control::button, "automate pur", {288, 207, 97, 17}},
};

const char* const menu_titles[] = {"&afrique", "a&merique", "a&sie", "&europe", "&oceanie"};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    for (const Control& control : controls) {
        const QString text = QString::fromUtf8(control.text);
        QWidget* widget = nullptr;
        if (control.kind == Control::label)
            widget = new QLabel(text, client);
        else if (control.kind == Control::panel)
            widget = new QPlainTextEdit(text, client);
        else
            widget = new QPushButton(text, client);
        widget->setGeometry(control.place);
    }
    int country = 0;
    for (const char* title : menu_titles) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 10; ++i) {
            const std::string_view name = quorvane::country_table[++country];
            menu->addAction(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        }
        if (country == 20 || country == 50)
            menu->addAction(QString());
    }
    window.resize(486, 280 + window.menuBar()->sizeHint().height());
    exit_after_first_paint(window);
    window.show();
    return QApplication::exec();
}
