// SPDX-License-Identifier: MIT
#include "text_panel_widget.h"

#include "qt_translations.h"

#include <QContextMenuEvent>
#include <QTextBlock>
#include <QTextCursor>

TextPanelWidget::TextPanelWidget(const QString& name, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(name);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A text box's own small margin: the layout's narrow panels (Memo6 is 41 pixels wide)
    // must show their name on one line.
    document()->setDocumentMargin(1);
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
