// The readers' trace line for a recognised rule: "a --> text", or
// "a,b --> text" for the b-th alternative of rule a (b not 1).
#pragma once

#include <ostream>
#include <string_view>

namespace tq5 {

inline void write_trace_line(std::ostream& log, int a, int b, std::string_view text)
{
    log << a;
    if (b != 1)
        log << ',' << b;
    log << " --> " << text << '\n';
}

}
