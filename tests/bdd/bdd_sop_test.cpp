#include "bdd_test_util.h"

#include <gtest/gtest.h>

namespace {

std::string sop(bddpp_manager& m, const bdd& f)
{
    return m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", f, "", "", 1);
}

}

TEST(bdd_sop, printed_examples)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c");
    EXPECT_EQ(sop(m, m.Bdd_and(a, b)), "a * b");
    EXPECT_EQ(sop(m, m.Bdd_or(a, b)), "a + b");
    EXPECT_EQ(sop(m, m.Bdd_not(a)), "!a");
    EXPECT_EQ(sop(m, m.Bdd_and(m.Bdd_not(a), b)), "!a * b");
    EXPECT_EQ(sop(m, m.Bdd_zero()), "0");
    EXPECT_EQ(sop(m, m.Bdd_one()), "1");
    const bdd consensus = m.Bdd_or(m.Bdd_or(m.Bdd_and(a, b), m.Bdd_and(m.Bdd_not(a), c)), m.Bdd_and(b, c));
    EXPECT_EQ(sop(m, consensus), "a * b + !a * c");

    std::vector<int> v{1, 0, 2};
    EXPECT_EQ(m.Print_product_to_String_pref_suff(".", "!", "", m.Literals_to_bdd(v), "", ""), "a.!b");
    EXPECT_EQ(m.Print_product_to_String_pref_suff(" AND ", "NOT(", ")", m.Literals_to_bdd(v), "<", ">"),
              "<a> AND NOT(<b>)");
    EXPECT_EQ(m.Print_sop_to_String_pref_suff(" | ", "&", "~", "'", m.Bdd_xor(a, c), "[", "]", 1),
              "[a]&~[c]' | ~[a]'&[c]");

    // The path cover keeps the disjoint path cubes; the expanded cover drops literals.
    EXPECT_EQ(m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", m.Bdd_or(a, b), "", "", 0), "a + !a * b");
    EXPECT_EQ(m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", m.Bdd_zero(), "", "", 0), "0");
    EXPECT_EQ(m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", m.Bdd_one(), "", "", 0), "1");
    std::ostringstream os;
    m.Print_sop("+", ".", "!", "", os, m.Bdd_or(m.Bdd_not(b), c), 1);
    EXPECT_EQ(os.str(), "c+!b");  // the path cube b.c comes first and expands to c
}

TEST(bdd_sop, covers_are_exact_and_irredundant)
{
    for_random_functions(3, 150, 4, [](bddpp_manager& m, std::mt19937&, int n, const random_function& f) {
        for (int mode : {0, 1}) {
            std::list<bdd> cover;
            m.Bdd_sop(f.f, cover, mode);
            bdd sum = m.Bdd_zero();
            for (const bdd& c : cover) {
                ASSERT_TRUE(m.Bdd_is_cube(c));
                sum = m.Bdd_or(sum, c);
            }
            ASSERT_EQ(table_of(m, sum, n), f.t);
            if (mode == 0 || cover.size() < 2 || m.Bdd_is_one_tautologic(f.f))
                continue;
            for (auto skip = cover.begin(); skip != cover.end(); ++skip) {
                bdd rest = m.Bdd_zero();
                for (auto it = cover.begin(); it != cover.end(); ++it)
                    if (it != skip)
                        rest = m.Bdd_or(rest, *it);
                ASSERT_FALSE(m.Bdd_equiv(rest, f.f)) << "a redundant cube was kept";
            }
        }
    });
}

TEST(bdd_sop, foreign_handle_stops)
{
    bddpp_manager m, other;
    const bdd q = other.New_var_last("q");
    std::list<bdd> cover;
    EXPECT_EXIT(m.Bdd_sop(q, cover, 1), testing::ExitedWithCode(1),
                "^ERROR in bddpp_manager::Bdd_sop\\(\\):\n   bdd is not allocated or associated with a bad BDD "
                "manager: awaited 0x[0-9a-f]+ found: 0x[0-9a-f]+ ...\n$");
}
