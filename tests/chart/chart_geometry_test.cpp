/*
 * Checks action_rows::next, which places each action of a step on a row. The first action takes
 * row 0. Each later action takes the next row, or skips one when its condition is not "1":
 * {"1","a"} gives rows 0 and 2.
 */
#include "chart_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(action_rows, a_condition_takes_the_row_above_its_action)
{
    const struct {
        std::vector<std::string> conditions;
        std::vector<int> rows;
    } cases[] = {
        {{"1"}, {0}},
        {{"a"}, {0}},
        {{"1", "a"}, {0, 2}},
        {{"a", "b", "1"}, {0, 2, 3}},
        {{"1", "1", "a and b", "1"}, {0, 1, 3, 4}},
    };
    for (const auto& c : cases) {
        action_rows rows;
        std::vector<int> got;
        for (const std::string& condition : c.conditions)
            got.push_back(rows.next(tpen_action(0, tpen_action::qualifier_N, condition)));
        EXPECT_EQ(got, c.rows) << testing::PrintToString(c.conditions);
    }
}
