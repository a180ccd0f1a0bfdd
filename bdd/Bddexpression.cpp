/*
 * Equations each define one BDD variable as a function of others, and a forest tables them by
 * variable index. For each variable it keeps sorted lists of the variables the function reads
 * (from_) and of those that read it (to_), plus early and late dates: the longest weighted chain
 * before and after it. learn_expression updates the lists and pushes dates on incrementally, while
 * compute_dates rebuilds them when the level count is 0, in one topological pass when it can and
 * by bounded propagation otherwise. Dates beyond the variable count reveal loops, sorted_by orders
 * indexes by date, and the text output goes through text_out.
 */
#include "Bddexpression.h"

#include "text_out.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <iostream>

// An equation without a forest is marked abstract and left unregistered; with one, the variable
// may be new to the manager, so the tables are grown before the equation is learnt.
Bddexpression::Bddexpression(std::string name_, Bddexpressionwood* wood_, const bdd& variable_, const bdd& function_)
    : wood(wood_), name(std::move(name_)), abstract(wood_ == nullptr ? 1 : 0)
{
    if (wood == nullptr)
        return;
    variable = variable_;
    function = function_;
    wood->update_bdd_vars();
    wood->learn_expression(this);
}

// The index of the defined variable in the forest, or -1.
long Bddexpression::index_in_wood() const
{
    // An index the forest's tables do not yet cover counts as no variable.
    const long i = variable.node() == nullptr ? -1 : wood->manager()->index_of_node(variable.node());
    return i < wood->Nb_bdd_vars() ? i : -1;
}

void Bddexpression::setEarlyDate(long d)
{
    if (wood == nullptr) {
        std::cerr << "Error in Bddexpression::setEarlyDate(): wood not defined!\n";
        return;
    }
    if (const long i = index_in_wood(); i >= 0) {
        // The date is reset first because a propagation skips a variable whose nonzero date is
        // already at least the new one: with early date 5, setEarlyDate(3) would otherwise change
        // nothing.
        wood->early_[static_cast<std::size_t>(i)] = 0;
        wood->early_propagation(i, d);
    }
}

void Bddexpression::setLateDate(long d)
{
    if (wood == nullptr)
        return;
    if (const long i = index_in_wood(); i >= 0) {
        wood->late_[static_cast<std::size_t>(i)] = 0;
        wood->late_propagation(i, d);
    }
}

const std::string& Bddexpression::sum_of_products() const
{
    // The text is cached and built again only when the function has changed since.
    if (shown_text_.empty() || shown_function_ != function) {
        // Most equations of a chart are one product of literals (a constant
        // included): that product is its own cover, written without looking
        // for a smaller one.
        bddpp_manager& m = *wood->manager();
        shown_text_ = m.Bdd_is_cube(function)
                          ? m.Print_product_to_String_pref_suff(" * ", "!", "", function, "", "")
                          : m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", function, "", "", 1);
        shown_function_ = function;
    }
    return shown_text_;
}

namespace {

// The forest's text holds every equation of the automaton: it is made in
// blocks, numbers formatted by hand, rather than piece by piece through a
// stream, and reads as a stream would have written it.
template <class Indexes> void put_set(tq5::text_out& out, const Indexes& s)
{
    // Writes the indexes between braces, separated by commas: {1,4,7}.
    out << '{';
    bool first = true;
    for (long x : s) {
        if (!first)
            out << ',';
        first = false;
        out << x;
    }
    out << '}';
}

void put_expression(tq5::text_out& out, const Bddexpression& e)
{
    out << "(" << static_cast<const void*>(&e) << ") <" << e.name << "> [type:" << e.type << "]";
    // Without a forest there is no manager to name the variable or print the function, so only the
    // definition of an abstract equation can be shown.
    if (e.wood == nullptr) {
        if (e.abstract)
            out << "- = " << e.definition << "()";
        return;
    }
    bddpp_manager* m = e.wood->manager();
    if (m == nullptr)
        return;
    if (e.variable.node() == nullptr)
        out << "-";
    else
        out << m->Name_var_by_bdd(e.variable);
    out << " = ";
    if (e.function.node() != nullptr) {
        out << e.sum_of_products();
        if (e.abstract)
            out << "warning ABSTRACTION by " << e.definition << "()!";
    } else if (e.abstract) {
        out << e.definition << "()";
    } else {
        out << "--";
    }
    out << "  weight: " << e.weight << " usertype: " << e.type;
}

}

