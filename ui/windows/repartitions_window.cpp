// SPDX-License-Identifier: MIT
// The Repartitions window (TForm2): its panel, its button and its chart.
#include "repartitions_window.h"

#include "accessibility.h"
#include "extended_math.h"
#include "game_error.h"
#include "game_window.h"
#include "messages.h"
#include "screen_reader_notice.h"
#include "sector_chart.h"
#include "text_panel_widget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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

// The character property that marks chart text; its value is the chart's number, from 1.
constexpr int chart_property = QTextFormat::UserProperty + 1;

int chart_of(const QTextCharFormat& format) { return format.intProperty(chart_property); }

// A stretch of the document whose characters all belong to one chart.
struct ChartSpan {
    int start = 0;
    int end = 0; // one past the last character
    int chart = 0;
};

// The chart text of a document in document order, block separators included: a chart that
// the player typed into comes as several spans of the same chart.
std::vector<ChartSpan> chart_spans(const QTextDocument& document)
{
    std::vector<ChartSpan> spans;
    const auto add = [&](int start, int length, int chart) {
        if (chart == 0 || length <= 0)
            return;
        if (!spans.empty() && spans.back().chart == chart && spans.back().end == start)
            spans.back().end = start + length;
        else
            spans.push_back({start, start + length, chart});
    };
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            add(fragment.fragment().position(), fragment.fragment().length(),
                chart_of(fragment.fragment().charFormat()));
        // A block's character format is that of the separator before it.
        if (const QTextBlock next = block.next(); next.isValid())
            add(next.position() - 1, 1, chart_of(next.charFormat()));
    }
    return spans;
}

bool is_line_break(const QTextDocument& document, int position)
{
    return document.characterAt(position) == QChar::ParagraphSeparator;
}

void insert_chart(QTextCursor& cursor, const QStringList& lines, int chart)
{
    QTextCharFormat format;
    format.setProperty(chart_property, chart);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), format);
        if (!lines[i].isEmpty())
            cursor.insertText(lines[i], format);
    }
}

// A dialog for the window system, so that Qt marks it transient for its owner; with the
// title bar buttons of a main window, since it is sizeable and can be minimised and maximised.
constexpr Qt::WindowFlags window_flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// What a chart's span becomes: pieces of text with a line break between two pieces, all of
// them chart text.
struct Replacement {
    QStringList pieces;
    bool break_before = false; // an unmarked break, before the pieces
    bool break_after = false;  // an unmarked break, after them
};

// The spans of one chart (indices into the spans, in document order) and the lines they hold.
struct ChartOfSpans {
    std::vector<std::size_t> spans;
    qsizetype lines = 1;
};

ChartOfSpans spans_of_chart(const QTextDocument& document, const std::vector<ChartSpan>& spans, std::size_t first)
{
    ChartOfSpans of_chart;
    for (std::size_t k = first; k < spans.size(); ++k) {
        if (spans[k].chart != spans[first].chart)
            continue;
        of_chart.spans.push_back(k);
        for (int position = spans[k].start; position < spans[k].end; ++position)
            of_chart.lines += is_line_break(document, position) ? 1 : 0;
    }
    return of_chart;
}

// Line for line: what the player typed into a chart line stays on that line. A line cut in two
// by typed text gets its new text in its first piece.
void replace_line_for_line(const QString& text, const std::vector<ChartSpan>& spans,
                           const std::vector<std::size_t>& of_chart, const QStringList& lines,
                           std::vector<Replacement>& replacements)
{
    std::vector<bool> given(static_cast<std::size_t>(lines.size()), false);
    qsizetype line = 0;
    for (std::size_t n = 0; n < of_chart.size(); ++n) {
        const ChartSpan& span = spans[of_chart[n]];
        const QStringList old_pieces = text.mid(span.start, span.end - span.start).split(QLatin1Char('\n'));
        QStringList& pieces = replacements[of_chart[n]].pieces;
        for (qsizetype i = 0; i < old_pieces.size(); ++i, ++line) {
            const auto at = static_cast<std::size_t>(line);
            // An empty piece that ends a span leaves its line to the next span, which goes on on
            // the same line after the text typed there.
            const bool leaves_line = i + 1 == old_pieces.size() && old_pieces[i].isEmpty() && n + 1 < of_chart.size();
            const bool gives = !given[at] && !leaves_line;
            pieces << (gives ? lines[line] : QString());
            given[at] = given[at] || gives;
        }
        --line; // the last piece's line goes on in the next span
    }
}

