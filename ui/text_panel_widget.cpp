// SPDX-License-Identifier: MIT
#include "text_panel_widget.h"

#include "qt_translations.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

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
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const qreal ratio = viewport()->devicePixelRatioF();
    if (ratio == std::floor(ratio)) {
        // Whole scales: the style's own sunken panel, pixel for pixel.
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = area;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        return;
    }
    // A filled logical pixel covers at least one device pixel inside the panel at any scale,
    // where a one-pixel pen can land half outside it and be cut off. The colour is the style's
    // frame line: the window's background darkened.
    const QColor line = palette().color(QPalette::Window).darker(140).lighter(108);
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), line);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), line);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), line);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), line);
}

void TextPanelWidget::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Scrolling moves the drawn pixels, the border with them; it is drawn again where it stands.
    viewport()->update();
}
