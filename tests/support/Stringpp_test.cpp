/*
 * Pins the string helpers at their edges with tables of fixed cases: how a token is cut and the
 * remainder handed back, how integers parse and wrap, how substring bounds clamp, and how
 * character classes, counts and conversions come out.
 */
#include "Stringpp.h"

#include <gtest/gtest.h>

#include <memory>

struct token_case {
    std::string input;
    std::string token;
    std::string rest;
};

TEST(next_Stringtoken, cuts_the_first_token)
{
    // Leading blanks are skipped, a sign sticks to the number after it but stands alone before a
    // letter, and a string of only blanks yields one blank as its token.
    const token_case cases[] = {
        {"  ab+c", "ab", "+c"},
        {"+c", "+", "c"},
        {"-12.5 x", "-12.5", " x"},
        {"-a", "-", "a"},
        {"x_1.y,z)", "x_1.y,z", ")"},
        {"   ", " ", ""},
        {"a", "a", ""},
        {"", "", ""},
        {" a@b c", "a@b", " c"},
        {"((", "(", "("},
        {"-", "-", ""},
        {"-1-2", "-1", "-2"},
        {"\xff\xfe", "\xff", "\xfe"},
    };
    for (const token_case& c : cases) {
        // Seeded with junk so each case shows that rest is overwritten, not appended to.
        std::string rest = "stale";
        EXPECT_EQ(next_Stringtoken(c.input, ' ', rest), c.token) << '"' << c.input << '"';
        EXPECT_EQ(rest, c.rest) << '"' << c.input << '"';
    }
}

TEST(next_Stringtoken, stops_at_the_separator_inside_a_word)
{
    std::string rest;
    EXPECT_EQ(next_Stringtoken("ab.cd", '.', rest), "ab");
    EXPECT_EQ(rest, ".cd");
    // rest is both input and output here, and the leading separator of ".cd" is skipped as a blank
    // is.
    EXPECT_EQ(next_Stringtoken(rest, '.', rest), "cd");
    EXPECT_EQ(rest, "");
}

TEST(Stringpp, Stoi)
{
    EXPECT_EQ(Stoi(""), 0);
    EXPECT_EQ(Stoi("42"), 42);
    EXPECT_EQ(Stoi("-42"), -42);
    EXPECT_EQ(Stoi("-"), 0);
    EXPECT_EQ(Stoi("2147483647"), 2147483647);
    EXPECT_EQ(Stoi("-2147483648"), -2147483647 - 1);
    // Letters are not refused: "1a" gives 1 * 10 + ('a' - '0') = 10 + 49 = 59.
    EXPECT_EQ(Stoi("1a"), 10 + ('a' - '0'));
    EXPECT_EQ(Stoi("4294967296"), 0);  // wraps instead of overflowing
}

TEST(Stringpp, substrings)
{
    EXPECT_EQ(my_before("EXPORTED_ZX12", 11), "EXPORTED_ZX");
    EXPECT_EQ(my_after("EXPORTED_ZX12", 11), "12");
    EXPECT_EQ(my_before("ab", 11), "ab");
    EXPECT_EQ(my_before("ab", 0), "");
    // A negative count gives an empty string rather than failing.
    EXPECT_EQ(my_before("ab", -3), "");
    EXPECT_EQ(my_after("ab", 2), "");
    EXPECT_EQ(my_after("ab", 99), "");
    EXPECT_EQ(my_after("ab", 0), "ab");
    EXPECT_EQ(my_at("abcdef", 2, 4), "cd");
    // my_at takes the range [from, to): a reversed or empty range gives nothing, and an end past
    // the string is clamped to it.
    EXPECT_EQ(my_at("abcdef", 4, 2), "");
    EXPECT_EQ(my_at("abcdef", 4, 99), "ef");
    EXPECT_EQ(my_at("abcdef", 6, 99), "");
    EXPECT_EQ(my_at("abcdef", 3, 3), "");
}

TEST(Stringpp, predicates_and_counts)
{
    EXPECT_FALSE(checkuint(""));
    EXPECT_FALSE(checkuint("12a"));
    EXPECT_FALSE(checkuint("-1"));
    EXPECT_TRUE(checkuint("007"));
    EXPECT_TRUE(contains("abc", ""));
    EXPECT_TRUE(contains("x.gt.bak", ".gt"));
    EXPECT_FALSE(contains("x.g", ".gt"));
    EXPECT_EQ(char_occurences("(a(b))", '('), 2);
    EXPECT_EQ(char_occurences("", '('), 0);
    for (char c : std::string("azAZ09_.,@"))
        EXPECT_TRUE(est_lc(c)) << c;
    for (char c : std::string(" -+*/()!#$[]\t\n\x80"))
        EXPECT_FALSE(est_lc(c)) << c;
}

TEST(Stringpp, conversions)
{
    EXPECT_EQ(unslong2S(0), "0");
    EXPECT_EQ(unslong2S(4521), "4521");
    EXPECT_EQ(unslong2S(18446744073709551615ul), "18446744073709551615");
    EXPECT_EQ(substitute_char("a%b%", '%', "%%"), "a%%b%%");
    EXPECT_EQ(substitute_char("", '%', "x"), "");
    EXPECT_EQ(substitute_char("a.b", '.', ""), "ab");
    std::unique_ptr<char[]> a(Stoa(std::string("a\0b", 3)));
    EXPECT_EQ(a[0], 'a');
    EXPECT_EQ(a[1], '\0');
    // a[3] is the terminator after the three copied bytes, so the embedded NUL does not cut the
    // copy short.
    EXPECT_EQ(a[3], '\0');
}
