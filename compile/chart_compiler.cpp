/*
 * Checks a read chart and, at the automaton depth, compiles it into a `.model` text of latches and
 * `.names` covers. One compiler object runs the checks in a fixed order, each recording errors,
 * warnings and hints with the subjects they concern. Only when no error was recorded does it warn
 * about hierarchy and reachability and write the automaton. Expressions are parsed against one BDD
 * manager whose variables are the steps first, then the inputs, then timers and next-step
 * variables as the texts name them. Each expression becomes a BDD under a node limit or, past it,
 * a network with one signal per operator.
 */
#include "chart_compiler.h"

#include "automaton_names.h"
#include "bddpp.h"
#include "blif_names.h"
#include "chart_expression.h"
#include "flat_graph.h"
#include "parse_exp_bdd.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// A function with more paths to 1 than this goes through one signal per BDD
// node: path covers can grow exponentially where the BDD stays small.
constexpr std::size_t flat_rows = 16;
// Leaves visited (0 and 1) before giving up on a flat cover.
constexpr int flat_budget = 4 * static_cast<int>(flat_rows);
// Rows of one cover of a large OR: a cover asks every row for every column,
// so a long OR over many signals goes through a tree of small covers.
constexpr std::size_t or_fan_in = 8;
// Nodes an expression's BDD may make: these many, and these many more per
// operand and operator read so far; past them it is one signal per operator
// instead. Checking as the build goes stops an exponential build early.
constexpr long bdd_nodes_base = 64;
// See build(): the two constants give the node bound as a straight line in the number of tree
// nodes read.
constexpr long bdd_nodes_per_term = 4;

bool is_initial(int type)
{
    // Only these three types start active: their latches start at 1, and they seed the
    // reachability walk.
    return type == tpen_etape::IS || type == tpen_etape::EIS || type == tpen_etape::SEIS;
}

bool hierarchical(int type)
{
    // Any type other than IS and NS counts here, only to warn; the automaton treats every step
    // alike.
    return type != tpen_etape::IS && type != tpen_etape::NS;
}

