// SPDX-License-Identifier: MIT
#pragma once

#include "text_panel.h"

#include <QPlainTextEdit>

// A multi-line text box the user may type into and the game writes lines to: word wrap,
// no scroll bars, Tab moves the focus, Enter breaks the line. It starts out showing its name.
class TextPanelWidget final : public QPlainTextEdit, public quorvane::TextPanel {
    Q_OBJECT
public:
    TextPanelWidget(const QString& name, QWidget* parent);

    void clear() override;
    void append_line(std::string_view line) override;

    // The panel's lines, as the game and the user left them.
    QStringList lines() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // True from a clear until the first appended line: the document's one block is no line yet.
    bool holds_no_line_ = false;
};
