#include "loading.h"

#include "message_sink.h"
#include "parse_gt.h"
#include "reaction.h"

#include <cstdlib>
#include <iostream>

[[noreturn]] static void give_up(const std::string& message)
{
    tq5::report_messages(message);
    std::exit(1);
}

// Below the box's text, the line of the file where reading stopped, if any.
std::unique_ptr<visugrafcet> load_chart(const std::string& chart_file)
{
    std::string where;
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(chart_file, &where);
    if (!chart)
        give_up("file " + chart_file + " not found ! \n or unreadable ..." + (where.empty() ? "" : "\n" + where));
    return std::make_unique<visugrafcet>(*chart);
}

std::vector<chart_input> chart_inputs(const tpen_fichier& chart, const b_automaton& automaton)
{
    std::vector<chart_input> inputs;
    for (int i = 0; i < chart.nbr_inputs(); ++i) {
        const std::string name = chart.nom_input(i);
        inputs.push_back({name, chart.type_input(i) == "event", input_position(automaton, name)});
    }
    return inputs;
}

// A refused automaton file ends the program before any log is made for it.
static std::string automaton_log(const tq5::input_file& in, const std::string& automaton_file,
                                 const std::string& log_file)
{
    if (in.what() == tq5::input_file::kind::refused)
        give_up("file " + automaton_file + " " + in.refusal() + " !");
    return tq5::log_path(in, automaton_file, log_file, "_tq5.log");
}

loaded_automaton::loaded_automaton(const std::string& automaton_file, const std::string& log_file)
    : in_(automaton_file), log_(automaton_log(in_, automaton_file, log_file))
{
    if (in_.what() == tq5::input_file::kind::missing)
        give_up("file " + automaton_file + " not found !");
    lexer_ = std::make_unique<blifFlexLexer>(&in_.stream(), &log_);
    reader_.set_lexer(lexer_.get());
    reader_.set_source(automaton_file);
    reader_.preparse(in_.stream());
    in_.rewind();
    lexer_->yyrestart(&in_.stream());
    if (reader_.parse(log_, 1) != 0)
        give_up("parse error in file " + automaton_file);
    std::cerr << "second parsing reussi \n";
}
