// SPDX-License-Identifier: MIT
// The main window's click handlers, each running one operation.
#include "main_window.h"

#include "guarded_operation.h"
#include "screen_reader_notice.h"
#include "spoken_results.h"
#include "text_panel_widget.h"

#include <QAction>
#include <QScopeGuard>

using quorvane::Operation;

namespace {

// The export's last step: the Repartitions window draws what the export hands it.
class ExportDisplay final : public quorvane::ModalWindow {
public:
    // Holds a reference without copying, so the display passed in must outlive this object. Here
    // it does: the object is a local of one operation and the display belongs to the window.
    explicit ExportDisplay(RepartitionsDisplay& display) : display_(display) {}
    // Doesn't return until the user has closed the Repartitions window, so the operation that made
    // the export stays on the stack all that time. A GameError raised because the window can't be
    // shown passes through to the operation's caller.
    void show_modal(const quorvane::BreakdownExport& exported) override
    {
        // The conversion also shifts the figures from counting at 1 to counting at 0:
        // exported.figures[1] arrives as shown.figures[0]. The temporary it returns lives until
        // show_export returns, which covers the whole modal display.
        display_.show_export(exported_figures(exported));
    }

private:
    RepartitionsDisplay& display_;
};

} // namespace

// The one path from a click to the game: it refuses overlapping runs, runs the operation under
// run_guarded, then announces the panels' text if nothing was thrown.
void TForm1::run_operation(Operation operation, const quorvane::OperationInputs& inputs)
{
    // An export handles window events while its modal display is open, so another handler can be
    // entered before this call returns. That second request is dropped, not queued.
    if (operation_under_way_)
        return;
    operation_under_way_ = true;
    // Comes after the early return, so a refused call can't clear the flag of the run still going
    // on. It clears the flag on every way out, exceptions included, and only after the
    // announcement has been made.
    const QScopeGuard under_way_ends([this] { operation_under_way_ = false; });
    // Turns true only when the operation returns normally; an exception skips the assignment and
    // so the announcement.
    bool ended_well = false;
    run_guarded([this, operation, &inputs, &ended_well] {
        ExportDisplay display(repartitions_);
        // The namespace is needed: unqualified, the name would find this member function instead.
        quorvane::run_operation(game_, operation, display, inputs);
        ended_well = true;
    });
    // A failure speaks through its box.
    if (ended_well)
        announce_to_screen_reader(*this, spoken_result(operation, {Memo1->lines(), Memo2->lines(), Memo5->lines(),
                                                                   Memo6->lines(), Memo7->lines()}));
}

// These handlers ignore the sender and pass no inputs, leaving the second parameter to its
// default.
void TForm1::BeginningClick(QObject*) { run_operation(Operation::new_game); }
void TForm1::Button9Click(QObject*) { run_operation(Operation::manual_only); }
void TForm1::Button3Click(QObject*) { run_operation(Operation::manual_and_automaton); }
void TForm1::Button4Click(QObject*) { run_operation(Operation::automaton_only); }
void TForm1::Button1Click(QObject*) { run_operation(Operation::holdings_1); }
void TForm1::Button2Click(QObject*) { run_operation(Operation::holdings_2); }
void TForm1::Button11Click(QObject*) { run_operation(Operation::country_view); }
void TForm1::Button13Click(QObject*) { run_operation(Operation::credits); }

// Button5 and Button10 run the same export, so a change to one alone makes them differ.
void TForm1::Button5Click(QObject*) { run_operation(Operation::weighted_export); }
void TForm1::Button10Click(QObject*) { run_operation(Operation::weighted_export); }
void TForm1::Button12Click(QObject*) { run_operation(Operation::ratio_export); }
void TForm1::Button6Click(QObject*) {}
void TForm1::Button7Click(QObject*) {}
void TForm1::Button8Click(QObject*) {}

