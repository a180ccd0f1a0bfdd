#include "b_automaton.h"

#include "message_sink.h"
#include "parse_exp_bdd.h"
#include "text_out.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <span>

std::unique_ptr<b_autom_dec> b_autom_dec::make(std::vector<std::string> states, std::vector<std::string> nexts,
                                               std::vector<std::string> inputs, std::vector<std::string> outputs,
                                               std::vector<std::string> locals)
{
    if (states.size() != nexts.size()) {
        std::cerr << "Parameters error in b_autom_dec::b_autom_dec(sets)\n";
        return nullptr;
    }
    return std::unique_ptr<b_autom_dec>(
        new b_autom_dec(std::move(states), std::move(nexts), std::move(inputs), std::move(outputs), std::move(locals)));
}

b_autom_dec::b_autom_dec(std::vector<std::string> states, std::vector<std::string> nexts,
                         std::vector<std::string> inputs, std::vector<std::string> outputs,
                         std::vector<std::string> locals)
    : state_names(std::move(states)), next_names(std::move(nexts)), input_names(std::move(inputs)),
      output_names(std::move(outputs)), local_names(std::move(locals))
{
    manager_ = std::make_unique<bddpp_manager>();
    manager_->reserve_variables(state_names.size() + next_names.size() + input_names.size() + output_names.size()
                                + local_names.size());
    wood_ = std::make_unique<Bddexpressionwood>(manager_.get());
    for (const std::vector<std::string>* group : {&state_names, &next_names, &input_names, &output_names, &local_names})
        for (const std::string& name : *group)
            manager_->New_var_last(name);
    // The forest's tables grow to their size once, not a doubling at a time.
    wood_->update_bdd_vars();
}

void b_autom_dec::add_equation(const std::string& name, const bdd& variable, const bdd& function)
{
    equations_.push_back(std::make_unique<Bddexpression>(name, wood_.get(), variable, function));
}

b_automaton::b_automaton(b_autom_dec* d, const int* initial_values, const bdd& assertion)
    : states_(d->state_names), nexts_(d->next_names), inputs_(d->input_names), outputs_(d->output_names),
      locals_(d->local_names), wood_(d->wood_associee()),
      initial_(initial_values, initial_values + d->state_names.size()), assertion_(assertion)
{
    // Next-state and output equations show type 1 in the forest dumps.
    bddpp_manager* m = d->manager_associe();
    for (const std::vector<std::string>* group : {&nexts_, &outputs_})
        for (const std::string& name : *group) {
            const long i = m->Index_var_by_name(name);
            if (Bddexpression* e = i < 0 ? nullptr : wood_->Exp_table()[static_cast<std::size_t>(i)])
                e->type = 1;
        }
}

static const std::string& name_at(const std::vector<std::string>& names, int i, const char* query)
{
    static const std::string unknown = "?";
    if (i < 0 || static_cast<std::size_t>(i) >= names.size()) {
        std::cerr << "dans b_automaton::" << query << "() : indice hors limite !\n";
        return unknown;
    }
    return names[static_cast<std::size_t>(i)];
}

const std::string& b_automaton::nom_state_var(int i) const
{
    return name_at(states_, i, "nom_state_var");
}

const std::string& b_automaton::nom_input(int i) const
{
    return name_at(inputs_, i, "nom_input");
}

const std::string& b_automaton::nom_output(int i) const
{
    return name_at(outputs_, i, "nom_output");
}

namespace {

// The parser explains a refusal on standard error, where it stays; the alert
// carries the reason as well, since the window shows no standard error.
class echoed_cerr {
public:
    // rdbuf() clears the stream's state, which may be a failbit that silences it (tq5-run --quiet).
    echoed_cerr() : state_(std::cerr.rdstate()), kept_(std::cerr.rdbuf(said_.rdbuf())) {}
    ~echoed_cerr()
    {
        std::cerr.rdbuf(kept_);
        std::cerr.setstate(state_);
        std::cerr << said_.view();
    }
    echoed_cerr(const echoed_cerr&) = delete;
    echoed_cerr& operator=(const echoed_cerr&) = delete;
    std::string_view said() const { return said_.view(); }

private:
    std::ostringstream said_;
    std::ios::iostate state_;
    std::streambuf* kept_;
};

// The parser's own lines; the summary line only adds a reason after the
// quoted text when the parser was never called ("/", parentheses).
std::string reason_of(std::string_view said)
{
    constexpr std::string_view summary = "PARSING ERROR about expression: ";
    std::string reason;
    while (!said.empty()) {
        const std::size_t end = std::min(said.find('\n'), said.size());
        std::string_view line = said.substr(0, end);
        said.remove_prefix(std::min(end + 1, said.size()));
        if (line.starts_with(summary)) {
            line.remove_prefix(std::min(line.rfind('"') + 1, line.size()));
            while (line.starts_with(':') || line.starts_with(' '))
                line.remove_prefix(1);
            while (line.ends_with(' '))
                line.remove_suffix(1);
        }
        if (!line.empty())
            reason.append(reason.empty() ? "" : "; ").append(line);
    }
    return reason.empty() ? "the expression is empty" : reason;
}

}  // namespace