std::string set_text(const index_list& s)
{
    std::string t;
    tq5::text_out out(t);
    put_set(out, s);
    return t;
}

std::ostream& operator<<(std::ostream& os, const Bddexpression& e)
{
    tq5::text_out out(os);
    put_expression(out, e);
    return os;
}

// The table capacity is capped at 2^29 entries, and growing beyond it ends the program.
static constexpr long max_capacity = 1L << 29;

Bddexpressionwood::Bddexpressionwood(bddpp_manager* manager) : manager_(manager)
{
    grow_to(manager_->variable_count(), "in Bddexpression: Nb bdd vars reached!");
}

void Bddexpressionwood::grow_to(long count, const char* who)
{
    long capacity = capacity_;
    // The capacity doubles until it holds `count`: from 8, a count of 9 gives 16.
    while (capacity < count) {
        capacity *= 2;
        if (capacity > max_capacity) {
            std::cerr << who << "\nprogram aborted ...\n";
            std::exit(1);
        }
    }
    capacity_ = capacity;
    nb_vars_ = count;
    const std::size_t n = static_cast<std::size_t>(capacity);
    // Variables are declared one by one: the tables grow only when the capacity doubles.
    if (table_.size() == n)
        return;
    table_.resize(n, nullptr);
    from_.resize(n);
    early_.resize(n, 0);
    to_.resize(n);
    late_.resize(n, 0);
}

bdd Bddexpressionwood::New_var_last(std::string_view name)
{
    const bdd v = manager_->New_var_last(name);
    update_bdd_vars();
    return v;
}

void Bddexpressionwood::update_bdd_vars()
{
    earliest_valid_ = false;
    if (manager_->variable_count() > nb_vars_)
        grow_to(manager_->variable_count(), "in Bddexpressionwood: Nb bdd vars reached!");
}

const index_list& Bddexpressionwood::expression_indexes() const
{
    // A rebuild scans the table in index order, so the list is always ascending.
    if (!indexes_valid_) {
        indexes_.clear();
        indexes_.reserve(static_cast<std::size_t>(expression_count_));
        for (std::size_t i = 0; i < table_.size(); ++i)
            if (table_[i] != nullptr)
                indexes_.push_back(static_cast<long>(i));
        indexes_valid_ = true;
    }
    return indexes_;
}

Bddexpression* Bddexpressionwood::exp(long k) const
{
    if (k < 0 || k >= exp_number()) {
        std::cerr << "ERROR in Bddexpressionwood::exp(): " << k << " bad number ...\n"
                  << "possible: " << set_text(expression_indexes()) << "\n";
        return nullptr;
    }
    // k counts equations, not variables: with equations at indexes 2, 5 and 9, exp(1) is the
    // equation of variable 5.
    return table_[static_cast<std::size_t>(expression_indexes()[static_cast<std::size_t>(k)])];
}

long Bddexpressionwood::weight_of(long i) const
{
    const Bddexpression* e = table_[static_cast<std::size_t>(i)];
    // A variable without an equation, such as an input, weighs 1.
    return e == nullptr ? 1 : e->weight;
}

