#include "chart_expression.h"
#include "parse_exp_bdd.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

struct fixture {
    bddpp_manager m;
    bdd a = m.New_var_last("a"), b = m.New_var_last("b"), x1 = m.New_var_last("X1");
};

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
        {"a / b", "\"/\""},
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
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    for (const auto& k : cases) {
        const chart_expression e = parse_chart_expression(f.m, k.text, false);
        EXPECT_FALSE(e.ok) << k.text;
        EXPECT_NE(e.error.find(k.reason), std::string::npos) << k.text << ": " << e.error;
        EXPECT_EQ(e.error.find('\n'), std::string::npos) << k.text;
        EXPECT_EQ(parse_chart_tree(f.m, k.text, false).error, e.error) << k.text;
    }
    std::cerr.rdbuf(old);
    EXPECT_EQ(err.str(), "");
}
