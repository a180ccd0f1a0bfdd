// The manager's internals, shared by its source files only: how it stops on
// an internal error, and its two hash tables. Neither table is observable:
// the node table only answers "does this node exist", the cache only saves
// recomputation.
#pragma once

#include "bddpp.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The manager's internal errors end the program: its state cannot be trusted.
[[noreturn]] inline void bdd_stop()
{
    std::cerr.flush();
    std::exit(1);
}

// Running out of memory is the user's limit, not a defect: one line says
// which of the manager's tables could not grow, and the program ends.
[[noreturn]] inline void bdd_out_of_memory(const char* table, std::size_t bytes)
{
    std::cerr << "out of memory: the BDD manager's " << table << " could not grow to " << bytes << " bytes\n";
    bdd_stop();
}

// Runs `grow`, which makes `table` `bytes` long, and ends the program if the
// memory is not there.
template <class F>
void bdd_grow(const char* table, std::size_t bytes, F grow)
{
    try {
        grow();
    } catch (const std::bad_alloc&) {
        bdd_out_of_memory(table, bytes);
    }
}

// A zero-filled array of plain entries. The operations reach the large ones
// at random: from 2 MiB on, an array is aligned to 2 MiB and offered to the
// kernel's huge pages, so that one TLB entry covers 2 MiB instead of 4 KiB.
template <class T>
class bdd_array {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bdd_array() = default;
    explicit bdd_array(std::size_t size) : size_(size)
    {
        constexpr std::size_t huge = std::size_t(1) << 21;
        const std::size_t bytes = size * sizeof(T);
        const std::size_t align = bytes >= huge ? huge : std::max<std::size_t>(64, alignof(T));
        const std::size_t rounded = (bytes + align - 1) / align * align;
        void* p = std::aligned_alloc(align, rounded);
        if (p == nullptr)
            throw std::bad_alloc();
        if (align == huge)
            madvise(p, rounded, MADV_HUGEPAGE);
        std::memset(p, 0, rounded);
        data_.reset(static_cast<T*>(p));
    }

    T& operator[](std::size_t i) { return data_.get()[i]; }
    const T& operator[](std::size_t i) const { return data_.get()[i]; }
    std::size_t size() const { return size_; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

private:
    struct release {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, release> data_;
    std::size_t size_ = 0;
};

// The nodes, in blocks that never move (handles point into them). Blocks
// double from 4096 nodes up to 2 MiB, so that a small manager stays small.
struct bdd_node_store {
    std::vector<bdd_array<bdd_node>> blocks;
    std::size_t used = 0;  // nodes taken in the last block

    bdd_node* make()
    {
        if (blocks.empty() || used == blocks.back().size())
            add_block();
        return &blocks.back()[used++];
    }

    std::size_t bytes() const
    {
        std::size_t b = 0;
        for (const bdd_array<bdd_node>& block : blocks)
            b += block.size() * sizeof(bdd_node);
        return b;
    }

    template <class F>
    void for_each(F visit)
    {
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const std::size_t n = k + 1 == blocks.size() ? used : blocks[k].size();
            for (std::size_t i = 0; i < n; ++i)
                visit(&blocks[k][i]);
        }
    }

private:
    void add_block()
    {
        constexpr std::size_t first = 4096, largest = (std::size_t(1) << 21) / sizeof(bdd_node);
        const std::size_t size = blocks.empty() ? first : std::min(2 * blocks.back().size(), largest);
        bdd_grow("node store", bytes() + size * sizeof(bdd_node), [&] {
            blocks.reserve(blocks.size() + 1);
            blocks.emplace_back(size);
        });
        used = 0;
    }
};

// Both tables index by the low bits of this hash, and pointers differ mostly
// in their middle bits: every input bit must reach the low ones, or linear
// probing walks long runs.
inline std::uint64_t bdd_hash4(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full ^ c * 0x165667B19E3779F9ull ^ d;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// Keyed by the node's full contents, so distinct nodes never share a key
// whatever the number of nodes.
struct bdd_unique_table {
    bdd_array<bdd_node*> slots = bdd_array<bdd_node*>(1u << 12);
    std::size_t count = 0;

    static std::uint64_t hash(long var, const bdd_node* t, const bdd_node* e, int elink)
    {
        return bdd_hash4(static_cast<std::uint64_t>(var), reinterpret_cast<std::uintptr_t>(t),
                         reinterpret_cast<std::uintptr_t>(e), static_cast<std::uint64_t>(elink + 1));
    }

    bdd_node* find(long var, const bdd_node* t, const bdd_node* e, int elink) const
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash(var, t, e, elink) & mask;; i = (i + 1) & mask) {
            bdd_node* n = slots[i];
            if (n == nullptr)
                return nullptr;
            if (n->variable_id == var && n->then_child == t && n->else_child == e && n->else_link_type == elink)
                return n;
        }
    }

