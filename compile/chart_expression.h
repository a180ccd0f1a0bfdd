// Receptivities and action conditions as the chart writes them, turned into
// functions over a manager's variable names. The compiler and the window read
// chart expressions through this one function, so they agree on what a text
// means and on what is refused.
#pragma once

#include "bddpp.h"
#include "expression_tree.h"

#include <string>
#include <string_view>
#include <vector>

struct chart_expression {
    bool ok = false;
    bdd function;       // when ok, unless only the tree was asked for
    expression_tree tree;  // when ok; an empty text that is true is the tree of "1"
    long priority = 0;  // the leading "<n>" that was stripped, 0 when there was none
    std::string error;  // why the text was refused, when not ok
    // The timer atoms' automaton inputs, each once, in the order first written;
    // the parse declares them in the manager.
    std::vector<std::string> timers;
};

// Where timer atoms (5s/X2, X3/2s, 1s/X4/3s) may be written: assertions
// read the inputs alone.
enum class timer_atoms { allowed, refused };

// Trims blanks, strips a leading priority "<n>" (n a positive number),
// replaces each timer atom by its automaton input (automaton_names.h), then
// parses the rest. Everything the expression parser does not turn into a
// function is refused with the reason, the parser's own message included;
// nothing is written on standard error. An empty text is refused unless
// `empty_is_true`, when it is the constant 1 (an action without condition).
chart_expression parse_chart_expression(bddpp_manager& manager, std::string_view text, bool empty_is_true,
                                        timer_atoms timers = timer_atoms::allowed);

// The same reading, refusals included, without building the function: the
// tree alone, for a caller that chooses how to build it.
chart_expression parse_chart_tree(bddpp_manager& manager, std::string_view text, bool empty_is_true,
                                  timer_atoms timers = timer_atoms::allowed);
