// Durations as charts and stimuli write them: digits with up to three
// decimals, then a unit ms, s, min or h, no blank ("5s", "1.5s", "250ms",
// "2min"). The clock counts whole milliseconds.
#pragma once

#include <string>
#include <string_view>

namespace tq5 {

// 1,000 hours: longer delays are taken for a typing slip.
inline constexpr long long longest_duration_ms = 1000LL * 3600 * 1000;

struct duration_reading {
    bool ok = false;
    long long ms = 0;   // when ok
    std::string error;  // why not, quoting the text
};

duration_reading read_duration(std::string_view text);

// Whether the text starts like a duration (a digit): a word that does but is
// refused is a malformed duration rather than a name.
inline bool looks_like_duration(std::string_view text)
{
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// Milliseconds as seconds with three decimals: "5.000".
std::string seconds_text(long long ms);

}
