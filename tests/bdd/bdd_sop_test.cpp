/*
 * Tests sum-of-products covers and their printing. sop prints in mode 1 with " + ", " * " and "!",
 * and read_sum parses such text back into a function so the printed text can be checked against
 * the original. pairs_or, random_sum and parity build functions whose number of path cubes is
 * known. The tests check that covers equal the function and that mode 1 drops no needed cube but
 * keeps no redundant one. Past 1000 path cubes the printed sum is computed by cofactoring and
 * carries a mark; past 10000 products it is also cut off.
 */
#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace {

std::string sop(bddpp_manager& m, const bdd& f)
{
    // Argument order is taken from the calls below: sum separator, product separator, negation
    // prefix, negation suffix, function, literal prefix, literal suffix, mode. For example " | ",
    // "&", "~", "'" with "[" and "]" prints ¬c as ~[c]'.
    return m.Print_sop_to_String_pref_suff(" + ", " * ", "!", "", f, "", "", 1);
}

// This suffix ends a sum that was computed by cofactoring; the cut test expects a longer variant
// of it.
constexpr std::string_view bounded_mark = "  {sum by cofactoring: more than 1000 path cubes}";

// The function a printed sum of products denotes (" + ", " * ", "!").
bdd read_sum(bddpp_manager& m, std::string_view text)
{
    bdd sum = m.Bdd_zero();
    for (std::size_t start = 0; start <= text.size();) {
        // find returns npos on the last term, which min clamps to the end; start then moves past
        // the end and the loop stops.
        const std::size_t end = std::min(text.find(" + ", start), text.size());
        bdd product = m.Bdd_one();
        const std::string_view term = text.substr(start, end - start);
        for (std::size_t at = 0; at <= term.size();) {
            const std::size_t stop = std::min(term.find(" * ", at), term.size());
            std::string_view literal = term.substr(at, stop - at);
            const bool negative = literal.starts_with('!');
            literal.remove_prefix(negative ? 1 : 0);
            const bdd v = literal == "1" ? m.Bdd_one() : m.Bdd_var_by_name(literal);
            product = m.Bdd_and(product, negative ? m.Bdd_not(v) : v);
            at = stop + 3;
        }
        sum = m.Bdd_or(sum, product);
        start = end + 3;
    }
    return sum;
}

// x0.x1 + x2.x3 + ...: 2^pairs - 1 path cubes.
bdd pairs_or(bddpp_manager& m, int pairs)
{
    bdd f = m.Bdd_zero();
    for (int k = 0; k < pairs; ++k)
        f = m.Bdd_or(f, m.Bdd_and(m.Bdd_var_by_index(2 * k), m.Bdd_var_by_index(2 * k + 1)));
    return f;
}

// A sum of `products` random products of two literals over n variables.
bdd random_sum(bddpp_manager& m, std::mt19937& rng, int n, int products)
{
    auto literal = [&] {
        const bdd v = m.Bdd_var_by_index(static_cast<long>(rng() % static_cast<unsigned>(n)));
        // A literal is negated one time in three, and both literals of a product may be the same
        // variable.
        return rng() % 3 == 0 ? m.Bdd_not(v) : v;
    };
    bdd f = m.Bdd_zero();
    for (int k = 0; k < products; ++k)
        f = m.Bdd_or(f, m.Bdd_and(literal(), literal()));
    return f;
}