// A text the parser refuses before parsing (empty, "/", unequal parentheses)
// counts as a parse error: a check that silently refuses or accepts every
// input would be a failure reported as success. A name other than an input's
// has no value of the coming reaction when the check is made: it would refuse
// every reaction, so it is refused here.
std::string b_automaton::change_assertions(const std::vector<std::string>& texts)
{
    if (wood_ == nullptr)
        return {};
    bddpp_manager* m = wood_->manager();
    bdd all = m->Bdd_one();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string reason = assertion_refusal(texts[k], all);
        if (!reason.empty()) {
            const std::string named = "assertion " + std::to_string(k + 1) + " \"" + expression_excerpt(texts[k]) + "\"";
            std::cerr << "Error in parsing assertion ...\n" << named << ": " << reason << '\n';
            assertion_ = m->Bdd_one();
            return named + " cannot be read (" + reason + "): no assertion is checked";
        }
    }
    assertion_ = all;
    return {};
}

// Empty when `text` parses over the inputs; its function is then and-ed into `all`.
std::string b_automaton::assertion_refusal(const std::string& text, bdd& all) const
{
    bddpp_manager* m = wood_->manager();
    int error = -1;
    bdd parsed;
    std::string reason;
    {
        echoed_cerr parser;
        parsed = m->Parse_expression(text, error);
        if (error != 0)
            reason = reason_of(parser.said());
    }
    if (!reason.empty())
        return reason;
    for (long index : m->set_of_index_depend_on(parsed)) {
        const std::string name = m->Name_var_by_index(index);
        if (std::find(inputs_.begin(), inputs_.end(), name) == inputs_.end())
            return "\"" + name + "\" is not an input";
    }
    all = m->Bdd_and(all, parsed);
    return {};
}

std::list<long> b_automaton::sort()
{
    // Every equation in index order, as exp(0) ... exp(exp_number() - 1)
    // gives them, without exp(k)'s walk to the k-th one.
    for (long i : wood_->expression_indexes()) {
        Bddexpression* e = wood_->Exp_table()[static_cast<std::size_t>(i)];
        e->setEarlyDate(0);
        e->setLateDate(0);
    }
    dump_forest("avant appel de compute_dates()\n");
    wood_->update_nb_level(0);
    wood_->compute_dates();
    dump_forest("apres appel de compute_dates()\n");
    program_.reset();
    return wood_->loop_detection();
}

// Standard error may be unbuffered: written piece by piece, the dump of a
// large forest would cost millions of system calls. It is made in blocks,
// each written at once, without ever holding its megabytes whole.
void b_automaton::dump_forest(std::string_view title) const
{
    if (!std::cerr)
        return;
    tq5::text_out out(std::cerr);
    out << title;
    put_wood_text(out, *wood_);
    out << '\n';
}

int b_automaton::etat_init(int* vector) const
{
    const long n = wood_->Nb_bdd_vars();
    for (long i = 0; i < n; ++i)
        vector[i] = i < nb_state_vars() ? initial_[static_cast<std::size_t>(i)] : 2;
    return static_cast<int>(n);
}

int b_automaton::verifie_assertion(const int* vector) const
{
    return wood_->manager()->Bdd_eval_for_literal(
        assertion_, std::span<const int>(vector, static_cast<std::size_t>(wood_->Nb_bdd_vars())));
}

int b_automaton::evaluation_etat_suivant(const int* current, int report, int* next)
{
    std::cerr << "APPEL methode evaluation_etat_suivant() \n";
    bddpp_manager* m = wood_->manager();
    const std::size_t n = static_cast<std::size_t>(m->variable_count());
    const std::span<const int> vector(next, n);
    const std::vector<long>& order = wood_->earliest_order();
    if (order.empty()) {
        if (report)
            tq5::report_messages("ERROR IN SORTING EQUATIONS ... ");
        return 0;
    }
    if (!program_)
        program_ = std::make_unique<equation_program>(*wood_, order);
    // The program fills `next` itself, or leaves it for the full walk.
    if (program_->evaluate(std::span<const int>(current, n), std::span<int>(next, n))) {
        latch(next);
        return 1;
    }
    // Some equation is unknown: the full walk finds every one and says why.
    std::copy(current, current + n, next);
    std::string failure;
    bool failed = false;
    for (long i : order) {
        const Bddexpression* e = wood_->Exp_table()[static_cast<std::size_t>(i)];
        const int value = m->Bdd_eval_for_literal(e->function, vector);
        const long target = e->variable.node() == nullptr ? -1 : m->index_of_node(e->variable.node());
        if (target >= 0)
            next[target] = value;
        if (value != 2)
            continue;
        failed = true;
        if (!report)
            continue;
        failure += "ERROR IN EVALUATION: \n\n";
        if (e->variable.node() != nullptr) {
            failure += " because the variable ";
            failure += m->Print_sop_to_String_pref_suff("+", ".", "!", "", e->variable, "", "", 1);
            failure += "  depends on ";
            failure += m->Print_sop_to_String_pref_suff("+", ".", "!", "", m->Literals_to_bdd(vector), "", "", 1);
            failure += "\n\n and I don't know how to evaluate it!\n";
        } else {
            failure += " left member of equation  not defined\n";
        }
    }
    if (failed) {
        if (report)
            tq5::report_messages(failure);
        return 0;
    }
    latch(next);
    return 1;
}

void b_automaton::latch(int* vector) const
{
    for (int k = 0; k < nb_state_vars(); ++k)
        vector[k] = vector[nb_state_vars() + k];
}
