/*
 * Checks that an installed scoped_message_sink gets alerts and messages with their exact text,
 * percent signs and newlines untouched. Once the sink leaves its scope, reports go back to
 * standard error.
 */
#include "message_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(message_sink, reaches_the_installed_sink_unchanged_and_restores_the_previous)
{
    std::vector<std::pair<tq5::message_kind, std::string>> seen;
    {
        tq5::scoped_message_sink capture([&](tq5::message_kind k, std::string_view t) { seen.emplace_back(k, t); });
        tq5::report_alert("100% %s %n");
        tq5::report_messages("a\nb");
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, tq5::message_kind::alert);
    EXPECT_EQ(seen[0].second, "100% %s %n");
    EXPECT_EQ(seen[1].first, tq5::message_kind::messages);
    EXPECT_EQ(seen[1].second, "a\nb");

    testing::internal::CaptureStderr();
    tq5::report_alert("after 5%");
    tq5::report_sock_error("cannot create socket");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after 5%\nSock Error: cannot create socket\n");
    // Later reports reach stderr, each ending in a newline, and add nothing to the old sink's
    // vector.
    EXPECT_EQ(seen.size(), 2u);
}