bdd parity(bddpp_manager& m, int n)
{
    // XOR of the first n variables; its printed sum needs 2^(n-1) products.
    bdd f = m.Bdd_zero();
    for (int k = 0; k < n; ++k)
        f = m.Bdd_xor(f, m.Bdd_var_by_index(k));
    return f;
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
    // The consensus term b*c is redundant and is dropped.
    EXPECT_EQ(sop(m, consensus), "a * b + !a * c");

    std::vector<int> v{1, 0, 2};
    // {1,0,2} is a∧¬b; c is absent, so the product prints in index order with two literals.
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

// A product reads its literals in index order, whatever their signs; a
// function that is no product prints what its literal list gives, with the
// same warnings.
TEST(bdd_sop, a_product_prints_its_literal_list)
{
    bddpp_manager m;
    const std::vector<std::string> names{"a", "b", "c", "d"};
    for (const std::string& name : names)
        m.New_var_last(name);
    // The expected text is built from the literal list, so for a non-product it also gives the
    // warnings that list produces.
    const auto expected = [&](const bdd& f) {
        std::vector<int> literals;
        m.Bdd_to_literals(f, literals);
        std::string text;
        for (std::size_t i = 0; i < literals.size(); ++i)
            if (literals[i] != 2)
                text += (text.empty() ? "" : " * ") + std::string(literals[i] == 0 ? "!" : "") + names[i];
        return text;
    };
    // Codes 0..80 are the 3^4 vectors in base 3, least digit first. For example, 5 gives
    // {2,1,0,0}, which prints "b * !c * !d". The all-2 vector is the constant one and is skipped.
    for (int code = 0; code < 81; ++code) {
        std::vector<int> v;
        for (int k = 0, rest = code; k < 4; ++k, rest /= 3)
            v.push_back(rest % 3);
        const bdd cube = m.Literals_to_bdd(v);
        if (m.Bdd_is_one_tautologic(cube))
            continue;
        EXPECT_EQ(m.Print_product_to_String_pref_suff(" * ", "!", "", cube, "", ""), expected(cube)) << code;
    }
    const bdd a = m.Bdd_var_by_index(0), b = m.Bdd_var_by_index(1), c = m.Bdd_var_by_index(2);
    for (const bdd& f : {m.Bdd_or(a, b), m.Bdd_or(m.Bdd_and(a, b), m.Bdd_and(m.Bdd_not(a), c)),
                         m.Bdd_and(a, m.Bdd_not(m.Bdd_and(b, c)))}) {
        testing::internal::CaptureStderr();
        const std::string text = expected(f);
        const std::string warnings = testing::internal::GetCapturedStderr();
        // Each non-product must warn, and printing it must repeat exactly the same warnings.
        ASSERT_NE(warnings, "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.Print_product_to_String_pref_suff(" * ", "!", "", f, "", ""), text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), warnings);
    }
}

TEST(bdd_sop, covers_are_exact_and_irredundant)
{
    // In both modes the cubes must be cubes whose OR equals f. In mode 1, dropping any one cube
    // must change the function. Mode 0, single cubes and the constant one are not checked for
    // redundancy.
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

// The printed sum of a function of a few variables is worked out apart from
// the cover's cubes: it must be the very text of those cubes, in their order.
TEST(bdd_sop, the_printed_sum_is_the_expanded_cover)
{
    for_random_functions(7, 400, 4, [](bddpp_manager& m, std::mt19937&, int, const random_function& f) {
        // The constants print as 0 and 1, not as a cover.
        if (m.Bdd_is_one_tautologic(f.f) || m.Bdd_is_zero_tautologic(f.f))
            return;
        std::list<bdd> cover;
        m.Bdd_sop(f.f, cover, 1);
        std::string expected;
        for (const bdd& c : cover) {
            expected += expected.empty() ? "" : " + ";
            expected += m.Print_product_to_String_pref_suff(" * ", "!", "", c, "", "");
        }
        ASSERT_EQ(sop(m, f.f), expected);
    });
}

TEST(bdd_sop, foreign_handle_stops)
{
    bddpp_manager m, other;
    const bdd q = other.New_var_last("q");
    std::list<bdd> cover;
    // A handle from another manager makes Bdd_sop exit, naming both manager addresses.
    EXPECT_EXIT(m.Bdd_sop(q, cover, 1), testing::ExitedWithCode(1),
                "^ERROR in bddpp_manager::Bdd_sop\\(\\):\n   bdd is not allocated or associated with a bad BDD "
                "manager: awaited 0x[0-9a-f]+ found: 0x[0-9a-f]+ ...\n$");
}

// An OR of 15 products of two literals of their own has 2^15 path cubes: the
// sum then comes from cofactoring, marked, and still prints the 15 products.
TEST(bdd_sop, many_path_cubes_give_the_marked_sum_by_cofactoring)
{
    bddpp_manager m;
    make_vars(m, 30);
    const auto start = std::chrono::steady_clock::now();
    const std::string text = sop(m, pairs_or(m, 15));
    // With 2^15 path cubes, the time bound shows the paths are not enumerated.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    std::string expected;
    for (int k = 0; k < 15; ++k)
        expected += (k == 0 ? "x" : " + x") + std::to_string(2 * k) + " * x" + std::to_string(2 * k + 1);
    EXPECT_EQ(text, expected + std::string(bounded_mark));
    // 1,023 path cubes are too many; 511 keep the path-cube cover, unmarked.
    EXPECT_TRUE(sop(m, pairs_or(m, 10)).ends_with(bounded_mark));
    const std::string small = sop(m, pairs_or(m, 9));
    EXPECT_EQ(small, expected.substr(0, expected.find(" + x18")));
}

TEST(bdd_sop, the_bounded_sum_is_the_function_and_irredundant)
{
    bddpp_manager m;
    make_vars(m, 22);
    std::mt19937 rng(16);
    // Each function has more than 1000 path cubes: pairs_or(11) has 2047 and parity(11) has 1024.
    // All must be marked, parse back to f, and give an irredundant cover.
    std::vector<bdd> functions{pairs_or(m, 11), parity(m, 11), m.Bdd_and(parity(m, 6), pairs_or(m, 11))};
    for (int k = 0; k < 6; ++k)
        functions.push_back(m.Bdd_or(pairs_or(m, 11), random_sum(m, rng, 22, 6)));
    for (const bdd& f : functions) {
        const std::string text = sop(m, f);
        ASSERT_TRUE(text.ends_with(bounded_mark)) << text;
        // The mark is stripped before parsing, so the equivalence check sees only the products.
        EXPECT_TRUE(m.Bdd_equiv(read_sum(m, text.substr(0, text.size() - bounded_mark.size())), f)) << text;
        std::list<bdd> cover;
        m.Bdd_sop(f, cover, 1);
        for (auto skip = cover.begin(); skip != cover.end(); ++skip) {
            bdd rest = m.Bdd_zero();
            for (auto it = cover.begin(); it != cover.end(); ++it)
                if (it != skip)
                    rest = m.Bdd_or(rest, *it);
            ASSERT_FALSE(m.Bdd_equiv(rest, f)) << "a redundant product was kept";
        }
    }
}

// A parity of 16 inputs has no sum shorter than 2^15 products: the first
// 10,000 are printed, each an implicant, and the text says that some are left out.
TEST(bdd_sop, a_sum_too_long_is_cut_and_says_so)
{
    bddpp_manager m;
    make_vars(m, 16);
    const bdd f = parity(m, 16);
    const std::string text = sop(m, f);
    // Parity of 16 inputs needs 2^15 products, so both the cofactoring mark and the cut note are
    // expected.
    const std::string_view cut = " + ...  {sum by cofactoring: more than 1000 path cubes; only the first 10000 products shown}";
    ASSERT_TRUE(text.ends_with(cut)) << text.substr(0, 200);
    const bdd shown = read_sum(m, std::string_view(text).substr(0, text.size() - cut.size()));
    // The shown products only have to imply f, since the rest are left out.
    EXPECT_TRUE(m.Bdd_imply(shown, f));
    // 9999 separators between 10000 products, plus the one before "...", give 10000 plus signs.
    EXPECT_EQ(std::count(text.begin(), text.end(), '+'), 10000);
}
