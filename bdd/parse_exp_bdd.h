// Boolean expressions as text -> BDDs over a manager's variable names.
#pragma once

#include "bddpp.h"
#include "expression_tree.h"

#include <string>
#include <string_view>
#include <vector>

class class_exp_bdd_parser {
public:
    // Without `functions`, the parse only keeps the tree: nothing is built
    // in the manager, whose variable order may make the function too large.
    explicit class_exp_bdd_parser(bddpp_manager* manager, bool functions = true)
        : manager_(manager), functions_(functions)
    {
    }
    class_exp_bdd_parser(const class_exp_bdd_parser&) = delete;
    class_exp_bdd_parser& operator=(const class_exp_bdd_parser&) = delete;

    // 0 on success, 1 on a syntax or semantic error, 2 when the parser stack is exhausted.
    int parse(std::string_view text);
    const bdd& bddexpression() const { return result_; }
    const expression_tree& tree() const { return tree_; }
    long prio() const { return priority_; }

    // Parentheses and negations nest at most this deep. Each level holds a
    // few entries of the parser stack, whose 10000 entries would otherwise
    // run out with a bare "memory exhausted"; no hand-written chart comes
    // near it.
    static constexpr int max_depth = 100;

    // Used by the lexer and the grammar's actions.
    int next_token(long& value);
    // False when one more level would exceed max_depth.
    bool enter() { return ++depth_ <= max_depth; }
    void leave() { --depth_; }
    static std::string too_deep() { return "nested more than " + std::to_string(max_depth) + " levels"; }
    long keep(expression_tree::kind op, long left = -1, long right = -1);
    long keep_variable(long index);
    const std::string& text(long handle) const { return texts_[static_cast<std::size_t>(handle)]; }
    bddpp_manager& manager() { return *manager_; }
    void finish(long priority, long sum);

private:
    bddpp_manager* manager_;
    std::string_view rest_;
    std::string token_;
    long priority_ = 0;
    int depth_ = 0;
    bool functions_;
    bdd result_;
    // Semantic values of the grammar: its stack holds places in the tree,
    // and in `values_` the functions built as the parse goes, so that the
    // manager sees the same operations in the same order as the text.
    expression_tree tree_;
    std::vector<bdd> values_;
    std::vector<std::string> texts_;
};

// What a refusal quotes of an expression: the first 80 characters, then
// "..." when the text is longer, so that a generated expression of
// kilobytes does not bury the reason.
std::string expression_excerpt(std::string_view text);

// Whether the parser reads `word` as an operator (and, or, not, xor, xnor in
// any of their spellings) rather than as a name or a constant.
bool is_operator_word(std::string_view word);

// The function of the tree's node at `place`, its operands' functions taken
// from `operands` by place.
bdd function_of(bddpp_manager& manager, const expression_tree& tree, long place, const std::vector<bdd>& operands);
