// The compiled chart as a synchronous boolean automaton, and its declaration.
#pragma once

#include "Bddexpression.h"
#include "bddpp.h"
#include "equation_program.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The five name lists and the manager and forest in which every name is a
// variable. Variable index = position in the state vector: current state,
// next state (same latch order), inputs, outputs, locals (byte-wise order).
class b_autom_dec {
public:
    // Null, the reason on standard error, when the two latch lists differ in
    // length. Inputs, outputs and locals come sorted byte-wise, each once.
    static std::unique_ptr<b_autom_dec> make(std::vector<std::string> state_names,
                                             std::vector<std::string> next_names,
                                             std::vector<std::string> inputs,
                                             std::vector<std::string> outputs,
                                             std::vector<std::string> locals);
    b_autom_dec(const b_autom_dec&) = delete;
    b_autom_dec& operator=(const b_autom_dec&) = delete;

    bddpp_manager* manager_associe() { return manager_.get(); }
    Bddexpressionwood* wood_associee() { return wood_.get(); }
    long ident_associe(std::string_view name) const { return manager_->Index_var_by_name(name); }
    // Registers an equation; the declaration keeps it for the whole run.
    void add_equation(const std::string& name, const bdd& variable, const bdd& function);

    std::vector<std::string> state_names, next_names, input_names, output_names, local_names;

private:
    b_autom_dec(std::vector<std::string> state_names, std::vector<std::string> next_names,
                std::vector<std::string> inputs, std::vector<std::string> outputs,
                std::vector<std::string> locals);

    std::unique_ptr<bddpp_manager> manager_;
    std::unique_ptr<Bddexpressionwood> wood_;
    std::vector<std::unique_ptr<Bddexpression>> equations_;
};

class b_automaton {
public:
    // Takes ns initial values from `initial_values` (ns = number of latches).
    b_automaton(b_autom_dec* declaration, const int* initial_values, const bdd& assertion);

    int nb_state_vars() const { return static_cast<int>(states_.size()); }
    int nb_inputs() const { return static_cast<int>(inputs_.size()); }
    int nb_outputs() const { return static_cast<int>(outputs_.size()); }
    Bddexpressionwood* wood_associee() const { return wood_; }

    // "?" for an index out of range, said on standard error.
    const std::string& nom_state_var(int i) const;
    const std::string& nom_input(int i) const;
    const std::string& nom_output(int i) const;

    // The conjunction of the chart's assertions, each over the inputs only.
    // The first one refused is written on standard error, named by its number
    // from 1 with the reason, and the automaton then runs without a check (the
    // constant 1). Returns that refusal as one line for the user's summary of
    // what does not match, or an empty string.
    std::string change_assertions(const std::vector<std::string>& texts);
    std::string change_assertion(const std::string& text) { return change_assertions({text}); }
    std::list<long> sort();
    int etat_init(int* vector) const;
    int verifie_assertion(const int* vector) const;
    int evaluation_etat_suivant(const int* current, int report, int* next);

    const bdd& assertion() const { return assertion_; }
    // The automaton keeps its declaration (names, manager, forest, equations) alive.
    void adopt(std::unique_ptr<b_autom_dec> declaration) { declaration_ = std::move(declaration); }

private:
    // The next state becomes the current one: latch k takes next-state entry k.
    void latch(int* vector) const;
    void dump_forest(std::string_view title) const;
    std::string assertion_refusal(const std::string& text, bdd& all) const;

    std::unique_ptr<b_autom_dec> declaration_;
    std::vector<std::string> states_, nexts_, inputs_, outputs_, locals_;
    Bddexpressionwood* wood_;
    std::vector<int> initial_;
    bdd assertion_;
    // Built from the equation order at the first evaluation after a sort.
    std::unique_ptr<equation_program> program_;
};
