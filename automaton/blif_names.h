// The names of the automaton file: a letter, "_" or "@", then letters,
// digits, "_" or "@". The scanner's identifier rule in lex.blif.l spells the
// same classes as a pattern; the reader's tests hold the two together.
#pragma once

#include <algorithm>
#include <string_view>

namespace blif {

// Spelled out rather than asked of the locale, which the scanner never asks.
constexpr bool name_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@';
}

constexpr bool name_char(char c)
{
    return name_start(c) || (c >= '0' && c <= '9');
}

constexpr bool is_name(std::string_view s)
{
    return !s.empty() && name_start(s.front()) && std::all_of(s.begin() + 1, s.end(), name_char);
}

}