// A chart of another length (a message in place of figures): the new chart stands where the
// old one began, keeping its breaks with the text around it; its other pieces go.
void replace_whole_chart(const QTextDocument& document, const std::vector<ChartSpan>& spans,
                         const std::vector<std::size_t>& of_chart, const QStringList& lines,
                         std::vector<Replacement>& replacements)
{
    const int document_end = document.characterCount() - 1;
    for (const std::size_t k : of_chart) {
        const ChartSpan& span = spans[k];
        Replacement& replacement = replacements[k];
        const bool text_before = span.start > 0;
        const bool text_after = span.end < document_end;
        if (k == of_chart.front()) {
            replacement.pieces = lines;
            replacement.break_before = is_line_break(document, span.start) && text_before;
            replacement.break_after = is_line_break(document, span.end - 1) && text_after;
            continue;
        }
        bool breaks_within = false;
        for (int position = span.start; position < span.end && !breaks_within; ++position)
            breaks_within = is_line_break(document, position);
        // What the player typed on either side of this piece stays on lines of its own.
        replacement.break_before = breaks_within && text_before && text_after;
    }
}

// A chart's own lines as they stand, without the player's text between its spans.
QStringList standing_lines(const QString& text, const std::vector<ChartSpan>& spans,
                           const std::vector<std::size_t>& of_chart)
{
    QString joined;
    for (const std::size_t k : of_chart)
        joined += text.mid(spans[k].start, spans[k].end - spans[k].start);
    return joined.split(QLatin1Char('\n'));
}

// What each span becomes with the chart's new lines, worked out in document order.
std::vector<Replacement> chart_replacements(const QTextDocument& document, const std::vector<ChartSpan>& spans,
                                            const QStringList& lines)
{
    const QString text = document.toPlainText(); // one character per position, breaks as '\n'
    std::vector<Replacement> replacements(spans.size());
    std::vector<int> done;
    for (std::size_t first = 0; first < spans.size(); ++first) {
        const int chart = spans[first].chart;
        if (std::find(done.begin(), done.end(), chart) != done.end())
            continue;
        done.push_back(chart);
        const ChartOfSpans of_chart = spans_of_chart(document, spans, first);
        if (standing_lines(text, spans, of_chart.spans) == lines) {
            // The same chart again: every piece stays, and what the player typed stays where it is.
            for (const std::size_t k : of_chart.spans)
                replacements[k].pieces =
                    text.mid(spans[k].start, spans[k].end - spans[k].start).split(QLatin1Char('\n'));
        } else if (of_chart.lines == lines.size())
            replace_line_for_line(text, spans, of_chart.spans, lines, replacements);
        else
            replace_whole_chart(document, spans, of_chart.spans, lines, replacements);
    }
    return replacements;
}

// Whether every span would get back the very text it holds.
bool changes_nothing(const QTextDocument& document, const std::vector<ChartSpan>& spans,
                     const std::vector<Replacement>& replacements)
{
    const QString text = document.toPlainText();
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Replacement& replacement = replacements[k];
        if (replacement.break_before || replacement.break_after ||
            replacement.pieces.join(QLatin1Char('\n')) != text.mid(spans[k].start, spans[k].end - spans[k].start))
            return false;
    }
    return true;
}

