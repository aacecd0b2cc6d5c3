// SPDX-License-Identifier: MIT
// The text panel widget: a text box the player types into and the game writes to.
#include "text_panel_widget.h"

#include "qt_translations.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <optional>

TextPanelWidget::TextPanelWidget(const QString& name, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(name);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // The single sunken border is drawn over the text area by paintEvent, not by the frame: at a
    // fractional scale the frame's lines fall between device pixels and the text area covers them.
    setFrameStyle(QFrame::NoFrame);
    // The border's pixel and a text box's own small margin of one: the layout's narrow panels
    // (Memo6 is 41 pixels wide) must show their name on one line.
    document()->setDocumentMargin(2);
    setPlainText(name);
}

void TextPanelWidget::clear()
{
    QPlainTextEdit::clear();
    holds_no_line_ = true;
}

void TextPanelWidget::append_line(std::string_view line)
{
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // An empty line appended first must still count as a line, so blocks are managed here
    // rather than by appendPlainText, which reuses an empty document's block.
    if (!(holds_no_line_ && document()->isEmpty()))
        cursor.insertBlock();
    cursor.insertText(text);
    holds_no_line_ = false;
}

QStringList TextPanelWidget::lines() const
{
    QStringList result;
    if (holds_no_line_ && document()->isEmpty())
        return result;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        result << block.text();
    return result;
}

void TextPanelWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's texts are Qt's own, in the desktop's language.
    load_qt_translations();
    QPlainTextEdit::contextMenuEvent(event);
}

void TextPanelWidget::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    paint_border();
}

namespace {

// The colour for the last palette asked about: every panel of both windows paints with the same
// palette, and working the shade out again at each paint costs more than the border's drawing.
QColor border_colour_for(const QPalette& palette)
{
    struct Known {
        QColor base, window, mid, text, border;
    };
    static std::optional<Known> known;
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    const QColor mid = palette.color(QPalette::Mid);
    const QColor text = palette.color(QPalette::Text);
    if (!known || known->base != base || known->window != window || known->mid != mid || known->text != text)
        known = Known{base, window, mid, text, panel_border_colour(palette)};
    return known->border;
}

} // namespace

void TextPanelWidget::paint_border()
{
    // Drawn in device pixels: at a fractional scale a logical line falls between pixels and comes
    // out uneven, a pixel wide on one side and two on the other, or set in from the edge.
    QPainter painter(viewport());
    const QTransform to_device = painter.deviceTransform();
    const QRect pixels = covered_device_pixels(to_device.mapRect(QRectF(viewport()->rect())));
    if (pixels.isEmpty())
        return;
    painter.setWorldTransform(to_device.inverted());
    const int width = border_device_pixels(viewport()->devicePixelRatioF());
    const QColor colour = border_colour_for(palette());
    painter.fillRect(QRect(pixels.left(), pixels.top(), pixels.width(), width), colour);
    painter.fillRect(QRect(pixels.left(), pixels.bottom() - width + 1, pixels.width(), width), colour);
    painter.fillRect(QRect(pixels.left(), pixels.top(), width, pixels.height()), colour);
    painter.fillRect(QRect(pixels.right() - width + 1, pixels.top(), width, pixels.height()), colour);
}

void TextPanelWidget::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Scrolling moves the drawn pixels, the border with them; it is drawn again where it stands.
    viewport()->update();
}

namespace {

double relative_luminance(const QColor& colour)
{
    const auto linear = [](float channel) {
        const double c = channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, int step, int steps)
{
    const auto channel = [step, steps](int a, int b) { return a + (b - a) * step / steps; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

double contrast_ratio(const QColor& first, const QColor& second)
{
    const double a = relative_luminance(first);
    const double b = relative_luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor panel_border_colour(const QPalette& palette)
{
    constexpr double wanted = 3.0;
    const QColor panel = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    const QColor from = palette.color(QPalette::Mid).toRgb();
    const QColor to = palette.color(QPalette::Text).toRgb();
    const auto weaker_contrast = [&](const QColor& c) {
        return std::min(contrast_ratio(c, panel), contrast_ratio(c, window));
    };
    // The first shade from the mid tone that is enough, else the one that stands out most.
    constexpr int steps = 64;
    QColor best = from;
    double best_contrast = weaker_contrast(from);
    for (int step = 0; step <= steps; ++step) {
        const QColor shade = mixed(from, to, step, steps);
        const double contrast = weaker_contrast(shade);
        if (contrast >= wanted)
            return shade;
        if (contrast > best_contrast) {
            best = shade;
            best_contrast = contrast;
        }
    }
    return best;
}

QRect covered_device_pixels(const QRectF& device_rectangle)
{
    const auto pixel_edge = [](qreal at) { return static_cast<int>(std::floor(at + 0.5)); };
    const int left = pixel_edge(device_rectangle.left());
    const int top = pixel_edge(device_rectangle.top());
    return {QPoint(left, top),
            QPoint(pixel_edge(device_rectangle.right()) - 1, pixel_edge(device_rectangle.bottom()) - 1)};
}

int border_device_pixels(qreal ratio) { return std::max(1, static_cast<int>(std::floor(ratio))); }
