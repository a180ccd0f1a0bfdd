// A hash for maps keyed by std::string that are searched with a
// std::string_view, without building a string for each search.
#pragma once

#include <functional>
#include <string_view>

namespace tq5 {

struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

}
