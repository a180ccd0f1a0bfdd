// The compiled equations must give, call after call, exactly what walking
// every equation's graph in order gives, whatever the caller changes between
// calls: unknown entries, a vector passed twice, a reader placed before the
// equation that writes what it reads.
#include "equation_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// The reference: every equation walked in order on a copy of `current`.
bool full_walk(const Bddexpressionwood& wood, const std::vector<long>& order, const std::vector<int>& current,
               std::vector<int>& next)
{
    bddpp_manager& m = *wood.manager();
    next = current;
    bool known = true;
    for (long i : order) {
        const Bddexpression* e = wood.Exp_table()[static_cast<std::size_t>(i)];
        const int value = m.Bdd_eval_for_literal(e->function, next);
        next[static_cast<std::size_t>(m.index_of_node(e->variable.node()))] = value;
        known = known && value != 2;
    }
    return known;
}

bdd random_function(bddpp_manager& m, std::mt19937& rng, long variables, int depth)
{
    if (depth == 0 || rng() % 4 == 0) {
        const bdd v = m.Bdd_var_by_index(static_cast<long>(rng() % static_cast<unsigned long>(variables)));
        return rng() % 2 ? v : m.Bdd_not(v);
    }
    const bdd f = random_function(m, rng, variables, depth - 1), g = random_function(m, rng, variables, depth - 1);
    switch (rng() % 3) {
    case 0: return m.Bdd_and(f, g);
    case 1: return m.Bdd_or(f, g);
    default: return m.Bdd_xor(f, g);
    }
}

}

TEST(equation_program, agrees_with_the_full_walk_on_random_systems)
{
    std::mt19937 rng(17);
    for (int system = 0; system < 150; ++system) {
        SCOPED_TRACE("system " + std::to_string(system));
        bddpp_manager m;
        Bddexpressionwood wood(&m);
        const long variables = 4 + static_cast<long>(rng() % 10);
        for (long v = 0; v < variables; ++v)
            wood.New_var_last(std::string("v").append(std::to_string(v)));
        // Equations on some variables, the others left as inputs; a random
        // order, so that some equations read what later ones write.
        std::vector<std::unique_ptr<Bddexpression>> equations;
        std::vector<long> order;
        for (long v = 0; v < variables; ++v)
            if (rng() % 2 == 0) {
                const bdd function = random_function(m, rng, variables, 3);
                equations.push_back(std::make_unique<Bddexpression>("e", &wood, m.Bdd_var_by_index(v), function));
                order.push_back(v);
            }
        std::shuffle(order.begin(), order.end(), rng);
        equation_program program(wood, order);
        ASSERT_TRUE(program.usable());

        std::vector<int> current(static_cast<std::size_t>(variables), 0), expected, next;
        for (int call = 0; call < 60; ++call) {
            SCOPED_TRACE("call " + std::to_string(call));
            const unsigned move = rng() % 4;
            if (move == 0)        // feed the results back, as a reaction does
                current = expected.empty() ? current : expected;
            else if (move == 1)   // a few entries changed, sometimes to unknown
                for (int k = 0; k < 2; ++k)
                    current[rng() % current.size()] = static_cast<int>(rng() % (rng() % 5 == 0 ? 3 : 2));
            // move 2 or 3: the same vector again
            const bool known = full_walk(wood, order, current, expected);
            next = current;
            ASSERT_EQ(program.evaluate(current, next), known);
            if (known) {
                ASSERT_EQ(next, expected);
            }
        }
    }
}

TEST(equation_program, refuses_vectors_of_another_size)
{
    bddpp_manager m;
    Bddexpressionwood wood(&m);
    wood.New_var_last("a");
    wood.New_var_last("x");
    Bddexpression e("x", &wood, m.Bdd_var_by_index(1), m.Bdd_not(m.Bdd_var_by_index(0)));
    equation_program program(wood, {1});
    std::vector<int> current{0, 0}, next{0, 0};
    ASSERT_TRUE(program.evaluate(current, next));
    EXPECT_EQ(next, (std::vector<int>{0, 1}));
    std::vector<int> longer{1, 0, 0}, longer_next = longer;
    EXPECT_FALSE(program.evaluate(longer, longer_next));
}
