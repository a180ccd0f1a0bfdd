// The manager's internals, shared by its source files only: how it stops on
// an internal error, where the nodes live, and its two hash tables. Neither
// table is observable: the node table only answers "does this node exist",
// the cache only saves recomputation.
#pragma once

#include "bddpp.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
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

// The nodes, in blocks of 2^16 that never move (handles point into them),
// with their global ids beside; a node is named by its index. Index 0 is the
// terminal. A reclaimed node goes on the free list and is given again; its
// global id never is. Nodes with an equal (variable, then, else word) are
// found through chains of `next` from a power-of-two array of heads.
struct bdd_node_table {
    static constexpr unsigned block_bits = 16;
    static constexpr std::uint32_t block_size = std::uint32_t(1) << block_bits;
    static constexpr std::int32_t free_variable = -2;

    std::vector<bdd_array<bdd_node>> blocks;
    std::vector<bdd_array<std::uint32_t>> id_blocks;
    std::vector<bdd_node*> base;      // blocks[k].begin(), for the operations' lookups
    std::vector<std::uint32_t*> ids;  // id_blocks[k].begin()
    // (first node, block number) by address: a node's index from its address.
    std::vector<std::pair<const bdd_node*, std::uint32_t>> by_address;
    std::uint32_t top = 0;        // slots ever given
    std::uint32_t free_head = 0;  // 0: the free list is empty
    bdd_array<std::uint32_t> heads = bdd_array<std::uint32_t>(1u << 10);
    unsigned head_shift = 64 - 10;
    std::size_t count = 0;  // nodes in the table, the terminal excluded

    bdd_node& at(std::uint32_t i) const { return base[i >> block_bits][i & (block_size - 1)]; }
    std::uint32_t& id(std::uint32_t i) const { return ids[i >> block_bits][i & (block_size - 1)]; }
    std::size_t capacity() const { return blocks.size() * block_size; }
    bool full() const { return free_head == 0 && top == capacity(); }

    std::uint32_t index_of(const bdd_node* p) const
    {
        auto it = std::upper_bound(by_address.begin(), by_address.end(), p,
                                   [](const bdd_node* q, const auto& b) { return q < b.first; });
        --it;
        return (it->second << block_bits) + static_cast<std::uint32_t>(p - it->first);
    }