// Puts the replacements in, from the end backwards so that the spans still to do keep their
// positions, in one step of undo.
void replace_spans(QTextDocument& document, const std::vector<ChartSpan>& spans,
                   const std::vector<Replacement>& replacements, const std::vector<int>& numbers)
{
    QTextCursor edit(&document);
    edit.beginEditBlock();
    for (std::size_t k = spans.size(); k-- > 0;) {
        const Replacement& replacement = replacements[k];
        edit.setPosition(spans[k].start);
        edit.setPosition(spans[k].end, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        if (replacement.break_before)
            edit.insertBlock(edit.blockFormat(), QTextCharFormat());
        insert_chart(edit, replacement.pieces, numbers[k]);
        if (replacement.break_after)
            edit.insertBlock(edit.blockFormat(), QTextCharFormat());
    }
    edit.endEditBlock();
}

} // namespace

TForm2::TForm2(QWidget* owner) : QWidget(owner, window_flags)
{
    set_up_game_window(*this, QStringLiteral("Form2"), QStringLiteral("Repartitions"));
    // A plain widget paints its background only when asked to.
    setAutoFillBackground(true);
    resize(419, 262);
    // Size steps counted from the layout's own size keep a window manager from rounding it down.
    setBaseSize(size());
    // Modal for the whole program whenever shown; closing it must never end the program.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_QuitOnClose, false);

    Visualisation =
        make_game_button(this, QStringLiteral("Visualisation"), {96, 8, 249, 25}, QStringLiteral("Visualisation"));

    Memo1 = new TextPanelWidget(QStringLiteral("Memo1"), this);
    Memo1->setGeometry(24, 40, 377, 225);

    setTabOrder(Visualisation, Memo1);
    // Connected in the button's own name: a screen reader would take the window receiving the
    // signal for a control the button drives.
    connect(Visualisation, &QPushButton::clicked, Visualisation, [this] { VisualisationClick(); });
    // A cursor put next to chart text takes its format; the player's text must not.
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TForm2::keep_typing_unmarked);
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);

    setAccessibleDescription(QStringLiteral("Répartition par secteur du dernier export. Échap ne la ferme pas : "
                                            "Alt+F4 ou la case de fermeture."));
    Visualisation->setAccessibleDescription(
        QStringLiteral("Dessine dans le panneau la répartition par secteur du dernier export."));
    Memo1->setAccessibleName(QStringLiteral("Répartition par secteur"));
    Memo1->setAccessibleDescription(QStringLiteral("Vide tant que Visualisation n'a rien dessiné."));
    read_chart_bars_as_blanks(*Memo1);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonRelease: // a middle-button paste
    case QEvent::ContextMenu:        // its paste
        keep_typing_unmarked();
        break;
    case QEvent::Drop:
        if (!taking_drop_) {
            // Dropped text takes the format at the drop point, set there by the drop itself.
            taking_drop_ = true;
            const QString before = Memo1->toPlainText();
            QCoreApplication::sendEvent(watched, event);
            taking_drop_ = false;
            unmark_inserted_since(before);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::unmark_inserted_since(const QString& before)
{
    const QString after = Memo1->toPlainText();
    if (after.size() <= before.size())
        return;
    // A drop puts text in at one place: what differs between the common start and the common
    // end is the text put in.
    qsizetype start = 0;
    while (start < before.size() && before[start] == after[start])
        ++start;
    qsizetype end = after.size();
    while (end - start > after.size() - before.size() &&
           before[before.size() - (after.size() - end) - 1] == after[end - 1])
        --end;
    QTextCursor inserted(Memo1->document());
    inserted.setPosition(static_cast<int>(start));
    inserted.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    inserted.setCharFormat(QTextCharFormat());
}

void TForm2::keep_typing_unmarked()
{
    QTextCharFormat format = Memo1->currentCharFormat();
    if (!format.hasProperty(chart_property))
        return;
    format.clearProperty(chart_property);
    Memo1->setCurrentCharFormat(format);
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
    // A chart of an earlier export must never stand beside this one.
    redraw_charts();
    run_modal();
}

void TForm2::VisualisationClick()
{
    draw_chart();
    // The focus stays on the button; the chart's figures are said in words.
    announce_to_screen_reader(*this, Memo1->accessibleDescription());
}

void TForm2::draw_chart()
{
    // Only the chart's own lines are replaced, as at a new export: what the player typed stays.
    if (!chart_spans(*Memo1->document()).empty()) {
        redraw_charts();
        return;
    }
    const QStringList lines = chart_for_export();
    // One step of undo, which Ctrl+Z takes back whole.
    QTextCursor edit(Memo1->document());
    edit.beginEditBlock();
    const QString text = Memo1->toPlainText();
    if (text.isEmpty() || text == Memo1->objectName()) {
        // The panel's own name, untouched, makes way for the chart.
        edit.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        edit.setCharFormat(QTextCharFormat());
    } else {
        // The player's text stays above, the chart on lines of its own below it.
        edit.movePosition(QTextCursor::End);
        edit.insertBlock(edit.blockFormat(), QTextCharFormat());
    }
    insert_chart(edit, lines, ++charts_drawn_);
    edit.endEditBlock();
    keep_typing_unmarked();
}

void TForm2::redraw_charts()
{
    QTextDocument& document = *Memo1->document();
    const std::vector<ChartSpan> spans = chart_spans(document);
    if (spans.empty())
        return;
    const std::vector<Replacement> replacements = chart_replacements(document, spans, chart_for_export());
    // A chart that stays as it stood is left alone: Ctrl+Z then takes back what the player did.
    if (changes_nothing(document, spans, replacements))
        return;
    // Each chart's spans keep one number between them, a new one for each chart.
    std::vector<int> numbers(spans.size(), 0);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const auto same_chart = [&](std::size_t j) { return spans[j].chart == spans[k].chart; };
        std::size_t earlier = 0;
        while (earlier < k && !same_chart(earlier))
            ++earlier;
        numbers[k] = earlier < k ? numbers[earlier] : ++charts_drawn_;
    }
    replace_spans(document, spans, replacements, numbers);
    keep_typing_unmarked();
}

