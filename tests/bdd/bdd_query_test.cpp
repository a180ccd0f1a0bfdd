/*
 * Tests queries on BDDs against truth tables. It covers three-valued evaluation under partial
 * vectors (0 false, 1 true, 2 unknown), conversion between cubes and literal vectors, picking a
 * satisfying cube, cofactoring by a cube or by a function, and existential quantification. Random
 * functions come from a shared helper together with their truth tables. The local helpers give the
 * expected values: three_valued evaluates a truth table over all completions, and random_partial
 * draws the vectors. Misuse either prints a warning on stderr or exits with status 1, and both
 * outcomes are checked.
 */
#include "bdd_test_util.h"

#include <gtest/gtest.h>

namespace {

// Value of a truth table under a partial vector: the common value of all
// completions, or 2.
int three_valued(const truth_table& t, const std::vector<int>& v)
{
    // -1 means no row has fitted yet. Bit i of a row is variable i. Example for x∧y with table
    // 0,0,0,1: v={1,2} fits rows 1 and 3, whose values 0 and 1 differ, giving 2; v={0,2} fits rows
    // 0 and 2, both 0, giving 0.
    int seen = -1;
    for (unsigned row = 0; row < t.size(); ++row) {
        bool fits = true;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] != 2 && static_cast<int>((row >> i) & 1) != (v[i] == 1))
                fits = false;
        if (!fits)
            continue;
        if (seen == -1)
            seen = t[row];
        else if (seen != t[row])
            return 2;
    }
    // Returns -1 only if no row fits, as with an empty table.
    return seen;
}

std::vector<int> random_partial(std::mt19937& rng, int n)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    // Each entry is 0, 1 or 2 with equal chance.
    for (int& x : v)
        x = static_cast<int>(rng() % 3);
    return v;
}

}

TEST(bdd_query, three_valued_evaluation)
{
    bddpp_manager m;
    make_vars(m, 2);
    const bdd x = m.Bdd_var_by_index(0), y = m.Bdd_var_by_index(1);
    const bdd xy = m.Bdd_and(x, y);
    EXPECT_EQ(m.Bdd_eval_for_literal(xy, std::vector<int>{0, 2}), 0);
    EXPECT_EQ(m.Bdd_eval_for_literal(xy, std::vector<int>{1, 2}), 2);
    EXPECT_EQ(m.Bdd_eval_for_literal(m.Bdd_or(x, m.Bdd_not(x)), std::vector<int>{2, 2}), 1);
    EXPECT_EQ(m.Bdd_eval_for_literal(m.Bdd_one(), std::vector<int>{0, 0}), 1);
    EXPECT_EQ(m.Bdd_eval_for_literal(m.Bdd_zero(), std::vector<int>{2, 2}), 0);
    EXPECT_EQ(m.Bdd_eval_for_literal(xy, std::vector<int>{7, 1}), 0);  // anything but 1 and 2 reads as 0

    // For each random function the shared helper supplies, ten random partial vectors are checked
    // against the table.
    for_random_functions(11, 300, 5, [](bddpp_manager& r, std::mt19937& rng, int n, const random_function& f) {
        for (int j = 0; j < 10; ++j) {
            const std::vector<int> v = random_partial(rng, n);
            ASSERT_EQ(r.Bdd_eval_for_literal(f.f, v), three_valued(f.t, v));
        }
    });
}

TEST(bdd_query, evaluation_with_a_short_vector_stops)
{
    bddpp_manager m;
    make_vars(m, 3);
    const bdd f = m.Bdd_and(m.Bdd_var_by_index(0), m.Bdd_var_by_index(2));
    // The vector has no entry for x2, which f tests, so evaluation exits with status 1.
    EXPECT_EXIT(m.Bdd_eval_for_literal(f, std::vector<int>{1, 1}), testing::ExitedWithCode(1),
                "^error in bddpp_manager::Bdd_eval\\(\\): unknown bdd type ...\n$");
}