void Bddexpressionwood::learn_expression(Bddexpression* e)
{
    earliest_valid_ = false;
    const char* problem = nullptr;
    long i = -1;
    // An equation whose variable has no valid index in the manager is reported and not stored.
    if (e == nullptr) {
        problem = "no expression !!!";
    } else {
        i = manager_->Bdd_if_index(e->variable);
        if (i < 0)
            problem = "no left member in expression";
        else if (i >= manager_->variable_count())
            problem = "bdd variable doesn't exist in Bdd manager";
    }
    if (problem != nullptr) {
        std::cerr << "INTERNAL ERROR in Bddexpressionwood::learn_expression():\n" << problem << "\n\n";
        return;
    }
    if (i >= nb_vars_)
        update_bdd_vars();
    const std::size_t k = static_cast<std::size_t>(i);
    // Learning the stored equation again changes nothing.
    if (table_[k] == e)
        return;
    // A replaced equation first leaves the reader lists of what it read, and the early dates that
    // flowed from it are cleared before the new ones are computed.
    if (table_[k] != nullptr) {
        for (long d : from_[k]) {
            index_list& readers = to_[static_cast<std::size_t>(d)];
            if (const auto at = std::lower_bound(readers.begin(), readers.end(), i); at != readers.end() && *at == i)
                readers.erase(at);
        }
        clear_effect_early_propagation(i);
    } else {
        // Only a variable that had no equation adds to the count and to the index list.
        ++expression_count_;
        // Equations come mostly in index order: the list grows at its end
        // until one comes out of order, and is made again when next asked for.
        if (indexes_valid_ && (indexes_.empty() || indexes_.back() < i))
            indexes_.push_back(i);
        else
            indexes_valid_ = false;
    }
    table_[k] = e;
    // An equation without a function reads nothing.
    if (e->function.node() != nullptr)
        from_[k] = manager_->indexes_depend_on(e->function);
    else
        from_[k].clear();
    // Each reader list stays sorted without duplicates. When the list is not empty and its last
    // entry is at least i, lower_bound stops on a real entry, so reading *at is in range.
    for (long d : from_[k]) {
        // Equations come mostly in index order: a reader is most often the last one.
        index_list& readers = to_[static_cast<std::size_t>(d)];
        if (readers.empty() || readers.back() < i)
            readers.push_back(i);
        else if (const auto at = std::lower_bound(readers.begin(), readers.end(), i); *at != i)
            readers.insert(at, i);
    }

    // Early dates come from what the equation reads and late dates from what reads it; the level
    // count then covers both.
    first_dates(i, early_, from_[k], &Bddexpressionwood::early_propagation);
    first_dates(i, late_, to_[k], &Bddexpressionwood::late_propagation);
    level_ = std::max({level_, early_[k], late_[k]});
}

// The date of a new equation from its neighbours on one side (what it reads
// for early dates, what reads it for late dates), then pushed on from it.
void Bddexpressionwood::first_dates(long i, std::vector<long>& dates, const index_list& neighbours,
                                    void (Bddexpressionwood::*propagation)(long, long))
{
    // A reference: each propagation below writes dates[i], so the test against the next neighbour
    // sees the date reached so far.
    long& date = dates[static_cast<std::size_t>(i)];
    date = 0;
    for (long v : neighbours) {
        const Bddexpression* e = table_[static_cast<std::size_t>(v)];
        if (e == nullptr) {
            // A neighbour without an equation gives the date 1 only if nothing has given a date
            // yet.
            if (date == 0)
                (this->*propagation)(i, 1);
        } else if (date <= dates[static_cast<std::size_t>(v)]) {
            (this->*propagation)(i, dates[static_cast<std::size_t>(v)] + e->weight);
        }
    }
    (this->*propagation)(i, date);
}

namespace {

// One pending call of a date propagation: the remaining neighbours of `var`
// still to receive the date `next`.
struct propagation_frame {
    // Pointers into a next set: the sets must not change during a propagation.
    const long *it, *end;
    long next;
};

}

