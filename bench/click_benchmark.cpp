// SPDX-License-Identifier: MIT
// Click to paint for every button of the main window and both exports, in the real window on a
// virtual X server: from the click (or the shortcut's key press) to the end of the first paint
// of the window it changes, once that paint has been flushed. Each data set gets its own game;
// every new game draws a fresh seed, as a player's does. The first export is printed apart, as
// it builds the Repartitions window. Beside each figure, the same operation run by the model
// alone, with no window, in the same order on the same data, and the click split in two: up to
// the end of its handler, and from there to the end of the paint; then a plain button's click in
// a plain window, timed the same way. Options: --rounds=N (default 20) clicks of each
// control per data set.
#include "child_process.h"
#include "count_only_window.h"
#include "country_file_fixture.h"
#include "fake_panels.h"
#include "game_program.h"
#include "operation.h"
#include "temporary_folder.h"
#include "virtual_display.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QThread>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double frame_ms = 16.0;

std::string sample_countries()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Targets just inside the game's limits: all of it in one country, or shared by the fifty,
// the longest allocation (every draw lands somewhere else, so no run of draws can be skipped).
std::string limit_countries(bool shared)
{
    std::vector<std::array<double, 12>> records(50, std::array<double, 12>{});
    if (shared)
        std::fill(records.begin(), records.end(), record_with_capacity_figure(42949670.0, 10.0));
    else
        records[0] = record_with_capacity_figure(2147483547.0, 10.0);
    return country_file(records);
}

// The worst data found inside the limits: `live` countries share the target and take every
// step, while the others keep room at a capacity of about 0.4 without ever changing, so that
// most draws land where nothing happens (537 million cycles for one, 67 million for eight, 60
// million for nine), nearly all of them taken by the allocation's plain runs.
std::string worst_countries(int live)
{
    std::vector<std::array<double, 12>> records(50, record_with_capacity_figure(0.4, 10.0));
    const int idle = 50 - live;
    const std::size_t spacing = live <= 8 ? 6 : 5;
    for (std::size_t k = 0; k < static_cast<std::size_t>(live); ++k)
        records[3 + spacing * k] = record_with_capacity_figure(std::floor((2147483547.0 - idle * 0.4) / live), 10.0);
    return country_file(records);
}

// Ends a measurement at the first paint of the watched window after the click, once that paint
// has been flushed: the queued call runs after the event that painted.
class PaintWatch final : public QObject {
public:
    // `main_window` paints are measured for main-window clicks; a paint of any other window
    // (the Repartitions window) for exports, which then close it.
    explicit PaintWatch(QWidget& main_window) : main_window_(main_window) { qApp->installEventFilter(this); }

