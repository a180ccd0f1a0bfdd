// The readers' trace line for a recognised rule: "a --> text", or
// "a,b --> text" for the b-th alternative of rule a (b not 1).
#pragma once

#include "line_log.h"
#include "text_out.h"

#include <cstring>
#include <ostream>
#include <string_view>
#include <typeinfo>

namespace tq5 {

namespace trace_detail {

constexpr std::string_view arrow = " --> ";
// The longest line the numbers and the arrow make, with its newline.
constexpr std::size_t frame = 11 + 1 + 11 + arrow.size() + 1;

[[gnu::always_inline]] inline char* format_line(char* out, int a, int b, std::string_view text)
{
    out = put_decimal(out, a);
    if (b != 1) {
        *out++ = ',';
        out = put_decimal(out, b);
    }
    std::memcpy(out, arrow.data(), arrow.size());
    out += arrow.size();
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = '\n';
    return out;
}

// The log under the stream when text can go straight into it: a line log,
// and a stream in a good state with nothing tied to it or flushed at each
// output (as ostream::write would see to).
inline line_log_buf* direct_log(std::ostream& log)
{
    std::streambuf* const buffer = log.rdbuf();
    if (buffer == nullptr || !log.good() || log.tie() != nullptr || (log.flags() & std::ios::unitbuf) ||
        typeid(*buffer) != typeid(line_log_buf))
        return nullptr;
    return static_cast<line_log_buf*>(buffer);
}

[[gnu::noinline, gnu::cold]] inline void write_trace_line_through(std::ostream& log, int a, int b,
                                                                  std::string_view text)
{
    char line[256];
    if (frame + text.size() <= sizeof line) {
        log.write(line, format_line(line, a, b, text) - line);
        return;
    }
    char head[frame];
    const char* end = format_line(head, a, b, {});
    log.write(head, end - head - 1) << text << '\n';
}

}

// A large file's trace is hundreds of thousands of lines: each is made in
// place in the log's buffer when it can be, else whole on the stack and
// written at once, never through a stream's number formatting.
inline void write_trace_line(std::ostream& log, int a, int b, std::string_view text)
{
    using namespace trace_detail;
    const std::size_t most = frame + text.size();
    if (line_log_buf* direct = direct_log(log))
        if (char* room = direct->line_room(most)) {
            direct->lines_made(format_line(room, a, b, text));
            return;
        }
    write_trace_line_through(log, a, b, text);
}

}
