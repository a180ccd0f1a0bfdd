/*
 * Exercises the BDD manager directly: canonicity against truth tables, identities and negated
 * literals, cube and literal predicates, and support sets. It also covers growth of the variable
 * table, the node limit exception, reference counts, and the messages and placeholder results of
 * bad calls. Truth tables, random functions and bulk variable creation come from bdd_test_util.h.
 * Bad calls the manager survives are checked by capturing stderr, while those that end the process
 * run in death tests expecting exit status 1.
 */
#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

// Canonical means equal functions share one handle, so for every pair, handle equality and
// Bdd_equiv must both agree with truth table equality.
TEST(bdd_core, random_functions_match_their_truth_tables_and_are_canonical)
{
    std::mt19937 rng(7);
    for (int n = 4; n <= 8; ++n) {
        bddpp_manager m;
        make_vars(m, n);
        std::vector<random_function> fs;
        for (int k = 0; k < 60; ++k)
            fs.push_back(random_fn(m, rng, n, 5));
        for (const random_function& r : fs)
            ASSERT_EQ(table_of(m, r.f, n), r.t);
        for (const random_function& a : fs)
            for (const random_function& b : fs) {
                ASSERT_EQ(a.f == b.f, a.t == b.t);
                ASSERT_EQ(m.Bdd_equiv(a.f, b.f), a.t == b.t);
            }
    }
}

TEST(bdd_core, constants_literals_and_identities)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    const long nodes = m.node_count();
    // Declaring an existing name returns its literal instead of adding a variable.
    EXPECT_EQ(m.New_var_last("a"), a);
    EXPECT_EQ(m.variable_count(), 2);
    EXPECT_TRUE(m.Bdd_is_zero_tautologic(m.Bdd_and(a, m.Bdd_not(a))));
    EXPECT_TRUE(m.Bdd_is_one_tautologic(m.Bdd_or(a, m.Bdd_not(a))));
    // Double negation returns the very same handle.
    EXPECT_EQ(m.Bdd_not(m.Bdd_not(b)), b);
    EXPECT_EQ(m.node_count(), nodes);  // none of the above created a node

    const bdd f = m.Bdd_or(m.Bdd_and(a, b), m.Bdd_and(m.Bdd_not(a), m.Bdd_not(b)));
    EXPECT_TRUE(m.Bdd_is_zero_tautologic(m.Bdd_xor(f, f)));
    EXPECT_TRUE(m.Bdd_is_one_tautologic(m.Bdd_xnor(f, f)));
    EXPECT_TRUE(m.Bdd_equiv(f, f));
    // f is a XNOR b, so canonicity makes the two constructions equal as handles.
    EXPECT_EQ(m.Bdd_xnor(a, b), f);  // the same function built another way
    EXPECT_TRUE(m.Bdd_imply(m.Bdd_and(a, b), a));
    EXPECT_FALSE(m.Bdd_imply(a, m.Bdd_and(a, b)));
    EXPECT_TRUE(m.Bdds_excl(a, m.Bdd_not(a)));
    EXPECT_FALSE(m.Bdds_excl(a, b));

    // Cofactors on the top variable a: with a true f is b, with a false f is !b.
    EXPECT_EQ(m.Bdd_then(f), b);
    EXPECT_EQ(m.Bdd_else(f), m.Bdd_not(b));
    // Bdd_if returns the positive literal of the top variable, here a for !a * b.
    EXPECT_EQ(m.Bdd_if(m.Bdd_and(m.Bdd_not(a), b)), a);
    // Index -1 yields the constant one.
    EXPECT_EQ(m.Bdd_var_by_index(-1), m.Bdd_one());
    EXPECT_EQ(m.Bdd_var_by_name("b"), b);
    EXPECT_EQ(m.Index_var_by_name("b"), 1);
    EXPECT_EQ(m.Index_var_by_name("zz"), -1);
    // Constants are named 0 and 1, and a negated literal is named after its variable.
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_zero()), "0");
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_one()), "1");
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_not(b)), "b");
    // A constant has no top variable, so its id is -1.
    EXPECT_EQ(m.Bdd_if_id(m.Bdd_one()), -1);
    EXPECT_EQ(m.Bdd_if_index(b), 1);
}

