/*
 * Checks value_pool slot reuse: a slot emptied by take, drop or append is the one the next keep
 * returns, and append moves an item into a vector held in another slot.
 */
#include "value_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pool = tq5::value_pool<std::string, std::vector<std::string>>;

TEST(value_pool, a_slot_taken_or_dropped_is_the_next_one_kept)
{
    pool p;
    const long a = p.keep(std::string("a"));
    const long b = p.keep(std::string("b"));
    EXPECT_NE(a, b);
    EXPECT_EQ(p.take<std::string>(a), "a");
    EXPECT_EQ(p.keep(std::string("c")), a);
    p.drop(b);
    EXPECT_EQ(p.keep(std::vector<std::string>{}), b);
    EXPECT_EQ(p.at<std::string>(a), "c");
}

TEST(value_pool, append_moves_the_item_into_the_list_and_frees_its_slot)
{
    pool p;
    const long list = p.keep(std::vector<std::string>{"x"});
    const long item = p.keep(std::string("y"));
    p.append<std::string>(list, item);
    EXPECT_EQ(p.at<std::vector<std::string>>(list), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(p.keep(std::string("z")), item);
    // The list's slot holds a vector, so reading it as a string throws as std::get on a
    // std::variant does.
    EXPECT_THROW(p.at<std::string>(list), std::bad_variant_access);
}
