/*
 * Small conversions, searches and slicing on std::string, plus a tokenizer that splits text into
 * word, signed number and one-character tokens. The string-returning helpers clamp out-of-range
 * positions to an empty or shortened result rather than throwing.
 */
#include "Stringpp.h"

#include <cstring>

// The caller owns the array and frees it with delete[]; the copy includes the terminating null.
char* Stoa(const std::string& s)
{
    char* a = new char[s.size() + 1];
    std::memcpy(a, s.c_str(), s.size() + 1);
    return a;
}

// Digits are not validated; the arithmetic is unsigned so that any text,
// however long, wraps instead of overflowing.
int Stoi(std::string s)
{
    if (s.empty())
        return 0;
    const bool negative = s[0] == '-';
    unsigned value = 0;
    for (std::size_t i = negative ? 1 : 0; i < s.size(); ++i)
        value = value * 10u + static_cast<unsigned>(s[i] - '0');
    // The negation wraps in unsigned, then converts: "-12" gives -12.
    return static_cast<int>(negative ? 0u - value : value);
}

bool contains(std::string s, std::string t)
{
    return s.find(t) != std::string::npos;
}

int char_occurences(const std::string& s, char c)
{
    int n = 0;
    for (char x : s)
        n += x == c;
    return n;
}

// Letters, digits and _ . , @ form word tokens.
bool est_lc(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '.' || c == ',' || c == '@';
}

bool checkuint(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string unslong2S(unsigned long n)
{
    return std::to_string(n);
}

std::string my_before(std::string s, int n)
{
    if (n <= 0)
        return {};
    // substr clamps a long n: my_before("abc", 5) is "abc".
    return s.substr(0, static_cast<std::size_t>(n));
}

std::string my_after(const std::string& s, int p)
{
    const std::size_t from = p < 0 ? 0 : static_cast<std::size_t>(p);
    return from >= s.size() ? std::string() : s.substr(from);
}

std::string my_at(const std::string& s, int from, int to)
{
    if (from < 0)
        from = 0;
    // A to past the end is clamped by substr: my_at("hello", 1, 3) is "el", my_at("hi", 1, 9) is
    // "i".
    if (from >= to || static_cast<std::size_t>(from) >= s.size())
        return {};
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips leading separators. A '-' starts a number of digits and dots, a word character starts a
// run of word characters, and any other character is a token of its own; rest is what follows.
std::string_view next_Stringtoken_view(std::string_view s, char sep, std::string_view& rest)
{
    rest = {};
    std::size_t start = 0;
    while (start < s.size() && s[start] == sep)
        ++start;
    if (start == s.size())
        return s.empty() ? s : s.substr(s.size() - 1);
    const char c = s[start];
    std::size_t end = start + 1;
    if (c == '-') {
        // E.g. "-1.5 x" with sep ' ' gives "-1.5" and rest " x".
        while (end < s.size() && (is_digit(s[end]) || s[end] == '.') && s[end] != sep)
            ++end;
    } else if (est_lc(c)) {
        while (end < s.size() && est_lc(s[end]) && s[end] != sep)
            ++end;
    }
    rest = s.substr(end);
    return s.substr(start, end - start);
}

std::string next_Stringtoken(std::string s, char sep, std::string& rest)
{
    std::string_view r;
    const std::string token(next_Stringtoken_view(s, sep, r));
    // r views the local copy s, so it is copied into rest before s goes away.
    rest.assign(r);
    return token;
}

std::string substitute_char(const std::string& s, char c, const std::string& r)
{
    std::string out;
    out.reserve(s.size());
    for (char x : s) {
        if (x == c)
            out += r;
        else
            out += x;
    }
    return out;
}
