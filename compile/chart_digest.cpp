/*
 * Writes and reads the digest line that heads an automaton. chart_digest folds each byte of the
 * chart into a 64-bit FNV-1a hash and spells it as 16 lowercase hexadecimal digits. digest_line
 * puts the prefix before those digits, and recorded_digest takes the digits back out of such a
 * line.
 */
#include "chart_digest.h"

#include <cstdint>

std::string chart_digest(std::string_view chart_text)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : chart_text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits(16, '0');
    for (int k = 15; k >= 0; --k, h >>= 4)
        digits[static_cast<std::size_t>(k)] = hex[h & 15];
    return digits;
}

std::string digest_line(std::string_view chart_text)
{
    return std::string(digest_prefix) + chart_digest(chart_text) + "\n";
}

std::optional<std::string> recorded_digest(std::string_view first_line)
{
    if (!first_line.starts_with(digest_prefix))
        return std::nullopt;
    std::string_view digits = first_line.substr(digest_prefix.size());
    // Drops a trailing LF or CRLF, so a first line read with its ending still gives the same 16
    // digits.
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r'))
        digits.remove_suffix(1);
    return std::string(digits);
}
