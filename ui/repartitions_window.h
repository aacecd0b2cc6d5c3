// SPDX-License-Identifier: MIT
#pragma once

#include "game_state.h"
#include "modal_window.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;
class QPushButton;
class TextPanelWidget;

// The Repartitions window, shown modally at the end of each sector breakdown export.
class TForm2 final : public QWidget, public quorvane::ModalWindow {
    Q_OBJECT
public:
    explicit TForm2(const quorvane::GameState& state, QWidget* parent = nullptr);

    // Shows the window and returns once the user has closed it; raises GameError with
    // "Impossible de rendre modale une fenêtre visible" when it is already visible.
    void show_modal() override;

    // Hiding the window, as closing it does, ends a modal display.
    void setVisible(bool visible) override;

    QPushButton* Visualisation = nullptr;
    TextPanelWidget* Memo1 = nullptr;

public slots:
    void VisualisationClick();

private:
    // The selected country's name for the chart heading; empty for no country.
    QString selected_country_name() const;
    // How wide a line of Memo1 may be, in pixels, without wrapping.
    double panel_line_width() const;

    const quorvane::GameState& state_;
    // Set once an export has shown the window, so that its figures are there to draw.
    bool export_shown_ = false;
    QEventLoop* modal_loop_ = nullptr;
    // The window that was active before the display, made active again after it.
    QPointer<QWidget> return_to_;
};
