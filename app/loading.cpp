#include "loading.h"

#include "input_file.h"
#include "line_log.h"
#include "message_sink.h"
#include "parse_gt.h"

#include <cstdlib>
#include <iostream>

[[noreturn]] static void give_up(const std::string& message)
{
    tq5::report_messages(message);
    std::exit(1);
}

// Below the box's text, the line of the file where reading stopped, if any.
std::unique_ptr<tpen_fichier> load_chart(const std::string& chart_file)
{
    std::string where;
    std::unique_ptr<tpen_fichier> chart = parse_gt_chart(chart_file, &where);
    if (!chart)
        give_up("file " + chart_file + " not found ! \n or unreadable ..." + (where.empty() ? "" : "\n" + where));
    return chart;
}

// A refused automaton file ends the program before any log is made for it.
// A file the reader refuses after reading it ends the program with no more
// said: the reader has said why.
std::unique_ptr<b_automaton> load_automaton(const std::string& automaton_file, const std::string& log_file)
{
    tq5::input_file in(automaton_file);
    if (in.what() == tq5::input_file::kind::refused)
        give_up("file " + automaton_file + " " + in.refusal() + " !");
    tq5::line_log log(tq5::log_path(in, automaton_file, log_file, "_tq5.log"));
    if (in.what() == tq5::input_file::kind::missing)
        give_up("file " + automaton_file + " not found !");
    blif_reading read = read_blif(automaton_file, in.stream(), log);
    if (read.error == blif_error::refused)
        std::exit(1);
    if (read.error == blif_error::syntax)
        give_up("parse error in file " + automaton_file);
    std::cerr << "second parsing reussi \n";
    return std::move(read.automaton);
}