// A name of the automaton file without the at sign, which the compiler keeps
// for its own signals.
bool blif_name(std::string_view s)
{
    return blif::is_name(s) && s.find('@') == std::string_view::npos;
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// A signal name with the value a cover row asks of it.
struct literal {
    std::string name;
    bool value;
};
using cube = std::vector<literal>;

// Joins two rows into their conjunction. A name repeated with opposite values makes the row
// unsatisfiable, and write_cover then drops it.
cube operator+(cube a, const cube& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

literal operator!(literal l)
{
    l.value = !l.value;
    return l;
}

// A part of an expression: a literal, or a constant once folded.
struct term {
    // Constants are folded by gate() before they reach a cover, so only literals become columns.
    bool constant = false;
    bool value = false;  // when constant
    literal signal;      // when not
};

term constant_term(bool value)
{
    return {true, value, {}};
}

term negated(term t)
{
    // Both fields are flipped, so the same call negates a constant and a literal.
    t.value = !t.value;
    t.signal.value = !t.signal.value;
    return t;
}

// The manager's node limit for the lifetime of one build, restored after.
class node_limit_scope {
public:
    // Saves the manager's limit before setting the new one. The destructor restores it even when
    // build() leaves through a bdd_node_limit exception.
    node_limit_scope(bddpp_manager& manager, long limit) : manager_(manager), old_(manager.node_limit())
    {
        manager.set_node_limit(limit);
    }
    ~node_limit_scope() { manager_.set_node_limit(old_); }
    node_limit_scope(const node_limit_scope&) = delete;
    node_limit_scope& operator=(const node_limit_scope&) = delete;

private:
    bddpp_manager& manager_;
    long old_;
};

std::size_t operator_count(const expression_tree& tree)
{
    using kind = expression_tree::kind;
    // Counts each binary operator node once, even inside a run that associative_gate merges.
    // Constants, variables and negations cost nothing, since they fold into literals.
    return static_cast<std::size_t>(std::count_if(tree.nodes.begin(), tree.nodes.end(), [](const auto& n) {
        return n.op != kind::zero && n.op != kind::one && n.op != kind::variable && n.op != kind::negation;
    }));
}

// More than `bound` nodes reachable from the root that would be signals of
// their own: a variable's node is written as the variable's name.
bool graph_larger_than(const bdd& f, std::size_t bound)
{
    std::unordered_set<const bdd_node*> seen;
    std::size_t signals = 0;
    std::vector<const bdd_node*> todo{f.node()};
    // The walk stops as soon as the count passes the bound, so a huge graph is never fully
    // visited.
    while (!todo.empty() && signals <= bound) {
        const bdd_node* n = todo.back();
        todo.pop_back();
        // Terminals and nodes already counted are skipped; `seen` makes a shared node count once.
        if (n == nullptr || n->is_terminal() || !seen.insert(n).second)
            continue;
        const bddpp_manager& m = *f.manager_ref();
        // A node whose two children are both terminals counts 0: signal_of writes such a node as
        // its variable's name, not as a signal.
        signals += m.then_of(n)->is_terminal() && m.else_of(n)->is_terminal() ? 0 : 1;
        todo.push_back(m.then_of(n));
        todo.push_back(m.else_of(n));
    }
    return signals > bound;
}

// A chart's expression: its BDD when that stays small, else its operators.
struct expression_function {
    bool built = false;
    bdd function;  // when built
    expression_tree tree;
};

// Writes `.names` covers: columns in order of first use; a row that asks one
// column for both values is empty and left out.
void write_cover(std::string& out, std::string_view target, const std::vector<cube>& rows)
{
    // Columns come in order of first use across all rows, so a transition's upstream steps come
    // before its receptivity's literals.
    std::vector<std::string_view> columns;
    std::unordered_map<std::string_view, std::size_t> column_of;
    for (const cube& row : rows)
        for (const literal& l : row)
            if (column_of.emplace(l.name, columns.size()).second)
                columns.push_back(l.name);
    out += ".names";
    for (std::string_view c : columns)
        out.append(" ").append(c);
    out.append(" ").append(target).append("\n");
    for (const cube& row : rows) {
        // Each row starts with '-' in every column, meaning the column is not asked. Example: rows
        // {a=1, b=0} and {b=1} over columns a, b give "10 1" and "-1 1".
        std::string bits(columns.size(), '-');
        bool empty = false;
        for (const literal& l : row) {
            char& bit = bits[column_of[l.name]];
            const char want = l.value ? '1' : '0';
            // A second literal on a column already set to the other value makes the row empty, as
            // in a AND NOT a; only `empty` records it, and the bit is overwritten.
            empty = empty || (bit != '-' && bit != want);
            bit = want;
        }
        if (!empty)
            out.append(bits).append(bits.empty() ? "1\n" : " 1\n");
    }
}

class compiler {
public:
    compiler(const tpen_fichier& chart, std::string_view file, compile_depth depth)
        : chart_(chart), file_(file), depth_(depth)
    {
    }

    compiled_chart run()
    {
        // Every check only records its errors, so one run reports all of them. declare_variables
        // must run before read_expressions: the step variables then take the lowest indices, which
        // read_after relies on.
        check_signals();
        check_steps();
        check_transitions();
        declare_variables();
        read_expressions();
        check_assertions();
        // The warnings about reach and the automaton are produced only for a chart without errors,
        // so they never index an action's output or a step position that was refused.
        if (result_.errors.empty()) {
            warn_hierarchy_and_reach();
            if (depth_ == compile_depth::automaton)
                result_.blif = automaton();
            result_.ok = true;
        }
        // result_ is moved out, so run() is called once per compiler.
        return std::move(result_);
    }

private:
    using about = std::vector<compile_subject>;

    void error(const std::string& what, about subjects = {})
    {
        // The note keeps a copy of the prefixed text just pushed, together with the subjects it
        // concerns.
        result_.errors.push_back(file_ + ": " + what);
        result_.notes.push_back({compile_note::error, result_.errors.back(), std::move(subjects)});
    }

    void warning(const std::string& what, about subjects = {})
    {
        result_.warnings.push_back(file_ + ": warning: " + what);
        result_.notes.push_back({compile_note::warning, result_.warnings.back(), std::move(subjects)});
    }

    void hint(const std::string& what, about subjects)
    {
        // Hints go to the warnings list; only their note kind tells them apart.
        result_.warnings.push_back(file_ + ": hint: " + what);
        result_.notes.push_back({compile_note::hint, result_.warnings.back(), std::move(subjects)});
    }

    static about step_subjects(const std::vector<int>& steps)
    {
        about subjects;
        for (int s : steps)
            subjects.push_back({compile_subject::step, s});
        return subjects;
    }

    const tpen_etape& step(int s) const { return chart_.table_etapes[static_cast<std::size_t>(s)]; }
    std::string x(int s) const { return automaton_names::step_variable(step(s).nom); }
    std::string n(int s) const { return automaton_names::next_step(step(s).nom); }
    std::string t(int k) const { return automaton_names::transition(chart_.table_transitions[static_cast<std::size_t>(k)].numero); }

    std::string output_name(int o) const
    {
        // An action's output index may be out of range, which check_steps reports, so the message
        // shows the raw number instead of a name.
        return o >= 0 && o < chart_.nbr_outputs() ? quoted(chart_.table_outputs[static_cast<std::size_t>(o)].nom())
                                                  : std::to_string(o);
    }

    void check_signals()
    {
        std::set<std::string> inputs;
        for (int i = 0; i < chart_.nbr_inputs(); ++i) {
            const gt_declaration_variables& d = chart_.table_inputs[static_cast<std::size_t>(i)];
            const about input{{compile_subject::input, i}};
            check_name("input " + quoted(d.nom()), d.nom(), input);
            // `inputs` is complete before the outputs are checked, so an output is compared
            // against every input, whatever the order of declaration.
            if (!inputs.insert(d.nom()).second)
                error("input " + quoted(d.nom()) + " is declared twice", input);
        }
        std::set<std::string> outputs;
        for (int o = 0; o < chart_.nbr_outputs(); ++o) {
            const std::string name = chart_.table_outputs[static_cast<std::size_t>(o)].nom();
            const std::string what = "output " + std::to_string(o) + " " + quoted(name);
            const about output{{compile_subject::output, o}};
            check_name(what, name, output);
            if (!outputs.insert(name).second)
                error(what + " is declared twice", output);
            if (inputs.count(name) != 0)
                error(what + " is named like an input", output);
        }
    }

    void check_name(const std::string& what, const std::string& name, const about& subject)
    {
        if (!blif_name(name))
            error(what + ": a signal name is letters, digits and underscores, not starting with a digit", subject);
        else if (automaton_names::is_reserved(name))
            error(what + ": the name is kept for the automaton's own signals (X<n>, N<n>, T<n>, EXPORTED_...)",
                  subject);
    }

    void check_steps()
    {
        std::map<std::string, int> first;
        for (int s = 0; s < chart_.nbr_etapes(); ++s) {
            // `first` maps each step name to its first position; each repeat is reported with that
            // position and its own.
            const auto [at, fresh] = first.emplace(step(s).nom, s);
            if (!fresh)
                error("step " + step(s).nom + " is written twice (step positions " + std::to_string(at->second) +
                      " and " + std::to_string(s) + ")",
                      step_subjects({at->second, s}));
            for (std::size_t k = 0; k < step(s).actions.size(); ++k)
                if (const tpen_action& a = step(s).actions[k]; a.ident_output < 0 || a.ident_output >= chart_.nbr_outputs())
                    error("step " + step(s).nom + ": an action drives output " + std::to_string(a.ident_output) +
                              ", but the chart declares " + std::to_string(chart_.nbr_outputs()) + " outputs",
                          {{compile_subject::action, s, static_cast<int>(k)}});
        }
    }

    void check_transitions()
    {
        std::map<int, std::size_t> first;
        for (std::size_t k = 0; k < chart_.table_transitions.size(); ++k) {
            const int number = chart_.table_transitions[k].numero;
            // Duplicate transition numbers are found the same way, on the normalised table.
            const auto [at, fresh] = first.emplace(number, k);
            if (!fresh)
                error("transition " + std::to_string(number) + " is written twice (transition positions " +
                          std::to_string(at->second) + " and " + std::to_string(k) + ")",
                      {{compile_subject::transition, static_cast<int>(at->second)},
                       {compile_subject::transition, static_cast<int>(k)}});
        }
        // The step lists are checked on the transitions as read, whose lists are unfiltered, so
        // every position written after FR: and TO: is seen.
        for (std::size_t k = 0; k < chart_.table_transitions_lues.size(); ++k) {
            const tpe_transition& raw = chart_.table_transitions_lues[k];
            check_step_list(raw.ident, "FR:", raw.liste_etapes_p, static_cast<int>(k));
            check_step_list(raw.ident, "TO:", raw.liste_etapes_s, static_cast<int>(k));
        }
    }

    void check_step_list(int number, const char* list, const std::vector<int>& steps, int position)
    {
        for (int s : steps)
            if (s < 0 || s >= chart_.nbr_etapes())
                error("transition " + std::to_string(number) + ": step position " + std::to_string(s) + " after " +
                          list + " is out of range (the chart has " + std::to_string(chart_.nbr_etapes()) +
                          " steps, positions from 0)",
                      {{compile_subject::transition, position}});
    }

    // Step variables first: a transition's cover then reads like its chart,
    // its upstream steps before its receptivity.
    void declare_variables()
    {
        // Declares a name once; a name already known keeps its index and is not pushed again, so
        // var_names_ stays indexed by variable.
        const auto declare = [this](const std::string& name) {
            if (manager_.Index_var_by_name(name) < 0) {
                manager_.New_var_last(name);
                var_names_.push_back(name);
            }
        };
        for (int s = 0; s < chart_.nbr_etapes(); ++s)
            declare(x(s));
        // Every index below this one is a step variable. This holds because nothing is declared
        // before the steps.
        step_variables_ = manager_.variable_count();
        for (const gt_declaration_variables& d : chart_.table_inputs)
            declare(d.nom());
    }

    // An action's condition reads the situation the reaction reaches: its
    // X<n> are the steps' next states N<n>. Timers still read the runs
    // before the reaction, as receptivities do.
    void read_expressions()
    {
        // Receptivities read the steps as they stand before the reaction (the default); only
        // action conditions read the reached situation.
        const step_reading reached = step_reading::after;
        for (std::size_t k = 0; k < chart_.table_transitions.size(); ++k) {
            const tpen_transition& tr = chart_.table_transitions[k];
            const std::string what = "transition " + std::to_string(tr.numero);
            receptivities_.push_back(expression(tr.receptivite, false, what, "receptivity",
                                                {{compile_subject::transition, static_cast<int>(k)}}));
        }
        // `written` counts actions over all steps in file order, matching
        // table_qualificatifs_ecrits; when that list is shorter, the qualifier warning is simply
        // skipped.
        std::size_t written = 0;
        for (int s = 0; s < chart_.nbr_etapes(); ++s) {
            conditions_.emplace_back();
            for (std::size_t k = 0; k < step(s).actions.size(); ++k) {
                const tpen_action& a = step(s).actions[k];
                const std::string what = "step " + step(s).nom + ", action on output " + output_name(a.ident_output);
                const about action{{compile_subject::action, s, static_cast<int>(k)}};
                if (written < chart_.table_qualificatifs_ecrits.size()) {
                    const std::string& letters = chart_.table_qualificatifs_ecrits[written];
                    if (letters != "N" && letters != "P")
                        warning(what + ": qualifier " + quoted(letters) + " is compiled as N", action);
                }
                ++written;
                // conditions_ gets one entry per action, even for a refused expression, so
                // outputs() can index it by step and action.
                conditions_.back().push_back(expression(a.condition, true, what, "condition", action, reached));
            }
        }
    }

    enum class step_reading { before, after };

    expression_function expression(const std::string& text, bool empty_is_true, const std::string& what, const char* kind,
                                   const about& subject, step_reading steps = step_reading::before)
    {
        // learn_names runs right after the parse, to record every variable the parse declared.
        // Only then may read_after add next-step variables, since next_variable assumes var_names_
        // holds every index up to the end.
        chart_expression e = parse_chart_tree(manager_, text, empty_is_true);
        learn_names();
        if (e.ok && steps == step_reading::after)
            read_after(e.tree);
        if (!e.ok) {
            error(what + ": " + kind + " " + quoted(expression_excerpt(text)) + " refused: " + e.error, subject);
            // A refused expression comes back unbuilt with an empty tree. Its error keeps run()
            // from writing the automaton, so that tree is never compiled.
            return {};
        }
        // The priority is only warned about; a receptivity adds that every firable transition
        // fires together.
        if (e.priority != 0)
            warning(what + ": priority <" + std::to_string(e.priority) + "> ignored" +
                        (empty_is_true ? "" : ": all firable transitions fire together"),
                    subject);
        expression_function f{false, {}, std::move(e.tree)};
        // The BDD is built only for the automaton; checks alone need just the tree.
        if (depth_ == compile_depth::automaton)
            build(f);
        return f;
    }

    // Timers are declared as the texts name them.
    void learn_names()
    {
        // Picks up the variables added since the last call, in index order; names of timer form
        // also become automaton inputs.
        for (long v = static_cast<long>(var_names_.size()); v < manager_.variable_count(); ++v) {
            var_names_.push_back(manager_.Name_var_by_index(v));
            if (automaton_names::is_timer_form(var_names_.back()))
                timers_.push_back(var_names_.back());
        }
    }

    void read_after(expression_tree& tree)
    {
        // Only indices below step_variables_ are step variables; each is switched to its
        // next-state variable, so a condition's X<n> reads N<n>.
        for (expression_tree::node& node : tree.nodes)
            if (node.op == expression_tree::kind::variable && node.variable < step_variables_)
                node.variable = next_variable(node.variable);
    }

    long next_variable(long step_variable)
    {
        // Drops the first character of the step variable's name to get the step's own text, then
        // takes that step's next-state name.
        const std::string name = automaton_names::next_step(std::string_view(var_names_[static_cast<std::size_t>(step_variable)]).substr(1));
        const long known = manager_.Index_var_by_name(name);
        // A next-state variable named by an earlier condition is reused, not declared again.
        if (known >= 0)
            return known;
        manager_.New_var_last(name);
        var_names_.push_back(name);
        return manager_.variable_count() - 1;
    }

    // The BDD follows the declaration order, in which a function may need
    // exponentially many nodes: the build stops at a bound linear in the
    // text, and the expression then goes through its operators. The limit
    // on the whole text bounds a single operation; the bound on the text read
    // so far stops the build as soon as it grows faster than the text.
    void build(expression_function& f)
    {
        const long terms = static_cast<long>(f.tree.nodes.size());
        const long start = manager_.node_count();
        // Example: starting at 1000 manager nodes with a 10-node tree, the whole build may reach
        // 1000 + 64 + 4 × 10 = 1104 nodes, but after three tree nodes only 1000 + 64 + 12 = 1076.
        const auto bound = [start](long read) { return start + bdd_nodes_base + bdd_nodes_per_term * read; };
        const node_limit_scope scope(manager_, bound(terms));
        std::vector<bdd> values;
        values.reserve(f.tree.nodes.size());
        try {
            for (long place = 0; place < terms; ++place) {
                // The tree's nodes are read in place order, each built from values already pushed,
                // so the last value is the root's function.
                values.push_back(function_of(manager_, f.tree, place, values));
                // Leaving here, or through the exception, leaves f.built false, and cubes_of then
                // goes through the operators.
                if (manager_.node_count() > bound(place + 1))
                    return;
            }
        } catch (const bdd_node_limit&) {
            return;
        }
        f.built = true;
        f.function = values.back();
    }

    // The simulator checks the assertions before each reaction, on the inputs
    // alone: a step or an output has no value of this reaction yet, so an
    // assertion naming one would refuse every reaction.
    void check_assertions()
    {
        // A manager of its own, holding the inputs then the outputs, so assertions never add
        // variables to the automaton's manager. Indices from `inputs` on are outputs.
        bddpp_manager names;
        const auto declare = [&names](const gt_declaration_variables& d) {
            if (names.Index_var_by_name(d.nom()) < 0)
                names.New_var_last(d.nom());
        };
        std::for_each(chart_.table_inputs.begin(), chart_.table_inputs.end(), declare);
        const long inputs = names.variable_count();
        std::for_each(chart_.table_outputs.begin(), chart_.table_outputs.end(), declare);
        for (std::size_t k = 0; k < chart_.table_assertions_textuelle.size(); ++k) {
            const std::string& text = chart_.table_assertions_textuelle[k];
            const std::string what = "assertion " + std::to_string(k + 1) + " " + quoted(expression_excerpt(text)) + " refused: ";
            const about assertion{{compile_subject::assertion, static_cast<int>(k)}};
            // Timers are refused in assertions; the error text comes from the parse.
            const chart_expression e = parse_chart_expression(names, text, false, timer_atoms::refused);
            if (!e.ok) {
                error(what + e.error, assertion);
                continue;
            }
            if (e.priority != 0)
                error(what + "a priority means nothing in an assertion", assertion);
            // Only the variables the function depends on are tested, and the loop breaks at the
            // first output, so an assertion gets one such error.
            for (long index : names.set_of_index_depend_on(e.function))
                if (index >= inputs) {
                    error(what + "output " + quoted(names.Name_var_by_index(index)) + " is not an input", assertion);
                    break;
                }
        }
    }

    void warn_hierarchy_and_reach()
    {
        const std::vector<int> hierarchy = steps_where([&](int s) { return hierarchical(step(s).type); });
        if (!hierarchy.empty())
            warning("macro-steps, their expansions and encapsulated steps compile as ordinary steps "
                    "(initial for EIS and SEIS): their hierarchy is not compiled",
                    step_subjects(hierarchy));
        // The lists are read as written, as positions; the identity also sends every value through
        // reached_steps' own range check.
        const std::vector<char> reached = reached_steps([](int position) { return position; });
        const std::vector<int> unreached = steps_where([&](int s) { return !reached[static_cast<std::size_t>(s)]; });
        if (!unreached.empty())
            warning(step_list(unreached) + (unreached.size() == 1 ? " cannot" : " can never") +
                        " be reached from an initial step",
                    step_subjects(unreached));
        // The hint appears only when reading the lists as numbers reaches strictly more steps than
        // reading them as positions.
        if (const std::vector<int> by_number = reached_by_numbers(reached, unreached); !by_number.empty())
            hint("the FR: and TO: lists hold positions in the Step: section (the first step is 0), not step numbers; "
                 "read as step numbers, they would reach " + step_list(by_number),
                 step_subjects(by_number));
        const std::vector<int> dead_ends =
            steps_where([&](int s) { return !is_initial(step(s).type) && step(s).post.empty(); });
        if (!dead_ends.empty())
            warning(step_list(dead_ends) + " can never be left: no transition leaves " +
                        (dead_ends.size() == 1 ? "it" : "them"),
                    step_subjects(dead_ends));
    }

    std::vector<int> steps_where(const std::function<bool(int)>& holds) const
    {
        std::vector<int> steps;
        for (int s = 0; s < chart_.nbr_etapes(); ++s)
            if (holds(s))
                steps.push_back(s);
        return steps;
    }

    // "step 3" or "steps 2, 3", naming ten steps at most.
    std::string step_list(const std::vector<int>& steps) const
    {
        std::string text = steps.size() == 1 ? "step " : "steps ";
        // Example: positions of steps named 2 and 3 give "steps 2, 3"; twelve steps list ten
        // names, then " and 2 more".
        for (std::size_t k = 0; k < steps.size() && k < 10; ++k)
            text += (k == 0 ? "" : ", ") + step(steps[k]).nom;
        if (steps.size() > 10)
            text += " and " + std::to_string(steps.size() - 10) + " more";
        return text;
    }

    // The steps reached from the initial ones and from the transitions
    // without upstream steps, the transitions' lists read through `step_of`
    // (a value as written to a step position, -1 for none).
    std::vector<char> reached_steps(const std::function<int(int)>& step_of) const
    {
        const std::size_t steps = static_cast<std::size_t>(chart_.nbr_etapes());
        // leaving[s] lists the transitions with step s upstream, and entered[k] the steps
        // transition k enters, both by position after step_of.
        std::vector<std::vector<int>> leaving(steps), entered(chart_.table_transitions_lues.size());
        std::vector<char> reached(steps, 0);
        std::vector<int> todo;
        const auto reach = [&](int s) {
            // A value that step_of sends to -1 is ignored. Positions out of range reach only a
            // chart with errors, which never gets here.
            if (s >= 0 && !reached[static_cast<std::size_t>(s)]) {
                reached[static_cast<std::size_t>(s)] = 1;
                todo.push_back(s);
            }
        };
        for (std::size_t k = 0; k < entered.size(); ++k) {
            const tpe_transition& raw = chart_.table_transitions_lues[k];
            for (int v : raw.liste_etapes_s)
                entered[k].push_back(step_of(v));
            for (int v : raw.liste_etapes_p)
                if (const int s = step_of(v); s >= 0)
                    leaving[static_cast<std::size_t>(s)].push_back(static_cast<int>(k));
            // A transition without upstream steps can always fire, so its downstream steps are
            // reached regardless.
            if (raw.liste_etapes_p.empty())
                std::for_each(entered[k].begin(), entered[k].end(), reach);
        }
        for (int s = 0; s < chart_.nbr_etapes(); ++s)
            if (is_initial(step(s).type))
                reach(s);
        // Depth-first walk: a reached step reaches every step entered by a transition it is
        // upstream of. Each step is pushed once, thanks to `reached`.
        while (!todo.empty()) {
            const int s = todo.back();
            todo.pop_back();
            for (int k : leaving[static_cast<std::size_t>(s)])
                std::for_each(entered[static_cast<std::size_t>(k)].begin(), entered[static_cast<std::size_t>(k)].end(),
                              reach);
        }
        return reached;
    }

    // An author who wrote step numbers in the lists, where positions are
    // read, gets a chart that sticks: the unreached steps that the lists
    // would reach if they were read as numbers, when that reading reaches
    // more steps in all (a chart whose lists are right may reach a step or
    // two by chance when read the other way).
    std::vector<int> reached_by_numbers(const std::vector<char>& reached, const std::vector<int>& unreached) const
    {
        if (unreached.empty())
            return {};
        std::map<int, int> position_of;
        for (int s = 0; s < chart_.nbr_etapes(); ++s) {
            const std::string& nom = step(s).nom;
            int number = 0;
            // Only names that parse as an int get a number. A duplicated number keeps the first
            // position, since emplace does not overwrite.
            if (std::from_chars(nom.data(), nom.data() + nom.size(), number).ec == std::errc())
                position_of.emplace(number, s);
        }
        const std::vector<char> by_number = reached_steps([&](int number) {
            const auto at = position_of.find(number);
            return at == position_of.end() ? -1 : at->second;
        });
        // With fewer or as many steps reached the other way, the positions are taken as intended
        // and no hint is given.
        if (std::count(by_number.begin(), by_number.end(), 1) <= std::count(reached.begin(), reached.end(), 1))
            return {};
        std::vector<int> steps;
        std::copy_if(unreached.begin(), unreached.end(), std::back_inserter(steps),
                     [&](int s) { return by_number[static_cast<std::size_t>(s)] != 0; });
        return steps;
    }

    std::string automaton()
    {
        // Sections come in this order: the nodes_ and operators_ texts are filled while
        // transitions() and outputs() run, so they are appended last.
        std::string text = declarations();
        text += "\n# transitions: T<t> fires when its upstream steps are active and its receptivity holds\n";
        text += transitions();
        text += "# steps: active after the reaction unless a transition leaving fires, or when one entering fires\n";
        text += steps();
        text += "# actions: N while the step is active, P when it has just become active\n";
        text += outputs();
        if (!nodes_.empty())
            text += "# one signal per BDD node of the larger expressions\n" + nodes_;
        if (!operators_.empty())
            text += "# one signal per operator of the expressions larger as graphs, and the parts of long ORs\n" +
                    operators_;
        return text + ".end\n";
    }

    std::string declarations() const
    {
        std::string text = "# Chart " + chart_.nom_module + " compiled by tq5-compile: " +
                           std::to_string(chart_.nbr_etapes()) + " steps, " +
                           std::to_string(chart_.table_transitions.size()) + " transitions.\n";
        // A module name that is not a valid name is written with a leading underscore.
        text += ".model " + (blif_name(chart_.nom_module) ? chart_.nom_module : "_" + chart_.nom_module) + "\n";
        if (chart_.nbr_inputs() + timers_.size() != 0) {
            text += ".inputs";
            for (const gt_declaration_variables& d : chart_.table_inputs)
                text += " " + d.nom();
            for (const std::string& timer : timers_)
                text += " " + timer;
            text += "\n";
        }
        if (chart_.nbr_etapes() + chart_.nbr_outputs() != 0) {
            text += ".outputs";
            for (int s = 0; s < chart_.nbr_etapes(); ++s)
                text += " " + automaton_names::active_output(step(s).nom);
            for (const gt_declaration_variables& d : chart_.table_outputs)
                text += " " + d.nom();
            text += "\n";
        }
        for (int s = 0; s < chart_.nbr_etapes(); ++s)
            text += ".latch " + n(s) + " " + x(s) + (is_initial(step(s).type) ? " 1\n" : " 0\n");
        return text;
    }

    std::string transitions()
    {
        std::string text;
        for (std::size_t k = 0; k < chart_.table_transitions.size(); ++k) {
            cube upstream;
            for (int s : chart_.table_transitions[k].pre)
                upstream.push_back({x(s), true});
            std::vector<cube> rows;
            for (const cube& c : cubes_of(receptivities_[k]))
                rows.push_back(upstream + c);
            write_cover(text, t(static_cast<int>(k)), rows);
        }
        return text;
    }

    std::string steps()
    {
        std::string text;
        for (int s = 0; s < chart_.nbr_etapes(); ++s) {
            // Example: a step with leaving transitions 1 and 2 and entering transition 0 gives N =
            // X AND NOT T1 AND NOT T2, OR T0.
            std::vector<cube> rows{{{x(s), true}}};
            for (int k : step(s).post)
                rows.front().push_back({t(k), false});
            for (int k : step(s).pre)
                rows.push_back({{t(k), true}});
            write_any(text, n(s), rows);
        }
        text += "# exported activity: the steps active after the reaction\n";
        // Each exported activity copies N<s>, the step's state after the reaction.
        for (int s = 0; s < chart_.nbr_etapes(); ++s)
            write_cover(text, automaton_names::active_output(step(s).nom), {{{n(s), true}}});
        return text;
    }

    std::string outputs()
    {
        std::vector<std::vector<cube>> rows(static_cast<std::size_t>(chart_.nbr_outputs()));
        for (int s = 0; s < chart_.nbr_etapes(); ++s) {
            const std::vector<tpen_action>& actions = step(s).actions;
            for (std::size_t a = 0; a < actions.size(); ++a) {
                // An N action holds while the step is active after the reaction. P adds NOT X<s>,
                // so it holds only in the reaction that activates the step.
                cube when{{n(s), true}};
                if (actions[a].qualificatif == tpen_action::qualifier_P)
                    when.push_back({x(s), false});
                for (const cube& c : cubes_of(conditions_[static_cast<std::size_t>(s)][a]))
                    rows[static_cast<std::size_t>(actions[a].ident_output)].push_back(when + c);
            }
        }
        std::string text;
        for (int o = 0; o < chart_.nbr_outputs(); ++o)
            write_any(text, chart_.nom_output(o), rows[static_cast<std::size_t>(o)]);
        return text;
    }

    // The function as rows of a cover: its paths to 1 when there are few,
    // else one literal on the signal of its BDD's root, or on the signal of
    // its text's last operator when the BDD has more nodes than the text
    // has operators.
    std::vector<cube> cubes_of(const expression_function& e)
    {
        // An unbuilt expression goes through its operators.
        if (!e.built)
            return cubes_of(gate(e.tree, e.tree.root()));
        const bdd& f = e.function;
        std::vector<cube> rows;
        // A constant false function gives no rows. The path walk then tries a flat cover, within
        // the budget and the row limit.
        if (manager_.Bdd_is_zero_tautologic(f))
            return rows;
        cube path;
        int budget = flat_budget;
        if (paths(f, path, rows, budget))
            return rows;
        // When the BDD would need more node signals than the text has operators, the operators are
        // cheaper.
        if (graph_larger_than(f, operator_count(e.tree)))
            return cubes_of(gate(e.tree, e.tree.root()));
        return {{signal_of(f)}};
    }

    static std::vector<cube> cubes_of(const term& t)
    {
        if (t.constant)
            return t.value ? std::vector<cube>{cube{}} : std::vector<cube>{};
        return {{t.signal}};
    }

    // One signal per operator; a run of the same associative operator is one
    // operator, so that a long text stays a shallow network.
    term gate(const expression_tree& tree, long place)
    {
        using kind = expression_tree::kind;
        const expression_tree::node& n = tree.at(place);
        switch (n.op) {
        case kind::zero: return constant_term(false);
        case kind::one: return constant_term(true);
        case kind::variable: return {false, false, {var_names_[static_cast<std::size_t>(n.variable)], true}};
        case kind::negation: return negated(gate(tree, n.left));
        case kind::conjunction:
        case kind::disjunction: return associative_gate(tree, place);
        case kind::exclusion:
        case kind::equivalence: break;
        }
        const term left = gate(tree, n.left);
        const term right = gate(tree, n.right);
        const bool equivalence = n.op == kind::equivalence;
        // Folds a constant side. Example: 1 XOR r has equivalence false and left.value true, which
        // differ, so the result is NOT r.
        if (left.constant)
            return left.value == equivalence ? right : negated(right);
        if (right.constant)
            return right.value == equivalence ? left : negated(left);
        // XOR as two rows, l AND NOT r or NOT l AND r; equivalence negates that signal's literal
        // instead of writing a second cover.
        const term difference = operator_term({{left.signal, !right.signal}, {!left.signal, right.signal}});
        return equivalence ? negated(difference) : difference;
    }

    term associative_gate(const expression_tree& tree, long place)
    {
        const expression_tree::kind op = tree.at(place).op;
        const bool conjunction = op == expression_tree::kind::conjunction;
        std::vector<literal> operands;
        std::vector<long> todo{place};
        while (!todo.empty()) {
            const long at = todo.back();
            todo.pop_back();
            if (tree.at(at).op == op) {
                // Right is pushed before left, so the left operand is popped first and the
                // operands keep their text order.
                todo.push_back(tree.at(at).right);
                todo.push_back(tree.at(at).left);
                continue;
            }
            const term t = gate(tree, at);
            // An absorbing constant (0 in an AND, 1 in an OR) decides the whole run; a neutral one
            // is dropped.
            if (t.constant && t.value != conjunction)
                return t;
            if (!t.constant)
                operands.push_back(t.signal);
        }
        // Only neutral constants were met, so the run is the neutral constant itself.
        if (operands.empty())
            return constant_term(conjunction);
        if (operands.size() == 1)
            return {false, false, operands.front()};
        // An AND is one row of every operand; an OR is one row per operand, and write_any splits a
        // long one into groups.
        if (conjunction)
            return operator_term({operands});
        std::vector<cube> rows;
        for (const literal& l : operands)
            rows.push_back({l});
        return operator_term(rows);
    }

    term operator_term(const std::vector<cube>& rows)
    {
        // Each operator signal takes the next number of a counter shared with write_any's groups,
        // so no two share a name.
        std::string name = automaton_names::operator_signal(operator_signals_++);
        write_any(operators_, name, rows);
        return {false, false, {std::move(name), true}};
    }

    // A cover as it is written, unless it asks many rows for many columns:
    // then groups of rows go to signals of their own, ORed the same way.
    void write_any(std::string& out, std::string_view target, const std::vector<cube>& rows)
    {
        // A cover stays flat when it has few rows or few columns. Example: 40 rows over 20 columns
        // give five group signals of 8 rows, then a flat 5-row OR of them.
        if (rows.size() <= flat_rows || columns_of(rows) <= flat_rows) {
            write_cover(out, target, rows);
            return;
        }
        std::vector<cube> groups;
        for (std::size_t first = 0; first < rows.size(); first += or_fan_in) {
            const std::vector<cube> group(rows.begin() + static_cast<long>(first),
                                          rows.begin() + static_cast<long>(std::min(rows.size(), first + or_fan_in)));
            std::string name = automaton_names::operator_signal(operator_signals_++);
            write_cover(operators_, name, group);
            groups.push_back({{std::move(name), true}});
        }
        // The groups are ORed again through write_any, so a very long OR becomes a tree of depth
        // that grows with the logarithm of its rows.
        write_any(out, target, groups);
    }

    static std::size_t columns_of(const std::vector<cube>& rows)
    {
        std::unordered_set<std::string_view> columns;
        for (const cube& row : rows)
            for (const literal& l : row)
                columns.insert(l.name);
        return columns.size();
    }

    // A non-constant function as one literal: a variable's own name when it
    // is one, else the signal of its BDD's root.
    literal signal_of(const bdd& f)
    {
        const flat_graphs::root r = graphs_.add(f);
        return signal_of(r.place, r.link);
    }

    literal signal_of(int place, int link)
    {
        const flat_node& n = graphs_.nodes()[static_cast<std::size_t>(place)];
        // A node without children and with else_link -1 is written as its variable's own name.
        const bool variable = n.then_child == 0 && n.else_child == 0 && n.else_link == -1;
        return {variable ? var_names_[static_cast<std::size_t>(n.position)] : node_signal(place), link == 1};
    }

    bool paths(const bdd& f, cube& path, std::vector<cube>& rows, int& budget)
    {
        // Every call spends one unit, leaves included, so a large graph fails after at most
        // flat_budget calls.
        if (--budget < 0)
            return false;
        if (manager_.Bdd_is_zero_tautologic(f))
            return true;
        if (manager_.Bdd_is_one_tautologic(f)) {
            rows.push_back(path);
            // Past flat_rows rows the flat cover is abandoned and the caller falls back to
            // signals.
            return rows.size() <= flat_rows;
        }
        // The then branch asks the variable for 1 and the else branch for 0; the literal is popped
        // so `path` is unchanged on return.
        path.push_back({var_name(f), true});
        bool ok = paths(manager_.Bdd_then(f), path, rows, budget);
        path.back().value = false;
        ok = ok && paths(manager_.Bdd_else(f), path, rows, budget);
        path.pop_back();
        return ok;
    }

    const std::string& var_name(const bdd& f) const
    {
        return var_names_[static_cast<std::size_t>(manager_.Bdd_if_index(f))];
    }

    // The node's function without a complement on its way in (its then edge
    // never has one); each node is written once, whatever the number of
    // expressions that share it.
    std::string node_signal(int place)
    {
        // Memoised by place, so a node shared by several expressions is written once.
        if (const auto known = node_names_.find(place); known != node_names_.end())
            return known->second;
        const flat_node n = graphs_.nodes()[static_cast<std::size_t>(place)];
        const std::string& variable = var_names_[static_cast<std::size_t>(n.position)];
        std::vector<cube> rows;
        rows.push_back({{variable, true}});
        // A then_child of 0 leaves the first row as the variable alone.
        if (n.then_child != 0)
            rows.back().push_back(signal_of(n.then_child, 1));
        if (n.else_child != 0)
            rows.push_back({{variable, false}, signal_of(n.else_child, n.else_link)});
        else if (n.else_link == 1)
            rows.push_back({{variable, false}});
        // The name is taken from the map's size before insertion, so the nodes are numbered 0, 1,
        // 2 in order of first use.
        std::string name = automaton_names::node_signal(node_names_.size());
        node_names_.emplace(place, name);
        write_cover(nodes_, name, rows);
        return name;
    }

    const tpen_fichier& chart_;
    std::string file_;
    compile_depth depth_;
    bddpp_manager manager_;
    std::vector<std::string> var_names_;  // by variable index
    // Indices below this are steps, so read_after can tell steps from inputs by index alone.
    long step_variables_ = 0;             // the first variables: the steps' X<s>
    std::vector<std::string> timers_;     // the timer inputs, in the order first written
    // Indexed like table_transitions, which transitions() reads in parallel.
    std::vector<expression_function> receptivities_;      // by transition position
    std::vector<std::vector<expression_function>> conditions_;  // by step position, then action
    // Declared after manager_, so it is built with a manager that already exists.
    flat_graphs graphs_{manager_};
    std::unordered_map<int, std::string> node_names_;  // by place in graphs_
    std::string nodes_;
    std::string operators_;
    // Shared by operator_term and write_any's groups.
    std::size_t operator_signals_ = 0;
    compiled_chart result_;
};

}  // namespace

compiled_chart compile_chart(const tpen_fichier& chart, std::string_view file_name, compile_depth depth)
{
    // A fresh compiler for each call, since run() moves its result out.
    return compiler(chart, file_name, depth).run();
}