TEST(bdd_query, cubes_and_vectors)
{
    bddpp_manager m;
    make_vars(m, 3);
    const bdd a = m.Bdd_var_by_index(0), b = m.Bdd_var_by_index(1), c = m.Bdd_var_by_index(2);
    std::vector<int> v;
    // One entry per variable in index order: 1 for a positive literal, 0 for a negative one, 2 for
    // an absent variable.
    m.Bdd_to_literals(m.Bdd_and(a, m.Bdd_not(c)), v);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 0}));
    m.Bdd_to_literals(m.Bdd_not(b), v);
    EXPECT_EQ(v, (std::vector<int>{2, 0, 2}));
    // Constant zero and a null handle both give all 2s; only the null handle warns, since the
    // captured text holds that single line.
    testing::internal::CaptureStderr();
    m.Bdd_to_literals(m.Bdd_zero(), v);
    EXPECT_EQ(v, (std::vector<int>{2, 2, 2}));
    m.Bdd_to_literals(bdd(), v);
    EXPECT_EQ(v, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !\n");

    // Three differently shaped non-cubes each reach their own numbered warning, and the call
    // returns instead of exiting.
    const struct {
        bdd f;
        const char* warning;
    } non_cubes[] = {
        {m.Bdd_or(a, b), "Warning 1"},
        {m.Bdd_or(m.Bdd_and(a, b), m.Bdd_and(m.Bdd_not(a), c)), "Warning 2"},
        {m.Bdd_and(a, m.Bdd_not(m.Bdd_and(b, c))), "Warning 3"},
    };
    for (const auto& nc : non_cubes) {
        testing::internal::CaptureStderr();
        m.Bdd_to_literals(nc.f, v);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(nc.warning) + ": Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n");
    }
    // Constant 1 is no literal list, so this call exits.
    EXPECT_EXIT(m.Bdd_to_literals(m.Bdd_one(), v), testing::ExitedWithCode(1),
                "^ERROR in  bddpp_manager::Bdd_node_to_literals\\(\\) :\nconstant 1 is not a literal ...\n$");

    // All 2s give the constant one, the inverse of the zero-free case above.
    EXPECT_EQ(m.Literals_to_bdd(std::vector<int>{2, 2, 2}), m.Bdd_one());
    EXPECT_EQ(m.Literals_to_bdd(std::vector<int>{0, 2, 1}), m.Bdd_and(m.Bdd_not(a), c));
    // A satisfying cube may drop variables: a alone satisfies a∨b, while ¬a∧(b⊕c) needs all three.
    EXPECT_EQ(m.Bdd_satisfy(m.Bdd_or(a, b)), a);
    EXPECT_EQ(m.Bdd_satisfy(m.Bdd_and(m.Bdd_not(a), m.Bdd_xor(b, c))), m.Bdd_and(m.Bdd_and(m.Bdd_not(a), b), m.Bdd_not(c)));
}

