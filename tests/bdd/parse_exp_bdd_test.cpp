/*
 * Tests Parse_expression of bddpp_manager by passing a text and an error flag preset to 42, then
 * comparing the returned bdd, the flag and, for failures, the exact text written to standard
 * error. A shared fixture declares the variables a, b and c, plus one named "a.b", so cases can
 * check both how operators bind and how a dotted name resolves. Every failing text must return the
 * zero function of the same manager. The flag then tells how far the text got: it stays 42, it
 * becomes 1, or it is 0 when a priority was read and refused.
 */
#include "bdd_test_util.h"
#include "parse_exp_bdd.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The variables are created in the order a, b, c, a.b through New_var_last. The name "a.b" lets
// "a.b" resolve to that variable while the spaced "a . b" parses as an and.
struct fixture {
    bddpp_manager m;
    bdd a, b, c, ab;
    fixture() : a(m.New_var_last("a")), b(m.New_var_last("b")), c(m.New_var_last("c")), ab(m.New_var_last("a.b")) {}
};

}

TEST(Parse_expression, texts_give_the_expected_functions)
{
    fixture f;
    bddpp_manager& m = f.m;
    const bdd &a = f.a, &b = f.b, &c = f.c;
    // Each case fixes a grouping. For example, "a + !b . c" binds the and tighter than the or. "a
    // xor b or c" and "a or b xor c" group left to right, giving or(xor(a,b),c) and
    // xor(or(a,b),c).
    const struct {
        const char* text;
        bdd expected;
    } cases[] = {
        {"a + !b . c", m.Bdd_or(a, m.Bdd_and(m.Bdd_not(b), c))},
        {"not a xnor b", m.Bdd_xnor(m.Bdd_not(a), b)},
        {"[a or b] and c", m.Bdd_and(m.Bdd_or(a, b), c)},
        {"(a] + [b)", m.Bdd_or(a, b)},
        {"a xor b or c", m.Bdd_or(m.Bdd_xor(a, b), c)},
        {"a or b xor c", m.Bdd_xor(m.Bdd_or(a, b), c)},
        {"a XNOR b XOR c", m.Bdd_xor(m.Bdd_xnor(a, b), c)},
        {"a&b|~c", m.Bdd_or(m.Bdd_and(a, b), m.Bdd_not(c))},
        {"a AND b OR NOT c", m.Bdd_or(m.Bdd_and(a, b), m.Bdd_not(c))},
        {"!!a", a},
        {"not(a+b)", m.Bdd_not(m.Bdd_or(a, b))},
        {"a.b", f.ab},
        {"a . b", m.Bdd_and(a, b)},
        {"0 + 1", m.Bdd_one()},
        {"0", m.Bdd_zero()},
        {"1 . a", a},
        {"   a", a},
        {"<other> a", m.Bdd_zero()},  // parsed, then refused for its priority
    };
    // The flag is preset to 42 so that a 0 proves the parser wrote it. Standard error is captured
    // and dropped so that any message printed while parsing stays out of the test log.
    for (const auto& k : cases) {
        int error = 42;
        testing::internal::CaptureStderr();
        // Equal functions from one manager must compare equal, so "!!a" and "1 . a" have to come
        // back as a itself.
        EXPECT_EQ(m.Parse_expression(k.text, error), k.expected) << k.text;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, 0) << k.text;
    }
}

