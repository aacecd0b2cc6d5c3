// SPDX-License-Identifier: MIT
// The Repartitions window (TForm2), shown modally after each export.
#pragma once

#include "repartitions_display.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QEventLoop;
class QPushButton;
class TextPanelWidget;

// The Repartitions window, shown modally at the end of each sector breakdown export. Given the
// main window as `owner`, it belongs to it for the window manager, which keeps it above it.
class TForm2 final : public QWidget, public RepartitionsDisplay {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner = nullptr);

    // Takes the export just made as what "Visualisation" draws, replaces every chart that
    // "Visualisation" drew in the panel by this export's chart where it stands, and shows the
    // window modally, returning once the user has closed it. Text the user typed around or
    // inside a chart, or the panel's name, stays. Raises GameError with
    // "Impossible de rendre modale une fenêtre visible" when the window is already visible or
    // takes no input.
    void show_export(const ExportShown& shown) override;

    // Hiding the window, as closing it does, ends a modal display.
    void setVisible(bool visible) override;

    // Makes the window's platform window while it is hidden, as its first show would. Unlike
    // winId(), this does not mark it native, which would make its siblings, the main window's
    // central widget and menu bar, native windows of their own.
    void create_platform_window() { create(); }

    QPushButton* Visualisation = nullptr;
    TextPanelWidget* Memo1 = nullptr;

public slots:
    void VisualisationClick();

protected:
    // Before the panel takes typed or pasted text, the text to come loses the chart's mark.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the window and returns once the user has closed it.
    void run_modal();
    // Draws the chart of the last export: in place of each chart the panel holds, or else in place
    // of the panel's untouched name, or else below the player's text; one step of undo.
    void draw_chart();
    // Replaces each chart the panel holds by the chart of the last export, where it stands.
    void redraw_charts();
    // The chart of the last export, its tab stops set on the panel and its figures given to
    // screen readers.
    QStringList chart_for_export();
    // Typed text never takes the mark of the chart text it is typed next to.
    void keep_typing_unmarked();
    // Text that has come into the panel since it read `before`, unmarked.
    void unmark_inserted_since(const QString& before);
    // How wide a line of Memo1 may be, in pixels, without wrapping.
    double panel_line_width() const;

    // The export whose figures "Visualisation" draws; none until an export is handed over.
    std::optional<ExportShown> shown_;
    // Each drawn chart's characters carry its own number, to tell them from typed text.
    int charts_drawn_ = 0;
    bool taking_drop_ = false;
    QEventLoop* modal_loop_ = nullptr;
    // The window that was active before the display, made active again after it.
    QPointer<QWidget> return_to_;
};