// The recursive propagation, unrolled on an explicit stack in the same order:
// a chain of 100,000 equations would overflow the call stack. Propagation
// goes on only while the level count stays within twice the variable count,
// which ends it around a cycle.
// Its stack is kept from call to call: a forest being read propagates twice
// for every equation it learns.
template <class weight_fn>
static void propagate(long i, long d, std::vector<long>& dates, const std::vector<index_list>& next_sets,
                      long& level, long nb_vars, const weight_fn& weight)
{
    // A static buffer: it stays allocated from call to call.
    thread_local std::vector<propagation_frame> stack;
    stack.clear();
    auto enter = [&](long v, long date) {
        long& current = dates[static_cast<std::size_t>(v)];
        // A nonzero date already at least the new one stops the walk there, which bounds the work
        // on a graph without a cycle.
        if (current != 0 && current >= date)
            return;
        current = date;
        // The level count stays one above the highest date reached.
        if (level < date + 1)
            level = date + 1;
        const index_list& next = next_sets[static_cast<std::size_t>(v)];
        // The neighbours receive this date plus the variable's weight: from date 2 with weight 1,
        // they get 3.
        stack.push_back({next.data(), next.data() + next.size(), date + weight(v)});
    };
    enter(i, d);
    while (!stack.empty()) {
        propagation_frame& f = stack.back();
        // Around a cycle the dates keep growing. Once the level count passes twice the variable
        // count (4 for two variables reading each other), every frame is dropped and the walk
        // ends.
        if (f.it == f.end || level > 2 * nb_vars) {
            stack.pop_back();
            continue;
        }
        // The iterator moves on before enter, because enter's push_back may reallocate the stack
        // and leave f dangling.
        const long u = *f.it++;
        if (u >= 0 && u < nb_vars)
            enter(u, f.next);
    }
}

void Bddexpressionwood::early_propagation(long i, long d)
{
    earliest_valid_ = false;
    // Early dates flow towards the readers.
    propagate(i, d, early_, to_, level_, nb_vars_, [this](long v) { return weight_of(v); });
}

void Bddexpressionwood::late_propagation(long i, long d)
{
    earliest_valid_ = false;
    // Late dates flow towards what is read.
    propagate(i, d, late_, from_, level_, nb_vars_, [this](long v) { return weight_of(v); });
}

void Bddexpressionwood::clear_effect_early_propagation(long i)
{
    earliest_valid_ = false;
    // Clears the early dates of i and of everything reading it, directly or not. A date already 0
    // is not walked again, which ends the walk around a cycle.
    std::vector<long> todo{i};
    while (!todo.empty()) {
        const std::size_t v = static_cast<std::size_t>(todo.back());
        todo.pop_back();
        if (early_[v] == 0)
            continue;
        early_[v] = 0;
        todo.insert(todo.end(), to_[v].begin(), to_[v].end());
    }
}

long Bddexpressionwood::compute_dates()
{
    earliest_valid_ = false;
    update_bdd_vars();
    // A nonzero level count means the dates were kept up to date as equations were learnt.
    if (level_ != 0 || nb_vars_ == 0)
        return level_;
    std::fill(early_.begin(), early_.end(), 0);
    std::fill(late_.begin(), late_.end(), 0);
    // The topological pass gives up on a cycle, a weight other than 1 or a reader out of range,
    // and the propagation then computes the dates.
    if (!dates_by_topological_order())
        dates_by_propagation();
    return level_;
}