TEST(Parse_expression, failures_report_and_return_zero)
{
    fixture f;
    // 20000 nested parentheses go past the depth limit. The expected message quotes only the first
    // 80 characters of the text, followed by "...".
    const std::string deep = std::string(20000, '(') + "a" + std::string(20000, ')');
    // Appends " + b" until the text is at least 1000000 characters: 1 + 4 × 250000 = 1000001. That
    // is 250000 operators, which must still reduce to a or b.
    const std::string long_or = [] {
        std::string s = "a";
        while (s.size() < 1000000)
            s += " + b";
        return s;
    }();
    // The error column groups the refusals. The flag stays 42 for the empty text, a '/' and
    // mismatched bracket kinds. It is 1 for syntax errors, unknown names and non-numeric or zero
    // priorities. It is 0 for numeric priorities that are read and then refused.
    const struct {
        std::string text;
        int error;  // 42: left untouched
        std::string message;
    } cases[] = {
        {"", 42, ""},
        {"a / b", 42, "PARSING ERROR about expression: \"a / b\": / char detection!\n"},
        {"/", 42, "PARSING ERROR about expression: \"/\": / char detection!\n"},
        {"(a or b] and c", 42, "PARSING ERROR about expression: \"(a or b] and c\": bad parenthesing!\n"},
        {"[a or b) and c", 42, "PARSING ERROR about expression: \"[a or b) and c\": bad parenthesing!\n"},
        {"a b", 1, "syntax error\nPARSING ERROR about expression: \"a b\"\n"},
        {"a ", 1, "syntax error\nPARSING ERROR about expression: \"a \"\n"},
        {"+", 1, "syntax error\nPARSING ERROR about expression: \"+\"\n"},
        {"a +", 1, "syntax error\nPARSING ERROR about expression: \"a +\"\n"},
        {"!", 1, "syntax error\nPARSING ERROR about expression: \"!\"\n"},
        {"()", 1, "syntax error\nPARSING ERROR about expression: \"()\"\n"},
        {" ", 1,
         "parsing error in expression: name \" \" not identificated ...\nPARSING ERROR about expression: \" \"\n"},
        {"a.b.c", 1,
         "parsing error in expression: name \"a.b.c\" not identificated ...\n"
         "PARSING ERROR about expression: \"a.b.c\"\n"},
        {"a + zz", 1,
         "parsing error in expression: name \"zz\" not identificated ...\nPARSING ERROR about expression: \"a + zz\"\n"},
        {"<0> a", 1,
         "parsing error in expression: \"0\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"<0> a\"\n"},
        {"<x1> a", 1,
         "parsing error in expression: name \"x1\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"<x1> a\"\n"},
        {"<1> a", 0, "PARSING ERROR about expression: \"<1> a\": unknown symbols '<' and '>' \n"},
        {"<default> a", 0, "PARSING ERROR about expression: \"<default> a\": unknown symbols '<' and '>' \n"},
        {"<99999999999999999999999> a", 0,
         "PARSING ERROR about expression: \"<99999999999999999999999> a\": unknown symbols '<' and '>' \n"},
        {"<a> b", 1,
         "parsing error in expression: name \"a\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"<a> b\"\n"},
        {"<1 a", 1, "syntax error\nPARSING ERROR about expression: \"<1 a\"\n"},
        {deep, 1,
         "parsing error in expression: nested more than 100 levels\nPARSING ERROR about expression: \"" + deep.substr(0, 80) +
             "...\"\n"},
    };
    // Even the cases that leave the flag at 0, such as "<1> a", must return the zero function.
    for (const auto& k : cases) {
        int error = 42;
        testing::internal::CaptureStderr();
        const bdd r = f.m.Parse_expression(k.text, error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.message) << k.text.substr(0, 40);
        EXPECT_EQ(error, k.error) << k.text.substr(0, 40);
        EXPECT_EQ(r, f.m.Bdd_zero()) << k.text.substr(0, 40);
    }
    // The flag is not reset before the "<00>" call, and only that call's result is compared.
    int error = 42;
    EXPECT_EQ(f.m.Parse_expression(long_or, error), f.m.Bdd_or(f.a, f.b));
    EXPECT_EQ(error, 0);
    // "<00>" reads as priority 0: no priority at all.
    EXPECT_EQ(f.m.Parse_expression("<00> a", error), f.a);
}

TEST(Parse_expression, nesting_up_to_the_depth_limit_parses)
{
    fixture f;
    // Exactly max_depth nested pairs must still parse to a, so the limit is inclusive.
    const int n = class_exp_bdd_parser::max_depth;
    const std::string text = std::string(n, '(') + "a" + std::string(n, ')');
    int error = 42;
    EXPECT_EQ(f.m.Parse_expression(text, error), f.a);
    EXPECT_EQ(error, 0);
}

TEST(Parse_expression, random_bytes_never_crash)
{
    fixture f;
    std::mt19937 rng(2024);
    // Even iterations draw from the grammar's own symbols and keywords, so that many texts get
    // past the first checks. Odd iterations use arbitrary bytes, including zero and values above
    // 127. Lengths run from 0 to 39.
    const std::string alphabet = "abc.()[]<>+!~&|01 -/xornotand\t\n\xff";
    for (int k = 0; k < 3000; ++k) {
        std::string text(rng() % 40, ' ');
        for (char& ch : text)
            ch = k % 2 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        int error = 42;
        testing::internal::CaptureStderr();
        const bdd r = f.m.Parse_expression(text, error);
        testing::internal::GetCapturedStderr();
        // Only these four flag values may appear. Every result must belong to this manager, and
        // any failure must be the zero function.
        ASSERT_TRUE(error == 0 || error == 1 || error == 2 || error == 42) << text;
        ASSERT_EQ(r.manager_ref(), &f.m);
        if (error != 0) {
            ASSERT_EQ(r, f.m.Bdd_zero());
        }
    }
}
