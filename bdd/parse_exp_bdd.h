// Boolean expressions as text -> BDDs over a manager's variable names.
#pragma once

#include "bddpp.h"

#include <string>
#include <string_view>
#include <vector>

class class_exp_bdd_parser {
public:
    explicit class_exp_bdd_parser(bddpp_manager* manager) : manager_(manager) {}
    class_exp_bdd_parser(const class_exp_bdd_parser&) = delete;
    class_exp_bdd_parser& operator=(const class_exp_bdd_parser&) = delete;

    // 0 on success, 1 on a syntax or semantic error, 2 when the parser stack is exhausted.
    int parse(std::string_view text);
    const bdd& bddexpression() const { return result_; }
    long prio() const { return priority_; }

    // Used by the lexer and the grammar's actions.
    int next_token(long& value);
    long keep(const bdd& f);
    const bdd& value(long handle) const { return values_[static_cast<std::size_t>(handle)]; }
    const std::string& text(long handle) const { return texts_[static_cast<std::size_t>(handle)]; }
    bddpp_manager& manager() { return *manager_; }
    void finish(long priority, long sum);

private:
    bddpp_manager* manager_;
    std::string_view rest_;
    std::string token_;
    long priority_ = 0;
    bdd result_;
    // Semantic values of the grammar: its stack holds indexes into these, so
    // the handles' reference counts are released with the parser.
    std::vector<bdd> values_;
    std::vector<std::string> texts_;
};
