// Entry function: command line first, then the start-up of the simulator.
#include "command_line.h"
#include "formspp.h"

#include <FL/forms.H>
#include <fstream>
#include <iostream>

static int start_simulator(const file_names& files)
{
    std::ifstream chart(files.chart);
    if (!chart) {
        fl_show_Smessages("file " + files.chart + " not found ! \n or unreadable ...");
        return 1;
    }
    std::cerr << "tq5: " << files.chart << ": this build cannot load charts yet\n";
    return 1;
}

int main(int argc, char** argv)
{
    tq5::use_forms_message_sink();
    command_line cl = scan_command_line(argc, argv, std::cout, std::cerr);
    if (cl.what == command_line::action::end)
        return cl.status;
    if (cl.what == command_line::action::choose_file) {
        const chooser_answer answer = base_from_chooser(fl_show_file_selector("grafcet selection", ".", "*.gt", ""));
        if (!answer.chosen) {
            fl_show_Smessages(answer.message);
            return 1;
        }
        cl.base = answer.base;
    }
    return start_simulator(derive_file_names(cl.base));
}