    void insert(bdd_node* n)
    {
        if (2 * (count + 1) > slots.size())
            grow();
        place(slots, n);
        ++count;
    }

private:
    static void place(bdd_array<bdd_node*>& table, bdd_node* n)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t i = hash(n->variable_id, n->then_child, n->else_child, n->else_link_type) & mask;
        while (table[i] != nullptr)
            i = (i + 1) & mask;
        table[i] = n;
    }

    void grow()
    {
        bdd_array<bdd_node*> bigger;
        bdd_grow("node table", 2 * slots.size() * sizeof(bdd_node*),
                 [&] { bigger = bdd_array<bdd_node*>(slots.size() * 2); });
        for (bdd_node* n : slots)
            if (n != nullptr)
                place(bigger, n);
        slots = std::move(bigger);
    }
};

// Direct-mapped and lossy: an entry may be overwritten at any time, which only
// costs a recomputation. Keys and results are raw (link, node) pairs, never
// handles, so a hit changes no reference count.
struct bdd_op_cache {
    struct entry {
        const bdd_node* x = nullptr;
        const bdd_node* y = nullptr;
        bdd_node* result = nullptr;
        std::int8_t a = 0, b = 0, link = 0;
    };
    bdd_array<entry> entries = bdd_array<entry>(1u << 12);
    bool enabled = true;
    // Lookups and hits since the size was last judged.
    mutable std::uint64_t lookups = 0, hits = 0;

    // Conjunction is symmetric down to the order in which it creates nodes,
    // so (x, y) and (y, x) share an entry.
    static void order(int& a, const bdd_node*& x, int& b, const bdd_node*& y)
    {
        if (y < x) {
            std::swap(a, b);
            std::swap(x, y);
        }
    }

    std::size_t slot(int a, const bdd_node* x, int b, const bdd_node* y) const
    {
        return bdd_hash4(reinterpret_cast<std::uintptr_t>(x), reinterpret_cast<std::uintptr_t>(y),
                         static_cast<std::uint64_t>(a + 1), static_cast<std::uint64_t>(b + 1))
            & (entries.size() - 1);
    }

    bool find(int a, const bdd_node* x, int b, const bdd_node* y, int& link, bdd_node*& result) const
    {
        if (!enabled)
            return false;
        order(a, x, b, y);
        const entry& e = entries[slot(a, x, b, y)];
        ++lookups;
        if (e.x != x || e.y != y || e.a != a || e.b != b || e.result == nullptr)
            return false;
        ++hits;
        link = e.link;
        result = e.result;
        return true;
    }

    void store(int a, const bdd_node* x, int b, const bdd_node* y, int link, bdd_node* result)
    {
        if (!enabled)
            return;
        order(a, x, b, y);
        entries[slot(a, x, b, y)] = {x, y, result, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b),
                                         static_cast<std::int8_t>(link)};
    }

    // Sized the way the established packages size theirs: at least one entry
    // for every four nodes, as with a fixed cache ratio; beyond that it doubles
    // while it earns its memory (more than 30 % of the lookups of a whole
    // table's worth hit), up to one entry a node. Entries are overwritten, never
    // chained: a lost one costs a recomputation.
    void fit(std::size_t node_count)
    {
        bool grow = node_count > 4 * entries.size();
        if (lookups >= entries.size()) {
            grow = grow || (10 * hits > 3 * lookups && entries.size() < node_count);
            lookups = hits = 0;
        }
        if (grow) {
            const std::size_t size = entries.size() * 2;
            entries = bdd_array<entry>();
            bdd_grow("operation cache", size * sizeof(entry), [&] { entries = bdd_array<entry>(size); });
        }
    }
};
