// The readers' trace line for a recognised rule: "a --> text", or
// "a,b --> text" for the b-th alternative of rule a (b not 1).
#pragma once

#include <charconv>
#include <ostream>
#include <string_view>

namespace tq5 {

// The numbers are formatted by hand: a stream's number formatting, once per
// line, is a visible share of reading a large file.
inline void write_trace_line(std::ostream& log, int a, int b, std::string_view text)
{
    char numbers[24];
    char* end = std::to_chars(numbers, numbers + 11, a).ptr;
    if (b != 1) {
        *end++ = ',';
        end = std::to_chars(end, end + 11, b).ptr;
    }
    log.write(numbers, end - numbers) << " --> " << text << '\n';
}

}