    std::size_t slot(std::int32_t var, std::uint32_t t, std::uint32_t e) const
    {
        const std::uint64_t h = ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(var)) << 32) | t)
                * 0x9E3779B97F4A7C15ull
            ^ static_cast<std::uint64_t>(e) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>((h ^ (h >> 29)) * 0xFF51AFD7ED558CCDull >> head_shift);
    }

    std::uint32_t find(std::int32_t var, std::uint32_t t, std::uint32_t e) const
    {
        for (std::uint32_t i = heads[slot(var, t, e)]; i != 0;) {
            const bdd_node& n = at(i);
            if (n.then_index == t && n.else_word == e && n.variable_id == var)
                return i;
            i = n.next;
        }
        return 0;
    }

    // A slot for a new node, taken from the free list first; the table must
    // not be full.
    std::uint32_t take()
    {
        if (free_head != 0) {
            const std::uint32_t i = free_head;
            free_head = at(i).next;
            return i;
        }
        return top++;
    }

    void link(std::uint32_t i)
    {
        bdd_node& n = at(i);
        std::uint32_t& head = heads[slot(n.variable_id, n.then_index, n.else_word)];
        n.next = head;
        head = i;
    }

    void insert(std::uint32_t i)
    {
        link(i);
        if (++count > heads.size())
            resize_heads(2 * heads.size());
    }

    void release(std::uint32_t i)
    {
        bdd_node& n = at(i);
        n.variable_id = free_variable;
        n.next = free_head;
        free_head = i;
        --count;
    }

    // Every node in the table, in index order.
    template <class F>
    void for_each(F visit) const
    {
        for (std::uint32_t i = 1; i < top; ++i)
            if (at(i).variable_id != free_variable)
                visit(i);
    }

    void resize_heads(std::size_t size)
    {
        bdd_grow("node table", size * sizeof(std::uint32_t), [&] {
            heads = bdd_array<std::uint32_t>();
            heads = bdd_array<std::uint32_t>(size);
        });
        head_shift = 64 - static_cast<unsigned>(std::countr_zero(size));
        for_each([&](std::uint32_t i) { link(i); });
    }

    // One more block; false when the memory is not there.
    bool add_block()
    {
        try {
            bdd_array<bdd_node> nodes(block_size);
            bdd_array<std::uint32_t> node_ids(block_size);
            blocks.reserve(blocks.size() + 1);
            id_blocks.reserve(blocks.size() + 1);
            base.reserve(blocks.size() + 1);
            ids.reserve(blocks.size() + 1);
            by_address.reserve(blocks.size() + 1);
            const std::pair<const bdd_node*, std::uint32_t> entry{nodes.begin(),
                                                                  static_cast<std::uint32_t>(blocks.size())};
            base.push_back(nodes.begin());
            ids.push_back(node_ids.begin());
            blocks.push_back(std::move(nodes));
            id_blocks.push_back(std::move(node_ids));
            by_address.insert(std::upper_bound(by_address.begin(), by_address.end(), entry), entry);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::size_t bytes() const
    {
        return capacity() * (sizeof(bdd_node) + sizeof(std::uint32_t)) + heads.size() * sizeof(std::uint32_t)
            + blocks.capacity() * (2 * sizeof(bdd_array<bdd_node>) + 2 * sizeof(void*))
            + by_address.capacity() * sizeof(by_address[0]);
    }
};

// Direct-mapped and lossy: an entry may be overwritten at any time, which only
// costs a recomputation. Keys and results are edges, never handles, so a hit
// changes no reference count. Only conjunctions are kept (disjunction runs as
// a conjunction), so an entry is two operands and a result: 12 bytes.
struct bdd_op_cache {
    struct entry {
        std::uint32_t x = 0, y = 0, result = 0;  // x = 0: empty (the constant is never an operand here)
    };
    bdd_array<entry> entries = bdd_array<entry>(1u << 10);
    unsigned shift = 64 - 10;
    bool enabled = true;

    // Conjunction is symmetric down to the order in which it creates nodes,
    // so (x, y) and (y, x) share an entry.
    std::size_t slot(std::uint32_t x, std::uint32_t y) const
    {
        return static_cast<std::size_t>(((static_cast<std::uint64_t>(x) << 32) | y) * 0x9E3779B97F4A7C15ull >> shift);
    }

    bool find(std::uint32_t x, std::uint32_t y, std::uint32_t& result) const
    {
        if (y < x)
            std::swap(x, y);
        const entry& e = entries[slot(x, y)];
        if (e.x != x || e.y != y)
            return false;
        result = e.result;
        return true;
    }

    void store(std::uint32_t x, std::uint32_t y, std::uint32_t result)
    {
        if (!enabled)
            return;
        if (y < x)
            std::swap(x, y);
        entries[slot(x, y)] = {x, y, result};
    }

    void clear() { std::fill(entries.begin(), entries.end(), entry{}); }

    // One entry for every four slots of the node table, as BuDDy's cache
    // ratio and CUDD's starting size: the cache follows the table as it grows.
    void fit(std::size_t node_capacity)
    {
        std::size_t size = entries.size();
        while (2 * size * 4 <= node_capacity)
            size *= 2;
        if (size == entries.size())
            return;
        entries = bdd_array<entry>();
        bdd_grow("operation cache", size * sizeof(entry), [&] { entries = bdd_array<entry>(size); });
        shift = 64 - static_cast<unsigned>(std::countr_zero(size));
    }
};

// One pending sub-problem of the conjunction: its operands, how far it got,
// and the then part once computed.
struct bdd_and_frame {
    std::uint32_t x, y;
    std::uint32_t then_part;
    std::uint32_t stage;
};

// The pending sub-problems, kept from one operation to the next: operations
// never nest, and a fresh stack for each one costs an allocation every time.
// A collection reads it for the then parts still waiting for their node.
inline thread_local std::vector<bdd_and_frame> bdd_and_stack;
