#include "loading.h"

#include "mapped_log.h"
#include "message_sink.h"
#include "parse_gt.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

[[noreturn]] static void give_up(const std::string& message)
{
    tq5::report_messages(message);
    std::exit(1);
}

std::unique_ptr<tpen_fichier> load_chart(const std::string& chart_file)
{
    std::unique_ptr<tpen_fichier> chart = parse_gt_chart(chart_file);
    if (!chart)
        give_up("file " + chart_file + " not found ! \n or unreadable ...");
    return chart;
}

std::unique_ptr<b_automaton> load_automaton(const std::string& automaton_file, const std::string& log_file)
{
    tq5::mapped_log log(log_file);
    if (!std::ifstream(automaton_file))
        give_up("file " + automaton_file + " not found !");
    std::unique_ptr<b_automaton> automaton = read_blif(automaton_file, log);
    if (!automaton)
        give_up("parse error in file " + automaton_file);
    std::cerr << "second parsing reussi \n";
    return automaton;
}
