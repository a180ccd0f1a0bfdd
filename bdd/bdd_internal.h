// The manager's internals, shared by its source files only: how it stops on
// an internal error, and its two hash tables. Neither table is observable:
// the node table only answers "does this node exist", the cache only saves
// recomputation.
#pragma once

#include "bddpp.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

// The manager's internal errors end the program: its state cannot be trusted.
[[noreturn]] inline void bdd_stop()
{
    std::cerr.flush();
    std::exit(1);
}

inline std::uint64_t bdd_hash4(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull;
    h ^= b + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= c + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    h ^= d + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

// Keyed by the node's full contents, so distinct nodes never share a key
// whatever the number of nodes.
struct bdd_unique_table {
    std::vector<bdd_node*> slots = std::vector<bdd_node*>(1u << 12, nullptr);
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
    static void place(std::vector<bdd_node*>& table, bdd_node* n)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t i = hash(n->variable_id, n->then_child, n->else_child, n->else_link_type) & mask;
        while (table[i] != nullptr)
            i = (i + 1) & mask;
        table[i] = n;
    }

    void grow()
    {
        std::vector<bdd_node*> bigger(slots.size() * 2, nullptr);
        for (bdd_node* n : slots)
            if (n != nullptr)
                place(bigger, n);
        slots.swap(bigger);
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
    std::vector<entry> entries = std::vector<entry>(1u << 12);
    bool enabled = true;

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
        if (e.x != x || e.y != y || e.a != a || e.b != b || e.result == nullptr)
            return false;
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

    // Keeps about one entry for every four nodes.
    void fit(std::size_t node_count)
    {
        if (node_count > 4 * entries.size())
            entries.assign(entries.size() * 2, entry{});
    }
};