TEST(bdd_query, cofactors_and_quantification_match_truth_tables)
{
    for_random_functions(5, 200, 5, [](bddpp_manager& m, std::mt19937& rng, int n, const random_function& f) {
        // A random cube and the truth table of f under it.
        std::vector<int> cube_vector = random_partial(rng, n);
        const bdd cube = m.Literals_to_bdd(cube_vector);
        const bdd reduced = m.Bdd_cube_reduce(f.f, cube);
        truth_table expected;
        // Expected cofactor: in every row, the cube's fixed variables are overwritten with the
        // cube's values. For example, with n=2 and cube {1,2}, row 0 reads f at row 1.
        for (unsigned row = 0; row < (1u << n); ++row) {
            unsigned fixed = row;
            for (int i = 0; i < n; ++i)
                if (cube_vector[static_cast<std::size_t>(i)] != 2)
                    fixed = (fixed & ~(1u << i)) | (static_cast<unsigned>(cube_vector[static_cast<std::size_t>(i)]) << i);
            expected.push_back(f.t[fixed]);
        }
        ASSERT_EQ(table_of(m, reduced, n), expected);
        // Reducing by a cube must match the cube cofactor, and return f itself when the cube is
        // the constant one.
        ASSERT_EQ(m.Bdd_reduce(f.f, cube), m.Bdd_is_one_tautologic(cube) ? f.f : reduced);

        // Quantification is the disjunction of the two cofactors.
        const int v = static_cast<int>(rng() % static_cast<unsigned>(n));
        const bdd lit = rng() % 2 ? m.Bdd_var_by_index(v) : m.Bdd_not(m.Bdd_var_by_index(v));
        truth_table exists;
        for (unsigned row = 0; row < (1u << n); ++row)
            exists.push_back(f.t[row & ~(1u << v)] | f.t[row | (1u << v)]);
        ASSERT_EQ(table_of(m, m.Bdd_exist(f.f, lit), n), exists);

        // Cofactoring by a function: the conjunction of f cofactored by each path cube of g.
        const random_function g = random_fn(m, rng, n, 3);
        std::list<bdd> paths;
        m.Bdd_sop_0(g.f, paths);
        // Only a non-cube g that shares variables with f is checked against the AND of the
        // cofactors by each path cube of g.
        if (!m.exists_common_variables(f.f, g.f) || m.Bdd_is_cube(g.f))
            return;
        // The table starts all ones and is ANDed with each cofactor's table.
        truth_table conj(1u << n, 1);
        for (const bdd& c : paths) {
            const truth_table part = table_of(m, m.Bdd_cube_reduce(f.f, c), n);
            for (std::size_t i = 0; i < conj.size(); ++i)
                conj[i] &= part[i];
        }
        ASSERT_EQ(table_of(m, m.Bdd_reduce(f.f, g.f), n), conj);
    });
}

TEST(bdd_query, edge_cases)
{
    bddpp_manager m;
    make_vars(m, 3);
    const bdd x = m.Bdd_var_by_index(0), y = m.Bdd_var_by_index(1), z = m.Bdd_var_by_index(2);
    const bdd xy = m.Bdd_and(x, y);
    // A cube outside the support, or the constant one, leaves the function unchanged.
    EXPECT_EQ(m.Bdd_cube_reduce(xy, z), xy);
    EXPECT_EQ(m.Bdd_cube_reduce(xy, x), y);
    EXPECT_EQ(m.Bdd_cube_reduce(xy, m.Bdd_one()), xy);
    EXPECT_EQ(m.Bdd_exist(xy, x), y);
    EXPECT_EQ(m.Bdd_exist(xy, m.Bdd_not(x)), y);
    EXPECT_EQ(m.Bdd_exist(xy, z), xy);
    // A quantifier that is no cube leaves xy unchanged.
    EXPECT_EQ(m.Bdd_exist(xy, m.Bdd_or(x, z)), xy);
    EXPECT_EQ(m.Bdd_reduce(xy, z), xy);
    EXPECT_EQ(m.Bdd_reduce(xy, m.Bdd_and(x, z)), y);
    // Null handles on either side, and a null node, exit with their own messages.
    EXPECT_EXIT(m.Bdd_cube_reduce(bdd(), x), testing::ExitedWithCode(1),
                "^Error in Bdd_cube_reduce\\(\\): bdd has a Null pointer!\n$");
    EXPECT_EXIT(m.Bdd_cube_reduce(x, bdd()), testing::ExitedWithCode(1),
                "^Error in Bdd_cube_reduce\\(\\): assertion has a Null pointer!\n$");
    std::vector<int> v;
    EXPECT_EXIT(m.Bdd_OneSat(nullptr, 1, v), testing::ExitedWithCode(1),
                "^ERROR: call bddpp_manager::Bdd_OneSat\\(\\) with null reference\n$");
}
