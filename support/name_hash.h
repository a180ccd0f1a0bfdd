// A hash for maps keyed by std::string that are searched with a
// std::string_view, without building a string for each search.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace tq5 {

struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// A hash of a name for the open-addressing tables of the readers: eight
// bytes at a time, then the rest byte by byte, all inline.
inline std::uint64_t hash_name(std::string_view s)
{
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    std::size_t k = 0;
    for (; k + 8 <= s.size(); k += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + k, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    for (; k < s.size(); ++k)
        w = w << 8 | static_cast<unsigned char>(s[k]);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ h >> 29;
}

}