    void arm(bool other_window)
    {
        other_window_ = other_window;
        painted_ms_.reset();
        shown_ms_.reset();
        handled_ms_.reset();
        timer_.start();
    }
    // The click's handler has returned.
    void mark_handled()
    {
        if (!handled_ms_)
            handled_ms_ = elapsed_ms();
    }
    const std::optional<double>& handled_ms() const { return handled_ms_; }
    const std::optional<double>& painted_ms() const { return painted_ms_; }
    // When the other window was shown, for exports: the export's own steps are done by then.
    const std::optional<double>& shown_ms() const { return shown_ms_; }
    double elapsed_ms() const { return static_cast<double>(timer_.nsecsElapsed()) / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && other_window_ && !shown_ms_ && watched != &main_window_ &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            shown_ms_ = elapsed_ms();
        // A button repaints itself at once when pressed, before its handler runs: the paint that
        // shows what the click did is the first one once the handler has returned.
        if (event->type() == QEvent::Paint && !painted_ms_ && !pending_ && (other_window_ || handled_ms_)) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* window = widget != nullptr ? widget->window() : nullptr;
            if (window != nullptr && (window == &main_window_) != other_window_) {
                pending_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, window] {
                        painted_ms_ = elapsed_ms();
                        pending_ = false;
                        if (other_window_)
                            window->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& main_window_;
    QElapsedTimer timer_;
    bool other_window_ = false;
    bool pending_ = false;
    std::optional<double> painted_ms_;
    std::optional<double> shown_ms_;
    std::optional<double> handled_ms_;
};

struct Control {
    const char* label;
    std::function<void()> click;
    bool opens_repartitions;
    quorvane::Operation operation;
};

struct Figures {
    std::optional<double> first_ms;
    std::vector<double> ms;
    // From the click to the end of its handler (to the window's show for an export): the rest
    // is the paint and what brings it about.
    std::vector<double> handled_ms;
};

// `text` followed by blanks up to `width` characters; UTF-8 counted by characters, not bytes.
std::string padded(const char* text, std::size_t width)
{
    std::string out = text;
    const auto characters = static_cast<std::size_t>(std::count_if(
        out.begin(), out.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
    if (characters < width)
        out.append(width - characters, ' ');
    return out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Shows the window and waits until it has the focus that its shortcuts need: without a window
// manager nothing gives it that, so it asks for it.
void show_active(QWidget& form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fputs("the main window was never exposed\n", stderr);
        std::exit(1);
    }
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fputs("the main window never became active\n", stderr);
        std::exit(1);
    }
}

// Runs the events until the watched paint has come, or ends the program after 5 s.
void wait_for_paint(const PaintWatch& watch, const char* after)
{
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted_ms() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!watch.painted_ms()) {
        std::fprintf(stderr, "no paint after %s\n", after);
        std::exit(1);
    }
}

std::vector<Control> controls_of(TForm1& form, PaintWatch& watch)
{
    auto button = [&form, &watch](const char* name) {
        auto* control = form.findChild<QPushButton*>(name);
        if (control == nullptr) {
            std::fprintf(stderr, "no button %s\n", name);
            std::exit(1);
        }
        // Connected after the window's own handler, so it runs once that has returned.
        QObject::connect(control, &QPushButton::clicked, &watch, [&watch] { watch.mark_handled(); });
        return [control] { QTest::mouseClick(control, Qt::LeftButton); };
    };
    auto shortcut = [&form](Qt::Key key) {
        return [&form, key] { QTest::keyClick(form.windowHandle(), key, Qt::ControlModifier); };
    };
    using quorvane::Operation;
    return {
        {"Commencement", button("Beginning"), false, Operation::new_game},
        {"manuel pur", button("Button9"), false, Operation::manual_only},
        {"manuel et automate", button("Button3"), false, Operation::manual_and_automaton},
        {"automate pur", button("Button4"), false, Operation::automaton_only},
        {"Vue 1", button("Button1"), false, Operation::holdings_1},
        {"Vue 2", button("Button2"), false, Operation::holdings_2},
        {"Je regarde un pays", button("Button11"), false, Operation::country_view},
        {"Droits d'auteur gratuits", button("Button13"), false, Operation::credits},
        {"export pondéré (Ctrl+P)", shortcut(Qt::Key_P), true, Operation::weighted_export},
        {"export ratios (Ctrl+R)", shortcut(Qt::Key_R), true, Operation::ratio_export},
    };
}

// Each control's operation run by the model alone, `rounds` times in the order of the list, on
// panels in memory and with a window that is never shown; the export still writes and syncs its
// file in a folder of its own. Returns each one's median in ms.
std::vector<double> model_alone(const std::string& countries, int rounds, const std::vector<quorvane::Operation>& order)
{
    TemporaryFolder folder("quorvane-click-model", TemporaryFolder::Current::yes);
    folder.write("countries.txt", countries);
    quorvane::Game game;
    FakePanels panels;
    game.attach_panels(panels.panels());
    quorvane::CountOnlyWindow window;
    std::vector<std::vector<double>> ms(order.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            quorvane::run_operation(game, order[k], window);
            ms[k].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<double> medians;
    medians.reserve(ms.size());
    for (const std::vector<double>& figures : ms)
        medians.push_back(median(figures));
    return medians;
}

// Clicks each control `rounds` times, in the order of the list, and returns each one's figures.
std::vector<Figures> measure(const std::string& countries, int rounds, std::vector<const char*>& labels,
                             std::vector<quorvane::Operation>& operations)
{
    TemporaryFolder folder("quorvane-click", TemporaryFolder::Current::yes);
    folder.write("countries.txt", countries);
    GameProgram program;
    TForm1& form = program.main_window();
    show_active(form);
    PaintWatch watch(form);
    const std::vector<Control> controls = controls_of(form, watch);
    labels.clear();
    operations.clear();
    for (const Control& control : controls) {
        labels.push_back(control.label);
        operations.push_back(control.operation);
    }
    std::vector<Figures> figures(controls.size());
    bool repartitions_built = false; // the first export builds the Repartitions window
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < controls.size(); ++k) {
            QTest::qWait(5); // lets the last paint settle, as between a person's clicks
            watch.arm(controls[k].opens_repartitions);
            controls[k].click();
            wait_for_paint(watch, controls[k].label);
            // A failure box stands for a failed operation: the figures would not be the game's.
            if (QApplication::activeModalWidget() != nullptr) {
                std::fprintf(stderr, "\"%s\" left a box open: the data or the export failed\n", controls[k].label);
                std::exit(1);
            }
            if (controls[k].opens_repartitions && !repartitions_built) {
                repartitions_built = true;
                figures[k].first_ms = *watch.painted_ms();
            } else {
                figures[k].ms.push_back(*watch.painted_ms());
                const std::optional<double> handled = watch.shown_ms() ? watch.shown_ms() : watch.handled_ms();
                figures[k].handled_ms.push_back(std::min(handled.value_or(0), *watch.painted_ms()));
            }
        }
    }
    return figures;
}

// Waits until a window manager has taken the display: it then names its check window on the root.
bool wait_for_window_manager(const std::string& display)
{
    if (program_on_path("xprop").empty())
        return false;
    const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(10);
    while (ChildProcess::Clock::now() < deadline) {
        ChildOptions options;
        options.arguments = {"/bin/sh", "-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"};
        options.set_environment = {{"DISPLAY", display}};
        options.silence_stderr = true;
        ChildProcess probe(options);
        const std::optional<ChildExit> exit = probe.wait_for_exit(deadline);
        if (exit && exit->exited_with(0))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A dialog with the Repartitions window's controls and size, and nothing of the game.
class PlainDialog final : public QDialog {
public:
    explicit PlainDialog(QWidget* owner) : QDialog(owner)
    {
        resize(419, 262);
        auto* button = new QPushButton(QStringLiteral("Visualisation"), this);
        button->setGeometry(96, 8, 249, 25);
        auto* panel = new QPlainTextEdit(QStringLiteral("Memo1"), this);
        panel->setGeometry(24, 40, 377, 225);
    }
};

// The first export of a fresh game, from Ctrl+P to the Repartitions window's first paint, against
// a plain dialog's first show, from exec() to its first paint: each round a fresh program, once
// it is idle after its first paint, as a player finds it.
// Plain buttons in a plain window whose handler writes one line into a plain text box, clicked
// as the game's buttons are and timed to the same paint: what Qt's own click costs here, against
// the game's "Vue 1", which writes one line too.
void compare_plain_click(int rounds, double game_ms)
{
    QMainWindow window;
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    auto* panel = new QPlainTextEdit(QStringLiteral("Memo7"), client);
    panel->setGeometry(129, 97, 281, 48);
    window.resize(486, 300);
    PaintWatch watch(window);
    // Two buttons clicked in turn, so that each click moves the focus, as between the game's.
    QPushButton* buttons[2] = {new QPushButton(QStringLiteral("Vue 1"), client),
                               new QPushButton(QStringLiteral("Vue 2"), client)};
    for (int k = 0; k < 2; ++k) {
        buttons[k]->setGeometry(0, 80 + 24 * k, 49, 17);
        QObject::connect(buttons[k], &QPushButton::clicked, panel, [panel, &watch] {
            panel->clear();
            panel->appendPlainText(QStringLiteral("12345"));
            watch.mark_handled();
        });
    }
    // Active as the game's window is, so that a click moves the focus there as it does here.
    show_active(window);
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        QTest::qWait(5);
        watch.arm(false);
        QTest::mouseClick(buttons[round % 2], Qt::LeftButton);
        wait_for_paint(watch, "the plain button");
        ms.push_back(*watch.painted_ms());
    }
    std::printf("a plain button's click to paint: %.2f ms; the game's \"Vue 1\" on the sample: %.2f ms; ratio %.2f "
                "(medians of %d clicks)\n",
                median(ms), game_ms, game_ms / median(ms), rounds);
}

void compare_first_shows(int rounds, double export_model_ms)
{
    std::vector<double> game_ms;
    std::vector<double> display_ms; // each export's, from its window's show to its first paint
    std::vector<double> plain_ms;
    for (int round = 0; round < rounds; ++round) {
        TemporaryFolder folder("quorvane-click", TemporaryFolder::Current::yes);
        folder.write("countries.txt", sample_countries());
        GameProgram program;
        TForm1& form = program.main_window();
        show_active(form);
        QElapsedTimer waited;
        waited.start();
        while (program.repartitions().window() == nullptr && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Beginning")), Qt::LeftButton);
        QTest::qWait(20);
        PaintWatch watch(form);
        watch.arm(true);
        QTest::keyClick(form.windowHandle(), Qt::Key_P, Qt::ControlModifier);
        wait_for_paint(watch, "the first export");
        game_ms.push_back(*watch.painted_ms());
        display_ms.push_back(*watch.painted_ms() - watch.shown_ms().value_or(0));

        PlainDialog dialog(&form);
        QTest::qWait(20);
        watch.arm(true);
        dialog.exec();
        wait_for_paint(watch, "the plain dialog");
        plain_ms.push_back(*watch.painted_ms());
    }
    const double game = median(game_ms);
    const double plain = median(plain_ms);
    std::printf("first export to the Repartitions window's first paint: %.2f ms; a plain dialog's first show: "
                "%.2f ms; ratio %.2f (medians of %d fresh programs)\n",
                game, plain, game / plain, rounds);
    // The export writes and syncs its file before the window is shown; the dialog has none. The
    // model's part is not split out of the click itself, which has no seam for it: the part after
    // the show, in the same click, leaves it out, and the model alone is timed in another run,
    // so that it is no figure to subtract from this one.
    const double display = median(display_ms);
    std::printf("the first display, from the window's show to its paint in the same click: %.2f ms; ratio %.2f (the "
                "export by the model alone, in another run: %.2f ms)\n",
                display, display / plain, export_model_ms);
}

// Starts the named window manager on the display (none for an empty name), or says why it
// cannot.
bool start_window_manager(const std::string& name, const VirtualDisplay& display,
                          std::unique_ptr<ChildProcess>& manager)
{
    if (name.empty())
        return true;
    ChildOptions options;
    options.arguments = {program_on_path(name)};
    options.silence_stderr = true;
    if (options.arguments[0].empty()) {
        std::fprintf(stderr, "no %s on the PATH\n", name.c_str());
        return false;
    }
    manager = std::make_unique<ChildProcess>(options);
    if (!wait_for_window_manager(display.name())) {
        std::fprintf(stderr, "%s did not take the display\n", name.c_str());
        return false;
    }
    return true;
}

// What the data sets' clicks give that the plain yardsticks are compared with.
struct Yardsticks {
    std::optional<double> export_model_ms; // the sample's weighted export, by the model alone
    std::optional<double> view_ms;         // the sample's "Vue 1"
    bool all_within = true;
};

// Clicks every control on one data set and prints a line for each, noting any click past a
// frame.
void print_data_set(const char* name, const std::string& countries, int rounds, Yardsticks& yardsticks)
{
    std::vector<const char*> labels;
    std::vector<quorvane::Operation> operations;
    const std::vector<Figures> figures = measure(countries, rounds, labels, operations);
    const std::vector<double> model_ms = model_alone(countries, rounds, operations);
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const std::vector<double>& ms = figures[k].ms;
        const double worst = std::max(*std::max_element(ms.begin(), ms.end()), figures[k].first_ms.value_or(0));
        yardsticks.all_within = yardsticks.all_within && worst <= frame_ms;
        char first[32] = "";
        if (figures[k].first_ms)
            std::snprintf(first, sizeof first, "%6.2f ms", *figures[k].first_ms);
        std::vector<double> rest;
        rest.reserve(ms.size());
        for (std::size_t n = 0; n < ms.size(); ++n)
            rest.push_back(ms[n] - figures[k].handled_ms[n]);
        std::printf("%-8s %s %6.2f ms %6.2f ms %9s %6.2f ms %6.2f ms %6.2f ms\n", name, padded(labels[k], 26).c_str(),
                    median(ms), *std::max_element(ms.begin(), ms.end()), first, model_ms[k],
                    median(figures[k].handled_ms), median(rest));
        if (!yardsticks.export_model_ms && operations[k] == quorvane::Operation::weighted_export)
            yardsticks.export_model_ms = model_ms[k];
        if (!yardsticks.view_ms && operations[k] == quorvane::Operation::holdings_1)
            yardsticks.view_ms = median(ms);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    int rounds = 20;
    std::string window_manager;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--rounds=", 9) == 0)
            rounds = std::max(2, std::atoi(argv[k] + 9));
        else if (std::strncmp(argv[k], "--window-manager=", 17) == 0)
            window_manager = argv[k] + 17;
    }

    VirtualDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    std::unique_ptr<ChildProcess> manager;
    if (!start_window_manager(window_manager, display, manager))
        return 1;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    set_up_application();

    // model: the operation by the model alone; handler: the click to its handler's end (to the
    // window's show for an export); paint: the median of the rest, to the end of the paint.
    std::printf("%-8s %-26s %9s %9s %9s %9s %9s %9s\n", "data", "click", "median", "max", "first", "model", "handler",
                "paint");
    Yardsticks yardsticks;
    print_data_set("sample", sample_countries(), rounds, yardsticks);
    print_data_set("limit 1", limit_countries(false), rounds, yardsticks);
    print_data_set("limit 50", limit_countries(true), rounds, yardsticks);
    print_data_set("worst 1", worst_countries(1), rounds, yardsticks);
    print_data_set("worst 8", worst_countries(8), rounds, yardsticks);
    print_data_set("worst 9", worst_countries(9), rounds, yardsticks);
    std::printf("every click painted within one frame (%.0f ms): %s\n", frame_ms, yardsticks.all_within ? "yes" : "no");
    compare_plain_click(rounds, yardsticks.view_ms.value_or(0));
    compare_first_shows(std::max(5, rounds / 2), yardsticks.export_model_ms.value_or(0));
    return 0;
}
