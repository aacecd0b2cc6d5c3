// SPDX-License-Identifier: MIT
// The text panel widget that implements the model's panel interface.
#pragma once

#include "text_panel.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QRect>
#include <QRectF>

class QPalette;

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
    void paint_border();

    // True from a clear until the first appended line: the document's one block is no line yet.
    bool holds_no_line_ = false;
};

// The contrast ratio of two colours by their relative luminance, from 1 (the same) to 21
// (black on white).
double contrast_ratio(const QColor& first, const QColor& second);

// The colour of a panel's border under `palette`: the palette's mid tone, moved towards its text
// colour until it stands out at least 3 to 1 from both the panel (Base) and the window behind it
// (Window), or as far as those colours allow.
QColor panel_border_colour(const QPalette& palette);

// The device pixels a rectangle covers once painted: each edge rounded to the nearest pixel,
// halves upwards, as the raster engine fills rectangles and clips widgets.
QRect covered_device_pixels(const QRectF& device_rectangle);

// The whole number of device pixels a one-pixel border takes at `ratio` device pixels per pixel,
// the same on all four sides: the whole part of the ratio, one at least, as wide as a push
// button's border line.
int border_device_pixels(qreal ratio);
