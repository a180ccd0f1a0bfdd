// Loading a chart and its automaton as start-up does. A failure is reported
// through the message sink (a box in the window, standard error without one)
// and ends the program with status 1.
#pragma once

#include "input_file.h"
#include "mapped_log.h"
#include "parse_blif.h"
#include "visugrafcet.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

std::unique_ptr<visugrafcet> load_chart(const std::string& chart_file);

// A chart input with its place among the automaton's inputs (-1 when the
// automaton lacks it: such an input is never written into the vector).
struct chart_input {
    std::string name;
    bool event;
    int position;
};

// The chart's inputs in declaration order, each looked up once.
std::vector<chart_input> chart_inputs(const tpen_fichier& chart, const b_automaton& automaton);

// The automaton with the reader, lexer and streams it lives with.
class loaded_automaton {
public:
    // Reads `automaton_file`, its reader's trace going to `log_file` (created
    // even when the automaton is missing; elsewhere when it is a pipe, see log_path).
    loaded_automaton(const std::string& automaton_file, const std::string& log_file);
    b_automaton& automaton() const { return *reader_.automaton(); }

private:
    tq5::input_file in_;
    tq5::mapped_log log_;
    class_blif_parser reader_;
    std::unique_ptr<blifFlexLexer> lexer_;
};
