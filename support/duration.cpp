/*
 * Parses a duration into whole milliseconds in three stages: integer digits, at most three
 * decimals, then an exact unit name. Each stage ends with a refusal quoting the text; seconds_text
 * formats milliseconds back as seconds.
 */
#include "duration.h"

#include <array>
#include <utility>

namespace tq5 {

namespace {

// Exact match only: "min" and "ms" never collide, so the order is free.
constexpr std::array<std::pair<std::string_view, long long>, 4> units{
    {{"ms", 1}, {"min", 60'000}, {"s", 1000}, {"h", 3'600'000}}};

duration_reading refused(std::string_view text, std::string_view why)
{
    return {false, 0, "duration \"" + std::string(text) + "\" " + std::string(why)};
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

}

duration_reading read_duration(std::string_view text)
{
    std::size_t at = 0;
    long long whole = 0;
    bool overflow = false;
    for (; at < text.size() && digit(text[at]); ++at) {
        // Past the limit, accumulation stops, so whole cannot overflow; the flag refuses the text
        // later.
        overflow = overflow || whole > longest_duration_ms;
        if (!overflow)
            whole = whole * 10 + (text[at] - '0');
    }
    if (at == 0)
        return refused(text, "does not start with a digit");
    long long thousandths = 0;
    if (at < text.size() && text[at] == '.') {
        std::size_t decimals = 0;
        for (++at; at < text.size() && digit(text[at]); ++at)
            if (++decimals <= 3)
                thousandths += (text[at] - '0') * (decimals == 1 ? 100 : decimals == 2 ? 10 : 1);
        if (decimals == 0)
            return refused(text, "has no digit after its decimal point");
        if (decimals > 3)
            return refused(text, "has more than three decimals");
    }
    const std::string_view unit = text.substr(at);
    if (unit.empty())
        return refused(text, "has no unit (ms, s, min or h)");
    long long scale = 0;
    for (const auto& [name, ms] : units)
        if (unit == name)
            scale = ms;
    if (scale == 0)
        return refused(text, "has an unknown unit \"" + std::string(unit) + "\" (ms, s, min or h)");
    // "1.5ms" is refused: milliseconds are the smallest unit.
    if (scale == 1 && thousandths != 0)
        return refused(text, "is not a whole number of milliseconds");
    // Checked before multiplying, so the product stays in range.
    if (overflow || whole > longest_duration_ms / scale)
        return refused(text, "is over 1,000 hours");
    // E.g. "1.5min": 1 × 60000 + 500 × 60000 / 1000 = 90000.
    const long long ms = whole * scale + thousandths * scale / 1000;
    // The fraction can still push a whole just under the limit over it.
    if (ms > longest_duration_ms)
        return refused(text, "is over 1,000 hours");
    return {true, ms, {}};
}

std::string seconds_text(long long ms)
{
    std::string fraction = std::to_string(ms % 1000);
    // Pads to three digits: 1234 gives "1.234", 5 gives "0.005".
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(ms / 1000) + "." + fraction;
}

}
