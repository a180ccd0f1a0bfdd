// The digest tq5-compile records in the first line of every automaton it
// writes. Start-up compares it with the chart's text as it is now, so that an
// automaton compiled from an older chart is never simulated beside the new
// one; modification times alone cannot tell (a fresh clone gives every file
// the same moment).
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view digest_prefix = "# tq5-compile chart digest ";

// 16 hexadecimal digits: FNV-1a over the chart's bytes. It tells a changed
// chart from its compiled one, not a forged one.
std::string chart_digest(std::string_view chart_text);

// The automaton's first line, ending in a line break.
std::string digest_line(std::string_view chart_text);

// The digest an automaton's first line records; nullopt when it records none.
std::optional<std::string> recorded_digest(std::string_view first_line);
