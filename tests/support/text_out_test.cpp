#include "text_out.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

const int marker = 0;

// The same pieces through a string stream and through text_out: numbers of
// every width and sign, addresses, characters, and pieces short, as long as a
// block and longer, enough of them to cross many blocks.
template <typename Out> void write_mix(Out& out)
{
    const std::string long_piece(70000, 'x');
    for (int k = 0; k < 3000; ++k) {
        out << k << ": " << -k * 7919L << ' ' << static_cast<unsigned long>(k) * 1000003UL << " [";
        out << (k % 2 == 0 ? static_cast<const void*>(nullptr) : static_cast<const void*>(&marker)) << "]\n";
        if (k % 500 == 0)
            out << std::string(4096 + static_cast<std::size_t>(k % 7), 'a' + static_cast<char>(k % 26))
                << std::string_view(long_piece) << LONG_MIN << LONG_MAX << '\n';
    }
}

}

TEST(text_out, writes_what_a_stream_writes_to_a_string_and_to_a_stream)
{
    std::ostringstream expected;
    write_mix(expected);

    std::string text = "kept ";
    {
        tq5::text_out out(text);
        write_mix(out);
    }
    EXPECT_EQ(text, "kept " + expected.str());

    std::ostringstream stream;
    {
        tq5::text_out out(stream);
        write_mix(out);
    }
    EXPECT_EQ(stream.str(), expected.str());
}

TEST(text_out, a_stream_gets_whole_blocks_until_the_end)
{
    std::ostringstream stream;
    tq5::text_out out(stream);
    out << std::string(100, 'a');
    EXPECT_EQ(stream.str(), "");
    out.flush();
    EXPECT_EQ(stream.str(), std::string(100, 'a'));
}
