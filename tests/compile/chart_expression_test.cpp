/*
 * Tests the two parsers of chart expressions. parse_chart_expression builds the BDD at once.
 * parse_chart_tree only records an expression_tree, which function_of_tree then evaluates.
 * Accepted texts must give the same function and priority either way. Refused texts must give the
 * same one-line reason from both parsers and print nothing to std::cerr. The tests also check the
 * name suggestions for unknown names, the limit on nesting depth and the 80-character quoting of
 * refused text.
 */
#include "chart_expression.h"
#include "parse_exp_bdd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>

namespace {

// One manager with three variables declared in order a, b, X1, so the expected functions can be
// built from the same variables the parser looks up.
struct fixture {
    bddpp_manager m;
    bdd a = m.New_var_last("a"), b = m.New_var_last("b"), x1 = m.New_var_last("X1");
};

// Evaluates places 0 through root() in order, passing each call the values of the places before
// it. The last value pushed is therefore the root's.
bdd function_of_tree(bddpp_manager& m, const expression_tree& tree)
{
    std::vector<bdd> values;
    for (long place = 0; place <= tree.root(); ++place)
        values.push_back(function_of(m, tree, place, values));
    return values.back();
}

}

TEST(chart_expression, accepted_texts_give_their_function_and_priority)
{
    fixture f;
    bddpp_manager& m = f.m;
    // empty_is_true decides what a blank text means: with it set, "" and "   " are accepted as the
    // constant one, and without it the refusal cases expect "empty".
    const struct {
        const char* text;
        bool empty_is_true;
        bdd expected;
        long priority;
    } cases[] = {
        {"a", false, f.a, 0},
        {"  a and not b \t", false, m.Bdd_and(f.a, m.Bdd_not(f.b)), 0},
        {"<2> a or X1", false, m.Bdd_or(f.a, f.x1), 2},
        {" <15>b", false, f.b, 15},
        {"1", false, m.Bdd_one(), 0},
        {"", true, m.Bdd_one(), 0},
        {"   ", true, m.Bdd_one(), 0},
        {"(a + b) . X1", false, m.Bdd_and(m.Bdd_or(f.a, f.b), f.x1), 0},
    };
    for (const auto& k : cases) {
        const chart_expression e = parse_chart_expression(m, k.text, k.empty_is_true);
        ASSERT_TRUE(e.ok) << k.text << ": " << e.error;
        EXPECT_EQ(e.function, k.expected) << k.text;
        EXPECT_EQ(e.priority, k.priority) << k.text;
        // Counting nodes before and after parse_chart_tree shows the tree parse builds no BDD.
        // Nodes only appear when function_of_tree evaluates the tree afterwards.
        const long nodes = m.node_count();
        const chart_expression t = parse_chart_tree(m, k.text, k.empty_is_true);
        EXPECT_EQ(m.node_count(), nodes) << k.text << ": the tree alone builds nothing";
        ASSERT_TRUE(t.ok) << k.text << ": " << t.error;
        EXPECT_EQ(t.priority, k.priority) << k.text;
        EXPECT_EQ(function_of_tree(m, t.tree), k.expected) << k.text;
    }
}

TEST(chart_expression, refusals_say_why_and_write_nothing)
{
    fixture f;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"  ", "empty"},
        {"<3>", "empty"},
        {"a / b", "timer \"a/b\" is not T1/Xn"},
        {"(a or b", "unequal"},
        {"a)", "unequal"},
        {"<0> a", "not positive"},
        {"<x> a", "not <n>"},
        {"<1 a", "not <n>"},
        {"<> a", "not <n>"},
        {"<1> <2> a", "second priority"},
        {"a b", "syntax error"},
        {"q", "name \"q\" not identificated"},
        {"X2", "name \"X2\" not identificated"},
        {"a and", "syntax error"},
    };
    std::ostringstream err;
    // std::cerr goes to a string for the whole loop. The loop holds only EXPECTs, so the stream is
    // always restored below before the captured text is checked to be empty.
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    for (const auto& k : cases) {
        const chart_expression e = parse_chart_expression(f.m, k.text, false);
        EXPECT_FALSE(e.ok) << k.text;
        EXPECT_NE(e.error.find(k.reason), std::string::npos) << k.text << ": " << e.error;
        // A refusal is a single line, so a caller can show it as one message.
        EXPECT_EQ(e.error.find('\n'), std::string::npos) << k.text;
        EXPECT_EQ(parse_chart_tree(f.m, k.text, false).error, e.error) << k.text;
    }
    std::cerr.rdbuf(old);
    EXPECT_EQ(err.str(), "");
}

