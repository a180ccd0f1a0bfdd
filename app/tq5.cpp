// Entry function: command line first, then the start-up of the simulator.
#include "command_line.h"
#include "formspp.h"
#include "large_heap.h"
#include "line_log.h"
#include "loading.h"
#include "pair_mismatches.h"
#include "tq5_interface.h"

#include <FL/forms.H>
#include <iostream>

// One alert for everything that does not match, after the warnings; an
// assertion the automaton cannot read is one more item of it.
static void show_mismatches(const tpen_fichier& chart, const simulation& sim, const file_names& files,
                            const std::string& unread_assertion)
{
    std::vector<std::string> mismatches = pair_mismatches(chart, sim.automaton(), sim.join(), files.chart, files.automaton);
    if (!unread_assertion.empty())
        mismatches.push_back(unread_assertion);
    const std::string summary = mismatch_summary(mismatches, files.chart, files.automaton);
    // An empty summary means there is nothing to report: no line is written and no alert is shown.
    if (summary.empty())
        return;
    std::cerr << summary << '\n';
    fl_show_Salert(summary);
}

int main(int argc, char** argv)
{
    tq5::prepare_large_heap();
    tq5::buffer_standard_error();
    tq5::use_forms_message_sink();
    command_line cl = scan_command_line(argc, argv, std::cout, std::cerr);
    // When the command line asks for nothing more, its status becomes the exit code.
    if (cl.what == command_line::action::end)
        return cl.status;
    if (cl.what == command_line::action::choose_file) {
        // The logs are written out before the file chooser waits for the user.
        tq5::flush_logs();
        const chooser_answer answer = base_from_chooser(fl_show_file_selector("grafcet selection", ".", "*.gt", ""));
        // When no base came from the chooser, its message is shown and the program exits with 1.
        if (!answer.chosen) {
            fl_show_Smessages(answer.message);
            return 1;
        }
        cl.base = answer.base;
    }
    const file_names files = derive_file_names(cl.base);
    std::string chart_text;
    visugrafcet chart(*load_chart(files.chart, &chart_text));
    // Runs before load_automaton, which reads the same automaton file this call is handed.
    refresh_automaton(chart, chart_text, files.chart, files.automaton);
    const std::unique_ptr<b_automaton> automaton = load_automaton(files.automaton, files.log);
    // A non-empty result names an assertion the automaton could not read; it becomes one more
    // mismatch in the alert below.
    const std::string unread_assertion = automaton->change_assertions(chart.table_assertions_textuelle);
    simulation sim(*automaton, &chart);
    OFD_tq5 window(argc, argv, &chart, sim, cl.mode, tq5_version);
    // Comes after the window is built, so this alert follows the warnings the window's
    // construction writes to standard error.
    show_mismatches(chart, sim, files, unread_assertion);
    // Runs the window's loop until Quit is pressed or the window is closed.
    window.activation();
    return 0;
}
