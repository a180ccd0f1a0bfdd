// Entry function: command line first, then the start-up of the simulator.
#include "command_line.h"
#include "formspp.h"
#include "mapped_log.h"
#include "parse_blif.h"
#include "tq5_interface.h"
#include "visugrafcet.h"

#include <FL/forms.H>
#include <fstream>
#include <iostream>

// Every failure before the window exists ends the program with its box.
[[noreturn]] static void give_up(const std::string& message)
{
    fl_show_Smessages(message);
    std::exit(1);
}

static int start_simulator(int argc, char** argv, const file_names& files, int mode)
{
    const std::unique_ptr<visugrafcet> chart = parse_visugrafcet(files.chart);
    if (!chart)
        give_up("file " + files.chart + " not found ! \n or unreadable ...");
    std::ifstream automaton_file(files.automaton, std::ios::binary);
    tq5::mapped_log log(files.log);  // created, or emptied, even when the automaton is missing
    if (!automaton_file)
        give_up("file " + files.automaton + " not found !");
    class_blif_parser reader;
    blifFlexLexer lexer(&automaton_file, &log);
    reader.set_lexer(&lexer);
    reader.preparse(files.automaton.c_str());
    lexer.yyrestart(&automaton_file);
    if (reader.parse(log, 1) != 0)
        give_up("parse error in file " + files.automaton);
    std::cerr << "second parsing reussi \n";
    b_automaton* automaton = reader.automaton();
    automaton->change_assertion(chart->assertion_globale());
    OFD_tq5 window(argc, argv, chart.get(), automaton, mode, tq5_version);
    window.activation();
    return 0;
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
    return start_simulator(argc, argv, derive_file_names(cl.base), cl.mode);
}