TEST(chart_expression, an_unknown_name_is_followed_by_the_closest_declared_one)
{
    bddpp_manager m;
    // The declaration order matters: when two names are equally close, the first one declared is
    // the one suggested.
    for (const char* name : {"X1", "button", "stop", "butter", "X12", "N1"})
        m.New_var_last(name);
    ASSERT_TRUE(parse_chart_tree(m, "2s/X1", false).ok);  // declares the timer's input @t2000@X1@0
    const struct {
        const char* text;
        const char* suggestion;  // empty: none
    } cases[] = {
        {"buton", "button"},           // one letter missing
        {"STOP or a", "stop"},         // case alone
        {"buttor", "button"},          // as close to butter: the first declared wins
        {"x12", "X12"},                // a step variable, after the inputs
        {"x2", ""},                    // a short name needs its case alone wrong
        {"lamp", ""},                  // nothing close
        {"@t2000@X1@1", ""},           // the timer's input is no name to write
        {"n1", ""},                    // nor is a next state
    };
    for (const auto& c : cases) {
        const chart_expression e = parse_chart_tree(m, c.text, false);
        ASSERT_FALSE(e.ok) << c.text;
        // An empty suggestion expects the message to end right after "not identificated ..." with
        // no question added.
        const std::string offered = *c.suggestion ? std::string(" did you mean \"") + c.suggestion + "\"?" : "";
        EXPECT_TRUE(e.error.ends_with("not identificated ..." + offered)) << c.text << ": " << e.error;
    }
}

TEST(chart_expression, nesting_is_refused_beyond_the_documented_depth)
{
    fixture f;
    const int n = class_exp_bdd_parser::max_depth;
    ASSERT_EQ(n, 100) << "docs/chart-format.md gives this depth";
    // parens(depth) nests depth levels. nots(depth) stacks depth negations. mixed(depth) uses
    // depth/2 "not (" pairs, so mixed(100) reaches exactly 100 levels and mixed(102) reaches 102.
    const auto parens = [](int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); };
    const auto nots = [](int depth) {
        std::string s;
        for (int k = 0; k < depth; ++k)
            s += "not ";
        return s + "a";
    };
    const auto mixed = [](int depth) {  // each "not (" is two levels
        std::string s;
        for (int k = 0; k < depth / 2; ++k)
            s += "not (";
        return s + "a" + std::string(depth / 2, ')');
    };
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {parens(n), true},   {parens(n + 1), false},  {nots(n), true},  {nots(n + 1), false},
        {mixed(n), true},    {mixed(n + 2), false},   {parens(10000), false},
        {"(a) and (((b))) or [(X1)]", true},  // levels close again: siblings never add up
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 60));
        // The 500 ms bound checks that even 10000 open parentheses are refused quickly, not only
        // refused.
        const auto start = std::chrono::steady_clock::now();
        const chart_expression e = parse_chart_expression(f.m, k.text, false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(e.ok, k.ok) << e.error;
        if (!k.ok) {
            EXPECT_EQ(e.error, "parsing error in expression: nested more than 100 levels");
        }
    }
}

TEST(chart_expression, refusals_quote_at_most_80_characters)
{
    // Texts of up to 80 characters are quoted whole; a longer one keeps its first 80 characters
    // followed by "...".
    const std::string eighty(80, 'x');
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", ""},
        {"a + b", "a + b"},
        {eighty, eighty},
        {eighty + "y", eighty + "..."},
        {std::string(20000, '('), std::string(80, '(') + "..."},
    };
    for (const auto& k : cases)
        EXPECT_EQ(expression_excerpt(k.text), k.quoted) << k.text.size();
    fixture f;
    // The refused prefix is "<" followed by 200 ones. Its quote counts the "<" among the 80
    // characters, which leaves 79 ones before the "...".
    const chart_expression e = parse_chart_expression(f.m, "<" + std::string(200, '1') + " a", false);
    EXPECT_EQ(e.error, "the priority prefix \"<" + std::string(79, '1') + "...\" is not <n> with n a number");
}
