// Named equations over one manager, and the forest that orders them by
// their dependency dates.
#pragma once

#include "bddpp.h"

#include <iosfwd>
#include <list>
#include <string>
#include <vector>

class Bddexpressionwood;
namespace tq5 {
class text_out;
}

// Variable indexes in increasing order, each once: a variable's neighbours
// in the forest are a handful, held flat rather than one tree node each.
using index_list = std::vector<long>;

// One equation: `variable` (a positive literal) is defined by `function`.
struct Bddexpression {
    Bddexpression(std::string name, Bddexpressionwood* wood, const bdd& variable, const bdd& function);

    void setEarlyDate(long d);
    void setLateDate(long d);

    Bddexpressionwood* wood;
    std::string name;
    bdd variable;
    int abstract;
    std::string definition;
    bdd function;
    long weight = 1;
    int type = 0;

    // The function as a sum of products, as the forest's text shows it.
    const std::string& sum_of_products() const;

private:
    long index_in_wood() const;

    // The text of the function last shown: a forest shown twice in a row
    // (before and after its dates are computed) computes each sum once.
    mutable bdd shown_function_;
    mutable std::string shown_text_;
};

std::ostream& operator<<(std::ostream& os, const Bddexpression& e);

class Bddexpressionwood {
public:
    explicit Bddexpressionwood(bddpp_manager* manager);

    bdd New_var_last(std::string_view name);
    void update_bdd_vars();
    void learn_expression(Bddexpression* e);

    long Nb_bdd_vars() const { return nb_vars_; }
    const std::vector<Bddexpression*>& Exp_table() const { return table_; }
    long exp_number() const { return expression_count_; }
    Bddexpression* exp(long k) const;
    void update_nb_level(long n)
    {
        level_ = n;
        earliest_valid_ = false;
    }

    void early_propagation(long i, long d);
    void late_propagation(long i, long d);
    void clear_effect_early_propagation(long i);
    long compute_dates();
    std::list<long> loop_detection();
    std::list<long> earliest_sort() const;
    // The same order, kept until the dates change: read once per reaction.
    const std::vector<long>& earliest_order() const;
    std::list<long> latest_sort() const;
    void stat(std::ostream& os) const;
    // The same text, added to `text`.
    void append_stat(std::string& text) const;
    void put_stat(tq5::text_out& out) const;

    bddpp_manager* manager() const { return manager_; }
    long capacity() const { return capacity_; }
    long level() const { return level_; }
    long early_date(long i) const { return early_[static_cast<std::size_t>(i)]; }
    long late_date(long i) const { return late_[static_cast<std::size_t>(i)]; }
    const index_list& from_set(long i) const { return from_[static_cast<std::size_t>(i)]; }
    const index_list& to_set(long i) const { return to_[static_cast<std::size_t>(i)]; }
    // The indexes of the variables an equation defines.
    const index_list& expression_indexes() const;

private:
    friend struct Bddexpression;

    void grow_to(long count, const char* who);
    long weight_of(long i) const;
    void first_dates(long i, std::vector<long>& dates, const index_list& neighbours,
                     void (Bddexpressionwood::*propagation)(long, long));
    bool dates_by_topological_order();
    void dates_by_propagation();
    std::vector<long> sorted_by(const std::vector<long>& dates, bool decreasing) const;

    bddpp_manager* manager_;
    long expression_count_ = 0;
    // Made from the table when asked for after equations came out of index order.
    mutable index_list indexes_;
    mutable bool indexes_valid_ = true;
    long nb_vars_ = 0;
    long capacity_ = 1;
    std::vector<Bddexpression*> table_;
    std::vector<index_list> from_;
    std::vector<long> early_;
    std::vector<index_list> to_;
    std::vector<long> late_;
    long level_ = 0;
    mutable std::vector<long> earliest_cache_;
    mutable bool earliest_valid_ = false;
};

std::ostream& operator<<(std::ostream& os, const Bddexpressionwood& w);
// The same text, appended to `text`.
void append_wood_text(std::string& text, const Bddexpressionwood& w);
void put_wood_text(tq5::text_out& out, const Bddexpressionwood& w);
// "{1,2,3}", "{}" when empty.
std::string set_text(const index_list& s);
