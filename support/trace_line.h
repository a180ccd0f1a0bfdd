// The readers' trace line for a recognised rule: "a --> text", or
// "a,b --> text" for the b-th alternative of rule a (b not 1).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <string_view>

namespace tq5 {

// A line is made whole first and written at once: a stream's number
// formatting, and each separate write to the stream, once per line, are a
// visible share of reading a large file.
inline void write_trace_line(std::ostream& log, int a, int b, std::string_view text)
{
    constexpr std::string_view arrow = " --> ";
    char line[256];
    char* end = std::to_chars(line, line + 11, a).ptr;
    if (b != 1) {
        *end++ = ',';
        end = std::to_chars(end, end + 11, b).ptr;
    }
    end = std::copy(arrow.begin(), arrow.end(), end);
    if (text.size() < static_cast<std::size_t>(line + sizeof line - end)) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
        *end++ = '\n';
        const std::streamsize n = end - line;
        // Without a tied stream or unit buffering, ostream::write's guard
        // object checks the state only: done here at less cost.
        if (log.good() && log.tie() == nullptr && !(log.flags() & std::ios::unitbuf)) {
            if (log.rdbuf()->sputn(line, n) != n)
                log.setstate(std::ios::badbit);
        } else {
            log.write(line, n);
        }
        return;
    }
    log.write(line, end - line) << text << '\n';
}

}
