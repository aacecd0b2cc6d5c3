// SPDX-License-Identifier: MIT
// Run with LANG=fr_FR.UTF-8: Qt's own texts come in French, and F1 opens the help box, which
// Escape or its button closes without touching the game.
#include "modal_window_closer.h"
#include "shown_main_window.h"
#include "text_panel_widget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Separators are skipped and menu order is kept. The ampersand marking the mnemonic goes, and so
// does the shortcut after the tab: "&Copier\tCtrl+C" becomes "Copier", which allows whole-word
// comparison.
QStringList action_texts(const QWidget& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            texts << QString(action->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, so every row starts on a new
// window whose panels still show their own names.
class HelpAndLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { window_ = std::make_unique<ShownMainWindow>(); }
    void cleanup() { window_.reset(); }

    void panelContextMenuIsInTheDesktopsLanguage()
    {
        TextPanelWidget& panel = *window_->form.Memo5;
        // The event goes to the viewport because a scroll area receives its mouse-position events
        // there. sendEvent is synchronous, so the popup can be looked up on the next step without
        // waiting.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), panel.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(panel.viewport(), &event);
        // The panel's menu pops up and returns at once.
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(qobject_cast<QMenu*>(popup) != nullptr);
        // The texts are copied out before the menu closes, so no check below depends on the menu
        // still existing.
        const QStringList texts = action_texts(*popup);
        popup->close();
        for (const char* french : {"Annuler", "Couper", "Copier", "Coller", "Tout sélectionner"})
            QVERIFY2(texts.contains(QString::fromUtf8(french)), qPrintable(texts.join(QStringLiteral(", "))));
        QVERIFY(!texts.contains(QStringLiteral("Copy")));
        QCOMPARE(panel.lines(), QStringList{QStringLiteral("Memo5")});
    }

    void f1OpensTheHelpBoxWhichClosesWithoutTouchingTheGame_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("its button") << false;
    }

    void f1OpensTheHelpBoxWhichClosesWithoutTouchingTheGame()
    {
        QFETCH(bool, byEscape);
        TForm1& form = window_->form;
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.N33->trigger();
        // This is a copy, taken after the menu action, so whatever the action changed is part of
        // what the help box must leave alone.
        const quorvane::GameState before = window_->game.state;
        QVERIFY(form.findChild<QDialog*>() == nullptr); // built when asked for, not at start-up

        // The callback only fills these variables. A failing QCOMPARE inside it would return from
        // the lambda before the box was closed, so the checks wait until the key click has
        // returned.
        QString title;
        QString text;
        QString button;
        bool modal = false;
        // The closer has to exist before F1 is sent, since it is what reads and closes the box
        // while that key is still being handled.
        ModalWindowCloser reader([&](QWidget& box) {
            title = box.windowTitle();
            modal = box.isModal();
            if (auto* label = box.findChild<QLabel*>(QStringLiteral("HelpText")))
                text = label->text();
            auto* buttons = box.findChild<QDialogButtonBox*>();
            QPushButton* close = buttons != nullptr ? buttons->button(QDialogButtonBox::Close) : nullptr;
            if (close != nullptr)
                button = close->text().remove(QLatin1Char('&'));
            // Without a Close button, Escape is used in both rows, so the box still closes and the
            // test fails on the empty button text instead of waiting.
            if (byEscape || close == nullptr)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                close->click();
        });
        QTest::keyClick(form.windowHandle(), Qt::Key_F1);
        QCOMPARE(reader.displays_closed, 1);
        QCOMPARE(title, QStringLiteral("Aide de Quorvane"));
        QVERIFY(modal);
        for (const char* expected : {"Ctrl+P", "Ctrl+R", "Commencement", "manuel pur", "Vue 1", "Je regarde un pays",
                                     "Droits d'auteur gratuits", "countries.txt", "transmis.txt", "1.0.0.0", "MIT"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(text.contains(QDir::toNativeSeparators(QDir::currentPath())));
        QCOMPARE(button, QStringLiteral("Fermer"));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        // Nothing of the game changed, and the window takes the next click at once.
        QCOMPARE(window_->game.state.country_mouse, before.country_mouse);
        QCOMPARE(window_->game.state.year, before.year);
        for (TextPanelWidget* panel : {form.Memo1, form.Memo2, form.Memo5, form.Memo6, form.Memo7})
            QCOMPARE(panel->lines(), QStringList{panel->objectName()});
        // Activation comes back through the event loop, hence the retrying comparison before the
        // click.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QTest::mouseClick(form.Button13, Qt::LeftButton);
        QVERIFY(form.Memo6->lines() != QStringList{QStringLiteral("Memo6")});
    }

private:
    std::unique_ptr<ShownMainWindow> window_;
};

QTEST_MAIN(HelpAndLanguageTest)
#include "help_and_language_test.moc"