TEST(bdd_core, shape_predicates)
{
    bddpp_manager m;
    make_vars(m, 3);
    const bdd x = m.Bdd_var_by_index(0), y = m.Bdd_var_by_index(1), z = m.Bdd_var_by_index(2);
    // Bdd_is_var holds only for a positive literal; a negated one is caught by Bdd_is_negvar.
    EXPECT_TRUE(m.Bdd_is_var(x));
    EXPECT_FALSE(m.Bdd_is_var(m.Bdd_not(x)));
    EXPECT_TRUE(m.Bdd_is_negvar(m.Bdd_not(x)));
    EXPECT_FALSE(m.Bdd_is_var(m.Bdd_and(x, y)));
    EXPECT_FALSE(m.Bdd_is_var(m.Bdd_one()));
    // A cube here is a constant or a product of literals of either sign; sums, negated products
    // and parities are not.
    const struct {
        bdd f;
        bool cube;
    } cases[] = {
        {m.Bdd_one(), true},
        {m.Bdd_zero(), true},
        {x, true},
        {m.Bdd_not(y), true},
        {m.Bdd_and(m.Bdd_and(x, m.Bdd_not(y)), z), true},
        {m.Bdd_and(m.Bdd_not(x), m.Bdd_not(z)), true},
        {m.Bdd_or(x, y), false},
        {m.Bdd_not(m.Bdd_and(x, y)), false},
        {m.Bdd_xor(x, z), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.Bdd_is_cube(c.f), c.cube) << m.Print_sop_to_String_pref_suff("+", ".", "!", "", c.f, "", "", 1);
}

TEST(bdd_core, dependency_sets)
{
    bddpp_manager m;
    make_vars(m, 5);
    // f = x1 * x3 + x4.
    const bdd f = m.Bdd_or(m.Bdd_and(m.Bdd_var_by_index(1), m.Bdd_var_by_index(3)), m.Bdd_var_by_index(4));
    EXPECT_EQ(m.set_of_id_depend_on(f), (std::set<long>{1, 3, 4}));
    // Negation leaves the support unchanged.
    EXPECT_EQ(m.set_of_index_depend_on(m.Bdd_not(f)), (std::set<long>{1, 3, 4}));
    EXPECT_EQ(m.set_of_id_depend_on(m.Bdd_var_by_index(2)), (std::set<long>{2}));
    EXPECT_TRUE(m.set_of_id_depend_on(m.Bdd_one()).empty());
    std::vector<int> flags;
    // One flag per variable, 1 where f depends on it.
    m.Present_variables(f, flags);
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 0, 1, 1}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.Bdd_depends_on(f, m.Bdd_not(m.Bdd_var_by_index(i))), flags[static_cast<std::size_t>(i)]) << i;
    // x3 is shared, while x0 XOR x2 shares no variable with f.
    EXPECT_TRUE(m.exists_common_variables(f, m.Bdd_and(m.Bdd_var_by_index(0), m.Bdd_var_by_index(3))));
    EXPECT_FALSE(m.exists_common_variables(f, m.Bdd_xor(m.Bdd_var_by_index(0), m.Bdd_var_by_index(2))));
}

// 40 variables force several doublings of the variable table; names and literals, by index and by
// id, must survive each one.
TEST(bdd_core, capacity_growth_keeps_names_and_literals)
{
    bddpp_manager m;
    std::vector<bdd> literals;
    for (int i = 0; i < 40; ++i)
        literals.push_back(m.New_var_last(std::string("v").append(std::to_string(i))));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(m.Name_var_by_index(i), std::string("v").append(std::to_string(i)));
        EXPECT_EQ(m.Bdd_var_by_index(i), literals[static_cast<std::size_t>(i)]);
        EXPECT_EQ(m.Bdd_var_by_id(i), literals[static_cast<std::size_t>(i)]);
    }
}

