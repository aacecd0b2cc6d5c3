// SPDX-License-Identifier: MIT
#include "repartitions_window.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"
#include "program_icon.h"
#include "sector_chart.h"
#include "text_panel_widget.h"
#include "window_font.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

#include <string>

namespace {

void append_line(TextPanelWidget& panel, const QString& line)
{
    const QByteArray text = line.toUtf8();
    panel.append_line(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

void set_chart_tab_stops(TextPanelWidget& panel, const sector_chart::ChartColumns& columns)
{
    // Tab stops align the columns exactly in the proportional window font; the panel's Tab key
    // moves the focus, so no typed text meets them.
    QTextOption option = panel.document()->defaultTextOption();
    option.setTabs({QTextOption::Tab(columns.number_end, QTextOption::RightTab),
                    QTextOption::Tab(columns.figure_end, QTextOption::RightTab),
                    QTextOption::Tab(columns.bar_start, QTextOption::LeftTab)});
    panel.document()->setDefaultTextOption(option);
}

// A dialog for the window system, so that Qt marks it transient for its owner; with the
// title bar buttons of a main window, since it is sizeable and can be minimised and maximised.
constexpr Qt::WindowFlags window_flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

} // namespace

TForm2::TForm2(QWidget* owner) : QWidget(owner, window_flags)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Repartitions"));
    if (!application_shows_program_icon())
        setWindowIcon(program_icon());
    setFont(game_font(window_font_pixels));
    QPalette button_face = palette();
    button_face.setColor(QPalette::Window, button_face.color(QPalette::Button));
    setPalette(button_face);
    setAutoFillBackground(true);
    resize(419, 262);
    // Modal for the whole program whenever shown; closing it must never end the program.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_QuitOnClose, false);

    Visualisation = new QPushButton(QStringLiteral("Visualisation"), this);
    Visualisation->setObjectName(QStringLiteral("Visualisation"));
    Visualisation->setGeometry(96, 8, 249, 25);
    // Enter, like Space, presses the focused button; in a plain window it never becomes a default.
    Visualisation->setAutoDefault(true);

    Memo1 = new TextPanelWidget(QStringLiteral("Memo1"), this);
    Memo1->setGeometry(24, 40, 377, 225);

    setTabOrder(Visualisation, Memo1);
    connect(Visualisation, &QPushButton::clicked, this, &TForm2::VisualisationClick);
}

void TForm2::run_modal()
{
    // An activation still on its way (a display right after another) leaves no active window
    // yet; the one the last display went back to is then the one to return to.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this)
        return_to_ = active;

    QEventLoop loop;
    modal_loop_ = &loop;
    struct LoopReset {
        QEventLoop*& loop;
        ~LoopReset() { loop = nullptr; }
    } reset{modal_loop_};

    Visualisation->setFocus(Qt::ActiveWindowFocusReason);
    show();
    activateWindow();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);

    if (return_to_ && return_to_->isVisible())
        return_to_->activateWindow();
}

void TForm2::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible && modal_loop_)
        modal_loop_->exit();
}

void TForm2::show_export(const ExportShown& shown)
{
    if (isVisible() || !isEnabled())
        throw quorvane::GameError(std::string(quorvane::messages::modal_window_visible));
    shown_ = shown;
    // A chart of an earlier export must never pass for this one's.
    if (!drawn_.isEmpty() && Memo1->lines() == drawn_)
        draw_chart();
    run_modal();
}

void TForm2::VisualisationClick() { draw_chart(); }

void TForm2::draw_chart()
{
    Memo1->clear();
    const auto finish = [this] { drawn_ = Memo1->lines(); };
    if (!shown_) {
        append_line(*Memo1, sector_chart::nothing_to_show_line());
        finish();
        return;
    }
    sector_chart::Figures figures{};
    try {
        for (std::size_t k = 0; k < figures.size(); ++k)
            figures[k] = quorvane::round_to_int64(shown_->figures[k]);
    } catch (const quorvane::GameError&) {
        // The export has already refused such figures; a click must still never fail.
        append_line(*Memo1, sector_chart::unreadable_figures_line());
        finish();
        return;
    }

    const QFontMetricsF metrics(Memo1->font());
    const double available = panel_line_width();
    const sector_chart::ChartColumns columns = sector_chart::chart_columns(
        figures, [&](const QString& text) { return metrics.horizontalAdvance(text); }, available,
        static_cast<int>(available));
    set_chart_tab_stops(*Memo1, columns);
    for (const QString& line :
         sector_chart::chart_lines(shown_->country_name, shown_->variant, figures, columns.bar_width))
        append_line(*Memo1, line);
    finish();
}

double TForm2::panel_line_width() const
{
    // The text is laid out in the viewport, less the document margin on both sides; one pixel
    // spare keeps fractional advances from wrapping a line that just fits.
    const double width = Memo1->contentsRect().width() - 2 * Memo1->document()->documentMargin() - 1;
    return width > 0 ? width : 0;
}