// One copy that the fifty country handlers jump to, rather than fifty inlined copies.
[[gnu::noinline]] void TForm1::select_country_of(const QAction* item)
{
    // The country comes from the number stored in the action, not from its caption or field name;
    // data that can't be read as a number gives 0. The temporary inputs live until the call ends,
    // so run_operation may hold them by reference.
    run_operation(Operation::select_country, {.country = item->data().toInt()});
}

// Each handler passes its own action, so the order of these lines and the digits in the names have
// no bearing on which country is selected.
void TForm1::N9Click(QObject*) { select_country_of(N9); }
void TForm1::N8Click(QObject*) { select_country_of(N8); }
void TForm1::N7Click(QObject*) { select_country_of(N7); }
void TForm1::N6Click(QObject*) { select_country_of(N6); }
void TForm1::N5Click(QObject*) { select_country_of(N5); }
void TForm1::N4Click(QObject*) { select_country_of(N4); }
void TForm1::N3Click(QObject*) { select_country_of(N3); }
void TForm1::N2Click(QObject*) { select_country_of(N2); }
void TForm1::N1Click(QObject*) { select_country_of(N1); }
void TForm1::Egypt1Click(QObject*) { select_country_of(Egypt1); }
void TForm1::N18Click(QObject*) { select_country_of(N18); }
void TForm1::N17Click(QObject*) { select_country_of(N17); }
void TForm1::N16Click(QObject*) { select_country_of(N16); }
void TForm1::N15Click(QObject*) { select_country_of(N15); }
void TForm1::N14Click(QObject*) { select_country_of(N14); }
void TForm1::N13Click(QObject*) { select_country_of(N13); }
void TForm1::N12Click(QObject*) { select_country_of(N12); }
void TForm1::N11Click(QObject*) { select_country_of(N11); }
void TForm1::Argentina1Click(QObject*) { select_country_of(Argentina1); }
void TForm1::Mexique1Click(QObject*) { select_country_of(Mexique1); }
void TForm1::N27Click(QObject*) { select_country_of(N27); }
void TForm1::N26Click(QObject*) { select_country_of(N26); }
void TForm1::N25Click(QObject*) { select_country_of(N25); }
void TForm1::N24Click(QObject*) { select_country_of(N24); }
void TForm1::N23Click(QObject*) { select_country_of(N23); }
void TForm1::N22Click(QObject*) { select_country_of(N22); }
void TForm1::N21Click(QObject*) { select_country_of(N21); }
void TForm1::N20Click(QObject*) { select_country_of(N20); }
void TForm1::N19Click(QObject*) { select_country_of(N19); }
void TForm1::Egypt2Click(QObject*) { select_country_of(Egypt2); }
void TForm1::N36Click(QObject*) { select_country_of(N36); }
void TForm1::N35Click(QObject*) { select_country_of(N35); }
void TForm1::N34Click(QObject*) { select_country_of(N34); }
void TForm1::N33Click(QObject*) { select_country_of(N33); }
void TForm1::N32Click(QObject*) { select_country_of(N32); }
void TForm1::N31Click(QObject*) { select_country_of(N31); }
void TForm1::N30Click(QObject*) { select_country_of(N30); }
void TForm1::N29Click(QObject*) { select_country_of(N29); }
void TForm1::N28Click(QObject*) { select_country_of(N28); }
void TForm1::Russia1Click(QObject*) { select_country_of(Russia1); }
void TForm1::N45Click(QObject*) { select_country_of(N45); }
void TForm1::N44Click(QObject*) { select_country_of(N44); }
void TForm1::N43Click(QObject*) { select_country_of(N43); }
void TForm1::N42Click(QObject*) { select_country_of(N42); }
void TForm1::N41Click(QObject*) { select_country_of(N41); }
void TForm1::N40Click(QObject*) { select_country_of(N40); }
void TForm1::N39Click(QObject*) { select_country_of(N39); }
void TForm1::N38Click(QObject*) { select_country_of(N38); }
void TForm1::Cambodgia1Click(QObject*) { select_country_of(Cambodgia1); }
void TForm1::Laos1Click(QObject*) { select_country_of(Laos1); }
