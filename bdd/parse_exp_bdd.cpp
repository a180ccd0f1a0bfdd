/*
 * Turns expression text into a tree and, unless the parser was made tree-only, a BDD for each tree
 * node. `parse` resets the cursor and nesting depth, then the generated parser pulls words from
 * `next_token`, calls `keep` or `keep_variable` on each reduction, and calls `finish` at the end,
 * which picks the result out of `values_`. `Parse_expression` screens the text first and answers
 * the zero function on every refusal, printing an excerpt to standard error.
 */
#include "parse_exp_bdd.h"

#include "Stringpp.h"

#include <iostream>

#include "parse_exp_bdd.tab.h"

int class_exp_bdd_parser::parse(std::string_view text)
{
    rest_ = text;
    depth_ = 0;
    return exp_bddparse(*this);
}

long class_exp_bdd_parser::keep(expression_tree::kind op, long left, long right)
{
    // Tree node and function are pushed in step, so `values_` and `tree_.nodes` share indexes and
    // `function_of` finds each operand's function at its place.
    tree_.nodes.push_back({op, left, right});
    if (functions_)
        values_.push_back(function_of(*manager_, tree_, tree_.root(), values_));
    return tree_.root();
}

long class_exp_bdd_parser::keep_variable(long index)
{
    tree_.nodes.push_back({expression_tree::kind::variable, -1, -1, index});
    if (functions_)
        values_.push_back(manager_->Bdd_var_by_index(index));
    return tree_.root();
}

void class_exp_bdd_parser::finish(long priority, long sum)
{
    priority_ = priority;
    if (functions_)
        result_ = values_[static_cast<std::size_t>(sum)];
}

bdd function_of(bddpp_manager& manager, const expression_tree& tree, long place, const std::vector<bdd>& operands)
{
    using kind = expression_tree::kind;
    const expression_tree::node& n = tree.at(place);
    const auto operand = [&](long at) -> const bdd& { return operands[static_cast<std::size_t>(at)]; };
    switch (n.op) {
    case kind::zero: return manager.Bdd_zero();
    case kind::one: return manager.Bdd_one();
    case kind::variable: return manager.Bdd_var_by_index(n.variable);
    case kind::negation: return manager.Bdd_not(operand(n.left));
    case kind::conjunction: return manager.Bdd_and(operand(n.left), operand(n.right));
    case kind::disjunction: return manager.Bdd_or(operand(n.left), operand(n.right));
    case kind::exclusion: return manager.Bdd_xor(operand(n.left), operand(n.right));
    case kind::equivalence: return manager.Bdd_xnor(operand(n.left), operand(n.right));
    }
    // Reached only for an `op` holding a value outside the enumerators.
    return manager.Bdd_zero();
}

namespace {

// The parser's words other than names.
const struct {
    std::string_view text;
    int token;
} keywords[] = {
    {"(", OPEN},  {"[", OPEN},    {")", CLOSE}, {"]", CLOSE}, {"<", PRIO_OPEN}, {">", PRIO_CLOSE},
    {"and", AND}, {"AND", AND},   {".", AND},   {"&", AND},   {"or", OR},       {"OR", OR},
    {"+", OR},    {"|", OR},      {"not", NOT}, {"NOT", NOT}, {"!", NOT},       {"~", NOT},
    {"xor", XOR}, {"XOR", XOR},   {"xnor", XNOR}, {"XNOR", XNOR}, {"0", ZERO},  {"1", ONE},
};

int keyword_token(std::string_view word)
{
    // The first exact match wins; a word in no listed spelling, such as "And", is read as a NAME.
    for (const auto& k : keywords)
        if (k.text == word)
            return k.token;
    return NAME;
}

}

bool is_operator_word(std::string_view word)
{
    const int token = keyword_token(word);
    return token == AND || token == OR || token == NOT || token == XOR || token == XNOR;
}

int class_exp_bdd_parser::next_token(long& value)
{
    const std::string_view token = next_Stringtoken_view(rest_, ' ', rest_);
    token_.assign(token);
    if (token.empty())
        return EXP_BDDEOF;
    if (const int keyword = keyword_token(token); keyword != NAME)
        return keyword;
    // Every name occurrence gets its own handle, repeats included: for "a and a", handles 0 and 1
    // both hold "a".
    texts_.push_back(token_);
    value = static_cast<long>(texts_.size() - 1);
    return NAME;
}

std::string expression_excerpt(std::string_view text)
{
    constexpr std::size_t shown = 80;
    return text.size() <= shown ? std::string(text) : std::string(text.substr(0, shown)) + "...";
}

bdd bddpp_manager::Parse_expression(std::string_view text, int& error)
{
    // On this return and the two screening refusals below, `error` is left as the caller set it.
    if (text.empty())
        return Bdd_zero();
    const auto report = [&](std::string_view rest) {
        std::cerr << "PARSING ERROR about expression: \"" << expression_excerpt(text) << '"' << rest << '\n';
    };
    if (text.find('/') != std::string_view::npos) {
        report(": / char detection!");
        return Bdd_zero();
    }
    const std::string copy(text);
    // Only round parentheses are counted; square brackets, which also open and close, are not.
    if (char_occurences(copy, '(') != char_occurences(copy, ')')) {
        report(": bad parenthesing!");
        return Bdd_zero();
    }
    class_exp_bdd_parser parser(this);
    error = parser.parse(text);
    if (error != 0) {
        report("");
        return Bdd_zero();
    }
    // A priority reported by the grammar is refused here even though the parse itself succeeded.
    if (parser.prio() != 0) {
        report(": unknown symbols '<' and '>' ");
        return Bdd_zero();
    }
    return parser.bddexpression();
}
