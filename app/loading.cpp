#include "loading.h"

#include "message_sink.h"

#include <cstdlib>
#include <iostream>

[[noreturn]] static void give_up(const std::string& message)
{
    tq5::report_messages(message);
    std::exit(1);
}

std::unique_ptr<visugrafcet> load_chart(const std::string& chart_file)
{
    std::unique_ptr<visugrafcet> chart = parse_visugrafcet(chart_file);
    if (!chart)
        give_up("file " + chart_file + " not found ! \n or unreadable ...");
    return chart;
}

loaded_automaton::loaded_automaton(const std::string& automaton_file, const std::string& log_file)
    : in_(automaton_file, std::ios::binary), log_(log_file)
{
    if (!in_)
        give_up("file " + automaton_file + " not found !");
    lexer_ = std::make_unique<blifFlexLexer>(&in_, &log_);
    reader_.set_lexer(lexer_.get());
    reader_.preparse(automaton_file.c_str());
    lexer_->yyrestart(&in_);
    if (reader_.parse(log_, 1) != 0)
        give_up("parse error in file " + automaton_file);
    std::cerr << "second parsing reussi \n";
}