TEST(bdd_core, an_operation_past_the_node_limit_throws_and_the_manager_stays_whole)
{
    bddpp_manager m;
    make_vars(m, 16);
    // x0..x7 then x8..x15: the OR of the pairs (xk and xk+8) needs about 2^8 nodes.
    const auto pairs = [&m] {
        bdd f = m.Bdd_zero();
        for (int k = 0; k < 8; ++k)
            f = m.Bdd_or(f, m.Bdd_and(m.Bdd_var_by_index(k), m.Bdd_var_by_index(k + 8)));
        return f;
    };
    // Built before the limit is set, so it can be checked as unchanged afterwards.
    const bdd small = m.Bdd_and(m.Bdd_var_by_index(0), m.Bdd_var_by_index(1));
    const truth_table small_table = table_of(m, small, 16);
    // Forty nodes above the present count is far below what pairs needs, so the build throws
    // partway.
    m.set_node_limit(m.node_count() + 40);
    EXPECT_THROW(pairs(), bdd_node_limit);
    EXPECT_LE(m.node_count(), m.node_limit());
    // -1 lifts the limit, as the full build that follows shows.
    m.set_node_limit(-1);
    const bdd f = pairs();
    EXPECT_GT(m.node_count(), 200);
    EXPECT_EQ(table_of(m, small, 16), small_table);
    // x0 and x8 both at 1 make a pair true; x0 with x9 forms no pair, so f is 0.
    EXPECT_EQ(m.Bdd_eval_for_literal(f, std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(m.Bdd_eval_for_literal(f, std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), 0);
}

TEST(bdd_core, reference_counts_follow_handles_and_parents)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    // Only the handle a refers to the node, so its count is 1.
    bdd_node* a_node = a.node();
    EXPECT_EQ(a_node->reference_count, 1);
    {
        const bdd copy = a;
        bdd other = m.Bdd_one();
        other = a;
        // a, copy and other now all hold the node.
        EXPECT_EQ(a_node->reference_count, 3);
        other = m.Bdd_not(a);  // same node: the count does not move
        EXPECT_EQ(a_node->reference_count, 3);
    }
    // The copies leaving scope give back their counts.
    EXPECT_EQ(a_node->reference_count, 1);
    const bdd b = m.New_var_last("b");
    const bdd f = m.Bdd_and(b, a);  // node (a, b, 0): b and the terminal gain a parent
    EXPECT_EQ(b.node()->reference_count, 2);
    EXPECT_EQ(m.terminal()->reference_count, 2);
    // Only the handle f refers to f's node.
    EXPECT_EQ(f.node()->reference_count, 1);
}

TEST(bdd_core, out_of_range_and_foreign_handles_give_messages_and_placeholders)
{
    bddpp_manager m, other;
    make_vars(m, 2);
    const bdd foreign = other.New_var_last("q");
    // Pairs a check that returns true on the expected placeholder with the exact stderr text.
    struct {
        std::function<bool()> check;
        const char* message;
    } cases[] = {
        {[&] { return m.Bdd_var_by_id(2) == m.Bdd_zero(); },
         "calling bddpp_manager::Bdd_var_by_id() with id= 2 :out of range!\n"},
        {[&] { return m.Bdd_var_by_id(-7) == m.Bdd_zero(); },
         "calling bddpp_manager::Bdd_var_by_id() with id= -7 :out of range!\n"},
        {[&] { return m.Bdd_var_by_index(2) == bdd(); },
         "calling bddpp_manager::Bdd_var_by_index() with index= 2 :out of range!\n"},
        {[&] { return m.Bdd_if(m.Bdd_one()) == m.Bdd_zero(); },
         "\ncalling bddpp_manager::Bdd_if() with bdd index= -1 :out of range!\n"},
        {[&] { return m.Bdd_if_id(foreign) == -3; },
         "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n"},
        {[&] { return m.Bdd_if_index(bdd()) == -3; },
         "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n"},
        {[&] { return m.Bdd_depends_on(foreign, m.Bdd_var_by_index(0)) == 0; },
         "Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) not initialized!\n"},
        {[&] { return m.Name_var_by_index(5) == "?"; },
         "\ncalling bddpp_manager::Name_var_by_index() with index= 5 :out of range!\n"},
        {[&] { return m.Bdd_var_by_name("nope") == m.Bdd_zero(); }, ""},
    };
    // Each case must print exactly its message and return its placeholder: zero, a default bdd,
    // -3, 0 or "?"; an unknown name prints nothing.
    for (auto& c : cases) {
        testing::internal::CaptureStderr();
        const bool ok = c.check();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(ok) << c.message;
    }
}

// EXPECT_EXIT runs each call in a child process, which must exit with status 1 and print text
// matching the pattern.
TEST(bdd_core_death, internal_errors_stop_with_status_1)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    bddpp_manager other;
    const bdd foreign = other.New_var_last("q");
    EXPECT_EXIT(m.Bdd_then(m.Bdd_one()), testing::ExitedWithCode(1),
                "^ERROR in Bdd_then\\(\\): calling with a tautologic function!\n$");
    EXPECT_EXIT(m.Bdd_else(m.Bdd_zero()), testing::ExitedWithCode(1),
                "^ERROR in Bdd_else\\(\\): calling with a tautologic function!\n$");
    EXPECT_EXIT(m.Bdd_and(a, bdd()), testing::ExitedWithCode(1),
                "^ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\nBdd_and\\(0x[0-9a-f]+,0\\)\n$");
    EXPECT_EXIT(m.Bdd_or(bdd(), a), testing::ExitedWithCode(1),
                "^ERROR: call bddpp_manager::Bdd_or\\(\\) with null reference\n$");
    // Mixing managers in an operation ends the process, unlike the queries above, which print a
    // message and return -3.
    EXPECT_EXIT(m.Bdd_and(a, foreign), testing::ExitedWithCode(1), "Bdd_and\\(\\) with a bdd of another manager");
    EXPECT_EXIT(m.set_of_id_depend_on(foreign), testing::ExitedWithCode(1),
                "^Warning: call  bddpp_manager::set_of_id_depend_on\\(\\) with a bad manager\n"
                "Awaited: 0x[0-9a-f]+ found: 0x[0-9a-f]+\n$");
    EXPECT_EXIT(m.Name_var_by_bdd(bdd()), testing::ExitedWithCode(1),
                "^error in bddpp_manager::Name_var_by_bdd\\(\\)\nbdd defined by: adr manager= 0, link type =0, "
                "adr node= 0, , is not correct ...\n\\(typebdd = -3\\)\n$");
}

// A node's index must be below its children's indexes, so index 1 over a's index 0 is refused with
// null.
TEST(bdd_core, node_creation_rejects_children_out_of_order)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    int link = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.Find_or_create_bdd_node(1, 1, 1, a.node(), m.terminal(), link), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
              "  index 1 is not less than  its then node index (0)\n");
    // link is both input and output, so it is reset before each call; index 0 over the terminal on
    // both sides returns a's existing node and sets link to -1.
    link = 1;
    EXPECT_EQ(m.Find_or_create_bdd_node(0, -1, 1, m.terminal(), m.terminal(), link), a.node());
    EXPECT_EQ(link, -1);
    link = 1;
    // With both children b and equal second and third arguments, no node is built: b's own node
    // comes back and link stays 1.
    EXPECT_EQ(m.Find_or_create_bdd_node(0, 1, 1, b.node(), b.node(), link), b.node());
    EXPECT_EQ(link, 1);
}