QStringList TForm2::chart_for_export()
{
    if (!shown_) {
        Memo1->setAccessibleDescription(sector_chart::nothing_to_show_line());
        return {sector_chart::nothing_to_show_line()};
    }
    sector_chart::Figures figures{};
    try {
        for (std::size_t k = 0; k < figures.size(); ++k)
            figures[k] = quorvane::round_to_int64(shown_->figures[k]);
    } catch (const quorvane::GameError&) {
        // The export has already refused such figures; a click must still never fail.
        Memo1->setAccessibleDescription(sector_chart::unreadable_figures_line());
        return {sector_chart::unreadable_figures_line()};
    }

    const QFontMetricsF metrics(Memo1->font());
    const double available = panel_line_width();
    const sector_chart::ChartColumns columns = sector_chart::chart_columns(
        figures, [&](const QString& text) { return metrics.horizontalAdvance(text); }, available,
        static_cast<int>(available));
    set_chart_tab_stops(*Memo1, columns);
    // The bars would be read out glyph by glyph; the description says the figures in words.
    Memo1->setAccessibleDescription(sector_chart::spoken_chart(shown_->country_name, shown_->variant, figures));
    return sector_chart::chart_lines(shown_->country_name, shown_->variant, figures, columns.bar_width);
}

double TForm2::panel_line_width() const
{
    // The text is laid out in the viewport, less the document margin on both sides; one pixel
    // spare keeps fractional advances from wrapping a line that just fits.
    const double width = Memo1->contentsRect().width() - 2 * Memo1->document()->documentMargin() - 1;
    return width > 0 ? width : 0;
}
