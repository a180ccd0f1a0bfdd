/*
 * Times tq5::usleep on the steady clock to bound its pause from below, and from above for a
 * negative argument.
 */
#include "g_time.h"

#include <gtest/gtest.h>

#include <chrono>

static double elapsed_ms(int us)
{
    const auto start = std::chrono::steady_clock::now();
    tq5::usleep(us);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(g_time, usleep_pauses_a_thousandth_of_its_argument_plus_one_millisecond)
{
    EXPECT_GE(elapsed_ms(0), 1.0);
    EXPECT_GE(elapsed_ms(1000), 2.0);
    EXPECT_GE(elapsed_ms(10999), 11.0);
    // A negative argument returns at once.
    EXPECT_LT(elapsed_ms(-5000), 1.0);
}