// Without a cycle every propagation order reaches the same fixpoint: the
// longest chain before and after each variable. One pass in topological
// order computes it in linear time. Every weight is 1.
bool Bddexpressionwood::dates_by_topological_order()
{
    const std::size_t n = static_cast<std::size_t>(nb_vars_);
    // pending counts each variable's unprocessed readees; variables at 0 join the order (Kahn's
    // algorithm).
    std::vector<long> pending(n, 0), order;
    order.reserve(n);
    for (std::size_t v = 0; v < n; ++v) {
        if (weight_of(static_cast<long>(v)) != 1)
            return false;
        for (long u : to_[v]) {
            if (u < 0 || u >= nb_vars_)
                return false;
            ++pending[static_cast<std::size_t>(u)];
        }
    }
    for (std::size_t v = 0; v < n; ++v)
        if (pending[v] == 0)
            order.push_back(static_cast<long>(v));
    for (std::size_t k = 0; k < order.size(); ++k)
        for (long u : to_[static_cast<std::size_t>(order[k])])
            if (--pending[static_cast<std::size_t>(u)] == 0)
                order.push_back(u);
    // A cycle leaves some variables never reaching 0 pending, so the order stays short.
    if (order.size() != n)
        return false;
    long highest = 0;
    // Readers get one more than the longest chain behind them: along a→b→c, early dates are 0, 1
    // and 2.
    for (long v : order)
        for (long u : to_[static_cast<std::size_t>(v)])
            early_[static_cast<std::size_t>(u)] =
                std::max(early_[static_cast<std::size_t>(u)], early_[static_cast<std::size_t>(v)] + 1);
    // In reverse order, each variable read gets one more than its readers: along a→b→c, late dates
    // are 2, 1 and 0. The level count is then 3.
    for (auto v = order.rbegin(); v != order.rend(); ++v)
        for (long d : from_[static_cast<std::size_t>(*v)])
            late_[static_cast<std::size_t>(d)] =
                std::max(late_[static_cast<std::size_t>(d)], late_[static_cast<std::size_t>(*v)] + 1);
    for (std::size_t v = 0; v < n; ++v)
        highest = std::max({highest, early_[v], late_[v]});
    level_ = highest + 1;
    return true;
}

void Bddexpressionwood::dates_by_propagation()
{
    for (long i = 0; i < nb_vars_; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // A variable nobody reads ends a chain: its early date plus its weight bounds the level
        // count.
        if (to_[k].empty()) {
            if (level_ <= early_[k])
                level_ = early_[k] + weight_of(i);
        } else {
            // A reader gets this variable's early date plus 1, or 1 when the variable has no
            // equation.
            for (long u : to_[k]) {
                if (u < nb_vars_)
                    early_propagation(u, table_[k] != nullptr ? early_[k] + 1 : 1);
                else
                    std::cerr << "ERREUR dans compute_date(): nombre de variables trop grand :" << u
                              << ">= " << nb_vars_ << "\n";
            }
        }
        // Every variable read gets this variable's late date plus 1.
        for (long d : from_[k])
            if (d < nb_vars_)
                late_propagation(d, late_[k] + 1);
    }
}

std::list<long> Bddexpressionwood::loop_detection()
{
    if (level_ == 0)
        compute_dates();
    std::list<long> loops;
    // Without a cycle no chain is longer than the variable count, so only a level count beyond it
    // can hold looping variables, those whose date exceeds that count.
    if (nb_vars_ < level_)
        for (long i : expression_indexes())
            if (early_date(i) > nb_vars_ || late_date(i) > nb_vars_)
                loops.push_back(i);
    return loops;
}

// Indexes with an equation whose date lies within 0..level count, by date
// (increasing, or decreasing), then by index. The dates are bounded by the
// level count, which is at most a few times the variable count: one count
// per date orders them in linear time, as a stable sort of the index order
// would (a forest dump orders them three times).
std::vector<long> Bddexpressionwood::sorted_by(const std::vector<long>& dates, bool decreasing) const
{
    // A decreasing order maps date d to slot level-d, so the highest date comes first.
    const auto slot = [&](long date) { return static_cast<std::size_t>(decreasing ? level_ - date : date); };
    // A counting sort: start[s+1] counts slot s, then the prefix sums turn the counts into first
    // positions. With level 2 and dates 2, 0, 2 for indexes 1, 3, 4, the increasing order is 3, 1,
    // 4.
    std::vector<std::size_t> start(static_cast<std::size_t>(level_) + 2, 0);
    std::size_t kept = 0;
    for (long i : expression_indexes()) {
        const long date = dates[static_cast<std::size_t>(i)];
        if (date >= 0 && date <= level_) {
            // Dates outside 0..level count are left out of the result.
            ++start[slot(date) + 1];
            ++kept;
        }
    }
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<long> order(kept);
    for (long i : expression_indexes()) {
        const long date = dates[static_cast<std::size_t>(i)];
        // Indexes are placed in ascending order, so equal dates keep index order.
        if (date >= 0 && date <= level_)
            order[start[slot(date)]++] = i;
    }
    return order;
}

