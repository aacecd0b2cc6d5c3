// SPDX-License-Identifier: MIT
// A new game whose countries.txt takes long to read: the window keeps painting, a progress box
// shows after about half a second, and stopping it ends the new game as a failure, after which
// the window takes the next click.
#include "application_title.h"
#include "country_file_fixture.h"
#include "fifo_feeder.h"
#include "main_window.h"
#include "reading_box.h"
#include "shown_main_window.h"
#include "temporary_folder.h"
#include "text_panel_widget.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// How the user stops the read once the box shows.
enum class Stop { annuler, escape, close_box };

// Watches, from the window's own event loop while a new game waits for its file, for the
// progress box: notes what it shows and whether the window still paints and refuses clicks,
// then stops the read as the user would; then closes the failure box that follows with OK.
class WaitWatcher {
public:
    WaitWatcher(TForm1& form, Stop stop) : form_(form), stop_(stop), paints_(*form.Memo1->viewport())
    {
        since_click_.start();
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    std::optional<qint64> box_shown_after_ms;
    QString box_title;
    QString box_label;
    QString box_button;
    bool box_window_modal = false;
    bool painted_while_box_shown = false;
    QString failure_text;

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            failure_text = box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        if (progress == nullptr || progress->objectName() != "ReadingBox")
            return;
        if (!box_shown_after_ms) {
            box_shown_after_ms = since_click_.elapsed();
            box_title = progress->windowTitle();
            box_label = progress->labelText();
            if (auto* button = progress->findChild<QPushButton*>())
                box_button = button->text();
            box_window_modal = progress->windowModality() == Qt::WindowModal;
            // A click that reaches the window some other way than its input (a screen reader's
            // action, say) is not run in the middle of the new game.
            form_.Button13->click();
            paints_before_ = paints_.paints;
            form_.Memo1->viewport()->update();
            return;
        }
        if (!painted_while_box_shown) {
            painted_while_box_shown = paints_.paints > paints_before_;
            if (!painted_while_box_shown)
                return;
        }
        switch (stop_) {
        case Stop::annuler:
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            break;
        case Stop::escape:
            QTest::keyClick(progress, Qt::Key_Escape);
            break;
        case Stop::close_box:
            progress->close();
            break;
        }
    }

    TForm1& form_;
    Stop stop_;
    PaintCounter paints_;
    int paints_before_ = 0;
    QElapsedTimer since_click_;
    QTimer timer_;
};

} // namespace

Q_DECLARE_METATYPE(Stop)

class ReadingBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        scratch_ = std::make_unique<TemporaryFolder>("quorvane-test", TemporaryFolder::Current::yes);
        window_ = std::make_unique<ShownMainWindow>([] { return 20130601U; });
        files_.set_window(&window_->form);
        window_->game.attach_files(files_);
        QVERIFY(QTest::qWaitForWindowActive(&window_->form));
    }
    void cleanup()
    {
        feeder_.reset();
        window_.reset();
        scratch_.reset();
    }

    void aReadThatLastsShowsTheBoxAndStoppingItEndsTheNewGame_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<Stop>("stop");
        QTest::newRow("link to /dev/zero, Annuler") << true << Stop::annuler;
        QTest::newRow("link to /dev/zero, Escape") << true << Stop::escape;
        QTest::newRow("link to /dev/zero, close box") << true << Stop::close_box;
        QTest::newRow("FIFO that keeps writing, Annuler") << false << Stop::annuler;
        QTest::newRow("FIFO that keeps writing, close box") << false << Stop::close_box;
    }

    void aReadThatLastsShowsTheBoxAndStoppingItEndsTheNewGame()
    {
        QFETCH(bool, device);
        QFETCH(Stop, stop);
        const std::filesystem::path file = scratch_->path() / "countries.txt";
        if (device) {
            std::filesystem::create_symlink("/dev/zero", file);
        } else {
            QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
            feeder_ = std::make_unique<FifoFeeder>(file, "", true);
            QVERIFY(feeder_->opened());
        }
        const QStringList memo1_before = window_->form.Memo1->lines();

        {
            WaitWatcher watcher(window_->form, stop);
            QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);

            QVERIFY2(watcher.box_shown_after_ms.has_value(), "no progress box showed");
            // About half a second, not at once: a read that ends sooner never shows it.
            QVERIFY2(*watcher.box_shown_after_ms >= FilesWithReadingBox::box_delay.count() * 4 / 5,
                     qPrintable(QString::number(*watcher.box_shown_after_ms)));
            QCOMPARE(watcher.box_title, application_title());
            QCOMPARE(watcher.box_label, QString("Lecture de countries.txt…"));
            QCOMPARE(watcher.box_button, QString("Annuler"));
            QVERIFY(watcher.box_window_modal);
            QVERIFY2(watcher.painted_while_box_shown, "the window did not paint while the box showed");
            QCOMPARE(watcher.failure_text, QString("Lecture de countries.txt annulée."));
        }
        // As any new game whose file fails: reset, the year shown, nothing computed or allocated,
        // and the credits clicked during the wait never run.
        QCOMPARE(window_->form.Memo6->lines(), QStringList{"2000"});
        QCOMPARE(window_->form.Memo1->lines(), memo1_before);
        const quorvane::GameState& state = window_->game.state;
        QCOMPARE(state.year, 2000);
        QCOMPARE(state.country_mouse, 1);
        QCOMPARE(state.capacity_total, 0.0);
        for (int country = 1; country <= quorvane::countries; ++country)
            QCOMPARE(state.country_estimated[1][country] + state.country_estimated[2][country], 0);

        // The window takes the next click, and a file read at once shows no box.
        feeder_.reset();
        std::filesystem::remove(file);
        scratch_->write("countries.txt", country_file({record_with_capacity_figure(100, 50)}));
        WaitWatcher watcher(window_->form, Stop::annuler);
        QTest::mouseClick(window_->form.Beginning, Qt::LeftButton);
        QVERIFY(!watcher.box_shown_after_ms.has_value());
        QCOMPARE(watcher.failure_text, QString());
        QCOMPARE(state.capacity_total, 500.0);
    }

private:
    std::unique_ptr<TemporaryFolder> scratch_;
    std::unique_ptr<ShownMainWindow> window_;
    std::unique_ptr<FifoFeeder> feeder_;
    FilesWithReadingBox files_;
};

QTEST_MAIN(ReadingBoxTest)
#include "reading_box_test.moc"
