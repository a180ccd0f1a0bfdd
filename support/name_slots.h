// Positions of names in a list the caller keeps, found by name: open
// addressing over one array kept at most half full, an entry being a
// position + 1 (0: free), so that a name costs one hash and a probe or two,
// a slot four bytes, and no allocation of its own. The names are read
// through `name_at(position)`, whatever the list holds them in.
#pragma once

#include "name_hash.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tq5 {

class name_slots {
public:
    // The position of `name`, or -1.
    template <class NameAt> long find(std::string_view name, const NameAt& name_at) const
    {
        if (slots_.empty())
            return -1;
        return static_cast<long>(slots_[slot(name, name_at)]) - 1;
    }

    // Notes the name at `position`, the list's newest: the positions before it are noted.
    template <class NameAt> void add(std::size_t position, const NameAt& name_at)
    {
        if (2 * (position + 1) > slots_.size())
            rebuild(std::max<std::size_t>(64, 2 * slots_.size()), position + 1, name_at);
        else
            slots_[slot(name_at(position), name_at)] = static_cast<std::uint32_t>(position + 1);
    }

    // Room for `count` names in one table: each smaller table on the way
    // would be memory touched, faulted in and thrown away. `known` names
    // are noted already.
    template <class NameAt> void reserve(std::size_t count, std::size_t known, const NameAt& name_at)
    {
        if (2 * count > slots_.size())
            rebuild(std::bit_ceil(std::max<std::size_t>(64, 2 * count)), known, name_at);
    }

private:
    // The slot of `name`, or the free slot where it would go.
    template <class NameAt> std::size_t slot(std::string_view name, const NameAt& name_at) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(hash_name(name)) & mask;
        while (slots_[i] != 0 && std::string_view(name_at(slots_[i] - 1)) != name)
            i = (i + 1) & mask;
        return i;
    }

    template <class NameAt> void rebuild(std::size_t size, std::size_t known, const NameAt& name_at)
    {
        slots_.assign(size, 0);
        for (std::size_t p = 0; p < known; ++p)
            slots_[slot(name_at(p), name_at)] = static_cast<std::uint32_t>(p + 1);
    }

    std::vector<std::uint32_t> slots_;
};

}
