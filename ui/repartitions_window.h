// SPDX-License-Identifier: MIT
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

    // Takes the export just made as what "Visualisation" draws, redraws a chart that
    // "Visualisation" left in the panel for it, and shows the window modally, returning once the
    // user has closed it. Text the user typed, or the panel's name, stays. Raises GameError with
    // "Impossible de rendre modale une fenêtre visible" when the window is already visible or
    // takes no input.
    void show_export(const ExportShown& shown) override;

    // Hiding the window, as closing it does, ends a modal display.
    void setVisible(bool visible) override;

    QPushButton* Visualisation = nullptr;
    TextPanelWidget* Memo1 = nullptr;

public slots:
    void VisualisationClick();

private:
    // Shows the window and returns once the user has closed it.
    void run_modal();
    void draw_chart();
    // How wide a line of Memo1 may be, in pixels, without wrapping.
    double panel_line_width() const;

    // The export whose figures "Visualisation" draws; none until an export is handed over.
    std::optional<ExportShown> shown_;
    // The lines "Visualisation" last put into the panel, to tell its chart from typed text.
    QStringList drawn_;
    QEventLoop* modal_loop_ = nullptr;
    // The window that was active before the display, made active again after it.
    QPointer<QWidget> return_to_;
};