std::list<long> Bddexpressionwood::earliest_sort() const
{
    const std::vector<long>& order = earliest_order();
    return {order.begin(), order.end()};
}

const std::vector<long>& Bddexpressionwood::earliest_order() const
{
    // Any change of dates or equations clears the flag; the latest order is computed afresh on
    // each call.
    if (!earliest_valid_) {
        earliest_cache_ = sorted_by(early_, false);
        earliest_valid_ = true;
    }
    return earliest_cache_;
}

std::list<long> Bddexpressionwood::latest_sort() const
{
    const std::vector<long> order = sorted_by(late_, true);
    return {order.begin(), order.end()};
}

void Bddexpressionwood::stat(std::ostream& os) const
{
    tq5::text_out out(os);
    put_stat(out);
}

void Bddexpressionwood::append_stat(std::string& text) const
{
    tq5::text_out out(text);
    put_stat(out);
}

void Bddexpressionwood::put_stat(tq5::text_out& out) const
{
    out << "wood Bddexpression statistics:\n"
        << "  - adress: " << static_cast<const void*>(this) << "\n"
        << "  - bbd variables number of the bdd manager: " << manager_->variable_count() << "\n"
        << "  - variables number used : " << nb_vars_ << "\n";
    // The forest's count lags the manager's until update_bdd_vars runs.
    if (manager_->variable_count() != nb_vars_)
        out << "INTERNAL ERROR: bdd variables number doesn't corresponding !!!\n";
    out << "  - arrays's length  : " << capacity_ << "\n"
        << "  - expression ids set ";
    put_set(out, expression_indexes());
    out << "\n"
        << "  - nb levels " << level_ << "\n";
    // Both lists are increasing, so one cursor in each walks the levels together.
    const std::vector<long> by_early = sorted_by(early_, false), by_late = sorted_by(late_, false);
    auto e = by_early.begin(), l = by_late.begin();
    for (long k = 0; k <= level_; ++k) {
        out << "      level: " << k << "\n        early date: ";
        // Each level takes the run of entries whose date equals it. Dates are bounded by the level
        // count, so every entry kept is printed.
        for (; e != by_early.end() && early_date(*e) == k; ++e)
            out << *e << ' ';
        out << "\n        late date: ";
        for (; l != by_late.end() && late_date(*l) == k; ++l)
            out << *l << ' ';
        out << "\n";
    }
    out << "\n   earliest date sorting:\n";
    for (long i : by_early)
        out << i << ' ';
    out << "\n\n   latest date sorting:\n";
    for (long i : sorted_by(late_, true))
        out << i << ' ';
    out << "\n\n";
}

std::ostream& operator<<(std::ostream& os, const Bddexpressionwood& w)
{
    tq5::text_out out(os);
    put_wood_text(out, w);
    return os;
}

void append_wood_text(std::string& text, const Bddexpressionwood& w)
{
    tq5::text_out out(text);
    put_wood_text(out, w);
}

void put_wood_text(tq5::text_out& out, const Bddexpressionwood& w)
{
    w.put_stat(out);
    out << "Equations list:\n";
    for (long i = 0; i < w.Nb_bdd_vars(); ++i) {
        out << i << ": ";
        // A variable without an equation shows its name and "-".
        if (const Bddexpression* e = w.Exp_table()[static_cast<std::size_t>(i)])
            put_expression(out, *e);
        else
            out << w.manager()->Name_var_by_index(i) << " = - ";
        out << " dates (" << w.early_date(i) << "," << w.late_date(i) << ") from vars ";
        put_set(out, w.from_set(i));
        out << "  to vars ";
        put_set(out, w.to_set(i));
        out << '\n';
    }
    out << "\nwith level= " << w.level() << " and " << w.Nb_bdd_vars() << " BDD variables\n";
}
